/*
 * Seats spare players on a fixed row of places beside the rink and lets them go again.
 * AddPlayerToBench stops a player, takes him out of the physics engine and marks him as a bench
 * figure; RemovePlayerFromBench clears the marks and connects him again. The sitting and standing
 * counts go by the state machine a seated player is in. ClearBench empties the row and resets both
 * counts in one go, leaving the physics connections as they are.
 */
#include "Global/src/ai/Bench.h"

#include "Global/src/ai/player.h"
#include "Global/src/clock/Clock.h"
#include "Global/src/taskman/TaskMan.h"

namespace {
constexpr float SEAT_X = 13.15f;
constexpr float FIRST_SEAT_Y = 0.75f;
constexpr float SEAT_SPACING = 1.2f;
constexpr float AMBIENT_DELAY = 3.0f;
constexpr unsigned short FACING_THE_ICE = 0x8000;
}  // namespace

tBench::tBench(int direction)
{
    for (int i = 0; i < NUM_SEATS; ++i) {
        seat[i].x = SEAT_X;
        // Steps of 1.2 from 0.75: the home seats lie at y -0.75, -1.95 and -3.15, the away seats
        // at 3.15, 1.95 and 0.75.
        seat[i].y = direction == -1 ? -(FIRST_SEAT_Y + SEAT_SPACING * i)
                                    : FIRST_SEAT_Y + SEAT_SPACING * (NUM_SEATS - 1 - i);
    }
    pDisableStandAmbient = new tClock(0.0f, AMBIENT_DELAY, 1.0f, nTS_INGAME, nullptr, false);
    pDisableSitAmbient = new tClock(0.0f, AMBIENT_DELAY, 1.0f, nTS_INGAME, nullptr, false);
    pDisableStandAmbient->Start();
    pDisableSitAmbient->Start();
}

tBench::~tBench()
{
    delete pDisableStandAmbient;
    delete pDisableSitAmbient;
}

void tBench::AddPlayerToBench(tPlayer* player)
{
    if (player == nullptr)
        return;
    int free = -1;
    for (int i = 0; i < NUM_SEATS && free < 0; ++i)
        if (sitter[i] == nullptr)
            free = i;
    if (free < 0)
        return;
    sitter[free] = player;
    player->Teleport(bVector3{seat[free].x, seat[free].y, 0.0f});
    player->m_eCurrentAction = A_NONE;
    player->m_bTurboAction = 0;
    player->m_eCurrentDesire = D_BENCH_GUY;
    player->m_eCurrentStateMachine = SM_BENCH_SITTING;
    player->SetVelocity(bVector3{0.0f, 0.0f, 0.0f});
    player->m_fDesiredSpeed = 0.0f;
    player->m_aDesiredBodyDirection = FACING_THE_ICE;
    player->SetOrientationT0(FACING_THE_ICE);
    player->SetOrientationT1(FACING_THE_ICE);
    player->m_ePosition = pNoPosition;
    player->DisconnectFromPhysicsEngine();
    player->bIsBenchGuy = 1;
    ++numGuysSitting;
}

void tBench::RemovePlayerFromBench(tPlayer* player)
{
    for (tPlayer*& s : sitter) {
        if (s != player || player == nullptr)
            continue;
        s = nullptr;
        player->m_eCurrentDesire &= ~D_BENCH_GUY;
        player->ConnectToPhysicsEngine();
        player->bIsBenchGuy = 0;
        // His present state machine tells which count he is in, so this call belongs before he is
        // given a new state.
        if (player->m_eCurrentStateMachine == SM_BENCH_SITTING)
            --numGuysSitting;
        else if (player->m_eCurrentStateMachine == SM_BENCH_STANDING)
            --numGuysStanding;
        return;
    }
}

void tBench::ClearBench()
{
    for (tPlayer*& s : sitter) {
        if (s == nullptr)
            continue;
        s->m_eCurrentDesire &= ~D_BENCH_GUY;
        s->bIsBenchGuy = 0;
        s = nullptr;
    }
    numGuysSitting = 0;
    numGuysStanding = 0;
}
