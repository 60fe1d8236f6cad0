// The goalie's class: his making and unmaking, the two crease flags and the
// fatigue meter refreshed before each frame's decisions, which way he faces,
// how he turns, and the starts of his stances.
#include "Global/src/ai/goalie.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "Global/src/ai/Game.h"
#include "Global/src/ai/Team.h"
#include "Global/src/ai/aipuck.h"
#include "Global/src/ai/net.h"
#include "Global/src/clock/Clock.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/phobject/Rink.h"
#include "Global/src/taskman/TaskMan.h"
#include "bWare/inc/bMath.h"

namespace {

// A goalie's own goal line is at -23.831 for a side attacking +y.

// The bench door on the boards that a pulled goalie skates to.
constexpr float BENCH_DOOR_X = RINK_HALF_WIDTH;
constexpr float BENCH_DOOR_Y = 5.37f;

// A turn of the body sharper than this in one frame tires him, by five
// points for each quarter turn.
constexpr int TIRING_TURN = 0x200;
constexpr float FATIGUE_PER_QUARTER_TURN = 5.0f;

// Just outside each post: during a save his body stays between the lines
// from himself to these points.
constexpr float SAVE_POST_X = 1.029f;

// At a faceoff a goalie farther than this from his spot along the ice is
// put there at once.
constexpr float FACEOFF_WARP_DISTANCE = 4.0f;


unsigned short UpIce(int direction) { return direction == -1 ? 0xC000 : 0x4000; }

// Across the ice, where the play is going: the reception point of a loose
// pass, the mate a carrier is passing to, else the puck.
float PuckReferenceX()
{
    const tPuck* puck = pPuck;
    if (puck == nullptr)
        return 0.0f;
    const tPlayer* carrier = puck->pOwner;
    if (carrier == nullptr && puck->m_eReleaseType == RT_PASS && puck->m_pPassTarget != nullptr)
        return puck->m_pPassTarget->m_v2ActionXY.x;
    if (carrier != nullptr && carrier->m_eCurrentAction == A_PASSING && carrier->m_pPassTarget != nullptr)
        return carrier->m_pPassTarget->Current().a.v4Position.x;
    return puck->m_v2DampenedPosition.x;
}

// The entry to hugging a post or blocking a pass: getting up from a stance
// down on the ice, else straight to the post (or down across the lane) on
// the side of the puck.
void EnterPostStance(tGoalie& g, tStateMachine machine)
{
    const bool block = machine == SM_BLOCKPASS;
    g.NewStateMachine(machine, 0);
    int state = 0;
    int anim = 0;
    switch (g.m_eLastStateMachine) {
    case SM_ONGLOVESIDE_MOVEMENT:
    case SM_ONBLOCKERSIDE_MOVEMENT:
        state = block ? 9 : 5;
        anim = ANM_SDG_TO_RDY;
        break;
    case SM_BUTTERFLY_MOVEMENT:
        state = block ? 9 : 5;
        anim = ANM_BUT_TO_RDY;
        break;
    case SM_ONASS_MOVEMENT:
        state = block ? 8 : 4;
        anim = ANM_ASS_TO_RDY;
        break;
    default:
        if (PuckReferenceX() * static_cast<float>(AttackDirection(g)) < 0.0f) {
            state = 0;
            anim = block ? ANM_BLOCKPASS_GLOVE_DOWN : ANM_POST_GLOVE_IDLE;
        } else {
            state = block ? 3 : 1;
            anim = block ? ANM_BLOCKPASS_BLOCKER_DOWN : ANM_POST_BLOCKER_IDLE;
        }
        break;
    }
    g.m_nStateVariable = state;
    g.NewAnimState(anim, false, true);
}

}  // namespace

