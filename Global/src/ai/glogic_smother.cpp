// The goalie falling on a loose puck, getting up from a down position,
// being knocked over by a hard shot or a hit, coming back after a
// cinematic, and what every shot costs him in freshness with the roll that
// decides whether it beats him.

#include <algorithm>
#include <cmath>

#include "Global/src/ai/glogic_save.h"
#include "Global/src/ai/handling.h"
#include "Global/src/ai/intersct.h"
#include "Global/src/eventman/EventTypes.h"
#include "Global/src/phobject/CollisionEngine.h"
#include "Global/src/phobject/VirtualPuck.h"
#include "bWare/inc/bMath.h"

// Decides when the goalie drops on a loose puck, rises from a down position or is knocked over,
// and turns each shot into lost freshness and a goal roll. The Should tests only answer yes or no;
// the Initiate methods then set the action, the state machine and the animation, and aSmother with
// smSmother carry a smother on from there. m_fActionTemp tells those two which kind of smother is
// running, and m_nActionTemp whether the puck is already covered. Fatigue is charged in two parts:
// AddShotFatigue must run at the release and leave its bonus on the puck, because UpdateFatigue
// takes the rest from there.
const tSmotherGlue RdySmothers[NUM_SMOTHER_ANIMS] = {
    {ANM_RDY_SMOTHER_FORWARDS, 14.0f},
    {ANM_RDY_SMOTHER_BLOCKER_SIDE, 14.0f},
    {ANM_RDY_SMOTHER_GLOVE_SIDE, 14.0f},
};

// The hardest shot the game throws: a full slap shot with its whole boost.
float gPuckSpeedForKnockDown = 30.0f * (1.0f + 0.33f * 1.0f);

namespace {

// The crease reactions: every entry can knock the puck loose and none tires
// him by itself beyond its fatigue amount.
constexpr tHitReaction Crease(int anim, int startState, float rumble, int event, int hitState)
{
    return {anim, startState, rumble, 0, event, hitState, 0, 0, 1, -1.0f, NUM_HIT_DIRECTIONS4, 14,
            mapHitReactionsLeftToRight4};
}

}  // namespace

// By the quarter he is hit from: ahead, his glove side, behind, his blocker
// side.
tHitReaction aCreaseStumbles[NUM_HIT_DIRECTIONS4] = {
    Crease(ANM_RDYRDY_HIT_SMALL_FRONT, HS_STUMBLE, 0.0f, ET_HIT_CAUSED_STUMBLE, HIT_STUMBLE),
    Crease(ANM_RDYRDY_HIT_SMALL_GLOVE_SIDE, HS_STUMBLE, 0.0f, ET_HIT_CAUSED_STUMBLE, HIT_STUMBLE),
    Crease(ANM_RDYRDY_HIT_SMALL_BEHIND, HS_STUMBLE, 0.0f, ET_HIT_CAUSED_STUMBLE, HIT_STUMBLE),
    Crease(ANM_RDYRDY_HIT_SMALL_BLOCKER_SIDE, HS_STUMBLE, 0.0f, ET_HIT_CAUSED_STUMBLE, HIT_STUMBLE),
};
tHitReaction aCreaseReactions1[NUM_HIT_DIRECTIONS4] = {
    Crease(ANM_RDYRDY_HIT_MED_FRONT, HS_STUMBLE, 0.5f, ET_HIT_SUCCEEDED, HIT_LEVEL1),
    Crease(ANM_RDYRDY_HIT_MED_GLOVE_SIDE, HS_STUMBLE, 0.5f, ET_HIT_SUCCEEDED, HIT_LEVEL1),
    Crease(ANM_RDYRDY_HIT_MED_BEHIND, HS_STUMBLE, 0.5f, ET_HIT_SUCCEEDED, HIT_LEVEL1),
    Crease(ANM_RDYRDY_HIT_MED_BLOCKER_SIDE, HS_STUMBLE, 0.5f, ET_HIT_SUCCEEDED, HIT_LEVEL1),
};
// The big hit sits him down whichever way it comes.
tHitReaction aCreaseReactions2[NUM_HIT_DIRECTIONS4] = {
    Crease(ANM_RDYRDY_HIT_LARGE_FRONT, HS_GET_UP_FROM_BACK, 0.75f, ET_HIT_SUCCEEDED, HIT_LEVEL2),
    Crease(ANM_RDYRDY_HIT_LARGE_FRONT, HS_GET_UP_FROM_BACK, 0.75f, ET_HIT_SUCCEEDED, HIT_LEVEL2),
    Crease(ANM_RDYRDY_HIT_LARGE_FRONT, HS_GET_UP_FROM_BACK, 0.75f, ET_HIT_SUCCEEDED, HIT_LEVEL2),
    Crease(ANM_RDYRDY_HIT_LARGE_FRONT, HS_GET_UP_FROM_BACK, 0.75f, ET_HIT_SUCCEEDED, HIT_LEVEL2),
};

