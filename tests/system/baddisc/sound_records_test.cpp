// Damaged records inside the sound library's own files: a group record or a
// sample record that cannot be used is left out, and the others keep what
// the file gives them (the groups their numbers, which the samples' records
// name them by; the samples their events).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "bSound/src/Psx2/bGroup.h"
#include "bSound/src/Psx2/bRegion.h"
#include "bSound/src/Psx2/bSample.h"
#include "bSound/src/Psx2/bSound.h"
#include "bSound/src/Psx2/bSoundData.h"
#include "bSound/src/Psx2/bSoundDiscError.h"
#include "bWare/inc/bMemory.h"
#include "host/ee/ee.h"

namespace {

// Builds a sound record; each test spoils it through the arguments or afterwards. snprintf cuts a
// long name short and still ends it, so a name without an end cannot be made here.
BSOUND_GROUP_DATA Group(const char* name, uint32_t event, uint32_t mode)
{
    BSOUND_GROUP_DATA g{};
    std::snprintf(g.szGroupName, sizeof g.szGroupName, "%s", name);
    g.uEventID = event;
    g.uMode = mode;
    g.fScaleVol = 1.0f;
    return g;
}

class SoundRecordsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A damaged file is reported once per program, so the list is cleared first; otherwise a
        // report made by an earlier test would silence the one expected here.
        bSnd_ForgetDamagedFiles();
        bSample::Initialize(BSOUND_NUM_SAMPLE_SLOTS);
        bRegion::Initialize(BSOUND_NUM_REGION_SLOTS);
    }
    void TearDown() override { bSnd->ResetForTests(); }

    // Runs the callable and returns what it wrote to stderr. Warnings are switched on first, since
    // the tests search the returned text for them.
    template <class F>
    static std::string Said(F run)
    {
        eeSetWarningsQuiet(false);
        testing::internal::CaptureStderr();
        run();
        std::string said = testing::internal::GetCapturedStderr();
        return said;
    }
};

TEST_F(SoundRecordsTest, ADamagedGroupIsLeftOutAndTheOthersKeepTheirNumbers)
{
    struct tCase {
        const char* what;
        BSOUND_GROUP_DATA damaged;
    };
    BSOUND_GROUP_DATA endless = Group("x", 2, BSOUND_GROUP_ROTATE);
    // Fills the array to its last byte, leaving no terminator, while the event and the mode stay
    // good: the name alone is at fault.
    std::memset(endless.szGroupName, 'x', sizeof endless.szGroupName);
    const tCase cases[] = {
        {"a way of picking of all ones", Group("Odd", 2, 0xFFFFFFFFu)},
        {"a name without its end", endless},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The damaged record stands in the middle, so the one after it shows whether numbers
        // follow the place in the file or the count of groups kept.
        const std::vector<BSOUND_GROUP_DATA> file = {Group("First", 1, BSOUND_GROUP_ROTATE), c.damaged,
                                                     Group("Third", 3, BSOUND_GROUP_IN_ORDER)};
        bSnd->ResetForTests();
        // Both cases use the same file name, so without this the second would load with no report
        // and the search for it below would fail.
        bSnd_ForgetDamagedFiles();
        std::snprintf(bSnd->m_szGroupFile, sizeof bSnd->m_szGroupFile, "sound\\groups.msg");
        // The size is in bytes, not records. Buffer, size and file name are filled in by hand, in
        // place of a read from the disc.
        bSnd->m_nGroupBufferSize = static_cast<uint32_t>(file.size() * sizeof(BSOUND_GROUP_DATA));
        bSnd->m_pGroupBuffer = static_cast<BSOUND_GROUP_DATA*>(bMalloc(static_cast<int>(bSnd->m_nGroupBufferSize), 0));
        std::memcpy(bSnd->m_pGroupBuffer, file.data(), bSnd->m_nGroupBufferSize);
        const std::string said = Said([] { bSnd->LoadGroupAll(); });
        ASSERT_EQ(bSnd->m_uGroupCount, 2u);
        EXPECT_EQ(bSnd->m_arryGroup[0]->m_nID, 0u);
        // The array closes up but the numbers do not: the third record moves to index 1 and keeps
        // number 2, its place in the file.
        EXPECT_EQ(bSnd->m_arryGroup[1]->m_nID, 2u);
        EXPECT_STREQ(bSnd->m_arryGroup[1]->m_pGroupData->szGroupName, "Third");
        EXPECT_NE(said.find("damaged file sound\\groups.msg: group record 1"), std::string::npos) << said;
    }
}

