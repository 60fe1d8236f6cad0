// The replay ring buffer: every recorded object stores its packets here
// during live play, one frame after another, and playback hands each
// object's pair of packets back to the handler registered for its type.
#pragma once

#include <cstdint>

#include "Global/src/replay/ReplayCompressor.h"

class tTask;
class bList;

// Size of the ring made at start-up.
constexpr unsigned int nReplayBufferSize = 512000;
// Packet types the table holds; type 0 is always the frame start.
constexpr int nReplayMaxTypes = 63;
// The most a recorder may write into the open packet.
constexpr unsigned int nReplayPacketBytes = 512;
// A packet id carries the type above the object ordinal's 26 bits.
constexpr int nReplayTypeShift = 26;
constexpr unsigned int nReplayOrdinalMask = (1u << nReplayTypeShift) - 1u;

inline unsigned int ReplayPacketId(unsigned int type, unsigned int ordinal)
{
    return (type << nReplayTypeShift) | (ordinal & nReplayOrdinalMask);
}
inline unsigned int ReplayPacketType(unsigned int id) { return id >> nReplayTypeShift; }
inline unsigned int ReplayPacketOrdinal(unsigned int id) { return id & nReplayOrdinalMask; }

// One payload as a handler receives it. The size travels with the bytes so
// that every decoder can check its counts against what is really there.
struct tPacketBuffer {
    alignas(16) unsigned char aData[nReplayPacketBytes];
    unsigned int uSize;
};

// The pacing of every recorder: gathers dt into `gathered`; true (and the
// gathered time back to 0) once it passes `rate`.
inline bool ReplayPacketDue(float& gathered, float rate, float dt)
{
    gathered += dt;
    if (!(gathered > rate))
        return false;
    gathered = 0.0f;
    return true;
}

// The base of every recorder's playback side.
class tReplayPacketHandler {
public:
    tReplayPacketHandler() {}
    virtual ~tReplayPacketHandler();
    tReplayPacketHandler(const tReplayPacketHandler&) = delete;
    tReplayPacketHandler& operator=(const tReplayPacketHandler&) = delete;

    virtual void EnterReplay() {}
    virtual void ExitReplay() {}
    virtual void BeginFrame() {}
    virtual void Draw() {}
    virtual void DrawEffects() {}
    // One object's packets around the playback time: uid is the earlier
    // packet's id, t the fraction 0..1 from the earlier to the later one.
    virtual void HandlePacket(unsigned int uid, const tPacketBuffer* data, const tPacketBuffer* data2, float t);
    virtual void GetCameraTarget(bList*) {}
    // Gathers dt; true (and the gathered time back to 0) once it passes
    // mfUpdateRate.
    virtual bool TestStorePacket(float dt);
    virtual bool UseHuffman() { return false; }

    float mfUpdateRate = 0.0f;
    float mfCurtime = 0.0f;
};

struct tReplayUIDInfo {
    char szName[8];  // at most 7 characters and the terminator
    tReplayPacketHandler* pHandler;
};

// Links between frames are offsets from the start of the data area, so the
// 20-byte header is the same on every build; this one means none.
constexpr uint32_t nReplayNullLink = 0xFFFFFFFFu;
// The bytes past the end of the data area that a frame started before it
// may run into.
constexpr unsigned int nReplaySlackBytes = 8176;
// The live recording's bit of a frame's lock mask; the seven locks own the
// bits above it.
constexpr int16_t nReplayLiveLock = 1;

// Stored at the start of every frame, little-endian.
struct tFrameHeader {
    float mfTime;          // recording time at which the frame began
    uint32_t mpPrev;       // link to the previous frame; none for the oldest
    uint32_t mpNext;       // link to the next frame; none for the frame being written
    int32_t mNumPackets;   // packets of this part of the frame; -1 for a faceoff frame
    int16_t mnSplit;       // 1 when this continues a frame split around locked frames
    int16_t mnLockId;      // lock mask
};
static_assert(sizeof(tFrameHeader) == 20, "a frame header is 20 bytes");

// Stored before every packet's coded bytes, and as a marker (time -1) where
// a frame continues elsewhere.
struct tPacketHeader {
    float mfTime;        // relative to the frame's time
    uint32_t mnId;       // type << 26 | ordinal
    int16_t mnSize;      // coded bytes; -1 wrap marker, -2 skip marker
    int16_t mnNumbits;   // meaningful coded bits
};
static_assert(sizeof(tPacketHeader) == 12, "a packet header is 12 bytes");
constexpr int16_t nReplayWrapMarker = -1;
constexpr int16_t nReplaySkipMarker = -2;

