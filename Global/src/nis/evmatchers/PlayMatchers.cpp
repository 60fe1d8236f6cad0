// The matchers that keep plays other than goals as highlights: big hits,
// big saves, penalties, shots off the post, blocked passes and poke checks.
#include "Global/src/ai/Game.h"
#include "Global/src/ai/Team.h"
#include "Global/src/ai/aipuck.h"
#include "Global/src/ai/goalie.h"
#include "Global/src/ai/player.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/nis/evmatchers/EventMatchers.h"
#include "Global/src/replay/HighlightManager.h"

// Turns game events into highlights and writes the camera scripts that replay them. Except for the
// poke check, a matcher's TriggerEvent stores event data in its own members, steps mnCurstate when
// a play needs several events in order, and calls CreateHighlight once the play is complete; the
// return value is false in every case. Constructors register replay variants as a CanReplay test
// paired with a CreateScript function. Both receive the matcher as a void pointer and read what
// TriggerEvent stored, so that data must be set before they run. Scripts place their commands at
// script time *t and leave *t at the end of what they wrote.
int gHilightPriority_Penalty = 100;

using namespace dir;

namespace {

constexpr float SHOT_ZONE_MIN = 7.37f;
constexpr float SHOT_ZONE_MAX = 23.831f;
constexpr float RECENT_FACEOFF = 5.0f;

template <class T>
T& M(void* m)
{
    // The cast is unchecked, so a CanReplay or CreateScript function may only be registered by the
    // matcher class it names as T.
    return *static_cast<T*>(m);
}

int Series()
{
    // Without a highlight manager the result is None, so tests that ask for Series or Single fail,
    // while one that asks for "not Single" still passes.
    return pHighlightManager != nullptr ? pHighlightManager->mtChooser.meChosenSeries : eHighlight_Series_None;
}

int Uid(const tEvmEventData& d)
{
    return static_cast<int>(d.muReplayUid);
}

float Sgn(bool negative, float v)
{
    // The flag, not the sign of v, decides the result: Sgn(y >= 0, 15) gives -15 at y = 10 and +15
    // at y = -10.
    return negative ? -v : v;
}

bool InShotZone(const tEvmEventData& shot)
{
    // The zone is measured on the y that TeamY gives for the shooting team, not on the raw rink y,
    // and both limits are exclusive.
    const float y = TeamY(shot.mpTeam, shot.mv3Loc.y);
    return y > SHOT_ZONE_MIN && y < SHOT_ZONE_MAX;
}

bVector3 Scaled(const bVector3& v, float sx, float sy, float sz)
{
    return bVector3(v.x * sx, v.y * sy, v.z * sz);
}

// Offsets toward centre ice by board code, for codes 128, 64, 32, 16, 4, 8, 2, 1.
bVector3 BoardOffset(int code, float side, float up)
{
    // Code 0 and unlisted codes end in the default, which puts the camera straight above with no
    // sideways shift.
    switch (code) {
    case 128: return bVector3(side, side, up);
    case 64: return bVector3(side, -side, up);
    case 32: return bVector3(-side, side, up);
    case 16: return bVector3(-side, -side, up);
    case 4: return bVector3(side, 0.0f, up);
    case 8: return bVector3(0.0f, side, up);
    case 2: return bVector3(-side, 0.0f, up);
    case 1: return bVector3(0.0f, -side, up);
    default: return bVector3(0.0f, 0.0f, up);
    }
}

}  // namespace

int BoardCodeAt(float x, float y)
{
    // Straight boards are tested before corners, so they win where the two overlap: (9, 23) gives
    // 2, while (7, 23) passes the first four tests and gives 16. The corner limits lie 2 units
    // inside the straight ones on both axes. A result of 0 means open ice, and callers rely on
    // that.
    if (x > 8.658f)
        return 2;
    if (x < -8.658f)
        return 4;
    if (y > 24.432f)
        return 1;
    if (y < -24.432f)
        return 8;
    if (x > 6.658f && y > 22.432f)
        return 16;
    if (x < -6.658f && y > 22.432f)
        return 32;
    if (x > 6.658f && y < -22.432f)
        return 64;
    if (x < -6.658f && y < -22.432f)
        return 128;
    return 0;
}

