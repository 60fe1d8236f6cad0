/*
 * Runs the franchise screens over the shared story, schedule and game stores. A new team and a
 * loaded save both end in OpenHub, which makes the custom team current, has PrepareNextGame fill
 * the schedule and the task, and opens the hub. The hub reads that same state back: Refresh draws
 * it and PlayGame starts the game at the schedule's mGameIndex, so PrepareNextGame has to run
 * before either.
 */
#include "Global/src/fe/overlay/PKFranchise.h"

#include <cstdio>

#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBManager.h"
#include "Global/src/db/DBSaveImages.h"
#include "Global/src/db/DBSeasonTypes.h"
#include "Global/src/db/DBTeams.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/fe/overlay/ScreenSupport.h"
#include "Global/src/sound/SFXManager.h"
#include "bWare/inc/bMath.h"
#include "bWare/inc/bPrintf.h"

namespace {

const char* const kCentral = "franchise_central.fng";
const char* const kLoad = "loadfranchise.fng";
const char* const kSaveName = "FRANCHISE";
constexpr unsigned kLeagueTeams = 30;
constexpr unsigned kTaskSeed = 0x5A7E;

// Null when there is no store, no franchise, or an index past the last one. The count is tested as
// a signed number first: a negative one cast to unsigned would be huge and let a bad index
// through. A non-null result also tells callers that mDBStoryInstance is set.
tFEStory* CurrentStory()
{
    cDBStory* stories = cDBStory::mDBStoryInstance;
    if (!stories || stories->mFranchiseCount <= 0 ||
        stories->mCurrentCustomTeamIndex >= static_cast<unsigned>(stories->mFranchiseCount))
        return nullptr;
    return stories->GetStory(stories->mCurrentCustomTeamIndex);
}

// Why the franchise cannot go on, or null while it can.
const char* FranchiseOver()
{
    cDBStory* stories = cDBStory::mDBStoryInstance;
    if (!CurrentStory())
        return "NO FRANCHISE";
    const unsigned k = stories->mCurrentCustomTeamIndex;
    bool lost = false;
    // Asked before completion, so a franchise whose success is out of reach reads as lost even if
    // it is also completed. The flag only picks between the two loss messages.
    if (!stories->IsStorySuccessAchievable(k, &lost))
        return lost ? "THREE LOSSES IN A ROW: THE FRANCHISE IS LOST" : "TOO MANY LOSSES: THE FRANCHISE IS LOST";
    if (stories->IsStoryCompleted(k))
        return stories->IsStorySuccess(k) ? "THE FRANCHISE IS WON" : "THE FRANCHISE IS OVER";
    return nullptr;
}

void OpenHub(cPackage& from, unsigned customTeam)
{
    // The index goes first, because PrepareNextGame works on whichever team is current.
    if (cDBStory* stories = cDBStory::mDBStoryInstance)
        stories->SetCurrentCustomTeamIndex(customTeam);
    seasonhub::SetArea(eFE_FRANCHISE);
    cPKFranchiseCentral::PrepareNextGame();
    screens::PushChild(from, kCentral);
}

} // namespace

// ---------------------------------------------------------------------------

cPKChooseFranchise::cPKChooseFranchise(const char* packageName) : cPackage(packageName, 0xFFFFFFFFu), mLeagueTeam(0)
{
    seasonhub::MenuSounds(*this);
    Refresh("");
}

void cPKChooseFranchise::Refresh(const char* status)
{
    char text[64];
    bSNPrintf(text, sizeof text, "< %s >", seasonhub::FullName(mLeagueTeam));
    SetString("user_team", text);
    SetString("status", status);
}

void cPKChooseFranchise::NotificationMessage(unsigned Message, FEObject* pObject, unsigned, FEPackage* pPackage)
{
    if (!screens::FromOwnPackage(*this, pPackage))
        return;
    if (seasonhub::StepTeam(Message, &mLeagueTeam, kLeagueTeams)) {
        Refresh("");
        return;
    }
    int item = seasonhub::AcceptedOwnItem(*this, Message, pObject);
    if (item == 1) {
        cDBStory* stories = cDBStory::mDBStoryInstance;
        cDBTeams* teams = cDBTeams::mDBTeamssInstance;
        // The card's franchise image carries the first five custom teams:
        // a sixth could be played but never saved.
        if (!stories || !teams || teams->mCustomTeamCount >= static_cast<uint32_t>(FRANCHISE_TEAMS)) {
            Refresh("FIVE FRANCHISES ALREADY: NO ROOM FOR ANOTHER");
            return;
        }
        // Zero or more is the new custom team's index, which OpenHub makes current; a negative
        // result is a failure and the screen stays open.
        int k = stories->NewFranchise(mLeagueTeam);
        if (k < 0) {
            Refresh("THE TEAM COULD NOT BE MADE");
            return;
        }
        OpenHub(*this, static_cast<unsigned>(k));
    } else if (item == 2) {
        screens::PushChild(*this, kLoad);
    } else if (seasonhub::IsPad(Message, "Pad_Back")) {
        seasonhub::LeaveHub(*this);
    }
}

