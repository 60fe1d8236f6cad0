// The hockey school's speaker over a synthetic hockey-school speech pack
// written into a small disc folder, heard through the real sound library,
// driver and module. Every sentence of the pack is one part of its own,
// recorded in three readings of distinct tones.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/common/TestDiscTree.h"
#include "Global/src/sound/Sound.h"
#include "Global/src/sound/Speech/HockeySchoolSentences.h"
#include "Global/src/sound/Speech/HockeySchoolSpeaker.h"
#include "bSound/src/Psx2/bDriverPS2.h"
#include "bSound/src/Psx2/bSampleChain.h"
#include "bSound/src/Psx2/bSound.h"
#include "bSound/src/bSpeech.h"
#include "bWare/inc/bFile.h"
#include "host/iop/sound/Adpcm.h"
#include "host/iop/sound/SoundModule.h"
#include "tools/mkdisc/SoundFiles.h"
#include "tools/mkdisc/SpeechFiles.h"
#include "tests/bSound/speech_fixture.h"

namespace schooltest {

constexpr int kReadings = 3;

// Sentences 0..count-1, sentence i the lone part i; its readings are tenth-
// of-a-second tones.
inline SpeechPack SchoolPack(int count = NUM_HOCKEY_SCHOOL_SENTENCES)
{
    SpeechPack pack;
    for (int i = 0; i < count; ++i) {
        SpeechPart part;
        for (int r = 0; r < kReadings; ++r) {
            const std::vector<int16_t> pcm = SoundTestTone(uint32_t(20 + 2 * r), 2205, 6000);
            SpeechElement e;
            e.sound = adpcmEncode(pcm.data(), pcm.size(), AdpcmLoop{});
            part.elements.push_back(e);
        }
        pack.parts.push_back(part);
        SpeechSentence s;
        s.parts = {int16_t(i)};
        pack.sentences.push_back(s);
    }
    return pack;
}

class HockeySchoolSpeakerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(folder.Make("school"));
        ASSERT_GE(sndModuleStart(), 0);
        bSnd->Initialize(nullptr, 0, 256, 50, 0, 3, 3, 0x10000);
        bSnd->SetPath("sound\\");
        cGameSpeaker::Timer = tSpeechTimer{};
        ResetLines();
    }

    void TearDown() override
    {
        HockeySchool_CleanupAfterGame();
        ResetLines();
        bSnd->ResetForTests();
        bSnd_ResetForTests();
        sndModuleReset();
        folder.Remove();
    }

    // The lines keep their rotation for the whole run; each test starts
    // them afresh.
    static void ResetLines()
    {
        for (unsigned id = 0; id < NUM_HOCKEY_SCHOOL_SENTENCES; ++id) {
            cGameSentence* s = HockeySchoolSentence(id);
            s->m_nLastVaryA = 0;
            s->m_nLastTimeUsed = 0.0f;
            s->m_nPriority = 0;
        }
    }

    void WriteFile(const std::string& name, const Bytes& bytes) { folder.Write(name, bytes); }

    // Writes the pack as the school's speech files and makes the speaker
    // the game would reach.
    cHockeySchoolSpeaker& MakeSpeaker(const SpeechPack& pack = SchoolPack())
    {
        files = WriteSpeechFiles(pack);
        WriteFile("HSchool.hdr", files.header);
        WriteFile("HSchool.dat", files.dataPack);
        auto* speaker = new cHockeySchoolSpeaker;
        EXPECT_TRUE(speaker->Open(kHockeySchoolSpeechHeader, kHockeySchoolSpeechDataPack));
        g_pHockeySchoolSpeaker = speaker;
        return *speaker;
    }

    void Frame(int count = 1)
    {
        for (int i = 0; i < count; ++i)
            speechtest::SoundFrame();
    }

    // Frames until the speaker falls silent; false if it never does.
    bool RunUntilSilent(cHockeySchoolSpeaker& speaker, int limit = 200)
    {
        for (int i = 0; i < limit; ++i) {
            if (!speaker.IsPlaying())
                return true;
            Frame();
        }
        return !speaker.IsPlaying();
    }

    // The reading the speaker's sample was started on: the line's id and the
    // reading's number, or {-1, -1}.
    std::pair<int, int> Heard(const cHockeySchoolSpeaker& speaker) const
    {
        if (speaker.m_pSample == nullptr)
            return {-1, -1};
        for (size_t part = 0; part < files.elements.size(); ++part) {
            for (size_t r = 0; r < files.elements[part].size(); ++r) {
                if (files.elements[part][r].Offset + SPEECH_ELEMENT_HEADER_SIZE == speaker.m_pSample->m_Offset)
                    return {int(part), int(r)};
            }
        }
        return {-1, -1};
    }

    speechtest::SpeechDiscFolder folder;
    SpeechFiles files;
};

}  // namespace schooltest
