// The hockey school's voice: its lines, the lesson sets, which line wins when
// two want to speak, and the calls made without a speaker.
#include "hockeyschool_fixture.h"

#include <cstring>

namespace {

using schooltest::HockeySchoolSpeakerTest;
using schooltest::SchoolPack;

// Checks the school's lines, the table that gives each lesson its lines, and the HockeySchool_
// calls that speak them. A test makes a speaker, picks a lesson with HockeySchool_SetTutorial and
// asks for a line by its role; the speaker then plays it at once, holds it in its single queue
// slot or ignores it, depending on priority. A waiting line starts only when
// HockeySchool_UpdateSound runs, so tests that wait alternate it with Frame. Heard() turns the
// playing sample's offset back into line and reading. The lines are global objects that keep their
// rotation between calls, so the fixture resets them around each test.
TEST(HockeySchoolLines, EveryLineIsItsOwnRotatingSentenceNamedAfterItself)
{
    for (unsigned id = 0; id < NUM_HOCKEY_SCHOOL_SENTENCES; ++id) {
        const cGameSentence* s = HockeySchoolSentence(id);
        ASSERT_NE(s, nullptr);
        // The id must equal the index, because it also serves as the sentence's number in the
        // speech pack.
        EXPECT_EQ(s->Id, id);
        EXPECT_EQ(s->m_nLastActionType, 1) << id;
        // The only part a line has is the rotating one, at position 0; -1 marks the kinds of part
        // it lacks.
        EXPECT_EQ(s->m_nLastVaryAPartNum, 0) << id;
        EXPECT_EQ(s->m_nLastActionGiverPartNum, -1) << id;
        EXPECT_EQ(s->m_nLastActionReceiverPartNum, -1) << id;
        EXPECT_EQ(s->m_nLastVaryBPartNum, -1) << id;
        EXPECT_EQ(s->m_nLastNamePartNum, -1) << id;
        EXPECT_EQ(s->m_nIntensity, 0) << id;
        EXPECT_EQ(s->m_pSentenceStatic, s) << id;
        EXPECT_EQ(s->m_nNumAlternate, 0) << id;
        // In no list: the links keep the constructed marker.
        const bNode* node = s;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(node->Next), bNode::MARKER_CONSTRUCTED) << id;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(node->Prev), bNode::MARKER_CONSTRUCTED) << id;
    }
    // The count is one past the last valid id, so the lookup must refuse it instead of reading
    // beyond the table.
    EXPECT_EQ(HockeySchoolSentence(NUM_HOCKEY_SCHOOL_SENTENCES), nullptr);

    const struct {
        const cGameSentence& line;
        unsigned id;
        const char* name;
    } named[] = {
        {ADummyFile_HS, 0, "ADummyFile_HS"},
        {HOCKEYSCHOOLCOMPLETED, 1, "HOCKEYSCHOOLCOMPLETED"},
        {HOCKEYSCHOOLINTRO, 2, "HOCKEYSCHOOLINTRO"},
        {SKATINGANDTURBO_Explain, 3, "SKATINGANDTURBO_Explain"},
        {PASSING_Intro, 17, "PASSING_Intro"},
        {DUMPPUCK1_Comment, 71, "DUMPPUCK1_Comment"},
        {FAKESHOT_Tutorial_WrongButtonOrNotHoldingX, 120, "FAKESHOT_Tutorial_WrongButtonOrNotHoldingX"},
        {FAKESHOTPASS_Tip, 128, "FAKESHOTPASS_Tip"},
    };
    for (const auto& n : named) {
        EXPECT_EQ(n.line.Id, n.id);
        EXPECT_STREQ(n.line.m_szName, n.name);
    }
}