// ---------------------------------------------------------------------------

cPKLoadFranchise::cPKLoadFranchise(const char* packageName)
    : cPackage(packageName, 0xFFFFFFFFu), mNames{}, mCount(0), mCurrent(0)
{
    seasonhub::MenuSounds(*this);
    // The card keeps one franchise file, of a fixed name: it is shown by
    // the name it is saved under.
    mCount = seasonhub::CardSave::List(eFRANCHISE_FILE, mNames, MAX_SAVES) ? 1 : 0;
    // Written over whatever List put first, and even when mCount is 0, so the name loaded here
    // matches the one the hub saves under. Accept tests mCount before using it.
    bSNPrintf(mNames[0], sizeof mNames[0], "%s", kSaveName);
    Refresh(mCount ? "" : "NO FRANCHISE SAVES ON THE MEMORY CARD");
}

void cPKLoadFranchise::Refresh(const char* status)
{
    seasonhub::ShowSaveList(*this, mNames, mCount, mCurrent, MAX_SAVES, status);
}

void cPKLoadFranchise::NotificationMessage(unsigned Message, FEObject*, unsigned, FEPackage* pPackage)
{
    if (!screens::FromOwnPackage(*this, pPackage))
        return;
    if (seasonhub::StepLine(Message, &mCurrent, mCount)) {
        Refresh("");
    } else if (seasonhub::IsPad(Message, "Pad_Accept") && mCount) {
        // The result is known when Load returns, unlike the hub's save, which is started and then
        // run from Service. A failure leaves this screen open with the card's own text.
        if (!mCard.Load(eFRANCHISE_FILE, mNames[mCurrent])) {
            Refresh(mCard.Text());
            return;
        }
        cDBStory* stories = cDBStory::mDBStoryInstance;
        if (!stories || stories->mFranchiseCount <= 0) {
            Refresh("THE SAVE HOLDS NO FRANCHISE");
            return;
        }
        Refresh("");
        // Index 0 is valid because the count was just found above zero. The first franchise is the
        // one opened, however many the load brought in.
        OpenHub(*this, 0);
    } else if (seasonhub::IsPad(Message, "Pad_Back")) {
        seasonhub::LeaveHub(*this, "choosefranchise.fng", eFE_ARCADE);
    }
}

// ---------------------------------------------------------------------------

bool cPKFranchiseCentral::PrepareNextGame()
{
    cDBStory* stories = cDBStory::mDBStoryInstance;
    cDBSchedule* schedule = cDBSchedule::mDBScheduleInstance;
    tFEStory* story = CurrentStory();
    if (!story || !schedule)
        return false;
    const unsigned k = stories->mCurrentCustomTeamIndex;
    schedule->SetFranchiseData(story->schedule);
    // Counted from 0: the hub's text adds 1, so index 2 shows as GAME 3. PlayGame looks its game
    // up by this index.
    schedule->mData.mGameIndex = stories->NextGame(k);
    cDBGame* db = cDBGame::mDBGameInstance;
    if (db && db->mTaskTracker) {
        // The game's forward is drawn from what the record holds, so that
        // the task shown stays the same when the franchise is saved and
        // loaded again; the rest of the random stream is left as it was.
        const unsigned saved = bDefaultSeed;
        // Beside the fixed base, the seed depends only on the next game, the wins and the
        // equipment level. With game index 2, one win and level 3 it is 23166 + 62 + 7 + 3 =
        // 23238, and stays so on each visit until one of them changes.
        bSetRandomSeed(kTaskSeed + stories->NextGame(k) * 31u + stories->Wins(k) * 7u + story->teamEquipmentLevel,
                       &bDefaultSeed);
        db->mTaskTracker->Initialize(story, stories->GetCurrentDBTeamIndex());
        bDefaultSeed = saved;
        // Comes after Initialize, so that the tasks it sets are dropped when there is no game left
        // to play them in.
        if (FranchiseOver())
            db->mTaskTracker->mNumCurrentTasks = 0;
    }
    return FranchiseOver() == nullptr;
}

