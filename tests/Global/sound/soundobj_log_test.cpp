/*
 * Checks the sound log against what the library and mixer do. Plays add entries at once, but a
 * channel becomes audible only after the next library update, which is why the tests run frames
 * between playing and listening.
 */
#include "tests/Global/sound/soundobj_fixture.h"

#include <cstdlib>
#include <cstring>

#include "bSound/src/Psx2/bSoundLog.h"
#include "tools/mkdisc/SoundFiles.h"

namespace soundobj {
namespace {

// Peak of the mixer's output over a few frames.
int MixedPeak()
{
    // Room for 800 samples on each of two channels.
    int16_t out[2 * 800];
    sndMix(out, 800);
    int peak = 0;
    // The peak is kept as int because the magnitude of -32768 does not fit in int16_t.
    for (int16_t v : out)
        peak = std::max(peak, std::abs(static_cast<int>(v)));
    return peak;
}

TEST_F(SoundObjectTest, TheLogShowsEventsAndStartsAndTheMixerHearsThemInTheirFrame)
{
    Frame(2);
    // Drops entries left from the set-up, so the indexes below start at 0.
    bSoundLog::Clear();
    EXPECT_EQ(MixedPeak(), 0);

    bSnd->PlaySampleEvent(SOUND_TEST_EVENT_TONE, 0, nullptr);
    bSnd->PlayGroupEvent(SOUND_TEST_GROUP_ROTATE, 0, nullptr);
    // Each of the two plays logs a pair, first the request and then the sample start.
    ASSERT_EQ(bSoundLog::Count(), 4);
    const bSoundLogEntry& asked = bSoundLog::At(0);
    EXPECT_EQ(asked.kind, BSOUNDLOG_SAMPLE_EVENT);
    EXPECT_EQ(asked.event, static_cast<uint32_t>(SOUND_TEST_EVENT_TONE));
    const bSoundLogEntry& started = bSoundLog::At(1);
    EXPECT_EQ(started.kind, BSOUNDLOG_SAMPLE_START);
    EXPECT_STREQ(started.name, "Tone440");
    EXPECT_STREQ(started.region, kSoundTestRegion);
    EXPECT_EQ(started.update, 0u);
    EXPECT_EQ(bSoundLog::At(2).kind, BSOUNDLOG_GROUP_EVENT);
    EXPECT_EQ(bSoundLog::At(2).event, static_cast<uint32_t>(SOUND_TEST_GROUP_ROTATE));
    EXPECT_EQ(bSoundLog::At(3).kind, BSOUNDLOG_SAMPLE_START);
    EXPECT_EQ(std::strncmp(bSoundLog::At(3).name, "Rotate", 6), 0) << bSoundLog::At(3).name;

    // The frame the log gives: after the library's update the channel sounds
    // and the mix is no longer silent.
    Frame(1);
    EXPECT_EQ(bSoundLog::Updates(), 1u);
    EXPECT_TRUE(sndVoiceState(started.channel).keyOn);
    EXPECT_GT(MixedPeak(), 0);
}

TEST_F(SoundObjectTest, TheLogKeepsTheLatestEntriesInOrder)
{
    bSoundLog::Clear();
    // Numbers run from 0 to SIZE + 4. The first five entries, 0 to 4, are pushed out, so the
    // oldest one left is 5.
    for (int i = 0; i < bSoundLog::SIZE + 5; ++i)
        bSoundLog::Add(BSOUNDLOG_SAMPLE_EVENT, static_cast<uint32_t>(i), -1, nullptr, nullptr);
    ASSERT_EQ(bSoundLog::Count(), bSoundLog::SIZE);
    EXPECT_EQ(bSoundLog::At(0).event, 5u);
    EXPECT_EQ(bSoundLog::At(bSoundLog::SIZE - 1).event, static_cast<uint32_t>(bSoundLog::SIZE + 4));
    bSoundLog::Clear();
    EXPECT_EQ(bSoundLog::Count(), 0);
}

} // namespace
} // namespace soundobj
