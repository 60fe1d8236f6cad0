/*
 * Reports an online match's start, result and exit to the stats server through the gstats kit.
 * Each report is a connection of its own: the interface calls Startup, fills and sends the
 * buckets, then calls Shutdown, while names, ids and sides stay in mStats from one report to the
 * next. PrepareForGame has to run before the first Startup, and the sides SetupGame stores for the
 * start report are used again for the result. Start and result go out from the host alone; an exit
 * is reported by whichever console calls for it.
 */
#include "psx2/src/dunmarnet/NetStats.h"

#include <cstdio>

#include "Global/src/db/DBGame.h"
#include "host/net/OnlineSettings.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Session.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/gstats/gstats.h"
#include "psx2/src/dunmarnet/AppUser.h"
#include "psx2/src/dunmarnet/DunmarNetInterface.h"

int cDunmarNetInterface::m_nLocalHomeAway = -1;
cNetStats* cDunmarNetInterface::m_pStats = nullptr;

namespace {

// Gives 0 without game data or for a side other than 0 and 1, so a team type not yet set never
// indexes the scores.
int scoreOf(int side)
{
    return pGameData && (side == 0 || side == 1) ? pGameData->score[side] : 0;
}

// Taking the array by reference keeps sizeof at 44: a longer name is cut to 43 characters, and a
// null one becomes empty.
void copyName(char (&out)[44], const char* name) { std::snprintf(out, sizeof out, "%s", name ? name : ""); }

}  // namespace

cNetStats::cNetStats() = default;

cNetStats::~cNetStats()
{
    // With no game open, the registration is dropped only if it is this object's own, so another
    // protocol's stays in place.
    if (mpStatsObj)
        Shutdown();
    else if (cStatsBackend::m_pBackendProtocol == this)
        cStatsBackend::RegisterStatsProtocol(nullptr);
}

void cNetStats::DoWork() {}

void cNetStats::PrepareForGame(const char* szlocalname, unsigned int ulocpid, const char* szremotename,
                               unsigned int urempid)
{
    mbIsPrepared = 1;
    // Slot 0 is the local player and slot 1 the remote one; the same indices later serve as the
    // kit's player numbers.
    const char* names[2] = {szlocalname, szremotename};
    const unsigned int ids[2] = {ulocpid, urempid};
    for (int i = 0; i < 2; ++i) {
        tNetStats_TeamStats& team = mStats.mtTeamStats[i];
        copyName(team.mszName, names[i]);
        team.muProfileId = ids[i];
        team.mnTeamId = -1;
        team.mnGoals = 0;
    }
}

void cNetStats::SetupGame(int nLocalTeamType, unsigned char bIsTourney, cNetGameSettings* pSettings)
{
    mStats.mbIsTourney = bIsTourney;
    mStats.mtTeamStats[eNetStats_Local].mnTeamType = nLocalTeamType;
    mStats.mtTeamStats[eNetStats_Remote].mnTeamType = nLocalTeamType == 0 ? 1 : 0;
    // Only the pointer is kept, and sendGameHeader reads through it later, so the settings must
    // outlive the reports.
    mpSettings = pSettings;
}

eNetStats_Error cNetStats::Startup()
{
    if (!mbIsPrepared)
        return eNetStats_Error_Error;
    cStatsBackend::RegisterStatsProtocol(this);
    // The kit reads its key, game name and host from these globals, so they are filled before the
    // backend starts.
    if (const cSessionDescription* description = cSession::m_pDescription) {
        std::snprintf(gcd_secret_key, sizeof gcd_secret_key, "%s", description->m_applicationSecretKey);
        std::snprintf(gcd_gamename, sizeof gcd_gamename, "%s", description->m_applicationTitle);
    }
    std::snprintf(StatsServerHostname, sizeof StatsServerHostname, "%s", netHostOnlineSettings().stats.c_str());
    if (cStatsBackend::Startup() != 1)
        return eNetStats_Error_Error;
    mpStatsObj = NewGame(1);
    // A link that broke between its handshake and the game has nothing to
    // report on.
    if (!mpStatsObj)
        return eNetStats_Error_Error;
    NewPlayer(mpStatsObj, 0, mStats.mtTeamStats[0].mszName);
    NewPlayer(mpStatsObj, 1, mStats.mtTeamStats[1].mszName);
    return eNetStats_Error_None;
}

// Also runs after a Startup that failed: no game is freed then, but the backend is still closed
// and the protocol unregistered.
void cNetStats::Shutdown()
{
    if (mpStatsObj)
        FreeGame(mpStatsObj);
    mpStatsObj = nullptr;
    cStatsBackend::Shutdown();
    cStatsBackend::RegisterStatsProtocol(nullptr);
}

void cNetStats::SetTeamStats()
{
    for (tNetStats_TeamStats& team : mStats.mtTeamStats) {
        team.mnTeamId = -1;
        // The score is looked up by side, not by slot: a local player who is away (type 1) gets
        // score[1].
        team.mnGoals = scoreOf(team.mnTeamType);
    }
}