cPKFranchiseCentral::cPKFranchiseCentral(const char* packageName) : cPackage(packageName, 0xFFFFFFFFu)
{
    seasonhub::MenuSounds(*this);
    seasonhub::SetArea(eFE_FRANCHISE);
    // Back from a match the hub opens on its own: the next game's task is
    // set here, so that the one shown is the one played.
    PrepareNextGame();
    Refresh("");
}

void cPKFranchiseCentral::Refresh(const char* status)
{
    cDBStory* stories = cDBStory::mDBStoryInstance;
    tFEStory* story = CurrentStory();
    char text[128];
    if (!story) {
        SetString("team_line", "NO FRANCHISE");
        SetString("level_line", "");
        SetString("task_line", "");
        SetString("status", status);
        return;
    }
    const unsigned k = stories->mCurrentCustomTeamIndex;
    const unsigned dbTeam = stories->GetCurrentDBTeamIndex();
    bSNPrintf(text, sizeof text, "%s  %u-%u", seasonhub::FullName(dbTeam), stories->Wins(k), stories->Losses(k));
    SetString("team_line", text);
    unsigned items = 0;
    for (uint8_t earned : story->heroEquipment)
        items += earned ? 1u : 0u;
    bSNPrintf(text, sizeof text, "EQUIPMENT LEVEL %u   HERO ITEMS %u", story->teamEquipmentLevel, items);
    SetString("level_line", text);
    if (const char* over = FranchiseOver()) {
        SetString("task_line", over);
    } else {
        // A full task of 95 characters still fits in text: the prefix takes at most 31 with two
        // ten-digit numbers, and 126 plus the terminator is 127 of 128.
        char task[96] = "";
        cDBGame* db = cDBGame::mDBGameInstance;
        if (db && db->mTaskTracker)
            db->mTaskTracker->GetTaskDescription(task, sizeof task, true, true, true, false);
        bSNPrintf(text, sizeof text, "GAME %u OF %u: %s", stories->NextGame(k) + 1, FRANCHISE_GAMES, task);
        SetString("task_line", text);
    }
    SetString("status", status);
}

void cPKFranchiseCentral::Service(float deltaTime)
{
    cPackage::Service(deltaTime);
    if (mCard.Running() && mCard.Service(deltaTime))
        Refresh(mCard.Text());
}

void cPKFranchiseCentral::PlayGame(unsigned padMask)
{
    cDBStory* stories = cDBStory::mDBStoryInstance;
    cDBSchedule* schedule = cDBSchedule::mDBScheduleInstance;
    // This covers a missing store too: FranchiseOver then gives NO FRANCHISE, so stories can be
    // used below without a null test.
    if (const char* over = FranchiseOver()) {
        Refresh(over);
        return;
    }
    const tFEGame* g = schedule ? schedule->GetGame(schedule->mData.mGameIndex) : nullptr;
    if (!g) {
        Refresh("NO GAME TO PLAY");
        return;
    }
    const unsigned dbTeam = stories->GetCurrentDBTeamIndex();
    seasonhub::SetArea(eFE_FRANCHISE);
    seasonhub::StartMatch(*this, g->homeTeam, g->awayTeam, g->homeTeam == dbTeam, padMask);
}

void cPKFranchiseCentral::NotificationMessage(unsigned Message, FEObject* pObject, unsigned Param1,
                                              FEPackage* pPackage)
{
    if (!screens::FromOwnPackage(*this, pPackage))
        return;
    if (seasonhub::IsPad(Message, "Pad_Back")) {
        // Back is swallowed while the card is busy, since the operation lives in this screen's
        // mCard and is driven from its Service.
        if (!mCard.Running())
            seasonhub::LeaveHub(*this);
        return;
    }
    int item = seasonhub::AcceptedOwnItem(*this, Message, pObject);
    if (item == 0 || mCard.Running())
        return;
    if (item == 1) {
        PlayGame(Param1);
    } else if (item == 2) {
        // Only starts the save; Service carries it on in later frames, and until it ends the test
        // above ignores both items, so no match starts halfway through.
        mCard.Start(eFRANCHISE_FILE, kSaveName);
        Refresh(mCard.Text());
    }
}
