// A human's pad driving his player: the stick and button handlers each
// state installs, and the frame of a pad-controlled player.

#include <cmath>
#include <cstdint>

#include "Global/src/ai/Game.h"
#include "Global/src/ai/Team.h"
#include "Global/src/ai/aipuck.h"
#include "Global/src/ai/control.h"
#include "Global/src/ai/handling.h"
#include "Global/src/ai/net.h"
#include "Global/src/ai/skater.h"
#include "Global/src/clock/Clock.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/pad/GlobalPad.h"
#include "Global/src/zones/PositionTable.h"
#include "bWare/inc/bMath.h"

namespace {

// The check kinds keep fixed values: other code stores and compares them.
constexpr tCheckType kBodyCheck = static_cast<tCheckType>(1);
constexpr tCheckType kPokeCheck = static_cast<tCheckType>(3);

constexpr float STICK_FULL_SPEED_SCALE = 1.5f;

// A loose puck this close and this near the skating line pulls the skater
// onto it; backwards he looks further, as he cannot see it coming.
constexpr float PUCK_SNAP_DISTANCE = 4.0f;
constexpr float PUCK_SNAP_DISTANCE_BACKWARDS = 7.0f;
// Angles run 65536 to the full turn, so this is 67.5 degrees to either side of the skating
// direction.
constexpr int PUCK_SNAP_ANGLE = 12288;

// A pass made this soon after the side won the puck can still become a shot,
// when the passer stands this near the net.
constexpr float PASS_CANCEL_WINDOW = 0.3f;
constexpr float PASS_TO_SHOT_NET_DISTANCE = 5.0f;
constexpr float CHOOSE_SHOT_WINDOW = 0.2f;

constexpr float ONE_TIME_LOOSE_PUCK_SPEED = 12.0f;
constexpr float POKING_ONE_TIME_LOOSE_PUCK_SPEED = 20.461f;

// The block-pass slide's speed: fastest when the stick points against the
// travel, slowest along it; a centred stick keeps the fast slide.
constexpr float BLOCK_PASS_SLIDE_BASE = 4.06f;
constexpr float BLOCK_PASS_SLIDE_RANGE = 7.54f;
constexpr float BLOCK_PASS_SLIDE_CENTRED = MAX_BLOCK_PASS_DECELERATION;

// The block button blocks a shot only near his own net and near the shot's line.
constexpr float BLOCK_SHOT_NET_DISTANCE = 16.461f;
constexpr unsigned short BLOCK_SHOT_NET_ANGLE = 20;
constexpr float BLOCK_SHOT_CORRIDOR_NEAR = 1.0f;
constexpr float BLOCK_SHOT_CORRIDOR_FAR = 4.0f;
constexpr float BLOCK_SHOT_LOOSE_MIN_PUCK_DISTANCE = 2.5f;
constexpr float BLOCK_SHOT_LOOSE_MAX_CORRIDOR = 2.5f;
constexpr float BLOCK_SHOT_LOOSE_SHOT_AGE = 1.0f;

// Up the ice for each direction of attack: a backwards carrier keeps his
// chest to the play.
constexpr unsigned short UP_ICE_POSITIVE = 16384;
constexpr unsigned short UP_ICE_NEGATIVE = 49152;

// From one body to another through the position table, worked out from the
// positions when either has no row in it.
bPolar Towards(tPlayer& from, int handle, const bVector4& at)
{
    const bVector4& me = from.Current().a.v4Position;
    return EntryBetween(from.m_VThandle, bVector2(me.x, me.y), handle, bVector2(at.x, at.y));
}

// A missing net answers a huge distance, so a test for being near the net fails without a null
// check at the caller.
float DistanceToNet(tPlayer& p, tNet* net)
{
    if (net == nullptr)
        return 1.0e30f;
    const bVector2& at = net->GetPositionVector2();
    const bVector4& me = p.Current().a.v4Position;
    const float dx = at.x - me.x, dy = at.y - me.y;
    return std::sqrt(dx * dx + dy * dy);
}

bool GoalieHoldDone(const tPlayer& p)
{
    return ClockRunning(p.m_pGoalieSelectClock) && p.m_pGoalieSelectClock->counter > gSelectToGoalieTime;
}

// A computer teammate carrying the puck for a human whose pad stays on one
// position: the pad's buttons then order the carrier about.
tPlayer* CarrierForLockedPad(const tPlayer& p)
{
    if (p.m_pController == nullptr || !p.m_pController->IsLocked() || pPuck == nullptr || !RegularMatch())
        return nullptr;
    // The test for a null controller also rules out the asking player himself, since he has one.
    tPlayer* owner = pPuck->pOwner;
    if (owner == nullptr || owner->m_pTeam != p.m_pTeam || owner->m_pController != nullptr)
        return nullptr;
    return owner;
}

// The select button while he cannot act: a tap switches, a hold hands the
// pad to the goalie. Letting go ends the hold.
void SelectButtonOnly(tPlayer& p)
{
    tController* pad = p.m_pController;
    if (pad == nullptr)
        return;
    // This comes before the early return below, so letting go also ends the hold of a player who
    // has the puck or whose pad is locked.
    if (!pad->IsPressed(PAD_SELECTPLAYER))
        p.m_pGoalieSelectClock->Stop();
    if (p.HasPuck() || pad->IsLocked() || p.m_pTeam == nullptr)
        return;
    // The frame of the press can only switch players; the hold is looked at in later frames, when
    // JustPressed no longer answers.
    if (pad->JustPressed(PAD_SELECTPLAYER))
        p.m_pTeam->SwitchPlayers(pad);
    else if (pad->IsPressed(PAD_SELECTPLAYER) && p.m_ePosition != pGoal && GoalieHoldDone(p))
        p.m_pTeam->SwitchToGoalie(pad);
}

}  // namespace

