// Spectator model files: a small file written byte by byte from the format
// (so the reader and the disc's writer cannot share a mistake), the disc's
// own models, and every field of a damaged file refused with the file named.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Global/src/ai/CrowdManager.h"
#include "host/ee/ee.h"
#include "psx2/src/stadium/CrowdModel.h"
#include "tools/mkdisc/CrowdFiles.h"
#include "tests/common/LittleEndian.h"

namespace {

using testbytes::Bytes;
using testbytes::F32;
using testbytes::U32;

void Put(Bytes& b, size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); }

// The fixture's parts, so that a test can spoil one of them.
struct FixtureLayout {
    uint32_t frames = 2;
    uint32_t listLength = 3;      // m_TotalVertices as stored
    uint32_t positions = 2;       // P
    uint32_t stripVertices = 3;   // n of the one strip
    uint32_t lastIndex = 1;       // the third vertex's position index
    int framesKept = 2;           // frames actually in the file
    bool endMarker = true;
};

// One material header, one strip of three vertices (the first two restart
// the strip), the end marker, one name, then the animation block.
Bytes Fixture(const FixtureLayout& s = FixtureLayout())
{
    Bytes data;
    F32(data, 555.0f);
    for (int i = 0; i < 7; ++i)
        U32(data, 0);
    F32(data, 0.0f);
    U32(data, 0);
    U32(data, s.stripVertices);
    U32(data, 0);
    for (uint32_t v = 0; v < 3; ++v) {
        F32(data, 0.1f * (v + 1));        // S
        F32(data, 0.2f * (v + 1));        // T
        F32(data, 1.0f);                  // Q
        U32(data, 0);
        U32(data, 0x100 + 10 * v);        // R: only the low byte counts
        U32(data, 20 + v);                // G
        U32(data, 30 + v);                // B
        U32(data, 128);
        F32(data, 9.0f);                  // X, Y, Z: not read
        F32(data, 9.0f);
        F32(data, 9.0f);
        U32(data, v < 2 ? 0x8000u : 0u);  // W
    }
    if (s.endMarker) {
        F32(data, 666.0f);
        F32(data, 666.0f);
        F32(data, 666.0f);
        for (int i = 0; i < 5; ++i)
            U32(data, 0);
    }
    Bytes b;
    U32(b, static_cast<uint32_t>(data.size() / 4));
    U32(b, 1);
    b.insert(b.end(), data.begin(), data.end());
    std::string name = "crowd";
    name.resize(40, ' ');
    b.insert(b.end(), name.begin(), name.end());
    U32(b, s.frames);
    U32(b, s.listLength);
    U32(b, 0xDEAD);
    U32(b, 0xBEEF);
    U32(b, s.positions);
    U32(b, 1);
    U32(b, 0);
    U32(b, s.lastIndex);
    // Frames: (x, y, z) per position; frame f moves the first position.
    for (int f = 0; f < s.framesKept; ++f) {
        const int8_t p[6] = {static_cast<int8_t>(-5 - f), 3, 40, 7, -9, static_cast<int8_t>(-50 - f)};
        b.insert(b.end(), reinterpret_cast<const uint8_t*>(p), reinterpret_cast<const uint8_t*>(p) + 6);
    }
    return b;
}

bool LoadBase(CrowdModel& m, const Bytes& b, const char* name = "models\\h_boo1.bin")
{
    return m.LoadBaseModel(b.data(), static_cast<int>(b.size()), name);
}

class CrowdModelTest : public ::testing::Test {
protected:
    void SetUp() override { eeSetWarningsQuiet(true); }
    void TearDown() override { eeSetWarningsQuiet(false); }
};

