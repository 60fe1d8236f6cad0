#include "Global/src/replay/ReplayBuffer.h"

#include <cmath>
#include <cstring>

#include "Global/src/taskman/TaskMan.h"
#include "bWare/inc/bMemory.h"

cReplayBuffer* pNewReplayBuffer = nullptr;
tReplayPacketHandler* pBipedReplayHandler = nullptr;
tReplayPacketHandler* pPuckReplayHandler = nullptr;
tReplayPacketHandler* pNetReplayHandler = nullptr;

tReplayPacketHandler::~tReplayPacketHandler() {}

void tReplayPacketHandler::HandlePacket(unsigned int, const tPacketBuffer*, const tPacketBuffer*, float) {}

bool tReplayPacketHandler::TestStorePacket(float dt)
{
    return ReplayPacketDue(mfCurtime, mfUpdateRate, dt);
}

cReplayBuffer::cReplayBuffer()
{
    ResetRecordingState();
}

cReplayBuffer::~cReplayBuffer() {}

void cReplayBuffer::ResetRecordingState()
{
    mbPlaybackEnabled = 1;
    mbAlive = 1;
    mpOpenPacket = nullptr;
    mnOpenHandle = 0;
    mbRecording = 0;
    mpFirstFrame = nullptr;
    mpLastFrame = nullptr;
    mfRecordTime = 0.0f;
    mfPlaybackTime = 0.0f;
    mfStartTime = 0.0f;
    mfEndTime = 0.0f;
    mnFramesRecorded = 0;
    mnPacketsStored = 0;
    mnBytesStored = 0;
}

void cReplayBuffer::InitBuffer(unsigned int size)
{
    mpRing = static_cast<unsigned char*>(bMalloc(static_cast<int>(size), 0x10));
    mnRingSize = size;
    std::memset(UIDInfoTable, 0, sizeof UIDInfoTable);
    uCurrentTypeUID = 0;
    uCurrentOrdinalUID = 0;
    // Every frame begins with one; it is never handed to a handler.
    uFrameStartUID = static_cast<unsigned int>(RegisterType("FrmStrt", nullptr));
    mpMarkFrameTask = pTaskManager->CreateTask(MarkFrame, " tReplayBuffer::MarkFrame ", 9, nTS_INGAME);
}

int cReplayBuffer::RegisterType(const char* tag, tReplayPacketHandler* handler)
{
    if (tag == nullptr || std::strlen(tag) >= sizeof UIDInfoTable[0].szName)
        return -1;
    for (unsigned int i = 0; i < uCurrentTypeUID; ++i) {
        if (std::strcmp(UIDInfoTable[i].szName, tag) == 0) {
            UIDInfoTable[i].pHandler = handler;
            return static_cast<int>(i);
        }
    }
    if (uCurrentTypeUID >= static_cast<unsigned int>(nReplayMaxTypes))
        return -1;
    tReplayUIDInfo& info = UIDInfoTable[uCurrentTypeUID];
    std::strcpy(info.szName, tag);
    info.pHandler = handler;
    return static_cast<int>(uCurrentTypeUID++);
}

unsigned int cReplayBuffer::RegisterObject()
{
    return uCurrentOrdinalUID++;
}

void RegisterReplayObject(const char* tag, tReplayPacketHandler* handler, uint32_t* type, uint32_t* ordinal)
{
    if (pNewReplayBuffer == nullptr)
        return;
    const int t = pNewReplayBuffer->RegisterType(tag, handler);
    if (t >= 0)
        *type = static_cast<uint32_t>(t);
    *ordinal = pNewReplayBuffer->RegisterObject();
}

unsigned char* OpenReplayPacket(unsigned int type, unsigned int ordinal, float time)
{
    return pNewReplayBuffer != nullptr ? pNewReplayBuffer->OpenPacket(type, ordinal, time) : nullptr;
}

unsigned char* cReplayBuffer::OpenPacket(unsigned int, unsigned int, float)
{
    return nullptr;
}

bool cReplayBuffer::ClosePacket(unsigned int)
{
    return false;
}

tReplayPacketHandler* cReplayBuffer::GetHandler(unsigned int type) const
{
    if (type == uFrameStartUID || type >= uCurrentTypeUID)
        return nullptr;
    return UIDInfoTable[type].pHandler;
}

bool cReplayBuffer::SendPacket(unsigned int id, const tPacketBuffer* before, const tPacketBuffer* after,
                               float t) const
{
    tReplayPacketHandler* handler = GetHandler(ReplayPacketType(id));
    if (handler == nullptr || before == nullptr)
        return false;
    // With no later packet the earlier one stands for both.
    handler->HandlePacket(id, before, after != nullptr ? after : before, t);
    return true;
}

void cReplayBuffer::MarkFrame(tTask*, float, float)
{
    if (pNewReplayBuffer != nullptr && pNewReplayBuffer->mbRecording)
        ++pNewReplayBuffer->mnFramesRecorded;
}

namespace {

// The word's low 16 bits of the truncated value; beyond 32 bits the value
// saturates first, as the console's conversion does, and NaN gives 0.
int16_t TruncateToWord(float scaled)
{
    int32_t whole;
    if (std::isnan(scaled))
        whole = 0;
    else if (scaled >= 2147483647.0f)
        whole = INT32_MAX;
    else if (scaled <= -2147483648.0f)
        whole = INT32_MIN;
    else
        whole = static_cast<int32_t>(scaled);
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(whole) & 0xFFFFu));
}

}  // namespace

int16_t FloatToFixed_10_6(float value)
{
    return TruncateToWord(value * 64.0f);
}

float FixedToFloat_10_6(int16_t value)
{
    return static_cast<float>(value >> 6) + static_cast<float>(value & 63) / 64.0f;
}

int16_t FloatToFixed_2_14(float value)
{
    return TruncateToWord(value * 16384.0f);
}

float FixedToFloat_2_14(int16_t value)
{
    return static_cast<float>(value >> 14) + static_cast<float>(value & 16383) / 16384.0f;
}

uint32_t SetBits(uint32_t word, int start, int width, uint32_t value)
{
    const uint32_t mask = (width >= 32 ? 0xFFFFFFFFu : ((1u << width) - 1u)) << start;
    return (word & ~mask) | ((value << start) & mask);
}

uint32_t GetBits(uint32_t word, int start, int width)
{
    const uint32_t mask = width >= 32 ? 0xFFFFFFFFu : ((1u << width) - 1u);
    return (word >> start) & mask;
}
