/*
 * Carries a season from its set-up or a loaded save through the hub, where games are played or
 * simulated, to the playoffs. The screens pass nothing to one another: they find the season,
 * schedule and playoff tree through global instances, so a season is created or loaded before its
 * hub is pushed. Team numbers come in two kinds: a slot within the season, used by the schedule
 * and the user mask, and a team-table index, which mTeams gives for a slot. A save started in the
 * hub runs over several frames, driven by the hub's Service, and the hub's items wait for it.
 */
#include "Global/src/fe/overlay/PKSeasonHubs.h"

#include <cstdio>
#include <cstring>

#include "Global/src/FEng/FEPackage.h"
#include "Global/src/FEng/FEngine.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBManager.h"
#include "Global/src/db/DBSeasonModes.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/fe/overlay/ScreenSupport.h"
#include "Global/src/sound/SFXManager.h"
#include "bWare/inc/bPrintf.h"

namespace {

const char* const kCentral = "season_central.fng";
const char* const kLoad = "loadseason.fng";
const char* const kStandings = "standings.fng";
const char* const kPlayoffCentral = "playoffcentral.fng";
const char* const kSaveName = "SEASON";
const char* const kDraftSetup = "fantasydraft_team.fng";
const char* const kTrade = "trade_players.fng";
constexpr unsigned kSeasonLength = 82;

void SetArea(eFE_AREAS area)
{
    seasonhub::SetArea(area);
}

}  // namespace


// ---------------------------------------------------------------------------

cPKSeasonSetup::cPKSeasonSetup(const char* packageName) : cPackage(packageName, 0xFFFFFFFFu), mUserTeam(0)
{
    seasonhub::MenuSounds(*this);
    cDBGame* db = cDBGame::mDBGameInstance;
    // The home side of the current game set-up is offered first. An index outside the season's
    // teams, or no database, falls back to 0, because the value later becomes a shift count in the
    // user mask.
    mUserTeam = db && db->mGameTeams[eHOME] < cDBSeason::NUM_TEAMS ? db->mGameTeams[eHOME] : 0;
    Refresh();
}

void cPKSeasonSetup::Refresh()
{
    char text[64];
    bSNPrintf(text, sizeof text, "< %s >", seasonhub::FullName(mUserTeam));
    SetString("user_team", text);
}

void cPKSeasonSetup::NotificationMessage(unsigned Message, FEObject* pObject, unsigned, FEPackage* pPackage)
{
    if (!screens::FromOwnPackage(*this, pPackage))
        return;
    // A step changes mUserTeam in place, so only the text needs redrawing and the press goes no
    // further.
    if (seasonhub::StepTeam(Message, &mUserTeam, cDBSeason::NUM_TEAMS)) {
        Refresh();
        return;
    }
    int item = seasonhub::AcceptedOwnItem(*this, Message, pObject);
    if (item == 1) {
        // A season already running (left by a match) is replaced.
        delete cDBDataTree::mDBDataTreeInstance;
        delete cDBSeason::mDBSeasonInstance;
        cDBSeason* season = new cDBSeason;
        if (cDBSchedule* schedule = cDBSchedule::mDBScheduleInstance)
            schedule->CreateSchedule(kSeasonLength);
        // One bit for each season slot: team 3 gives 1 << 3, which is 8. The table index chosen on
        // this screen serves as the slot number, and the mask is set before Create runs.
        season->mUserTeams = 1u << mUserTeam;
        season->Create(nullptr, nullptr, nullptr);
        SetArea(eFE_SEASON);
        screens::PushChild(*this, kCentral);
    } else if (item == 2) {
        screens::PushChild(*this, kLoad);
    } else if (item == 3) {
        screens::PushChild(*this, kDraftSetup);
    } else if (seasonhub::IsPad(Message, "Pad_Back")) {
        seasonhub::LeaveHub(*this);
    }
}

// ---------------------------------------------------------------------------

cPKLoadSeason::cPKLoadSeason(const char* packageName)
    : cPackage(packageName, 0xFFFFFFFFu), mNames{}, mCount(0), mCurrent(0)
{
    seasonhub::MenuSounds(*this);
    // The card is listed once, on entry; mCount then bounds both the stepping and the accept
    // press, so mNames is read only at filled entries.
    mCount = seasonhub::CardSave::List(eSEASON_FILE, mNames, MAX_SAVES);
    Refresh(mCount ? "" : "NO SEASON SAVES ON THE MEMORY CARD");
}

void cPKLoadSeason::Refresh(const char* status)
{
    seasonhub::ShowSaveList(*this, mNames, mCount, mCurrent, MAX_SAVES, status);
}

