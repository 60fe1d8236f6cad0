// The sound library's data files read from bytes written by hand from their
// tables, the listener's geometry, the sample's conversions and the
// jukebox's cartridge index and rotation: everything that needs no driver.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "bSound/src/Psx2/bJukebox.h"
#include "bSound/src/Psx2/bListener.h"
#include "bSound/src/Psx2/bSample.h"
#include "bSound/src/Psx2/bSoundData.h"
#include "tools/mkdisc/SoundFiles.h"
#include "tests/common/LittleEndian.h"

namespace {

using ByteList = testbytes::Bytes;
constexpr auto Put32 = testbytes::U32;
constexpr auto Put16 = testbytes::U16;
constexpr auto PutFloat = testbytes::F32;

void PutText(ByteList& b, const char* text, size_t field)
{
    ByteList f(field, 0);
    std::memcpy(f.data(), text, std::strlen(text));
    b.insert(b.end(), f.begin(), f.end());
}

TEST(SoundFiles, ASampleRecordReadsFieldByFieldFromItsTable)
{
    ByteList b;
    Put32(b, 33);          // nEvent
    Put32(b, 0xFFFFFFFF);  // nGroup: none
    Put32(b, 12);          // positioned, intensity range
    Put16(b, 7);           // nVolCurve
    Put16(b, CT_CROWD);    // nCategoryTmp
    Put32(b, 10);
    Put32(b, 20);
    PutFloat(b, 0.25f);
    PutFloat(b, 1.0f);
    PutFloat(b, 2.0f);
    PutFloat(b, 30.0f);
    ASSERT_EQ(b.size(), 40u);
    BSOUND_SAMPLE_DATA_EX r;
    std::memcpy(&r, b.data(), sizeof r);
    EXPECT_EQ(r.nEvent, 33u);
    EXPECT_EQ(r.nGroup, BSOUND_NO_GROUP);
    EXPECT_EQ(r.nFlags, BSOUND_FLAG_POSITIONED | BSOUND_FLAG_INTENSITY_RANGE);
    EXPECT_EQ(r.nVolCurve, 7);
    EXPECT_EQ(r.nCategoryTmp, CT_CROWD);
    EXPECT_EQ(r.uIntRange0, 10u);
    EXPECT_EQ(r.uIntRange1, 20u);
    EXPECT_EQ(r.fVolRange0, 0.25f);
    EXPECT_EQ(r.fEnvRange1, 30.0f);
    // The disc builder writes the same bytes from the record.
    EXPECT_EQ(WriteSampleInfo({r}), b);
}

TEST(SoundFiles, AGroupRecordReadsFieldByFieldFromItsTable)
{
    ByteList b;
    PutText(b, "Goals", 32);
    Put32(b, 101);  // uEventID
    Put32(b, 2);    // uMode
    Put32(b, 8);    // uFlags
    Put32(b, 5);
    Put32(b, 50);
    PutFloat(b, 0.75f);
    Put32(b, 0);
    Put32(b, 0);
    ASSERT_EQ(b.size(), 64u);
    BSOUND_GROUP_DATA g;
    std::memcpy(&g, b.data(), sizeof g);
    EXPECT_STREQ(g.szGroupName, "Goals");
    EXPECT_EQ(g.uEventID, 101u);
    EXPECT_EQ(g.uMode, BSOUND_GROUP_IN_ORDER_REGIONS_BACKWARDS);
    EXPECT_EQ(g.uFlags, BSOUND_FLAG_INTENSITY_RANGE);
    EXPECT_EQ(g.uIntRange1, 50u);
    EXPECT_EQ(g.fScaleVol, 0.75f);
    EXPECT_EQ(WriteGroupFile({g}), b);
}

TEST(SoundFiles, RecordCountsAreWholeRecordsOfTheFileSize)
{
    struct Case {
        int size, samples, groups;
    };
    const Case cases[] = {{0, 0, 0}, {39, 0, 0}, {40, 1, 0}, {119, 2, 1}, {640, 16, 10}, {-1, 0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(bSoundNumSampleRecords(c.size), c.samples) << c.size;
        EXPECT_EQ(bSoundNumGroupRecords(c.size), c.groups) << c.size;
    }
}

TEST(SoundFiles, IntensityVolumeFollowsTheCurveMadePositive)
{
    BSOUND_SAMPLE_DATA_EX r{};
    r.nVolCurve = 0;
    r.uIntRange0 = 10;
    r.uIntRange1 = 20;
    r.fVolRange0 = 0.25f;
    r.fVolRange1 = 1.0f;
    EXPECT_FLOAT_EQ(bSoundIntensityVolume(r, 10), 0.25f);
    EXPECT_FLOAT_EQ(bSoundIntensityVolume(r, 14), 0.55f);
    EXPECT_FLOAT_EQ(bSoundIntensityVolume(r, 20), 1.0f);
    // Below the range the line goes on (and its absolute value is taken),
    // never through an unsigned wrap.
    EXPECT_FLOAT_EQ(bSoundIntensityVolume(r, 0), 0.5f);
    r.fVolRange0 = -1.0f;
    EXPECT_FLOAT_EQ(bSoundIntensityVolume(r, 10), 1.0f);
    // No curve, or an empty range: full volume.
    r.nVolCurve = BSOUND_NO_VOLUME_CURVE;
    EXPECT_EQ(bSoundIntensityVolume(r, 14), 1.0f);
    r.nVolCurve = 0;
    r.uIntRange1 = 10;
    EXPECT_EQ(bSoundIntensityVolume(r, 14), 1.0f);
    EXPECT_TRUE(bSoundIntensityAdmits(10, 20, 10));
    EXPECT_TRUE(bSoundIntensityAdmits(10, 20, 20));
    EXPECT_FALSE(bSoundIntensityAdmits(10, 20, 21));
    EXPECT_FALSE(bSoundIntensityAdmits(10, 20, 9));
}

TEST(Listener, AzimuthIsClockwiseFromTheFrontInTheHorizontalPlane)
{
    bVector3 origin(0.0f, 0.0f, 0.0f);
    bListener listener(&origin);
    bVector3 front(0.0f, 1.0f, 0.0f);
    listener.SetOrientation(&front, nullptr);
    struct Case {
        float x, y, z;
        int azimuth;
    };
    const Case cases[] = {
        {0.0f, 5.0f, 0.0f, 0},        // ahead
        {5.0f, 0.0f, 3.0f, 16384},    // right; height is ignored
        {0.0f, -5.0f, 0.0f, 32768},   // behind
        {-5.0f, 0.0f, 0.0f, 49152},   // left
        {0.0f, 0.0f, 9.0f, 16384},    // straight above: no direction
        // Closer than the 0.01 floor on the length: the direction shrinks
        // instead of growing to a unit vector (asin 0.4 from the side).
        {0.0f, 0.004f, -2.0f, 12092},
    };
    for (const Case& c : cases) {
        const int got = listener.GetAzimuthTo(bVector3(c.x, c.y, c.z));
        EXPECT_NEAR(got, c.azimuth, 64) << c.x << "," << c.y << "," << c.z;
    }
    // A front with no horizontal part counts as length 1: the dot product
    // and the side are 0, so everything is at the side.
    bVector3 up(0.0f, 0.0f, 1.0f);
    listener.SetOrientation(&up, nullptr);
    EXPECT_EQ(listener.GetAzimuthTo(bVector3(3.0f, 4.0f, 0.0f)), 16384);
    // The distance takes all three axes.
    EXPECT_FLOAT_EQ(listener.GetDistanceFromListener(bVector3(3.0f, 0.0f, 4.0f)), 5.0f);
}

TEST(Listener, NewListenerAndOrientationDefaults)
{
    bListener listener(nullptr);
    EXPECT_EQ(listener.m_position.z, 0.1f);
    EXPECT_EQ(listener.m_orientationFront.x, 1.0f);
    EXPECT_EQ(listener.m_orientationTop.y, 0.0f);
    EXPECT_EQ(listener.m_nMode, 1u);
    listener.SetOrientation(nullptr, nullptr);
    EXPECT_EQ(listener.m_orientationFront.x, 1.0f);
    bVector3 front(0.0f, 1.0f, 0.0f);
    listener.SetOrientation(&front, nullptr);
    EXPECT_EQ(listener.m_orientationTop.x, 0.0f);
    EXPECT_EQ(listener.m_orientationTop.y, 1.0f);
    EXPECT_EQ(listener.m_orientationTop.z, 0.0f);
    listener.SetPosition(nullptr);
    EXPECT_EQ(listener.m_position.z, 0.1f);
}

TEST(SampleConversions, PanAndTheStreamedRate)
{
    struct PanCase {
        float pan;
        int expected;
    };
    const PanCase pans[] = {{0.5f, 127}, {-0.5f, -127}, {0.0f, 0}, {0.1f, 25}, {-0.1f, -25}, {3.0f, 127}, {-3.0f, -127}};
    for (const PanCase& c : pans)
        EXPECT_EQ(bSample::CalcPan(c.pan), c.expected) << c.pan;

    // A streamed sample's base rate is its own; no driver is asked.
    bSample stream(3);
    stream.m_SampleRate = 22050;
    EXPECT_EQ(stream.CalcPitch(0.0f), 22050u);
    EXPECT_EQ(stream.CalcPitch(1.0f), 44100u);
    EXPECT_EQ(stream.CalcPitch(-1.0f), 11025u);
    EXPECT_EQ(stream.CalcPitch(0.5f), 33075u);
    EXPECT_EQ(stream.CalcPitch(-0.5f), 14700u);
}

// Pitches and rates read from a damaged sample record give a rate the
// driver's signed hertz can hold, never an undefined conversion.
TEST(SampleConversions, RatesFromDamagedRecordsStayInTheDriversRange)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct RateCase {
        uint32_t rate;
        float pitch;
        uint32_t expected;
    };
    const RateCase cases[] = {
        {22050, inf, 0x7FFFFFFFu},        {22050, 3.0e38f, 0x7FFFFFFFu}, {22050, 1.0e6f, 0x7FFFFFFFu},
        {22050, -inf, 0u},                {22050, -3.0e38f, 0u},         {22050, nan, 22050u},
        {0, inf, 0u},                     {0, 1.0f, 0u},                 {0xFFFFFFFFu, 0.0f, 0x7FFFFFFFu},
        {0xFFFFFFFFu, 1.0f, 0x7FFFFFFFu}, {0xFFFFFFFFu, -1.0f, 0x7FFFFFFFu}, {0xFFFFFFFFu, -3.0f, 1073741824u},
    };
    for (const RateCase& c : cases) {
        bSample stream(3);
        stream.m_SampleRate = c.rate;
        EXPECT_EQ(stream.CalcPitch(c.pitch), c.expected) << c.rate << " at pitch " << c.pitch;
    }
}

// A cartridge written by hand from its tables: one category of three tunes
// and one of two, the second listing a tune of the first again.
struct HandCartridge {
    ByteList bytes;
    tFormHeaderEntry header;
};

void PutTune(ByteList& dir, uint32_t offset, uint32_t size, uint32_t sync, const char* name)
{
    Put32(dir, offset);
    Put32(dir, size);
    Put32(dir, sync);
    PutText(dir, name, 84);
}

HandCartridge MakeHandCartridge()
{
    ByteList dir;
    Put32(dir, 3);
    PutText(dir, "Menu", 60);
    PutTune(dir, 4096, 100, 0, "Anthem");
    PutTune(dir, 8192, 200, 100, "Organ");
    PutTune(dir, 16384, 300, 2048, "Charge");
    Put32(dir, 2);
    PutText(dir, "Arena", 60);
    PutTune(dir, 24576, 400, 0, "Horns");
    PutTune(dir, 4096, 100, 0, "Anthem");
    HandCartridge c;
    Put32(c.bytes, 0);
    Put32(c.bytes, 2);
    Put32(c.bytes, 24000);
    Put32(c.bytes, 2);
    Put32(c.bytes, static_cast<uint32_t>(dir.size()));
    for (int i = 0; i < 3; ++i)
        Put32(c.bytes, 0);
    c.bytes.insert(c.bytes.end(), dir.begin(), dir.end());
    c.bytes.resize(24576 + 48 + 400, 0);
    std::memcpy(&c.header, c.bytes.data(), sizeof c.header);
    return c;
}

bool Index(cJukeboxPlayer& player, const HandCartridge& c)
{
    return player.IndexDirectory(c.header, c.bytes.data() + sizeof(tFormHeaderEntry),
                                 static_cast<uint32_t>(c.bytes.size()), "test.jbc");
}

TEST(JukeboxCartridge, IndexesCategoriesAndOneEntryPerTune)
{
    const HandCartridge c = MakeHandCartridge();
    EXPECT_EQ(c.header.nSampleRate, 24000u);
    cJukeboxPlayer player;
    ASSERT_TRUE(Index(player, c));
    EXPECT_EQ(player.m_nNumCategories, 2u);
    EXPECT_EQ(player.m_nNumTunes, 4u);  // "Anthem" twice is one tune
    EXPECT_STREQ(player.m_pCategory[0]->szName, "Menu");
    EXPECT_STREQ(player.GetTuneName(0, 2), "Charge");
    EXPECT_STREQ(player.GetTuneName(1, 1), "Anthem");
    EXPECT_EQ(player.m_pCategory[1]->pTuneIndex[1], player.m_pCategory[0]->pTuneIndex[0]);
    EXPECT_EQ(player.GetTuneName(2, 0), nullptr);
    EXPECT_EQ(player.GetTuneName(0, 3), nullptr);
    // Switching the shared tune off in one category switches it off in both.
    player.SetTuneOff(1, 1);
    EXPECT_EQ(player.GetTuneOn(0, 0), 0u);
    player.SetTuneOn(0, 0);
    EXPECT_EQ(player.GetTuneOn(1, 1), 1u);
    player.FreeTables();
    EXPECT_EQ(player.m_nNumTunes, 0u);
}

TEST(JukeboxCartridge, RefusesCountsTheFileDoesNotHold)
{
    struct Case {
        const char* what;
        void (*damage)(HandCartridge&);
    };
    const Case cases[] = {
        {"directory shorter than its categories",
         [](HandCartridge& c) { c.header.nDataOffset = 64 + 3 * 96 + 32; }},
        {"more tunes than the directory holds",
         [](HandCartridge& c) { std::memcpy(c.bytes.data() + 32, "\x06\0\0\0", 4); }},
        {"a category of 129 tunes", [](HandCartridge& c) { std::memcpy(c.bytes.data() + 32, "\x81\0\0\0", 4); }},
        {"17 categories", [](HandCartridge& c) { c.header.nNumCategories = 17; }},
        {"a tune past the end of the file", [](HandCartridge& c) { c.bytes.resize(c.bytes.size() - 1); }},
        {"a huge tune size",
         [](HandCartridge& c) { std::memcpy(c.bytes.data() + 32 + 64 + 4, "\xFF\xFF\xFF\xFF", 4); }},
    };
    for (const Case& k : cases) {
        HandCartridge c = MakeHandCartridge();
        k.damage(c);
        cJukeboxPlayer player;
        EXPECT_FALSE(Index(player, c)) << k.what;
        EXPECT_EQ(player.m_nNumTunes, 0u) << k.what;
        EXPECT_EQ(player.m_nNumCategories, 0u) << k.what;
    }
}

TEST(JukeboxCartridge, SyncDataIsPaddedToTheNextWholeSector)
{
    struct Case {
        uint32_t sync;
        uint64_t start;
    };
    const Case cases[] = {{0, 1000 + 48}, {100, 1000 + 2048 + 48}, {2047, 1000 + 2048 + 48},
                          {2048, 1000 + 4096 + 48}, {5000, 1000 + 6144 + 48}};
    for (const Case& c : cases)
        EXPECT_EQ(JukeboxStreamStart(1000, c.sync), c.start) << c.sync;
}

TEST(JukeboxCartridge, PicksTurnThroughCategoriesAndTheirTunes)
{
    cJukeboxPlayer player;
    ASSERT_TRUE(Index(player, MakeHandCartridge()));
    // One category in use: positions 1, 2, 0, 1 (adding a tune left the
    // last played at 0).
    player.SetCategoryOff(1);
    uint32_t c = 99, p = 99;
    const uint32_t menu[] = {1, 2, 0, 1};
    for (uint32_t expected : menu) {
        ASSERT_TRUE(player.PickNextTune(c, p));
        EXPECT_EQ(c, 0u);
        EXPECT_EQ(p, expected);
    }
    // Both in use: the categories alternate, each going on from its own
    // last position.
    player.SetCategoryOn(1);
    const uint32_t both[][2] = {{1, 1}, {0, 2}, {1, 0}, {0, 0}};
    for (const auto& e : both) {
        ASSERT_TRUE(player.PickNextTune(c, p));
        EXPECT_EQ(c, e[0]);
        EXPECT_EQ(p, e[1]);
    }
    // Tunes switched off are passed over; with every tune off nothing is
    // picked.
    player.SetTuneOff(0, 1);
    player.SetTuneOff(0, 2);
    ASSERT_TRUE(player.PickNextTune(c, p));
    EXPECT_EQ(c, 1u);
    EXPECT_EQ(p, 1u);  // "Anthem"
    ASSERT_TRUE(player.PickNextTune(c, p));
    EXPECT_EQ(c, 0u);
    EXPECT_EQ(p, 0u);  // "Anthem" again, from the other category
    player.SetTuneOff(0, 0);
    player.SetTuneOff(1, 0);
    EXPECT_FALSE(player.PickNextTune(c, p));
    player.FreeTables();
    EXPECT_FALSE(player.PickNextTune(c, p));
}

TEST(JukeboxCartridge, TheTuneTableRefusesA129thTune)
{
    // A cartridge of 16 categories of 8 tunes and one more of... the table
    // holds 128 distinct tunes.
    ByteList dir;
    for (int cat = 0; cat < 16; ++cat) {
        Put32(dir, cat == 15 ? 9 : 8);
        char name[16];
        std::snprintf(name, sizeof name, "C%d", cat);
        PutText(dir, name, 60);
        for (int t = 0; t < (cat == 15 ? 9 : 8); ++t) {
            char tune[16];
            std::snprintf(tune, sizeof tune, "T%d", cat * 8 + t);
            PutTune(dir, 0, 0, 0, tune);
        }
    }
    tFormHeaderEntry header{};
    header.nNumCategories = 16;
    header.nDataOffset = static_cast<uint32_t>(dir.size());
    cJukeboxPlayer player;
    ASSERT_TRUE(player.IndexDirectory(header, dir.data(), 100000, "big.jbc"));
    EXPECT_EQ(player.m_nNumTunes, 128u);
    EXPECT_EQ(player.m_pCategory[15]->nNumTunes, 8u);
    EXPECT_EQ(player.AddTune("C0", "Another", 0, 0, 0, 0), -1);
    // A tune already known is still filed in another category.
    EXPECT_EQ(player.AddTune("C1", "T0", 0, 0, 0, 7), 0);
    EXPECT_EQ(player.m_pCategory[1]->nNumTunes, 9u);
    EXPECT_EQ(player.m_pTune[0].nID, 7u);
    player.FreeTables();
}

TEST(JukeboxCartridge, TheTestDiscCartridgeIndexesAsWritten)
{
    const Cartridge source = SoundTestCartridge();
    const Bytes file = WriteCartridge(source);
    tFormHeaderEntry header;
    std::memcpy(&header, file.data(), sizeof header);
    EXPECT_EQ(header.nSampleRate, source.sampleRate);
    cJukeboxPlayer player;
    ASSERT_TRUE(player.IndexDirectory(header, file.data() + sizeof header, static_cast<uint32_t>(file.size()),
                                      "LibraryTest.jbc"));
    EXPECT_EQ(player.m_nNumTunes, source.tunes.size());
    for (uint32_t t = 0; t < player.m_nNumTunes; ++t) {
        const tJukeboxTune& tune = player.m_pTune[t];
        const CartridgeTune* written = nullptr;
        for (const CartridgeTune& s : source.tunes) {
            if (s.name == tune.szName)
                written = &s;
        }
        ASSERT_NE(written, nullptr) << tune.szName;
        EXPECT_EQ(tune.nOffset % 2048, 0u);
        EXPECT_EQ(tune.nSyncSize, written->sync.size());
        ASSERT_EQ(tune.nSize, written->sound.size());
        const uint64_t start = JukeboxStreamStart(tune.nOffset, tune.nSyncSize);
        EXPECT_TRUE(std::equal(written->sound.begin(), written->sound.end(), file.begin() + start)) << tune.szName;
        if (!written->sync.empty()) {
            EXPECT_EQ(file[tune.nOffset], written->sync[0]);
        }
    }
    player.FreeTables();
}

} // namespace