// One object's packets around the playback time (absolute times; -1: none).
struct tNewPacketPair {
    unsigned int muUID;
    const tPacketHeader* mpPacketHeader0;
    const tPacketHeader* mpPacketHeader1;
    const unsigned char* mpData0;
    const unsigned char* mpData1;
    float mfTime0;
    float mfTime1;
};

class cReplayBuffer;

// The real packets of one part of a frame, in the order they were stored,
// following a wrap marker to the start of the data area and ending at a
// skip marker. It reads only inside the buffer's block, so a damaged frame
// ends early instead of reading astray.
class cPacketWalker {
public:
    cPacketWalker(const cReplayBuffer* buffer, const tFrameHeader* frame);
    // The next packet's header (its coded bytes at mpCurData), or null at
    // the end of the frame.
    const tPacketHeader* GetNextPacketHeader();

    const unsigned char* mpCurpos;
    const tPacketHeader* mpCurPacket = nullptr;
    const tFrameHeader* mpFrameHeader;
    const cReplayBuffer* mpBuffer;
    const unsigned char* mpCurData = nullptr;
    int mnPacketnum = 0;

private:
    bool mbWrapped = false;
};

class cReplayBuffer {
public:
    // Playback enabled and alive, nothing open, not recording, no frames.
    cReplayBuffer();
    virtual ~cReplayBuffer();
    cReplayBuffer(const cReplayBuffer&) = delete;
    cReplayBuffer& operator=(const cReplayBuffer&) = delete;

    // Allocates the ring (size bytes, of which all but the slack hold
    // frames), registers the frame-start packet type, creates the task that
    // marks the start of each recorded frame and builds the Huffman tree.
    // False, and nothing is ever recorded, when the block cannot be had.
    bool InitBuffer(unsigned int size);
    // Back to the state of a fresh buffer; the ring and the types are kept.
    void ResetRecordingState();

    // The type index of the tag: a known tag keeps its index and takes the
    // new handler, a new one takes the next. -1 when the tag does not fit
    // the table's 7 characters or the table is full.
    int RegisterType(const char* tag, tReplayPacketHandler* handler);
    // A new object ordinal; one counter for all types, never reset.
    unsigned int RegisterObject();
    // The area the recorder writes its payload into (at most
    // nReplayPacketBytes), or null when nothing is recorded now: not
    // recording, not in a match, no frame to hold it, or a type the table
    // does not hold.
    virtual unsigned char* OpenPacket(unsigned int type, unsigned int ordinal, float time);
    // Codes the open packet into the ring; false when nothing was open, the
    // size is above nReplayPacketBytes or no room can be made without
    // overwriting locked frames.
    virtual bool ClosePacket(unsigned int size);

    // The handler registered for the type, null for the frame start,
    // unknown types and types registered without one.
    tReplayPacketHandler* GetHandler(unsigned int type) const;
    // Playback of one object's pair: hands the payloads to the handler of
    // the packet id's type. False when no handler plays that type.
    bool SendPacket(unsigned int id, const tPacketBuffer* before, const tPacketBuffer* after, float t) const;

    // The frame-mark task (its data is the buffer).
    static void MarkFrame(tTask* task, float time, float dt);
    // Starts the next frame, dt long.
    void MyMarkFrame(float dt);
    // The scripter's faceoff: the next frame mark separates the play before
    // from the play after, and live playback cannot go back beyond it.
    void MarkFaceoff();
    // Makes room for bytes more at the write position, dropping the oldest
    // unlocked frames and writing around locked ones. False when only
    // locked frames and the frame being written lie ahead: nothing is
    // overwritten then.
    bool FreeSpace(unsigned int bytes);

    // Positions playback at time t in the frames of one lock set; returns
    // the time used (0 when the set holds no frame) and reports in atEnd
    // when t lay beyond the set's newest frame.
    float SetPlaybackTime(float t, int lockId, bool* atEnd);
    // The earlier and later packet of every object around the playback
    // time, never across a faceoff frame.
    void RetrieveThePackets();
    // Collects the pairs and hands each posed object's payloads, decoded,
    // to its type's handler.
    void SendThePackets();