// Big hit.

cEventMatcher_BigHit::cEventMatcher_BigHit(eEVMatcher kind, const char* name, bool noReplays)
    : cEventMatcher(kind, name)
{
    // With noReplays set the matcher still recognises hits and creates highlights, but it has no
    // replay variants of its own. The other constructors treat the flag the same way.
    if (noReplays)
        return;
    // The four tests split on series kind and on board or open ice, so at most one variant is
    // eligible for a given hit.
    AddReplay(1000, CanReplay_0, CreateScript_0);
    AddReplay(1000, CanReplay_1, CreateScript_1);
    AddReplay(1000, CanReplay_2, CreateScript_2);
    AddReplay(1000, CanReplay_3, CreateScript_3);
}

int cEventMatcher_BigHit::TestForBoardHit()
{
    // The position of the player who was hit decides the code, not that of the hitter.
    mnBoardHit = BoardCodeAt(mHittee.mv3Loc.x, mHittee.mv3Loc.y);
    return mnBoardHit;
}

bool cEventMatcher_BigHit::TriggerEvent(tEvent* e)
{
    if (e->m_type != ET_EVM_BIGHIT)
        return false;
    ExtractHitterEventData(mHitter, e);
    ExtractHitteeEventData(mHittee, e);
    // Hits on goalies, and hits with no known victim, make no highlight, though the stored hitter
    // and hittee are overwritten by then.
    if (mHittee.mpPlayer != nullptr && mHittee.mpPlayer->ObjectType != GOALIE && IsReplayable()) {
        // The board code has to be refreshed for this hit, because the replay tests and scripts
        // choose by mnBoardHit and would otherwise use the previous hit's value.
        TestForBoardHit();
        const float tH = mHittee.mfTime;
        // A hit at 100.0 keeps 99.1 to 101.15, which leaves room for the scripts' start at 0.75
        // before the hit.
        CreateHighlight(25, eHighlight_BigHit, tH - 0.9f, tH + 1.15f);
    }
    return false;
}

int cEventMatcher_BigHit::CanReplay_0(void* m)
{
    return Series() == eHighlight_Series_Series && M<cEventMatcher_BigHit>(m).mnBoardHit == 0;
}
int cEventMatcher_BigHit::CanReplay_1(void* m)
{
    return Series() == eHighlight_Series_Series && M<cEventMatcher_BigHit>(m).mnBoardHit != 0;
}
int cEventMatcher_BigHit::CanReplay_2(void* m)
{
    return Series() == eHighlight_Series_Single && M<cEventMatcher_BigHit>(m).mnBoardHit == 0;
}
int cEventMatcher_BigHit::CanReplay_3(void* m)
{
    return Series() == eHighlight_Series_Single && M<cEventMatcher_BigHit>(m).mnBoardHit != 0;
}

namespace {
void HitSeries(cEventMatcher_BigHit& m, cDirScript* s, float* t, bVector3 offset)
{
    // Shared by the open-ice and board variants, which differ only in the camera offset. Playback
    // starts 0.75 before the hit at half speed, and the slow zoom is timed from the hit itself.
    const float tH = m.mHittee.mfTime;
    cEventMatcher::BasicReplay_Fov_FollowObject_SlowZoom(s, t, 0.5f, tH - 0.75f, offset, Uid(m.mHittee), 15.0f, tH,
                                                         0.25f, 3.0f, 0.1f, tH + 0.025f);
    *t = GetARTime(*t, 0.975f, 0.5f);
}

void HitThreeWays(cEventMatcher_BigHit& m, cDirScript* s, float* t, const int (&dirs)[3], float up)
{
    const float tH = m.mHittee.mfTime;
    // Each pass seeks back to the same moment, so the hit is seen three times from different
    // angles. *t must advance between passes, or their commands would pile up at one script time.
    // The 1.5 of action runs from 0.75 before the hit to 0.75 after.
    for (int j : dirs) {
        Cut(s, *t);
        cEventMatcher::BasicReplay_FollowObject(s, t, 0.75f, tH - 0.75f,
                                                Scaled(cEventMatcher::v3CamAngles[j & 7], 7.5f, 7.5f, up),
                                                Uid(m.mHittee));
        *t = GetARTime(*t, 1.5f, 0.75f);
        CrossFade(s, *t);
    }
}
}  // namespace

