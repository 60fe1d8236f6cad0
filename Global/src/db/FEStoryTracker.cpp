// The task of a story franchise game: chosen from the game's number, scored
// from the match's events, worded for the heads-up display and the
// franchise screens.
#include <cstdio>
#include <cstring>

#include "Global/src/ai/Game.h"
#include "Global/src/db/DBLineups.h"
#include "Global/src/db/DBPlayers.h"
#include "Global/src/db/DBRosters.h"
#include "Global/src/db/DBSeasonTypes.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/eventman/EventTypes.h"
#include "Global/src/fe/FEStrings.h"
#include "Global/src/fe/overlays/PKSummaryText.h"
#include "bWare/inc/bMath.h"

// Set by the constructor, so the tracker built last is the one found here.
tStoryTaskTracker* tStoryTaskTracker::mTaskTracker = nullptr;

namespace {

struct tGameTask {
    eStoryTask_Type type;
    // The count at which Judge settles the task. For an "allow" task it is the count that loses: 3
    // goals against means two are still fine.
    int32_t goal;
    bool forward;  // about one of the team's forwards, else the whole team
};

// The row number is the franchise game's number, counted from 0, so reordering rows changes which
// game gets which task.
const tGameTask kGameTasks[FRANCHISE_GAMES] = {
    {eSTT_GET_N_POINTS, 1, true},
    {eSTT_GET_N_ASSISTS, 1, true},
    {eSTT_GET_N_GOALS, 1, true},
    {eSTT_GET_N_POINTS, 2, true},
    {eSTT_GET_N_ASSISTS, 2, true},
    {eSTT_ALLOW_LESS_THAN_N_GOALS, 3, false},
    {eSTT_GET_N_GOALS, 2, true},
    {eSTT_GET_N_ASSISTS, 2, true},
    {eSTT_GET_N_POINTS, 3, true},
    {eSTT_ALLOW_LESS_THAN_N_FIGHT_LOSSES, 1, false},
    {eSTT_GET_N_GOALS, 3, true},
    {eSTT_GET_N_ASSISTS, 3, true},
    {eSTT_ALLOW_LESS_THAN_N_GOALS, 2, false},
    {eSTT_ALLOW_LESS_THAN_N_FIGHT_LOSSES, 1, false},
    {eSTT_ALLOW_LESS_THAN_N_GOALS, 1, false},
};

const char* const str_ASSISTS_desc = "Assists";

// Indexed by eStoryTask_Type, so the strings must stay in the enum's order. The arguments are
// taken by position: the number, the plural ending, then the player's name.
const char* const kWithPlayer[eSTT_COUNT] = {
    "Get %d goal%s with %s",  "Get %d check%s with %s", "Get %d assist%s with %s",
    "Get %d pass%s with %s",  "Get %d spin%s with %s",  "Allow %d goal%s or less with %s",
    "Get %d hit%s with %s",   "Lose %d fight%s or less with %s", "Get %d point%s with %s",
};
// Same order as kWithPlayer, but without the name argument.
const char* const kWithoutPlayer[eSTT_COUNT] = {
    "Get %d goal%s", "Get %d check%s", "Get %d assist%s", "Get %d pass%s", "Get %d spin%s",
    "Allow %d goal%s or less", "Get %d hit%s", "Lose %d fight%s or less", "Get %d point%s",
};

const char* ShortName(eStoryTask_Type type)
{
    switch (type) {
    case eSTT_GET_N_GOALS: return str_GOALS_desc;
    case eSTT_GET_N_CHECKS: return "Checks";
    case eSTT_GET_N_ASSISTS: return str_ASSISTS_desc;
    case eSTT_GET_N_PASSES: return str_PASSES_desc;
    case eSTT_GET_N_SPINS: return "Spins";
    case eSTT_ALLOW_LESS_THAN_N_GOALS: return "Goals Against";
    case eSTT_GET_N_HITS: return str_HITS_ONLY_desc;
    case eSTT_ALLOW_LESS_THAN_N_FIGHT_LOSSES: return "Fight Losses";
    default: return "Points";
    }
}

const char* Plural(eStoryTask_Type type, int n)
{
    // Zero takes the plural too, as in "0 goals".
    if (n == 1)
        return "";
    return type == eSTT_GET_N_PASSES ? "es" : "s";
}

bool IsAllowTask(eStoryTask_Type type)
{
    // These two run the other way round: reaching the goal loses the task, and lasting to the
    // final whistle wins it.
    return type == eSTT_ALLOW_LESS_THAN_N_GOALS || type == eSTT_ALLOW_LESS_THAN_N_FIGHT_LOSSES;
}

// The event's person field: side x 256 + roster slot.
bool OnSide(int person, int side)
{
    // 261 is side 1, slot 5. The sign test is needed because -1 / 256 is 0 in C++, which would put
    // nobody on side 0.
    return person >= 0 && person / 256 == side;
}

} // namespace