// Half a push, radius 64, gives 1.5 * 0.5 = 0.75 of his top speed; from about 85 on the cap holds,
// also in the corners where the radius exceeds 128. As GetDirection reports 0 below 50, the
// slowest speed a steady stick can ask for is about 0.59 of the top.
float StickSpeed(const tPlayer& p, float radius)
{
    const float speed = STICK_FULL_SPEED_SCALE * (radius / STICK_RANGE) * p.m_fMaxSpeed;
    return speed < p.m_fMaxSpeed ? speed : p.m_fMaxSpeed;
}

void PadPass(tPlayer& p)
{
    bPolar aim;
    // The aim is stored before PickPassReceiver, which is given no direction of its own. Once a
    // receiver is found the pass goes straight at him, and the stick's angle is used for the
    // release only when there is none.
    p.m_aPassDirection = p.m_pController != nullptr && p.m_pController->GetShotDirection(&aim)
                             ? aim.a
                             : p.m_aCurrentBodyDirection;
    p.m_pPassTarget = p.PickPassReceiver();
    const unsigned short direction =
        p.m_pPassTarget != nullptr
            ? Towards(p, p.m_pPassTarget->m_VThandle, p.m_pPassTarget->Current().a.v4Position).a
            : p.m_aPassDirection;
    p.InitiatePass(direction, false, false);
}

bool PadOrderOneTimer(tPlayer& p)
{
    if (pPuck == nullptr || pPuck->pOwner != nullptr || pPuck->m_pPrevOwner != &p)
        return false;
    const tPlayer* receiver = pPuck->m_pPassTarget;
    if (receiver == nullptr || receiver->m_pTeam != p.m_pTeam || receiver->m_pController != nullptr ||
        (receiver->m_eCurrentAction != A_REACH_FOR_PUCK && receiver->m_eCurrentAction != A_RECEIVEPASS))
        return false;
    // The receiver of his own pass, as he aimed it.
    if (p.m_pPassTarget != nullptr)
        p.m_pPassTarget->InitiateOneTimer();
    // True means the press is used up, so the callers do not go on to a poke check.
    return true;
}

void PadBodyCheck(tPlayer& p) { p.InitiateCheck(kBodyCheck, p.PickCheckTarget(gMaxLungeRadius), false); }

void PadPokeCheck(tPlayer& p) { p.InitiateCheck(kPokeCheck, p.PickCheckTarget(gMaxPokeCheckRange), false); }