namespace {

using namespace glogic;

// The fatigue weights are tuning, read once the tuning is in.
bool SetCreaseFatigueAmounts()
{
    for (tHitReaction& r : aCreaseReactions1)
        r.fatigueAmount = g_nHitLevel1FatigueAmount;
    for (tHitReaction& r : aCreaseReactions2)
        r.fatigueAmount = g_nHitLevel2FatigueAmount;
    return true;
}
// The flag matters for its initialiser, which runs SetCreaseFatigueAmounts while the globals are
// being set up. It has to stay below the two reaction tables, since globals in one source file are
// initialised from top to bottom and the tables must be built before they are written to.
[[maybe_unused]] const bool sCreaseTablesReady = SetCreaseFatigueAmounts();

// After a shot reaches him the rebound clock runs this long: shots in it
// count as rebounds.
constexpr float kReboundTime = 2.85f;

bool IsDownMachine(tStateMachine m)
{
    // Lying across a pass lane and smothering are not counted here. ShouldRecover therefore tests
    // SM_BLOCKPASS by itself, and a smothering goalie gets up through smSmother instead.
    return m == SM_BUTTERFLY_MOVEMENT || m == SM_ONASS_MOVEMENT || m == SM_ONGLOVESIDE_MOVEMENT ||
           m == SM_ONBLOCKERSIDE_MOVEMENT;
}


}  // namespace

// ---------------------------------------------------------------------------
// Smothering a loose puck.

bool tGoalie::ShouldSmother()
{
    if (tGame::ePlaySubState != PSS_GAME_PLAY)
        return false;
    // A team with no controller on it needs a skill level above 1 before its goalie smothers by
    // himself; one controller on the team lifts that condition.
    if (!(SkillLevel() > 1 || (m_pTeam != nullptr && m_pTeam->m_nNumberControllers > 0)))
        return false;
    if (m_eCurrentAction == A_POKING || m_eCurrentStateMachine == SM_BLOCKPASS)
        return false;
    tPuck* puck = pPuck;
    if (puck == nullptr)
        return false;
    const bVector3 at = PuckAt(*puck);
    const bVector3 v = PuckVelocity(*puck);
    // The puck is judged where it will be a tenth of a second from now, so one about to cross the
    // goal line is left alone. A puck that is owned, passed, shot or already under his team's
    // control is no loose puck either.
    if (std::fabs(at.y + 0.1f * v.y) > kGoalLineY || puck->m_pTeamInControl == m_pTeam || puck->pOwner != nullptr ||
        puck->IsPassInProgress() || puck->ShotReleased() || !IsInFrontOfNet(OwnEnd(*this), 1.3f, 0))
        return false;

    const bPolar toPuck = ToPuck(*this, *puck);
    // The puck must be low, slow and within a quarter turn (0x4000) of his facing. The distance is
    // shortened by a tenth of a second of closing: 2.3 away with a closing speed of 4 counts as
    // 1.9 and passes the limit of 2. Written as negated comparisons, the tests also turn down a
    // value that is not a number.
    if (!(at.z < 0.2f) || std::abs(static_cast<int>(Turn(toPuck.a, GetOrientationT1()))) > 0x4000 ||
        !(PuckSpeed(*puck) < 5.0f) || !(toPuck.r - 0.1f * Closing(m_VThandle, puck->m_VThandle) < 2.0f))
        return false;
    // At 50 or less he goes down every time. Above that the meter is set against a random draw up
    // to 200, so the fresher he is the less often he freezes the puck: with an even draw, a meter
    // of 100 smothers about half the time.
    return m_fFatigueMeter <= 50.0f || m_fFatigueMeter < GameRandomDebug(200.0f, __FILE__, __LINE__);
}

