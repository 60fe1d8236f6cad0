// The carrier's own moves: shielding the puck from a stick, deking round a
// check, and getting rid of it up the ice with a dump or a rim along the
// boards.

#include <cmath>

#include "Global/src/ai/Game.h"
#include "Global/src/ai/Team.h"
#include "Global/src/ai/aipuck.h"
#include "Global/src/ai/control.h"
#include "Global/src/ai/net.h"
#include "Global/src/ai/player.h"
#include "Global/src/clock/Clock.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/pad/GlobalPad.h"
#include "Global/src/phobject/CollisionEngine.h"
#include "Global/src/phobject/Rink.h"
#include "Global/src/sound/Sound.h"
#include "bWare/inc/bMath.h"

namespace {

// The side boards and the far corners a cleared puck is aimed into.
constexpr float kCornerY = RINK_HALF_LENGTH;
// Farther than this from the net it is dumped at, the dump counts as from
// deep (the commentary's and the statistics' reading).
constexpr float kDeepDumpDistance = 31.201f;
// Within this of the boards the puck is rimmed along them, not lifted.
constexpr float kRimBoardDistance = 2.5f;
// The board line turned 20.4 degrees into the boards.
constexpr int kRimAngle = 0x4E7A;
// The goal mouth of the attacked end.
constexpr float kGoalMouthX = 1.129f;
constexpr float kOwnBlueLineY = RINK_BLUE_LINE_Y;

// Speeds (m/s) and lofts (16-bit angles) of the kinds of dump.
constexpr float kSmallDumpSpeed = 13.3f;
constexpr unsigned short kSmallDumpLoft = 6008;  // 33 degrees
constexpr float kCornerDumpSpeed = 25.0f;
constexpr unsigned short kCornerDumpLoftIcing = 2000;  // 11 degrees, kept low to beat the icing line
constexpr unsigned short kBigDumpLoft = 4368;          // 24 degrees
constexpr float kBigDumpSpeed = 18.5f;
constexpr float kRimSpeed = 24.0f;
constexpr float kRimSpeedDeep = 22.0f;
constexpr unsigned short kRimLoft = 1650;  // 9.1 degrees

int SideOf(const tPlayer& p)
{
    return p.m_pTeam != nullptr ? p.m_pTeam->m_nDirection : 1;
}

bool IsHockeySchool()
{
    return pTheGame != nullptr && pTheGame->GetGameType() == GT_TUTORIAL;
}

bool NeedsLineChange(const tPlayer& p)
{
    return p.m_pTeam != nullptr && p.m_pTeam->NeedsLineChange();
}

bool IsIcingOn()
{
    if (pTheGame == nullptr || pTheGame->GetGameType() != GT_NORMAL)
        return false;
    return static_cast<tNormalGame*>(pTheGame)->IsRuleIcingOn();
}

void PostPlayerEvent(const tPlayer& p, tEventType type)
{
    if (pEventManager == nullptr)
        return;
    tEvent* e = pEventManager->MakeEvent(type);
    if (e == nullptr)
        return;
    e->Players[0] = p.nRosterNumber;
    e->Team = p.nTeamType;
    e->d.EightBytes[0] = static_cast<unsigned char>(p.GetUserNumber());
}

void PlayAtPlayer(tPlayer& p, tSoundEventType sound, unsigned level)
{
    if (pSndFX == nullptr)
        return;
    const bVector4& at = p.Current().a.v4Position;
    pSndFX->PlaySoundEffect(sound, bVector3(at.x, at.y, at.z), level, p.nRosterNumber, p.nTeamType);
}

bVector3 Launch(unsigned short aim, unsigned short loft, float speed)
{
    const float flat = speed * bCos(loft);
    return bVector3(flat * bCos(aim), flat * bSin(aim), speed * bSin(loft));
}

unsigned short BearingFrom(const bVector4& from, float x, float y)
{
    return bATan(x - from.x, y - from.y);
}

float SignOf(float x)
{
    return x < 0.0f ? -1.0f : 1.0f;
}

// The distance from the puck to the net the dumping side attacks; a match
// without that net reads as a dump from deep.
float DistanceToAttackedNet(const tPlayer& p, const bVector4& puck)
{
    tNet* net = p.GetTheirNet();
    if (net == nullptr)
        return kDeepDumpDistance + 1.0f;
    const bVector4& n = net->Current().v4Position;
    return std::hypot(n.x - puck.x, n.y - puck.y);
}

void PostDumped(const tPlayer& p, tEventType type, int subType)
{
    if (pEventManager == nullptr || pPuck == nullptr)
        return;
    tEvent* e = pEventManager->MakeEvent(type);
    if (e == nullptr)
        return;
    const bVector4& at = pPuck->Current().v4Position;
    const float distance = DistanceToAttackedNet(p, at);
    e->SubType = subType;
    e->SubType2 = distance > kDeepDumpDistance ? 1 : 0;
    e->Team = p.nTeamType;
    e->v3Location = bVector3(at.x, at.y, at.z);
    e->Players[0] = p.nRosterNumber;
    e->Intensity = distance;
}

}  // namespace