TEST(HockeySchoolLines, EachLessonHasItsOwnSet)
{
    // No speech files are opened, so the sets compared below come from the constructor alone.
    cHockeySchoolSpeaker speaker;
    // A row lists its lines by position, in the field order compared below, and null means that
    // the lesson lacks that line. Lesson and line names do not always agree: the stick check uses
    // the POKECHECK lines, and the three dump lessons use DUMPPUCK1 to DUMPPUCK3.
    const struct {
        eTutorial lesson;
        tTutorialSentenceSet set;
    } lessons[] = {
        {eTUTORIAL_SKATING,
         {&SKATINGANDTURBO_Intro, nullptr, &SKATINGANDTURBO_Explain, &SKATINGANDTURBO_Success,
          &SKATINGANDTURBO_Tutorial_NoAction, &SKATINGANDTURBO_Tutorial_WrongButton, &SKATINGANDTURBO_Tip, nullptr}},
        {eTUTORIAL_PASSING,
         {&PASSING_Intro, &PASSING_ResetIntro, &PASSING_Explain, &PASSING_Success, &PASSING_Tutorial_NoAction,
          &PASSING_Tutorial_WrongButton, &PASSING_Tip, &PASSING_Tutorial_NotAiming}},
        {eTUTORIAL_WRISTSHOT,
         {&WRISTSHOT_Intro, &WRISTSHOT_ResetIntro, &WRISTSHOT_Explain, &WRISTSHOT_Success,
          &WRISTSHOT_Tutorial_NoAction, &WRISTSHOT_Tutorial_WrongButton, &WRISTSHOT_Tip,
          &WRISTSHOT_Tutorial_HoldingInsteadOfTapping}},
        {eTUTORIAL_SLAPSHOT,
         {&SLAPSHOT_Intro, &SLAPSHOT_ResetIntro, &SLAPSHOT_Explain, &SLAPSHOT_Success, &SLAPSHOT_Tutorial_NoAction,
          &SLAPSHOT_Tutorial_WrongButton, &SLAPSHOT_Tip, nullptr}},
        {eTUTORIAL_DEKE,
         {&DEKE_Intro, &DEKE_ResetIntro, &DEKE_Explain, &DEKE_Success, &DEKE_Tutorial_NoAction,
          &DEKE_Tutorial_WrongButton, &DEKE_Tip, &DEKE_Tutorial_TakeTooLongToDeke}},
        {eTUTORIAL_GUARDPUCK,
         {&GUARDPUCK_Intro, &GUARDPUCK_ResetIntro, &GUARDPUCK_Explain, &GUARDPUCK_Success,
          &GUARDPUCK_Tutorial_NoAction, &GUARDPUCK_Tutorial_WrongButton, &GUARDPUCK_Tip,
          &GUARDPUCK_Tutorial_TakingTooLong}},
        {eTUTORIAL_SELECT_PLAYER,
         {&SELECTPLAYER_Intro, &SELECTPLAYER_ResetIntro, &SELECTPLAYER_Explain, &SELECTPLAYER_Success,
          &SELECTPLAYER_Tutorial_NoAction, &SELECTPLAYER_Tutorial_WrongButton, &SELECTPLAYER_Tip, nullptr}},
        {eTUTORIAL_BODYCHECK,
         {&BODYCHECK_Intro, &BODYCHECK_ResetIntro, &BODYCHECK_Explain, &BODYCHECK_Success,
          &BODYCHECK_Tutorial_NoAction, &BODYCHECK_Tutorial_WrongButton, &BODYCHECK_Tip,
          &BODYCHECK_Tutorial_FarFromOpponent}},
        {eTUTORIAL_STICKCHECK,
         {&POKECHECK_Intro, &POKECHECK_ResetIntro, &POKECHECK_Explain, &POKECHECK_Success,
          &POKECHECK_Tutorial_NoAction, &POKECHECK_Tutorial_WrongButton, &POKECHECK_Tip,
          &POKECHECK_Tutorial_FarFromOpponent}},
        {eTUTORIAL_ONETIMER,
         {&ONETIMERS_Intro, &ONETIMERS_ResetIntro, &ONETIMERS_Explain, &ONETIMERS_Success,
          &ONETIMERS_Tutorial_NoAction, &ONETIMERS_Tutorial_WrongButton, &ONETIMERS_Tip,
          &ONETIMERS_Tutorial_TakingTooLong}},
        {eTUTORIAL_FAKESHOT,
         {&FAKESHOT_Intro, &FAKESHOT_ResetIntro, &FAKESHOT_Explain, &FAKESHOT_Success, &FAKESHOT_Tutorial_NoAction,
          &FAKESHOT_Tutorial_WrongButtonOrNotHoldingX, &FAKESHOT_Tip, nullptr}},
        {eTUTORIAL_FAKESHOTPASS,
         {&FAKESHOTPASS_Intro, &FAKESHOTPASS_ResetIntro, &FAKESHOTPASS_Explain, &FAKESHOTPASS_Success,
          &FAKESHOTPASS_Tutorial_NoAction, &FAKESHOTPASS_Tutorial_WrongButtonOrNotHoldingX, &FAKESHOTPASS_Tip,
          nullptr}},
        {eTUTORIAL_DUMPPUCKALONGBOARDS,
         {&DUMPPUCK1_Intro, &DUMPPUCK1_ResetIntro, &DUMPPUCK1_Explain, &DUMPPUCK1_Success,
          &DUMPPUCK1_Tutorial_NoAction, &DUMPPUCK1_Tutorial_WrongButton, &DUMPPUCK1_Tip, &DUMPPUCK1_Comment}},
        {eTUTORIAL_BLOCKPASS,
         {&BLOCKPASS_Intro, &BLOCKPASS_ResetIntro, &BLOCKPASS_Explain, &BLOCKPASS_Success,
          &BLOCKPASS_Tutorial_NoAction, &BLOCKPASS_Tutorial_WrongButton, &BLOCKPASS_Tip, nullptr}},
        {eTUTORIAL_BLOCKSHOT,
         {&BLOCKSHOT_Intro, &BLOCKSHOT_ResetIntro, &BLOCKSHOT_Explain, &BLOCKSHOT_Success,
          &BLOCKSHOT_Tutorial_NoAction, &BLOCKSHOT_Tutorial_WrongButton, &BLOCKSHOT_Tip, nullptr}},
        {eTUTORIAL_SMALLDUMPPUCK,
         {&DUMPPUCK2_Intro, &DUMPPUCK2_ResetIntro, &DUMPPUCK2_Explain, &DUMPPUCK2_Success,
          &DUMPPUCK2_Tutorial_NoAction, &DUMPPUCK2_Tutorial_WrongButton, &DUMPPUCK2_Tip, nullptr}},
        {eTUTORIAL_BIGDUMPPUCK,
         {&DUMPPUCK3_Intro, &DUMPPUCK3_ResetIntro, &DUMPPUCK3_Explain, &DUMPPUCK3_Success,
          &DUMPPUCK3_Tutorial_NoAction, &DUMPPUCK3_Tutorial_WrongButton, &DUMPPUCK3_Tip, nullptr}},
    };
    // A lesson added to the enumeration without a row here stops the test at this point, so none
    // goes unchecked.
    ASSERT_EQ(std::size(lessons), size_t(eTUTORIAL_NUM_TUTORIALS));
    for (const auto& l : lessons) {
        const tTutorialSentenceSet& got = speaker.m_tSentenceSet[l.lesson];
        // The fields are compared as addresses, since each line is one global object and a copy
        // would have a rotation of its own.
        EXPECT_EQ(got.introSntc, l.set.introSntc) << l.lesson;
        EXPECT_EQ(got.resetIntroSntc, l.set.resetIntroSntc) << l.lesson;
        EXPECT_EQ(got.explainSntc, l.set.explainSntc) << l.lesson;
        EXPECT_EQ(got.successSntc, l.set.successSntc) << l.lesson;
        EXPECT_EQ(got.noActionSntc, l.set.noActionSntc) << l.lesson;
        EXPECT_EQ(got.wrongButtonSntc, l.set.wrongButtonSntc) << l.lesson;
        EXPECT_EQ(got.tipSntc, l.set.tipSntc) << l.lesson;
        EXPECT_EQ(got.altMessage1Sntc, l.set.altMessage1Sntc) << l.lesson;
    }
}