const tSmotherGlue* tGoalie::ChooseSmotherAnim() const { return RdySmothers; }

bool tGoalie::InitiateSmother(bool bDesireTurbo)
{
    // These states already have him on the ice or on his way there, and a second start would cut
    // the running animation off. The butterfly is not in the list, so he may smother from it.
    // Callers must expect false: dGoalieSmother then goes on with its ordinary update.
    switch (m_eCurrentStateMachine) {
    case SM_BUTTERFLY_TO_ONSIDE:
    case SM_ONASS_MOVEMENT:
    case SM_ONGLOVESIDE_MOVEMENT:
    case SM_ONBLOCKERSIDE_MOVEMENT:
    case SM_SMOTHER:
        return false;
    default:
        break;
    }
    if (bDesireTurbo)
        UseTurbo(gTurboRequiredForBigCheck);
    m_bTurboAction = 0;
    const tSmotherGlue* table = ChooseSmotherAnim();

    // With the puck already his there is nothing to aim at, so the first animation is taken and no
    // slide is worked out. aSmother applies m_v3ActionXY only while he is without the puck, so an
    // old value there does no harm.
    if (HasPuck()) {
        m_eCurrentAction = A_SMOTHER;
        m_fActionTemp = 0.0f;
        m_nActionTemp = 0;
        NewStateMachine(SM_SMOTHER, 0);
        NewAnimState(table[0].anim, false, true);
        return true;
    }

    // Where the puck will be when his glove comes down on it.
    const float T = table[0].frame / kFramesPerSecond;
    const bVector4& me = Current().a.v4Position;
    const bVector4& mv = Current().b.v4Velocity;
    const bVector2 from(me.x + T * mv.x, me.y + T * mv.y);
    tPuck* puck = pPuck;
    bVector3 P(from.x, from.y, 0.0f);
    int entry = 0;
    unsigned short a = m_aCurrentBodyDirection;
    if (puck != nullptr) {
        // P becomes the puck's place T seconds ahead, by who has it. A loose puck is run forward
        // on a virtual copy, a puck being passed is moved along the line to the pass target, and a
        // carried one moves with its carrier's velocity. When puck and target coincide, len is 0
        // and the division is skipped.
        tPlayer* owner = puck->pOwner;
        P = PuckAt(*puck);
        if (owner == nullptr) {
            tVirtualPuck ahead(puck);
            ahead.Update(T, 0.0f);
            const bVector4& q = ahead.Current().a.v4Position;
            P = bVector3(q.x, q.y, q.z);
        } else if (owner->m_eCurrentAction == A_PASSING && owner->m_pPassTarget != nullptr) {
            const bVector2 to = Planar(*owner->m_pPassTarget);
            const float dx = to.x - P.x, dy = to.y - P.y;
            const float len = std::sqrt(dx * dx + dy * dy);
            const float step = T * (gPassSpeedHighBound - gPassSpeedLowBound);
            if (len > 0.0f) {
                P.x += dx / len * step;
                P.y += dy / len * step;
            }
        } else {
            const bVector4& ov = owner->Current().b.v4Velocity;
            P.x += T * ov.x;
            P.y += T * ov.y;
        }
        a = bATan(P.x - from.x, P.y - from.y);
        int rel = Turn(a, m_aCurrentBodyDirection);
        if (bHandedness == 1)
            rel = -rel;
        // The dead band in front is 0x1000 to each side for a goalie, a sixteenth of a turn, and
        // twice that for anybody else. With rel at 0x1800 a goalie takes entry 2; with bHandedness
        // 1 the sign is flipped first, and the same puck gives entry 1.
        const int w = ObjectType != GOALIE ? 0x2000 : 0x1000;
        entry = rel < -w ? 1 : rel > w ? 2 : 0;
    }

    const tSmotherGlue& glue = table[entry];
    m_eCurrentAction = A_SMOTHER;
    m_fActionTemp = 0.0f;
    m_nActionTemp = 0;
    if (puck != nullptr) {
        // The slide that brings the glove onto the puck by the smother's
        // contact frame.
        bVector3 J(0.0f, 0.0f, 0.0f);
        GetJointCentreFuture(glue.anim, glue.frame, eBJI_L_Finger0, J);
        const float t = glue.frame / kFramesPerSecond;
        // The slide is the gap between puck and finger joint at the contact frame, spread over the
        // time up to that frame. If the joint would end 0.4 short in x and t were 0.5, he slides
        // at 0.8. Height is left out, as he cannot slide upwards.
        m_v3ActionXY = bVector3((P.x - J.x) / t, (P.y - J.y) / t, 0.0f);
        // The body is turned by the angle between the puck's bearing and the joint's, so that the
        // glove rather than the chest points at the puck. A correction of more than a quarter turn
        // is dropped and the old desired direction stays.
        const int diff = Turn(a, bATan(J.x - me.x, J.y - me.y));
        if (std::abs(diff) <= 0x4000)
            m_aDesiredBodyDirection = static_cast<unsigned short>(m_aCurrentBodyDirection + diff);
    }
    NewStateMachine(SM_SMOTHER, 0);
    NewAnimState(glue.anim, false, true);
    return true;
}

