// Records the frame's sound effects and the puck's travel sound into the
// replay buffer and plays them again during replays.
#pragma once

#include <cstdint>

#include "Global/src/replay/ReplayBuffer.h"

struct bVector3;

// One recorded sound, as held for the frame and as stored in the packet.
struct _structReplaySound {
    uint16_t EventType;  // a sound event, or one of the travel markers
    int16_t PosX;        // 10.6 fixed point
    int16_t PosY;
    int16_t PosZ;
    uint16_t Intensity;
};
static_assert(sizeof(_structReplaySound) == 10, "a sound record is 10 bytes");

// Markers of the puck-travel sound's life, above every sound event.
constexpr unsigned int SOUND_REPLAY_TRAVEL_START = 10000;
constexpr unsigned int SOUND_REPLAY_TRAVEL_START_ON_FIRE = 10001;
constexpr unsigned int SOUND_REPLAY_TRAVEL_STOP = 10002;
constexpr unsigned int SOUND_REPLAY_TRAVEL_POSITION = 10003;
// A travel volume is kept in the 16-bit intensity at this scale: the fastest
// shots' volumes (above 6) still fit, and four decimals are plenty.
constexpr float SOUND_REPLAY_VOLUME_SCALE = 10000.0f;

// Payload layout: serial, record count, then the records.
constexpr unsigned int SOUND_REPLAY_HEADER_BYTES = 8;
constexpr unsigned int SOUND_REPLAY_RECORD_BYTES = 10;

class cSoundReplayHandler : public tReplayPacketHandler {
public:
    static constexpr int MAX_FRAME_EVENTS = 10;

    // Registers the "cSoundR" packets and one object with the buffer.
    cSoundReplayHandler();

    void StoreSoundEvent(unsigned int type, const bVector3& pos, unsigned int intensity);
    void StorePuckTravelStart(bool onFire, float volume);
    void StorePuckTravelPosition(const bVector3& pos);
    void StorePuckTravelStop();
    // Once a frame, at the end of the sound task.
    void SendPacketsForFrame();

    void EnterReplay() override;
    void HandlePacket(unsigned int uid, const tPacketBuffer* data, const tPacketBuffer* data2, float t) override;

    uint32_t uReplayTypeUID = 0;
    uint32_t uReplayUID = 0;
    const tPacketBuffer* m_pkLast = nullptr;
    int32_t m_nFramenum = 0;
    // No serial is negative, so the first packet always plays.
    int32_t m_nLastFrameReplayed = -1;
    _structReplaySound frameReplayEvents[MAX_FRAME_EVENTS] = {};
    int32_t m_nFrameReplayEventCount = 0;
    int32_t nPacketNumber = 0;
    // Records that found the frame's array full; they are not kept.
    int32_t m_nDroppedEvents = 0;

private:
    // Only live recorded play keeps records.
    static bool Recording();
    void AddRecord(unsigned int type, const bVector3& pos, unsigned int intensity);
};

// Made by the replay interface; null until then, and every caller checks.
extern cSoundReplayHandler* pSoundReplayHandler;
