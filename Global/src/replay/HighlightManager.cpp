/*
 * Stores saved plays in a fixed array of slots and turns some of them into a script for the
 * director. GetFreeHighlight hands out a dead slot, Create fills it, and from then until Destroy
 * the slot owns a matcher copy and a lock on the recording. QueueHighlights counts the stored
 * plays into the chooser, lets it pick one kind, then writes the matching plays into gDirScript.
 * The instant replay uses that same script, so each new request overwrites the last one. The
 * faceoff line-up event leads to RemoveHighlights, which gives slots and locks back. Init has to
 * run before there are slots.
 */
#include "Global/src/replay/HighlightManager.h"

#include "Global/src/ai/Game.h"
#include "Global/src/ai/Team.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/nis/evmatchers/EventMatcher.h"
#include "Global/src/replay/ARDirector.h"
#include "Global/src/replay/AutoReplayManager.h"
#include "Global/src/replay/LockedReplayManager.h"
#include "Global/src/replay/ReplayBuffer.h"

cHighlightManager* pHighlightManager = nullptr;
// GetFreeHighlight tests this: switching it off stops new plays from getting a slot, while those
// already stored can still be queued.
bool gbHighlightsEnabled = true;

namespace {

// The two limits work apart. A team with five big saves passes SERIES_AT, but the reel ends after
// the first three in slot order.
constexpr int MAX_IN_SERIES = 3;
constexpr int SERIES_AT = 3;
// The reels after which the overlay names the highlights.
constexpr int MASK_STOPPAGE = 110;
// The instant replay: from the newest frame of the live recording, ending
// long after the play's own end.
constexpr float NEWEST_FRAME = 10000.0f;
constexpr float CURRENT_PLAY_END = 1000.0f;

// Turns every other team number into -1, so that the result can guard the two-element counters.
// Such a play still counts in the totals for saves and hits.
int SideIndex(int team)
{
    return team == 0 || team == 1 ? team : -1;
}

}  // namespace

cHighlight::~cHighlight()
{
    // A dead slot keeps its old mnLockId, which another highlight may hold by now, so it must not
    // unlock again.
    if (mbIsAlive)
        Destroy();
}

bool cHighlight::Create(int lockId, cEventMatcher* matcher, int priority, int type)
{
    // Duplicated before anything changes, so a failure leaves the slot as it was. The old lock id
    // is overwritten below without being unlocked, so a live highlight has to go through Destroy
    // first.
    cEventMatcher* copy = matcher != nullptr ? matcher->Duplicate() : nullptr;
    if (copy == nullptr)
        return false;
    delete mpMatcher;
    mpMatcher = copy;
    mbIsAlive = true;
    mnLockId = lockId;
    mnPriority = priority;
    mnHighlightType = type;
    mbIsPlayed = false;
    if (cDBGame::mDBGameInstance != nullptr) {
        mOnIce[0] = cDBGame::mDBGameInstance->mOnIce[0];
        mOnIce[1] = cDBGame::mDBGameInstance->mOnIce[1];
    }
    return true;
}

void cHighlight::Destroy()
{
    delete mpMatcher;
    mpMatcher = nullptr;
    if (pReplayLocker != nullptr)
        pReplayLocker->UnlockBuffer(mnLockId);
    mbIsAlive = false;
}

bool cHighlight::Queue(cDirScript* script, float* t)
{
    // Position, marker count and time are kept so that a segment that does not fit can be taken
    // back whole.
    tDirInst* start = script->mpCurpos;
    const int markers = script->mnNumMarkers;
    const float t0 = *t;
    script->mbOverflow = false;
    bool fits = script->AddMarker();
    const tDirInst lock[] = {DirI(mnLockId)};
    fits = fits && script->Write(*t, eDI_OpenReplay, lock, 1);
    tDirInst onIce[22];
    // Reads both line-ups as 22 consecutive 32-bit words, so the size and field order of tOnIce
    // decide what the script carries.
    const int32_t* words = reinterpret_cast<const int32_t*>(mOnIce);
    for (int i = 0; i < 22; ++i)
        onIce[i] = DirI(words[i]);
    fits = fits && script->Write(*t, eDI_SetupPlayers, onIce, 22);
    // The builder returns nothing, so lack of room inside it shows only through mbOverflow, which
    // was cleared above for that test. With no eligible variant the segment still counts as
    // queued.
    if (fits && mpMatcher != nullptr && mpMatcher->mnNumReplays > 0 && pAutoReplayManager != nullptr) {
        if (cAutoReplay* replay = pAutoReplayManager->FindReplay(mpMatcher))
            replay->BuildReplay(mpMatcher, script, t);
    }
    if (!fits || script->mbOverflow) {
        // Half a segment would show a stretch the builder never framed.
        script->mpCurpos = start;
        script->mnNumMarkers = markers;
        script->mbOverflow = false;
        *t = t0;
        return false;
    }
    // Set on queueing, not on showing: the next RemoveHighlights drops the play.
    mbIsPlayed = true;
    return true;
}

