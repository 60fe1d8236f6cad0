// Every drawn object rebuilds its combined and clip matrices, and every joint
// of every person blends its rotation each frame: both run thousands of
// times a frame.
#include <benchmark/benchmark.h>

#include "psx2/dadi/inc/DadiMatrixSystem.h"
#include "psx2/dadi/inc/DadiQuaternion.h"

namespace {

// The projection is set once, outside the timing, so the measured work is one new world transform
// and both rebuilds.
void BM_RebuildCTMAndCCM(benchmark::State& state) {
    bMatrix4x4 world = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, 4, 5, 1};
    bMatrix4x4 projection;
    arBuildProjectionMatrix(projection, 12000, 0.857f, 600.0f, 0.5f, 2300.0f, 64511.0f, 0.0f);
    DadiMatrixSystem::SetTransform(ARESTRANSFORMSTATE_PROJECTION, projection);
    for (auto _ : state) {
        // Sliding the world along x gives the rebuilds a changed input instead of the same matrix
        // again.
        world.m41 += 0.001f;
        DadiMatrixSystem::SetTransform(ARESTRANSFORMSTATE_WORLD, world);
        DadiMatrixSystem::RebuildCTM(0);
        DadiMatrixSystem::RebuildCCM(0);
        benchmark::DoNotOptimize(DadiMatrixSystem::arL2outerClip);
    }
}
BENCHMARK(BM_RebuildCTMAndCCM);

void BM_SphereInFrustum(benchmark::State& state) {
    bVector3 centre(1.0f, 2.0f, 10.0f);
    for (auto _ : state) {
        centre.x += 0.001f;
        benchmark::DoNotOptimize(DadiMatrixSystem::IsSphereInFrustum(&centre, 0.5f));
    }
}
BENCHMARK(BM_SphereInFrustum);

// Both inputs have unit length and a dot product of 0.9238795 * 0.7071068, about 0.653, so they
// lie some 49 degrees apart and there is a real arc to blend over.
void BM_QuaternionSlerp(benchmark::State& state) {
    arQUATERNION a{0.9238795f, 0.3826834f, 0.0f, 0.0f};
    arQUATERNION b{0.7071068f, 0.0f, 0.7071068f, 0.0f};
    arQUATERNION out;
    float t = 0.0f;
    for (auto _ : state) {
        // Sweeps t from 0 to about 1 in steps of 0.01, then restarts, so the time averages over
        // the whole arc.
        t = t < 1.0f ? t + 0.01f : 0.0f;
        QuaternionSphericalLinearInterpolate(&out, &a, &b, t);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_QuaternionSlerp);

}  // namespace
