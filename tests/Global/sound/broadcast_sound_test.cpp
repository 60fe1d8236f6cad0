// The sound object's share of the commentary: the speakers' steps of
// "Update Sound", the sound clock's reset of the commentator's timers, and
// the end of a match.
#include "broadcast_fixture.h"

#include "Global/src/eventman/EventTypes.h"

namespace bctest {
namespace {

class BroadcastSoundObject : public BroadcastTest {
protected:
    void SetUp() override
    {
        BroadcastTest::SetUp();
        tSound::bInitialized = 1;
    }
    void TearDown() override
    {
        g_pBroadcastAnnouncer = nullptr;
        g_pRinkAnnouncer = nullptr;
        BroadcastTest::TearDown();
    }
    // One pass of the task "Update Sound" after a field.
    void SoundTask()
    {
        eeWaitVBlank();
        bServiceFileSystem();
        tSound::Update(nullptr, 0.0f, kFrameTime);
        sndModuleOnField();
        Record();
    }
};

TEST_F(BroadcastSoundObject, TheUpdateRunsEverySpeakerThatExists)
{
    // None at all: the update runs as before.
    SoundTask();

    cBroadcastSpeaker& s = Install();
    g_pBroadcastAnnouncer = &s;
    cGameSpeaker rink;
    g_pRinkAnnouncer = &rink;
    cPlayerSpeaker& voices = MakePlayerVoices();
    Line line(kGeneral, "line");
    Watch({&line});
    Queue(line, 5);

    g_bBroadcastVoiceOn = 0;
    g_bPlayerSpeechOn = 1;
    voices.m_bOn = 0;
    SoundTask();
    EXPECT_EQ(s.m_bOn, 0);
    EXPECT_EQ(voices.m_bOn, 1);
    // The commentator's update ran: the line is chosen.
    ASSERT_NE(s.m_pChosenSentence, nullptr);

    // The rink announcer's update moves the speech clock.
    s.m_bOn = 1;
    const float now = cGameSpeaker::Now();
    eeWaitVBlank();
    rink.Update();
    EXPECT_GT(cGameSpeaker::Now(), now);

    g_bBroadcastVoiceOn = 1;
    for (int i = 0; i < 600 && said.empty(); ++i)
        SoundTask();
    EXPECT_EQ(said, (std::vector<std::string>{"line"}));
    EXPECT_EQ(s.m_bOn, 1);
}

TEST_F(BroadcastSoundObject, TheSoundClockResetsTheCommentatorsTimers)
{
    g_nSpeechLastNowCommentTime = 12.0f;
    tSound::SoundClockCallback(0, 0);
    EXPECT_FLOAT_EQ(g_nSpeechLastNowCommentTime, 12.0f);  // no commentator

    cBroadcastSpeaker& s = Install();
    g_pBroadcastAnnouncer = &s;
    tSound::SoundClockCallback(0, 0);
    EXPECT_FLOAT_EQ(g_nSpeechLastNowCommentTime, 9999.0f);
    EXPECT_EQ(sound->m_bRestartClock, 1);
}

TEST_F(BroadcastSoundObject, AtTheEndOfAMatchTheVoicesStopAndEmpty)
{
    cBroadcastSpeaker& s = Install();
    g_pBroadcastAnnouncer = &s;
    cPlayerSpeaker& voices = MakePlayerVoices();
    Line line(kGeneral, "line"), other(kGeneral, "other");
    Line team(kGeneral, "team", kNameAndLine);
    Queue(line, 5);
    Frame(3);
    ASSERT_EQ(s.Status, SPEECH_STATUS_PLAYING);
    Queue(other, 5);
    s.AddPBPSentenceWithTeamName(team, 0, 0.0f);
    // The goal call waiting in the driver, and the voices' data file open.
    frontEnd.mContext = eFE_IN_GAME;
    Frame();
    ASSERT_NE(voices.m_pSpeechSample->m_pVoice, nullptr);
    voices.pDatFile = bOpen("sound\\BaSpeech.dat");
    ASSERT_NE(voices.pDatFile, nullptr);

    sound->CleanupAfterGame();
    EXPECT_FALSE(s.IsPlaying());
    EXPECT_EQ(s.m_pChosenSentence, nullptr);
    EXPECT_TRUE(s.SentenceSingularList.IsEmpty());
    EXPECT_TRUE(s.SentencePathList.IsEmpty());
    EXPECT_EQ(NumSentences, before);
    EXPECT_EQ(voices.m_pSpeechSample->m_pVoice, nullptr);
    EXPECT_EQ(voices.pDatFile, nullptr);

    // Without any of them the end of a match runs as before.
    g_pBroadcastAnnouncer = nullptr;
    g_pPlayerTalk = nullptr;
    sound->CleanupAfterGame();
}

TEST_F(BroadcastSoundObject, StoppingThePlayerVoicesEndsWhatTheirSampleHolds)
{
    cPlayerSpeaker& voices = MakePlayerVoices();
    struct Case {
        uint32_t before, after;
        bool loadComplete;  // the facial animation's waiters are told
    } cases[] = {
        {BSPEECH_QUEUE_EMPTY, BSPEECH_QUEUE_EMPTY, false},
        {BSPEECH_QUEUE_STOPPED, BSPEECH_QUEUE_STOPPED, false},
        {BSPEECH_QUEUE_AWAITING_FACIAL, BSPEECH_QUEUE_STOPPED, true},
        {BSPEECH_QUEUE_DATA_HELD, BSPEECH_QUEUE_EMPTY, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        delete events;
        events = new tEventManager;
        voices.m_pSpeechSample->m_QueueState = c.before;
        voices.Stop();
        EXPECT_EQ(voices.m_pSpeechSample->m_QueueState, c.after);
        bool posted = false;
        for (tEvent* e = tEventManager::PostedEventList.GetHead(); e != tEventManager::PostedEventList.EndOfList();
             e = e->GetNext())
            posted |= e->m_type == ET_SPEECH_LOAD_COMPLETE;
        EXPECT_EQ(posted, c.loadComplete);
    }
}

}  // namespace
}  // namespace bctest
