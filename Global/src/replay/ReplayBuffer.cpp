/*
 * Records packets of object state into a ring of memory and plays them back by handing each
 * object's handler the packets on either side of a time. MarkFrame starts a frame on each tick;
 * between ticks OpenPacket lends out a work buffer and ClosePacket compresses it into the current
 * frame. FreeSpace makes room by giving up the oldest frames and writing around locked ones. For
 * playback SetPlaybackTime chooses the frames, then SendThePackets collects, decodes and delivers.
 * Both sides use mWorkBuffer1, so no packet may be left open across SendThePackets. InitBuffer
 * comes first, and recording must be switched on afterwards.
 */
#include "Global/src/replay/ReplayBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "Global/src/replay/LockedReplayManager.h"
#include "Global/src/replay/ReplayInterface.h"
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

cReplayBuffer::~cReplayBuffer()
{
    if (mpData != nullptr)
        bFree(mpData);
}

// Leaves the memory block and the type table alone. With mpHead null the next StartFrame begins
// again at the start of the block.
void cReplayBuffer::ResetRecordingState()
{
    mpHead = nullptr;
    mpCurpos = nullptr;
    mpCurframe = nullptr;
    mpCurpacket = nullptr;
    mbAlive = 1;
    mbRecording = 0;
    mfTime = 0.0f;
    mfTimeDelta = 0.0f;
    mnFramenum = 0;
    mnNumFramesLocked = 0;
    mfPlaybackTime = 0.0f;
    mnPlaybackLockId = nReplayLiveLock;
    mfLastFaceoffTime = 0.0f;
    fEarliestPlaybackTime = 0.0f;
    fLatestPlaybackTime = 0.0f;
    mbIsFaceoff = 0;
    mbIsPacketOpen = 0;
    mbReadLockedMode = 0;
    mnOpenHandle = 0;
    mbFrameRefused = 0;
    mbPlaybackEnabled = 1;
    mpFrameHeader0 = nullptr;
    mpFrameHeader1 = nullptr;
}

bool cReplayBuffer::InitBuffer(unsigned int size)
{
    if (mpData != nullptr)
        bFree(mpData);
    mpData = nullptr;
    mpTop = nullptr;
    mnBlockSize = 0;
    // The slack lies beyond mpTop: FreeSpace keeps its writes under mpTop, while InBlock and
    // FrameAt check against the whole block. A size no larger than the slack leaves nothing and
    // fails.
    mnSize = size > nReplaySlackBytes ? size - nReplaySlackBytes : 0;
    if (mnSize > 0)
        mpData = static_cast<unsigned char*>(bMalloc(static_cast<int>(size), 0x10));
    if (mpData == nullptr) {
        mbAlive = 0;
        return false;
    }
    mnBlockSize = size;
    mpTop = mpData + mnSize;
    ResetRecordingState();
    // Type ids and ordinals handed out earlier are void from here on, so objects have to register
    // again.
    std::memset(UIDInfoTable, 0, sizeof UIDInfoTable);
    uCurrentTypeUID = 0;
    uCurrentOrdinalUID = 0;
    // Every frame begins with one; it is never handed to a handler.
    uFrameStartUID = static_cast<unsigned int>(RegisterType("FrmStrt", nullptr));
    // Created once; a second InitBuffer keeps the task, whose parameter already points to this
    // buffer.
    if (pTaskManager != nullptr && mpMarkFrameTask == nullptr) {
        mpMarkFrameTask = pTaskManager->CreateTask(MarkFrame, " tReplayBuffer::MarkFrame ", 9, nTS_INGAME);
        if (mpMarkFrameTask != nullptr)
            mpMarkFrameTask->lTaskParameter[0] = reinterpret_cast<uintptr_t>(this);
    }
    mCompressor.mHuffman.ResetNodes();
    mCompressor.mHuffman.BuildTree(cHuffmanCompressor::NUM_LEAVES);
    return true;
}

