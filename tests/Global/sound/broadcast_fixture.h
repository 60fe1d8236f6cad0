// The television commentator over a speech pack written for the test,
// heard through the real speech engine, sound library, driver and module.
// The game's sound object is made too (on a folder without sample banks),
// since the goal call keeps its state there.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "tests/common/TestDiscTree.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBTeams.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/sound/BroadcastSentences.h"
#include "Global/src/sound/BroadcastSpeech.h"
#include "Global/src/sound/Sound.h"
#include "Global/src/sound/Speech/PlayerSpeaker.h"
#include "bSound/src/Psx2/bDriverPS2.h"
#include "bSound/src/Psx2/bSound.h"
#include "bSound/src/Psx2/bSpeechSample.h"
#include "bSound/src/Psx2/bVoiceMgr.h"
#include "bSound/src/bSpeech.h"
#include "bSound/src/bSpeechGame.h"
#include "bWare/inc/bDebug.h"
#include "host/ee/ee.h"
#include "host/iop/sound/Adpcm.h"
#include "host/iop/sound/SoundModule.h"
#include "tools/mkdisc/SoundFiles.h"
#include "tools/mkdisc/SpeechFiles.h"
#include "tests/bSound/speech_fixture.h"

namespace bctest {

// The parts of the test pack.
enum { PART_NAME = 0, PART_LINE = 1, PART_GOALCALL = 2 };
constexpr int kNames = 8;
constexpr int kLineReadings = 3;
// Sentences of the pack: every id speaks one reading of the line, except
// this one, which says a name first, and GoalX's, which is the goal call.
constexpr unsigned kNameAndLine = 10;

constexpr float kFrameTime = 1.0f / 60.0f;

// Topic bits as the commentary tests them.
constexpr uint32_t kGeneral = 0x1;
constexpr uint32_t kHit = cBroadcastBase::TOPIC_HIT;
constexpr uint32_t kPass = cBroadcastBase::TOPIC_PASS;
constexpr uint32_t kShot = cBroadcastBase::TOPIC_SHOT;
constexpr uint32_t kPossession = cBroadcastBase::TOPIC_POSSESSION;
constexpr uint32_t kGoalAndGame = cBroadcastBase::TOPIC_GOAL_AND_GAME;
constexpr uint32_t kPronoun = cBroadcastBase::TOPIC_PRONOUN;
constexpr uint32_t kShotResult = cBroadcastBase::TOPIC_SHOT_RESULT;

// A recorded element: a short triangle tone of the period, in samples.
inline SpeechElement Tone(uint32_t period, uint32_t count = 2205)
{
    const std::vector<int16_t> pcm = SoundTestTone(period, count, 6000);
    SpeechElement e;
    e.sound = adpcmEncode(pcm.data(), pcm.size(), AdpcmLoop{});
    return e;
}

inline SpeechPack BroadcastPack(int goalCallReadings, bool use2kDataHeader)
{
    SpeechPack pack;
    pack.use2kDataHeader = use2kDataHeader;
    const int counts[] = {kNames, kLineReadings, goalCallReadings};
    for (int part = 0; part < 3; ++part) {
        SpeechPart p;
        for (int e = 0; e < counts[part]; ++e)
            p.elements.push_back(Tone(20u + 7u * static_cast<uint32_t>(part * 10 + e)));
        pack.parts.push_back(std::move(p));
    }
    for (unsigned id = 0; id <= GoalX.Id; ++id) {
        SpeechSentence s;
        if (id == GoalX.Id)
            s.parts = {PART_GOALCALL};
        else if (id == kNameAndLine)
            s.parts = {PART_NAME, PART_LINE};
        else
            s.parts = {PART_LINE};
        pack.sentences.push_back(s);
    }
    return pack;
}

// A catalogue-like entry of the test: its own static sentence, reading the
// line in turn.
struct Line : cGameSentence {
    Line(uint32_t topics, const char* name, unsigned id = 1)
    {
        SetId(id);
        m_nLastActionType = static_cast<int32_t>(topics);
        m_nLastVaryAPartNum = id == kNameAndLine ? 1 : 0;
        if (id == kNameAndLine) {
            m_nLastActionGiverPartNum = 0;
            m_nLastActionGiver = 1;
        }
        m_pSentenceStatic = this;
        m_szName = name;
    }
};

class BroadcastTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(folder.Make("broadcast"));
        ASSERT_GE(sndModuleStart(), 0);

        savedDB = cDBGame::mDBGameInstance;
        cDBGame::mDBGameInstance = &db;
        db.GetGameSettings()->broadcastSetting = 1;
        db.GetTeam(0)->nicknameID = 2;
        db.GetTeam(1)->nicknameID = 5;
        savedFE = pFEManager;
        pFEManager = &frontEnd;
        savedEvents = pEventManager;
        events = new tEventManager;

