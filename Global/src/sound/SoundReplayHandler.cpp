/*
 * Sound calls made during play become small records in a fixed per-frame array, and the
 * end-of-frame send writes them into one replay packet. During a replay, HandlePacket unpacks such
 * a packet and drives the sound library and the puck travel sound from it. The two sides share
 * only the byte layout and a serial number, which advances once for each packet written and lets
 * the reader skip a packet it has just played. Storing has to come before the frame's send,
 * because the send empties the array.
 */
#include "Global/src/sound/SoundReplayHandler.h"

#include "Global/src/physics/PhysicsEngine.h"
#include "Global/src/sound/PuckTravelSound.h"
#include "Global/src/sound/SFXManager.h"
#include "Global/src/taskman/TaskMan.h"
#include "bSound/src/Psx2/bSound.h"
#include "bWare/inc/bBytes.h"
#include "bWare/inc/bVector.h"

cSoundReplayHandler* pSoundReplayHandler = nullptr;

namespace {

// Writes the low byte first, one byte at a time, so the destination needs no alignment.
void PutU16(unsigned char* p, uint32_t v)
{
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}

void PutU32(unsigned char* p, uint32_t v)
{
    PutU16(p, v);
    PutU16(p + 2, v >> 16);
}


// Tests the pending state; without a task manager the answer is no.
bool PendingInGame()
{
    return pTaskManager != nullptr && pTaskManager->nPendingState == nTS_INGAME;
}

cPuckTravelSound* TravelSound()
{
    return pSndFX != nullptr ? pSndFX->m_pPuckTravelSound : nullptr;
}

}  // namespace

// Hands over the addresses of both ids, which SendPacketsForFrame later uses to open packets, so
// this has to run before the first send.
cSoundReplayHandler::cSoundReplayHandler()
{
    RegisterReplayObject("cSoundR", this, &uReplayTypeUID, &uReplayUID);
}

bool cSoundReplayHandler::Recording()
{
    return pNewReplayBuffer != nullptr && pNewReplayBuffer->mbRecording && PendingInGame();
}

void cSoundReplayHandler::AddRecord(unsigned int type, const bVector3& pos, unsigned int intensity)
{
    // Effects and travel records share the ten places. The earliest ones win: an eleventh only
    // raises the dropped count.
    if (m_nFrameReplayEventCount >= MAX_FRAME_EVENTS) {
        ++m_nDroppedEvents;
        return;
    }
    _structReplaySound& r = frameReplayEvents[m_nFrameReplayEventCount++];
    r.EventType = static_cast<uint16_t>(type);
    // Positions are kept in 64ths of a unit, so 12.5 is stored as 800.
    r.PosX = FloatToFixed_10_6(pos.x);
    r.PosY = FloatToFixed_10_6(pos.y);
    r.PosZ = FloatToFixed_10_6(pos.z);
    // Only the low 16 bits survive, so an intensity has to be at most 65535.
    r.Intensity = static_cast<uint16_t>(intensity);
}

void cSoundReplayHandler::StoreSoundEvent(unsigned int type, const bVector3& pos, unsigned int intensity)
{
    if (Recording())
        AddRecord(type, pos, intensity);
}

void cSoundReplayHandler::StorePuckTravelStart(bool onFire, float volume)
{
    if (!Recording())
        return;
    const float scaled = volume * SOUND_REPLAY_VOLUME_SCALE;
    // Limits the value before the integer conversion: 0.5 becomes 5000, while 7.0 would give 70000
    // and is held at 65535, which plays back as 6.5535.
    const unsigned int encoded = scaled <= 0.0f ? 0u : scaled >= 65535.0f ? 65535u : static_cast<unsigned int>(scaled);
    AddRecord(onFire ? SOUND_REPLAY_TRAVEL_START_ON_FIRE : SOUND_REPLAY_TRAVEL_START, bVector3(0.0f, 0.0f, 0.0f),
              encoded);
}

void cSoundReplayHandler::StorePuckTravelPosition(const bVector3& pos)
{
    if (Recording())
        AddRecord(SOUND_REPLAY_TRAVEL_POSITION, pos, 0);
}

void cSoundReplayHandler::StorePuckTravelStop()
{
    if (Recording())
        AddRecord(SOUND_REPLAY_TRAVEL_STOP, bVector3(0.0f, 0.0f, 0.0f), 0);
}