void cEventMatcher_BigHit::CreateScript_0(void* mp, cDirScript* s, float* t)
{
    auto& m = M<cEventMatcher_BigHit>(mp);
    // The y offset points back across the rink from the victim: a hit at y = 10 is filmed from 15
    // units lower in y, one at y = -10 from 15 units higher.
    HitSeries(m, s, t, bVector3(0.0f, Sgn(m.mHittee.mv3Loc.y >= 0.0f, 15.0f), 5.0f));
}

void cEventMatcher_BigHit::CreateScript_1(void* mp, cDirScript* s, float* t)
{
    auto& m = M<cEventMatcher_BigHit>(mp);
    HitSeries(m, s, t, BoardOffset(m.mnBoardHit, 15.0f, 5.0f));
}

void cEventMatcher_BigHit::CreateScript_2(void* mp, cDirScript* s, float* t)
{
    auto& m = M<cEventMatcher_BigHit>(mp);
    const int r = GameRandomDebug(8, __FILE__, __LINE__);
    // Masking with 7 wraps the angle index into the range 0 to 7, so r = 6 gives 6, 0, 2.
    const int dirs[3] = {r, (r + 2) & 7, (r + 4) & 7};
    HitThreeWays(m, s, t, dirs, 4.5f);
}

void cEventMatcher_BigHit::CreateScript_3(void* mp, cDirScript* s, float* t)
{
    auto& m = M<cEventMatcher_BigHit>(mp);
    // Board hits use fixed angles chosen by board code instead of a random start; code 16, for
    // example, plays 4, 5, 6. Codes with no case keep 0, 2, 4.
    int dirs[3] = {0, 2, 4};
    switch (m.mnBoardHit) {
    case 1: dirs[0] = 6, dirs[1] = 4, dirs[2] = 2; break;
    case 16: dirs[0] = 4, dirs[1] = 5, dirs[2] = 6; break;
    case 2: dirs[0] = 4, dirs[1] = 6, dirs[2] = 0; break;
    case 64: dirs[0] = 0, dirs[1] = 3, dirs[2] = 4; break;
    case 8: dirs[0] = 6, dirs[1] = 0, dirs[2] = 2; break;
    case 128: dirs[0] = 0, dirs[1] = 1, dirs[2] = 2; break;
    default: break;
    }
    HitThreeWays(m, s, t, dirs, 3.5f);
}

// Big save.

cEventMatcher_BigSave::cEventMatcher_BigSave(eEVMatcher kind, const char* name, bool noReplays)
    : cEventMatcher(kind, name)
{
    if (noReplays)
        return;
    AddReplay(35, CanReplay_2, CreateScript_2);
    AddReplay(35, CanReplay_3, CreateScript_3);
}

