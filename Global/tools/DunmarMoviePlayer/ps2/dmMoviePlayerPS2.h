// The movie player: plays one ".pss" movie (an MPEG-2 program stream with a
// video stream and, optionally, a PCM stream) full screen. The main thread
// reads the file in the background, demultiplexes it into the decoder's
// input ring and the audio ring, streams the audio to the I/O processor and
// shows the decoded pictures one per two vertical blanks; a decoder thread
// of its own turns the video into pictures.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bWare/inc/bVector.h"
#include "host/ipu/libmpeg.h"

class bFile;

enum dmMovieMemFlags { dmMOVIEMEM_FLAG_DEFAULT_ALIGNMENT = 0 };

// Every part of the player allocates through bMalloc with flags 48.
class dmMovieBase {
public:
    static void* operator new(size_t size, dmMovieMemFlags flags, const char* name);
    static void* operator new[](size_t size, dmMovieMemFlags flags, const char* name);
    static void operator delete(void* p);
    static void operator delete[](void* p);
    static void operator delete(void* p, dmMovieMemFlags, const char*);
    static void operator delete[](void* p, dmMovieMemFlags, const char*);
};

// The default file functions: each returns 0 on success, 1 on failure, and
// works only between mmlFileSystemInit and mmlFileSystemEnd.
struct _dmMovieFileFuncs {
    int (*init)();
    int (*end)();
    int (*open)(const char* name, const char* mode, void** file);
    int (*close)(void* file);
    int (*seek)(void* file, int offset, int whence);
    int (*tell)(void* file, int* position);
    int (*read)(void* buffer, int size, int count, void* file, int* bytesRead);
};

namespace BareFS {
int mmlFileSystemInit();
int mmlFileSystemEnd();
int mmlOpen(const char* name, const char* mode, void** file);
int mmlClose(void* file);
int mmlSeek(void* file, int offset, int whence);
int mmlTell(void* file, int* position);
int mmlRead(void* buffer, int size, int count, void* file, int* bytesRead);
extern _dmMovieFileFuncs sFuncs;
} // namespace BareFS

struct TimeStamp {
    int64_t pts = -1;
    int64_t dts = -1;
    int pos = 0;
    int len = 0;
};

// The decoder's input ring: 2048-byte blocks, handed to the decoder whole.
class ViBuf : public dmMovieBase {
public:
    static constexpr int kBlockBytes = 2048;

    ViBuf(int blocks, int timeStamps);
    ~ViBuf();
    // Up to two free areas (the second from the ring's start); false when the
    // ring has no room.
    bool BeginPut(uint8_t** area0, int* size0, uint8_t** area1, int* size1);
    void EndPut(int size);
    // The decoder's no-data callback: takes back what it has read, hands over
    // the whole blocks written since.
    void AddDMA(sceMpeg* mp);
    // Counts the partial block as whole, for the end of a stream.
    void Flush();
    void Reset(sceMpeg* mp);
    void PutTs(int64_t pts, int64_t dts, int pos, int len);
    void GetTs(sceMpeg* mp, int64_t* pts, int64_t* dts);
    int FreeBytes() const;
    int WritePosition() const;

    uint8_t* data = nullptr;
    int n = 0;
    int dmaStart = 0;
    int dmaN = 0;
    int readBytes = 0;
    int buffSize = 0;
    int sema = -1;
    bool isActive = false;
    uint64_t totalBytes = 0;
    uint64_t consumed = 0;  // bytes of blocks given back by the decoder
    TimeStamp* ts = nullptr;
    int n_ts = 0;
    int count_ts = 0;
    int wt_ts = 0;
};

// The picture queue.
struct VoTag {
    uint8_t* packet;  // 4-byte status, the GS packet from byte 64
    int& status() { return *reinterpret_cast<int*>(packet); }
};

class VoBuf : public dmMovieBase {
public:
    static constexpr int kPacketBytes = 86464;
    static constexpr int kMaxMacroblocks = 896;

    VoBuf(int pictures, int width, int height);
    ~VoBuf();
    bool IsFull() const { return count >= size; }
    uint8_t* WriteBuffer() { return data[write]; }
    void MarkReady();
    void Release();
    void Reset();

    uint8_t* data[3] = {};
    VoTag tag[3] = {};
    int write = 0;
    int read = 0;
    int count = 0;
    int size = 0;
    int pictureBytes = 0;
};

class ReadBuf : public dmMovieBase {
public:
    explicit ReadBuf(int bytes);
    ~ReadBuf();
    int Free() const { return size - count; }
    int ReadPosition() const { return (put - count + size) % size; }
    void Put(const uint8_t* bytes, int length);
    void Consume(int length) { count -= length; }

    uint8_t* data = nullptr;
    int put = 0;
    int count = 0;
    int size = 0;
};

class VideoDec : public dmMovieBase {
public:
    enum { RUNNING = 0, ABORT = 1, FINISHED = 3 };
    VideoDec(int width, int height, int ringBlocks, int timeStamps);
    ~VideoDec();
    static void Main(void* self);
    void Decode(VoBuf* pictures);
    int Flush();
    void Abort();
    void WaitThreadEnd();