TEST(HockeySchoolLines, WithoutASpeakerEveryCallDoesNothing)
{
    // With a speaker left over from elsewhere the calls below would speak, and the test would
    // prove nothing.
    ASSERT_EQ(g_pHockeySchoolSpeaker, nullptr);
    // Set to 1 so that a change by HockeySchool_UpdateSound would show; with a speaker present
    // that call sets it to 0.
    g_bBroadcastVoiceOn = 1;
    HockeySchool_SetTutorial(eTUTORIAL_PASSING);
    HockeySchool_SpeakSchoolIntro();
    HockeySchool_SpeakIntro();
    HockeySchool_SpeakExplain();
    HockeySchool_SpeakResetIntro();
    HockeySchool_SpeakWrongButton();
    HockeySchool_SpeakTip();
    HockeySchool_SpeakSuccess();
    HockeySchool_SpeakSchoolComplete();
    HockeySchool_ButtonThroughIntro();
    HockeySchool_StopSpeaking();
    HockeySchool_Stop();
    EXPECT_FALSE(HockeySchool_IsSpeaking());
    HockeySchool_UpdateSound();
    EXPECT_EQ(g_bBroadcastVoiceOn, 1) << "the commentary keeps its voice";
    HockeySchool_CleanupAfterGame();
    EXPECT_EQ(g_pHockeySchoolSpeaker, nullptr);
    // These values count as untouched because the speaker fixture resets the lines in its TearDown
    // too, so the order of the tests does not matter.
    EXPECT_FLOAT_EQ(PASSING_Intro.m_nLastTimeUsed, 0.0f) << "nothing was said";
    EXPECT_EQ(PASSING_Intro.m_nLastVaryA, 0);
}

