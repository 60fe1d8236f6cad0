// The rigid-model programs against the plain formulas, one float operation
// at a time in the vector unit's order: random models (scaled and turned by
// the object matrix, lit by random lights, partly outside the view and cut
// by the near face) must come out with every word of every vertex the same.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "host/vu1/Vu1Programs.h"
#include "host/vu1/Vu1Vertex.h"
#include "tests/host/vu1/dma_support.h"
#include "tests/host/vu1/RigidInputs.h"

using namespace dmatest;

namespace {

// Every third model is put near the end of data memory, so that its
// vertices wrap past it and on from quadword 0.
uint32_t gTop = 0x40;
constexpr uint32_t kCount = 60;

struct Matrix {
    float m[4][4];
};

Matrix ReadMatrix(const std::vector<uint32_t>& input, uint32_t quadword)
{
    Matrix out;
    std::memcpy(out.m, &input[4 * quadword], sizeof out.m);
    return out;
}

float FloatAt(const std::vector<uint32_t>& input, uint32_t quadword, int word)
{
    return vu1BitsFloat(input[4 * quadword + static_cast<uint32_t>(word)]);
}

void Transform(float out[4], const float in[4], const Matrix& m)
{
    for (int c = 0; c < 4; ++c) {
        float sum = in[0] * m.m[0][c];
        sum = sum + in[1] * m.m[1][c];
        sum = sum + in[2] * m.m[2][c];
        out[c] = sum + in[3] * m.m[3][c];
    }
}

uint32_t Channel(float value)
{
    if (!(value > 0.0f))
        return 0;
    return value >= 255.0f ? 255u : static_cast<uint32_t>(value);
}

enum Program { UNLIT, AMBIENT, LIT, ENVIRONMENT };

// The twelve words vertex i is rewritten to, from the program's input.
std::vector<uint32_t> Expected(Program program, const std::vector<uint32_t>& input, uint32_t i, bool draws)
{
    const Matrix object = ReadMatrix(input, 4), screen = ReadMatrix(input, 8);
    const Matrix lights = ReadMatrix(input, 12), colours = ReadMatrix(input, 15);
    const uint32_t at = 0x29 + 3 * i;
    const uint32_t* stq = &input[4 * at];
    const float local[4] = {FloatAt(input, at + 2, 0), FloatAt(input, at + 2, 1), FloatAt(input, at + 2, 2), 1.0f};
    float world[4], onScreen[4];
    Transform(world, local, object);
    Transform(onScreen, world, screen);
    float s = vu1BitsFloat(stq[0]), t = vu1BitsFloat(stq[1]), q = vu1BitsFloat(stq[2]);
    const float base[3] = {float(stq[0] & 0xFF), float(stq[1] & 0xFF), float(stq[2] & 0xFF)};
    float rgb[3] = {};
    const float slot[3] = {FloatAt(input, at + 1, 0), FloatAt(input, at + 1, 1), FloatAt(input, at + 1, 2)};
    float n[3];
    for (int c = 0; c < 3; ++c)
        n[c] = slot[0] * object.m[0][c] + slot[1] * object.m[1][c] + slot[2] * object.m[2][c];
    const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (length > 0.0f)
        for (float& c : n)
            c /= length;
    for (int c = 0; c < 3; ++c) {
        switch (program) {
        case UNLIT: case ENVIRONMENT: rgb[c] = base[c]; break;
        case AMBIENT: rgb[c] = slot[c] * FloatAt(input, 0x25, c); break;
        case LIT: {
            float light = colours.m[3][c];
            for (int l = 0; l < 3; ++l) {
                const float d = n[0] * lights.m[l][0] + n[1] * lights.m[l][1] + n[2] * lights.m[l][2];
                if (d > 0.0f)
                    light = light + d * colours.m[l][c];
            }
            rgb[c] = base[c] * light * FloatAt(input, 0x25, c);
            break;
        }
        }
    }
    if (program == ENVIRONMENT) {
        const float* e = lights.m[0];
        const float ne = n[0] * e[0] + n[1] * e[1] + n[2] * e[2];
        s = 0.5f + 0.5f * (2.0f * ne * n[0] - e[0]);
        t = 0.5f - 0.5f * (2.0f * ne * n[2] - e[2]);
        q = 1.0f;
    }
    const float w = onScreen[3] != 0.0f ? 1.0f / onScreen[3] : 0.0f;
    const float z = onScreen[2] * w;
    return {vu1FloatBits(s * w),
            vu1FloatBits(t * w),
            vu1FloatBits(q * w),
            0,
            Channel(rgb[0]),
            Channel(rgb[1]),
            Channel(rgb[2]),
            Channel(float(stq[3] & 0xFF)),
            vu1ToFixed4(onScreen[0] * w) & 0xFFFF,
            vu1ToFixed4(onScreen[1] * w) & 0xFFFF,
            z > 0.0f ? vu1ToFixed4(z) & 0x0FFFFFF0u : 0u,
            draws ? 0u : VU1_NO_DRAWING};
}

// Whether each vertex's clip-space position lies in the cube.
std::vector<bool> InsideCube(const std::vector<uint32_t>& input)
{
    const Matrix clip = ReadMatrix(input, 0), object = ReadMatrix(input, 4);
    std::vector<bool> inside;
    for (uint32_t i = 0; i < kCount; ++i) {
        const uint32_t at = 0x29 + 3 * i;
        const float local[4] = {FloatAt(input, at + 2, 0), FloatAt(input, at + 2, 1), FloatAt(input, at + 2, 2),
                                1.0f};
        float world[4], c[4];
        Transform(world, local, object);
        Transform(c, world, clip);
        inside.push_back(vu1ClipOutcode(c) == 0);
    }
    return inside;
}

class RigidProgramTest : public RecordingTest, public ::testing::WithParamInterface<Program> {
protected:
    void SetUp() override
    {
        RecordingTest::SetUp();
        vu1Reset();
    }
};

const char* const kNames[] = {VU1_SOLID_PROGRAM, VU1_SOLIDAMB_PROGRAM, VU1_SOLIDLIT_PROGRAM,
                              VU1_SOLIDENV_PROGRAM};

// Model `model`'s place in data memory: mostly in the middle, every third
// wrapping past the end and on from quadword 0, every sixth (from the
// second) ending on the last quadword, so that its last few vertices have
// no eight vertices' room after them.
uint32_t PlaceModel(int model)
{
    if (model % 3 == 2)
        return VU1_DATA_QUADWORDS - 0x29 - 3 * kCount / 2;
    return model % 6 == 1 ? VU1_DATA_QUADWORDS - 0x29 - 3 * kCount : 0x40;
}

// A random model at gTop: a turned, scaled and moved object, random
// lights, an ambient multiplier other than 1, vertices mostly in view,
// some beside it and some across the near face (`near`: most across it).
// Returns the program's input as uploaded.
std::vector<uint32_t> UploadRandomModel(std::mt19937& random, bool near = false)
{
    auto uniform = [&random](float lo, float hi) {
        return lo + (hi - lo) * static_cast<float>(random() >> 8) / 16777216.0f;
    };
    float lights[7][4];
    for (auto& row : lights)
        for (float& c : row)
            c = uniform(-1.0f, 1.5f);
    UploadRigidInputs(gTop, uniform(50.0f, 300.0f), lights, kCount, 0x5C);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            vu1Float(gTop + 4 + static_cast<uint32_t>(r))[c] = r == 3 ? (c == 3 ? 1.0f : uniform(-2, 2))
                                                                      : uniform(-1.5f, 1.5f);
    for (int c = 0; c < 4; ++c)
        vu1Float(gTop + 0x25)[c] = uniform(0.5f, 2.0f);
    for (uint32_t i = 0; i < kCount; ++i) {
        const uint32_t at = gTop + 0x29 + 3 * i;
        uint32_t* stq = vu1Word(at);
        for (int c = 0; c < 3; ++c)
            stq[c] = (vu1FloatBits(uniform(0.0f, 4.0f)) & ~0xFFu) | (random() & 0xFF);
        stq[3] = random() & 0xFF;
        float* normal = vu1Float(at + 1);
        for (int c = 0; c < 4; ++c)
            normal[c] = i % 17 == 5 ? 0.0f : uniform(-1.0f, 1.0f);   // now and then no normal at all
        float* xyz = vu1Float(at + 2);
        xyz[0] = uniform(-12.0f, 12.0f);
        xyz[1] = uniform(-12.0f, 12.0f);
        xyz[2] = near ? uniform(-6.0f, 6.0f) : uniform(-3.0f, 60.0f);
        vu1Word(at + 2)[3] = (i < 2 || random() % 10 == 0) ? VU1_NO_DRAWING : 0u;
    }
    std::vector<uint32_t> input;
    for (uint32_t q = 0; q < 0x29 + 3 * kCount; ++q)
        input.insert(input.end(), vu1Word(gTop + q), vu1Word(gTop + q) + 4);
    return input;
}

void Restore(const std::vector<uint32_t>& input)
{
    for (uint32_t q = 0; q < 0x29 + 3 * kCount; ++q)
        std::memcpy(vu1Word(gTop + q), &input[4 * q], 16);
}

TEST_P(RigidProgramTest, EveryVertexWordIsThePlainFormulas)
{
    const Program program = GetParam();
    Vu1ProgramBlock block = vu1MakeProgramBlock(kNames[program]);
    ASSERT_TRUE(vu1LoadMicrocode(0, &block.magic, 4));
    std::mt19937 random(1234 + program);
    for (int model = 0; model < 20; ++model) {
        gTop = PlaceModel(model);
        const std::vector<uint32_t> input = UploadRandomModel(random);
        const std::vector<bool> inside = InsideCube(input);
        // The program's SSE2 build and (where the processor has it) its
        // AVX2 build.
        for (const bool avx2 : {false, true}) {
            Restore(input);
            vu1AllowAvx2(avx2);
            ASSERT_TRUE(vu1Run(0, gTop, 0));
            vu1AllowAvx2(true);
            for (uint32_t i = 0; i < kCount; ++i) {
                const bool noDrawing = input[4 * (0x29 + 3 * i + 2) + 3] & VU1_NO_DRAWING;
                const bool draws = !noDrawing && inside[i] && (i < 1 || inside[i - 1]) && (i < 2 || inside[i - 2]);
                const std::vector<uint32_t> expected = Expected(program, input, i, draws);
                std::vector<uint32_t> out;
                for (uint32_t q = 0; q < 3; ++q)
                    out.insert(out.end(), vu1Word(gTop + 0x29 + 3 * i + q), vu1Word(gTop + 0x29 + 3 * i + q) + 4);
                ASSERT_EQ(out, expected)
                    << "model " << model << ", vertex " << i << ", AVX2 " << avx2;
            }
        }
    }
}

// The AVX2 build works a strip eight vertices at a time and keeps their
// records apart from the one-vertex walk: the packets it sends (the strip,
// and the triangles cut from those crossing the cube, whose corners may
// come from the eight before) must be the SSE2 build's word for word, for
// models seen from far and from so close that most triangles are cut.
TEST_P(RigidProgramTest, BothBuildsSendTheSamePackets)
{
    const Program program = GetParam();
    Vu1ProgramBlock block = vu1MakeProgramBlock(kNames[program]);
    ASSERT_TRUE(vu1LoadMicrocode(0, &block.magic, 4));
    std::mt19937 random(4321 + program);
    size_t cutPackets = 0;
    for (int model = 0; model < 24; ++model) {
        gTop = PlaceModel(model);
        const std::vector<uint32_t> input = UploadRandomModel(random, model % 2 == 1);
        std::vector<GifCall> sent[2];
        for (const bool avx2 : {false, true}) {
            Restore(input);
            gifCalls().clear();
            vu1AllowAvx2(avx2);
            ASSERT_TRUE(vu1Run(0, gTop, 0));
            vu1AllowAvx2(true);
            sent[avx2] = gifCalls();
        }
        ASSERT_EQ(sent[0].size(), sent[1].size()) << "model " << model;
        for (size_t c = 0; c < sent[0].size(); ++c)
            ASSERT_EQ(sent[0][c].qwords, sent[1][c].qwords) << "model " << model << ", packet " << c;
        cutPackets += sent[0].size() > 1;
    }
    // The close models do cut triangles.
    EXPECT_GE(cutPackets, 10u);
}

INSTANTIATE_TEST_SUITE_P(Programs, RigidProgramTest, ::testing::Values(UNLIT, AMBIENT, LIT, ENVIRONMENT));


// The register form of one vertex at the edges of its conversions: colour
// channels below 0, NaN, fractions, 255 and beyond; a w of 0.
TEST(Vu1WriteVertex, ChannelsAndDivideAtTheirEdges)
{
    const float nan = std::nanf(""), inf = INFINITY;
    const struct {
        float rgba[4];
        uint32_t expected[4];
    } cases[] = {
        {{0.0f, -0.0f, -5.0f, nan}, {0, 0, 0, 0}},
        {{0.99f, 1.0f, 127.5f, 128.0f}, {0, 1, 127, 128}},
        {{254.99f, 255.0f, 300.0f, inf}, {254, 255, 255, 255}},
        {{-inf, 1e-30f, 2e9f, 64.25f}, {0, 0, 255, 64}},
    };
    for (const auto& c : cases)
        for (float w : {4.0f, 0.0f, -2.0f}) {
            float v[VU1_ATTRIBUTES] = {100.0f, 60.0f, 8.0f, w, 0.5f, 0.25f, 1.0f};
            std::memcpy(v + VU1_RED, c.rgba, sizeof c.rgba);
            uint32_t out[12];
            std::memset(out, 0xEE, sizeof out);
            vu1WriteVertex(out, out + 4, out + 8, v, true, false, Vu1Depth::Fog24);
            const float q = w != 0.0f ? 1.0f / w : 0.0f;
            EXPECT_EQ(out[0], vu1FloatBits(0.5f * q));
            EXPECT_EQ(out[1], vu1FloatBits(0.25f * q));
            EXPECT_EQ(out[2], vu1FloatBits(1.0f * q));
            EXPECT_EQ(out[3], 0u);
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(out[4 + k], c.expected[k]) << "channel " << k << " of " << c.rgba[k];
        }
}

} // namespace