unsigned short ClampDumpUpIce(unsigned short aim, int side)
{
    const unsigned short v = static_cast<unsigned short>(aim * side);
    if (v < 0x2000 || v > 0xC000)
        return static_cast<unsigned short>(side * 0x2000);
    if (v > 0x6000)
        return static_cast<unsigned short>(side * 0x6000);
    return aim;
}

bVector3 KeepOutOfGoalMouth(const bVector3& velocity, const bVector3& puck, int side)
{
    const float goalY = static_cast<float>(side) * RINK_GOAL_LINE_Y;
    float crossX;
    if (std::fabs(velocity.x) <= 0.001f)
        crossX = puck.x;
    else if (velocity.y == 0.0f)
        // Along the goal line's own direction it never reaches the line.
        return velocity;
    else
        crossX = puck.x + velocity.x * (goalY - puck.y) / velocity.y;
    if (!(crossX > -kGoalMouthX && crossX < kGoalMouthX))
        return velocity;
    // Always towards the same post, whichever side the dump came from.
    const float dx = kGoalMouthX - puck.x, dy = goalY - puck.y;
    const float toPost = std::hypot(dx, dy);
    if (toPost == 0.0f)
        return velocity;
    const float flat = std::hypot(velocity.x, velocity.y);
    return bVector3(flat * dx / toPost, flat * dy / toPost, velocity.z);
}

void tPlayer::InitiateGuardPuck()
{
    if (m_eCurrentAction == A_DEKE || m_eCurrentAction == A_POKING)
        return;
    RestartClock(m_pGuardPuckClock, 2.0f);
    PostPlayerEvent(*this, ET_GUARD_PUCK_INITIATED);
    PlayAtPlayer(*this, ET_SE_GUARD_PUCK, 100);
    m_eCurrentAction = A_GUARD_PUCK;
    m_bTurboAction = 0;
    m_nActionTemp = 1;
    NewAnimState(ChooseGuardPuckAnim(), false, true);
    NewStateMachine(SM_NONE, 0);
    m_pControllerContext = &tPlayer::Joy_SkatingNoButtons;
    if (m_pController != nullptr)
        m_pController->RememberAction(tController::AM_GUARD_PUCK);
}

void tPlayer::aGuardPuck()
{
    if (m_pController == nullptr) {
        SetToDestWithZigCheck(m_vDesiredXY);
        m_fDesiredSpeed = m_fMaxSpeed;
        m_aDesiredBodyDirection = m_aDesiredDirection;
    }
    fpAnimCleanupCallback = &tPerson::AfterGuardPuck;
    m_pControllerContext = &tPlayer::Joy_SkatingNoButtons;
    CallControllerContext();
    NewStateMachine(SM_GUARD_PUCK, 0);
    CallStateMachine();
    TurnBodyToDesired(gfElapsedTime);
}