TEST_F(HockeySchoolSpeakerTest, TheExplanationFollowsTheIntroductionAtOnce)
{
    cHockeySchoolSpeaker& speaker = MakeSpeaker();
    HockeySchool_SetTutorial(eTUTORIAL_PASSING);
    HockeySchool_SpeakIntro();
    EXPECT_TRUE(HockeySchool_IsSpeaking());
    EXPECT_EQ(speaker.m_pCurrentSentence, &PASSING_Intro);
    // Heard gives the line's id and its reading; after a reset the first reading is 0.
    EXPECT_EQ(Heard(speaker), std::make_pair(int(PASSING_Intro.Id), 0));

    // No frame runs in between, so the introduction is still sounding and the explanation has to
    // replace it.
    HockeySchool_SpeakExplain();
    EXPECT_EQ(speaker.m_pCurrentSentence, &PASSING_Explain);
    EXPECT_EQ(speaker.m_pQueuedSentence, nullptr) << "equal priority is not kept waiting";
    EXPECT_TRUE(speaker.IsPlaying());
    EXPECT_EQ(Heard(speaker), std::make_pair(int(PASSING_Explain.Id), 0));
    EXPECT_EQ(PASSING_Explain.m_nPriority, cHockeySchoolSpeaker::PRIORITY_LINE);
    EXPECT_FLOAT_EQ(PASSING_Explain.m_fPlayVolume, 1.0f);
    // The limit of 200 frames turns a line that never ends into a failure instead of a hang.
    EXPECT_TRUE(RunUntilSilent(speaker));
}

TEST_F(HockeySchoolSpeakerTest, AWrongButtonLineNeverRestartsItselfAndTakesTheNextReadingNextTime)
{
    cHockeySchoolSpeaker& speaker = MakeSpeaker();
    HockeySchool_SetTutorial(eTUTORIAL_DEKE);
    const int line = int(DEKE_Tutorial_WrongButton.Id);

    HockeySchool_SpeakWrongButton();
    EXPECT_EQ(Heard(speaker), std::make_pair(line, 0));
    // Two frames leave the line well under way but not finished, so the repeated requests meet it
    // while it plays.
    Frame(2);
    const uint32_t startedAt = speaker.m_pSample->m_Offset;
    HockeySchool_SpeakWrongButton();
    HockeySchool_SpeakWrongButton();
    EXPECT_EQ(speaker.m_pSample->m_Offset, startedAt);
    // The field already names the next reading, so it is 1 after reading 0 has started. Had the
    // two refused calls each taken one, it would have gone to 2 and then round to 0.
    EXPECT_EQ(DEKE_Tutorial_WrongButton.m_nLastVaryA, 1) << "no reading was used up";
    EXPECT_TRUE(speaker.IsPlaying());

    // The line must have ended first, or the next request would be ignored as well.
    ASSERT_TRUE(RunUntilSilent(speaker));
    HockeySchool_SpeakWrongButton();
    EXPECT_EQ(Heard(speaker), std::make_pair(line, 1));
    ASSERT_TRUE(RunUntilSilent(speaker));
    HockeySchool_SpeakWrongButton();
    EXPECT_EQ(Heard(speaker), std::make_pair(line, 2));
    ASSERT_TRUE(RunUntilSilent(speaker));
    HockeySchool_SpeakWrongButton();
    // After reading 2 the step wraps to 0, as each line has three readings.
    EXPECT_EQ(Heard(speaker), std::make_pair(line, 0)) << "round again";
}