void tSkater::Joy_SkatingNoButtons()
{
    if (m_pController == nullptr)
        return;
    bPolar stick;
    m_pController->GetDirection(&stick);
    m_fDesiredSpeed = StickSpeed(*this, stick.r);
    // A centred stick asks for speed 0 but leaves both desired directions as they were, so he does
    // not swing round to some default heading as he slows.
    if (stick.r <= 0.0f)
        return;
    m_aDesiredDirection = stick.a;
    // While he reaches for the puck ShouldSkateBackwards decides which way he faces, not
    // m_bBackwards. A backwards carrier ignores the stick for his body and faces the end his team
    // attacks; without the puck he faces half a turn from his travel.
    const bool faceTravel = m_eCurrentAction == A_REACH_FOR_PUCK ? !ShouldSkateBackwards() : !m_bBackwards;
    if (faceTravel)
        m_aDesiredBodyDirection = stick.a;
    else if (HasPuck())
        m_aDesiredBodyDirection = m_pTeam != nullptr && m_pTeam->m_nDirection == 1 ? UP_ICE_POSITIVE : UP_ICE_NEGATIVE;
    else
        m_aDesiredBodyDirection = static_cast<unsigned short>(stick.a + HALF_TURN);
}

void tSkater::Joy_SkateForward()
{
    Joy_SkatingNoButtons();
    Joy_SimpleButtons();
}

void tSkater::Joy_SkateBackwards() { Joy_SkateForward(); }
void tSkater::Joy_InlineTurn() { Joy_SkateForward(); }
// The stick is not read here, so a held stick cannot set a new desired speed or direction from
// this handler while he stops.
void tSkater::Joy_Stopping() { Joy_SimpleButtons(); }
void tSkater::Joy_Shooting() { Joy_Poking(); }

// One chain of tests with the puck and another without it, so at most one action starts per frame
// and the earlier test wins when two buttons go down together. Turbo stands outside both chains
// and combines with them.
void tSkater::Joy_SimpleButtons()
{
    StickPickup();
    tController* pad = m_pController;
    if (pad == nullptr)
        return;
    if (!pad->IsPressed(PAD_SELECTPLAYER))
        m_pGoalieSelectClock->Stop();
    if (pad->IsPressed(PAD_TURBO))
        m_bDesireTurbo = true;
    const bool shootout = tGame::ePlaySubState == PSS_SHOOTOUT;

    if (HasPuck()) {
        // In a shootout the pass and the dump are shut off, which leaves the carrier his shots,
        // the deke and guarding the puck. The shot button also waits until m_pShotDelayClock has
        // stopped running.
        if (pad->JustPressed(PAD_PASS) && !shootout) {
            PadPass(*this);
        } else if (pad->JustPressed(PAD_SHOT) && !ClockRunning(m_pShotDelayClock) &&
                   !(shootout && ObjectType == GOALIE)) {
            InitiateChooseShot();
        } else if (pad->JustPressed(PAD_GUARDPUCK)) {
            InitiateGuardPuck();
        } else if (pad->JustPressed(PAD_DEKE)) {
            InitiateDeke();
        } else if (pad->JustPressed(PAD_DUMP_ALONG_BOARDS) && !shootout) {
            InitiateDump();
        } else if (pad->JustPressed(PAD_DEKE_SHOT)) {
            InitiateWristShot();
        }
        return;
    }

    // With a carrier found here three buttons become orders to him: select calls for a pass to
    // this player, the stick check tells him to shoot and the block button has him dump the puck.
    // Otherwise they act on this player or switch the pad.
    tPlayer* carrier = CarrierForLockedPad(*this);
    if (pad->JustPressed(PAD_SELECTPLAYER)) {
        if (carrier != nullptr) {
            carrier->m_pPassTarget = this;
            carrier->StartCompPass(false, true, false);
        } else if (!pad->IsLocked() && m_pTeam != nullptr) {
            m_pTeam->SwitchPlayers(pad);
        }
    } else if (pad->JustPressed(PAD_BODYCHECK)) {
        PadBodyCheck(*this);
    } else if (pad->JustPressed(PAD_STICKCHECK)) {
        if (carrier != nullptr) {
            carrier->m_eCurrentDesire = D_SHOOT;
        } else if (!PadOrderOneTimer(*this)) {
            // Whether the one-timer started is read back from m_eCurrentAction. If it did not, the
            // same press becomes a poke check, so the call and the test must stay in this order.
            InitiateOneTimeLoosePuck(ONE_TIME_LOOSE_PUCK_SPEED);
            if (m_eCurrentAction != A_ONETIME_LOOSE_PUCK)
                PadPokeCheck(*this);
        }
    } else if (pad->JustPressed(PAD_DEKE)) {
        InitiateDeke();
    } else if (pad->JustPressed(PAD_BLOCKPUCK)) {
        if (carrier != nullptr)
            carrier->InitiateDump();
        else if (ShouldBlockShotUserControlled())
            InitiateBlockShot();
        else
            InitiateBlockPass();
    } else if (pad->IsPressed(PAD_SELECTPLAYER) && !pad->IsLocked() && GoalieHoldDone(*this) &&
               m_pTeam != nullptr) {
        // The hold is tested last, so a fresh press of a button tested above goes first and the
        // change to the goalie waits for a later frame.
        m_pTeam->SwitchToGoalie(pad);
    }
}