void tPlayer::InitiateDeke()
{
    if (m_eCurrentAction == A_DEKE || m_eCurrentAction == A_POKING)
        return;
    PostPlayerEvent(*this, ET_DEKE_INITIATED);

    // The man he dekes is the one pressing him hardest.
    const tTeam* side = m_pTeam;
    if (side != nullptr && side->m_pOtherTeam != nullptr)
        side = side->m_pOtherTeam;
    m_pActionOpponent = nullptr;
    float lowest = 0.0f;
    for (int i = 0; side != nullptr && i < side->m_nNumOnIcePlayers && i < tTeam::MAX_ON_ICE; ++i) {
        tPlayer* p = side->m_aNowPlaying[i];
        if (p == nullptr || p == this)
            continue;
        const float pressure = ScorePressure(p);
        if (m_pActionOpponent == nullptr || pressure < lowest) {
            m_pActionOpponent = p;
            lowest = pressure;
        }
    }

    NewAnimState(ChooseDekeAnim(), false, true);
    m_eCurrentAction = A_DEKE;
    m_bTurboAction = 0;
    m_nActionTemp = 1;
    m_pControllerContext = &tPlayer::Joy_SkateForward;
    fpAnimCleanupCallback = &tPerson::AfterDeke;
    NewStateMachine(SM_DEKE, 0);
    if (m_pController != nullptr)
        m_pController->RememberAction(tController::AM_DEKE);
    PlayAtPlayer(*this, ET_SE_ANIM_DEKE, 100);
}

void tPlayer::aDeke()
{
    // Heavy while he spins, so a glancing check does not knock him off it.
    rOneOverMass = 1.0f / gDekeMass;
    m_pControllerContext = &tPlayer::Joy_SkateForward;
    CallControllerContext();
    NewStateMachine(SM_DEKE, 0);
    CallStateMachine();
    TurnBodyToDesired(gfElapsedTime);
}

void tPlayer::InitiateDump()
{
    tPuck* puck = pMyPuck != nullptr ? pPuck : nullptr;
    if (puck == nullptr || puck->pOwner != this)
        return;
    if (m_pController == nullptr && puck->m_bGiveAndGo)
        return;
    if (ObjectType == GOALIE && m_pController == nullptr) {
        if (m_eCurrentStateMachine == SM_SMOTHER)
            return;
        if (m_fLastPCalc != gfRealTime)
            CalcPressure();
        // Pressed hard, a goalie covers the puck rather than throw it away.
        if (m_nPressure < P_MED_DIST)
            return;
    }

    const int side = SideOf(*this);
    const float sideF = static_cast<float>(side);
    const bVector4& at = puck->Current().v4Position;
    const bVector3 puckAt(at.x, at.y, at.z);
    const int zone = tCollisionEngine::CalculateCollisionZone(puckAt, 4.5f);
    bVector3 normal(0.0f, 0.0f, 0.0f);
    const float boards =
        zone == 4 ? kRimBoardDistance + 1.0f
                  : tCollisionEngine::CalculateBoardContactInformation(normal, puckAt, zone, tDrawablePuck::rRadius);
    m_nActionSubState = 0;
    const float myX = Current().a.v4Position.x;
    unsigned short aim;
    eAction action = A_DUMP;
    if (!NeedsLineChange(*this) || IsHockeySchool()) {
        if (zone == 4 || boards > kRimBoardDistance) {
            if (IsHockeySchool() || !IsIcingOn() || sideF * at.y > 0.0f) {
                aim = ClampDumpUpIce(m_aDesiredDirection, side);
            } else {
                // From his own half with icing called it goes into the far
                // corner on his side.
                const float s = zone == 4 ? -SignOf(myX) : SignOf(myX);
                aim = BearingFrom(at, s * RINK_HALF_WIDTH, sideF * kCornerY);
                m_nActionSubState = 1;
            }
        } else {
            const unsigned short a = bATan(normal.x, normal.y);
            const int toLeft =
                std::abs(static_cast<int16_t>(static_cast<unsigned short>(m_aDesiredDirection - (a + 0x4000))));
            const int toRight =
                std::abs(static_cast<int16_t>(static_cast<unsigned short>(m_aDesiredDirection - (a - 0x4000))));
            aim = static_cast<unsigned short>(toLeft < toRight ? a + kRimAngle : a - kRimAngle);
            action = A_DUMP_ALONG_BOARDS;
        }
    } else if (!IsIcingOn()) {
        // Tired legs want the puck deep along the boards, well up the ice.
        aim = BearingFrom(at, SignOf(myX) * RINK_HALF_WIDTH, at.y + sideF * 10.0f);
    } else {
        const float s = boards > kRimBoardDistance ? -SignOf(myX) : SignOf(myX);
        aim = BearingFrom(at, s * RINK_HALF_WIDTH, sideF * kCornerY);
        m_nActionSubState = 1;
    }
    m_eCurrentAction = action;
    m_bTurboAction = 0;
    if (action == A_DUMP)
        m_nActionTemp = 0;

    m_aPassDirection = aim;
    int row = DirectionSector(aim, m_aCurrentBodyDirection);
    if (bHandedness == 1)
        row = gMapPassAnimsLeftToRight[row];
    NewStateMachine(SM_NONE, row);
    m_nStateVariable = row;
    NewAnimState(gPassAnimLookup[row].Left, false, true);
    m_pControllerContext = &tPlayer::Joy_Passing;
}