TEST_F(CrowdModelTest, AHandMadeFileGivesEveryField)
{
    CrowdModel m(2);
    ASSERT_TRUE(LoadBase(m, Fixture()));
    EXPECT_EQ(m.m_NumStrips, 1u);
    EXPECT_EQ(m.m_TotalVertices, 3u);
    EXPECT_EQ(m.m_NumVerticesInVertList, 2u);
    EXPECT_EQ(m.m_SizeOfAnimFrame, 16u);    // 3P = 6 bytes, padded
    EXPECT_EQ(m.m_NumVerts[0], 3u);
    EXPECT_EQ(m.m_CumulativeNumVerts[0], 0u);
    EXPECT_EQ(m.m_RGBStripOffset[0], 0u);
    // Colours: the low bytes of R, G and B, then zeros to 16 bytes.
    const uint8_t rgb[16] = {0, 20, 30, 10, 21, 31, 20, 22, 32, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(m.GetRGBValues(0), rgb, 16), 0);
    // S, T, Q as they were, the position index with the restart bit.
    const uint32_t* stq = m.GetSTQArray(0);
    float s2;
    std::memcpy(&s2, &stq[8], 4);
    EXPECT_FLOAT_EQ(s2, 0.3f);
    EXPECT_EQ(stq[3], 1u | 0x8000u);
    EXPECT_EQ(stq[7], 0u | 0x8000u);
    EXPECT_EQ(stq[11], 1u);
    // Frames, each in its padded slot.
    ASSERT_TRUE(m.HasAnim(0));
    EXPECT_EQ(m.m_NumFrames[0], 2u);
    EXPECT_EQ(m.GetAnimVerticies(0, 1)[0], -6);
    EXPECT_EQ(m.GetAnimVerticies(0, 1)[5], -51);
    EXPECT_EQ(m.GetAnimVerticies(0, 1) - m.GetAnimVerticies(0, 0), 16);
    // The largest |x| or |y|, and |z|, of every frame.
    EXPECT_EQ(m.m_MaxWidth, 9u);
    EXPECT_EQ(m.m_MaxHeight, 51u);
    EXPECT_FALSE(m.HasAnim(1));

    // A later file: only its frames are taken.
    FixtureLayout later;
    later.frames = later.framesKept = 3;
    const Bytes b = Fixture(later);
    ASSERT_TRUE(m.LoadAndPrepAnimFile(1, b.data(), static_cast<int>(b.size()), "models\\h_boo2.bin"));
    EXPECT_EQ(m.m_NumFrames[1], 3u);
    EXPECT_EQ(m.GetAnimVerticies(1, 2)[0], -7);
    EXPECT_EQ(m.m_MaxHeight, 52u);
}

TEST_F(CrowdModelTest, EveryFieldOfAFirstFileIsChecked)
{
    struct Case {
        const char* what;
        FixtureLayout layout;
        size_t cut;   // bytes cut from the end
    };
    std::vector<Case> cases;
    auto add = [&](const char* what, auto change, size_t cut = 0) {
        FixtureLayout s;
        change(s);
        cases.push_back({what, s, cut});
    };
    add("no frames", [](FixtureLayout& s) { s.frames = s.framesKept = 0; });
    add("no positions", [](FixtureLayout& s) { s.positions = 0; });
    add("more positions than one upload carries", [](FixtureLayout& s) { s.positions = 256; });
    add("a list shorter than the strips' vertices", [](FixtureLayout& s) { s.listLength = 2; });
    add("a list longer than the strips' vertices", [](FixtureLayout& s) { s.listLength = 4; });
    add("an index past the positions", [](FixtureLayout& s) { s.lastIndex = 2; });
    add("an index far past the positions", [](FixtureLayout& s) { s.lastIndex = 0xFFFFFFFFu; });
    add("a strip of no vertices", [](FixtureLayout& s) { s.stripVertices = 0; });
    add("a strip longer than its data", [](FixtureLayout& s) { s.stripVertices = 4; });
    add("a strip too long for the strip buffers", [](FixtureLayout& s) { s.stripVertices = 1000; });
    add("fewer frames than counted", [](FixtureLayout& s) { s.framesKept = 1; });
    add("a frame count past any file", [](FixtureLayout& s) { s.frames = 0x80000000u; });
    add("no end marker", [](FixtureLayout& s) { s.endMarker = false; });
    add("the last frame cut", [](FixtureLayout&) {}, 1);
    for (const Case& c : cases) {
        Bytes b = Fixture(c.layout);
        b.resize(b.size() - c.cut);
        CrowdModel m(2);
        EXPECT_FALSE(LoadBase(m, b)) << c.what;
        EXPECT_FALSE(m.HasStrips()) << c.what;
        EXPECT_FALSE(m.HasAnim(0)) << c.what;
        EXPECT_EQ(m.m_NumFrames[0], 0u) << c.what;
    }
    // The header itself: cut, a negative material count, the block beyond
    // the end.
    const Bytes good = Fixture();
    for (size_t size : {size_t(0), size_t(4), size_t(7), good.size() - 6 - 12 - 20 - 1}) {
        CrowdModel m(2);
        EXPECT_FALSE(m.LoadBaseModel(good.data(), static_cast<int>(size), "cut.bin")) << size;
    }
    Bytes negative = good;
    Put(negative, 4, 0xFFFFFFFFu);
    Bytes huge = good;
    Put(huge, 0, 0x7FFFFFFFu);
    for (const Bytes* b : {&negative, &huge}) {
        CrowdModel m(2);
        EXPECT_FALSE(LoadBase(m, *b));
    }
}