void cPKLoadSeason::NotificationMessage(unsigned Message, FEObject*, unsigned, FEPackage* pPackage)
{
    if (!screens::FromOwnPackage(*this, pPackage))
        return;
    if (seasonhub::StepLine(Message, &mCurrent, mCount)) {
        Refresh("");
    } else if (seasonhub::IsPad(Message, "Pad_Accept") && mCount) {
        // A loaded save replaces whatever runs.
        delete cDBDataTree::mDBDataTreeInstance;
        delete cDBSeason::mDBSeasonInstance;
        // The old season was deleted above, so a failed load does not bring it back; the list
        // stays open with the card's message.
        if (!mCard.Load(eSEASON_FILE, mNames[mCurrent])) {
            Refresh(mCard.Text());
            return;
        }
        // A season whose playoffs run goes on in them; playoffs saved on
        // their own too.
        bool playoffs = cDBDataTree::mDBDataTreeInstance && cDBDataTree::mType == eTourney_PLAYOFF;
        if (!cDBSeason::mDBSeasonInstance && !playoffs) {
            Refresh("THE SAVE HOLDS NO SEASON");
            return;
        }
        SetArea(playoffs ? eFE_PLAYOFF : eFE_SEASON);
        Refresh("");
        // Playoffs saved without a season open their own hub. When the save holds both, the season
        // hub opens, and its item 5 leads on to the existing tree.
        screens::PushChild(*this, playoffs && !cDBSeason::mDBSeasonInstance ? kPlayoffCentral : kCentral);
    } else if (seasonhub::IsPad(Message, "Pad_Back")) {
        seasonhub::LeaveHub(*this);
    }
}

// ---------------------------------------------------------------------------

cPKSeasonCentral::cPKSeasonCentral(const char* packageName) : cPackage(packageName, 0xFFFFFFFFu)
{
    seasonhub::MenuSounds(*this);
    SetArea(eFE_SEASON);
    Refresh("");
}

void cPKSeasonCentral::Refresh(const char* status)
{
    cDBSeason* season = cDBSeason::mDBSeasonInstance;
    cDBSchedule* schedule = cDBSchedule::mDBScheduleInstance;
    char text[96] = "";
    if (season && schedule) {
        // This index doubles as the number of games played. Once all games are played it is not
        // used, and the line below shows the full game count instead.
        unsigned played = schedule->GetLastUnplayedGameIndex();
        unsigned user = 0;
        // mUserTeams holds slots, and mTeams turns the marked one into the table index that the
        // calls below take.
        for (unsigned n = 0; n < cDBSeason::NUM_TEAMS; ++n)
            if (season->mUserTeams & (1u << n))
                user = season->mTeams[n];
        const tTeamTotalStats* t = season->GetTeamTotalStats(user);
        // Ties are not read from a count of their own but are what remains: 10 games with 5 wins,
        // 3 losses and 1 overtime loss leave 1 tie. The arithmetic is unsigned, so the three
        // counts must not add up to more than gamesPlayed.
        unsigned ties = t ? t->gamesPlayed - t->wins - t->losses - t->OTlosses : 0;
        bSNPrintf(text, sizeof text, "%s  %u-%u-%u-%u  %u PTS", seasonhub::Abbr(user), t ? t->wins : 0,
                  t ? t->losses : 0, t ? t->OTlosses : 0, ties, season->Points(user));
        SetString("team_line", text);
        bSNPrintf(text, sizeof text, "GAMES PLAYED %u OF %u", schedule->AreAllGamesPlayed() ? schedule->GetGameCount() : played,
                  schedule->GetGameCount());
        SetString("games_line", text);
    } else {
        SetString("team_line", "NO SEASON");
        SetString("games_line", "");
    }
    SetString("status", status);
}

void cPKSeasonCentral::Service(float deltaTime)
{
    cPackage::Service(deltaTime);
    // Start only begins a save; these calls carry it on frame by frame, and the status line is
    // redrawn when Service reports true.
    if (mCard.Running() && mCard.Service(deltaTime))
        Refresh(mCard.Text());
}

void cPKSeasonCentral::PlayGame(unsigned padMask)
{
    cDBSeason* season = cDBSeason::mDBSeasonInstance;
    cDBSchedule* schedule = cDBSchedule::mDBScheduleInstance;
    if (!season || !schedule)
        return;
    // NUM_TEAMS stands for no slot found; the loop stops at the first marked slot.
    unsigned slot = cDBSeason::NUM_TEAMS;
    for (unsigned n = 0; n < cDBSeason::NUM_TEAMS && slot == cDBSeason::NUM_TEAMS; ++n)
        if (season->mUserTeams & (1u << n))
            slot = n;
    // This has to come before mGameIndex is read below, as it selects the user's next game; false
    // means there is none left.
    if (slot == cDBSeason::NUM_TEAMS || !schedule->SetNextGameIndex(slot)) {
        Refresh("YOUR TEAM HAS PLAYED ALL ITS GAMES");
        return;
    }
    // The other clubs play their games up to the user's.
    unsigned next = schedule->mData.mGameIndex;
    season->SimulateGames(next, false);
    const tFEGame* g = schedule->GetGame(next);
    // The schedule names teams by slot, so the comparison uses the slot, while StartMatch gets
    // table indices from mTeams. With the user in slot 4 and a game of 9 at home to 4, atHome is
    // false.
    bool atHome = g->homeTeam == slot;
    SetArea(eFE_SEASON);
    seasonhub::StartMatch(*this, season->mTeams[g->homeTeam], season->mTeams[g->awayTeam], atHome, padMask);
}

