/*
 * Checks the table that ties a sound channel to the sample playing on it. Two tests claim and
 * release records by hand; they call Initialize first because the table is shared static state.
 * The last one plays two samples from a loaded region and runs frames until the finished one gives
 * its record back. A record and its sample point at each other, so both directions are checked.
 */
#include "tests/bSound/SoundLibraryFixture.h"

namespace sndtest {
namespace {

class VoiceTableTest : public SoundLibraryTest {};

TEST_F(VoiceTableTest, AChannelAlreadyHeldIsTakenOverAndItsOldSampleLosesItsVoice)
{
    bVoiceMgr::Initialize();
    bSample a;
    bSample b;
    bVoice* first = bVoiceMgr::GetVoice(7, &a);
    ASSERT_NE(first, nullptr);
    a.m_pVoice = first;
    // A stale count, so that the zero expected after the take-over proves a reset.
    first->uDelayUntilCheck = 99;

    bVoice* second = bVoiceMgr::GetVoice(7, &b);
    EXPECT_EQ(second, first);
    EXPECT_EQ(second->m_pSample, &b);
    EXPECT_EQ(second->m_VoiceId, 7);
    EXPECT_EQ(second->uDelayUntilCheck, 0u);
    EXPECT_EQ(a.m_pVoice, nullptr);

    // Another channel takes the first free record, not the held one.
    bVoice* other = bVoiceMgr::GetVoice(8, &a);
    EXPECT_NE(other, first);
    EXPECT_EQ(other, &bVoiceMgr::Voices[1]);
    bVoiceMgr::ReleaseVoice(other);
    bVoiceMgr::ReleaseVoice(second);
    b.m_pVoice = nullptr;
}

TEST_F(VoiceTableTest, AFullTableGivesNothingUntilARecordIsReleased)
{
    bVoiceMgr::Initialize();
    bSample owner;
    // Channels 0, 1, 2 and on take the free records in order, so channel i sits in Voices[i]; the
    // checks on records 5 and 20 rely on it.
    for (int i = 0; i < bVoiceMgr::NUM_VOICES; ++i)
        ASSERT_NE(bVoiceMgr::GetVoice(static_cast<uint16_t>(i), &owner), nullptr) << i;
    bSample late;
    EXPECT_EQ(bVoiceMgr::GetVoice(60, &late), nullptr);
    // A channel already in the table still changes hands when full.
    EXPECT_EQ(bVoiceMgr::GetVoice(5, &late), &bVoiceMgr::Voices[5]);

    bVoiceMgr::ReleaseVoice(&bVoiceMgr::Voices[20]);
    EXPECT_EQ(bVoiceMgr::Voices[20].m_pSample, nullptr);
    EXPECT_EQ(bVoiceMgr::GetVoice(61, &late), &bVoiceMgr::Voices[20]);
    bVoiceMgr::ReleaseVoice(nullptr);  // nothing to free
    bVoiceMgr::Initialize();
    for (const bVoice& v : bVoiceMgr::Voices)
        EXPECT_EQ(v.m_pSample, nullptr);
}

TEST_F(VoiceTableTest, TheUpdateStopsSamplesWhoseChannelFellSilentAndKeepsLoops)
{
    bRegion* region = LoadRegion(kSoundTestRegion);
    ASSERT_NE(region, nullptr);
    bSample* shortTone = region->Sample("Tone440");
    bSample* loop = region->Sample("ToneLoop");
    ASSERT_NE(shortTone, nullptr);
    ASSERT_NE(loop, nullptr);
    ASSERT_NE(shortTone->Play(1.0f, 0.0f, 0.0f), nullptr);
    ASSERT_NE(loop->Play(1.0f, 0.0f, 0.0f), nullptr);
    // Kept because the sample's own pointer is null once it is stopped.
    bVoice* toneVoice = shortTone->m_pVoice;
    ASSERT_NE(toneVoice, nullptr);
    EXPECT_EQ(toneVoice->m_pSample, shortTone);

    int frames = 0;
    // The cap turns a voice that is never released into a failure instead of a hang.
    while (shortTone->m_pVoice != nullptr && frames < 600) {
        Frame();
        ++frames;
    }
    EXPECT_LT(frames, 600) << "the finished tone was never stopped";
    EXPECT_FALSE(shortTone->IsPlaying());
    EXPECT_EQ(toneVoice->m_pSample, nullptr);
    EXPECT_TRUE(loop->IsPlaying());
    ASSERT_NE(loop->m_pVoice, nullptr);
    EXPECT_EQ(loop->m_pVoice->m_pSample, loop);
    loop->Stop();
    EXPECT_EQ(loop->m_pVoice, nullptr);
}

} // namespace
} // namespace sndtest
