// A human's pad driving his goalie: stepping about the crease, skating out of
// it, his buttons with and without the puck, and the frame of a pad-driven
// goalie.

#include "Global/src/ai/Game.h"
#include "Global/src/ai/Team.h"
#include "Global/src/ai/aipuck.h"
#include "Global/src/ai/control.h"
#include "Global/src/ai/goalie.h"
#include "Global/src/ai/net.h"
#include "Global/src/ai/smachine.h"
#include "Global/src/clock/Clock.h"
#include "Global/src/pad/GlobalPad.h"
#include "bWare/inc/bMath.h"

namespace {

// A goalie who has just taken the puck keeps it a moment before the pad can
// move him or let it go: the press that made the save must not throw the
// puck away again.
constexpr float PUCK_SETTLE_TIME = 0.55f;

// Carrying the puck this near the front of his net he may not skate it
// across the crease: his way is kept within the facing clamp of up the ice.
constexpr float CARRY_CLAMP_NET_DISTANCE = 1.7f;
constexpr unsigned short CARRY_CLAMP_NET_ANGLE = 20;

// A full push of the stick moves the crease target this far each frame.
constexpr float CREASE_STEP_PER_FRAME = 0.1f;

// Off his desired point by more than this, a computer goalie skates flat out.
constexpr float NEAR_POINT_RADIUS = 1.0f;

// The smother's get-up state: from it he plays on with the puck.
constexpr int SMOTHER_STATE_GET_UP = 14;

bool InFrontOfOwnNet(tGoalie& g, float distance, unsigned short angle)
{
    const tNet* net = g.GetMyNet();
    return net != nullptr && net->IsPersonInFrontOfNet(&g, distance, angle);
}

// Carrying the puck, but not yet long enough for the pad to act with it.
bool StillTakingPuck(const tGoalie& g)
{
    return g.HasPuck() && pPuck != nullptr && pPuck->m_pPossessionClock != nullptr &&
           pPuck->m_pPossessionClock->counter < PUCK_SETTLE_TIME;
}

// The heading from the middle of his own net out to him.
unsigned short FromOwnNet(tGoalie& g)
{
    tNet* net = g.GetMyNet();
    if (net == nullptr)
        return g.m_aDesiredBodyDirection;
    const bVector2& at = net->GetPositionVector2();
    const bVector4& me = g.Current().a.v4Position;
    return bATan(me.x - at.x, me.y - at.y);
}

}  // namespace

void tGoalie::Joy_SkatingNoButtons()
{
    if (m_pController == nullptr)
        return;
    if (StillTakingPuck(*this) && InFrontOfOwnNet(*this, gGInFrontOfNetDistance, gGInFrontOfNetAngle)) {
        m_fDesiredSpeed = 0.0f;
        return;
    }
    bPolar stick;
    m_pController->GetDirection(&stick);
    m_fDesiredSpeed = StickSpeed(*this, stick.r);
    if (stick.r <= 0.0f)
        return;
    unsigned short direction = stick.a;
    if (HasPuck() && InFrontOfOwnNet(*this, CARRY_CLAMP_NET_DISTANCE, CARRY_CLAMP_NET_ANGLE))
        direction = ClampDesiredDirection(direction, gGoalieFacingClampAngle);
    m_aDesiredDirection = direction;
    m_aDesiredBodyDirection = m_bBackwards ? static_cast<unsigned short>(direction + HALF_TURN) : direction;
}

void tGoalie::Joy_SkateForward()
{
    if (m_pController == nullptr) {
        // His own logic steers him: he eases in over the last metre.
        m_fDesiredSpeed = NearPoint(m_vDesiredXY, NEAR_POINT_RADIUS) ? STAND_DESIRED_SPEED : m_fMaxSpeed;
        return;
    }
    Joy_SkatingNoButtons();
    Joy_SimpleButtons();
}

void tGoalie::Joy_CreaseMovement()
{
    m_bUpdateDesiredXY = true;
    if (m_pController == nullptr)
        return;
    // The stick, not the save positioning, places him now.
    m_bUpdateDesiredXY = false;
    if (StillTakingPuck(*this)) {
        m_fDesiredSpeed = 0.0f;
        return;
    }
    bPolar stick;
    m_pController->GetDirection(&stick);
    m_fDesiredSpeed = StickSpeed(*this, stick.r);
    const float step = CREASE_STEP_PER_FRAME * stick.r / STICK_RANGE;
    m_vDesiredXY.x += step * bCos(stick.a);
    m_vDesiredXY.y += step * bSin(stick.a);
    // However long the stick is held, the target stays in front of the goal line.
    if (m_vDesiredXY.y > tNet::GOAL_LINE_Y)
        m_vDesiredXY.y = tNet::GOAL_LINE_Y;
    else if (m_vDesiredXY.y < -tNet::GOAL_LINE_Y)
        m_vDesiredXY.y = -tNet::GOAL_LINE_Y;
    if (stick.r > 0.0f) {
        m_aDesiredDirection = stick.a;
    } else {
        const bVector4& at = Current().a.v4Position;
        m_vDesiredXY = bVector2(at.x, at.y);
    }
    Joy_SimpleButtons();
}