// mnRosterNum, mnChosenRosterNum and mnLastChosenType are not cleared and carry over from the
// previous reel.
void cHighlightChooser::Reset()
{
    mnTeamNumSaves[0] = mnTeamNumSaves[1] = 0;
    mnTotalNumSaves = 0;
    mnTeamNumHits[0] = mnTeamNumHits[1] = 0;
    mnTotalNumHits = 0;
    mnTeamNumGoalposts[0] = mnTeamNumGoalposts[1] = 0;
    mnTotalNumPenalties = 0;
    mnTotalNumGoalsOfGame = 0;
    mnNumQueued = 0;
    meChosenSeries = eHighlight_Series_None;
    mnChosenTeam = -1;
    mnChosenType = 0;
}

// Table order is the ranking. With two saves for team 0 and one for team 1, neither team reaches
// three but the total does, so a series for either team (-1) is taken. One save by team 0 beats
// five hits by team 1, because the single-save rows come before the hit rows.
void cHighlightChooser::Choose()
{
    struct tRule {
        // Holds the result of a comparison, 0 or 1, not a tally.
        int count;
        eHighlightSeries series;
        int team;
        int type;
    };
    // The first that applies; a goal of the game outranks every one, and a
    // penalty is shown only when none applies.
    const tRule rules[] = {
        {mnTeamNumSaves[0] >= SERIES_AT, eHighlight_Series_Series, 0, eHighlight_BigSave},
        {mnTeamNumSaves[1] >= SERIES_AT, eHighlight_Series_Series, 1, eHighlight_BigSave},
        {mnTotalNumSaves >= SERIES_AT, eHighlight_Series_Series, -1, eHighlight_BigSave},
        {mnTeamNumSaves[0] >= 1, eHighlight_Series_Single, 0, eHighlight_BigSave},
        {mnTeamNumSaves[1] >= 1, eHighlight_Series_Single, 1, eHighlight_BigSave},
        {mnTeamNumGoalposts[0] >= 1, eHighlight_Series_Single, 0, eHighlight_GoalPost},
        {mnTeamNumGoalposts[1] >= 1, eHighlight_Series_Single, 1, eHighlight_GoalPost},
        {mnTeamNumHits[0] >= SERIES_AT, eHighlight_Series_Series, 0, eHighlight_BigHit},
        {mnTeamNumHits[1] >= SERIES_AT, eHighlight_Series_Series, 1, eHighlight_BigHit},
        {mnTotalNumHits >= SERIES_AT, eHighlight_Series_Series, -1, eHighlight_BigHit},
        {mnTeamNumHits[0] >= 1, eHighlight_Series_Single, 0, eHighlight_BigHit},
        {mnTeamNumHits[1] >= 1, eHighlight_Series_Single, 1, eHighlight_BigHit},
    };
    auto take = [this](eHighlightSeries series, int team, int type) {
        meChosenSeries = series;
        mnChosenTeam = team;
        mnChosenType = type;
        mnLastChosenType = type;
    };
    // No return here: a later rule that applies simply overwrites the penalty.
    if (mnTotalNumPenalties >= 1)
        take(eHighlight_Series_Single, -1, eHighlight_Penalty);
    if (mnTotalNumGoalsOfGame >= 1) {
        take(eHighlight_Series_Single, -1, eHighlight_GoalOfGame);
        return;
    }
    for (const tRule& r : rules) {
        if (r.count) {
            take(r.series, r.team, r.type);
            return;
        }
    }
}

cHighlightManager::cHighlightManager()
{
    pHighlightManager = this;
}

cHighlightManager::~cHighlightManager()
{
    // Destroyed by hand first; the destructors run by delete[] then find dead slots and do
    // nothing.
    for (int i = 0; i < mnNumHighlights; ++i)
        if (mpHighlights[i].mbIsAlive)
            mpHighlights[i].Destroy();
    delete[] mpHighlights;
    mpHighlights = nullptr;
    mnNumHighlights = 0;
    if (mpEventHandler != nullptr && pEventManager != nullptr)
        pEventManager->RemoveEventHandler(mpEventHandler);
    // Cleared only while it still points here, so that a newer manager stays published.
    if (pHighlightManager == this)
        pHighlightManager = nullptr;
}

