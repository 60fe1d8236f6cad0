// What the goalie's save, smother and desire files share: where the puck is
// and how it moves, the playing animation's time, his side, live play, the
// match settings he reads, and the small steps they all take.
#pragma once

#include <cstdint>

#include "Global/src/ai/Game.h"
#include "Global/src/ai/Team.h"
#include "Global/src/ai/aipuck.h"
#include "Global/src/ai/goalie.h"
#include "Global/src/ai/net.h"
#include "Global/src/ai/plogic.h"
#include "Global/src/clock/Clock.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/zones/PositionTable.h"

namespace glogic {

using plogic::Planar;

constexpr float kGoalLineY = tNet::GOAL_LINE_Y;
constexpr float kPostX = tNet::POST_X;
constexpr float kFramesPerSecond = 30.0f;
// How far he turns his head after the puck.
constexpr unsigned short kHeadTurnLimit = 0x58E3;
// A save, a smother or a get-up is over when its animation is this far on.
constexpr float kAnimEnd = 0.98f;

inline float AnimT(const tPerson& p) { return p.pAnimations[0] != nullptr ? p.pAnimations[0]->fTvalue : 0.0f; }

inline bVector3 PuckAt(tPuck& puck)
{
    const bVector4& at = puck.Current().v4Position;
    return bVector3(at.x, at.y, at.z);
}

inline bVector3 PuckVelocity(tPuck& puck)
{
    const bVector4& v = puck.Current().v4Velocity;
    return bVector3(v.x, v.y, v.z);
}

inline float PuckSpeed(tPuck& puck) { return puck.Current().rSpeed; }

// His side's attacking direction: +1 up the rink, -1 down it.
// The end of his own net by the rink's sign: 1 at +y, -1 at -y.
inline int OwnEnd(const tPlayer& p) { return -AttackDirection(p); }

// Distance and bearing from a person to the puck, through the position
// table when both have a row in it.
inline bPolar ToPuck(tPerson& p, tPuck& puck)
{
    const bVector3 at = PuckAt(puck);
    return EntryBetween(p.m_VThandle, Planar(p), puck.m_VThandle, bVector2(at.x, at.y));
}

// How fast two rows of the position table close on each other; 0 when
// either has no row.
inline float Closing(int from, int to)
{
    if (pVtab == nullptr || !pVtab->IsRegistered(from) || !pVtab->IsRegistered(to))
        return 0.0f;
    return pVtab->GetClosingSpeedEntry(from, to);
}

// a - b as a signed turn.
inline int16_t Turn(unsigned short a, unsigned short b)
{
    return static_cast<int16_t>(static_cast<unsigned short>(a - b));
}

inline bool GameClockRunning() { return ClockRunning(tGame::pGameClock); }

// The clock runs, a shootout, or a hockey-school lesson: the goalie plays.
inline bool Live()
{
    return GameClockRunning() || tGame::ePlaySubState == PSS_SHOOTOUT ||
           (pTheGame != nullptr && pTheGame->GetGameType() == GT_TUTORIAL);
}

inline const tAdvancedSettings& Advanced()
{
    cDBGame* db = cDBGame::mDBGameInstance;
    return db != nullptr && db->GetGameSettings() != nullptr ? *db->GetAdvancedSettings() : gDefaultAdvancedSettings;
}

inline int SkillLevel()
{
    cDBGame* db = cDBGame::mDBGameInstance;
    return db != nullptr && db->mGameSettings != nullptr ? db->mGameSettings->skillLevel : 0;
}

inline void LookAtPuck(tPlayer& p)
{
    if (pPuck != nullptr)
        p.SetObjectOfInterest(PuckAt(*pPuck), kHeadTurnLimit);
}

inline void EndAction(tPerson& p)
{
    p.m_eCurrentAction = A_NONE;
    p.m_bTurboAction = 0;
}

// Pressure brought up to date, and turbo wanted when he is pressed.
inline void RefreshPressure(tPlayer& p)
{
    if (p.m_fLastPCalc < gfRealTime)
        p.CalcPressure();
    p.SetDesireTurbo(p.m_nPressure < P_MED_DIST);
}

}  // namespace glogic
