// A small stand-in for the sound driver in the module's tests: builds command
// blocks word by word from the protocol's table, sends them through the
// remote call, and reads the reply's words by their place. It also serves the
// module's data requests from files held in memory, as the driver does
// through the file system.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

#include "host/iop/iop.h"
#include "host/iop/sifrpc.h"
#include "host/iop/sound/SoundModule.h"

class Reply {
public:
    uint32_t words[512] = {};
    uint32_t N() const { return words[0]; }
    // Word 6N + k.
    uint32_t at(int k) const { return words[6 * N() + k]; }
    const uint32_t* stream(int k) const { return words + 1 + 6 * k; }
    uint32_t serial() const { return at(1); }
    int32_t request() const { return static_cast<int32_t>(at(2)); }
    int keyStatus(int channel) const { return (at(6 + channel / 16) >> (30 - 2 * (channel % 16))) & 3; }
    uint32_t M() const { return at(67); }
};

class ModuleClient {
public:
    ModuleClient()
    {
        iopReset();
        sndModuleStart();
        EXPECT_EQ(sceSifBindRpc(&client, SND_SERVER_ID, 0), 0);
    }
    ~ModuleClient() { iopReset(); }

    // Commands; 32-bit operands go as two words, high half first.
    ModuleClient& Command(uint16_t id, std::vector<uint16_t> operands)
    {
        block.push_back(id);
        block.push_back(static_cast<uint16_t>(operands.size()));
        block.insert(block.end(), operands.begin(), operands.end());
        ++commands;
        return *this;
    }
    static uint16_t Hi(uint32_t v) { return static_cast<uint16_t>(v >> 16); }
    static uint16_t Lo(uint32_t v) { return static_cast<uint16_t>(v); }

    Reply Send()
    {
        std::vector<uint16_t> full(4096, 0);
        full[0] = static_cast<uint16_t>(commands);
        std::copy(block.begin(), block.end(), full.begin() + 1);
        block.clear();
        commands = 0;
        Reply reply;
        EXPECT_EQ(sceSifCallRpc(&client, 0, 0, full.data(), 8192, reply.words, 2048, nullptr, nullptr), 0);
        last = reply;
        return reply;
    }

    // Puts bytes into sound memory the driver's way: into I/O processor
    // memory by transfer, then command 52.
    void Upload(uint32_t spuAddress, const std::vector<uint8_t>& bytes, uint32_t iopAddress = 0x10000)
    {
        sceSifDmaData dma{bytes.data(), iopAddress, static_cast<unsigned>(bytes.size()), 0};
        ASSERT_NE(sceSifSetDma(&dma, 1), 0u);
        uint32_t n = static_cast<uint32_t>(bytes.size());
        Command(52, {Hi(iopAddress), Lo(iopAddress), Hi(spuAddress), Lo(spuAddress), Hi(n), Lo(n)});
    }

    // Answers the request of the last reply from `files` (slot -> bytes),
    // piece by piece as the driver does, and queues the acknowledgement.
    // Returns the bytes delivered.
    std::vector<uint8_t> AnswerRequest()
    {
        const Reply& r = last;
        std::vector<uint8_t> data;
        if (r.request() < 0)
            return data;
        uint32_t size = r.at(10);
        uint32_t chainCount = r.at(48);
        uint32_t position = r.at(49);
        uint32_t seek = r.at(55);
        uint32_t piece = std::min(r.at(54), size);
        while (data.size() < size) {
            const std::vector<uint8_t>& file = files[r.at(21 + position)];
            for (uint32_t i = 0; i < piece; ++i)
                data.push_back(seek + i < file.size() ? file[seek + i] : 0);
            position = position + 1 > chainCount ? 0 : position + 1;
            seek = r.at(12 + position);
            piece = std::min<uint32_t>(r.at(30 + position), size - static_cast<uint32_t>(data.size()));
        }
        uint8_t* to = iopMemoryAt(r.at(9), size);
        EXPECT_NE(to, nullptr);
        if (to && size)
            std::memcpy(to, data.data(), size);
        ++requestsAnswered;
        Command(9, {static_cast<uint16_t>(r.request()), static_cast<uint16_t>(r.at(11))});
        return data;
    }

    // Runs fields, answering requests between them, until `done` or the
    // limit.
    template <class Done>
    int RunFields(int limit, Done done)
    {
        int fields = 0;
        for (; fields < limit && !done(); ++fields) {
            AnswerRequest();
            Send();
            sndModuleOnField();
        }
        return fields;
    }

    sceSifClientData client;
    std::vector<uint16_t> block;
    int commands = 0;
    Reply last;
    std::map<uint32_t, std::vector<uint8_t>> files;
    int requestsAnswered = 0;
};
