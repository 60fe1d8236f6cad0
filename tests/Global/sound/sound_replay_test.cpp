#include <gtest/gtest.h>

#include <cstring>

#include "Global/src/sound/PuckTravelSound.h"
#include "bSound/src/Psx2/bSource.h"
#include "bWare/inc/bBytes.h"
#include "tests/Global/sound/sfx_library_fixture.h"

namespace sfxtest {
namespace {

uint32_t U16(const std::vector<unsigned char>& p, size_t at)
{
    return bLoad16(p.data() + at);
}
uint32_t U32(const std::vector<unsigned char>& p, size_t at)
{
    return bLoad32(p.data() + at);
}
int16_t S16(const std::vector<unsigned char>& p, size_t at)
{
    return static_cast<int16_t>(U16(p, at));
}

// A live frame's recorder: an event bus, a task manager and a buffer that
// records, with the handler registered in it.
class SoundRecording : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedEvents = pEventManager;
        savedTasks = pTaskManager;
        savedBuffer = pNewReplayBuffer;
        events = new tEventManager;
        tasks = new tTaskManager(nTS_INGAME);
        pNewReplayBuffer = &buffer;
        buffer.mbRecording = 1;
        handler = new cSoundReplayHandler;
    }
    void TearDown() override
    {
        delete handler;
        pNewReplayBuffer = savedBuffer;
        delete tasks;
        pTaskManager = savedTasks;
        delete events;
        pEventManager = savedEvents;
    }

    KeepingBuffer buffer;
    tEventManager* events = nullptr;
    tTaskManager* tasks = nullptr;
    cSoundReplayHandler* handler = nullptr;

private:
    tEventManager* savedEvents = nullptr;
    tTaskManager* savedTasks = nullptr;
    cReplayBuffer* savedBuffer = nullptr;
};

TEST_F(SoundRecording, AFramesEffectsGoIntoOnePacketWithTheNextSerial)
{
    ASSERT_STREQ(buffer.UIDInfoTable[handler->uReplayTypeUID].szName, "cSoundR");
    EXPECT_EQ(buffer.UIDInfoTable[handler->uReplayTypeUID].pHandler, handler);

    handler->SendPacketsForFrame();  // nothing held: no packet
    EXPECT_TRUE(buffer.packets.empty());

    handler->StoreSoundEvent(ET_SE_WHISTLE_BLOWN, bVector3(8.0f, 0.0f, 0.0f), 0);
    handler->StoreSoundEvent(ET_SE_PUCKHITBOARDS_LOW, bVector3(1.5f, -2.25f, 0.1f), 7);
    handler->StoreSoundEvent(ET_SE_ANIM_SKATE_STOP, bVector3(-30.0f, 14.0f, 0.0f), 45);
    handler->SendPacketsForFrame();
    ASSERT_EQ(buffer.packets.size(), 1u);
    EXPECT_EQ(buffer.openType, handler->uReplayTypeUID);
    EXPECT_EQ(buffer.openOrdinal, handler->uReplayUID);
    const std::vector<unsigned char>& p = buffer.packets[0];
    ASSERT_EQ(p.size(), 38u);
    EXPECT_EQ(U32(p, 0), 0u);
    EXPECT_EQ(U32(p, 4), 3u);
    EXPECT_EQ(U16(p, 8), static_cast<uint32_t>(ET_SE_WHISTLE_BLOWN));
    EXPECT_EQ(S16(p, 10), 8 * 64);
    EXPECT_EQ(U16(p, 18), static_cast<uint32_t>(ET_SE_PUCKHITBOARDS_LOW));
    EXPECT_EQ(S16(p, 20), 96);
    EXPECT_EQ(S16(p, 22), -144);
    EXPECT_EQ(S16(p, 24), 6);  // 6.4 truncated
    EXPECT_EQ(U16(p, 26), 7u);
    EXPECT_EQ(S16(p, 30), -30 * 64);
    EXPECT_EQ(U16(p, 36), 45u);

    handler->StoreSoundEvent(ET_SE_GOAL, bVector3(0.0f, 0.0f, 0.0f), 1);
    handler->SendPacketsForFrame();
    ASSERT_EQ(buffer.packets.size(), 2u);
    EXPECT_EQ(buffer.packets[1].size(), 18u);
    EXPECT_EQ(U32(buffer.packets[1], 0), 1u);
}