int cReplayBuffer::RegisterType(const char* tag, tReplayPacketHandler* handler)
{
    // The name must leave room for its terminating zero, as it is copied with strcpy below.
    if (tag == nullptr || std::strlen(tag) >= sizeof UIDInfoTable[0].szName)
        return -1;
    // A known tag keeps its id and just gets the new handler, so packets already recorded under it
    // reach that handler.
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

// Numbers are not given back when an object goes away; they restart at 0 with InitBuffer.
unsigned int cReplayBuffer::RegisterObject()
{
    return uCurrentOrdinalUID++;
}

// Without a buffer both outputs keep the caller's values. When the type is refused, only *type
// keeps its value and an ordinal is still used up.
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

namespace {

// Packet and frame starts stay on 4-byte boundaries.
unsigned int RoundUp4(unsigned int n)
{
    // 5 becomes 8, and 8 stays 8.
    return (n + 3u) & ~3u;
}

bool RequestedInGame()
{
    return pTaskManager != nullptr && pTaskManager->nPendingState == nTS_INGAME;
}

// The half-width of the window of frames searched for an object's pair.
constexpr float kPairWindow = 1.25f;
// Live playback keeps this far from the oldest frame and from a faceoff.
constexpr float kPlaybackFloorMargin = 0.25f;

}  // namespace

// Nothing reaches the ring until ClosePacket. All callers share the one work buffer, so opening a
// second packet discards the first. Null means that nothing is to be written.
unsigned char* cReplayBuffer::OpenPacket(unsigned int type, unsigned int ordinal, float time)
{
    if (!mbAlive || mpData == nullptr || !mbRecording || !RequestedInGame())
        return nullptr;
    // A type the table does not hold would not fit the id's six bits.
    if (type >= uCurrentTypeUID || mpCurframe == nullptr || mbFrameRefused)
        return nullptr;
    // An offset that playback adds to the frame's time. It must not be negative, because a
    // negative time is how the walker tells a marker from a packet.
    mNewpacket.mfTime = time;
    mNewpacket.mnId = ReplayPacketId(type, ordinal);
    mNewpacket.mnSize = 0;
    mNewpacket.mnNumbits = 0;
    mbIsPacketOpen = 1;
    return mWorkBuffer1.aData;
}

bool cReplayBuffer::ClosePacket(unsigned int size)
{
    if (!mbAlive || mpData == nullptr || !mbRecording || !RequestedInGame())
        return false;
    const bool wasOpen = mbIsPacketOpen != 0;
    // Cleared before the tests below, so that a refused packet cannot be closed a second time.
    mbIsPacketOpen = 0;
    if (!wasOpen || size > nReplayPacketBytes || mpCurframe == nullptr || mbFrameRefused)
        return false;
    tReplayPacketHandler* handler = GetHandler(ReplayPacketType(mNewpacket.mnId));
    const bool huffman = handler != nullptr && handler->UseHuffman();
    // Room for the coder's worst case, not the payload's size: a packet
    // must never run into the oldest kept frame.
    const unsigned int room = sizeof(tPacketHeader) + RoundUp4(mCompressor.WorstCaseBytes(huffman, size));
    if (!FreeSpace(room))
        return false;
    // Read after FreeSpace, which may have moved mpCurpos to the start of the ring or into a split
    // frame.
    tPacketHeader* header = reinterpret_cast<tPacketHeader*>(mpCurpos);
    *header = mNewpacket;
    mpCurpacket = header;
    unsigned char* data = mpCurpos + sizeof(tPacketHeader);
    const unsigned int bits = mCompressor.CompressData(huffman, mWorkBuffer1.aData, data, size);
    const unsigned int bytes = (bits + 7u) / 8u;
    // After FreeSpace: the packet belongs to the part that holds it, which
    // may be a split header made just now.
    mpCurframe->mNumPackets += 1;
    header->mnSize = static_cast<int16_t>(bytes);
    header->mnNumbits = static_cast<int16_t>(bits);
    // Steps on by the real size, not the worst case reserved: 13 bits take 2 bytes and move the
    // position by 4. cPacketWalker rounds in the same way, and the two must agree.
    mpCurpos = data + RoundUp4(bytes);
    return true;
}

// The frame-start type and unknown types give null, which callers take as nothing to deliver.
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

void cReplayBuffer::MarkFrame(tTask* task, float, float dt)
{
    // The task carries its buffer as a number; without one the global buffer is used.
    cReplayBuffer* buffer = task != nullptr && task->lTaskParameter[0] != 0
                                ? reinterpret_cast<cReplayBuffer*>(static_cast<uintptr_t>(task->lTaskParameter[0]))
                                : pNewReplayBuffer;
    if (pPropReplayHandler != nullptr && pPropReplayHandler->nForceStorePacket > 0)
        --pPropReplayHandler->nForceStorePacket;
    if (buffer != nullptr)
        buffer->MyMarkFrame(dt);
}

void cReplayBuffer::MarkFaceoff()
{
    // At clock 50.0 the floor becomes 50.1, and with the margin of 0.25 live playback begins at
    // 50.35. The flag waits for the next MyMarkFrame, which writes the boundary frame.
    mfLastFaceoffTime = mfTime + 0.1f;
    mbIsFaceoff = 1;
}

int16_t cReplayBuffer::CurrentLockMask() const
{
    int mask = nReplayLiveLock;
    if (pReplayLocker != nullptr) {
        // Takes in the locks whose end is still ahead. With locks 2 and 8 running, the mask is
        // 1+2+8 = 11.
        for (const cLockedReplay& lock : pReplayLocker->mReplays)
            if (lock.mbAlive && lock.mpBuffer == this && lock.mfEnd > mfTime)
                mask |= lock.mnLockId;
    }
    return static_cast<int16_t>(mask);
}

void cReplayBuffer::MyMarkFrame(float dt)
{
    if (!mbAlive || mpData == nullptr || !mbRecording || !RequestedInGame())
        return;
    if (!mbPlaybackEnabled && mfTime > kPlaybackFloorMargin + mfLastFaceoffTime)
        mbPlaybackEnabled = 1;
    // A faceoff adds a frame of no length with a packet count of -1, which playback treats as a
    // wall. The normal frame that follows has the same time.
    if (mbIsFaceoff) {
        mbIsFaceoff = 0;
        // When the frame is refused, mpCurframe is still the previous one and must keep its packet
        // count.
        if (StartFrame(0.0f))
            mpCurframe->mNumPackets = -1;
        // No lock reaches past a faceoff.
        if (pReplayLocker != nullptr) {
            for (cLockedReplay& lock : pReplayLocker->mReplays)
                if (lock.mbAlive && lock.mpBuffer == this && lock.mfEnd > mfTime)
                    lock.mfEnd = mfTime;
        }
    }
    StartFrame(dt);
}

namespace {

bool IsLocked(const tFrameHeader* frame)
{
    // Mask 0 belongs to a frame that was written around and later unlocked; it can be given up
    // like a purely live one.
    return frame->mnLockId != 0 && frame->mnLockId != nReplayLiveLock;
}

}  // namespace

bool cReplayBuffer::StartFrame(float dt)
{
    // Adds the previous frame's length, so a frame is stamped with its start: lengths 0.02 and
    // 0.03 give frames at 0, 0.02 and 0.05. The clock also moves on when the frame is refused.
    mfTime += mfTimeDelta;
    mfTimeDelta = dt;
    mnFramenum += 1;
    tFrameHeader* frame;
    // The first frame needs no room made for it, as the ring is empty.
    if (mpHead == nullptr) {
        frame = reinterpret_cast<tFrameHeader*>(mpData);
        mpHead = frame;
        mpCurframe = frame;
        frame->mpPrev = nReplayNullLink;
    } else {
        // The header and a marker after it.
        if (FreeSpace(sizeof(tFrameHeader) + sizeof(tPacketHeader))) {
            frame = reinterpret_cast<tFrameHeader*>(mpCurpos);
            LinkAfterCurrent(frame);
        } else if (mpHead == mpCurframe && !IsLocked(mpHead)) {
            // One finished frame filled the ring: the recording starts over.
            frame = reinterpret_cast<tFrameHeader*>(mpData);
            mpHead = frame;
            mpCurframe = frame;
            frame->mpPrev = nReplayNullLink;
        } else {
            // Only locked frames are left to overwrite: this frame and its
            // packets are not recorded.
            mbFrameRefused = 1;
            fEarliestPlaybackTime = mpHead->mfTime;
            return false;
        }
    }
    frame->mfTime = mfTime;
    frame->mpNext = nReplayNullLink;
    frame->mNumPackets = 0;
    frame->mnSplit = 0;
    frame->mnLockId = CurrentLockMask();
    // LockTo marks only frames that exist already; those born locked are counted here.
    if (frame->mnLockId != nReplayLiveLock)
        ++mnNumFramesLocked;
    mbFrameRefused = 0;
    mpCurpos = reinterpret_cast<unsigned char*>(frame) + sizeof(tFrameHeader);
    fEarliestPlaybackTime = mpHead->mfTime;
    fLatestPlaybackTime = mfTime;
    return true;
}

// The chain follows the order of linking, not of addresses. The frame becomes the current one, and
// its old links are lost, so read them first.
void cReplayBuffer::LinkAfterCurrent(tFrameHeader* frame)
{
    mpCurframe->mpNext = LinkOf(frame);
    frame->mpPrev = LinkOf(mpCurframe);
    frame->mpNext = nReplayNullLink;
    mpCurframe = frame;
}

void cReplayBuffer::WriteMarker(unsigned char* at, int16_t kind) const
{
    tPacketHeader* marker = reinterpret_cast<tPacketHeader*>(at);
    // The negative time marks this as no packet, and the size field carries the kind of marker.
    marker->mfTime = -1.0f;
    marker->mnId = 0;
    marker->mnSize = kind;
    marker->mnNumbits = 0;
}

// Loops until the bytes fit between the write position and the oldest frame. False means that the
// data must be dropped. Example: head at 0, position 900, top 1000, need 120. The 100 bytes left
// are too few, so a wrap marker goes to 900 and the position to 0; then old frames are given up
// until the head lies beyond 120. The call may move mpHead, mpCurpos and mpCurframe.
bool cReplayBuffer::FreeSpace(unsigned int bytes)
{
    if (mpHead == nullptr || mpCurpos == nullptr)
        return true;
    // One more header is added so that a marker still fits behind the data.
    const ptrdiff_t need = static_cast<ptrdiff_t>(bytes) + static_cast<ptrdiff_t>(sizeof(tPacketHeader));
    bool made = true;
    for (;;) {
        unsigned char* head = reinterpret_cast<unsigned char*>(mpHead);
        // Equal pointers count as a full ring, not an empty one. The strict comparisons below keep
        // the position from catching up with the head.
        if (head < mpCurpos) {
            if (need < mpTop - mpCurpos)
                break;
            WriteMarker(mpCurpos, nReplayWrapMarker);
            mpCurpos = mpData;
            continue;
        }
        if (need < head - mpCurpos)
            break;
        // The frame being written has come round to itself: nothing older
        // is left to give up.
        if (mpHead == mpCurframe) {
            made = false;
            break;
        }
        if (!IsLocked(mpHead)) {
            // The head is not the frame being written, so it has a successor.
            mpHead = Next(mpHead);
            mpHead->mpPrev = nReplayNullLink;
            continue;
        }
        // A run of locked frames: written around only when an unlocked frame
        // older than the one being written follows it; otherwise the new
        // data is refused and nothing locked is lost.
        const tFrameHeader* after = mpHead;
        // Looks ahead before changing any link, so that a refusal leaves the chain as it is.
        while (after != nullptr && after != mpCurframe && IsLocked(after))
            after = Next(after);
        if (after == nullptr || after == mpCurframe) {
            made = false;
            break;
        }
        // Ends reading of the current part here; its further packets go under the split header.
        WriteMarker(mpCurpos, nReplaySkipMarker);
        const float continued = mpCurframe->mfTime;
        // Moves the run behind the current frame. With locked A and B, then C and D, the chain
        // becomes current, A, B, C, with D as the new head. Losing the live bit hides A and B from
        // live playback, while their own lock sets still find them.
        while (IsLocked(mpHead)) {
            tFrameHeader* locked = mpHead;
            mpHead = Next(locked);
            locked->mnLockId = static_cast<int16_t>(locked->mnLockId & ~nReplayLiveLock);
            LinkAfterCurrent(locked);
        }
        // The oldest unlocked frame after the run gives its place to the
        // rest of the frame being written.
        tFrameHeader* split = mpHead;
        mpHead = Next(split);
        mpHead->mpPrev = nReplayNullLink;
        LinkAfterCurrent(split);
        // The part keeps the time of the frame it continues, also when the
        // room is made for the next frame's header (the clock has moved on).
        split->mfTime = continued;
        split->mNumPackets = 0;
        split->mnSplit = 1;
        split->mnLockId = CurrentLockMask();
        if (split->mnLockId != nReplayLiveLock)
            ++mnNumFramesLocked;
        // The room after the split header may still be too small, so the loop tests again and may
        // give up more frames.
        mpCurpos = reinterpret_cast<unsigned char*>(split) + sizeof(tFrameHeader);
    }
    fEarliestPlaybackTime = mpHead->mfTime;
    return made;
}

tFrameHeader* cReplayBuffer::FrameAt(uint32_t link) const
{
    // Links are byte offsets from mpData, and frames start on multiples of 4, so any other value
    // is rejected.
    if (link == nReplayNullLink || mpData == nullptr || (link & 3u) != 0)
        return nullptr;
    // Added in 64 bits, so that a link near the top of the range cannot wrap round and pass.
    if (static_cast<uint64_t>(link) + sizeof(tFrameHeader) > mnBlockSize)
        return nullptr;
    return reinterpret_cast<tFrameHeader*>(mpData + link);
}

uint32_t cReplayBuffer::LinkOf(const tFrameHeader* frame) const
{
    if (frame == nullptr)
        return nReplayNullLink;
    return static_cast<uint32_t>(reinterpret_cast<const unsigned char*>(frame) - mpData);
}

bool cReplayBuffer::InBlock(const unsigned char* p, unsigned int bytes) const
{
    if (mpData == nullptr || p < mpData)
        return false;
    const size_t offset = static_cast<size_t>(p - mpData);
    // Compared by subtraction, so that offset plus bytes cannot overflow.
    return offset <= mnBlockSize && bytes <= mnBlockSize - offset;
}

tFrameHeader* cReplayBuffer::NextInSet(const tFrameHeader* frame, int lockId) const
{
    for (tFrameHeader* f = Next(frame); f != nullptr; f = Next(f))
        if (InSet(f, lockId))
            return f;
    return nullptr;
}

tFrameHeader* cReplayBuffer::PrevInSet(const tFrameHeader* frame, int lockId) const
{
    for (tFrameHeader* f = Prev(frame); f != nullptr; f = Prev(f))
        if (InSet(f, lockId))
            return f;
    return nullptr;
}

// Picks the last frame before t and the first one not before it, and returns the time really used.
// An empty set gives 0 and leaves mfPlaybackTime and *atEnd's false value alone.
float cReplayBuffer::SetPlaybackTime(float t, int lockId, bool* atEnd)
{
    *atEnd = false;
    // Locked sets are not held off the floor. For live playback, an oldest frame at 30.0 and a
    // floor of 42.1 give 42.35 as the earliest time.
    if (lockId == nReplayLiveLock) {
        t = std::max(t, fEarliestPlaybackTime + kPlaybackFloorMargin);
        t = std::max(t, mfLastFaceoffTime + kPlaybackFloorMargin);
    }
    mnPlaybackLockId = static_cast<int16_t>(lockId);
    tFrameHeader* first = mpHead;
    while (first != nullptr && !InSet(first, lockId))
        first = Next(first);
    mpFrameHeader0 = nullptr;
    mpFrameHeader1 = nullptr;
    if (first == nullptr)
        return 0.0f;
    tFrameHeader* last = first;
    float latest = first->mfTime;
    for (tFrameHeader* f = first; f != nullptr; f = NextInSet(f, lockId)) {
        last = f;
        // Times need not rise along the chain, because FreeSpace links older locked frames behind
        // newer ones; hence the maximum, not the last frame's time.
        latest = std::max(latest, f->mfTime);
        if (f->mfTime < t) {
            mpFrameHeader0 = f;
        } else {
            mpFrameHeader1 = f;
            break;
        }
    }
    float used;
    // No frame at or after t: both ends rest on the last frame.
    if (mpFrameHeader1 == nullptr) {
        mpFrameHeader0 = last;
        mpFrameHeader1 = last;
        used = latest;
        *atEnd = true;
    } else if (t < first->mfTime) {
        // Before the set begins there is no earlier frame, so mpFrameHeader0 stays null and
        // RetrieveThePackets starts from the other.
        used = first->mfTime;
    } else {
        used = t;
    }
    mfPlaybackTime = used;
    return used;
}

namespace {

// The pair of each object met so far, by ordinal: an object's pair is the
// one it was given when first met, and pairs are given in table order, so
// the first objects met keep theirs when there are more than the table holds.
class PairIndex {
public:
    // -1 marks a free slot.
    PairIndex() { std::fill(mnPair, mnPair + kSlots, static_cast<int8_t>(-1)); }
    tNewPacketPair* Find(unsigned int ordinal, tNewPacketPair* table)
    {
        // Takes the top 7 bits of the 32-bit product as the slot: ordinal 1 goes to slot 79. On a
        // clash the probe moves to the next slot and wraps at the end.
        unsigned int slot = (ordinal * 2654435761u) >> (32 - kBits);
        for (;; slot = (slot + 1) & (kSlots - 1)) {
            if (mnPair[slot] < 0)
                break;
            if (muOrdinal[slot] == ordinal)
                return &table[mnPair[slot]];
        }
        // With the table full, a new object gets null and the caller passes over its packets.
        if (mnUsed >= nReplayMaxTypes)
            return nullptr;
        muOrdinal[slot] = ordinal;
        mnPair[slot] = static_cast<int8_t>(mnUsed);
        return &table[mnUsed++];
    }

private:
    // Twice the table's pairs, so that a probe always ends at a free slot.
    static constexpr int kBits = 7;
    // Must stay a power of two, since the probe wraps with kSlots - 1 as a mask.
    static constexpr unsigned int kSlots = 1u << kBits;
    unsigned int muOrdinal[kSlots];
    int8_t mnPair[kSlots];
    int mnUsed = 0;
};

}  // namespace

// Fills one pair per object: its newest packet at or before the playback time and its oldest one
// after it. For t = 20 the frames searched run from just before 18.75 to 21.25. With packets at
// 19.8, 19.95 and 20.1 the pair is 19.95 and 20.1.
void cReplayBuffer::RetrieveThePackets()
{
    // Cleared before the early return, so that no pair of an earlier time is delivered again.
    for (tNewPacketPair& pair : mPacketPairs)
        pair = {0, nullptr, nullptr, nullptr, nullptr, -1.0f, -1.0f};
    tFrameHeader* frame = mpFrameHeader0 != nullptr ? mpFrameHeader0 : mpFrameHeader1;
    if (frame == nullptr)
        return;
    const int lockId = mnPlaybackLockId;
    const float t = mfPlaybackTime;
    PairIndex pairs;
    // Back to the first frame older than the window, the oldest frame of the
    // set or the frame just after a faceoff, whichever comes first.
    while (!(frame->mfTime < t - kPairWindow)) {
        tFrameHeader* prev = PrevInSet(frame, lockId);
        // Stopping at a faceoff frame keeps objects from being blended between two different
        // plays.
        if (prev == nullptr || prev->mNumPackets == -1)
            break;
        frame = prev;
    }
    for (; frame != nullptr; frame = NextInSet(frame, lockId)) {
        if (frame->mNumPackets == -1 || frame->mfTime > t + kPairWindow)
            break;
        cPacketWalker walker(this, frame);
        while (const tPacketHeader* header = walker.GetNextPacketHeader()) {
            const float at = frame->mfTime + header->mfTime;
            tNewPacketPair* pair = pairs.Find(ReplayPacketOrdinal(header->mnId), mPacketPairs);
            if (pair == nullptr)
                continue;
            if (at <= t) {
                if (pair->mpPacketHeader0 == nullptr || at > pair->mfTime0) {
                    pair->muUID = header->mnId;
                    pair->mpPacketHeader0 = header;
                    pair->mpData0 = walker.mpCurData;
                    pair->mfTime0 = at;
                }
            } else if (pair->mpPacketHeader1 == nullptr || at < pair->mfTime1) {
                // Keeps the id of the earlier packet when there is one. An object with just a
                // later packet gets a pair too, but SendThePackets does not deliver it.
                if (pair->mpPacketHeader0 == nullptr)
                    pair->muUID = header->mnId;
                pair->mpPacketHeader1 = header;
                pair->mpData1 = walker.mpCurData;
                pair->mfTime1 = at;
            }
        }
    }
}

void cReplayBuffer::DecodePacket(const tPacketHeader* header, const unsigned char* data, bool useHuffman,
                                 tPacketBuffer* out) const
{
    const unsigned int bits = header->mnNumbits > 0 ? static_cast<unsigned int>(header->mnNumbits) : 0u;
    const unsigned int stored = header->mnSize > 0 ? static_cast<unsigned int>(header->mnSize) : 0u;
    // Never more bits than the packet stores bytes for.
    const unsigned int usable = std::min(bits, 8u * stored);
    // The Huffman decoder counts its input in bits, the run-length one in bytes. Both are limited
    // to nReplayPacketBytes of output.
    if (useHuffman)
        out->uSize = mCompressor.mHuffman.UncompressData(data, out->aData, usable, nReplayPacketBytes);
    else
        out->uSize = mCompressor.mRLE.UncompressData(data, out->aData, usable / 8u, nReplayPacketBytes);
}

// Works from the time, lock set and frames that SetPlaybackTime left behind, so that call has to
// come first.
void cReplayBuffer::SendThePackets()
{
    RetrieveThePackets();
    for (const tNewPacketPair& pair : mPacketPairs) {
        if (pair.mpPacketHeader0 == nullptr)
            continue;
        const unsigned int type = ReplayPacketType(pair.muUID);
        if (type == uFrameStartUID)
            continue;
        tReplayPacketHandler* handler = GetHandler(type);
        if (handler == nullptr)
            continue;
        const bool later = pair.mpPacketHeader1 != nullptr;
        float fraction = 0.0f;
        // The share of the way from the earlier packet to the later: 19.95 and 20.1 at time 20.0
        // give about 0.33. Equal times leave it at 0 and avoid a division by zero.
        if (later && pair.mfTime1 != pair.mfTime0)
            fraction = std::clamp((mfPlaybackTime - pair.mfTime0) / (pair.mfTime1 - pair.mfTime0), 0.0f, 1.0f);
        // The stored packet does not say how it was coded, so a handler must give the same answer
        // here as when it was recorded.
        const bool huffman = handler->UseHuffman();
        DecodePacket(pair.mpPacketHeader0, pair.mpData0, huffman, &mWorkBuffer1);
        if (later)
            DecodePacket(pair.mpPacketHeader1, pair.mpData1, huffman, &mWorkBuffer2);
        // The work buffers are filled again for the next object, so a handler has to copy what it
        // wants to keep.
        handler->HandlePacket(pair.muUID, &mWorkBuffer1, later ? &mWorkBuffer2 : &mWorkBuffer1, fraction);
    }
}

cPacketWalker::cPacketWalker(const cReplayBuffer* buffer, const tFrameHeader* frame)
    : mpCurpos(reinterpret_cast<const unsigned char*>(frame) + sizeof(tFrameHeader)),
      mpFrameHeader(frame),
      mpBuffer(buffer)
{
}

// Returns the frame's packets in the order written, with mpCurData at the payload, and null at the
// end or when the bytes make no sense.
const tPacketHeader* cPacketWalker::GetNextPacketHeader()
{
    const tFrameHeader* frame = mpFrameHeader;
    // The frame being written is not read, nor a faceoff frame.
    if (frame->mpNext == nReplayNullLink || frame->mNumPackets < 0)
        return nullptr;
    while (mnPacketnum < frame->mNumPackets) {
        if (!mpBuffer->InBlock(mpCurpos, sizeof(tPacketHeader)))
            return nullptr;
        const tPacketHeader* header = reinterpret_cast<const tPacketHeader*>(mpCurpos);
        if (header->mfTime < 0.0f) {
            // A frame goes round the ring at most once.
            if (header->mnSize != nReplayWrapMarker || mbWrapped)
                return nullptr;
            mbWrapped = true;
            mpCurpos = mpBuffer->mpData;
            continue;
        }
        const unsigned char* data = mpCurpos + sizeof(tPacketHeader);
        // The payload must lie in the block before its size is used to step on.
        if (header->mnSize < 0 || !mpBuffer->InBlock(data, static_cast<unsigned int>(header->mnSize)))
            return nullptr;
        ++mnPacketnum;
        mpCurPacket = header;
        mpCurData = data;
        mpCurpos = data + ((static_cast<unsigned int>(header->mnSize) + 3u) & ~3u);
        return header;
    }
    return nullptr;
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
    // Keeps the low 16 bits, so a value too large for the word wraps round instead of stopping at
    // the limit.
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(whole) & 0xFFFFu));
}

}  // namespace