    sceMpeg mpeg;
    ViBuf* vibuf = nullptr;
    int state = RUNNING;
    uint8_t* mMpegWork = nullptr;
    int mThreadDoneSema = -1;
    bool mWaitingForEnd = false;
    int mWidth = 0;
    int mHeight = 0;
    bool m_bSleep = false;
    bool mCreated = false;  // the decoder exists
    int streamEnds = 0;  // passes decoded to the stream's end
};

struct SpuStreamHeader {
    char id[4];
    uint32_t size, type, rate, ch, interSize, loopStart, loopEnd;
};
struct SpuStreamBody {
    char id[4];
    uint32_t size;
};
static_assert(sizeof(SpuStreamHeader) + sizeof(SpuStreamBody) == 40);

class AudioDec : public dmMovieBase {
public:
    enum { COLLECTING = 0, HEADER_DONE = 1, PLAYING = 2, STOPPED = 3 };
    static constexpr int kHeaderBytes = 40;
    static constexpr int kUnit = 1024;

    AudioDec(int ringBytes, int iopBytes);
    ~AudioDec();
    // The free room for the next packet (header still to complete included).
    int FreeBytes() const;
    void Put(const uint8_t* bytes, int length);
    void SendToIOP();
    bool isAudioOK(bool withAudio) const { return !withAudio || totalBytesSent >= static_cast<uint64_t>(iopBuffSize); }
    void Start();
    void Reset();

    int state = COLLECTING;
    SpuStreamHeader sshd = {};
    SpuStreamBody ssbd = {};
    int hdrCount = 0;
    uint8_t* data = nullptr;
    int put = 0;
    int count = 0;
    int size = 0;
    uint64_t totalBytes = 0;
    unsigned int iopBuff = 0;
    int iopBuffSize = 0;
    int iopLastPos = 0;
    int iopPausePos = 0;
    uint64_t totalBytesSent = 0;
    unsigned int iopZero = 0;
    uint8_t* m0_buf = nullptr;
};

class dmMoviePlayerPS2 : public dmMovieBase {
public:
    dmMoviePlayerPS2(char* path, bool withAudio, bool loop, void* data, _dmMovieFileFuncs* funcs);
    ~dmMoviePlayerPS2();
    int Play(int (*skip)(), void (*subtitle)(unsigned int));
    void Render(bVector3* c0, bVector3* c1, bVector3* c2, bVector3* c3, bVector3* t0, bVector3* t1, bVector3* t2,
                bVector3* t3);
    bool IsDone();
    int GetHeight();
    void ChangeInputVolume(int v);
    void ChangeMasterVolume(int v);
    static void copy2area(uint8_t* area0, int size0, uint8_t* area1, int size1, const uint8_t* from0, int len0,
                          const uint8_t* from1, int len1);
    static uintptr_t UncAddr(uintptr_t a) { return (a & 0x0FFFFFFFu) | 0x20000000u; }
    static uintptr_t DmaAddr(uintptr_t a) { return a & 0x0FFFFFFFu; }

    // The stream callbacks (they run inside demultiplexing).
    static int VideoCallback(sceMpeg* mp, sceMpegCbDataStr* str, void* data);
    static int PcmCallback(sceMpeg* mp, sceMpegCbDataStr* str, void* data);

    _dmMovieFileFuncs* mFuncs = nullptr;
    ReadBuf* mReadBuf = nullptr;
    VideoDec* mVideoDec = nullptr;
    AudioDec* mAudioDec = nullptr;
    VoBuf* mVoBuf = nullptr;
    bool mIsWithAudio = false;
    bFile* mInfile = nullptr;
    int mVideoDecTh = -1;
    bool mAborted = false;
    void (*mSubtitle)(unsigned int) = nullptr;
    bool mFirstFrame = false;
    int readrest = 0;
    int writerest = 0;
    bool isStarted = false;
    bool inputFull = false;
    uint8_t* mFileReadBlock = nullptr;
    bool mbReadQueued = false;
    bool mbLoop = false;
    int mReadUnitSize = 65536;
    int mFramesClock = 0;
    int mFramesRendered = 0;
    int mWidth = 0;   // the picture size read from the file
    int mHeight = 0;
    unsigned int mVBlankReference = 0;
    bool mEnding = false;   // the stream's end went to the decoder
    bool mStalled = false;
    bool mRefused = false;  // a ring refused a packet in the last demultiplexing  // the rest of this pass is in the ring and cannot be demultiplexed

private:
    void ReadCompleted();
    static void ReadCallback(bFile* file, intptr_t param);
    void SetImageTag(int index);
};

// Builds the GIF chain that uploads a picture (16 x 16 blocks of 1024 bytes)
// into video memory after the two screen buffers and draws it over the whole
// screen; returns its bytes. The chain refers to the picture in place.
int dmMovieBuildImagePacket(uint8_t* packet, int packetBytes, const uint8_t* picture, int width, int height,
                            int screenW, int screenH);

// The player the callbacks reach; the most recently constructed.
extern dmMoviePlayerPS2* g_moviePlayer;
