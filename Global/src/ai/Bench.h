// A side's bench: the seats of the spare players beside the rink.
#pragma once

#include "bWare/inc/bVector.h"

class tClock;
class tPlayer;

enum eBenchState {
    BNCH_SITTING = 0,
    BNCH_STANDING = 1,
};

class tBench {
public:
    static constexpr int NUM_SEATS = 3;

    // The home side (direction -1) sits on the -y half of the bench row,
    // the away side on the +y half, seats counted from the centre outwards
    // for the home side and towards the centre for the away side.
    explicit tBench(int direction);
    ~tBench();
    tBench(const tBench&) = delete;
    tBench& operator=(const tBench&) = delete;

    // Seats the player on the first free seat (none free: nothing): he stops,
    // faces the ice, leaves the physics engine and drops his position.
    void AddPlayerToBench(tPlayer* player);
    // Frees his seat, if he has one, and puts him back into the physics.
    void RemovePlayerFromBench(tPlayer* player);
    // Everybody up: all seats free, nobody a bench figure.
    void ClearBench();

    // The bench has no ambient animations of its own to hand out: a seated
    // player keeps his own first sitting animation.
    int GetAnimation(eBenchState) const { return 0; }
    void Update() {}
    void GoalScored(bool) {}

    bVector2 seat[NUM_SEATS];
    tPlayer* sitter[NUM_SEATS] = {};
    int numGuysSitting = 0;
    int numGuysStanding = 0;
    int animDistribution[2][3] = {};
    int numAnimsToDistribute[2] = {};
    int numGuysToDistributeTo[2] = {};
    int lastAmbientStateUsed[3] = {-1, -1, -1};
    int lastAmbientIndex = 0;
    int lastStandAmbientStateUsed = -1;
    int goalAnimations = 0;
    tClock* pDisableStandAmbient = nullptr;
    tClock* pDisableSitAmbient = nullptr;
};