        tSound::ResetForTests();
        sound = new tSound;  // starts the library; no banks to load here
        bSnd->SetPath("sound\\");
        VariedPartElement = 0;
        GoalX.m_nLastVaryA = 0;
        before = NumSentences;
        // The speech clock away from 0, which means "never said".
        eeWaitVBlank();
        cGameSpeaker probe;
        probe.Update();
    }

    void TearDown() override
    {
        speaker.reset();
        EXPECT_EQ(NumSentences, before) << "copies left alive";
        g_pPlayerTalk = nullptr;
        delete players;
        players = nullptr;
        delete sound;
        pSound = nullptr;
        tSound::ResetForTests();
        bSnd->ResetForTests();
        bSnd_ResetForTests();
        sndModuleReset();
        folder.Remove();
        delete events;
        pEventManager = savedEvents;
        pFEManager = savedFE;
        cDBGame::mDBGameInstance = savedDB;
    }

    void WriteFile(const std::string& name, const Bytes& bytes) { folder.Write(name, bytes); }

    // Writes the pack as the commentator's files and opens him on them.
    cBroadcastSpeaker& Install(int goalCallReadings = 4, bool use2kDataHeader = false)
    {
        files = WriteSpeechFiles(BroadcastPack(goalCallReadings, use2kDataHeader));
        WriteFile("BaSpeech.hdr", files.header);
        WriteFile("BaSpeech.dat", files.dataPack);
        speaker = std::make_unique<cBroadcastSpeaker>();
        EXPECT_TRUE(speaker->Open("sound\\BaSpeech.hdr", cBroadcastSpeaker::GOAL_CALL_DATA_PACK));
        return *speaker;
    }

    // The player voices, whose speech sample holds the goal call.
    cPlayerSpeaker& MakePlayerVoices()
    {
        players = new cPlayerSpeaker;
        g_pPlayerTalk = players;
        return *players;
    }

    // A copy of the line in the commentator's singular list.
    cBroadcastSentence* Queue(Line& line, unsigned char priority, float activeTime = 30.0f)
    {
        cBroadcastSentence* copy = speaker->NewSentence(&line, priority, activeTime, 1.0f);
        EXPECT_NE(copy, nullptr);
        if (copy != nullptr)
            speaker->SentenceSingularList.AddTail(copy);
        return copy;
    }

    // Makes a queued copy look queued `seconds` ago.
    static void Age(cBroadcastSentence* copy, float seconds) { copy->m_nQueuedTime = cGameSpeaker::Now() - seconds; }

    // One frame of the game's sound: a field passes, the file system, the
    // library, the commentator, the module.
    void Frame(int count = 1)
    {
        for (int i = 0; i < count; ++i) {
            eeWaitVBlank();
            bServiceFileSystem();
            bSnd->Update();
            speaker->DoUpdate(kFrameTime);
            sndModuleOnField();
            Record();
        }
    }

    // Lines the commentator may say; Said() lists them in the order said.
    void Watch(std::initializer_list<Line*> lines)
    {
        for (Line* l : lines)
            watched.push_back({l, l->m_nUsage});
    }
    void Record()
    {
        for (auto& [line, usage] : watched)
            while (usage < line->m_nUsage) {
                said.push_back(line->m_szName);
                ++usage;
            }
    }

    // Frames until nothing is left to say or play; false at the limit.
    bool RunUntilQuiet(int limit = 600)
    {
        for (int i = 0; i < limit; ++i) {
            Frame();
            if (!speaker->IsPlaying() && speaker->m_pChosenSentence == nullptr &&
                speaker->SentenceSingularList.IsEmpty() && speaker->SentencePathList.IsEmpty())
                return true;
        }
        return false;
    }
    // Frames until the commentator has finished what he says; false at the limit.
    bool RunUntilSilent(int limit = 600)
    {
        for (int i = 0; i < limit; ++i) {
            Frame();
            if (!speaker->IsPlaying())
                return true;
        }
        return false;
    }

    speechtest::SpeechDiscFolder folder;
    SpeechFiles files;
    cDBGame db;
    cDBGame* savedDB = nullptr;
    cFEManager frontEnd;
    cFEManager* savedFE = nullptr;
    tEventManager* events = nullptr;
    tEventManager* savedEvents = nullptr;
    tSound* sound = nullptr;
    cPlayerSpeaker* players = nullptr;
    std::unique_ptr<cBroadcastSpeaker> speaker;
    int before = 0;
    std::vector<std::pair<Line*, int>> watched;
    std::vector<std::string> said;
};

}  // namespace bctest
