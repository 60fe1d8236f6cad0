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