eBigSaveType cEventMatcher_BigSave::IsBigSave(const tSaveAnimData* save)
{
    const tPlayer* prev = pPuck != nullptr ? pPuck->m_pPrevOwner : nullptr;
    // A one-timer on a loose puck from under 4.0 counts as extreme whatever the save looked like,
    // even when no save data exists, so this test comes first.
    if (prev != nullptr && prev->m_eCurrentAction == A_ONETIME_LOOSE_PUCK && pPuck->m_fLastShotDistanceFromNet < 4.0f)
        return eBigSave_Extreme;
    // nSaveZone and bIsBigSave are static, shared by all saves, and can therefore be read before
    // the null check on save.
    const int zone = tSaveAnimData::nSaveZone;
    const bool extreme = zone == 1 || zone == 2 || zone == 13 || zone == 14;
    if (tSaveAnimData::bIsBigSave && extreme)
        return eBigSave_Extreme;
    if (save == nullptr)
        return eBigSave_None;
    if (extreme && save->eStateMachine != SM_SAVE_READY)
        return eBigSave_Extreme;
    // Outside the earlier shortcuts, the save pose alone decides. The function returns only None
    // or Extreme, with no grade in between.
    switch (save->eSaveState) {
    case eReadyToSide:
    case eButterflyToSide:
    case eGloveSide:
    case eBlockerSide:
    case eOnAss:
        return eBigSave_Extreme;
    default:
        return eBigSave_None;
    }
}

bool cEventMatcher_BigSave::TriggerEvent(tEvent* e)
{
    const float now = EvmNow();
    switch (e->m_type) {
    // mnCurstate is 1 after a shot from the zone, 2 after a big save of it, and 3 once the puck
    // has been picked up or turned over. A goal clears it, so a save followed by a goal before
    // that last step makes no highlight.
    case ET_GOAL:
        mnCurstate = 0;
        break;
    case ET_SHOT:
        ExtractShotEventData(mShot, e);
        if (InShotZone(mShot))
            mnCurstate = 1;
        break;
    case ET_EVM_SAVE: {
        const int was = mnCurstate;
        // Clearing the state first means that any failed check below drops the play. A second save
        // without a new shot from the zone drops a pending one too.
        mnCurstate = 0;
        // The save must come less than 1.5 after the shot: for a shot at 100.0, a save at 101.4
        // counts and one at 101.5 does not.
        if (was == 1 && now - mShot.mfTime < 1.5f) {
            ExtractSaveEventData(mSave, e);
            // The cast yields null when the saver is missing or is not a goalie, and the play is
            // then dropped.
            const tGoalie* goalie = dynamic_cast<const tGoalie*>(mSave.mpPlayer);
            if (goalie != nullptr && goalie->m_eCurrentAction == A_THROWSAVE) {
                meBigSave = IsBigSave(goalie->m_pCurrentSaveInfo);
                if (meBigSave > eBigSave_None)
                    mnCurstate = 2;
            }
        }
        break;
    }
    case ET_TURNOVER:
    case ET_PUCK_PICKED_UP: {
        const int was = mnCurstate;
        mnCurstate = 0;
        // The highlight waits for the puck to be settled within 5.0 of the save. Moving on to 3
        // keeps a later pickup from creating it again.
        if (was == 2 && now - mSave.mfTime < 5.0f) {
            mnCurstate = 3;
            if (IsReplayable() && meBigSave >= eBigSave_Near) {
                const float tV = mSave.mfTime;
                CreateHighlight(35, eHighlight_BigSave, tV - 2.25f, tV + 1.25f);
            }
        }
        break;
    }
    default:
        break;
    }
    return false;
}

int cEventMatcher_BigSave::CanReplay_2(void*)
{
    return Series() != eHighlight_Series_Single;
}
int cEventMatcher_BigSave::CanReplay_3(void*)
{
    return Series() == eHighlight_Series_Single;
}

void cEventMatcher_BigSave::CreateScript_2(void* mp, cDirScript* s, float* t)
{
    auto& m = M<cEventMatcher_BigSave>(mp);
    const bVector3 V = m.mSave.mv3Loc;
    const float tS = m.mShot.mfTime, tV = m.mSave.mfTime;
    // The camera stands at y = 10 or -10, at the same end as the save, and looks at the save
    // point. With the shot at 100.0 and the save at 100.5, playback starts at 98.25 and the length
    // below is 2.05, ending at 100.3, just as the zoom begins.
    BasicReplay_Fov_StaticPoint_Zoom(s, t, 0.75f, tS - 1.75f, bVector3(V.x, Sgn(V.y <= 0.0f, 10.0f), 10.0f), V, 20.0f,
                                     tV - 0.2f, 6.0f, 0.2f);
    *t = GetARTime(*t, tV - 0.2f - (tS - 1.75f), 0.75f);
}

