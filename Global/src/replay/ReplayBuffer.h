// The replay ring buffer: every recorded object stores its packets here
// during live play, one frame after another, and playback hands each
// object's pair of packets back to the handler registered for its type.
#pragma once

#include <cstdint>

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

class cReplayBuffer {
public:
    // Playback enabled and alive, nothing open, not recording, no frames.
    cReplayBuffer();
    virtual ~cReplayBuffer();
    cReplayBuffer(const cReplayBuffer&) = delete;
    cReplayBuffer& operator=(const cReplayBuffer&) = delete;

    // Allocates the ring, registers the frame-start packet type and creates
    // the task that marks the start of each recorded frame.
    void InitBuffer(unsigned int size);
    // Back to the state of a fresh buffer; the ring itself is kept.
    void ResetRecordingState();

    // The type index of the tag: a known tag keeps its index and takes the
    // new handler, a new one takes the next. -1 when the tag does not fit
    // the table's 7 characters or the table is full.
    int RegisterType(const char* tag, tReplayPacketHandler* handler);
    // A new object ordinal; one counter for all types, never reset.
    unsigned int RegisterObject();
    // The area the recorder writes its payload into (at most
    // nReplayPacketBytes), or null when nothing is recorded. The ring that
    // will keep packets does not exist yet, so this buffer records nothing.
    virtual unsigned char* OpenPacket(unsigned int type, unsigned int ordinal, float time);
    // Stores the open packet with its payload size; false when nothing was
    // open or the size does not fit.
    virtual bool ClosePacket(unsigned int size);

    // The handler registered for the type, null for the frame start,
    // unknown types and types registered without one.
    tReplayPacketHandler* GetHandler(unsigned int type) const;
    // Playback of one object's pair: hands the payloads to the handler of
    // the packet id's type. False when no handler plays that type.
    bool SendPacket(unsigned int id, const tPacketBuffer* before, const tPacketBuffer* after, float t) const;

    static void MarkFrame(tTask* task, float time, float dt);

    int mbPlaybackEnabled;
    int mbAlive;
    void* mpOpenPacket;
    int mnOpenHandle;
    int mbRecording;
    void* mpFirstFrame;
    void* mpLastFrame;
    float mfRecordTime;
    float mfPlaybackTime;
    float mfStartTime;
    float mfEndTime;
    int mnFramesRecorded;
    int mnPacketsStored;
    int mnBytesStored;

    unsigned char* mpRing = nullptr;
    unsigned int mnRingSize = 0;
    tTask* mpMarkFrameTask = nullptr;

    tReplayUIDInfo UIDInfoTable[nReplayMaxTypes] = {};
    unsigned int uFrameStartUID = 0;
    unsigned int uCurrentTypeUID = 0;
    unsigned int uCurrentOrdinalUID = 0;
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