bool tGoalie::InitiateSmotherToOnAss()
{
    tPuck* puck = pPuck;
    if (puck == nullptr || puck->pOwner != nullptr)
        return false;
    const bPolar toPuck = ToPuck(*this, *puck);
    if (!(toPuck.r < 1.0f))
        return false;
    const bVector3 head = GetJointCentre(eBJI_Head);
    const bVector3 at = PuckAt(*puck);
    const unsigned short fromHead = bATan(at.x - head.x, at.y - head.y);
    // The bearing is taken from his head and must be more than 0x6000, three eighths of a turn,
    // off his facing, so the puck is nearly behind him. The rebound clock must still have time on
    // it; UpdateFatigue starts that clock when a shot reaches him.
    if (std::abs(static_cast<int>(Turn(fromHead, m_aCurrentBodyDirection))) <= 0x6000 || !Live() ||
        !ClockRunning(puck->m_pReboundClock) || !(puck->m_pReboundClock->counter > 0.0f))
        return false;

    // The puck has gone past him: he sits back onto it.
    const bVector2 me = Planar(*this);
    m_aDesiredBodyDirection = bATan(me.x - at.x, me.y - at.y);
    m_eCurrentAction = A_SMOTHER;
    m_bTurboAction = 0;
    m_bAllowBodyRotation = true;
    m_v3ActionXY = bVector3(0.0f, 0.0f, 0.0f);
    // The 1 marks this as the seated smother. aSmother reads it to shorten his reach, and
    // smSmother reads it to link to the seated idle and hand over to SM_ONASS_MOVEMENT. The slide
    // was zeroed just above because aSmother applies it on each update until the puck is covered.
    m_fActionTemp = 1.0f;
    m_nActionTemp = 0;
    NewStateMachine(SM_SMOTHER, 0);
    NewAnimState(ANM_SMOTHER_BUT_ASS, false, true);
    return true;
}

void tGoalie::aSmother()
{
    tPuck* puck = pPuck;
    if (!HasPuck() && puck != nullptr) {
        // Until the puck is covered, each update renews the slide and stops the pickup block, then
        // measures the distance in three dimensions from the puck joint. Once m_nActionTemp is 1
        // this part is skipped, so a puck that comes loose again is not grabbed a second time by
        // the same smother.
        if (m_nActionTemp != 1) {
            m_v3PlaybackAdditiveVelocity = m_v3ActionXY;
            m_pDisablePickup->Stop();
            const bVector3 joint = GetJointCentre(eBJI_Puck);
            const bVector3 at = PuckAt(*puck);
            const float dx = at.x - joint.x, dy = at.y - joint.y, dz = at.z - joint.z;
            const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
            // Sat back onto it he only covers what lies under him.
            const float reach = m_fActionTemp == 1.0f ? 0.33f : 1.0f;
            if (d < reach) {
                puck->ClearOwner(RT_PASS);
                PickupPuck(puck, false);
                m_eCurrentDesire = (m_eCurrentDesire & ~D_MOVEMENT_MASK) | D_GOALIE_LOGIC;
                m_nActionTemp = 1;
                // Covered, he stops sliding.
                m_v3PlaybackAdditiveVelocity = bVector3(0.0f, 0.0f, 0.0f);
            }
        }
        LookAtPuck(*this);
    }

    // Possession is asked again because the pickup above may have changed it within this update.
    // The context has to be chosen before CallControllerContext, which would otherwise run the one
    // left from the last update.
    if (HasPuck()) {
        m_pControllerContext = &tPlayer::Joy_SkateForward;
        m_bAllowBodyRotation = false;
    } else {
        m_pControllerContext = &tPlayer::Joy_Falling;
    }
    CallControllerContext();
    SetDesiredFacingDirection(true);
    CallStateMachine();
    TurnBodyToDesired(gfElapsedTime);
}

