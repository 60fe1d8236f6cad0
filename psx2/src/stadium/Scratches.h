// The lines skates cut into the ice: which line each player's skates are
// drawing, reset for every match.
#pragma once

class scratchStrip;

enum ScratchStripSide : int {
    SS_LEFT = 0,
    SS_RIGHT = 1,
};

// One player slot's skates.
struct PlayerScratchData {
    scratchStrip* pStripCurrent[2];  // by ScratchStripSide; null: not drawing
    int nUpdateCount;                // updates since the last point
    int nPointCount[2];              // points added per side
};

constexpr int NUM_SCRATCH_PLAYERS = 6;
extern PlayerScratchData scratchDataHOME[NUM_SCRATCH_PLAYERS];
extern PlayerScratchData scratchDataAWAY[NUM_SCRATCH_PLAYERS];

class Scratches {
public:
    // No skate is drawing a line: the last match's lines are not carried on.
    static void Initialize();
    static void Destroy();
    // Each frame from the transparent-rest task, update first.
    static void Update(float dt);
    static void Render();
};
