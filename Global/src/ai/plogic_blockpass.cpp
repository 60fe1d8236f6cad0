// Blocking a pass: a skater without the puck drops to a knee with his stick
// flat on the ice in the lane between two opponents. The decision, the
// desire that shadows the lane before the pass comes, the start of the block
// (which lane, which way to turn, how hard to slide) and the block itself.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Global/src/ai/Game.h"
#include "Global/src/ai/Team.h"
#include "Global/src/ai/aipuck.h"
#include "Global/src/ai/control.h"
#include "Global/src/ai/skater.h"
#include "Global/src/clock/Clock.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/pad/GlobalPad.h"
#include "Global/src/tutorial/Tutorial.h"
#include "Global/src/zones/PositionTable.h"
#include "bWare/inc/bMath.h"

const tBlockPassGlue g_BlockPassGlue[NUM_BLOCK_PASS_ROWS] = {
    {ANM_BLOCK_PASS_DOWN_1200, ANM_BLOCK_PASS_IDLE_1200, ANM_BLOCK_PASS_UP_1200},
    {ANM_BLOCK_PASS_DOWN_0900, ANM_BLOCK_PASS_IDLE_0900, ANM_BLOCK_PASS_UP_0900},
    {ANM_BLOCK_PASS_DOWN_0300, ANM_BLOCK_PASS_IDLE_0300, ANM_BLOCK_PASS_UP_0300},
};
const int g_MapBlockPassLeftToRight[NUM_BLOCK_PASS_ROWS] = {0, 2, 1};
float g_fMinBlockPassDeceleration = 0.0f;

namespace {

// A pass older than this is past any skater who has not reacted yet.
constexpr float kBlockPassLatest = 1.0f;
// How far off the pass line a skater may stand and still get his stick in.
constexpr float kBlockPassReach = 2.0f;
// A human's stick picks among the lanes passing within 5 m of him.
constexpr float kHumanLaneRadiusSquared = 25.0f;
// A computer skater stays down at least this long while the puck moves away.
constexpr float kBlockPassMinHold = 0.7f;
constexpr float kBlockPassHold = 2.5f;
constexpr int kRowAheadHalfWidth = 0x2000;
constexpr unsigned short kHeadTurnLimit = 0x58E3;
constexpr float kAnimFinished = 0.9999f;

bVector2 Planar(const bVector4& at) { return bVector2(at.x, at.y); }

// Distance and bearing from him to another body: the position table's when
// both are in it, else from the two positions.
bPolar EntryTo(tPlayer& from, int handle, const bVector4& at)
{
    const bVector4& me = from.Current().a.v4Position;
    return EntryBetween(from.m_VThandle, bVector2(me.x, me.y), handle, bVector2(at.x, at.y));
}

bool InBlockPassLesson()
{
    if (pTheGame == nullptr || pTheGame->GetGameType() != GT_TUTORIAL)
        return false;
    const tTutorial* school = dynamic_cast<const tTutorial*>(pTheGame);
    return school != nullptr && school->eTutorialType == eTUTORIAL_BLOCKPASS;
}


// A computer skater of a side with a pad plays to the level of the people
// he plays against: against a computer side, its level; against people, the
// lower of the two sides' levels, or no refusal at all when his own is lower.
int RefusalLevel(const tTeam* mine)
{
    const tTeam* them = mine->m_pOtherTeam;
    if (them == nullptr)
        return 0;
    if (!SideHasHuman(them))
        return them->GetDifficultyLevel();
    return them->GetDifficultyLevel() < mine->GetDifficultyLevel() ? them->GetDifficultyLevel() : 0;
}

bool AComputerTeamMateBlocks(const tTeam* side)
{
    for (int i = 0; i < side->m_nNumOnIceSkaters && i < tTeam::MAX_PLAYERS; ++i) {
        const tPlayer* mate = side->m_aNowPlaying[i];
        if (mate != nullptr && mate->m_pController == nullptr && mate->m_eCurrentAction == A_BLOCKPASS)
            return true;
    }
    return false;
}

bool AnimationFinished(const tPerson& p)
{
    return p.pAnimations[0] == nullptr || p.pAnimations[0]->fTvalue >= kAnimFinished;
}

}  // namespace