tGoalie::tGoalie(int side, int rosterIndex, int index) : tPlayer(GOALIE, side, rosterIndex, index)
{
    m_ePosition = pGoal;
    m_fDestinationTolerance = 0.1f;
    m_fFatigueMeter = gfMaxFatigueBonus;
    m_bAllowBodyRotation = true;
    m_bUpdateDesiredXY = true;
    m_nStateVariable = 0;
    uDrawAttributes = 0x400;
    m_pSaveDelayClock = new tClock(1.0f, 0.0f, -1.0f, nTS_INGAME, nullptr, false);
    m_pLastSaveClock = new tClock(0.0f, 5.0f, 1.0f, nTS_INGAME, nullptr, false);
    m_pSideStepRepeatClock = new tClock(0.0f, 1.0f, 1.0f, nTS_INGAME, nullptr, false);
    m_pForwardStepRepeatClock = new tClock(0.0f, 1.0f, 1.0f, nTS_INGAME, nullptr, false);
    const int count = nNumBodyCollisionSpheres + nNumStickCollisionSpheres + 1;
    m_v4SaveCollisionSpheres = new tGoalieSphere[count];
    for (int i = 0; i < count; ++i) {
        m_v4SaveCollisionSpheres[i].pos = bVector3(0.0f, 0.0f, 0.0f);
        m_v4SaveCollisionSpheres[i].radius = CollisionSphereList != nullptr ? CollisionSphereList[i].rRadius : 0.0f;
    }
    // The save records are the program's, shared by both goalies: each new
    // goalie starts them over.
    ResetSaveRecords();
}

tGoalie::~tGoalie()
{
    delete[] m_v4SaveCollisionSpheres;
    delete m_pSaveDelayClock;
    delete m_pLastSaveClock;
    delete m_pSideStepRepeatClock;
    delete m_pForwardStepRepeatClock;
}

bool tGoalie::LivePlay()
{
    return ClockRunning(tGame::pGameClock) || tGame::ePlaySubState == PSS_SHOOTOUT ||
           (pTheGame != nullptr && pTheGame->GetGameType() == GT_TUTORIAL);
}

void tGoalie::TurnBodyToDesired(float dt)
{
    const unsigned short before = GetOrientationT1();
    const tAnimation* slot = pAnimations[0];
    const bool rootTurns = slot != nullptr && slot->pAnimInfo != nullptr && slot->pAnimInfo->nApplyRootRotation != 0;
    // Standing in his crease he squares up twice as fast as a skater turns,
    // unless a step or a shuffle holds his body still.
    if (rootTurns)
        tPerson::TurnBodyToDesired(dt);
    else if (m_bAllowBodyRotation)
        tPerson::TurnBodyToDesired(2.0f * dt);
    if (tGame::ePlaySubState != PSS_GAME_PLAY)
        return;
    const int turn = std::abs(bAngleDelta(GetOrientationT1(), before));
    if (turn > TIRING_TURN)
        m_fFatigueMeter -= static_cast<float>(turn) / 16384.0f * FATIGUE_PER_QUARTER_TURN;
}

bool tGoalie::CanPickupPuck()
{
    switch (m_eCurrentStateMachine) {
    case SM_SAVE_BLOCKERSIDE:
    case SM_SAVE_GLOVESIDE:
    case SM_ONGLOVESIDE_MOVEMENT:
    case SM_ONBLOCKERSIDE_MOVEMENT:
    case SM_BUTTERFLY_TO_ONSIDE:
        return false;
    default:
        break;
    }
    return m_pTeam != nullptr && m_nIndex < m_pTeam->m_nNumOnIcePlayers && !ClockRunning(m_pDisablePickup) &&
           pPuck != nullptr && pPuck->bVisible && !IsDown() && tGame::PlayOn();
}

void tGoalie::InitiateOnIceLogic()
{
    tPlayer::Show();
    bCanCollideWithBoards = bCanCollideWithBipeds = bCanCollideWithPuck = 1;
    m_eCurrentAction = A_NONE;
    m_bTurboAction = 0;
    m_eCurrentDesire = D_NONE;
    InitiateCreaseMovement(true);
}


bool tGoalie::CanSkate() const
{
    switch (m_eCurrentStateMachine) {
    case SM_BUTTERFLY_MOVEMENT:
    case SM_ONASS_MOVEMENT:
    case SM_ONGLOVESIDE_MOVEMENT:
    case SM_ONBLOCKERSIDE_MOVEMENT:
    case SM_SMOTHER:
        return false;
    default:
        return true;
    }
}