tStoryTaskTracker::tStoryTaskTracker()
{
    mTaskTracker = this;
}

tStoryTaskTracker::~tStoryTaskTracker()
{
    // The event manager holds a pointer to this object, so the handler has to go before the object
    // does.
    UnregisterEventHandler();
    // A tracker built later may have taken the pointer over; it then stays.
    if (mTaskTracker == this)
        mTaskTracker = nullptr;
}

void tStoryTaskTracker::Initialize(tFEStory* story, unsigned dbTeamIndex)
{
    mStory = story;
    mDbTeamIndex = dbTeamIndex;
    // Stays 0 when no task is chosen below, and both the event handler and the description do
    // nothing at 0.
    mNumCurrentTasks = 0;
    mCurrentTasks[0] = cStoryTask();
    mCurrentTasks[1] = cStoryTask();
    const cDBSchedule* schedule = cDBSchedule::mDBScheduleInstance;
    // The live schedule comes first, then the story's own copy. With neither, the value is
    // FRANCHISE_GAMES, which the next test turns away.
    const unsigned game = schedule ? schedule->mData.mGameIndex : (story ? story->schedule.mGameIndex : FRANCHISE_GAMES);
    if (game >= FRANCHISE_GAMES)
        return;
    const tGameTask& t = kGameTasks[game];
    cStoryTask& task = mCurrentTasks[0];
    task.mType = t.type;
    task.mGoal = t.goal;
    task.mCurValue = 0;
    task.mState = eSTS_IN_PROGRESS;
    task.mRosterIndex1 = NO_PLAYER;
    task.mRosterIndex2 = NO_PLAYER;
    if (t.forward) {
        // Picks one of four forward lines and one of three places on it. The line-up holds a
        // player's uid there, which is then looked up as a roster slot, the form the events are
        // compared with.
        const int line = bRandom(4, &bDefaultSeed);
        const int place = bRandom(3, &bDefaultSeed);
        cDBLineups* lineups = cDBLineups::mspInstance;
        cDBRosters* rosters = cDBRosters::mDBRostersInstance;
        const tFELineup* l = lineups ? lineups->GetLineup(dbTeamIndex) : nullptr;
        unsigned slot = l && rosters ? rosters->GetRosterIndex(dbTeamIndex, l->forwards[line].skaters[place]) : DB_EMPTY_UID;
        // An empty place in the line-up names nobody: any player counts.
        task.mRosterIndex1 = slot < static_cast<unsigned>(FE_ROSTER_SLOTS) ? slot : NO_PLAYER;
    }
    mNumCurrentTasks = 1;
}

void tStoryTaskTracker::RegisterEventHandler()
{
    // A second call while registered does nothing, so events are not counted twice. Without an
    // event manager nothing is registered, and the call can be repeated later.
    if (mEventHandler != nullptr || pEventManager == nullptr)
        return;
    mEventHandler = pEventManager->AddEventHandler(EventHandler, this, 2, ED_STATS, 1);
}

void tStoryTaskTracker::UnregisterEventHandler()
{
    // If the manager is already gone there is nothing to remove from, and the handle is just
    // forgotten.
    if (mEventHandler != nullptr && pEventManager != nullptr)
        pEventManager->RemoveEventHandler(mEventHandler);
    mEventHandler = nullptr;
}

