// The replay ring's share of a match frame: recording one frame of every
// object a match stores (25 people, the puck, both nets, props, the glass,
// the game state and the sounds) into the full-size ring after it has gone
// round, and playing one frame back from the middle of the recording.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "Global/src/eventman/EventManager.h"
#include "Global/src/replay/LockedReplayManager.h"
#include "Global/src/replay/ReplayBuffer.h"
#include "Global/src/taskman/TaskMan.h"

namespace {

class QuietHandler : public tReplayPacketHandler {
public:
    explicit QuietHandler(bool huffman) : huffman(huffman) {}
    void HandlePacket(unsigned, const tPacketBuffer* a, const tPacketBuffer* b, float t) override
    {
        sum += a->uSize + b->uSize + static_cast<unsigned>(t);
    }
    bool UseHuffman() override { return huffman; }
    bool huffman;
    unsigned sum = 0;
};

struct Object {
    unsigned type, ordinal;
    unsigned every;  // frames between two packets when paced
    std::vector<unsigned char> payload;
};

// Payloads shaped like the recorders': mostly zero and small bytes, with a
// few words of position and angle that change every frame.
class Match {
public:
    // Paced, the objects store as the recorders pace them (people near the
    // puck 30 times a second and the rest 15, the puck and the sounds every
    // frame, nets and props 4 times, the glass 5 times, the score once);
    // otherwise every object stores every frame.
    explicit Match(bool paced) : people(true), things(false), paced(paced)
    {
        events = new tEventManager;
        tasks = new tTaskManager(nTS_INGAME);
        pTaskManager = tasks;
        locker.Init();
        pReplayLocker = &locker;
        buffer.InitBuffer(nReplayBufferSize);
        pNewReplayBuffer = &buffer;
        buffer.mbRecording = 1;
        const unsigned biped = static_cast<unsigned>(buffer.RegisterType("Biped", &people));
        const unsigned puck = static_cast<unsigned>(buffer.RegisterType("APuck", &things));
        const unsigned net = static_cast<unsigned>(buffer.RegisterType("Net", &things));
        const unsigned prop = static_cast<unsigned>(buffer.RegisterType("Prop", &things));
        const unsigned glass = static_cast<unsigned>(buffer.RegisterType("cGlass", &things));
        const unsigned state = static_cast<unsigned>(buffer.RegisterType("cGState", &things));
        const unsigned sound = static_cast<unsigned>(buffer.RegisterType("cSoundR", &things));
        Add(biped, 8, 84, 2);
        Add(biped, 17, 84, 4);
        Add(puck, 1, 32, 1);
        Add(net, 2, 4, 15);
        Add(prop, 4, 24, 15);
        Add(glass, 1, 4, 12);
        Add(state, 1, 12, 60);
        Add(sound, 1, 22, 1);
        // Round the ring more than once.
        for (int f = 0; f < 3000; ++f)
            Record();
    }
    ~Match()
    {
        pNewReplayBuffer = nullptr;
        pReplayLocker = nullptr;
        pTaskManager = nullptr;
        delete tasks;
        delete events;
    }
    void Record()
    {
        buffer.MyMarkFrame(1.0f / 60.0f);
        ++frame;
        for (Object& o : objects) {
            if (paced && (frame + o.ordinal) % o.every != 0)
                continue;
            o.payload[0] = static_cast<unsigned char>(random() & 7);
            o.payload[1] = static_cast<unsigned char>(random());
            unsigned char* out = buffer.OpenPacket(o.type, o.ordinal, 1.0f / 60.0f);
            if (out == nullptr)
                continue;
            std::memcpy(out, o.payload.data(), o.payload.size());
            buffer.ClosePacket(static_cast<unsigned>(o.payload.size()));
        }
    }
    void Play(float t)
    {
        bool atEnd = false;
        buffer.SetPlaybackTime(t, 1, &atEnd);
        buffer.SendThePackets();
    }

    cReplayBuffer buffer;
    QuietHandler people, things;

private:
    void Add(unsigned type, int count, unsigned size, unsigned every)
    {
        for (int i = 0; i < count; ++i) {
            Object o{type, buffer.RegisterObject(), every, std::vector<unsigned char>(size, 0)};
            for (unsigned b = 0; b < size; ++b)
                o.payload[b] = random() % 3 == 0 ? static_cast<unsigned char>(random() % 16) : 0;
            objects.push_back(o);
        }
    }
    tEventManager* events;
    tTaskManager* tasks;
    cLockedReplayManager locker;
    std::vector<Object> objects;
    std::mt19937 random{75};
    bool paced;
    unsigned frame = 0;
};

// Every object stores in this frame: the busiest frame of a match.
void BM_RecordMatchFrame(benchmark::State& state)
{
    Match match(false);
    for (auto _ : state)
        match.Record();
    state.counters["frames kept"] = static_cast<double>(match.buffer.fLatestPlaybackTime -
                                                        match.buffer.fEarliestPlaybackTime) * 60.0;
}
BENCHMARK(BM_RecordMatchFrame);

// One frame of playback over 2.5 s of frames either side; Arg 1: paced as
// the recorders pace, 0: every object in every frame.
void BM_PlayBackMatchFrame(benchmark::State& state)
{
    Match match(state.range(0) != 0);
    const float from = match.buffer.fEarliestPlaybackTime + 2.0f;
    const float span = match.buffer.fLatestPlaybackTime - from - 2.0f;
    float t = 0.0f;
    for (auto _ : state) {
        match.Play(from + t);
        t += 1.0f / 60.0f;
        if (t > span)
            t = 0.0f;
    }
    benchmark::DoNotOptimize(match.people.sum + match.things.sum);
}
BENCHMARK(BM_PlayBackMatchFrame)->Arg(1)->Arg(0);

}  // namespace