void tGoalie::smSmother()
{
    if (m_eCurrentAction == A_SMOTHER) {
        if (m_fActionTemp == 1.0f) {
            m_eNextAnim = ANM_ASS_IDLE;
            m_nNextStateVariable = 11;
            m_bAllowBodyRotation = false;
        } else {
            m_eNextAnim = ANM_SMOTHER_IDLE;
            m_nNextStateVariable = 15;
        }
    }

    m_bAllowBodyRotation = false;
    m_bUpdateDesiredXY = false;
    if (m_nStateVariable > 15)
        m_nStateVariable = 15;
    const float t = AnimT(*this);
    // A smother starts at 0 and runs through the default case until its animation ends, then holds
    // at 15. Losing the puck in 15 starts the rise and moves to 14, which ends in forward skating.
    // The seated kind goes by its link to 11 instead and leaves at once for the seated machine's
    // idle.
    switch (m_nStateVariable) {
    case 11:
        NewStateMachine(SM_ONASS_MOVEMENT, 15);
        return;
    case 14:
        // Up again, with the puck to play.
        m_fActionTemp = 0.0f;
        NewAnimState(ANM_SMOTHER_IDLE_TO_RDY, false, true);
        if (t > kAnimEnd) {
            EndAction(*this);
            m_eCurrentDesire &= ~D_MOVEMENT_MASK;
            NewStateMachine(SM_FORWARDSKATING, 0);
            return;
        }
        break;
    case 15:
        NewAnimState(ANM_SMOTHER_IDLE, false, true);
        if (!HasPuck()) {
            NewAnimState(ANM_SMOTHER_IDLE_TO_RDY, false, true);
            m_nStateVariable = 14;
        }
        break;
    default:
        if (t > kAnimEnd) {
            EndAction(*this);
            m_eCurrentDesire &= ~D_MOVEMENT_MASK;
            m_nStateVariable = 15;
        }
        break;
    }
    m_pControllerContext = &tPlayer::Joy_Smother;
}

void tGoalie::dGoalieSmother()
{
    if (!GameClockRunning() && tGame::ePlaySubState != PSS_SHOOTOUT &&
        (pTheGame == nullptr || pTheGame->GetGameType() != GT_TUTORIAL)) {
        m_vDesiredXY = Planar(*this);
        NewStateMachine(SM_CREASE_MOVEMENT, 0);
        CallStateMachine();
        return;
    }
    // A save comes before a smother, and both leave at once, because the calls below would run the
    // ordinary update on top of the action just started.
    if (ShouldSave()) {
        m_eCurrentDesire |= D_SAVE_PUCK;
        dSavePuck();
        return;
    }
    if (ShouldSmother() && InitiateSmother(false))
        return;
    SetDefaultSavePosition(false);
    SetDesiredFacingDirection(true);
    StickPickup();
    RefreshPressure(*this);
    TurnBodyToDesired(gfElapsedTime);
    CallControllerContext();
    CallStateMachine();
}

// ---------------------------------------------------------------------------
// Getting up.

