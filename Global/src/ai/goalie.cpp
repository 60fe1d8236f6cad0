#include "Global/src/ai/goalie.h"

#include "Global/src/clock/Clock.h"
#include "Global/src/taskman/TaskMan.h"

float gGInFrontOfNetDistance = 2.5f;
unsigned short gGInFrontOfNetAngle = 4096;
float gOutOfNetRange = 2.5f + 0.25f;
float gBackwardsSkateDistance = 2.5f + 1.5f;
float gfMaxFatigueBonus = 100.0f;
float gFatigueLevelMax = 100.0f;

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