bool tPlayer::ShouldBlockPass()
{
    if (m_pTeam == nullptr)
        return false;
    const bool human = m_pController != nullptr;
    if (pFEManager != nullptr && pFEManager->mFEArea == eFE_FRANCHISE && !SideHasHuman(m_pTeam) &&
        AdjustAttribute(eATTRIB_PASSING) < 55)
        return false;

    const bool lesson = InBlockPassLesson();
    if (!lesson) {
        if (pPuck == nullptr)
            return false;
        if (!human && m_pTeam->GetDifficultyLevel() < static_cast<int>(gDifficultyLevelAllowBlockPass))
            return false;
        if (!human && SideHasHuman(m_pTeam) &&
            GameRandomDebug(gDifficultyLevelMax, __FILE__, __LINE__) < RefusalLevel(m_pTeam))
            return false;
    }
    if (pPuck == nullptr || AComputerTeamMateBlocks(m_pTeam))
        return false;

    const tPlayer* passer = pPuck->m_pPrevOwner;
    tPlayer* receiver = pPuck->m_pPassTarget;
    if (pPuck->pOwner != nullptr || receiver == nullptr || passer == nullptr || passer->m_pTeam == m_pTeam)
        return false;
    const tClock* pass = pPuck->m_pPassClock;
    if (!ClockRunning(pass) || pass->counter <= gfBlockPassReactionTime || pass->counter >= kBlockPassLatest)
        return false;
    if (pPuck->m_nCollidedSinceRelease != 0 || pPuck->m_pTeamInControl != m_pTeam->m_pOtherTeam ||
        pPuck->m_pTeamInControl == nullptr)
        return false;
    if (!lesson &&
        (pPuck->m_pTeamPossessionClock == nullptr || pPuck->m_pTeamPossessionClock->counter < gBlockPassPossessionTime))
        return false;

    if (EntryTo(*this, receiver->m_VThandle, receiver->Current().a.v4Position).r < gfMinBlockPassMe2TargetDist)
        return false;
    bVector2 v, dir;
    if (!CalcDistance2PassCorridor(v, dir))
        return false;
    return v.x * v.x + v.y * v.y <= kBlockPassReach * kBlockPassReach;
}

void tSkater::dBlockPass()
{
    if (!ClockRunning(m_pDesireClock)) {
        m_eCurrentDesire &= ~D_BLOCKPASS;
        return;
    }
    if (ShouldBlockPass()) {
        InitiateBlockPass();
        return;
    }
    if (pPuck == nullptr || pPuck->pOwner == nullptr)
        return;
    // Nobody to shadow: the desire has lost its target, as any desire whose
    // target is gone does.
    if (m_pGuardTarget == nullptr) {
        m_eCurrentDesire &= ~D_BLOCKPASS;
        return;
    }

    const bVector2 puck = Planar(pPuck->Current().v4Position);
    const bVector2 guarded = Planar(m_pGuardTarget->Current().a.v4Position);
    bVector2 spot(puck.x + 0.5f * (guarded.x - puck.x), puck.y + 0.5f * (guarded.y - puck.y));
    m_vDesiredXY = spot;
    if (NearPoint(spot, fLooseTolerance)) {
        // Arrived: keep pace with the two he stands between.
        const bVector4& a = m_pGuardTarget->Current().b.v4Velocity;
        const bVector4& b = pPuck->pOwner->Current().b.v4Velocity;
        m_fDesiredSpeed = std::hypot(0.5f * (a.x + b.x), 0.5f * (a.y + b.y));
    } else {
        m_fDesiredSpeed = m_fMaxSpeed;
    }
    if (IsDesiredPositionOffside(spot))
        EnsureOnside(spot);
    SetToDestWithZigCheck(spot);
    m_aDesiredBodyDirection = static_cast<unsigned short>(m_aDesiredDirection + (m_bBackwards ? 0x8000 : 0));
    StickPickup();
    SetDesireTurbo(false);
    const bVector4& at = pPuck->Current().v4Position;
    SetObjectOfInterest(bVector3(at.x, at.y, at.z), kHeadTurnLimit);
    NewStateMachine(m_bBackwards ? SM_BACKWARDSKATING : SM_FORWARDSKATING, 0);
    CallStateMachine();
    TurnBodyToDesired(gfElapsedTime);
}

