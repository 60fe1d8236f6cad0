// The sound-effect manager between two sides on the ice, with a sound clock
// the test moves by hand and a replay buffer that records: what the manager
// lets through shows as the frame's replay records.
#pragma once

#include <vector>

#include "Global/src/clock/Clock.h"
#include "Global/src/replay/ReplayBuffer.h"
#include "Global/src/sound/SFXManager.h"
#include "Global/src/sound/Sound.h"
#include "Global/src/sound/SoundReplayHandler.h"
#include "bSound/src/Psx2/bDriverPS2.h"
#include "bSound/src/Psx2/bSound.h"
#include "host/iop/sound/SoundModule.h"
#include "tests/Global/ai/PlayerFixture.h"

namespace sfxtest {

// A replay buffer that hands out a work area when asked to and keeps every
// packet closed into it.
class KeepingBuffer : public cReplayBuffer {
public:
    unsigned char* OpenPacket(unsigned int type, unsigned int ordinal, float) override
    {
        if (!giveArea)
            return nullptr;
        openType = type;
        openOrdinal = ordinal;
        return area;
    }
    bool ClosePacket(unsigned int size) override
    {
        packets.emplace_back(area, area + size);
        return true;
    }

    bool giveArea = true;
    unsigned int openType = 0, openOrdinal = 0;
    alignas(16) unsigned char area[nReplayPacketBytes] = {};
    std::vector<std::vector<unsigned char>> packets;
};

struct Kept {
    unsigned int type;
    unsigned int intensity;
};

class SfxFixture : public aitest::PlayerFixture {
protected:
    void SetUp() override
    {
        aitest::PlayerFixture::SetUp();
        savedBuffer = pNewReplayBuffer;
        pNewReplayBuffer = &buffer;
        buffer.mbRecording = 1;
        savedSound = pSound;
        sound = new tSound;
        sound->m_pSoundClock = &clock;
        savedHandler = pSoundReplayHandler;
        handler = new cSoundReplayHandler;
        pSoundReplayHandler = handler;
        sfx = new tSFXManager;
    }
    void TearDown() override
    {
        delete sfx;
        pSoundReplayHandler = savedHandler;
        delete handler;
        delete sound;
        pSound = savedSound;
        // The sound object started the library: leave it as a new one for
        // the tests that follow.
        tSound::ResetForTests();
        bSnd->ResetForTests();
        bSnd_ResetForTests();
        sndModuleReset();
        pNewReplayBuffer = savedBuffer;
        g_bSFXEnabled = 1;
        aitest::PlayerFixture::TearDown();
    }

    // Seconds of sound-clock time; the clock counts down.
    void Pass(float seconds) { clock.counter -= seconds; }
    // A new sound frame.
    void Frame() { sfx->Update(1.0f / 60.0f); }
    void Play(tSoundEventType type, unsigned int intensity = 10, int roster = -1, int side = -1,
              const bVector3& at = bVector3(1.0f, 2.0f, 0.0f))
    {
        sfx->PlaySoundEffect(type, at, intensity, roster, side);
    }
    // What the manager let through since the last call.
    std::vector<Kept> Passed()
    {
        std::vector<Kept> out;
        for (int i = 0; i < handler->m_nFrameReplayEventCount; ++i)
            out.push_back({handler->frameReplayEvents[i].EventType, handler->frameReplayEvents[i].Intensity});
        handler->m_nFrameReplayEventCount = 0;
        return out;
    }

    KeepingBuffer buffer;
    tClock clock{9999.0f, 0.0f, -1.0f, -1, nullptr, false};
    tSound* sound = nullptr;
    cSoundReplayHandler* handler = nullptr;
    tSFXManager* sfx = nullptr;

private:
    cReplayBuffer* savedBuffer = nullptr;
    tSound* savedSound = nullptr;
    cSoundReplayHandler* savedHandler = nullptr;
};

}  // namespace sfxtest