void tSkater::Joy_Faceoff()
{
    if (m_pController == nullptr || m_ePosition != pCentre)
        return;
    // The press only records the action and clears the turbo variant; it starts no state machine
    // itself. Pass is tested first and wins if both buttons go down in one frame.
    if (m_pController->JustPressed(PAD_PASS)) {
        m_eCurrentAction = A_FACEOFF_DRAW;
        m_bTurboAction = 0;
    } else if (m_pController->JustPressed(PAD_SHOT)) {
        m_eCurrentAction = A_FACEOFF_SHOOT;
        m_bTurboAction = 0;
    }
}

void tSkater::Joy_Falling() { SelectButtonOnly(*this); }

void tSkater::Joy_Poking()
{
    if (m_pController != nullptr && m_pController->JustPressed(PAD_STICKCHECK)) {
        // A poke under way passes a higher speed than the 12 used from plain skating. If no
        // one-timer comes of it the handler falls through to the select button, and no second poke
        // is started.
        InitiateOneTimeLoosePuck(POKING_ONE_TIME_LOOSE_PUCK_SPEED);
        if (m_eCurrentAction == A_ONETIME_LOOSE_PUCK)
            return;
    }
    Joy_Falling();
}

void tSkater::Joy_ReachForPuck()
{
    // The shot is stored as the next action and the current one is left alone, so the press does
    // not break off the reach.
    if (m_pController != nullptr && m_pController->JustPressed(PAD_SHOT))
        m_eNextAction = A_WRISTSHOT;
}

void tSkater::Joy_ReceivePass()
{
    if (m_pController != nullptr && m_pController->JustPressed(PAD_SHOT) && pPuck != nullptr &&
        pPuck->IsIntendedReceiver(this))
        InitiateOneTimer();
}

void tPlayer::Joy_BlockPass()
{
    if (m_eMoveState == MS_BLOCKPASS && m_pController != nullptr) {
        bPolar stick;
        m_pController->GetDirection(&stick);
        // With the stick along his travel the angle distance is 0 and the value is 4.06; square to
        // it, 16384, it is 7.83; straight against it, 32768, it is 11.6. The division by 32768
        // turns the distance into a share from 0 to 1.
        m_fActionTemp = stick.r > 0.0f ? BLOCK_PASS_SLIDE_BASE + BLOCK_PASS_SLIDE_RANGE *
                                                                      static_cast<float>(bAngleDistance(stick.a, m_aActualDirection)) /
                                                                      32768.0f
                                       : BLOCK_PASS_SLIDE_CENTRED;
    }
    SelectButtonOnly(*this);
}

// The shot button pressed during a pass has three outcomes, tried in this order: the puck is gone
// and a computer receiver is told to one-time it; the puck is still held but the window has
// closed, so a mark is left in m_nActionTemp; or the pass is called off and, near the net, becomes
// a shot.
void tPlayer::Joy_Passing()
{
    if (m_pController == nullptr || !m_pController->JustPressed(PAD_SHOT) || pPuck == nullptr)
        return;
    if (!HasPuck()) {
        // Released already: the receiver one-times it, if the computer plays him.
        tPlayer* receiver = m_pPassTarget;
        if (receiver != nullptr && pPuck->m_pPassTarget == receiver && receiver->m_pController == nullptr)
            receiver->InitiateOneTimer();
        return;
    }
    // The time runs from the side's possession, not from the pass button: a press 0.2 seconds
    // after winning the puck can cancel, one at 0.3 cannot. A missing clock counts as too late.
    if (pPuck->m_pTeamPossessionClock == nullptr || pPuck->m_pTeamPossessionClock->counter >= PASS_CANCEL_WINDOW) {
        // Too late to call it off: the receiver is asked to one-time it.
        m_nActionTemp = 1;
        return;
    }
    // The pass is recorded both on the player and on the puck, so both targets are cleared and the
    // pass clock stopped; a target left on the puck would still name a receiver for a pass that
    // never came.
    m_eCurrentAction = A_NONE;
    m_bTurboAction = 0;
    m_pPassTarget = nullptr;
    pPuck->m_pPassTarget = nullptr;
    if (pPuck->m_pPassClock != nullptr)
        pPuck->m_pPassClock->Stop();
    // Farther out the cancelled pass is not replaced: he keeps the puck with no action, and the
    // shot button has to be pressed again.
    if (DistanceToNet(*this, GetTheirNet()) < PASS_TO_SHOT_NET_DISTANCE) {
        m_eCurrentAction = A_CHOOSE_SHOT;
        RestartClock(m_pActionClock, CHOOSE_SHOT_WINDOW);
        m_bClearActionOnLink = 0;
    }
}

