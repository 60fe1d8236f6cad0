// The goal call the commentator keeps loaded in the sound driver, on the
// player voices' speech sample, ready for the instant a goal is scored.
#include "broadcast_fixture.h"

#include <algorithm>
#include <cstring>

namespace bctest {
namespace {

class BroadcastGoalCall : public BroadcastTest {
protected:
    void InMatch() { frontEnd.mContext = eFE_IN_GAME; }

    // The reading of the goal call the sample holds, or -1.
    int QueuedReading(const bSpeechSample& sample) const
    {
        const uint32_t h = files.record.Use2kDataHeader ? SPEECH_DATA_HEADER_SIZE : 0;
        for (size_t e = 0; e < files.elements[PART_GOALCALL].size(); ++e) {
            const tPartElement& element = files.elements[PART_GOALCALL][e];
            if (sample.m_Offset == h + element.Offset + SPEECH_ELEMENT_HEADER_SIZE &&
                sample.m_Size == element.Size - SPEECH_ELEMENT_OVERHEAD)
                return static_cast<int>(e);
        }
        return -1;
    }
};

TEST_F(BroadcastGoalCall, InAMatchTheCallIsQueuedFromTheDataPack)
{
    for (bool use2k : {false, true}) {
        SCOPED_TRACE(use2k ? "with data headers" : "without data headers");
        cBroadcastSpeaker& s = Install(4, use2k);
        bSpeechSample& sample = *MakePlayerVoices().m_pSpeechSample;
        std::vector<uint32_t> reasons;
        sample.Initialize(
            [](uint32_t reason, uintptr_t, uintptr_t out) {
                reinterpret_cast<std::vector<uint32_t>*>(out)->push_back(reason);
            },
            reinterpret_cast<uintptr_t>(&reasons));
        sound->m_goalSentenceState = SENTENCE_NOT_QUEUED;
        VariedPartElement = 0;
        InMatch();
        Frame();

        EXPECT_EQ(sound->m_goalSentenceState, SENTENCE_IS_LOADING);
        EXPECT_EQ(QueuedReading(sample), 1);
        EXPECT_EQ(s.m_goalSpeechOffset, sample.m_Offset);
        EXPECT_STREQ(sample.GetName(), "sound\\BaSpeech.dat");
        EXPECT_EQ(sample.m_SampleRate, SPEECH_SAMPLE_RATE);
        EXPECT_EQ(sample.m_Category, static_cast<uint32_t>(CT_BROADCASTANNOUNCER));
        EXPECT_FLOAT_EQ(sample.m_fCurrentVolume, g_fBroadcastAnnouncerVolume);
        EXPECT_STREQ(bSnd->m_szLoadPath, "sound\\");
        // Loaded in the driver, not started.
        ASSERT_NE(sample.m_pVoice, nullptr);
        EXPECT_EQ(sample.m_bQueue, 1);
        EXPECT_EQ(bSndDrv.m_aVoice[sample.m_pVoice->m_VoiceId].Type, BSND_VOICE_STREAM);

        // The stream loads and waits; once queued it is not queued again.
        const uint32_t offset = sample.m_Offset;
        Frame(10);
        EXPECT_EQ(sample.m_Offset, offset);
        EXPECT_EQ(std::count(reasons.begin(), reasons.end(), BSAMPLE_CALLBACK_READY), 1);
        EXPECT_FALSE(sample.IsPlaying());
        EXPECT_NE(sample.m_pVoice, nullptr);

        g_pPlayerTalk->Stop();
        g_pPlayerTalk = nullptr;
        delete players;
        players = nullptr;
        speaker.reset();
        frontEnd.mContext = eFE_FRONT_END;
    }
}

TEST_F(BroadcastGoalCall, TheReadingsWalkOneToNMinusOneAndSkipTheFirst)
{
    struct Case {
        int readings;
        std::vector<int> walk;
    } cases[] = {
        {4, {1, 2, 3, 1, 2, 3, 1}},
        {3, {1, 2, 1, 2}},
        {2, {1, 1, 1}},
        // One reading is all there is: it is used every time.
        {1, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.readings);
        cBroadcastSpeaker& s = Install(c.readings);
        bSpeechSample& sample = *MakePlayerVoices().m_pSpeechSample;
        VariedPartElement = 0;
        std::vector<int> walk;
        std::vector<int> varyA;
        for (size_t i = 0; i < c.walk.size(); ++i) {
            s.QueueNextGoalX();
            walk.push_back(QueuedReading(sample));
            varyA.push_back(GoalX.m_nLastVaryA);
            Frame();
        }
        EXPECT_EQ(walk, c.walk);
        // The catalogue entry remembers the rotation before the step.
        for (size_t i = 0; i < walk.size(); ++i)
            EXPECT_EQ(varyA[i], c.readings > 1 ? walk[i] - 1 : 0) << i;
        g_pPlayerTalk->Stop();
        g_pPlayerTalk = nullptr;
        delete players;
        players = nullptr;
        speaker.reset();
    }
}

TEST_F(BroadcastGoalCall, NothingIsQueuedOutsideAMatchOrWithoutThePlayerVoices)
{
    cBroadcastSpeaker& s = Install();
    // No player voices: nothing to hold the call.
    InMatch();
    Frame(3);
    EXPECT_EQ(sound->m_goalSentenceState, SENTENCE_NOT_QUEUED);
    EXPECT_EQ(s.m_goalSpeechOffset, 0u);

    // The player voices, but in the front end.
    bSpeechSample& sample = *MakePlayerVoices().m_pSpeechSample;
    frontEnd.mContext = eFE_FRONT_END;
    Frame(3);
    EXPECT_EQ(sound->m_goalSentenceState, SENTENCE_NOT_QUEUED);
    EXPECT_EQ(sample.m_pVoice, nullptr);

    // Both: the call is queued.
    InMatch();
    Frame();
    EXPECT_EQ(sound->m_goalSentenceState, SENTENCE_IS_LOADING);
    EXPECT_NE(sample.m_pVoice, nullptr);
    g_pPlayerTalk->Stop();
}

TEST_F(BroadcastGoalCall, AGoalCallThePackCannotGiveIsSkipped)
{
    // A pack whose only goal call reading is missing.
    SpeechPack pack = BroadcastPack(1, false);
    pack.parts[PART_GOALCALL].elements[0].absent = true;
    files = WriteSpeechFiles(pack);
    WriteFile("BaSpeech.hdr", files.header);
    WriteFile("BaSpeech.dat", files.dataPack);
    speaker = std::make_unique<cBroadcastSpeaker>();
    ASSERT_TRUE(speaker->Open("sound\\BaSpeech.hdr", cBroadcastSpeaker::GOAL_CALL_DATA_PACK));
    bSpeechSample& sample = *MakePlayerVoices().m_pSpeechSample;
    InMatch();
    Frame(2);
    EXPECT_EQ(sound->m_goalSentenceState, SENTENCE_NOT_QUEUED);
    EXPECT_EQ(sample.m_pVoice, nullptr);
}

TEST_F(BroadcastGoalCall, AfterTheCallHasPlayedTheNextIsQueued)
{
    cBroadcastSpeaker& s = Install();
    bSpeechSample& sample = *MakePlayerVoices().m_pSpeechSample;
    InMatch();
    Frame();
    ASSERT_EQ(QueuedReading(sample), 1);

    // The goal: the call plays.
    sound->m_goalSentenceState = SENTENCE_IS_PLAYING;
    s.Status = SPEECH_STATUS_PLAYING;
    sample.Play(sample.m_fCurrentVolume, 0.0f, 0.0f);
    Frame();
    ASSERT_TRUE(sample.IsPlaying());
    EXPECT_EQ(sound->m_goalSentenceState, SENTENCE_IS_PLAYING);
    EXPECT_EQ(QueuedReading(sample), 1);

    // Once it has ended, the next reading is loaded.
    for (int i = 0; i < 600 && sound->m_goalSentenceState == SENTENCE_IS_PLAYING; ++i)
        Frame();
    EXPECT_EQ(sound->m_goalSentenceState, SENTENCE_IS_LOADING);
    EXPECT_EQ(QueuedReading(sample), 2);
    EXPECT_EQ(s.Status, SPEECH_STATUS_STOPPED);
    g_pPlayerTalk->Stop();
}

}  // namespace
}  // namespace bctest
