// The lit rigid-model VU1 program on its own (the GS replaced by a sink
// that drops the packets): a full packet of 62 vertices wholly in view, the
// same strip with its normals turning from vertex to vertex as a round
// model's do (each light faced by some vertices and not by others), and
// the strip seen so close that the near face cuts every triangle.
#include <benchmark/benchmark.h>

#include <cstring>

#include "host/dma/Dma.h"
#include "host/dma/GifPath.h"
#include "host/vu1/Vu1.h"
#include "host/vu1/Vu1Programs.h"
#include "host/vu1/Vu1Vertex.h"
#include "tests/host/vu1/RigidInputs.h"

namespace {

constexpr uint32_t kTop = 0;
constexpr int kVertices = 62;

void Drop(const void*, int, int) {}

// View space is world space; the clip cube's near face at depth 1. The
// strip runs along x at depth `depth` with its far side 4 deeper.
void Upload(float depth, bool round)
{
    const float lights[7][4] = {{0, 0, -1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {1, 1, 1, 0},
                                {1, 1, 1, 0},  {1, 1, 1, 0}, {0.5f, 0.5f, 0.5f, 0}};
    UploadRigidInputs(kTop, 200.0f, lights, kVertices, 0x5C);
    for (int i = 0; i < kVertices; ++i) {
        const uint32_t at = kTop + 0x29 + 3 * static_cast<uint32_t>(i);
        uint32_t* stq = vu1Word(at);
        stq[0] = (vu1FloatBits(static_cast<float>(i / 2) / 30.0f) & ~0xFFu) | 0x80u;
        stq[1] = (vu1FloatBits(static_cast<float>(i % 2)) & ~0xFFu) | 0x80u;
        stq[2] = (vu1FloatBits(1.0f) & ~0xFFu) | 0x80u;
        stq[3] = 0x80;
        float* normal = vu1Float(at + 1);
        normal[0] = 0, normal[1] = 0.6f, normal[2] = -0.8f, normal[3] = 0;
        if (round) {
            // A fixed scatter of directions: no light's side is foretold
            // by the vertex before.
            const uint32_t h = static_cast<uint32_t>(i) * 2654435761u;
            normal[0] = static_cast<float>(h >> 24) / 128.0f - 1.0f;
            normal[1] = static_cast<float>(h >> 16 & 0xFF) / 128.0f - 1.0f;
            normal[2] = static_cast<float>(h >> 8 & 0xFF) / 128.0f - 1.0f;
        }
        float* xyz = vu1Float(at + 2);
        xyz[0] = static_cast<float>(i / 2) * 0.1f - 1.5f;
        xyz[1] = 0.5f;
        xyz[2] = depth + static_cast<float>(i % 2) * 4.0f;
        vu1Word(at + 2)[3] = i < 2 ? 0x8000u : 0u;
    }
}

void RunProgram(benchmark::State& state, float depth, bool round = false)
{
    dmaReset();
    vu1Reset();
    GifSink previous = gifPathSetSink(Drop);
    Vu1ProgramBlock block = vu1MakeProgramBlock(VU1_SOLIDLIT_PROGRAM);
    if (!vu1LoadMicrocode(0, &block.magic, 4)) {
        state.SkipWithError("no lit program");
        return;
    }
    // The program rewrites the vertices in place: each run starts from a
    // copy of the input (a 3 KB copy, small beside the program).
    Upload(depth, round);
    constexpr uint32_t kQuadwords = 0x29 + 3 * kVertices;
    static uint32_t input[kQuadwords * 4];
    std::memcpy(input, vu1Word(kTop), sizeof input);
    for (auto _ : state) {
        std::memcpy(vu1Word(kTop), input, sizeof input);
        vu1Run(0, kTop, 0);
    }
    state.counters["vertices/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kVertices, benchmark::Counter::kIsRate);
    gifPathSetSink(previous);
    vu1Reset();
}

void BM_RigidProgramInView(benchmark::State& state) { RunProgram(state, 5.0f); }
void BM_RigidProgramRoundInView(benchmark::State& state) { RunProgram(state, 5.0f, true); }
// Depth -2 to 2: every triangle crosses the near face.
void BM_RigidProgramCutByTheNearFace(benchmark::State& state) { RunProgram(state, -2.0f); }

BENCHMARK(BM_RigidProgramInView);
BENCHMARK(BM_RigidProgramRoundInView);
BENCHMARK(BM_RigidProgramCutByTheNearFace);

} // namespace
