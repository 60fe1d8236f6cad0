// The driver started on a stand-in module, over a small disc folder of bank
// and stream files that each test writes for itself.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../common/TestDiscTree.h"
#include "FakeSoundModule.h"
#include "bSound/src/Psx2/bDriverPS2.h"
#include "bSound/src/Psx2/bSoundBankHeader.h"
#include "host/iop/iop.h"

inline SOUND_PATCH_INFO MakePatch(const char* name, int channelIndex, uint32_t offset, uint16_t pitch = 22050,
                                  uint16_t volume = 0x3000, bool loop = false)
{
    SOUND_PATCH_INFO p{};
    std::snprintf(p.Name, sizeof(p.Name), "%s", name);
    p.LoopChannel = static_cast<uint8_t>(channelIndex << 4 | (loop ? 1 : 0));
    p.Pitch = pitch;
    p.Volume = volume;
    p.Offset = offset;
    return p;
}

class SoundDriverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char dir[] = "/tmp/krexpro-snddrv-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        root = dir;
        std::filesystem::create_directories(root / "KREXPRO" / "sound");
        StartOnDiscFolder(root.c_str());
        StartModule();
        bSnd_ResetForTests();
        ASSERT_EQ(bSnd_Initialize(256, 50, 0, 3, 3, 0x10000), 1);
        bSnd_SetLoadPath("sound\\");
        fake().blocks.clear();
    }
    void TearDown() override
    {
        iopHoldRpcAnswers(false);
        bSnd_ResetForTests();
        StopModule();
        LeaveTestDiscTree();
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    static FakeSoundModule& fake() { return FakeSoundModule::Get(); }
    // The stand-in by default; the real module for tests that want it.
    virtual void StartModule() { fake().Install(); }
    virtual void StopModule() {}

    void WriteFile(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        std::ofstream out(root / "KREXPRO" / "sound" / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // A bank's header and a body of bodySize bytes (byte i is i & 0xFF).
    // Byte i of a bank body of `size` bytes that WriteBank writes: ADPCM
    // frames as the loader checks them (a shift and filter byte, then a
    // flags byte, which marks the frame before each of `ends` as the end of
    // a sound), then counting bytes.
    static uint8_t BodyByte(uint32_t i, const std::vector<uint32_t>& ends)
    {
        if (i % 16 == 0)
            return static_cast<uint8_t>(i / 16 % 13);
        if (i % 16 == 1) {
            for (uint32_t end : ends)
                if (i / 16 + 1 == end / 16)
                    return 0x01;
            return 0x00;
        }
        return static_cast<uint8_t>(i);
    }

    void WriteBank(const std::string& name, const std::vector<SOUND_PATCH_INFO>& patches, uint32_t bodySize)
    {
        WriteFile(name + ".msh", bSnd_WriteBankHeader(patches.data(), static_cast<int>(patches.size()), 4));
        // Each sound runs to the next one's start, the last to the end.
        std::vector<uint32_t> ends = {bodySize};
        for (const SOUND_PATCH_INFO& p : patches)
            if (p.Offset > 0)
                ends.push_back(p.Offset);
        std::vector<uint8_t> body(bodySize);
        for (uint32_t i = 0; i < bodySize; ++i)
            body[i] = BodyByte(i, ends);
        WriteFile(name + ".msb", body);
    }

    // Runs driver updates, file service and sends until the driver is idle
    // (at most limit frames); returns the frames it took.
    int RunUntilIdle(int limit = 50)
    {
        for (int frame = 1; frame <= limit; ++frame) {
            bServiceFileSystem();
            if (!bSnd_DriverUpdate()) {
                bSnd_Flush(true);
                return frame;
            }
        }
        return -1;
    }

    // A module-driven bank load: the stand-in lists the loading stream once,
    // then drops it, as the module does when the body is in. Runs frames
    // until that bank is loaded (the next queued load may start behind it).
    void FinishModuleLoad()
    {
        ASSERT_EQ(bSndDrv.m_Bank.State, 1);
        const std::string name(bSndDrv.m_Bank.Name, strnlen(bSndDrv.m_Bank.Name, BSND_NAME_SIZE));
        const int stream = bSndDrv.m_Bank.StrmChan;
        fake().reply.SetStreams(1);
        fake().reply.SetStream(0, stream, 0, 127, true, stream);
        bSnd_DriverUpdate();
        fake().reply.SetStreams(0);
        for (int frame = 0; frame < 10 && !bSnd_GetIsBankLoaded(name.c_str()); ++frame) {
            bServiceFileSystem();
            bSnd_DriverUpdate();
        }
        ASSERT_EQ(bSnd_GetIsBankLoaded(name.c_str()), 1) << name;
    }
    uint16_t LoadBank(const char* name, uint16_t region = BSND_NEXT_REGION)
    {
        const uint16_t result = bSnd_BankLoad(name, region, false);
        if (result == 0 && bSndDrv.m_Bank.State == 1)
            FinishModuleLoad();
        return result;
    }

    std::vector<SoundCommand> Sent() const { return fake().AllCommands(); }
    std::vector<SoundCommand> SentWithId(int id) const
    {
        std::vector<SoundCommand> out;
        for (const SoundCommand& c : fake().AllCommands())
            if (c.id == id)
                out.push_back(c);
        for (const SoundCommand& c : QueuedCommands())
            if (c.id == id)
                out.push_back(c);
        return out;
    }

    std::filesystem::path root;
};