TEST_F(CrowdModelTest, ALaterFileMustMatchTheFirst)
{
    struct Case {
        const char* what;
        FixtureLayout layout;
    };
    FixtureLayout longer, wider, cut, none;
    longer.listLength = 4;
    wider.positions = 3;
    cut.frames = 5;
    none.frames = none.framesKept = 0;
    const Case cases[] = {{"a vertex-index list of another length", longer},
                          {"frames of more positions", wider},
                          {"frames past the end", cut},
                          {"no frames", none}};
    CrowdModel m(3);
    ASSERT_TRUE(LoadBase(m, Fixture()));
    for (const Case& c : cases) {
        const Bytes b = Fixture(c.layout);
        EXPECT_FALSE(m.LoadAndPrepAnimFile(1, b.data(), static_cast<int>(b.size()), "later.bin")) << c.what;
        EXPECT_FALSE(m.HasAnim(1)) << c.what;
        EXPECT_EQ(m.m_NumFrames[1], 0u) << c.what;
    }
    // The refused animation is left out; the others stay.
    const Bytes good = Fixture();
    EXPECT_TRUE(m.LoadAndPrepAnimFile(2, good.data(), static_cast<int>(good.size()), "later.bin"));
    EXPECT_TRUE(m.HasAnim(0));
    EXPECT_TRUE(m.HasAnim(2));
    // Without an accepted first file no later one is taken.
    CrowdModel empty(2);
    EXPECT_FALSE(empty.LoadAndPrepAnimFile(1, good.data(), static_cast<int>(good.size()), "later.bin"));
}

TEST_F(CrowdModelTest, ARefusedFileIsNamed)
{
    eeSetWarningsQuiet(false);
    FixtureLayout bad;
    bad.lastIndex = 7;
    CrowdModel m(2);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(LoadBase(m, Fixture(bad), "models\\l_chr2.bin"));
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("models\\l_chr2.bin"), std::string::npos) << said;
}

TEST_F(CrowdModelTest, TheDiscModelsLoadAtBothLevels)
{
    for (bool high : {true, false}) {
        CrowdModel m(NUM_CROWD_ANIMS);
        const Bytes first = CrowdModelFile(high, 0);
        ASSERT_TRUE(LoadBase(m, first)) << high;
        for (unsigned a = 1; a < NUM_CROWD_ANIMS; ++a) {
            const Bytes b = CrowdModelFile(high, a);
            ASSERT_TRUE(m.LoadAndPrepAnimFile(a, b.data(), static_cast<int>(b.size()), "disc.bin")) << a;
            EXPECT_EQ(m.m_NumFrames[a], CrowdModelFrames(a));
        }
        EXPECT_EQ(m.m_NumVerticesInVertList, CrowdModelPositions(high));
        EXPECT_EQ(m.m_NumStrips, high ? 2u : 1u);
        // A seated figure about 1.4 m tall and under a metre across.
        EXPECT_GT(m.m_MaxHeight, 60u);
        EXPECT_LT(m.m_MaxHeight, 127u);
        EXPECT_LT(m.m_MaxWidth, 50u);
        EXPECT_LE(m.m_MaxStripVerts, CrowdStripCapacity(CrowdModelPositions(true)));
    }
}

// Seat angles in degrees become the game's 16-bit turns, wrapped once into
// a turn; a damaged file's angle (no number, or many turns) still gives one.
TEST(CrowdSeatAngleTest, DegreesBecomeTurns)
{
    const struct {
        float degrees;
        unsigned short turn;
    } cases[] = {
        {0.0f, 0},
        {90.0f, static_cast<unsigned short>(static_cast<int>(10430.4f * 90.0f / 57.11385f))},
        {-90.0f, static_cast<unsigned short>(static_cast<int>(10430.4f * 270.0f / 57.11385f))},
        {450.0f, static_cast<unsigned short>(static_cast<int>(10430.4f * 90.0f / 57.11385f))},
        {360.0f * 1000.0f + 90.0f, static_cast<unsigned short>(static_cast<int>(10430.4f * 90.0f / 57.11385f))},
        {std::nanf(""), 0},
        {INFINITY, 0},
        {-1.0e30f, static_cast<unsigned short>(static_cast<int>(10430.4f * (std::fmod(-1.0e30f, 360.0f) + 360.0f) / 57.11385f))},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CrowdSeatAngle(c.degrees), c.turn) << c.degrees;
}

} // namespace