void tPlayer::InitiateBlockPass()
{
    if (pPuck == nullptr)
        return;
    const bVector2 puck = Planar(pPuck->Current().v4Position);
    const bVector2 me = Planar(Current().a.v4Position);

    bool lane = false;
    bVector2 v(0.0f, 0.0f);
    if (m_pController != nullptr) {
        // A human's lane is the one his stick points at, among those
        // within reach.
        const tTeam* them = m_pTeam != nullptr ? m_pTeam->m_pOtherTeam : nullptr;
        int best = 100000;
        for (int i = 0; them != nullptr && i < them->m_nNumOnIceSkaters && i < tTeam::MAX_PLAYERS; ++i) {
            tPlayer* opponent = them->m_aNowPlaying[i];
            if (opponent == nullptr || opponent == pPuck->pOwner)
                continue;
            const bVector2 o = Planar(opponent->Current().a.v4Position);
            if (!BetweenPoints(puck, o))
                continue;
            const bVector2 l(o.x - puck.x, o.y - puck.y), w(me.x - puck.x, me.y - puck.y);
            const float ll = l.x * l.x + l.y * l.y;
            const float k = ll > 1e-8f ? (w.x * l.x + w.y * l.y) / ll : 1.0f;
            const bVector2 u(k * l.x - w.x, k * l.y - w.y);
            if (u.x * u.x + u.y * u.y > kHumanLaneRadiusSquared)
                continue;
            const int score = bAngleDistance(m_aDesiredDirection, bATan(u.x, u.y));
            if (score < best) {
                best = score;
                v = u;
                lane = true;
            }
        }
    } else {
        bVector2 dir;
        lane = CalcDistance2PassCorridor(v, dir);
    }
    if (!lane) {
        // Without a lane he still goes down, across his line to the puck.
        const unsigned short across =
            static_cast<unsigned short>(EntryTo(*this, pPuck->m_VThandle, pPuck->Current().v4Position).a + 0x4000);
        v = bVector2(bCos(across), bSin(across));
    }

    m_eCurrentAction = A_BLOCKPASS;
    m_bTurboAction = 0;
    const unsigned short a = bATan(v.x, v.y);
    const int d = bAngleDelta(a, m_aCurrentBodyDirection);
    int row;
    if (std::abs(d) <= kRowAheadHalfWidth) {
        row = 0;
        m_aDesiredBodyDirection = a;
    } else if (d > 0) {
        row = 1;
        m_aDesiredBodyDirection = static_cast<unsigned short>(a - 0x4000);
    } else {
        row = 2;
        m_aDesiredBodyDirection = static_cast<unsigned short>(a + 0x4000);
    }
    if (bHandedness == 1)
        row = g_MapBlockPassLeftToRight[row];

    RestartClock(m_pActionClock, kBlockPassHold);
    NewAnimState(g_BlockPassGlue[row].LeftDown, false, true);
    m_nActionSubState = 0;
    NewStateMachine(SM_NONE, row);
    // The machine may already have been none; the row and the end on the
    // getting-up link must hold all the same.
    m_nStateVariable = row;
    m_bClearActionOnLink = 1;

    if (m_pController != nullptr)
        return;
    // The steady deceleration that stops him on the lane: his speed squared
    // over twice the distance to it along his travel.
    const bVector4& velocity = Current().b.v4Velocity;
    const bVector2 h(0.5f * velocity.x, 0.5f * velocity.y);
    const float hh = h.x * h.x + h.y * h.y;
    const float k = hh > 0.0f ? (v.x * h.x + v.y * h.y) / hh : 0.0f;
    if (k <= 0.0f) {
        m_fActionTemp = MAX_BLOCK_PASS_DECELERATION;
        return;
    }
    const float speed = std::hypot(velocity.x, velocity.y);
    m_fActionTemp = std::clamp(speed / k, g_fMinBlockPassDeceleration, MAX_BLOCK_PASS_DECELERATION);
}

void tPlayer::BlockDownHoldUp(int idleAnim, int upAnim, bool letGo, bool stayDown)
{
    switch (m_nActionSubState) {
    case 0:
        if (letGo) {
            m_nActionSubState = 1;
        } else if (AnimationFinished(*this)) {
            NewAnimState(idleAnim, false, true);
            m_nActionSubState = 2;
        }
        break;
    case 1:
        if (AnimationFinished(*this)) {
            NewAnimState(upAnim, false, true);
            m_nActionSubState = 3;
        }
        break;
    case 2:
        if (!stayDown) {
            NewAnimState(upAnim, false, true);
            m_nActionSubState = 3;
        }
        break;
    default:
        StickPickup();
        m_eNextAnim = ANM_STAND;
        m_nNextStateVariable = 0;
        break;
    }
}

void tPlayer::aBlockPass()
{
    bDetectPuckStickCollisions = 1;
    const int r = m_nStateVariable >= 0 && m_nStateVariable < NUM_BLOCK_PASS_ROWS ? m_nStateVariable : 0;
    const tBlockPassGlue& row = g_BlockPassGlue[r];
    const bool human = m_pController != nullptr;
    const bool held = human && m_pController->IsPressed(PAD_BLOCKPUCK);
    bool stayDown = true;
    if (m_nActionSubState == 2) {
        if (human) {
            stayDown = held;
        } else {
            // Up when his time is over, or once the puck is going away from
            // him after a short hold.
            const bool moving = pVtab != nullptr && pPuck != nullptr && pVtab->IsRegistered(m_VThandle) &&
                                pVtab->IsRegistered(pPuck->m_VThandle) &&
                                pVtab->GetClosingSpeedEntry(pPuck->m_VThandle, m_VThandle) < 0.0f;
            stayDown = m_pActionClock->eStatus != CLOCK_DONE &&
                       !(moving && m_pActionClock->counter >= kBlockPassMinHold);
        }
    }
    BlockDownHoldUp(row.LeftIdle, row.LeftUp, human && !held, stayDown);

    if (pPuck != nullptr) {
        const bVector4& at = pPuck->Current().v4Position;
        SetObjectOfInterest(bVector3(at.x, at.y, at.z), kHeadTurnLimit);
    }
    // Once he has caught the pass he skates on with it.
    m_pControllerContext = HasPuck() ? &tPlayer::Joy_SkateForward : &tPlayer::Joy_BlockPass;
    CallControllerContext();
    TurnBodyToDesired(gfElapsedTime);
}