void cEventMatcher_BigSave::CreateScript_3(void* mp, cDirScript* s, float* t)
{
    auto& m = M<cEventMatcher_BigSave>(mp);
    const bVector3 V = m.mSave.mv3Loc;
    const float tV = m.mSave.mfTime;
    const int near[3] = {2, 6, 0}, far[3] = {2, 4, 6};
    const int* dirs = V.y <= 0.0f ? near : far;
    for (int i = 0; i < 3; ++i) {
        // The first pass shows the build-up from 1.75 before the save and the other two only the
        // last 0.65. Subtracting seek below makes all three end 0.65 after the save, with lengths
        // 2.4, 1.3 and 1.3.
        const float seek = i == 0 ? tV - 1.75f : tV - 0.65f;
        Cut(s, *t);
        BasicReplay_FollowObject(s, t, 0.75f, seek, Scaled(v3CamAngles[dirs[i]], 8.5f, 8.5f, 4.0f), Uid(m.mSave));
        *t = GetARTime(*t, tV + 0.65f - seek, 0.75f);
        if (i < 2)
            CrossFade(s, *t);
    }
    *t = GetARTime(*t, 0.35f, 0.75f);
    // The loop leaves out the last cross-fade so that the third angle can run 0.35 longer before
    // fading here.
    CrossFade(s, *t);
}

// Penalty: a hit that draws a call in the same recorded frame.

cEventMatcher_Penalty::cEventMatcher_Penalty(eEVMatcher kind, const char* name, bool noReplays)
    : cEventMatcher(kind, name)
{
    if (noReplays)
        return;
    AddReplay(1000, CanReplay_0, CreateScript_0);
    AddReplay(1000, CanReplay_1, CreateScript_1);
    // Two scripts share one test, so without a recent faceoff three variants are eligible: script
    // 0 or 1 by board code, plus 2 and 3. After a recent faceoff only script 4 is.
    AddReplay(1000, CanReplay_2, CreateScript_2);
    AddReplay(1000, CanReplay_2, CreateScript_3);
    AddReplay(1000, CanReplay_4, CreateScript_4);
}

int cEventMatcher_Penalty::TestForBoardHit()
{
    mnBoardHit = BoardCodeAt(mHittee.mv3Loc.x, mHittee.mv3Loc.y);
    return mnBoardHit;
}

bool cEventMatcher_Penalty::RecentFaceoff() const
{
    // For a faceoff at 60.0, a hit at 64.9 counts as recent and one at 65.0 does not.
    return mHitter.mfTime - mFaceoff.mfTime < RECENT_FACEOFF;
}

bool cEventMatcher_Penalty::TriggerEvent(tEvent* e)
{
    switch (e->m_type) {
    case ET_HIT_SUCCEEDED:
    case ET_HIT_CAUSED_STUMBLE:
        // Once a penalty has been matched, further hits are ignored, so the stored data stays that
        // of the penalised hit. Before that, each new hit replaces the last.
        if (mnCurstate != 2) {
            ExtractHitterEventData(mHitter, e);
            ExtractHitteeEventData(mHittee, e);
            mnCurstate = 1;
        }
        break;
    case ET_CALL_PENALTY:
        // The exact float comparison is deliberately strict: a call at any later time than the
        // stored hit does not match it.
        if (mnCurstate == 1 && mHitter.mfTime == EvmNow()) {
            TestForBoardHit();
            mnCurstate = 2;
            const float tH = mHittee.mfTime;
            // The priority is read from the global at this moment, so a change to it affects later
            // penalties only.
            CreateHighlight(gHilightPriority_Penalty, eHighlight_Penalty, tH - 2.0f, tH + 3.0f);
        }
        break;
    default:
        break;
    }
    return false;
}

