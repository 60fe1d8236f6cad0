// The goalie's decisions: the crease flags and fatigue meter before each
// frame's thinking, his main desire in the crease, the computer
// goalie's response to the decision script, and the tests his desires share
// (hug a post, drop across a pass lane, back into the net, go to the bench).
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Global/src/ai/Brain.h"
#include "Global/src/ai/Game.h"
#include "Global/src/ai/PlayEngine.h"
#include "Global/src/ai/PlayFile.h"
#include "Global/src/ai/Team.h"
#include "Global/src/ai/aipuck.h"
#include "Global/src/ai/goalie.h"
#include "Global/src/ai/intersct.h"
#include "Global/src/ai/net.h"
#include "Global/src/ai/plogic.h"
#include "Global/src/clock/Clock.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBPlayers.h"
#include "bWare/inc/bMath.h"

namespace {

using plogic::EntryToNet;
using plogic::EntryToPuck;
using plogic::Planar;

// Near the post he hugs it only when he is already almost on his best spot,
// so that a puck swinging behind the net does not pull him off his angle.
constexpr float GUARD_CORNER_NEAR_BEST_SPOT = 0.35f;

// A carrier slower than this behind the goal line is set up there: the
// goalie watches where the puck is, not where it is going.
constexpr float SLOW_CARRIER_SPEED = 3.6f;

// Starting a block: the lane within 1.5 m, a pass shorter than 14 m, and
// the lane at least a third of a metre ahead of him. Staying down: within
// 2 m, shorter than 15 m, still ahead.
constexpr float BLOCK_START_LANE = 1.5f;
constexpr float BLOCK_START_PASS = 14.0f;
constexpr float BLOCK_START_AHEAD = 0.33f;
constexpr float BLOCK_KEEP_LANE = 2.0f;
constexpr float BLOCK_KEEP_PASS = 15.0f;
// How far along the puck's travel a pass is followed to see whether it
// meets his stick: five seconds of it.
constexpr float BLOCK_PASS_LOOK_AHEAD = 5.0f;

// The pass decision: the lane to a mate is tested for a half-second pass
// and 1.5 m either side.
constexpr float GOALIE_PASS_TIME = 0.5f;
constexpr float GOALIE_PASS_LANE = 1.5f;

float Length(const bVector2& v) { return std::hypot(v.x, v.y); }

float Ahead(unsigned short facing, const bVector2& v) { return bCos(facing) * v.x + bSin(facing) * v.y; }

const tAdvancedSettings& Settings()
{
    cDBGame* db = cDBGame::mDBGameInstance;
    return db != nullptr && db->GetGameSettings() != nullptr ? *db->GetAdvancedSettings() : gDefaultAdvancedSettings;
}


// The puck is in the zone a side attacks: beyond the blue line at the end it
// skates towards.
bool InAttackZone(float puckY, int direction)
{
    return direction == 1 ? puckY > gFatigueHostileZone : puckY < -gFatigueHostileZone;
}

// The meter's change over dt seconds while the puck exists: it rests him
// while his side has the puck or nobody presses him, wears him down while
// the opponents hold it in his zone, and always costs him his skating.
float FatigueChange(tGoalie& g, float dt)
{
    const tAdvancedSettings& settings = Settings();
    const float passing = g.pRosterEntry != nullptr ? static_cast<float>(g.pRosterEntry->passing[0]) : 0.0f;
    const float k = settings.g_fatigue * passing / 100.0f;
    const float puckY = pPuck->Current().v4Position.y;
    const tTeam* control = pPuck->m_pTeamInControl;
    float change = 0.0f;
    if (g.HasPuck()) {
        // Holding it he neither tires nor rests by the play.
    } else if (control != nullptr && control == g.m_pTeam) {
        const bool otherHalf = puckY * g.Current().a.v4Position.y < 0.0f;
        change = k * (otherHalf ? gFatigueFriendlyOutsideZone : gFatigueFriendlyInsideZone) * dt;
    } else if (control != nullptr) {
        if (InAttackZone(puckY, control->m_nDirection)) {
            if (g.m_pTeam != nullptr)
                g.m_pTeam->m_nNumShotsThisPossession = 0;
            change = settings.g_fatigueBonusTime * gFatigueHostileInsideZone * dt;
        } else {
            change = k * gFatigueHostileOutsideZone * dt;
        }
    } else {
        const tTeam* other = g.m_pTeam != nullptr ? g.m_pTeam->m_pOtherTeam : nullptr;
        const int attacking = other != nullptr ? other->m_nDirection : -AttackDirection(g);
        if (!InAttackZone(puckY, attacking))
            change = k * gFatigueLoosePuckOutsideZone * dt;
        else if (!ClockRunning(pPuck->m_pShotClock))
            change = k * gFatigueLoosePuckInsideZone * dt;
    }
    return change - dt * g.Current().fSpeed;
}

// The decision script asked the goalie holding the puck to pass: he covers
// it under pressure or when his side wants to change, keeps it when the
// lane is cut, and otherwise passes.
void PassOrCover(tGoalie& g)
{
    // With the fatigue setting near its top he will not throw the puck into
    // a lane an opponent can cut; the less fatigue, the more he risks it.
    const tTeam* other = g.m_pTeam != nullptr ? g.m_pTeam->m_pOtherTeam : nullptr;
    const float tiring = (other != nullptr ? other->m_fFatigueMultiplier : 1.0f) *
                         (gMaxSettings.g_fatigue - Settings().g_fatigue);
    if (g.m_fLastPCalc < gfRealTime)
        g.CalcPressure();
    if (g.m_nPressure < P_MED_DIST) {
        g.InitiateSmother(false);
        g.aWaiting();
    } else if (g.m_pPassTarget != nullptr && tiring <= gFatigueProMultiplier &&
               g.IsPlayerOpen(g.m_pPassTarget, GOALIE_PASS_TIME, GOALIE_PASS_LANE) >= 1) {
        g.aWaiting();
    } else if (g.m_pTeam != nullptr && g.m_pTeam->NeedsLineChange()) {
        g.InitiateSmother(false);
        g.aWaiting();
    } else if (!g.StartCompPass(false, false, false)) {
        g.aWaiting();
    }
}

}  // namespace

