// A replay buffer that keeps every packet it is given, for tests of the
// recorders: installed as pNewReplayBuffer for its lifetime (the previous
// one comes back after), it registers types and objects like the real one
// and opens packets while `recording` is set.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "Global/src/replay/ReplayBuffer.h"

class tReplayRecorder : public cReplayBuffer {
public:
    struct Packet {
        unsigned int type, ordinal;
        float time;
        std::vector<uint8_t> data;
    };

    tReplayRecorder() : saved(pNewReplayBuffer)
    {
        uFrameStartUID = static_cast<unsigned int>(RegisterType("FrmStrt", nullptr));
        pNewReplayBuffer = this;
    }
    ~tReplayRecorder() override { pNewReplayBuffer = saved; }

    unsigned char* OpenPacket(unsigned int type, unsigned int ordinal, float time) override
    {
        if (!recording)
            return nullptr;
        open = {type, ordinal, time, {}};
        isOpen = true;
        // Left-over bytes show up in a packet that does not write them all.
        std::memset(work.aData, 0xA5, sizeof work.aData);
        return work.aData;
    }
    bool ClosePacket(unsigned int size) override
    {
        if (!isOpen || size > nReplayPacketBytes)
            return false;
        isOpen = false;
        open.data.assign(work.aData, work.aData + size);
        packets.push_back(open);
        return true;
    }

    int CountFor(unsigned int ordinal) const
    {
        int n = 0;
        for (const Packet& p : packets)
            n += p.ordinal == (ordinal & nReplayOrdinalMask);
        return n;
    }
    const Packet* LastFor(unsigned int ordinal) const
    {
        for (auto p = packets.rbegin(); p != packets.rend(); ++p)
            if (p->ordinal == (ordinal & nReplayOrdinalMask))
                return &*p;
        return nullptr;
    }

    bool recording = true;
    std::vector<Packet> packets;

private:
    cReplayBuffer* saved;
    tPacketBuffer work{};
    Packet open{};
    bool isOpen = false;
};