int cEventMatcher_Penalty::CanReplay_0(void* m)
{
    auto& p = M<cEventMatcher_Penalty>(m);
    return !p.RecentFaceoff() && p.mnBoardHit == 0;
}
int cEventMatcher_Penalty::CanReplay_1(void* m)
{
    auto& p = M<cEventMatcher_Penalty>(m);
    return !p.RecentFaceoff() && p.mnBoardHit != 0;
}
int cEventMatcher_Penalty::CanReplay_2(void* m)
{
    return !M<cEventMatcher_Penalty>(m).RecentFaceoff();
}
int cEventMatcher_Penalty::CanReplay_4(void* m)
{
    return M<cEventMatcher_Penalty>(m).RecentFaceoff();
}

void cEventMatcher_Penalty::CreateScript_0(void* mp, cDirScript* s, float* t)
{
    auto& m = M<cEventMatcher_Penalty>(mp);
    const float tH = m.mHittee.mfTime;
    // The script covers 1.0 before the hit to 0.499 after it, at half speed.
    BasicReplay_Fov_FollowObject_SlowZoom(s, t, 0.5f, tH - 1.0f,
                                          bVector3(0.0f, Sgn(m.mHittee.mv3Loc.y >= 0.0f, 10.0f), 10.0f),
                                          Uid(m.mHittee), 20.0f, tH, 0.1f, 3.0f, 0.01f, tH + 0.001f);
    *t = GetARTime(*t, 1.499f, 0.5f);
}

void cEventMatcher_Penalty::CreateScript_1(void* mp, cDirScript* s, float* t)
{
    auto& m = M<cEventMatcher_Penalty>(mp);
    const float tH = m.mHittee.mfTime;
    BasicReplay_Fov_FollowObject_SlowZoom(s, t, 0.5f, tH - 0.75f, BoardOffset(m.mnBoardHit, 5.0f, 10.0f),
                                          Uid(m.mHittee), 20.0f, tH, 0.01f, 3.0f, 0.01f, tH + 0.0001f);
    *t = GetARTime(*t, 1.2499f, 0.5f);
}

void cEventMatcher_Penalty::CreateScript_2(void* mp, cDirScript* s, float* t)
{
    auto& m = M<cEventMatcher_Penalty>(mp);
    const float tH = m.mHittee.mfTime;
    const bVector3 H = m.mHittee.mv3Loc;
    const int uid = Uid(m.mHittee);
    const float t0 = *t;
    Speed(s, t0, 0.7f);
    Cut(s, t0);
    SeekAbs(s, t0, tH - 1.25f);
    Target(s, t0, uid);
    Follow(s, t0, -2, bVector3(0.0f, Sgn(H.y > 0.0f, 10.0f), 7.5f));
    FovDist(s, t0, 15.0f);
    // This first shot runs 1.25 from 1.25 before the hit, so it ends exactly at the contact, where
    // camera and target are then held for 0.3.
    const float t1 = GetARTime(t0, 1.25f, 0.7f);
    HoldCam(s, t1);
    HoldTarget(s, t1);
    const float t2 = GetARTime(t1, 0.3f, 0.7f);
    // Both remaining shots jump back to 0.15 before the hit, first from 10 units to one side in x,
    // then from the other. The second lasts longer, until 1.25 after the hit.
    SeekAbs(s, t2, tH - 0.15f);
    CamPos(s, t2, bVector3(H.x - 10.0f, 0.0f, 7.5f));
    FovDist(s, t2, 10.0f);
    const float t3 = GetARTime(t2, 0.45f, 0.7f);
    SeekAbs(s, t3, tH - 0.15f);
    Target(s, t3, uid);
    CamPos(s, t3, bVector3(H.x + 10.0f, 0.0f, 7.5f));
    FovDist(s, t3, 5.0f);
    *t = GetARTime(t3, 1.4f, 0.7f);
}