namespace {

// What every frame of a dump ends with: stand or skate on from it.
void EndDumpFrame(tPlayer& p)
{
    p.m_eNextAnim = p.m_fDesiredSpeed <= 4.0f ? ANM_STAND : ANM_SKATE;
    p.m_nNextStateVariable = -1;
    p.CallStateMachine();
    p.CallControllerContext();
}

const tPassGlue& DumpRow(const tPlayer& p)
{
    const int row = p.m_nStateVariable;
    return gPassAnimLookup[row >= 0 && row < NUM_DIRECTION_SECTORS ? row : 0];
}

}  // namespace

void tPlayer::aDump()
{
    if (m_pController != nullptr) {
        if (tGlobalPad* pad = m_pController->GetPad()) {
            const int pressure = pad->TriggerLeft();
            if (pressure > m_nActionTemp)
                m_nActionTemp = pressure;
        }
    }
    if (CheckTrigger(DumpRow(*this).ReleaseFrame) && HasPuck() && pPuck != nullptr) {
        const int side = SideOf(*this);
        const bool small = m_pController != nullptr && m_nActionTemp < g_nBigDumpTriggerValue;
        float speed;
        unsigned short loft;
        if (small) {
            m_aPassDirection = ClampDumpUpIce(m_aDesiredDirection, side);
            speed = kSmallDumpSpeed;
            loft = kSmallDumpLoft;
        } else if (m_nActionSubState == 1) {
            speed = kCornerDumpSpeed;
            loft = IsIcingOn() ? kCornerDumpLoftIcing : kBigDumpLoft;
        } else {
            speed = kBigDumpSpeed;
            loft = kBigDumpLoft;
        }
        pPuck->ClearOwner(RT_DUMP);
        const bVector4& at = pPuck->Current().v4Position;
        const bVector3 velocity =
            KeepOutOfGoalMouth(Launch(m_aPassDirection, loft, speed), bVector3(at.x, at.y, at.z), side);
        // Struck above its centre, the puck skims rather than lifts off.
        pPuck->Shoot(velocity, bVector3(0.0f, 0.0f, 0.1f));
        SetDisablePickup(gShotDisablePickupMaxTime, false);
        PostDumped(*this, ET_PUCK_DUMPED, small ? 0 : 1);
        PlayAtPlayer(*this, ET_SE_DUMPRELEASED, small ? 50 : 100);
    }
    EndDumpFrame(*this);
}

void tPlayer::aDumpAlongBoards()
{
    if (CheckTrigger(DumpRow(*this).ReleaseFrame) && HasPuck() && pPuck != nullptr) {
        pPuck->ClearOwner(RT_DUMP);
        const float y = Current().a.v4Position.y * static_cast<float>(SideOf(*this));
        const float speed = y < -kOwnBlueLineY ? kRimSpeedDeep : kRimSpeed;
        pPuck->Shoot(Launch(m_aPassDirection, kRimLoft, speed), bVector3(0.0f, 0.0f, 0.0f));
        SetDisablePickup(gShotDisablePickupMaxTime, false);
        PostDumped(*this, ET_PUCK_DUMPED_ALONG_BOARDS, 0);
        PlayAtPlayer(*this, ET_SE_DUMPRELEASED, 80);
    }
    EndDumpFrame(*this);
}
