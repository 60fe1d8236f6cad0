// The hockey school's voice: a speaker of its own that speaks a lesson's
// introduction and explanation, its success line, a wrong-button line, a tip,
// and the school's welcome and completion lines.
#pragma once

#include <cstdint>

#include "Global/src/tutorial/Tutorial.h"
#include "bSound/src/bSpeechGame.h"

// A lesson's lines; null where the lesson has none of that kind.
struct tTutorialSentenceSet {
    cGameSentence* introSntc;
    cGameSentence* resetIntroSntc;
    cGameSentence* explainSntc;
    cGameSentence* successSntc;
    cGameSentence* noActionSntc;
    cGameSentence* wrongButtonSntc;
    cGameSentence* tipSntc;
    cGameSentence* altMessage1Sntc;
};

// The hockey-school speech files, for whoever makes the speaker.
constexpr const char* kHockeySchoolSpeechHeader = "sound\\HSchool.hdr";
constexpr const char* kHockeySchoolSpeechDataPack = "sound\\HSchool.dat";

class cHockeySchoolSpeaker : public cGameSpeaker {
public:
    static constexpr uint8_t PRIORITY_LINE = 100;
    static constexpr uint8_t PRIORITY_WRONG_BUTTON = 127;

    // Fills the sentence set of every lesson from the school's lines.
    cHockeySchoolSpeaker();

    // A line never restarts itself; a lower priority than the line speaking
    // waits as the queued sentence; anything else is spoken at once.
    void PlaySentence(cGameSentence* sentence, uint8_t priority);

    void Speak_Intro();
    void Speak_ResetIntro();
    void Speak_Explain();
    void Speak_Success();
    void Speak_WrongButton();
    void Speak_HockeySchoolTip();
    void Speak_HockeySchoolIntro();
    void Speak_HockeySchoolComplete();

    // Stops the voice and forgets the queued sentence.
    void StopSpeaking();
    // The user dismissed the introduction: silence it if it speaks, and
    // forget the queued sentence in any case.
    void ButtonThroughIntro();

    // Once a frame: advances the speech clock and speaks the queued
    // sentence once the current line has ended.
    void Update();

    cGameSentence* m_pQueuedSentence = nullptr;
    cGameSentence* m_pCurrentSentence = nullptr;
    eTutorial m_nTutorial = eTUTORIAL_SKATING;
    tTutorialSentenceSet m_tSentenceSet[eTUTORIAL_NUM_TUTORIALS] = {};

private:
    const tTutorialSentenceSet& Lesson() const;
    // Steps a rotating part of the line back to the reading it took last.
    void RewindRotation(cGameSentence* sentence, int32_t position, int32_t cGameSentence::*next);

    // One part index for every play. Made with the first speaker rather than
    // before main, so that a game without a school voice never allocates it.
    static cPartIndex& PartIndex();
    static constexpr uint32_t PART_INDEX_MAX_NUM = 10;
};

// Nothing in the game makes the school's speaker: it stays null, and the
// lesson code reaches the voice only through the calls below, which do
// nothing without a speaker.
extern cHockeySchoolSpeaker* g_pHockeySchoolSpeaker;

void HockeySchool_SetTutorial(eTutorial lesson);
void HockeySchool_SpeakIntro();
void HockeySchool_SpeakResetIntro();
void HockeySchool_SpeakExplain();
void HockeySchool_SpeakSuccess();
void HockeySchool_SpeakWrongButton();
void HockeySchool_SpeakTip();
void HockeySchool_SpeakSchoolIntro();
void HockeySchool_SpeakSchoolComplete();
// cBaseSpeaker::Stop; the queued sentence stays.
void HockeySchool_Stop();
void HockeySchool_StopSpeaking();
void HockeySchool_ButtonThroughIntro();
// False without a speaker.
bool HockeySchool_IsSpeaking();

// The sound task's steps: once a frame while a speaker exists the broadcast
// voice is kept off and the speaker updated; after a match the speaker is
// stopped, emptied, closed, deleted and the pointer cleared.
void HockeySchool_UpdateSound();
void HockeySchool_CleanupAfterGame();