void cHighlightManager::Init(int slots)
{
    // The array's destructors release the locks of live highlights, so calling Init again discards
    // every stored play.
    delete[] mpHighlights;
    mnNumHighlights = slots > 0 ? slots : 0;
    mpHighlights = mnNumHighlights > 0 ? new cHighlight[mnNumHighlights] : nullptr;
    for (int i = 0; i < mnNumHighlights; ++i)
        mpHighlights[i].mHid = i;
    mnNumLoops = 0;
    // Registered once, and only for a normal game, so pTheGame and pEventManager must exist before
    // this call.
    if (mpEventHandler == nullptr && pEventManager != nullptr && pTheGame != nullptr &&
        pTheGame->GetGameType() == GT_NORMAL)
        mpEventHandler = pEventManager->AddEventHandler(EventHandler, this, 2, ED_HIGHLIGHT_MANAGER, 1);
}

// May destroy a stored play to make room, so call it only when the slot will be filled. The slot
// returned is dead until Create succeeds.
cHighlight* cHighlightManager::GetFreeHighlight(int priority)
{
    if (!gbHighlightsEnabled)
        return nullptr;
    for (int i = 0; i < mnNumHighlights; ++i)
        if (!mpHighlights[i].mbIsAlive)
            return &mpHighlights[i];
    return RemoveLowerHighlight(priority);
}

// On a tie the first slot is given up, and an equal priority is enough to displace it. With
// priorities 5, 3, 3 a new play of 3 takes the second slot, while a new play of 2 gets null.
cHighlight* cHighlightManager::RemoveLowerHighlight(int priority)
{
    cHighlight* lowest = nullptr;
    for (int i = 0; i < mnNumHighlights; ++i) {
        cHighlight& h = mpHighlights[i];
        if (h.mbIsAlive && (lowest == nullptr || h.mnPriority < lowest->mnPriority))
            lowest = &h;
    }
    if (lowest == nullptr || lowest->mnPriority > priority)
        return nullptr;
    lowest->Destroy();
    return lowest;
}

// Compares the whole value, so pass one type bit, not a combined mask. The first match is by slot,
// not by time.
cHighlight* cHighlightManager::FindFirstHighlightByType(int type)
{
    for (int i = 0; i < mnNumHighlights; ++i)
        if (mpHighlights[i].mbIsAlive && mpHighlights[i].mnHighlightType == type)
            return &mpHighlights[i];
    return nullptr;
}

// Returns the number of plays queued. The current play is recognised by the exact mask 1 and gives
// 1 even when no variant was found for it.
int cHighlightManager::QueueHighlights(int mask)
{
    ++mnNumLoops;
    if (mask == eHighlight_CurrentPlay) {
        if (tEvent* e = MakeClearedEvent(ET_AUTO_REPLAY_BEGIN, 0, 1))
            e->d.TwoLongs[0] = mnNumLoops;
        QueueCurrentHighlight();
        return 1;
    }

    cHighlightChooser& c = mtChooser;
    c.Reset();
    for (int i = 0; i < mnNumHighlights; ++i) {
        const cHighlight& h = mpHighlights[i];
        if (!h.mbIsAlive || (h.mnHighlightType & mask) == 0)
            continue;
        const int side = SideIndex(h.mpMatcher != nullptr ? h.mpMatcher->GetTeam() : -1);
        switch (h.mnHighlightType) {
        case eHighlight_BigSave:
            if (side >= 0)
                ++c.mnTeamNumSaves[side];
            ++c.mnTotalNumSaves;
            break;
        case eHighlight_BigHit:
            if (side >= 0)
                ++c.mnTeamNumHits[side];
            ++c.mnTotalNumHits;
            break;
        // Posts have no total, so one without a valid side cannot be chosen.
        case eHighlight_GoalPost:
            if (side >= 0)
                ++c.mnTeamNumGoalposts[side];
            break;
        case eHighlight_Penalty:
            ++c.mnTotalNumPenalties;
            break;
        case eHighlight_GoalOfGame:
            ++c.mnTotalNumGoalsOfGame;
            break;
        default:
            break;
        }
    }
    c.Choose();
    if (c.meChosenSeries == eHighlight_Series_None) {
        // Clears the script so the director does not keep an earlier reel.
        if (pARDirector != nullptr)
            pARDirector->mpScript = nullptr;
        return 0;
    }

    gDirScript.Begin();
    float t = 0.0f;
    const int most = c.meChosenSeries == eHighlight_Series_Single ? 1 : MAX_IN_SERIES;
    for (int i = 0; i < mnNumHighlights && c.mnNumQueued < most; ++i) {
        cHighlight& h = mpHighlights[i];
        if (!h.mbIsAlive || (h.mnHighlightType & mask) == 0 || h.mnHighlightType != c.mnChosenType)
            continue;
        const int side = h.mpMatcher != nullptr ? h.mpMatcher->GetTeam() : -1;
        if (c.mnChosenTeam != -1 && side != c.mnChosenTeam)
            continue;
        // Taken before the cross-fade, so that a clip that does not fit takes its fade away with
        // it. Clips already written stay, and the loop ends there.
        tDirInst* before = gDirScript.mpCurpos;
        if (c.mnNumQueued > 0 && !gDirScript.Write(t, eDI_CrossFade))
            break;
        if (!h.Queue(&gDirScript, &t)) {
            gDirScript.mpCurpos = before;
            break;
        }
        if (mask == eHighlight_GoalOfGame)
            gDirScript.Write(t, eDI_CrossFade);
        c.mnRosterNum = h.mpMatcher != nullptr ? h.mpMatcher->GetRosterNum() : 0;
        ++c.mnNumQueued;
    }
    // 110 is 64+32+8+4+2, so a stoppage reel counts neither penalties (16) nor the goal of the
    // game (128).
    if (mask == eHighlight_GoalOfGame || mask == MASK_STOPPAGE) {
        if (tEvent* e = MakeClearedEvent(ET_OVERLAY_HIGHLIGHTS, 0, 1))
            e->SubType2 = mask;
    }
    // Sent after the loop because the roster number is that of the last clip queued.
    if (tEvent* e = MakeClearedEvent(ET_AUTO_REPLAY_BEGIN, c.mnChosenTeam, c.mnLastChosenType)) {
        e->SubType2 = c.meChosenSeries;
        e->Players[0] = c.mnRosterNum;
        e->d.TwoLongs[0] = mnNumLoops;
    }
    gDirScript.WriteEnd(t);
    if (pARDirector != nullptr)
        pARDirector->mpScript = &gDirScript;
    return c.mnNumQueued;
}

