#include "Global/src/ai/goalie.h"

#include <cstdint>
#include <cstdlib>

#include "Global/src/ai/Team.h"
#include "Global/src/clock/Clock.h"
#include "Global/src/taskman/TaskMan.h"

float gGInFrontOfNetDistance = 2.5f;
unsigned short gGInFrontOfNetAngle = 4096;
float gOutOfNetRange = 2.5f + 0.25f;
float gBackwardsSkateDistance = 2.5f + 1.5f;
float gfMaxFatigueBonus = 100.0f;
float gFatigueLevelMax = 100.0f;
unsigned short gGoalieFacingClampAngle = 8192;

tGoalie::tGoalie(int side, int rosterIndex, int index) : tPlayer(GOALIE, side, rosterIndex, index)
{
    m_ePosition = pGoal;
    m_fFatigueMeter = gfMaxFatigueBonus;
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
}

tGoalie::~tGoalie()
{
    delete[] m_v4SaveCollisionSpheres;
    delete m_pSaveDelayClock;
    delete m_pLastSaveClock;
    delete m_pSideStepRepeatClock;
    delete m_pForwardStepRepeatClock;
}

void tGoalie::TurnBodyToDesired(float dt)
{
    tPlayer::TurnBodyToDesired(dt);
}

bool tGoalie::CanPickupPuck()
{
    return tPlayer::CanPickupPuck();
}

void tGoalie::InitiateOnIceLogic()
{
    tPlayer::InitiateOnIceLogic();
}

void tGoalie::PreThink()
{
    tPlayer::PreThink();
}

void tGoalie::SetGuardCornerSavePosition() {}
void tGoalie::SetDefaultSavePosition(bool) {}
bool tGoalie::ShouldSave() { return false; }

// The goalie does not read shots yet: standing in position is all the
// cover he gives, he picks no save, tires by nothing and leaves the
// shooter's aim where it is.
bool tGoalie::CanRecoverForSave(const bVector3*, const bVector3*) { return m_bInPositionForSave; }
const tSaveAnimData* tGoalie::ChooseSave(tPlayer*, const bVector3&, float, float) { return nullptr; }
const tSaveAnimData* tGoalie::ChooseButterflySave() { return nullptr; }
int tGoalie::PickSaveAndGoalTargets(tPlayer*, bVector3&, bVector3&, bVector3&, float, bool, tShotType, int)
{
    return 0;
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