// Steps of 1/64, from -512 to just under 512: 1.5 becomes 96. Beyond that it wraps, so 600 is
// stored as 38400 - 65536 = -27136.
int16_t FloatToFixed_10_6(float value)
{
    return TruncateToWord(value * 64.0f);
}

float FixedToFloat_10_6(int16_t value)
{
    // The shift rounds down and the low bits add the rest: -96 gives -2 + 32/64 = -1.5.
    return static_cast<float>(value >> 6) + static_cast<float>(value & 63) / 64.0f;
}

// Steps of 1/16384, from -2 to just under 2: 0.5 becomes 8192, while 2.0 wraps to -2.0.
int16_t FloatToFixed_2_14(float value)
{
    return TruncateToWord(value * 16384.0f);
}

float FixedToFloat_2_14(int16_t value)
{
    // -8192 gives -1 + 8192/16384 = -0.5.
    return static_cast<float>(value >> 14) + static_cast<float>(value & 16383) / 16384.0f;
}

uint32_t SetBits(uint32_t word, int start, int width, uint32_t value)
{
    // A width of 32 is handled apart, as shifting a 32-bit value by 32 is undefined. Excess bits
    // of value are cut off: writing 2 into 3 bits from bit 4 of 0xFF gives 0xAF.
    const uint32_t mask = (width >= 32 ? 0xFFFFFFFFu : ((1u << width) - 1u)) << start;
    return (word & ~mask) | ((value << start) & mask);
}

// The reverse of SetBits: 3 bits from bit 4 of 0xAF give 2.
uint32_t GetBits(uint32_t word, int start, int width)
{
    const uint32_t mask = width >= 32 ? 0xFFFFFFFFu : ((1u << width) - 1u);
    return (word >> start) & mask;
}