// A frame the buffer does not take keeps its records for the next packet.
TEST_F(SoundRecording, RecordsOfASkippedFrameGoIntoTheNextPacket)
{
    buffer.giveArea = false;
    handler->StoreSoundEvent(ET_SE_GOAL, bVector3(0.0f, 0.0f, 0.0f), 1);
    handler->StoreSoundEvent(ET_SE_WHISTLE_BLOWN, bVector3(0.0f, 0.0f, 0.0f), 2);
    handler->SendPacketsForFrame();
    EXPECT_TRUE(buffer.packets.empty());
    buffer.giveArea = true;
    handler->StoreSoundEvent(ET_SE_PERIOD_SIREN, bVector3(0.0f, 0.0f, 0.0f), 3);
    handler->SendPacketsForFrame();
    ASSERT_EQ(buffer.packets.size(), 1u);
    const std::vector<unsigned char>& p = buffer.packets[0];
    EXPECT_EQ(U32(p, 0), 0u);  // the skipped frame used no serial
    ASSERT_EQ(U32(p, 4), 3u);
    EXPECT_EQ(U16(p, 8), static_cast<uint32_t>(ET_SE_GOAL));
    EXPECT_EQ(U16(p, 18), static_cast<uint32_t>(ET_SE_WHISTLE_BLOWN));
    EXPECT_EQ(U16(p, 28), static_cast<uint32_t>(ET_SE_PERIOD_SIREN));
}

// Records are only taken in recorded live play; leaving it drops what is
// held, so a replay never starts with stale sounds.
TEST_F(SoundRecording, OnlyRecordedLivePlayKeepsRecords)
{
    handler->StoreSoundEvent(ET_SE_GOAL, bVector3(0.0f, 0.0f, 0.0f), 1);
    handler->StorePuckTravelStop();
    tasks->nPendingState = nTS_USERREPLAY;
    handler->StoreSoundEvent(ET_SE_WHISTLE_BLOWN, bVector3(0.0f, 0.0f, 0.0f), 1);
    EXPECT_EQ(handler->m_nFrameReplayEventCount, 2);
    handler->SendPacketsForFrame();
    EXPECT_EQ(handler->m_nFrameReplayEventCount, 0);
    EXPECT_TRUE(buffer.packets.empty());
    tasks->nPendingState = nTS_INGAME;
    handler->SendPacketsForFrame();
    EXPECT_TRUE(buffer.packets.empty());

    buffer.mbRecording = 0;
    handler->StoreSoundEvent(ET_SE_GOAL, bVector3(0.0f, 0.0f, 0.0f), 1);
    handler->StorePuckTravelStart(false, 1.0f);
    handler->StorePuckTravelPosition(bVector3(1.0f, 1.0f, 0.0f));
    EXPECT_EQ(handler->m_nFrameReplayEventCount, 0);
}

// A frame holds ten records; the rest are counted and dropped, and the
// packet stays within its 108 bytes.
TEST_F(SoundRecording, AFrameKeepsTenRecordsAndCountsTheRest)
{
    for (int i = 0; i < 13; ++i)
        handler->StoreSoundEvent(static_cast<unsigned>(400 + i), bVector3(0.0f, 0.0f, 0.0f), 0);
    EXPECT_EQ(handler->m_nFrameReplayEventCount, cSoundReplayHandler::MAX_FRAME_EVENTS);
    EXPECT_EQ(handler->m_nDroppedEvents, 3);
    handler->SendPacketsForFrame();
    ASSERT_EQ(buffer.packets.size(), 1u);
    EXPECT_EQ(buffer.packets[0].size(), 108u);
    EXPECT_EQ(U16(buffer.packets[0], 8 + 9 * 10), 409u);
}