int tStoryTaskTracker::EventHandler(void* tracker, tEvent* event)
{
    // The manager calls a plain function; the tracker pointer given at registration leads back to
    // the object.
    if (tracker && event)
        static_cast<tStoryTaskTracker*>(tracker)->StoryEventHandler(event);
    return 0;
}

int tStoryTaskTracker::UserSide() const
{
    const cDBGame* game = cDBGame::mDBGameInstance;
    // Any case but a match on the home team gives 1, a missing game database included.
    return game && game->mGameTeams[eHOME] == mDbTeamIndex ? 0 : 1;
}

bool tStoryTaskTracker::Matches(const cStoryTask& task, unsigned slot) const
{
    return task.mRosterIndex1 == NO_PLAYER || task.mRosterIndex1 == slot;
}

void tStoryTaskTracker::Judge(cStoryTask& task)
{
    // Tests for "at least", not "equal", because one goal event can add more than one point. With
    // a goal of 3, the third goal against fails an allow task, while the third point completes a
    // points task.
    if (task.mCurValue < task.mGoal)
        return;
    task.mState = IsAllowTask(task.mType) ? eSTS_FAILURE : eSTS_SUCCESS;
}

void tStoryTaskTracker::StoryEventHandler(const tEvent* event)
{
    if (mNumCurrentTasks <= 0)
        return;
    cStoryTask& task = mCurrentTasks[0];
    // Once won or lost, the task ignores later events.
    if (task.mState != eSTS_IN_PROGRESS)
        return;
    const int side = UserSide();
    const eStoryTask_Type type = task.mType;

    switch (event->m_type) {
    case ET_WHISTLE_BLOWN:
        // Other whistles change nothing. A task still open at the end was not decided by its
        // count, so an allow task is won and a "get" task lost.
        if (event->SubType == FR_GAME_OVER || event->SubType == FR_SHOOTOUT_GAME_OVER)
            task.mState = IsAllowTask(type) ? eSTS_SUCCESS : eSTS_FAILURE;
        return;
    case ET_FIGHT_WINNER:
        // A win by the other side is the user's loss.
        if (event->Team != side && type == eSTT_ALLOW_LESS_THAN_N_FIGHT_LOSSES)
            ++task.mCurValue;
        break;
    case ET_DEKE_SUCCEEDED:
        // The slot is the remainder: 261 % 256 gives 5.
        if (OnSide(event->Players[0], side) && type == eSTT_GET_N_SPINS && Matches(task, event->Players[0] % 256))
            ++task.mCurValue;
        break;
    case ET_DEKE_CAUSED_STUMBLE:
    case ET_PASSCOMPLETED:
    case ET_STICK_CHECK_SUCCEEDED:
    case ET_HIT_SUCCEEDED: {
        // These four events share one rule: the man credited stands in Players[1], packed with his
        // side, and the event type decides which task he counts for.
        const eStoryTask_Type wanted = event->m_type == ET_DEKE_CAUSED_STUMBLE ? eSTT_GET_N_SPINS
                                       : event->m_type == ET_PASSCOMPLETED     ? eSTT_GET_N_PASSES
                                       : event->m_type == ET_STICK_CHECK_SUCCEEDED ? eSTT_GET_N_CHECKS
                                                                               : eSTT_GET_N_HITS;
        if (OnSide(event->Players[1], side) && type == wanted && Matches(task, event->Players[1] % 256))
            ++task.mCurValue;
        break;
    }
    case ET_GOAL:
        // Team is the scoring side here, and the players are compared as bare slots, without the
        // side packed in.
        if (event->Team != side) {
            if (type == eSTT_ALLOW_LESS_THAN_N_GOALS)
                ++task.mCurValue;
            break;
        }
        if ((type == eSTT_GET_N_GOALS || type == eSTT_GET_N_POINTS) && event->Players[0] >= 0 &&
            Matches(task, static_cast<unsigned>(event->Players[0])))
            ++task.mCurValue;
        if (type == eSTT_GET_N_ASSISTS || type == eSTT_GET_N_POINTS) {
            // Assists stand in places 1 and 2, and the first -1 ends them. In a points task open
            // to any player, a goal with two assists adds three.
            for (int k = 1; k <= 2 && event->Players[k] != -1; ++k)
                if (event->Players[k] >= 0 && Matches(task, static_cast<unsigned>(event->Players[k])))
                    ++task.mCurValue;
        }
        break;
    default:
        return;
    }
    Judge(task);
}