TEST_F(HockeySchoolSpeakerTest, AWrongButtonLineInterruptsAndOrdinaryLinesWaitBehindIt)
{
    cHockeySchoolSpeaker& speaker = MakeSpeaker();
    HockeySchool_SetTutorial(eTUTORIAL_SLAPSHOT);

    HockeySchool_SpeakIntro();
    // The wrong-button line outranks the introduction and cuts it off. The introduction does not
    // move to the queue, so it will not resume afterwards.
    HockeySchool_SpeakWrongButton();
    EXPECT_EQ(speaker.m_pCurrentSentence, &SLAPSHOT_Tutorial_WrongButton);
    EXPECT_EQ(Heard(speaker), std::make_pair(int(SLAPSHOT_Tutorial_WrongButton.Id), 0));
    EXPECT_EQ(speaker.m_pQueuedSentence, nullptr) << "the interrupted line is dropped";

    // A line of 100 waits; another of 100 takes its place in the queue.
    HockeySchool_SpeakSuccess();
    EXPECT_EQ(speaker.m_pQueuedSentence, &SLAPSHOT_Success);
    // There is one queue slot and the latest request wins: Success is lost and only Tip will be
    // spoken.
    HockeySchool_SpeakTip();
    EXPECT_EQ(speaker.m_pQueuedSentence, &SLAPSHOT_Tip);
    EXPECT_EQ(speaker.m_pCurrentSentence, &SLAPSHOT_Tutorial_WrongButton);
    EXPECT_EQ(Heard(speaker), std::make_pair(int(SLAPSHOT_Tutorial_WrongButton.Id), 0));

    // The frame update speaks the waiting line once the wrong-button line ends.
    for (int i = 0; i < 200 && speaker.m_pCurrentSentence != &SLAPSHOT_Tip; ++i) {
        Frame();
        HockeySchool_UpdateSound();
    }
    EXPECT_EQ(speaker.m_pCurrentSentence, &SLAPSHOT_Tip);
    EXPECT_EQ(speaker.m_pQueuedSentence, nullptr);
    EXPECT_TRUE(speaker.IsPlaying());
    // A line takes its reading when it is spoken, not when it is queued, so waiting does not cost
    // the tip its reading 0.
    EXPECT_EQ(Heard(speaker), std::make_pair(int(SLAPSHOT_Tip.Id), 0)) << "its first reading, none skipped";
    ASSERT_TRUE(RunUntilSilent(speaker));
    HockeySchool_SpeakTip();
    EXPECT_EQ(Heard(speaker), std::make_pair(int(SLAPSHOT_Tip.Id), 1));
}

TEST_F(HockeySchoolSpeakerTest, DismissingTheIntroductionSilencesItAndForgetsTheQueue)
{
    cHockeySchoolSpeaker& speaker = MakeSpeaker();
    HockeySchool_SetTutorial(eTUTORIAL_BODYCHECK);

    // Silent: only the queue is forgotten.
    speaker.m_pQueuedSentence = &BODYCHECK_Tip;
    HockeySchool_ButtonThroughIntro();
    EXPECT_EQ(speaker.m_pQueuedSentence, nullptr);
    EXPECT_FALSE(speaker.IsPlaying());
    EXPECT_EQ(speaker.m_pCurrentSentence, nullptr) << "nothing was played";

    // Speaking: silenced as well.
    HockeySchool_SpeakWrongButton();
    HockeySchool_SpeakIntro();
    ASSERT_EQ(speaker.m_pQueuedSentence, &BODYCHECK_Intro);
    HockeySchool_ButtonThroughIntro();
    EXPECT_FALSE(speaker.IsPlaying());
    EXPECT_EQ(speaker.m_pQueuedSentence, nullptr);
    // Frames followed by an update are what would start a waiting line, so silence after them
    // shows that the queue was really emptied.
    Frame(3);
    HockeySchool_UpdateSound();
    EXPECT_FALSE(speaker.IsPlaying()) << "nothing waits to be said";

    // Stopping speech forgets the queue too.
    HockeySchool_SpeakWrongButton();
    HockeySchool_SpeakSuccess();
    ASSERT_EQ(speaker.m_pQueuedSentence, &BODYCHECK_Success);
    HockeySchool_StopSpeaking();
    EXPECT_FALSE(HockeySchool_IsSpeaking());
    EXPECT_EQ(speaker.m_pQueuedSentence, nullptr);
}