void cEventMatcher_Penalty::CreateScript_3(void* mp, cDirScript* s, float* t)
{
    auto& m = M<cEventMatcher_Penalty>(mp);
    const float tH = m.mHittee.mfTime;
    const float t0 = *t;
    SeekAbs(s, t0, tH - 1.25f);
    Follow(s, t0, -2, bVector3(0.0f, Sgn(m.mHittee.mv3Loc.y >= 0.0f, 10.0f), 10.0f));
    Target(s, t0, Uid(m.mHittee));
    Speed(s, t0, 0.4f);
    // The switch to a lower, closer camera comes 1.15 into the action, 0.1 before the hit, so the
    // contact is seen from the new position.
    const float t1 = GetARTime(t0, 1.15f, 0.4f);
    Follow(s, t1, -2, bVector3(0.0f, -5.0f, 2.5f));
    *t = GetARTime(t1, 1.6f, 0.4f);
}

void cEventMatcher_Penalty::CreateScript_4(void* mp, cDirScript* s, float* t)
{
    auto& m = M<cEventMatcher_Penalty>(mp);
    const float tR = m.mHitter.mfTime, tF = m.mFaceoff.mfTime;
    // Playback starts 1.5 before the hit but never before the faceoff. With the faceoff at 60.0
    // and the hit at 61.0, a is 60.0 rather than 59.5, and the length below becomes 3.0, so the
    // script still ends 2.0 after the hit.
    const float a = tR - 1.5f > tF ? tR - 1.5f : tF;
    const bVector3 R = m.mHitter.mv3Loc;
    const float t0 = *t;
    SeekAbs(s, t0, a);
    PointCam(s, t0);
    CamPos(s, t0, bVector3(R.x, R.y <= 0.0f ? R.y + 10.0f : R.y - 10.0f, 7.5f));
    Target(s, t0, Uid(m.mHittee));
    Speed(s, t0, 0.4f);
    *t = GetARTime(t0, 2.0f + tR - a, 0.4f);
}

// Shot off the post.

cEventMatcher_Goalpost::cEventMatcher_Goalpost(eEVMatcher kind, const char* name, bool noReplays)
    : cEventMatcher(kind, name)
{
    if (!noReplays)
        AddReplay(30, nullptr, CreateScript_0);
}

int cEventMatcher_Goalpost::GetTeam()
{
    const int shooter = mShot.Team();
    // Teams are numbered 0 and 1, so this gives the side that was shot at, or -1 when the
    // shooter's team is unknown.
    return shooter < 0 ? -1 : 1 - shooter;
}

bool cEventMatcher_Goalpost::TriggerEvent(tEvent* e)
{
    const float now = EvmNow();
    switch (e->m_type) {
    case ET_SHOT:
        ExtractShotEventData(mShot, e);
        // The roster number is cleared with each shot, so a number from an earlier play cannot be
        // taken for this one.
        mnGoalieRosterNumber = 0;
        // A shot from outside the zone disarms the matcher, even if an earlier shot had armed it.
        mnCurstate = InShotZone(mShot) ? 1 : 0;
        break;
    case ET_PUCKHITPOST: {
        const int was = mnCurstate;
        mnCurstate = 0;
        if (was == 1 && (e->d.TwoLongs[0] == 0 || e->d.TwoLongs[0] == 1)) {
            ExtractPuckEventData(mGoalpost, e);
            // State 2 requires the post to be hit less than 1.5 after the shot; otherwise the
            // state stays 0 and the following pickup makes nothing.
            if (now - mShot.mfTime < 1.5f)
                mnCurstate = 2;
        }
        break;
    }
    case ET_TURNOVER:
    case ET_PUCK_PICKED_UP: {
        const int was = mnCurstate;
        mnCurstate = 0;
        const tTeam* other = mShot.mpTeam != nullptr ? mShot.mpTeam->m_pOtherTeam : nullptr;
        const tPlayer* goalie = other != nullptr ? other->GetGoalie() : nullptr;
        // The play is complete only if the puck is settled within 5.0 of the post and the
        // shooter's opponents have a goalie, whose roster number is recorded.
        if (was == 2 && now - mGoalpost.mfTime < 5.0f && goalie != nullptr) {
            mnGoalieRosterNumber = goalie->nRosterNumber;
            mnCurstate = 3;
            if (IsReplayable()) {
                const float tQ = mGoalpost.mfTime;
                CreateHighlight(30, eHighlight_GoalPost, tQ - 1.75f, tQ + 0.75f);
            }
        }
        break;
    }
    case ET_GOAL:
        mnCurstate = 0;
        break;
    default:
        break;
    }
    return false;
}