void tGoalie::Joy_SimpleButtons()
{
    tController* pad = m_pController;
    if (pad == nullptr)
        return;
    const bool shootout = tGame::ePlaySubState == PSS_SHOOTOUT;

    if (HasPuck()) {
        if (StillTakingPuck(*this))
            return;
        if (pad->JustPressed(PAD_PASS) && !shootout) {
            PadPass(*this);
        } else if (pad->JustPressed(PAD_SHOT) && !ClockRunning(m_pShotDelayClock) && !shootout) {
            InitiateChooseShot();
        } else if (pad->JustPressed(PAD_GUARDPUCK)) {
            InitiateGuardPuck();
        } else if (pad->JustPressed(PAD_DEKE)) {
            // In his crease the button covers the puck; out of it he dekes.
            if (m_bIsOutofCrease)
                InitiateDeke();
            else
                InitiateSmother(false);
        } else if (pad->JustPressed(PAD_DUMP_ALONG_BOARDS)) {
            InitiateDump();
        } else if (pad->IsPressed(PAD_TURBO)) {
            m_bDesireTurbo = true;
        }
        return;
    }

    const bool locked = pad->IsLocked();
    tPlayer* owner = pPuck != nullptr ? pPuck->pOwner : nullptr;
    if (pad->JustPressed(PAD_SELECTPLAYER)) {
        if (!locked) {
            if (m_pTeam != nullptr)
                m_pTeam->SwitchPlayers(pad);
        } else if (owner != nullptr && owner->nTeamType == nTeamType && owner->m_pController == nullptr) {
            // A pad held on the goalie calls for the puck instead.
            owner->m_pPassTarget = this;
            owner->StartCompPass(false, true, false);
        }
    } else if (pad->JustPressed(PAD_BODYCHECK)) {
        PadBodyCheck(*this);
    } else if (pad->JustPressed(PAD_STICKCHECK)) {
        if (locked && owner != nullptr && m_pTeam != nullptr && owner->m_pTeam == m_pTeam && RegularMatch())
            owner->m_eCurrentDesire = D_SHOOT;
        else if (!PadOrderOneTimer(*this))
            PadPokeCheck(*this);
    } else if (pad->JustPressed(PAD_DEKE)) {
        InitiateDeke();
    } else if (pad->IsPressed(PAD_TURBO)) {
        m_bDesireTurbo = true;
    } else if (pad->JustPressed(PAD_BLOCKPUCK)) {
        InitiateBlockPass();
    }
    StickPickup();
}

void tGoalie::Joy_Falling()
{
    tController* pad = m_pController;
    if (pad != nullptr && pad->JustPressed(PAD_SELECTPLAYER) && !HasPuck() && !pad->IsLocked() && m_pTeam != nullptr)
        m_pTeam->SwitchPlayers(pad);
}

void tGoalie::Joy_Smother()
{
    tController* pad = m_pController;
    if (pad == nullptr || !HasPuck() || StillTakingPuck(*this) || tGame::ePlaySubState == PSS_SHOOTOUT)
        return;
    if (pad->JustPressed(PAD_PASS))
        PadPass(*this);
    else if (pad->JustPressed(PAD_DEKE))
        m_nStateVariable = SMOTHER_STATE_GET_UP;
}

int tGoalie::UserControlledLogic()
{
    if (ShouldSave()) {
        m_eCurrentDesire |= D_SAVE_PUCK;
        dSavePuck();
        return 0;
    }

    if (HasPuck() || !InFrontOfOwnNet(*this, gGInFrontOfNetDistance, gGInFrontOfNetAngle)) {
        // Out of his crease, or with the puck, he plays the pad like a skater.
        if (!PadMachineForSubState(*this, CanSkate()))
            return 0;
    } else {
        m_aDesiredBodyDirection = ClampDesiredDirection(FromOwnNet(*this), gGoalieFacingClampAngle);
        NewStateMachine(StanceMachineAfter(m_eCurrentStateMachine), 0);
    }

    StickPickup();
    CallControllerContext();
    if (m_bAllowBodyRotation)
        TurnBodyToDesired(gfElapsedTime);
    CallStateMachine();
    return 0;
}