// The travel sound's life: markers above every event, the volume kept at a
// scale that holds the loudest whoosh.
TEST_F(SoundRecording, TheTravelSoundIsRecordedAsMarkers)
{
    handler->StorePuckTravelStart(false, 1.35f);
    handler->StorePuckTravelStart(true, 6.5f);
    handler->StorePuckTravelPosition(bVector3(-3.0f, 2.5f, 0.25f));
    handler->StorePuckTravelStop();
    handler->StorePuckTravelStart(false, 7.0f);  // beyond the scale: held at the top
    ASSERT_EQ(handler->m_nFrameReplayEventCount, 5);
    const _structReplaySound* r = handler->frameReplayEvents;
    EXPECT_EQ(r[0].EventType, SOUND_REPLAY_TRAVEL_START);
    EXPECT_NEAR(r[0].Intensity, 13500, 1);
    EXPECT_EQ(r[1].EventType, SOUND_REPLAY_TRAVEL_START_ON_FIRE);
    EXPECT_EQ(r[1].Intensity, 65000);
    EXPECT_EQ(r[2].EventType, SOUND_REPLAY_TRAVEL_POSITION);
    EXPECT_EQ(r[2].PosX, -192);
    EXPECT_EQ(r[2].PosY, 160);
    EXPECT_EQ(r[2].PosZ, 16);
    EXPECT_EQ(r[2].Intensity, 0);
    EXPECT_EQ(r[3].EventType, SOUND_REPLAY_TRAVEL_STOP);
    EXPECT_EQ(r[4].Intensity, 65535);
}

// A packet as the recorder writes it.
tPacketBuffer Packet(int32_t serial, const std::vector<_structReplaySound>& records, int claimed = -1)
{
    tPacketBuffer b{};
    const uint32_t n = claimed < 0 ? static_cast<uint32_t>(records.size()) : static_cast<uint32_t>(claimed);
    auto put16 = [&](size_t at, uint32_t v) {
        b.aData[at] = static_cast<unsigned char>(v);
        b.aData[at + 1] = static_cast<unsigned char>(v >> 8);
    };
    put16(0, static_cast<uint32_t>(serial));
    put16(2, static_cast<uint32_t>(serial) >> 16);
    put16(4, n);
    put16(6, n >> 16);
    for (size_t i = 0; i < records.size(); ++i) {
        const size_t at = 8 + 10 * i;
        put16(at, records[i].EventType);
        put16(at + 2, static_cast<uint16_t>(records[i].PosX));
        put16(at + 4, static_cast<uint16_t>(records[i].PosY));
        put16(at + 6, static_cast<uint16_t>(records[i].PosZ));
        put16(at + 8, records[i].Intensity);
    }
    b.uSize = static_cast<unsigned>(8 + 10 * records.size());
    return b;
}

// Playback sounds a frame's effects through the library once, however many
// times the replay hands the same packet over.
TEST_F(SfxLibraryTest, APacketPlaysItsSoundsOnce)
{
    bSample* tone = Sample("Tone440");
    ASSERT_NE(tone, nullptr);
    const tPacketBuffer first = Packet(0, {{SOUND_TEST_EVENT_TONE, 0, 0, 0, 0}});
    handler->EnterReplay();
    handler->HandlePacket(0, &first, nullptr, 0.0f);
    EXPECT_NE(tone->m_pVoice, nullptr) << "the first packet, serial 0, plays";
    EXPECT_EQ(handler->m_pkLast, &first);
    tone->Stop();
    handler->HandlePacket(0, &first, &first, 0.5f);
    EXPECT_EQ(tone->m_pVoice, nullptr) << "the same frame again stays silent";
    const tPacketBuffer second = Packet(1, {{SOUND_TEST_EVENT_TONE, 0, 0, 0, 0}});
    handler->HandlePacket(0, &second, nullptr, 0.0f);
    EXPECT_NE(tone->m_pVoice, nullptr);
    EXPECT_EQ(handler->m_nLastFrameReplayed, 1);

    // A packet that claims more records than it holds plays those it holds.
    tone->Stop();
    const tPacketBuffer shortOne = Packet(2, {{SOUND_TEST_EVENT_TONE, 0, 0, 0, 0}}, 9);
    handler->HandlePacket(0, &shortOne, nullptr, 0.0f);
    EXPECT_NE(tone->m_pVoice, nullptr);
    EXPECT_EQ(handler->m_nLastFrameReplayed, 2);
}