// The file is named once for the program, however often the game reads it
// again (before and after every match).
TEST_F(SoundRecordsTest, AFileIsNamedOnceHoweverOftenItIsRead)
{
    const std::string said = Said([] {
        for (int i = 0; i < 3; ++i)
            bSnd_ReportDamagedFile("sound\\Common.msh", "the bank's header is empty");
        // Differs from the first name only in case, and gives another reason, yet counts as the
        // same file.
        bSnd_ReportDamagedFile("sound\\COMMON.MSH", "read again by another name");
        bSnd_ReportDamagedFile("sound\\Other.msh", "the bank's header is empty");
    });
    size_t lines = 0;
    for (size_t at = said.find("damaged file"); at != std::string::npos; at = said.find("damaged file", at + 1))
        ++lines;
    // Five reports, two lines: one for the four that name the common bank, one for the other file.
    EXPECT_EQ(lines, 2u) << said;
    EXPECT_NE(said.find("sound\\Other.msh"), std::string::npos) << said;
}

// A good record that names no group and no volume curve, so it can be bound without either.
// fVolRange0 stays at zero from the initialiser.
BSOUND_SAMPLE_DATA_EX Record(uint32_t event)
{
    BSOUND_SAMPLE_DATA_EX r{};
    r.nEvent = event;
    r.nGroup = BSOUND_NO_GROUP;
    r.nVolCurve = BSOUND_NO_VOLUME_CURVE;
    r.nCategoryTmp = CT_SFX;
    r.fVolRange1 = 1.0f;
    r.fEnvRange0 = 2.0f;
    r.fEnvRange1 = 20.0f;
    return r;
}

TEST_F(SoundRecordsTest, ASampleRecordThatIsNoSoundLeavesItsSampleWithoutOne)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct tCase {
        const char* what;
        // A plain function pointer takes only lambdas without captures, so the not-a-number and
        // infinite values are handed in as arguments.
        void (*damage)(BSOUND_SAMPLE_DATA_EX&, float, float);
    };
    // Each case spoils one field of a good record, so a refusal can come from that field alone.
    const tCase cases[] = {
        {"a category past the library's", [](BSOUND_SAMPLE_DATA_EX& r, float, float) { r.nCategoryTmp = 16; }},
        {"a volume that is no number", [](BSOUND_SAMPLE_DATA_EX& r, float n, float) { r.fVolRange0 = n; }},
        {"an infinite volume", [](BSOUND_SAMPLE_DATA_EX& r, float, float i) { r.fVolRange1 = i; }},
        {"a negative volume", [](BSOUND_SAMPLE_DATA_EX& r, float, float) { r.fVolRange1 = -1.0f; }},
        {"a distance that is no number", [](BSOUND_SAMPLE_DATA_EX& r, float n, float) { r.fEnvRange1 = n; }},
        {"a distance past any arena", [](BSOUND_SAMPLE_DATA_EX& r, float, float) { r.fEnvRange0 = 1.0e9f; }},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.what);
        bSnd_ForgetDamagedFiles();
        bRegion* region = new bRegion("records");
        ASSERT_NE(region, nullptr);
        region->_samples.GrowArrayTo(3);
        for (int i = 0; i < 3; ++i) {
            region->_samples[i] = new bSample(3);
            // The count rises with each slot filled, so it covers no slot without a sample.
            region->m_nNumSamples = i + 1;
        }
        BSOUND_SAMPLE_DATA_EX records[3] = {Record(11), Record(12), Record(13)};
        c.damage(records[1], nan, inf);
        region->m_nExtraInfoSize = sizeof records;
        region->m_pDataExBuffer = static_cast<BSOUND_SAMPLE_DATA_EX*>(bMalloc(sizeof records, 0));
        std::memcpy(region->m_pDataExBuffer, records, sizeof records);
        const std::string said = Said([&] { region->BindExtraInfo(); });
        ASSERT_NE(region->SampleAt(0)->m_pSampleDataEx, nullptr);
        EXPECT_EQ(region->SampleAt(0)->m_pSampleDataEx->nEvent, 11u);
        // Had the later records moved up, this sample would hold event 13; instead it has none,
        // and its neighbours keep 11 and 13.
        EXPECT_EQ(region->SampleAt(1)->m_pSampleDataEx, nullptr);
        ASSERT_NE(region->SampleAt(2)->m_pSampleDataEx, nullptr);
        EXPECT_EQ(region->SampleAt(2)->m_pSampleDataEx->nEvent, 13u);
        EXPECT_NE(said.find("sample record 1"), std::string::npos) << said;
        delete region;
    }
}

}  // namespace
