// A small replay ring in the in-game state: its own task manager, lock
// manager and buffer installed as the game's for the test's lifetime, a
// handler per coder that keeps what playback hands it, and helpers that
// record frames of packets whose bytes say which frame and object they are.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Global/src/eventman/EventManager.h"
#include "Global/src/replay/LockedReplayManager.h"
#include "Global/src/replay/ReplayBuffer.h"
#include "Global/src/taskman/TaskMan.h"

namespace replaytest {

using Bytes = std::vector<unsigned char>;

class KeepingHandler : public tReplayPacketHandler {
public:
    explicit KeepingHandler(bool huffman) : huffman(huffman) {}
    struct Posed {
        unsigned uid;
        Bytes before, after;
        float t;
    };
    void HandlePacket(unsigned uid, const tPacketBuffer* a, const tPacketBuffer* b, float t) override
    {
        posed.push_back({uid, Bytes(a->aData, a->aData + a->uSize), Bytes(b->aData, b->aData + b->uSize), t});
    }
    bool UseHuffman() override { return huffman; }
    const Posed* For(unsigned ordinal) const
    {
        for (const Posed& p : posed)
            if (ReplayPacketOrdinal(p.uid) == ordinal)
                return &p;
        return nullptr;
    }
    bool huffman;
    std::vector<Posed> posed;
};

// The payload object `ordinal` stores in frame `frame`: size bytes, both
// numbers first (16 bits each), then `fill` (an escape grows to twice its
// size under run-length coding, a rare byte to 11 bits or more under Huffman).
inline Bytes Payload(unsigned frame, unsigned ordinal, unsigned size, unsigned char fill)
{
    Bytes p(size, fill);
    for (unsigned i = 0; i < 4 && i < size; ++i)
        p[i] = static_cast<unsigned char>(i < 2 ? frame >> (8 * i) : ordinal >> (8 * (i - 2)));
    return p;
}

class ReplayRing : public ::testing::Test {
protected:
    // Usable bytes of the ring the tests make.
    static constexpr unsigned kRing = 4096;

    void SetUp() override
    {
        savedEvents = pEventManager;
        savedTasks = pTaskManager;
        events = new tEventManager;
        savedBuffer = pNewReplayBuffer;
        savedLocker = pReplayLocker;
        tasks = new tTaskManager(nTS_INGAME);
        pTaskManager = tasks;
        locker.Init();
        pReplayLocker = &locker;
        pNewReplayBuffer = &buffer;
        Remake(kRing);
    }
    // A new ring of that many usable bytes, recording, with both types.
    void Remake(unsigned ring)
    {
        ASSERT_TRUE(buffer.InitBuffer(ring + nReplaySlackBytes));
        buffer.mbRecording = 1;
        rleType = static_cast<unsigned>(buffer.RegisterType("Prop", &rle));
        huffType = static_cast<unsigned>(buffer.RegisterType("Biped", &huff));
    }
    void TearDown() override
    {
        pNewReplayBuffer = savedBuffer;
        pReplayLocker = savedLocker;
        pTaskManager = savedTasks;
        delete tasks;
        delete events;
        pEventManager = savedEvents;
    }

    bool Store(unsigned type, unsigned ordinal, float time, const Bytes& payload)
    {
        unsigned char* out = buffer.OpenPacket(type, ordinal, time);
        if (out == nullptr)
            return false;
        std::memcpy(out, payload.data(), payload.size());
        return buffer.ClosePacket(static_cast<unsigned>(payload.size()));
    }
    // A frame dt long with one packet for each of `objects` objects (packet
    // time 0); true when every packet was kept.
    bool Frame(float dt, unsigned objects, unsigned size, unsigned type, unsigned char fill = 0)
    {
        buffer.MyMarkFrame(dt);
        bool all = true;
        for (unsigned o = 0; o < objects; ++o)
            all = Store(type, o, 0.0f, Payload(buffer.mnFramenum, o, size, fill)) && all;
        return all;
    }

    struct Read {
        float time;
        std::vector<Bytes> payloads;
    };
    // Every packet of a frame as its type's handler would get it.
    std::vector<Bytes> PacketsOf(const tFrameHeader* frame) const
    {
        std::vector<Bytes> out;
        cPacketWalker walker(&buffer, frame);
        while (const tPacketHeader* h = walker.GetNextPacketHeader()) {
            tPacketBuffer decoded{};
            buffer.DecodePacket(h, walker.mpCurData, ReplayPacketType(h->mnId) == huffType, &decoded);
            out.emplace_back(decoded.aData, decoded.aData + decoded.uSize);
        }
        return out;
    }
    std::vector<const tFrameHeader*> Chain() const
    {
        std::vector<const tFrameHeader*> out;
        for (const tFrameHeader* f = buffer.Head(); f != nullptr; f = buffer.Next(f))
            out.push_back(f);
        return out;
    }
    // The frames of one lock set, oldest first.
    std::vector<const tFrameHeader*> Set(int lockId) const
    {
        std::vector<const tFrameHeader*> out;
        for (const tFrameHeader* f : Chain())
            if (f->mnLockId & lockId)
                out.push_back(f);
        return out;
    }
    unsigned FrameNumberOf(const Bytes& payload) const { return payload[0] | payload[1] << 8; }

    cReplayBuffer buffer;
    cLockedReplayManager locker;
    tEventManager* events = nullptr;
    tTaskManager* tasks = nullptr;
    KeepingHandler rle{false};
    KeepingHandler huff{true};
    unsigned rleType = 0, huffType = 0;

private:
    tEventManager* savedEvents = nullptr;
    tTaskManager* savedTasks = nullptr;
    cReplayBuffer* savedBuffer = nullptr;
    cLockedReplayManager* savedLocker = nullptr;
};

}  // namespace replaytest
