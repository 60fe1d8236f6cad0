#include "psx2/src/stadium/Scratches.h"

#include <initializer_list>

PlayerScratchData scratchDataHOME[NUM_SCRATCH_PLAYERS] = {};
PlayerScratchData scratchDataAWAY[NUM_SCRATCH_PLAYERS] = {};

void Scratches::Initialize()
{
    for (int k = 0; k < NUM_SCRATCH_PLAYERS; ++k)
        for (PlayerScratchData* data : {&scratchDataHOME[k], &scratchDataAWAY[k]})
            data->pStripCurrent[SS_LEFT] = data->pStripCurrent[SS_RIGHT] = nullptr;
}

// The lines belong to the factory, which lives for the whole run.
void Scratches::Destroy() {}

void Scratches::Update(float) {}
void Scratches::Render() {}