// The default case returns before *skating is written, so a caller that reads it after a false
// answer must have set it beforehand. With canSkate false the skating sub-states still answer true
// and set his object of interest, but leave his current machine running.
bool PadMachineForSubState(tPlayer& p, bool canSkate, bool* skating)
{
    bool skates = false;
    switch (tGame::ePlaySubState) {
    case PSS_GAME_PLAY:
    case PSS_SHOOTOUT:
    case PSS_POST_WHISTLE:
    case PSS_TUTORIAL_FAILED:
    case PSS_TUTORIAL_COMPLETED:
    case PSS_TUTORIAL_END:
        if (canSkate)
            p.NewStateMachine(p.m_bBackwards ? SM_BACKWARDSKATING : SM_FORWARDSKATING, 0);
        p.SetObjectOfInterestForSkating();
        skates = true;
        break;
    case PSS_DROP_PUCK:
    case PSS_DOING_FACEOFF:
        // The callers run the controller context right after this function, so the handler
        // installed here already reads the pad in the same frame.
        p.m_pControllerContext = &tPlayer::Joy_Faceoff;
        p.NewStateMachine(SM_FACEOFF, 0);
        break;
    default:
        return false;
    }
    if (skating != nullptr)
        *skating = skates;
    return true;
}

int tSkater::UserControlledLogic()
{
    bool skating = false;
    if (!PadMachineForSubState(*this, true, &skating))
        return 0;

    // The handler comes first because it writes the stick's direction, which the pull towards a
    // loose puck below may then replace. The state machine runs after both and so sees the final
    // direction.
    CallControllerContext();

    if (skating && pPuck != nullptr && pPuck->pOwner == nullptr) {
        const bPolar toPuck = Towards(*this, pPuck->m_VThandle, pPuck->Current().v4Position);
        const float reach = m_bBackwards ? PUCK_SNAP_DISTANCE_BACKWARDS : PUCK_SNAP_DISTANCE;
        // A puck 3 away and 45 degrees off, 8192, turns him onto it; at 90 degrees, 16384, he
        // keeps the stick's line. Only directions change, not the desired speed, so with the stick
        // centred the pull adds no speed.
        if (toPuck.r < reach && bAngleDistance(toPuck.a, m_aDesiredDirection) < PUCK_SNAP_ANGLE) {
            m_aDesiredDirection = toPuck.a;
            m_aDesiredBodyDirection = m_bBackwards ? static_cast<unsigned short>(toPuck.a + HALF_TURN) : toPuck.a;
            TurnBodyToDesired(gfElapsedTime);
        }
    }

    CallStateMachine();
    TurnBodyToDesired(gfElapsedTime);
    return 0;
}

