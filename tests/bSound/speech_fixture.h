// A speaker over a speech pack written for the test into a small disc
// folder, heard through the real sound library, driver and module (or the
// stand-in module, for tests that read the driver's commands).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../common/TestDiscTree.h"
#include "FakeSoundModule.h"
#include "bSound/src/Psx2/bDriverPS2.h"
#include "bSound/src/Psx2/bSound.h"
#include "bSound/src/bSpeech.h"
#include "bSound/src/bSpeechGame.h"
#include "host/iop/sound/Adpcm.h"
#include "host/iop/sound/SoundModule.h"
#include "tools/mkdisc/SoundFiles.h"
#include "tools/mkdisc/SpeechFiles.h"

namespace speechtest {

constexpr const char* kHeader = "sound\\Test.hdr";
constexpr const char* kDataPack = "sound\\Test.dat";

// A recorded element: a triangle tone of the period (in samples at
// 22050 Hz), count samples long.
inline SpeechElement Tone(uint32_t period, uint32_t count)
{
    const std::vector<int16_t> pcm = SoundTestTone(period, count, 6000);
    SpeechElement e;
    e.sound = adpcmEncode(pcm.data(), pcm.size(), AdpcmLoop{});
    return e;
}

inline SpeechPart Part(std::vector<SpeechElement> elements, int cacheList = -1)
{
    SpeechPart p;
    p.elements = std::move(elements);
    p.cacheList = cacheList;
    return p;
}

inline SpeechSentence Sentence(std::vector<int16_t> parts)
{
    SpeechSentence s;
    s.parts = std::move(parts);
    return s;
}

// A disc folder of the test's own with a sound folder in it, read by the
// file system as the disc while it lives.
struct SpeechDiscFolder {
    // Call through ASSERT_NO_FATAL_FAILURE.
    void Make(const char* tag)
    {
        std::string dir = std::string("/tmp/krexpro-") + tag + "-XXXXXX";
        ASSERT_NE(mkdtemp(dir.data()), nullptr);
        root = dir;
        std::filesystem::create_directories(root / "KREXPRO" / "sound");
        StartOnDiscFolder(root.c_str());
    }
    // Leaves the disc and deletes the folder.
    void Remove()
    {
        LeaveTestDiscTree();
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    void Write(const std::string& soundFile, const Bytes& bytes) const
    {
        std::ofstream out(root / "KREXPRO" / "sound" / soundFile, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    std::filesystem::path root;
};

// One frame of the game's sound: file service, the library, a field.
inline void SoundFrame()
{
    bServiceFileSystem();
    bSnd->Update();
    sndModuleOnField();
}

class SpeechTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(folder.Make("speech"));
        StartModule();
        bSnd->Initialize(nullptr, 0, 256, 50, 0, 3, 3, 0x10000);
        bSnd->SetPath("sound\\");
        cGameSpeaker::Timer = tSpeechTimer{};
    }

    void TearDown() override
    {
        speaker.Close();
        bSnd->ResetForTests();
        bSnd_ResetForTests();
        StopModule();
        folder.Remove();
    }

    virtual void StartModule() { ASSERT_GE(sndModuleStart(), 0); }
    virtual void StopModule() { sndModuleReset(); }

    void WriteFile(const std::string& name, const Bytes& bytes) { folder.Write(name, bytes); }

    // Writes the pack as Test.hdr and Test.dat and opens the speaker on it.
    void Install(const SpeechPack& pack)
    {
        files = WriteSpeechFiles(pack);
        WriteFile("Test.hdr", files.header);
        WriteFile("Test.dat", files.dataPack);
        ASSERT_TRUE(speaker.Open(kHeader, kDataPack));
    }

    void Frame(int count = 1)
    {
        for (int i = 0; i < count; ++i)
            SoundFrame();
    }

    // Where an element's playable data starts in the data pack, and its length.
    uint32_t PlayFrom(int part, int element) const
    {
        const uint32_t h = files.record.Use2kDataHeader ? SPEECH_DATA_HEADER_SIZE : 0;
        return files.elements[part][element].Offset + h + SPEECH_ELEMENT_HEADER_SIZE;
    }
    uint32_t PlayLength(int part, int element) const
    {
        return files.elements[part][element].Size - SPEECH_ELEMENT_OVERHEAD;
    }

    SpeechDiscFolder folder;
    SpeechFiles files;
    cGameSpeaker speaker;
};

}  // namespace speechtest