bool PlayLetsGoalieOut(const tTeam* team)
{
    return team != nullptr && team->m_pCurrentPlay != nullptr &&
           (team->m_pCurrentPlay->eType & PLAY_TYPE_GOALIE_IN_NET) != 0;
}

void tGoalie::PreThink()
{
    tPlayer::PreThink();
    if (m_ePosition != pGoal)
        return;
    bCanCollideWithNet = 1;
    const tNet* net = GetMyNet();
    m_bIsOutofCrease = !(net != nullptr && net->IsPersonInFrontOfNet(this, gOutOfNetRange, gGInFrontOfNetAngle)) &&
                       !NearPoint(m_vDesiredXY, 1.0f);
    // The angle of 20 opens the wedge to nearly all the ice in front of the
    // goal line: in position means near enough, from any angle.
    m_bInPositionForSave = net != nullptr && net->IsPersonInFrontOfNet(this, gGInFrontOfNetDistance + 0.5f, 20);
    if (pPuck != nullptr)
        m_fFatigueMeter += FatigueChange(*this, gfElapsedTime);
    m_fFatigueMeter = std::clamp(m_fFatigueMeter, 0.0f, gFatigueLevelMax);
    if (gbFatigueFullRecover)
        m_fFatigueMeter = gFatigueLevelMax;
}

void tGoalie::dGoalieLogic()
{
    if (!LivePlay()) {
        m_vDesiredXY = Planar(*this);
        NewStateMachine(SM_CREASE_MOVEMENT, 0);
        CallStateMachine();
        return;
    }
    if (ShouldSkateToBench()) {
        InitiateSkateToBench();
        return;
    }
    if (m_bIsOutofCrease) {
        m_eCurrentDesire = D_OUT_OF_CREASE;
        return;
    }
    if (ShouldSave()) {
        m_eCurrentDesire |= D_SAVE_PUCK;
        dSavePuck();
        return;
    }
    if (ShouldGuardCorner(false) && m_fDist2BestSavePosition < GUARD_CORNER_NEAR_BEST_SPOT) {
        InitiateGuardCorner();
        return;
    }
    if (ShouldButterfly(false)) {
        InitiateButterfly();
        return;
    }
    if (ShouldSmother() && InitiateSmother(false))
        return;
    tPlayer* carrier = pPuck != nullptr ? pPuck->pOwner : nullptr;
    switch (ShouldCheck(carrier)) {
    case CHK_BODY:
        InitiateBodyCheck(carrier, false);
        return;
    case CHK_POKE:
    case CHK_DIVING_POKE:
        InitiatePokeCheck(false);
        return;
    default:
        break;
    }

    SetDefaultSavePosition(false);
    SetDesiredFacingDirection(true);
    StickPickup();
    if (m_fLastPCalc < gfRealTime)
        CalcPressure();
    SetDesireTurbo(m_nPressure < P_MED_DIST);
    if (m_bAllowBodyRotation)
        TurnBodyToDesired(gfElapsedTime);
    // A smother or a poke from his crease plays on to its end.
    const tStateMachine now = m_eCurrentStateMachine;
    NewStateMachine(now == SM_SMOTHER || now == SM_SAVE_POKECHECK ? now : StanceMachineAfter(now), 0);
    CallControllerContext();
    CallStateMachine();
}