void cHighlightManager::QueueCurrentHighlight()
{
    cDirScript& s = gDirScript;
    s.Begin();
    const tDirInst live[] = {DirI(nReplayLiveLock)};
    s.Write(0.0f, eDI_OpenReplay, live, 1);
    s.Write(0.0f, eDI_StartEnforceLocalPlay);
    // cReplayHandle::Seek pulls a time past the set back to its last frame: with a recording that
    // ends at 312.4, 10000 becomes 312.4.
    const tDirInst newest[] = {DirF(NEWEST_FRAME)};
    s.Write(0.0f, eDI_SeekAbs, newest, 1);
    mpCurrentReplay = pAutoReplayManager != nullptr ? pAutoReplayManager->FindReplay(nullptr) : nullptr;
    if (mpCurrentReplay != nullptr) {
        float t = 0.0f;
        mpCurrentReplay->BuildReplay(nullptr, &s, &t);
        if (pARDirector != nullptr) {
            pARDirector->mnLockId = -1;
            pARDirector->mpScript = &s;
        }
    }
    s.Write(0.0f, eDI_StartEnforceLocalPlay);
    s.WriteEnd(CURRENT_PLAY_END);
}

// Unplayed hits survive a faceoff. Saves and posts are also dropped once another goalie is in net,
// for example when the matcher's roster number is 1 and the goalie index is now 0.
void cHighlightManager::RemoveHighlights()
{
    mnNumLoops = 0;
    for (int i = 0; i < mnNumHighlights; ++i) {
        cHighlight& h = mpHighlights[i];
        if (!h.mbIsAlive)
            continue;
        bool drop = h.mbIsPlayed || h.mnHighlightType == eHighlight_Penalty;
        if (!drop && (h.mnHighlightType == eHighlight_BigSave || h.mnHighlightType == eHighlight_GoalPost)) {
            const int team = h.mpMatcher != nullptr ? h.mpMatcher->GetTeam() : -1;
            const tTeam* side = team == 0 ? pHome : pAway;
            const int inNet = side != nullptr ? side->m_nCurrentGoalieRosterIndex : -1;
            const int roster = h.mpMatcher != nullptr ? h.mpMatcher->GetRosterNum() : 0;
            // A negative index means no known goalie, and then the play is kept.
            drop = !(inNet < 0 || inNet == roster);
        }
        if (drop)
            h.Destroy();
    }
}

int cHighlightManager::EventHandler(void* manager, tEvent* event)
{
    // The manager pointer is the one Init passed when it registered the handler.
    if (event->m_type == ET_FACEOFFLINEUP)
        static_cast<cHighlightManager*>(manager)->RemoveHighlights();
    return 0;
}
