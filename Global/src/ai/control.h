// One human pad of a side, bound to one of the side's players. The side
// makes one per pad it claims and hands it from player to player.
#pragma once

#include <cstdint>

#include "bWare/inc/bVector.h"

class tPlayer;
class tGlobalPad;

// Below this stick radius the stick counts as centred: a resting stick never
// creeps the player along.
extern float RADIUS_DEAD_ZONE;
// A larger jump of the raw radius between two reads is a glitch of the pad,
// not a hand: it is ignored for one read.
extern float MAX_RADIUS_DELTA;

class tController {
public:
    static constexpr int NUM_ACTION_MEMORIES = 4;
    // Seconds an action is remembered after it starts.
    static constexpr float ACTION_MEMORY_TIME = 4.0f;
    enum eActionMemory { AM_POKE_CHECK = 0, AM_BODY_CHECK = 1, AM_DEKE = 2, AM_GUARD_PUCK = 3 };

    explicit tController(int padNumber);

    // The left stick, filtered: radius 0 inside the dead zone (the angle then
    // stays the last one read outside it), the previous radius for one read
    // after a spike, the angle turned into the camera's view. Always true.
    bool GetDirection(bPolar* out);
    // The left stick as it is, turned into the camera's view; true when it
    // is pushed past 16. Touches none of the filter's fields.
    bool GetShotDirection(bPolar* out) const;
    // The pad this controller reads; null when the pad manager has none.
    tGlobalPad* GetPad() const;
    // Button queries through the side's mapping; false without a pad.
    bool IsPressed(int action) const;
    bool JustPressed(int action) const;

    // Whether the pad manager holds a usable pad at nPadNumber.
    bool IsValid() const;
    // The pad's global number, which stands for the user in events and
    // statistics; 8 when the pad is gone.
    int GetUserID() const;
    // Whether the pad's user locked it to one position.
    bool IsLocked() const;

    void RememberAction(eActionMemory which) { nActionMemory[which] += ACTION_MEMORY_TIME; }
    void UpdateActionMemory(float dt);
    void ResetActionMemory();

    // Fields, in declaration order.
    float fLastChangeTime = 0.0f;
    int nSeqState = 0;
    int nPadNumber = 0;
    tPlayer* pPlayer = nullptr;
    int nListIndex = -1;
    float fLastReportedRadius = 0.0f;
    float fPrevRadius = 0.0f;
    unsigned short aLastReportedAngle = 0;
    float nActionMemory[NUM_ACTION_MEMORIES] = {};
};

// What the skater's and the goalie's pad handlers do alike.

// A full push of the stick along either axis.
constexpr float STICK_RANGE = 128.0f;
// Skating backwards a player's body faces half a turn from his travel.
constexpr unsigned short HALF_TURN = 32768;

// The speed the stick asks of him: top speed comes at two thirds of the
// stick's throw, so a hand that does not reach the rim still skates flat out.
float StickSpeed(const tPlayer& p, float radius);
// The carrier's pass button: aimed with the stick, or along his body with the
// stick at rest, to whoever stands best in that direction.
void PadPass(tPlayer& p);
// The stick-check button while his own pass is still on its way to a computer
// team-mate taking it: that receiver one-times it. False, doing nothing, when
// there is no such pass.
bool PadOrderOneTimer(tPlayer& p);
// The check buttons: a lunge or a poke at the opponent in reach.
void PadBodyCheck(tPlayer& p);
void PadPokeCheck(tPlayer& p);
// The machine a pad-driven player runs in the play sub-state: skating,
// forwards or backwards, with his head on the play (the machine is set only
// when canSkate), or the faceoff with its buttons. False in any other
// sub-state: he does nothing this frame. *skating, when asked for, tells
// which it was.
bool PadMachineForSubState(tPlayer& p, bool canSkate, bool* skating = nullptr);