void tStoryTaskTracker::GetTaskDescription(char* text, unsigned size, bool fullName, bool showLine, bool withPlayer,
                                           bool shortForm) const
{
    if (!text || size == 0)
        return;
    // Emptied first, so the early returns below leave a valid empty string.
    text[0] = 0;
    if (mNumCurrentTasks <= 0)
        return;
    const cStoryTask& task = mCurrentTasks[0];
    // Guards the lookups in the two wording tables.
    if (task.mType < 0 || task.mType >= eSTT_COUNT)
        return;

    if (task.mRosterIndex1 == NO_PLAYER) {
        // An allow goal of 1 means that the first one loses the task, so it is worded as none at
        // all.
        if (task.mType == eSTT_ALLOW_LESS_THAN_N_GOALS && task.mGoal < 2) {
            std::snprintf(text, size, "Get a shutout");
        } else if (task.mType == eSTT_ALLOW_LESS_THAN_N_FIGHT_LOSSES && task.mGoal < 2) {
            std::snprintf(text, size, "Win all fights");
        } else {
            // The losing count is one more than the count allowed: goal 3 reads "Allow 2 goals or
            // less", goal 2 "Allow 1 goal or less".
            const int n = IsAllowTask(task.mType) ? task.mGoal - 1 : task.mGoal;
            std::snprintf(text, size, kWithoutPlayer[task.mType], n, Plural(task.mType, n));
        }
        return;
    }

    char name[96] = "a player";
    cDBRosters* rosters = cDBRosters::mDBRostersInstance;
    cDBPlayers* players = cDBPlayers::mDBPlayersInstance;
    // Stays null if a database is missing or the slot or team is out of range; the name then
    // remains "a player".
    const tFEPlayer* p = rosters && players && task.mRosterIndex1 < static_cast<unsigned>(FE_ROSTER_SLOTS) &&
                                 static_cast<int>(mDbTeamIndex) < rosters->GetTableSize()
                             ? players->GetPlayer(rosters->GetRoster(mDbTeamIndex)->players[task.mRosterIndex1])
                             : nullptr;
    if (withPlayer && p) {
        if (fullName)
            std::snprintf(name, sizeof name, "%s %s", p->firstName, p->lastName);
        else
            std::snprintf(name, sizeof name, "%c. %s", p->firstName[0], p->lastName);
    }
    if (showLine) {
        unsigned line = 0;
        bool found = false;
        cDBLineups* lineups = cDBLineups::mspInstance;
        const tFELineup* l = lineups ? lineups->GetLineup(mDbTeamIndex) : nullptr;
        // Matches by uid, since the line-up stores uids and not roster slots. The null tests sit
        // in the loop condition, so without a line-up or player the search does not start.
        for (unsigned f = 0; l && p && f < 4 && !found; ++f) {
            for (uint16_t uid : l->forwards[f].skaters) {
                if (uid == p->uid) {
                    line = f;
                    found = true;
                }
            }
        }
        const char* lineName = str_LineNameStrings[line] ? str_LineNameStrings[line] : "";
        // The line goes after whatever name was written, within the space left in the buffer.
        const size_t used = std::strlen(name);
        std::snprintf(name + used, sizeof name - used, " (%s)", lineName);
    }
    // The short form gives the task's label and the name but leaves out the number.
    if (shortForm)
        std::snprintf(text, size, "\\b128\\%s-\\b255\\%s", ShortName(task.mType), name);
    else
        std::snprintf(text, size, kWithPlayer[task.mType], task.mGoal, Plural(task.mType, task.mGoal), name);
}