void cEventMatcher_Goalpost::CreateScript_0(void* mp, cDirScript* s, float* t)
{
    auto& m = M<cEventMatcher_Goalpost>(mp);
    const bVector3 Q = m.mGoalpost.mv3Loc;
    const float tQ = m.mGoalpost.mfTime;
    // Only the sign of the puck's y matters: it picks the end of the rink. Camera and aim point
    // both lie on x = 0, 15 units apart in y, so the framing is the same for either post.
    BasicReplay_Fov_StaticPoint_Zoom(s, t, 0.5f, tQ - 1.5f, bVector3(0.0f, Sgn(Q.y <= 0.0f, 8.831f), 6.0f),
                                     bVector3(0.0f, Sgn(Q.y <= 0.0f, 23.831f), 0.475f), 20.0f, tQ - 0.25f, 9.0f,
                                     0.25f);
    *t = GetARTime(*t, 0.75f, 0.5f);
}

// Blocked pass.

cEventMatcher_PassBlock::cEventMatcher_PassBlock(eEVMatcher kind, const char* name, bool noReplays)
    : cEventMatcher(kind, name)
{
    if (!noReplays)
        AddReplay(1000, nullptr, CreateScript_0);
}

bool cEventMatcher_PassBlock::TriggerEvent(tEvent* e)
{
    if (e->m_type == ET_BLOCKED_PASS) {
        ExtractPuckEventData(mBlock, e);
        // A single event completes this play, so no state is kept. The block is stored first
        // because the script needs its place and time.
        if (IsReplayable())
            CreateHighlight(10, eHighlight_BlockedPass, -1.0f, -1.0f);
    }
    return false;
}

void cEventMatcher_PassBlock::CreateScript_0(void* mp, cDirScript* s, float* t)
{
    auto& m = M<cEventMatcher_PassBlock>(mp);
    const bVector3 B = m.mBlock.mv3Loc;
    const float t0 = *t;
    SeekAbs(s, t0, m.mBlock.mfTime);
    // The relative seek starts playback 0.75 before the block, and the 1.75 of action below
    // carries it to 1.0 after.
    SeekRel(s, t0, -0.75f);
    TargetPoint(s, t0, bVector3(B.x, B.y, 0.0f));
    PointCam(s, t0);
    FovDist(s, t0, 15.0f);
    Speed(s, t0, 0.75f);
    ZoomFov(s, t0, 4.0f, 0.75f);
    *t = GetARTime(t0, 1.75f, 0.75f);
}

// Poke check: recognises nothing; its variant is kept for the table's sake.

cEventMatcher_Pokecheck::cEventMatcher_Pokecheck(eEVMatcher kind, const char* name, bool noReplays)
    : cEventMatcher(kind, name)
{
    if (!noReplays)
        AddReplay(1000, nullptr, nullptr);
}

bool cEventMatcher_Pokecheck::TriggerEvent(tEvent*)
{
    return false;
}