bool tGoalie::ShouldRecover()
{
    tPuck* puck = pPuck;
    const tStateMachine m = m_eCurrentStateMachine;
    const float t = AnimT(*this);
    // Once he is getting up, the question becomes whether to go on. In a down machine the answer
    // stays yes up to 0.9 of the animation, or 0.75 while a released shot has touched nothing;
    // after that dRecover drops the desire. Outside those machines only a pass block keeps it.
    if ((m_eCurrentDesire & D_RECOVER) != 0) {
        if (!IsDownMachine(m))
            return m == SM_BLOCKPASS;
        // A shot on its way that has touched nothing keeps him down longer.
        const bool untouched = puck != nullptr && puck->ShotReleased() && puck->m_nCollidedSinceRelease == 0;
        return t <= (untouched ? 0.75f : 0.9f);
    }

    tPlayer* target = puck != nullptr ? puck->m_pPassTarget : nullptr;
    if ((target != nullptr && target->m_eCurrentAction == A_ONETIMER) || !IsDownMachine(m))
        return false;
    if (puck == nullptr)
        return !GameClockRunning() || HasPuck();
    tPlayer* owner = puck->pOwner;
    const bVector3 at = PuckAt(*puck);
    if (!GameClockRunning() || HasPuck() || (owner != nullptr && owner->m_pTeam == m_pTeam) ||
        (owner == nullptr && at.y * static_cast<float>(OwnEnd(*this)) > kGoalLineY))
        return true;
    if (IsShooting(owner) || puck->ShotReleased() || tGame::ePlaySubState == PSS_SHOOTOUT)
        return false;

    // Beyond about 10.9 he gets up no matter who has the puck, and within 4 he stays down. In
    // between, a carried puck keeps him down and a loose one depends on the opponents.
    const float d = ToPuck(*this, *puck).r;
    if (d > 10.86426f)
        return true;
    if (owner != nullptr || d <= 4.0f)
        return false;
    // A loose puck in between: not while an opponent is about to get there.
    tTeam* them = m_pTeam != nullptr ? m_pTeam->m_pOtherTeam : nullptr;
    for (int i = 0; them != nullptr && i < them->m_nNumOnIceSkaters && i < tTeam::MAX_PLAYERS; ++i) {
        tPlayer* p = them->m_aNowPlaying[i];
        // Each opponent's distance to the puck is shortened by half a second of closing. One who
        // is 4 away and closing at 6 counts as 1 away, which is within 1.5, so the goalie stays
        // down.
        if (p != nullptr && ToPuck(*p, *puck).r - 0.5f * Closing(p->m_VThandle, puck->m_VThandle) <= 1.5f)
            return false;
    }
    return true;
}

void tGoalie::dRecover()
{
    if (!ShouldRecover())
        m_eCurrentDesire &= ~D_RECOVER;
    const float t = AnimT(*this);
    m_nActionSubState = t > 0.75f ? 2 : t <= 0.3f ? 0 : 1;
    CallControllerContext();
    CallStateMachine();
    // This has to follow CallStateMachine: the pass block machine sets full speed and the side
    // machines forbid body rotation, and both are overruled here for as long as he is rising.
    m_fDesiredSpeed = 0.0f;
    m_bAllowBodyRotation = true;
    SetDesiredFacingDirection(true);
    TurnBodyToDesired(gfElapsedTime);
}

// ---------------------------------------------------------------------------
// Knock-downs, hits and cinematics.

bool tGoalie::ShouldGetKnockedDownByPuck()
{
    tPuck* puck = pPuck;
    if (puck == nullptr || IsDown() || m_eCurrentStateMachine != SM_SAVE_READY)
        return false;
    const tReleaseType r = puck->m_eReleaseType;
    // With the values above the speed limit is 30 times 1.33, or 39.9. The shot clock must also
    // read under 0.3, so an old hard shot that is still recorded on the puck cannot bowl him over
    // later.
    if (!(puck->m_fLastShotSpeed > gPuckSpeedForKnockDown) || !ClockRunning(puck->m_pShotClock) ||
        !(puck->m_pShotClock->counter < 0.3f) || !((r >= RT_WRISTSHOT && r <= RT_BREAKAWAY) || r == RT_WRAPAROUND))
        return false;
    tNet* net = GetMyNet();
    if (net == nullptr)
        return false;
    // Only a goalie back on his goal line is bowled over: measured from the
    // middle of the goal mouth, as the cage pushes anybody in front of the
    // line farther than that from its own middle.
    const bVector2 me = Planar(*this);
    if (!(std::hypot(me.x, me.y - net->m_fGoalLine) < 0.5f))
        return false;
    const tTeam* shooters = m_pTeam != nullptr ? m_pTeam->m_pOtherTeam : nullptr;
    const int shots = shooters != nullptr ? shooters->m_nNumShotsThisPossession : 0;
    // The chance grows with the shots taken in this possession. If the draw runs from 0 to 9,
    // three shots give three in ten, and ten or more make it certain; with no shots, or no
    // opposing team, he stays up.
    return GameRandomDebug(10, __FILE__, __LINE__) < shots;
}