void cPKSeasonCentral::NotificationMessage(unsigned Message, FEObject* pObject, unsigned Param1, FEPackage* pPackage)
{
    if (!screens::FromOwnPackage(*this, pPackage))
        return;
    cDBSeason* season = cDBSeason::mDBSeasonInstance;
    cDBSchedule* schedule = cDBSchedule::mDBScheduleInstance;
    int item = seasonhub::AcceptedOwnItem(*this, Message, pObject);
    // Back is handled before the check for a season, so the hub can be left even when there is
    // none.
    if (seasonhub::IsPad(Message, "Pad_Back")) {
        if (mCard.Running())
            return;  // the save finishes first
        // Leaving the hub ends the season: the league comes back as it was.
        delete cDBDataTree::mDBDataTreeInstance;
        delete cDBSeason::mDBSeasonInstance;
        seasonhub::LeaveHub(*this);
        return;
    }
    // Nothing starts while a save runs, so no game or simulation changes the season in the middle
    // of it.
    if (!season || !schedule || item == 0 || mCard.Running())
        return;
    switch (item) {
    case 1:
        PlayGame(Param1);
        break;
    case 2: {
        // The full game count as the limit takes in the whole schedule. A result of 0 picks the
        // text without a number below, where the extra argument is simply ignored.
        unsigned n = season->SimulateGames(schedule->GetGameCount(), true);
        schedule->IsScheduleOver();
        char text[64];
        bSNPrintf(text, sizeof text, n ? "%u GAMES SIMULATED" : "THE SEASON IS OVER", n);
        Refresh(text);
        break;
    }
    case 3:
        screens::PushChild(*this, kStandings);
        break;
    case 4:
        if (!mCard.Start(eSEASON_FILE, kSaveName))
            Refresh(mCard.Text());
        else
            Refresh(mCard.Text());
        break;
    case 5:
        if (!schedule->AreAllGamesPlayed()) {
            Refresh("THE PLAYOFFS BEGIN WHEN THE SEASON IS OVER");
            break;
        }
        // An existing tree is kept, so coming back to this item goes on with the same playoffs;
        // CreatePlayoff runs only when there is no tree.
        if (!cDBDataTree::mDBDataTreeInstance && !season->CreatePlayoff()) {
            Refresh("THE PLAYOFFS COULD NOT BE MADE");
            break;
        }
        SetArea(eFE_PLAYOFF);
        screens::PushChild(*this, kPlayoffCentral);
        break;
    case 6:
        screens::PushChild(*this, kTrade);
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------

cPKStandings::cPKStandings(const char* packageName) : cPackage(packageName, 0xFFFFFFFFu)
{
    cDBSeason* season = cDBSeason::mDBSeasonInstance;
    if (!season)
        return;
    // The rows below are read straight from mConferences, so the order must be brought up to date
    // first.
    season->SortConferences();
    for (unsigned c = 0; c < 2; ++c) {
        for (unsigned i = 0; i < 15; ++i) {
            unsigned slot = season->mConferences[c][i];
            char object[16], text[64];
            // The conference counts from 0 and the place from 1, so the names run from row_0_1 to
            // row_1_15.
            bSNPrintf(object, sizeof object, "row_%u_%u", c, i + 1);
            // An entry that is no valid slot blanks its row and is skipped before it can index
            // mTeams or mTeamStats.
            if (slot >= cDBSeason::NUM_TEAMS) {
                SetString(object, "");
                continue;
            }
            unsigned team = season->mTeams[slot];
            const tTeamTotalStats& t = season->mTeamStats[slot];
            // z: the conference, y: the division, x: a playoff place.
            const char* mark = season->HasTeamClinchedConference(team) ? "z"
                               : season->HasTeamClinchedDivision(team) ? "y"
                               : season->HasTeamClinchedPlayoff(team)  ? "x"
                                                                       : " ";
            unsigned ties = t.gamesPlayed - t.wins - t.losses - t.OTlosses;
            // Overtime losses and ties share one column here, unlike the hub's team line: 4
            // overtime losses and 2 ties print as 6.
            bSNPrintf(text, sizeof text, "%2u %s%-3s %2u %2u %2u %2u %3u", i + 1, mark, seasonhub::Abbr(team), t.gamesPlayed,
                      t.wins, t.losses, t.OTlosses + ties, season->Points(team));
            SetString(object, text);
        }
    }
}
