/*
 * Shows nine team statistics for the home and away sides under a title taken from the match's
 * period, and closes the screen on request. The constructor looks up the text objects once by
 * name, and UpdateDisplay rewrites their values at construction and again on "Init". "Advance Team
 * Stats" passes a once-per-frame guard, which Service clears, into Advance, which goes to the
 * pause menu or back to play depending on the game context.
 */
#include "Global/src/fe/overlays/PKPeriodTeamStats.h"

#include <cstdio>

#include "Global/src/FEng/FEHash.h"
#include "Global/src/FEng/FEPackage.h"
#include "Global/src/FEng/FEngine.h"
#include "Global/src/FEng/FEString.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBSort.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/fe/PKManager.h"
#include "Global/src/fe/overlays/PKSummarySupport.h"
#include "Global/src/fe/overlays/PKSummaryText.h"
#include "Global/src/taskman/TaskMan.h"

namespace {

struct tPeriodStat {
    const char* name;  // the second half of its objects' names
    unsigned code;
};

// The order fixes the second index of mStatsString: the constructor finds the text for entry i and
// UpdateDisplay writes the value of the same entry's code into it. A new entry needs NUM_STATS
// raised and an object for both sides, such as "HOME HITS" and "AWAY HITS".
const tPeriodStat kStats[cPKPeriodTeamStats::NUM_STATS] = {
    {"GOALS", eSORT_TEAM_GAME_GOALS},
    {"SHOTS", eSORT_TEAM_GAME_SHOTS},
    {"1TIMERS", eSORT_TEAM_GAME_1TIMER},
    {"HITS", eSORT_TEAM_GAME_HITS},
    {"STEALS", eSORT_TEAM_GAME_STEALS},
    {"PASSES", eSORT_TEAM_GAME_PASSES},
    {"FIGHTS", eSORT_TEAM_GAME_FIGHTS},
    {"FACEOFFS", eSORT_TEAM_GAME_FACEOFFS},
    {"POSSESSION", eSORT_TEAM_GAME_TIME_OF_POSSESSION},
};

// Indexed by side, so the order has to agree with eHOME and eAWAY: UpdateDisplay casts the same
// index to eSIDES.
const char* const kSideNames[2] = {"HOME", "AWAY"};

// Game contexts from the post-game on carry this bit: the match is over
// and the screen leaves for the pause menu instead of resuming play.
constexpr int POST_GAME_BIT = 4;

void RequestState(int state)
{
    // Without either manager the request is dropped and the state stays as it was.
    if (pTaskManager && pEventManager)
        pTaskManager->NewState(state, 0xFFFF, 0);
}

}  // namespace

cPKPeriodTeamStats::cPKPeriodTeamStats(const char* packageName)
    : cPackage(packageName, 0xFFFFFFFFu), mPeriodString(nullptr), mStatsString{}, mDBGame(cDBGame::mDBGameInstance),
      mAdvancedThisFrame(false)
{
    mPeriodString = summary::FindText(*this, "PERIOD");
    for (int side = 0; side < 2; ++side)
        for (unsigned i = 0; i < NUM_STATS; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "%s %s", kSideNames[side], kStats[i].name);
            mStatsString[side][i] = summary::FindText(*this, name);
        }
    UpdateDisplay();
}

cPKPeriodTeamStats::~cPKPeriodTeamStats() = default;

void cPKPeriodTeamStats::Service(float deltaTime)
{
    mfElapsedSeconds += deltaTime;
    mAdvancedThisFrame = false;
}

// The value runs one ahead of the regular period it names: 3 gives "End of 2nd", and 5 gives
// "Overtime (1)". Values up to 2 read as the end of the first, which includes the 1 that
// UpdateDisplay passes without match data. A finished game overrides the period.
void cPKPeriodTeamStats::PeriodTitle(int period, bool gameOver, char* out, size_t size)
{
    if (!out || size == 0)
        return;
    if (gameOver)
        std::snprintf(out, size, "%s", str_GameOver);
    else if (period <= 2)
        std::snprintf(out, size, "End of 1st");
    else if (period == 3)
        std::snprintf(out, size, "End of 2nd");
    else if (period == 4)
        std::snprintf(out, size, "End of 3rd");
    else
        std::snprintf(out, size, "Overtime (%d)", period - 4);
}