tStateMachine tGoalie::StanceMachineAfter(tStateMachine current)
{
    switch (current) {
    case SM_ONASS_MOVEMENT:
    case SM_SAVE_ONASS:
        return SM_ONASS_MOVEMENT;
    case SM_BUTTERFLY_MOVEMENT:
    case SM_READYTOBUTTERFLY:
    case SM_SAVE_BUTTERFLY:
        return SM_BUTTERFLY_MOVEMENT;
    case SM_ONBLOCKERSIDE_MOVEMENT:
    case SM_SAVE_BLOCKERSIDE:
        return SM_ONBLOCKERSIDE_MOVEMENT;
    case SM_ONGLOVESIDE_MOVEMENT:
    case SM_SAVE_GLOVESIDE:
        return SM_ONGLOVESIDE_MOVEMENT;
    case SM_BUTTERFLY_TO_ONSIDE:
        return SM_BUTTERFLY_TO_ONSIDE;
    default:
        return SM_CREASE_MOVEMENT;
    }
}

void tGoalie::RunSmack()
{
    m_ePosition = pGoal;
    if (gGoalieLogic == 0) {
        aWaiting();
        return;
    }
    if (pBrain != nullptr)
        pBrain->Update(this);
    switch (m_eCurrentSmackAction) {
    case actSTAYINRING:
        m_eCurrentDesire |= D_STAY_IN_RING;
        break;
    case actWAIT:
        aWaiting();
        break;
    case actSKATE:
        dSkating();
        break;
    case actSHOOT:
        InitiateWristShot();
        break;
    case actPASS:
        PassOrCover(*this);
        break;
    case actDUMP:
        InitiateDump();
        break;
    case actCHECK:
        m_eCurrentDesire |= D_GET_PUCK;
        break;
    case actGOALIELOGIC:
    case actCLEAROUT:
        dGoalieLogic();
        break;
    default:
        break;
    }
}

bool tGoalie::ShouldGuardCorner(bool bTestForPass)
{
    if (HasPuck() || m_eCurrentStateMachine == SM_ONBLOCKERSIDE_MOVEMENT ||
        m_eCurrentStateMachine == SM_ONGLOVESIDE_MOVEMENT || pPuck == nullptr)
        return false;
    tPlayer* carrier = pPuck->pOwner;
    if (carrier != nullptr && carrier->m_eCurrentAction == A_WRAPAROUND)
        return true;
    if (PlayLetsGoalieOut(m_pTeam) || m_bIsOutofCrease || ShouldRecover())
        return false;
    const bool passing = pPuck->IsPassInProgress();
    if (passing && pPuck->m_pPassTarget->m_eCurrentAction == A_ONETIMER)
        return false;

    bVector2 p(m_v3FuturePuckPosition.x, m_v3FuturePuckPosition.y);
    if (bTestForPass && passing && carrier == nullptr) {
        p = pPuck->m_pPassTarget->m_v2ActionXY;
    } else if (bTestForPass && passing && carrier->m_pPassTarget != nullptr) {
        p = Planar(*carrier->m_pPassTarget);
    } else if (std::fabs(pPuck->Current().v4Position.y) > tNet::GOAL_LINE_Y && carrier != nullptr &&
               carrier->Current().fSpeed < SLOW_CARRIER_SPEED) {
        p = pPuck->m_v2DampenedPosition;
    }
    tNet* net = GetMyNet();
    if (net == nullptr)
        return false;
    const bVector2 cage = net->GetPositionVector2();
    const unsigned short a = bATan(p.x - cage.x, p.y - cage.y);
    // Within 22.5 degrees of the line through the cage along the goal line,
    // or behind it.
    if (m_pTeam == nullptr || m_pTeam->m_nDirection == 1)
        return a < 0x1000 || a > 0x7000;
    return a < 0x9000 || a > 0xF000;
}