unsigned short tGoalie::ClampDesiredDirection(unsigned short newDirection, unsigned short clampAngle) const
{
    const bool attacksNegative = m_pTeam != nullptr && m_pTeam->m_nDirection == -1;
    const unsigned short centre = attacksNegative ? 0xC000 : 0x4000;
    const int off = static_cast<int16_t>(static_cast<unsigned short>(centre - newDirection));
    if (std::abs(off) <= clampAngle)
        return newDirection;
    const unsigned short left = static_cast<unsigned short>(centre + clampAngle);
    const unsigned short right = static_cast<unsigned short>(centre - clampAngle);
    // Which edge a direction outside the band goes to is decided by the half
    // of the circle it lies in, split along the line across the ice.
    if (attacksNegative)
        return newDirection > centre || newDirection < 0x4000 ? left : right;
    return newDirection <= 0x4000 || newDirection >= 0xC000 ? right : left;
}

void tGoalie::SetDesiredFacingDirection(bool bClampDirection)
{
    if (tGame::ePlaySubState != PSS_GAME_PLAY) {
        m_aDesiredBodyDirection = m_aCurrentBodyDirection;
        return;
    }
    const int dir = AttackDirection(*this);
    const bVector4& at = Current().a.v4Position;
    // Between shots he squares up from where he is going to stand; during a
    // save from where he is.
    const bVector2 from = m_eCurrentAction == A_THROWSAVE ? bVector2(at.x, at.y) : m_vDesiredXY;
    unsigned short facing = bATan(m_v3FuturePuckPosition.x - from.x, m_v3FuturePuckPosition.y - from.y);
    if (HasPuck())
        facing = UpIce(dir);
    m_aDesiredBodyDirection = facing;

    // On the goal line outside the posts he faces the puck freely.
    const bool deep = std::fabs(at.y) > RINK_GOAL_LINE_Y - 0.4f;
    if (deep && std::fabs(at.x) > tNet::POST_X)
        return;
    unsigned short clamp = gGoalieFacingClampAngle;
    if (deep && m_eCurrentStateMachine == SM_BUTTERFLY_MOVEMENT)
        clamp = 0;
    else if (m_pCurrentSaveInfo != nullptr && m_pCurrentSaveInfo->eSaveState == ePostToPost)
        clamp = 0;
    else if (deep)
        clamp = 0xF00;
    if (bClampDirection)
        m_aDesiredBodyDirection = ClampDesiredDirection(facing, clamp);
    if (m_eCurrentAction != A_THROWSAVE)
        return;

    // During a save he keeps his body between the lines from himself to
    // points just outside each post.
    const float goalLine = -RINK_GOAL_LINE_Y * static_cast<float>(dir);
    const float post = static_cast<float>(dir) * SAVE_POST_X;
    const unsigned short a1 = static_cast<unsigned short>(bATan(-post - at.x, goalLine - at.y) - 0x4000);
    const unsigned short a2 = static_cast<unsigned short>(bATan(post - at.x, goalLine - at.y) + 0x4000);
    if (a1 < m_aDesiredBodyDirection)
        m_aDesiredBodyDirection = a1;
    if (m_aDesiredBodyDirection < a2)
        m_aDesiredBodyDirection = a2;
    // Down on a side for a wide shot not yet taken, he turns to the post the
    // shot will go by.
    const tSaveAnimData* save = m_pCurrentSaveInfo;
    if (save == nullptr || pPuck == nullptr)
        return;
    const bool onSide = save->eStateMachine == SM_ONGLOVESIDE_MOVEMENT ||
                        save->eStateMachine == SM_BUTTERFLY_TO_ONSIDE ||
                        save->eStateMachine == SM_ONBLOCKERSIDE_MOVEMENT;
    const int zone = tSaveAnimData::nSaveZone;
    const bool wide = (zone >= eExtremeRightHigh && zone <= eFarRightLow) || (zone >= eFarLeftHigh && zone <= eExtremeLeftLow);
    const tPlayer* carrier = pPuck->pOwner;
    if (onSide && wide && !pPuck->ShotReleased() && (carrier == nullptr || !carrier->IsReleasingShot()))
        m_aDesiredBodyDirection = zone < eNearLeftHigh ? a2 : a1;
}

