// A stand-in for the I/O processor's sound module at server 0x12345: it
// keeps every command block the driver sends and answers each with the
// reply a test has set up, so that the driver's words and its reading of
// the mirrors can be checked against exact values.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "bSound/src/Psx2/bDriverLowPS2.h"
#include "host/iop/sifrpc.h"

struct SoundCommand {
    int id;
    std::vector<uint16_t> ops;
};

// The commands of one block, as the module reads them.
inline std::vector<SoundCommand> DecodeBlock(const uint16_t* block)
{
    std::vector<SoundCommand> out;
    int at = 1;
    for (int k = 0; k < block[0] && at + 1 < SOUND_SEND_WORDS; ++k) {
        SoundCommand c{block[at], {}};
        const int n = block[at + 1];
        for (int i = 0; i < n && at + 2 + i < SOUND_SEND_WORDS; ++i)
            c.ops.push_back(block[at + 2 + i]);
        out.push_back(c);
        at += 2 + n;
    }
    return out;
}

// The commands queued but not yet sent.
inline std::vector<SoundCommand> QueuedCommands()
{
    std::vector<uint16_t> block(senddata, senddata + SOUND_SEND_WORDS);
    block[0] = static_cast<uint16_t>(SOUND_COMMAND_COUNTER);
    return DecodeBlock(block.data());
}

// A reply: N stream records and the scalars after them.
class SoundReply {
public:
    explicit SoundReply(int streams = 0) { SetStreams(streams); }

    void SetStreams(int n)
    {
        std::memset(words, 0, sizeof(words));
        words[0] = static_cast<uint32_t>(n);
        Scalar(SOUND_REPLY_REQUEST) = 0xFFFFFFFF;
    }
    uint32_t& Scalar(int index) { return words[SOUND_STREAM_RECORD_WORDS * words[0] + index]; }
    uint32_t* Stream(int k) { return &words[1 + SOUND_STREAM_RECORD_WORDS * k]; }
    void SetStream(int k, int stream, int voice, int type, bool active, uint32_t fileId, uint32_t envelope = 0)
    {
        uint32_t* r = Stream(k);
        r[0] = static_cast<uint32_t>(stream) << 4 | static_cast<uint32_t>(voice) << 10 | envelope << 16;
        r[2] = (fileId & 0xFFFF) | (active ? 0x80000000u : 0);
        r[3] = static_cast<uint32_t>(type);
    }
    void SetKey(int channel, int value)
    {
        uint32_t& w = Scalar(SOUND_REPLY_KEY_STATUS + channel / 16);
        const int shift = 30 - 2 * (channel % 16);
        w = (w & ~(3u << shift)) | static_cast<uint32_t>(value) << shift;
    }

    uint32_t words[SOUND_REPLY_WORDS];
};

class FakeSoundModule {
public:
    static FakeSoundModule& Get()
    {
        static FakeSoundModule m;
        return m;
    }

    // Registers the stand-in as server 0x12345 and forgets earlier blocks.
    void Install()
    {
        blocks.clear();
        serial = 1;
        freezeSerial = false;
        reply = SoundReply();
        iopRegisterRpcServer(SOUND_SERVER_ID, &Serve);
    }

    std::vector<std::vector<uint16_t>> blocks;
    SoundReply reply;
    uint32_t serial = 1;
    bool freezeSerial = false;  // answer with the same serial again

    // Every command sent so far, over all blocks.
    std::vector<SoundCommand> AllCommands() const
    {
        std::vector<SoundCommand> all;
        for (const auto& b : blocks)
            for (const SoundCommand& c : DecodeBlock(b.data()))
                all.push_back(c);
        return all;
    }

private:
    static void Serve(int, const void* send, int sendBytes, void* receive, int receiveBytes)
    {
        FakeSoundModule& m = Get();
        const uint16_t* words = static_cast<const uint16_t*>(send);
        m.blocks.emplace_back(words, words + sendBytes / 2);
        if (!m.freezeSerial)
            ++m.serial;
        m.reply.Scalar(SOUND_REPLY_SERIAL) = m.serial;
        std::memcpy(receive, m.reply.words, receiveBytes < int(sizeof(m.reply.words)) ? receiveBytes : sizeof(m.reply.words));
    }
};