// The travel markers drive the travel sound: start at the recorded volume
// with the normal whoosh, follow the recorded positions, stop.
TEST_F(SfxLibraryTest, TravelRecordsReplayThroughTheTravelSound)
{
    cPuckTravelSound& travel = *sfx->m_pPuckTravelSound;
    bSample* whoosh = Sample("TonePositioned");
    bSample* fire = Sample("ToneLoud");
    ASSERT_NE(whoosh, nullptr);
    ASSERT_NE(fire, nullptr);
    ASSERT_NE(whoosh->m_pSource, nullptr);
    travel.m_pPuckTravelNormalSample = whoosh;
    travel.m_pPuckTravelOnFireSample = fire;
    // Before any travel sound was started there is nothing to replay.
    const tPacketBuffer early = Packet(0, {{SOUND_REPLAY_TRAVEL_START_ON_FIRE, 0, 0, 0, 13500}});
    handler->HandlePacket(0, &early, nullptr, 0.0f);
    EXPECT_EQ(whoosh->m_pVoice, nullptr);

    travel.m_pActivePuckTravelSample = fire;
    const tPacketBuffer start = Packet(1, {{SOUND_REPLAY_TRAVEL_START_ON_FIRE, 0, 0, 0, 13500},
                                           {SOUND_REPLAY_TRAVEL_POSITION, 3 * 64, 4 * 64, 0, 0}});
    handler->HandlePacket(0, &start, nullptr, 0.0f);
    EXPECT_EQ(travel.m_pActivePuckTravelSample, whoosh);
    EXPECT_EQ(fire->m_pVoice, nullptr);
    ASSERT_NE(whoosh->m_pVoice, nullptr);
    EXPECT_FLOAT_EQ(whoosh->m_fCurrentVolume, 1.35f);
    EXPECT_EQ(whoosh->m_pSource->m_position.x, 3.0f);
    EXPECT_EQ(whoosh->m_pSource->m_position.y, 4.0f);

    const tPacketBuffer stop = Packet(2, {{SOUND_REPLAY_TRAVEL_STOP, 0, 0, 0, 0}});
    handler->HandlePacket(0, &stop, nullptr, 0.0f);
    EXPECT_EQ(whoosh->m_pVoice, nullptr);
}

// A recorded frame played back: what the manager let through sounds again
// in the order it was played.
TEST_F(SfxLibraryTest, AnEffectRecordedLiveSoundsAgainInTheReplay)
{
    bSample* tone = Sample("Tone440");
    ASSERT_NE(tone, nullptr);
    sfx->PlaySoundEffect(static_cast<tSoundEventType>(SOUND_TEST_EVENT_TONE), bVector3(2.0f, 1.0f, 0.0f), 0, -1,
                         -1);
    EXPECT_NE(tone->m_pVoice, nullptr) << "the library plays the event live";
    handler->SendPacketsForFrame();
    ASSERT_EQ(buffer.packets.size(), 1u);
    tone->Stop();
    tPacketBuffer replayed{};
    std::memcpy(replayed.aData, buffer.packets[0].data(), buffer.packets[0].size());
    replayed.uSize = static_cast<unsigned>(buffer.packets[0].size());
    handler->HandlePacket(0, &replayed, nullptr, 0.0f);
    EXPECT_NE(tone->m_pVoice, nullptr);
}

}  // namespace
}  // namespace sfxtest