void cSoundReplayHandler::SendPacketsForFrame()
{
    // Records left over when play ends are thrown away, so they can't turn up in the first packet
    // of the next game.
    if (!PendingInGame()) {
        m_nFrameReplayEventCount = 0;
        return;
    }
    // A silent frame writes no packet and uses up no serial.
    if (m_nFrameReplayEventCount == 0)
        return;
    unsigned char* out = OpenReplayPacket(uReplayTypeUID, uReplayUID, tPhysicsEngine::rT0);
    // A frame the buffer skips keeps its records for the next packet.
    if (out == nullptr)
        return;
    const int n = m_nFrameReplayEventCount;
    PutU32(out, static_cast<uint32_t>(m_nFramenum));
    PutU32(out + 4, static_cast<uint32_t>(n));
    for (int i = 0; i < n; ++i) {
        const _structReplaySound& r = frameReplayEvents[i];
        unsigned char* p = out + SOUND_REPLAY_HEADER_BYTES + SOUND_REPLAY_RECORD_BYTES * i;
        PutU16(p, r.EventType);
        PutU16(p + 2, static_cast<uint16_t>(r.PosX));
        PutU16(p + 4, static_cast<uint16_t>(r.PosY));
        PutU16(p + 6, static_cast<uint16_t>(r.PosZ));
        PutU16(p + 8, r.Intensity);
    }
    // Closes with the bytes really used: three records make 8 + 10 * 3 = 38.
    pNewReplayBuffer->ClosePacket(SOUND_REPLAY_HEADER_BYTES + SOUND_REPLAY_RECORD_BYTES * n);
    m_nFrameReplayEventCount = 0;
    ++m_nFramenum;
}

void cSoundReplayHandler::EnterReplay()
{
    m_pkLast = nullptr;
}

void cSoundReplayHandler::HandlePacket(unsigned int, const tPacketBuffer* data, const tPacketBuffer*, float)
{
    if (data == nullptr || data->uSize < SOUND_REPLAY_HEADER_BYTES)
        return;
    // The same packet can be handed over repeatedly while replay time stays within it; the serial
    // makes its sounds start once.
    const int32_t serial = static_cast<int32_t>(bLoad32(data->aData));
    if (serial == m_nLastFrameReplayed)
        return;
    // Only records that are really in the payload are played.
    uint32_t n = bLoad32(data->aData + 4);
    // The size test above keeps this unsigned subtraction from wrapping. With 28 bytes, (28 - 8) /
    // 10 leaves 2 records, even if the header claims 5.
    const uint32_t present = (data->uSize - SOUND_REPLAY_HEADER_BYTES) / SOUND_REPLAY_RECORD_BYTES;
    if (n > present)
        n = present;
    cPuckTravelSound* travel = TravelSound();
    for (uint32_t i = 0; i < n; ++i) {
        const unsigned char* p = data->aData + SOUND_REPLAY_HEADER_BYTES + SOUND_REPLAY_RECORD_BYTES * i;
        const uint32_t type = bLoad16(p);
        // The signed cast brings back negative coordinates: 0xFFC0 is -64, or -1.0, where the
        // unsigned value would give 1023.
        bVector3 pos(FixedToFloat_10_6(static_cast<int16_t>(bLoad16(p + 2))),
                     FixedToFloat_10_6(static_cast<int16_t>(bLoad16(p + 4))),
                     FixedToFloat_10_6(static_cast<int16_t>(bLoad16(p + 6))));
        const uint32_t intensity = bLoad16(p + 8);
        if (travel != nullptr)
            travel->ReplayUpdateTravel(pos);
        switch (type) {
        case SOUND_REPLAY_TRAVEL_POSITION:
            if (travel != nullptr)
                travel->ReplayUpdateTravel(pos);
            break;
        case SOUND_REPLAY_TRAVEL_STOP:
            if (travel != nullptr)
                travel->ReplayStopTravel();
            break;
        case SOUND_REPLAY_TRAVEL_START:
        case SOUND_REPLAY_TRAVEL_START_ON_FIRE:
            if (travel != nullptr)
                travel->ReplayStartTravel(type == SOUND_REPLAY_TRAVEL_START_ON_FIRE,
                                          static_cast<float>(intensity) / SOUND_REPLAY_VOLUME_SCALE);
            break;
        // Types other than the travel markers are sound events, offered to both the sample and the
        // group player.
        default:
            if (bSnd != nullptr) {
                bSnd->PlaySampleEvent(type, intensity, &pos);
                bSnd->PlayGroupEvent(type, intensity, &pos);
            }
            break;
        }
    }
    m_pkLast = data;
    m_nLastFrameReplayed = serial;
}
