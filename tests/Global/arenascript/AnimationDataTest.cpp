// The props' key-frame files read in place, damaged ones included, and the
// replay's choice of time between two packets.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Global/src/arenascript/AnimationData.h"
#include "bWare/inc/bMemory.h"
#include "tools/mkdisc/ArenaScriptFiles.h"

namespace {

// Two tracks: "Door" swings a quarter turn about z and slides 1 m in a
// second; "Torch" grows from 0.01 to 1 and never moves.
Bytes AniFile()
{
    const float h = std::sqrt(0.5f);
    return ArenaAniFile({
        {"Door", {{0, 2000, 0, 0}, {1, 3000, 0, 0}}, {{0, 1, 1, 1}}, {{0, 0, 0, 0, 1}, {1, 0, 0, h, h}}},
        {"Torch", {{0, 5000, 5000, 0}}, {{0, 0.01f, 1, 1}, {0.5f, 0.011f, 1, 1}, {1, 1, 1, 1}}, {{0, 0, 0, 0, 1}}},
    });
}

// The offset of the first chunk of that id (its header) in the file.
size_t ChunkAt(const Bytes& file, uint32_t id)
{
    for (size_t i = 0; i + 4 <= file.size(); i += 4) {
        uint32_t v;
        std::memcpy(&v, file.data() + i, 4);
        if (v == id)
            return i;
    }
    return file.size();
}

void Set32(Bytes& file, size_t at, uint32_t v)
{
    std::memcpy(file.data() + at, &v, 4);
}

void Load(cAnimationData& a, const Bytes& file)
{
    void* buffer = bMalloc(static_cast<int>(file.size()), 0);
    std::memcpy(buffer, file.data(), file.size());
    a.Adopt(buffer, static_cast<int>(file.size()));
}

TEST(AnimationData, IndexesTracksAndGivesKeysAtAndBetweenThem)
{
    cAnimationData a;
    Load(a, AniFile());
    EXPECT_EQ(a.m_NumberOfObjects, 2u);
    EXPECT_EQ(a.FindTrack("door"), 0);
    EXPECT_EQ(a.FindTrack("TORCH"), 1);
    EXPECT_EQ(a.FindTrack("banner"), -1);

    struct Case {
        float t, x;
    } cases[] = {{-1.0f, 2000}, {0.0f, 2000}, {0.25f, 2250}, {1.0f, 3000}, {7.0f, 3000}};
    for (const Case& c : cases) {
        tExportedVector v = {};
        a.GetKeyVector3(&v, a.m_pPosKeys, c.t, 0, 2);
        EXPECT_FLOAT_EQ(v.x, c.x) << c.t;
    }
}

TEST(AnimationData, TheRestPoseIsTheIdentityAndTheTrackCarriesFromIt)
{
    cAnimationData a;
    Load(a, AniFile());
    bool hidden = true;
    const bMatrix4x4 rest = a.GetMatrix(0, 0.0f, hidden);
    EXPECT_FALSE(hidden);
    const float id[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR((&rest.m11)[i], id[i], 1e-6f) << i;

    const bMatrix4x4 end = a.GetMatrix(0, 1.0f, hidden);
    // A quarter turn about z; the rest position (2 m, 0, 0) lands at 3 m.
    EXPECT_NEAR(end.m33, 1.0f, 1e-5f);
    EXPECT_NEAR(std::fabs(end.m12), 1.0f, 1e-5f);
    EXPECT_NEAR(end.m11, 0.0f, 1e-5f);
    const float rx = 2.0f * end.m11 + end.m41, ry = 2.0f * end.m12 + end.m42;
    EXPECT_NEAR(rx, 3.0f, 1e-4f);
    EXPECT_NEAR(ry, 0.0f, 1e-4f);
}

TEST(AnimationData, ScaleDownToAHundredthHidesTheObject)
{
    cAnimationData a;
    Load(a, AniFile());
    struct Case {
        float t;
        bool hidden;
    } cases[] = {{0.0f, true}, {0.5f, false}, {0.9f, false}};
    for (const Case& c : cases) {
        bool hidden = !c.hidden;
        a.GetMatrix(1, c.t, hidden);
        EXPECT_EQ(hidden, c.hidden) << c.t;
    }
}

TEST(AnimationData, DamagedFilesLeaveOutWhatDoesNotFit)
{
    {
        // The scale keys claim more than their chunk holds: only the keys
        // really there count, and the torch's range still fits them.
        Bytes file = AniFile();
        Set32(file, ChunkAt(file, anichunk::kScales) + 8, 1000);
        cAnimationData a;
        Load(a, file);
        EXPECT_EQ(a.m_NumScaleKeys, 4u);
        EXPECT_EQ(a.FindTrack("torch"), 1);
    }
    {
        // A track whose keys lie past the key arrays gets no track.
        Bytes file = AniFile();
        const size_t info = ChunkAt(file, anichunk::kInfo);
        Set32(file, info + 8 + 8, 1);  // the door's positions start at key 1 of 3: 2 keys fit
        Set32(file, info + 8 + 12, 3);
        cAnimationData a;
        Load(a, file);
        EXPECT_EQ(a.FindTrack("door"), -1);
        EXPECT_EQ(a.FindTrack("torch"), 1);
    }
    {
        // The container's size runs past the file: nothing is indexed.
        Bytes bad = AniFile();
        Set32(bad, 4, static_cast<uint32_t>(bad.size()));
        cAnimationData a;
        Load(a, bad);
        EXPECT_EQ(a.m_NumNames, 0);
        EXPECT_EQ(a.FindTrack("door"), -1);
        bool hidden = false;
        const bMatrix4x4 m = a.GetMatrix(0, 0.5f, hidden);
        EXPECT_EQ(m.m11, 1.0f);
    }
    for (size_t cut = 0; cut < AniFile().size(); cut += 7) {
        Bytes file = AniFile();
        file.resize(cut);
        cAnimationData a;
        Load(a, file);
        for (int t = 0; t < 2; ++t) {
            bool hidden = false;
            a.GetMatrix(t, 0.5f, hidden);
        }
    }
    cAnimationData empty;
    empty.Adopt(nullptr, 0);
    EXPECT_EQ(empty.FindTrack("door"), -1);
}

TEST(StadiumAnimReplay, TimesBetweenPacketsFollowTheLoop)
{
    // Looping 0..1 s: 0.9 s then 0.1 s wrapped forwards.
    EXPECT_NEAR(StadiumAnimReplayTime(108, 12, 0, 30, 0, 30, true, 0.25f), 0.95f, 1e-4f);
    EXPECT_NEAR(StadiumAnimReplayTime(108, 12, 0, 30, 0, 30, true, 0.75f), 0.05f, 1e-4f);
    // Backwards: 0.1 s then 0.9 s.
    EXPECT_NEAR(StadiumAnimReplayTime(12, 108, 0, 30, 0, 30, true, 0.25f), 0.05f, 1e-4f);
    EXPECT_NEAR(StadiumAnimReplayTime(12, 108, 0, 30, 0, 30, true, 0.75f), 0.95f, 1e-4f);
    // Plain play in between.
    EXPECT_NEAR(StadiumAnimReplayTime(24, 48, 0, 30, 0, 30, true, 0.5f), 0.3f, 1e-4f);
    // Not drawn in either packet.
    EXPECT_EQ(StadiumAnimReplayTime(-1, 48, 0, 30, 0, 30, true, 0.5f), -1.0f);
    EXPECT_EQ(StadiumAnimReplayTime(24, -1, 0, 30, 0, 30, true, 0.5f), -1.0f);
}

}  // namespace