void tGoalie::InitiateKnockedDownByPuck(unsigned short hitDirection)
{
    (void)hitDirection;
    m_aInitialMoveStateAngle = m_aCurrentBodyDirection;
    NewAnimState(ANM_RDYRDY_HIT_LARGE_FRONT, false, true);
    m_pCurrentSaveInfo = nullptr;
    NewStateMachine(SM_ONASS_MOVEMENT, 0);
    // smOnAssMovement looks at A_FALLDOWN before anything else and passes the update to
    // smFalldown, so this action is what makes the seated machine play a fall instead of its idle.
    m_eCurrentAction = A_FALLDOWN;
    m_bTurboAction = 0;
    m_nActionSubState = 0;
    m_fActionTemp = -1.0f;
    m_nNextActionSubState = 0;
}

bool tGoalie::IsHitIntoBoards(unsigned short* boardNormalAngle, float* distanceFromBoards, unsigned short hitDirection)
{
    // The far value is written before the zone test, so a caller that gets false in open ice still
    // reads a usable distance. The angle is left untouched on that path. Either pointer may be
    // null.
    if (distanceFromBoards != nullptr)
        *distanceFromBoards = 99.9f;
    const bVector4& at = Current().a.v4Position;
    const bVector3 position(at.x, at.y, at.z);
    // Zone 4 of the rink has no boards within reach.
    const int zone = tCollisionEngine::CalculateCollisionZoneRinkType_Default(position, 4.5f);
    if (zone == 4)
        return false;
    bVector3 normal(0.0f, 0.0f, 0.0f);
    const float distance = tCollisionEngine::CalculateBoardContactInformationRinkType_Default(
        normal, position, zone, tCollisionEngine::SKATER_BOARD_RADIUS);
    const unsigned short angle = bATan(normal.x, normal.y);
    if (distanceFromBoards != nullptr)
        *distanceFromBoards = distance;
    if (boardNormalAngle != nullptr)
        *boardNormalAngle = angle;
    return std::fabs(distance) <= 1.0f && std::abs(static_cast<int>(Turn(hitDirection, angle))) <= 0x2000;
}

const tHitReaction* tGoalie::ChooseHitReactionAnim(tPlayer* whoHitMe, float intensity)
{
    // In his crease a hit staggers him on his skates or sits him down; out
    // of it, or slashed, he reacts as any player does.
    if (m_bIsOutofCrease || (whoHitMe != nullptr && whoHitMe->m_eCurrentAction == A_SLASHING))
        return tPlayer::ChooseHitReactionAnim(whoHitMe, intensity);
    if (intensity >= gfLevel3HitIntensity)
        return aCreaseReactions2;
    if (intensity < gfLevel2HitIntensity)
        return aCreaseStumbles;
    return aCreaseReactions1;
}

void tGoalie::PostNisAnimation(bool bFaceOff)
{
    NewStateMachine(SM_CREASE_MOVEMENT, 0);
    NewAnimState(bFaceOff ? ANM_RDY_IDLE_FACEOFF : ANM_RDY_IDLE, true, bFaceOff);
    m_nStateVariable = 0;
}

// ---------------------------------------------------------------------------
// What a shot costs him, and the roll that decides whether it beats him.