    // The frames of the chain, oldest first; null past the newest.
    tFrameHeader* Head() const { return mpHead; }
    tFrameHeader* Next(const tFrameHeader* frame) const { return FrameAt(frame->mpNext); }
    tFrameHeader* Prev(const tFrameHeader* frame) const { return FrameAt(frame->mpPrev); }
    // The frame a link names, or null for none and for links that do not
    // lead to a whole header inside the block.
    tFrameHeader* FrameAt(uint32_t link) const;
    uint32_t LinkOf(const tFrameHeader* frame) const;
    // Whether p..p+bytes lies inside the block (data area and slack).
    bool InBlock(const unsigned char* p, unsigned int bytes) const;
    // The mask a frame made now gets: the live bit and the bit of every
    // alive lock on this buffer whose end lies after the recording time.
    int16_t CurrentLockMask() const;
    // Decodes a stored packet for a handler that does or does not take
    // Huffman-coded packets.
    void DecodePacket(const tPacketHeader* header, const unsigned char* data, bool useHuffman,
                      tPacketBuffer* out) const;

    int mbPlaybackEnabled;
    int mbAlive;
    int mbRecording;
    int mbIsPacketOpen;
    int mbReadLockedMode;
    int mbIsFaceoff;
    // Set while a replay handle is open on the buffer.
    int mnOpenHandle;
    // The frame of this mark could not be made (only locked frames lay
    // ahead): its packets are refused until a frame can be made again.
    int mbFrameRefused;
    float mfTime;
    float mfTimeDelta;
    float fEarliestPlaybackTime;
    float fLatestPlaybackTime;
    float mfLastFaceoffTime;
    unsigned int mnSize = 0;
    unsigned int mnFramenum;

    unsigned char* mpData = nullptr;
    unsigned char* mpTop = nullptr;
    unsigned char* mpCurpos;
    tFrameHeader* mpCurframe;
    tFrameHeader* mpHead;
    tPacketHeader* mpCurpacket;
    tPacketBuffer mWorkBuffer1{};
    tPacketBuffer mWorkBuffer2{};
    tPacketHeader mNewpacket{};
    int mnNumFramesLocked;
    cReplayCompressor mCompressor;

    tTask* mpMarkFrameTask = nullptr;
    tReplayUIDInfo UIDInfoTable[nReplayMaxTypes] = {};
    unsigned int uFrameStartUID = 0;
    unsigned int uCurrentTypeUID = 0;
    unsigned int uCurrentOrdinalUID = 0;

    float mfPlaybackTime;
    int16_t mnPlaybackLockId;
    tFrameHeader* mpFrameHeader0;
    tFrameHeader* mpFrameHeader1;
    tNewPacketPair mPacketPairs[nReplayMaxTypes] = {};

private:
    bool StartFrame(float dt);
    void WriteMarker(unsigned char* at, int16_t kind) const;
    void LinkAfterCurrent(tFrameHeader* frame);
    bool InSet(const tFrameHeader* frame, int lockId) const
    {
        return (frame->mnLockId & lockId) != 0;
    }
    tFrameHeader* NextInSet(const tFrameHeader* frame, int lockId) const;
    tFrameHeader* PrevInSet(const tFrameHeader* frame, int lockId) const;

    unsigned int mnBlockSize = 0;
};

extern cReplayBuffer* pNewReplayBuffer;

// A recorded object's registration with the buffer, when there is one: its
// packet type by tag (kept in *type when the table takes it) and an object
// ordinal of its own in *ordinal.
void RegisterReplayObject(const char* tag, tReplayPacketHandler* handler, uint32_t* type, uint32_t* ordinal);
// Opens a packet in the buffer, when there is one; null means nothing is
// recorded now.
unsigned char* OpenReplayPacket(unsigned int type, unsigned int ordinal, float time);

// The playback handlers of the drawables' packets; null until the replay
// front makes them (a type may be registered without its handler).
extern tReplayPacketHandler* pBipedReplayHandler;
extern tReplayPacketHandler* pPuckReplayHandler;
extern tReplayPacketHandler* pNetReplayHandler;

// Fixed-point packing of compact payloads. 10.6: the value times 64,
// truncated toward zero, as a signed 16-bit word; 2.14 the same times 16384.
// A value out of the word's range wraps as the console's conversion did.
int16_t FloatToFixed_10_6(float value);
float FixedToFloat_10_6(int16_t value);
int16_t FloatToFixed_2_14(float value);
float FixedToFloat_2_14(int16_t value);
// Bits start .. start + width - 1 of a word.
uint32_t SetBits(uint32_t word, int start, int width, uint32_t value);
uint32_t GetBits(uint32_t word, int start, int width);