void tGoalie::WarpToFaceoff()
{
    m_pCurrentSaveInfo = nullptr;
    SetDefaultSavePosition(true);
    SetDesiredFacingDirection(true);
    m_bUpdateDesiredXY = true;
    NewAnimState(ANM_RDY_IDLE_FACEOFF, true, true);
    NewStateMachine(SM_NONE, 0);
    m_eCurrentAction = A_NONE;
    m_bTurboAction = 0;
    SetVelocity(bVector3(0.0f, 0.0f, 0.0f));
    m_eCurrentDesire = D_FACEOFF;
    m_fDesiredSpeed = 0.0f;
    const float y0 = -static_cast<float>(AttackDirection(*this)) * (RINK_GOAL_LINE_Y - 1.0f);
    if (std::fabs(Current().a.v4Position.y - y0) > FACEOFF_WARP_DISTANCE)
        Teleport(bVector3(0.0f, y0, 0.0f));
    const bVector4& at = Current().a.v4Position;
    m_vDesiredXY = bVector2(at.x, at.y);
}

void tGoalie::InitiatePostWhistleSkate()
{
    if (m_eCurrentDesire & (D_POSTWHISTLE_SKATE | D_CELEBRATE_GOAL | D_DISAPPOINTMENT))
        return;
    m_eCurrentDesire &= ~D_MOVEMENT_MASK;
    m_eCurrentDesire |= D_POSTWHISTLE_SKATE | D_RECOVER;
}

void tGoalie::InitiateSkateToBench()
{
    m_eCurrentAction = A_SKATE_TO_BENCH;
    m_bTurboAction = 0;
    m_bInPositionForSave = false;
    const float s = m_pTeam != nullptr && m_pTeam->m_nTeamType != 0 ? 1.0f : -1.0f;
    m_vDesiredXY = m_v2ActionXY = bVector2(BENCH_DOOR_X, s * BENCH_DOOR_Y);
    NewStateMachine(SM_FORWARDSKATING, 0);
    NewAnimState(ANM_STAND, false, true);
    if (pEventManager == nullptr)
        return;
    if (tEvent* e = pEventManager->MakeEvent(ET_GOALIE_TO_BENCH)) {
        e->Players[0] = nRosterNumber;
        e->Team = nTeamType;
        e->d.EightBytes[0] = 8;
    }
}

void tGoalie::InitiateCreaseMovement(bool bForce)
{
    m_eCurrentDesire &= ~D_MOVEMENT_MASK;
    if (!ClockRunning(tGame::pGameClock) && !bForce)
        return;
    m_pCurrentSaveInfo = nullptr;
    m_eCurrentDesire = D_NONE;
    SetDefaultSavePosition(true);
    SetDesiredFacingDirection(true);
    NewStateMachine(SM_CREASE_MOVEMENT, 1);
    m_nStateVariable = 1;
    NewAnimState(ANM_RDY_IDLE_FORWARD, bForce, !bForce);
    m_bUpdateDesiredXY = true;
}

void tGoalie::InitiateGuardCorner()
{
    m_eCurrentDesire &= ~D_MOVEMENT_MASK;
    if (LivePlay()) {
        m_eCurrentDesire |= D_GUARD_CORNER;
        m_bUpdateDesiredXY = false;
    }
    EnterPostStance(*this, SM_GUARD_CORNER);
    SetGuardCornerSavePosition();
}

void tGoalie::InitiateBlockPass()
{
    m_eCurrentDesire &= ~D_MOVEMENT_MASK;
    if (pPuck == nullptr)
        return;
    if (LivePlay()) {
        m_eCurrentDesire |= D_BLOCKPASS;
        m_bUpdateDesiredXY = false;
    }
    EnterPostStance(*this, SM_BLOCKPASS);
    // The block machine chooses its own way on from here.
    m_eNextAnim = ANM_NONE;
    m_nNextStateVariable = -1;
    SetGuardCornerSavePosition();
}

int tGoalie::ChooseGuardPuckAnim()
{
    return ANM_GDEKE_PROTECT_PUCK;
}