float tGoalie::AddShotFatigue(tPlayer* pShooter, float fPowerBoost)
{
    tPuck* puck = pPuck;
    if (puck == nullptr || pShooter == nullptr)
        return 0.0f;
    // The distance, power, bonus and rebound flag are stored on the puck as a record of this shot.
    // UpdateFatigue later reads the bonus back, so it must be written here even when it is 0.
    if (tNet* net = GetMyNet()) {
        const bVector3 at = PuckAt(*puck);
        puck->m_fLastShotDistanceFromNet =
            EntryBetween(puck->m_VThandle, bVector2(at.x, at.y), net->m_VThandle, net->GetPositionVector2()).r;
    }
    puck->m_fLastShotPower = fPowerBoost;
    const float bonus = pShooter->CalcShotFatigueBonus(this);
    puck->m_fLastShotFatigueBonus = bonus;
    puck->m_bRebound = ClockRunning(puck->m_pReboundClock);
    // The rest of the bonus is taken when the shot reaches him; until then
    // the meter may stand below 0.
    if (bonus > 0.0f)
        m_fFatigueMeter -= bonus * gfFatiguePercOnShot;

    const float b = std::min(bonus, gfMaxFatigueBonus);
    const float k = Advanced().g_fatigueBonusAttribute / gMaxSettings.g_fatigueBonusAttribute;
    const float hi = 1.0f + 0.3f * k;
    const float lo = 1.0f - 0.8f * k;
    const float A = static_cast<float>(AdjustAttribute(eATTRIB_OVERALL));
    // S is his strength against this shot: the meter scaled by his overall rating, and at least
    // 30. With k at 1 the scale runs from 0.2 to 1.3, so a rating of 80 gives 1.08, and a meter of
    // 70 gives S of 75.6. A capped bonus of 15 then makes chance about 19.8.
    const float S = std::max(30.0f, m_fFatigueMeter * (lo + A / 100.0f * (hi - lo)));
    const float chance = 100.0f * b / S;
    puck->m_fLastShotScoringChancePct = chance;
    const float g = GaussianRandom(0.0f, S / 3.0f);
    // The result is all or nothing, 100 or 0. A goal needs the size of the random value to fall
    // within chance of S: with S 75.6 and chance 19.8, from 55.8 up to 95.4. As the spread is a
    // third of S, that means more than about 2.2 spreads from zero. A wraparound overrules the
    // roll.
    float roll = std::fabs(S - std::fabs(g)) <= chance ? 100.0f : 0.0f;
    if (pShooter->m_eCurrentAction == A_WRAPAROUND)
        roll = 100.0f;
    return roll;
}

bVector3 tGoalie::AdjustShotForFatigue(const bVector3& v3GoalTarget, const bVector3& v3SaveTarget, float shotFatigue)
{
    const bool catching = m_pCurrentSaveInfo != nullptr && m_pCurrentSaveInfo->eSaveState == eReadyCatchPuck;
    const float margin = catching ? 0.5f : 0.02f;
    if (std::fabs(v3GoalTarget.x) <= kPostX + margin && v3GoalTarget.z <= tNet::CROSSBAR_HEIGHT + margin) {
        m_nNextActionSubState = 0;
        // The aim is blended from the save point to the shooter's target. A fatigue of 0 puts the
        // puck on the save point and the full maximum leaves it on target; 5 out of 20 would move
        // it a quarter of the way. A shot wide of the enlarged net is returned unchanged, with
        // m_nNextActionSubState set to 1.
        const float f = shotFatigue / gfMaxFatigueBonus;
        return bVector3(v3SaveTarget.x + f * (v3GoalTarget.x - v3SaveTarget.x),
                        v3SaveTarget.y + f * (v3GoalTarget.y - v3SaveTarget.y),
                        v3SaveTarget.z + f * (v3GoalTarget.z - v3SaveTarget.z));
    }
    m_nNextActionSubState = 1;
    return v3GoalTarget;
}

void tGoalie::UpdateFatigue()
{
    tPuck* puck = pPuck;
    if (puck == nullptr || !puck->ShotReleased())
        return;
    if (m_pTeam != nullptr && m_pTeam->m_pOtherTeam != nullptr)
        ++m_pTeam->m_pOtherTeam->m_nPostHits;
    if (puck->m_pReboundClock != nullptr) {
        RestartClock(puck->m_pReboundClock, kReboundTime);
    }
    // The second part of the bonus is taken here and the meter brought back to 0 if it fell below.
    // With shares of 0.4 and 0.6, a bonus of 20 takes a meter of 10 to 2 at the release and to 0
    // here. Clearing the bonus afterwards keeps a repeated call for the same shot from charging
    // him twice.
    m_fFatigueMeter = std::max(0.0f, m_fFatigueMeter - puck->m_fLastShotFatigueBonus * gfFatiguePercOnSave);
    puck->m_fLastShotFatigueBonus = 0.0f;
}