// On false the four references are left unwritten, so the caller must have its own zone ready.
// False comes without a controller, with the side's aiming setting nonzero, or with a centred
// stick.
bool tPlayer::ChooseManualShotZone(int& firstColumn, int& lastColumn, int& firstRow, int& lastRow)
{
    // The stick's octant, counter-clockwise from straight right, picks one of
    // the face's three column bands and three row bands.
    struct Zone {
        int firstColumn, lastColumn, firstRow, lastRow;
    };
    // The middle of the face, columns 7 to 13 and rows 4 to 10, has no entry, as no stick
    // direction stands for it.
    static const Zone kZones[8] = {
        {13, 20, 4, 10}, {13, 20, 0, 4}, {7, 13, 0, 4},   {0, 7, 0, 4},
        {0, 7, 4, 10},   {0, 7, 10, 14}, {7, 13, 10, 14}, {13, 20, 10, 14},
    };
    // Cleared before the first return, so a refused manual aim cannot leave the mark of an earlier
    // shot standing.
    m_bIsManualShot = false;
    if (m_pController == nullptr)
        return false;
    cDBGame* db = cDBGame::mDBGameInstance;
    const tGameSettings* settings = db != nullptr ? db->mGameSettings : nullptr;
    const int side = m_pTeam != nullptr ? m_pTeam->m_nTeamType : nTeamType;
    // Without a game database or settings the value is 0, which leaves the aim to the stick.
    const int computerAims = settings == nullptr ? 0 : side == 0 ? settings->shotAimingHome : settings->shotAimingAway;
    if (computerAims != 0)
        return false;
    bPolar stick;
    m_pController->GetDirection(&stick);
    // The exact comparison works because GetDirection writes a plain 0 inside the dead zone.
    if (stick.r == 0.0f)
        return false;
    // The shift divides the turn into eight sectors of 8192, numbered 0 to 7, so the index cannot
    // leave the table. Angle 20000 gives sector 2: columns 7 to 13, rows 0 to 4. Each sector
    // begins at its multiple of 45 degrees and is not centred on it.
    const Zone& z = kZones[stick.a >> 13];
    firstColumn = z.firstColumn;
    lastColumn = z.lastColumn;
    firstRow = z.firstRow;
    lastRow = z.lastRow;
    m_bIsManualShot = true;
    return true;
}

// Decides whether the block button means a shot block; on false Joy_SimpleButtons starts a pass
// block instead. An opponent with the puck is judged by the distance to his shot corridor, a loose
// puck by the shot that sent it.
bool tSkater::ShouldBlockShotUserControlled()
{
    if (pPuck == nullptr)
        return false;
    // His own goal is the one at the end he skates away from.
    const int ownEnd = m_pTeam != nullptr && m_pTeam->m_nDirection == -1 ? 1 : -1;
    if (!IsInFrontOfNet(ownEnd, BLOCK_SHOT_NET_DISTANCE, BLOCK_SHOT_NET_ANGLE))
        return false;

    bVector2 corridor(0.0f, 0.0f);
    tPlayer* owner = pPuck->pOwner;
    if (owner != nullptr && owner->m_pTeam != m_pTeam) {
        if (!CalcDistance2ShotCorridor(corridor))
            return false;
        const float d = std::sqrt(corridor.x * corridor.x + corridor.y * corridor.y);
        if (d <= BLOCK_SHOT_CORRIDOR_NEAR)
            return true;
        // Between 1 and 4 from the corridor his own movement decides. A negative dot product means
        // he is moving away from it and refuses the block; standing still gives 0 and passes.
        const bVector4& v = Current().b.v4Velocity;
        if (v.x * corridor.x + v.y * corridor.y < 0.0f)
            return false;
        return d <= BLOCK_SHOT_CORRIDOR_FAR;
    }

    // A loose puck: only a fresh shot of the other side that has touched nothing.
    const bPolar toPuck = Towards(*this, pPuck->m_VThandle, pPuck->Current().v4Position);
    // An opposing carrier has been dealt with above, so an owner at this point is on his own side
    // and there is no shot to block.
    if (toPuck.r < BLOCK_SHOT_LOOSE_MIN_PUCK_DISTANCE || owner != nullptr)
        return false;
    const tPlayer* shooter = pPuck->m_pPrevOwner;
    if (shooter == nullptr || shooter->m_pTeam == m_pTeam)
        return false;
    // The shot clock must be running and under one second, so a puck left lying from an older shot
    // does not count.
    if (!ClockRunning(pPuck->m_pShotClock) || pPuck->m_pShotClock->counter >= BLOCK_SHOT_LOOSE_SHOT_AGE)
        return false;
    if (pPuck->m_nCollidedSinceRelease != 0 || !CalcDistance2ShotCorridor(corridor))
        return false;
    return std::sqrt(corridor.x * corridor.x + corridor.y * corridor.y) <= BLOCK_SHOT_LOOSE_MAX_CORRIDOR;
}