void cNetStats::sendGameHeader()
{
    statsgame_s* game = mpStatsObj;
    const cNetGameSettings settings = mpSettings ? *mpSettings : cNetGameSettings();
    // Every report opens a new game with empty buckets, so the header is set again each time.
    ServerOpInt(game, "istourney", BucketSet, mStats.mbIsTourney);
    // Only the host sends this header, so the local side is the host's side.
    ServerOpInt(game, "hostishome", BucketSet, mStats.mtTeamStats[eNetStats_Local].mnTeamType == 0 ? 1 : 0);
    ServerOpInt(game, "plength", BucketSet, settings.mnPeriodLength);
    ServerOpInt(game, "gspeed", BucketSet, settings.mnGameSpeed);
    ServerOpInt(game, "penalties", BucketSet, settings.mnPenalties);
    ServerOpInt(game, "offsides", BucketSet, settings.mbOffsides);
    ServerOpInt(game, "twolines", BucketSet, settings.mbTwoLines);
    ServerOpInt(game, "icing", BucketSet, settings.mbIcing);
    ServerOpInt(game, "fighting", BucketSet, settings.mbFighting);
    ServerOpInt(game, "skill", BucketSet, settings.mnSkillLevel);
    for (int player = 0; player < 2; ++player) {
        tNetStats_TeamStats& team = mStats.mtTeamStats[player];
        PlayerOpInt(game, "pid", BucketSet, static_cast<int>(team.muProfileId), player);
        PlayerOpString(game, "name", BucketSet, team.mszName, player);
        // The side the player took (home 0, away 1): the team id is never
        // known online.
        PlayerOpInt(game, "team", BucketSet, team.mnTeamType, player);
    }
}

void cNetStats::sendSnapShot() { SendGameSnapShot(mpStatsObj, nullptr, 1); }

void cNetStats::SendGameStart()
{
    if (!mpStatsObj)
        return;
    sendGameHeader();
    // The value tells the reports apart: 1 for a start, 0 for a result, 2 for an exit.
    ServerOpInt(mpStatsObj, "gamestart", BucketSet, 1);
    sendSnapShot();
}

void cNetStats::SendGameStats()
{
    if (!mpStatsObj)
        return;
    sendGameHeader();
    ServerOpInt(mpStatsObj, "gamestart", BucketSet, 0);
    for (int player = 0; player < 2; ++player)
        PlayerOpInt(mpStatsObj, "goals", BucketSet, mStats.mtTeamStats[player].mnGoals, player);
    sendSnapShot();
}

void cNetStats::SendGameExit(int pid, unsigned char istourney)
{
    if (!mpStatsObj)
        return;
    ServerOpInt(mpStatsObj, "gamestart", BucketSet, 2);
    ServerOpInt(mpStatsObj, "pid", BucketSet, pid);
    ServerOpInt(mpStatsObj, "istourney", BucketSet, istourney);
    sendSnapShot();
}

void cDunmarNetInterface::SendGameStart(int nhomeaway)
{
    m_LocalUser.ClearLastGames();
    // Kept before the host test, because SendGameStats needs the side on both consoles.
    m_nLocalHomeAway = nhomeaway;
    if (!m_bIsHost || !m_pStats)
        return;
    if (m_pStats->Startup() == eNetStats_Error_None) {
        m_pStats->SetupGame(nhomeaway, m_bIsInTourney, &m_LocalUser.m_tGameSettings);
        m_pStats->SendGameStart();
    }
    m_pStats->Shutdown();
}

void cDunmarNetInterface::SendGameStats()
{
    // A side never set up counts as home.
    const int local = m_nLocalHomeAway == 1 ? 1 : 0;
    const int localGoals = scoreOf(local);
    const int remoteGoals = scoreOf(1 - local);
    cLastGameStats result;
    // An away console at home 2, away 3 has local 1, so 3 against 2 gives 1, a win; a loss gives
    // -1 and a tie 0.
    result.m_nWinLoss = localGoals > remoteGoals ? 1 : localGoals < remoteGoals ? -1 : 0;
    result.m_nGF = localGoals;
    result.m_nGA = remoteGoals;
    m_LocalUser.m_tAllTimeStats.m_tLastGameStats = result;
    if (m_bIsInTourney)
        m_LocalUser.m_tTourneyStats.m_tLastGameStats = result;
    if (!m_bIsHost || !m_pStats)
        return;
    if (m_pStats->Startup() == eNetStats_Error_None) {
        m_pStats->SetTeamStats();
        m_pStats->SendGameStats();
    }
    m_pStats->Shutdown();
}

void cDunmarNetInterface::SendGameExit()
{
    // Counts the calls, even those where no report goes out.
    ++m_nGameExitsSent;
    if (!m_pStats)
        return;
    if (m_pStats->Startup() == eNetStats_Error_None)
        m_pStats->SendGameExit(static_cast<int>(m_LocalUser.m_uProfileId), m_bIsInTourney);
    m_pStats->Shutdown();
}