void cPKPeriodTeamStats::GetStatsString(unsigned code, eSIDES side, char* out, size_t size)
{
    if (!out || size == 0)
        return;
    // Cleared first so that a rejected side, a missing match or an unknown code leaves an empty
    // string, which UpdateDisplay then writes over any older value.
    out[0] = 0;
    if ((side != eHOME && side != eAWAY) || !mDBGame || !mDBGame->GetTeamGameStats())
        return;
    const tTeamGameStats& s = *mDBGame->GetTeamGameStats(side);
    switch (code) {
    case eSORT_TEAM_GAME_GOALS: std::snprintf(out, size, "%d", s.goals); break;
    case eSORT_TEAM_GAME_SHOTS: std::snprintf(out, size, "%d", s.shots); break;
    case eSORT_TEAM_GAME_1TIMER: std::snprintf(out, size, "%d/%d", s.oneTimerGoals, s.oneTimers); break;
    case eSORT_TEAM_GAME_HITS: std::snprintf(out, size, "%d", s.hits); break;
    case eSORT_TEAM_GAME_STEALS: std::snprintf(out, size, "%d", s.steals); break;
    case eSORT_TEAM_GAME_PASSES: std::snprintf(out, size, "%d/%d", s.passesSucceeded, s.passesAttempted); break;
    case eSORT_TEAM_GAME_FIGHTS: std::snprintf(out, size, "%d/%d", s.fightsWon, s.fightsTotal); break;
    case eSORT_TEAM_GAME_FACEOFFS: std::snprintf(out, size, "%d/%d", s.faceoffsSucceeded, s.faceoffsAttempted); break;
    case eSORT_TEAM_GAME_TIME_OF_POSSESSION: FormatPossession(s.possessionTime, out, size); break;
    default: break;
    }
}

void cPKPeriodTeamStats::UpdateDisplay()
{
    const tGameData* data = mDBGame ? mDBGame->GetGameData() : nullptr;
    const bool gameOver = pFEManager && pFEManager->mGameContext == eFE_POST_GAME;
    char title[32];
    PeriodTitle(data ? data->period : 1, gameOver, title, sizeof title);
    summary::WriteText(mPeriodString, title);
    for (int side = 0; side < 2; ++side)
        for (unsigned i = 0; i < NUM_STATS; ++i) {
            char value[32];
            GetStatsString(kStats[i].code, static_cast<eSIDES>(side), value, sizeof value);
            summary::WriteText(mStatsString[side][i], value);
        }
}

void cPKPeriodTeamStats::Advance()
{
    // The pop needs the package record that the manager finds by name; if there is none, the pause
    // state is still requested.
    if (pFEManager && (pFEManager->mGameContext & POST_GAME_BIT) != 0) {
        cPKManager* manager = cPKManager::mpPKManagerInstance;
        if (FEPackage* own = manager ? manager->FindFEPackage(GetName()) : nullptr) {
            own->bUseIdleList = 0;
            if (mpFEng)
                mpFEng->QueuePackagePop(own);
        }
        RequestState(nTS_USERPAUSE);
        EnableInputs(false);
        return;
    }
    // The message goes round once more for the package's own answer to it,
    // which closes the screen.
    summary::Queue("Advance Team Stats");
    DisableInputs(false);
    MakeClearedEvent(ET_GAME_RESUMED);
    RequestState(nTS_INGAME);
}

void cPKPeriodTeamStats::NotificationMessage(unsigned Message, FEObject*, unsigned, FEPackage*)
{
    if (Message == FEHashUpper("Init")) {
        UpdateDisplay();
    } else if (Message == FEHashUpper("Advance Team Stats")) {
        if (mAdvancedThisFrame)
            return;
        // Set before Advance() because Advance queues this same message again: a copy delivered
        // before the next Service is ignored instead of starting another round.
        mAdvancedThisFrame = true;
        Advance();
    }
}
