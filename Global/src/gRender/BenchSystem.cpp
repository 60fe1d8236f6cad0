#include "Global/src/gRender/BenchSystem.h"

unsigned char bBenchVisible[2] = {0, 0};
unsigned char bBenchInitialized = 0;

void BenchSystem::Initialize()
{
    bBenchVisible[0] = bBenchVisible[1] = 1;
    bBenchInitialized = 1;
}

void BenchSystem::Destroy()
{
    bBenchInitialized = 0;
}

void BenchSystem::HideBenchPlayers(int side)
{
    if (side == 0 || side == 1)
        bBenchVisible[side] = 0;
}

void BenchSystem::ShowBenchPlayers(int side)
{
    if (side == 0 || side == 1)
        bBenchVisible[side] = 1;
}

void BenchSystem::RenderBenches() {}