bool tGoalie::ShouldBlockPass(bVector2& v2Me2Corridor, bVector2& v2PassDirection)
{
    if (pPuck == nullptr)
        return false;
    const unsigned short facing = m_aCurrentBodyDirection;
    if (m_eCurrentStateMachine != SM_BLOCKPASS) {
        const tTeam* control = pPuck->m_pTeamInControl;
        if (control == nullptr || m_pTeam == nullptr || control == m_pTeam)
            return false;
        const tClock* held = pPuck->m_pTeamPossessionClock;
        if (held == nullptr || held->counter < gBlockPassPossessionTime)
            return false;
        // Whether the carrier is shooting makes no odds: he goes down for
        // the lane all the same.
        if (!CalcDistance2PassCorridor(v2Me2Corridor, v2PassDirection))
            return false;
        return Length(v2Me2Corridor) < BLOCK_START_LANE && Length(v2PassDirection) < BLOCK_START_PASS &&
               Ahead(facing, v2Me2Corridor) > BLOCK_START_AHEAD;
    }

    if (HasPuck())
        return false;
    if (pPuck->pOwner == nullptr) {
        const bool registered = pVtab != nullptr && pVtab->IsRegistered(m_VThandle) &&
                                pVtab->IsRegistered(pPuck->m_VThandle);
        const float closing = registered ? pVtab->GetClosingSpeedEntry(pPuck->m_VThandle, m_VThandle) : 0.0f;
        if (m_pActionClock->eStatus == CLOCK_DONE || (closing < 0.0f && m_pActionClock->counter >= 0.0f))
            return false;
    }
    if (pPuck->IsPassInProgress()) {
        // Down already, he stays while the pass would still run into the
        // stick between his hand and the blade.
        const bVector4& at = pPuck->Current().v4Position;
        const bVector4& v = pPuck->Current().v4Velocity;
        const bVector3 hand = GetJointCentre(eBJI_R_Hand);
        const bVector3 blade = GetStickBladeInWorldSpace();
        tSegCheck s{at.x, at.y, at.x + BLOCK_PASS_LOOK_AHEAD * v.x, at.y + BLOCK_PASS_LOOK_AHEAD * v.y,
                    hand.x, hand.y, blade.x, blade.y, 0.0f, 0.0f};
        return SegmentsIntersect(s, false);
    }
    return CalcDistance2PassCorridor(v2Me2Corridor, v2PassDirection) && Length(v2Me2Corridor) < BLOCK_KEEP_LANE &&
           Length(v2PassDirection) < BLOCK_KEEP_PASS && Ahead(facing, v2Me2Corridor) > 0.0f;
}

bool tGoalie::ShouldSkateBackwards()
{
    if (pPuck == nullptr || m_pController != nullptr || ClockRunning(m_pDisableBackwardsClock) ||
        m_bDisableBackwards || tGame::ePlaySubState != PSS_GAME_PLAY || m_eCurrentDesire != D_OUT_OF_CREASE)
        return false;
    tNet* net = GetMyNet();
    if (net == nullptr)
        return false;
    const unsigned short body = m_aCurrentBodyDirection;
    if (std::abs(bAngleDelta(EntryToPuck(this, pPuck).a, body)) > 0x2000)
        return false;
    if (EntryToNet(this, net).r >= gBackwardsSkateDistance)
        return false;
    const bVector2 at = Planar(*this);
    const unsigned short toSpot = bATan(m_vDesiredXY.x - at.x, m_vDesiredXY.y - at.y);
    return std::abs(bAngleDelta(toSpot, body)) > 0x4000;
}

bool tGoalie::ShouldSkateToBench()
{
    return !HasPuck() && m_pTeam != nullptr && m_pTeam->m_eIsGoaliePulled != GPR_IN_NET;
}