TEST_F(HockeySchoolSpeakerTest, MissingLinesAndMissingRecordingsPlayNothing)
{
    // A pack that stops short of the lessons after the first few lines.
    cHockeySchoolSpeaker& speaker = MakeSpeaker(SchoolPack(20));

    // The skating lesson has no reset introduction.
    HockeySchool_SetTutorial(eTUTORIAL_SKATING);
    // The lesson's entry for this line is null, and the request must end there without touching
    // the speaker.
    HockeySchool_SpeakResetIntro();
    EXPECT_FALSE(speaker.IsPlaying());
    EXPECT_EQ(speaker.m_pCurrentSentence, nullptr);

    HockeySchool_SpeakIntro();
    ASSERT_TRUE(speaker.IsPlaying());
    EXPECT_EQ(speaker.m_pCurrentSentence, &SKATINGANDTURBO_Intro);

    // The blocking lesson's lines are not in this pack: the line goes on.
    HockeySchool_SetTutorial(eTUTORIAL_BLOCKSHOT);
    // A wrong-button line would normally cut in and an explanation would replace the introduction,
    // so the recording has to be looked up before the current line is stopped.
    HockeySchool_SpeakWrongButton();
    HockeySchool_SpeakExplain();
    EXPECT_TRUE(speaker.IsPlaying());
    EXPECT_EQ(speaker.m_pCurrentSentence, &SKATINGANDTURBO_Intro);
    EXPECT_EQ(speaker.m_pQueuedSentence, nullptr);
    EXPECT_EQ(Heard(speaker), std::make_pair(int(SKATINGANDTURBO_Intro.Id), 0));

    // A lesson number outside the lessons has no lines at all.
    speaker.m_nTutorial = eTUTORIAL_NONE;
    HockeySchool_SpeakSuccess();
    EXPECT_EQ(speaker.m_pCurrentSentence, &SKATINGANDTURBO_Intro);
}

TEST_F(HockeySchoolSpeakerTest, TheSchoolWideLinesAndTheSoundTaskSteps)
{
    cHockeySchoolSpeaker& speaker = MakeSpeaker();
    // No lesson has been chosen: the school-wide lines do not go through the sentence sets.
    HockeySchool_SpeakSchoolIntro();
    EXPECT_EQ(Heard(speaker), std::make_pair(int(HOCKEYSCHOOLINTRO.Id), 0));
    // This line has the same priority as the school's introduction, so it replaces it at once
    // instead of waiting.
    HockeySchool_SpeakSchoolComplete();
    EXPECT_EQ(Heard(speaker), std::make_pair(int(HOCKEYSCHOOLCOMPLETED.Id), 0));

    // While the school speaks, the commentary's voice is kept off.
    g_bBroadcastVoiceOn = 1;
    HockeySchool_UpdateSound();
    EXPECT_EQ(g_bBroadcastVoiceOn, 0);
    // The flag is global, so it is put back to 1 before the speaker goes.
    g_bBroadcastVoiceOn = 1;

    // After the match the speaker is stopped, closed and gone.
    HockeySchool_CleanupAfterGame();
    EXPECT_EQ(g_pHockeySchoolSpeaker, nullptr);
    EXPECT_FALSE(HockeySchool_IsSpeaking());
    // The sound system runs on for a few frames to show that nothing in it still reaches for the
    // speaker that is gone.
    Frame(3);
}

}  // namespace
