/*
 * Plays an MPEG-2 movie on the PlayStation 2: the file is read in units, split into video and
 * sound, decoded on a second thread and drawn as one textured sprite over the screen. Each call of
 * Play moves data one step, from an asynchronous read into the read ring and through the
 * demultiplexer, whose callbacks copy packets into the video ring or the sound ring. The decoder
 * thread turns the video ring into finished pictures, and Render shows the oldest of them and
 * releases it by the vertical blank count. A full stage holds back the one before it: a refused
 * packet stays in the read ring until a later Play. The callbacks and the thread find the player
 * through g_moviePlayer, so that must be set before the thread starts.
 */
#include "Global/tools/DunmarMoviePlayer/ps2/dmMoviePlayerPS2.h"
// The decoder thread and the main thread never run at once (see
// host/ee/eeThread.h), and every hand-over between them goes through the
// kernel, so their shared counters need no atomics.

#include <algorithm>
#include <cstring>

#include "bWare/inc/bFile.h"
#include "bWare/inc/bMemory.h"
#include "bWare/inc/bPrintf.h"
#include "host/dma/Dma.h"
#include "host/ee/ee.h"
#include "host/ee/eeKernel.h"
#include "host/ee/eeThread.h"
#include "host/gs/libgraph.h"
#include "host/iop/iopHeap.h"
#include "host/iop/sifrpc.h"
#include "host/iop/sound/libsdr.h"
#include "psx2/dadi/inc/DadiDevice.h"

// Set by the player's constructor and cleared by its destructor. The demultiplexer callbacks and
// the decoder thread's entry have no player argument and reach it through this pointer.
dmMoviePlayerPS2* g_moviePlayer = nullptr;

namespace {

constexpr int kMovieMemFlags = 48;
// Play queues a read only when a whole unit is free, so with four units another read can start
// while up to three are still waiting to be demultiplexed.
constexpr int kReadRingUnits = 4;
constexpr int kVideoRingBlocks = 128;
constexpr int kTimeStamps = 256;
constexpr int kPictures = 3;
constexpr int kAudioRingBytes = 49152;
constexpr int kIopRingBytes = 24576;
constexpr int kSilenceBytes = 2048;
constexpr int kDecoderStackBytes = 16384;
constexpr int kDecoderPriority = 50;
// A width or height read from the file header above this is taken as not being a size at all, and
// the constructor then uses the screen's size.
constexpr int kMaxHeaderSize = 1000;
// The sound processor's input area the silence block is copied over on stop.
constexpr unsigned int kSoundInputArea = 0x4000;
// The picture packet's start within its buffer (the status comes first).
constexpr int kPacketOffset = 64;

void* movieAlloc(size_t size) { return bMalloc(static_cast<int>(size), kMovieMemFlags); }

uint8_t* allocBytes(int bytes) { return static_cast<uint8_t*>(bMalloc(bytes, kMovieMemFlags)); }

} // namespace

// The extra arguments only select these overloads. Flags and name are not used, and every object
// comes from the same movie allocator.
void* dmMovieBase::operator new(size_t size, dmMovieMemFlags, const char*) { return movieAlloc(size); }
void* dmMovieBase::operator new[](size_t size, dmMovieMemFlags, const char*) { return movieAlloc(size); }
void dmMovieBase::operator delete(void* p) { bFree(p); }
void dmMovieBase::operator delete[](void* p) { bFree(p); }
// The language calls this form only when a constructor throws inside the matching placement new.
// An ordinary delete uses the single-argument one.
void dmMovieBase::operator delete(void* p, dmMovieMemFlags, const char*) { bFree(p); }
void dmMovieBase::operator delete[](void* p, dmMovieMemFlags, const char*) { bFree(p); }

// ---- BareFS ----

namespace BareFS {

namespace {
bool gInitialised = false;
}

// The functions of this table return 0 for success and 1 for failure, and the file operations fail
// until this one has run.
int mmlFileSystemInit()
{
    gInitialised = true;
    return 0;
}

int mmlFileSystemEnd()
{
    gInitialised = false;
    return 0;
}

// On failure *file is left untouched, so the caller has to go by the return value.
int mmlOpen(const char* name, const char* mode, void** file)
{
    if (!gInitialised || !name || !mode || !file)
        return 1;
    // The disc is read-only: a mode that writes cannot be had.
    bFile* f = mode[0] == 'r' ? bOpen(name) : nullptr;
    if (!f) {
        bPrintf("Did not open [%s]\n", name);
        return 1;
    }
    *file = f;
    return 0;
}

int mmlClose(void* file)
{
    if (!gInitialised || !file)
        return 1;
    bClose(static_cast<bFile*>(file));
    return 0;
}

int mmlSeek(void* file, int offset, int whence)
{
    if (!gInitialised || !file)
        return 1;
    bSeek(static_cast<bFile*>(file), offset, whence);
    return 0;
}

int mmlTell(void* file, int* position)
{
    if (!gInitialised || !file || !position)
        return 1;
    *position = static_cast<bFile*>(file)->Position;
    return 0;
}

// A short read still delivers its bytes but returns 1. With Size 1000, Position 900 and a request
// of 200 bytes, 100 are copied, *bytesRead becomes 100 and the result is 1. A position beyond the
// end gives 0 bytes, not a negative count.
int mmlRead(void* buffer, int size, int count, void* file, int* bytesRead)
{
    if (!gInitialised || !file || !buffer || size < 0 || count < 0)
        return 1;
    bFile* f = static_cast<bFile*>(file);
    // What the file still holds; a read never goes past its end.
    const int wanted = size * count;
    const int got = std::max(0, std::min(wanted, f->Size - f->Position));
    bRead(f, buffer, got);
    if (bytesRead)
        *bytesRead = got;
    return got == wanted ? 0 : 1;
}

// The entries are matched to the struct's fields by position. The player falls back to this table
// when its constructor is given none.
_dmMovieFileFuncs sFuncs = {mmlFileSystemInit, mmlFileSystemEnd, mmlOpen, mmlClose, mmlSeek, mmlTell, mmlRead};

} // namespace BareFS

// ---- ViBuf ----

ViBuf::ViBuf(int blocks, int timeStamps)
    : data(allocBytes(blocks * kBlockBytes)), n(blocks), buffSize(blocks * kBlockBytes),
      sema(CreateSema(1, 1)), ts(static_cast<TimeStamp*>(movieAlloc(sizeof(TimeStamp) * static_cast<size_t>(timeStamps)))),
      n_ts(timeStamps)
{
    std::memset(data, 0, static_cast<size_t>(buffSize));
    for (int i = 0; i < n_ts; ++i)
        ts[i] = TimeStamp{};
}

ViBuf::~ViBuf()
{
    DeleteSema(sema);
    bFree(ts);
    bFree(data);
}

// From dmaStart the ring holds dmaN blocks already handed to the decoder, then readBytes bytes not
// yet handed over; the rest is free. With n = 128, dmaN = 120 and one and a half blocks in
// readBytes, four and a half blocks are free.
int ViBuf::FreeBytes() const
{
    // Two blocks stay in reserve so that the writer never reaches the block
    // the decoder is reading.
    return std::max((n - 2 - dmaN) * kBlockBytes - readBytes, 0);
}

// The first byte after everything held, wrapped at the ring's end. With n = 128, dmaStart = 126,
// dmaN = 3 and readBytes = 100 this is byte 100 of block 1.
int ViBuf::WritePosition() const { return ((dmaStart + dmaN) * kBlockBytes + readBytes) % buffSize; }

// Offers the free space as two pieces: from the write position to the ring's end, then from the
// ring's start, the second being empty when nothing wraps. Nothing is reserved; the bytes count
// only after EndPut. AddDMA may run in between, because it moves bytes between the counters
// without moving the write position.
bool ViBuf::BeginPut(uint8_t** area0, int* size0, uint8_t** area1, int* size1)
{
    WaitSema(sema);
    const int free = FreeBytes();
    const int start = WritePosition();
    const int first = std::min(free, buffSize - start);
    *area0 = data + start;
    *size0 = first;
    *area1 = data;
    *size1 = free - first;
    SignalSema(sema);
    return free > 0;
}

// Commits bytes already copied into the areas BeginPut returned. Until then AddDMA cannot hand
// them to the decoder.
void ViBuf::EndPut(int size)
{
    WaitSema(sema);
    readBytes += size;
    totalBytes += static_cast<uint64_t>(size);
    SignalSema(sema);
}

// Runs on the decoder thread when the decoder asks for more input. It first takes back the blocks
// that were read, then hands over the whole blocks that have been written. Before Reset has set
// the input ring, isActive is false and nothing happens.
void ViBuf::AddDMA(sceMpeg* mp)
{
    WaitSema(sema);
    if (isActive) {
        // Blocks the decoder has read wholly since the last call are free again.
        const uint64_t read = sceMpegInputRead(mp);
        // Only whole blocks are given back. If the decoder has read 2.5 blocks and consumed stands
        // at 1, done is 1 and consumed becomes 2 blocks; the half-read block stays reserved.
        const int done = static_cast<int>((read - consumed) / kBlockBytes);
        consumed += static_cast<uint64_t>(done) * kBlockBytes;
        dmaStart = (dmaStart + done) % n;
        dmaN -= done;
        const int whole = readBytes / kBlockBytes;
        if (whole > 0) {
            sceMpegInputAdd(mp, whole * kBlockBytes);
            dmaN += whole;
            readBytes -= whole * kBlockBytes;
        }
    }
    SignalSema(sema);
}

// AddDMA hands over whole blocks only, so without this padding the last part of a stream would
// wait in readBytes for data that never comes.
void ViBuf::Flush()
{
    WaitSema(sema);
    const int partial = readBytes % kBlockBytes;
    if (partial) {
        // The rest of the block is handed over too: clear it, so that the
        // decoder finds nothing of an earlier pass there.
        const int start = WritePosition();
        // This cannot run past the buffer: the padding ends exactly on a block boundary, and the
        // ring is a whole number of blocks.
        std::memset(data + start, 0, static_cast<size_t>(kBlockBytes - partial));
        readBytes += kBlockBytes - partial;
    }
    SignalSema(sema);
}

// Empties the ring and its time stamps and gives the decoder the ring's memory. The decoder thread
// calls it once, before it decodes; setting isActive is what lets AddDMA work from then on.
void ViBuf::Reset(sceMpeg* mp)
{
    WaitSema(sema);
    dmaStart = dmaN = readBytes = 0;
    totalBytes = consumed = 0;
    count_ts = wt_ts = 0;
    for (int i = 0; i < n_ts; ++i)
        ts[i] = TimeStamp{};
    sceMpegInputRing(mp, data, buffSize);
    isActive = true;
    SignalSema(sema);
}

// Remembers which bytes of the ring a packet's time stamps belong to. The table is itself a ring:
// wt_ts is the next slot to write, and the oldest entry lies count_ts slots before it, so with 256
// slots, wt_ts = 2 and count_ts = 5 the oldest is slot 253. A packet with neither stamp adds no
// entry, and neither does one that finds the table full.
void ViBuf::PutTs(int64_t pts, int64_t dts, int pos, int len)
{
    if (pts < 0 && dts < 0)
        return;
    WaitSema(sema);
    // Older entries the new range overlaps give up that part.
    for (int i = 0; i < count_ts; ++i) {
        TimeStamp& e = ts[(wt_ts - count_ts + i + n_ts) % n_ts];
        const int end = e.pos + e.len;
        // An entry covering 100 to 300 met by a new range at 200 keeps 100 to 200. Met at 100 it
        // shrinks to nothing, and the loop below drops it once it is the oldest.
        if (e.len > 0 && pos >= e.pos && pos < end)
            e.len = pos - e.pos;
    }
    while (count_ts > 0 && ts[(wt_ts - count_ts + n_ts) % n_ts].len <= 0)
        --count_ts;
    if (count_ts < n_ts) {
        ts[wt_ts] = TimeStamp{pts, dts, pos, len};
        wt_ts = (wt_ts + 1) % n_ts;
        ++count_ts;
    }
    SignalSema(sema);
}

// Finds the stamps for the place in the ring the decoder is reading. Both results stay -1 when the
// table is empty; when no entry covers the place, the newest one is used.
void ViBuf::GetTs(sceMpeg* mp, int64_t* pts, int64_t* dts)
{
    *pts = *dts = -1;
    WaitSema(sema);
    const int position = static_cast<int>(sceMpegInputRead(mp) % static_cast<uint64_t>(buffSize));
    for (int i = 0; i < count_ts; ++i) {
        TimeStamp& e = ts[(wt_ts - count_ts + i + n_ts) % n_ts];
        // The distance from the entry's start, counted forwards round the ring. With a ring of
        // 1000 bytes, position 20 and an entry at 980 it is 40, so an entry of 64 bytes still
        // matches across the wrap.
        const int offset = (position - e.pos + buffSize) % buffSize;
        if (offset < e.len || i == count_ts - 1) {
            *pts = e.pts;
            *dts = e.dts;
            e.pts = e.dts = -1;
            --count_ts;
            break;
        }
    }
    SignalSema(sema);
}

// ---- VoBuf ----

VoBuf::VoBuf(int pictures, int width, int height) : size(pictures)
{
    // A picture larger than the packet can show is never decoded, so no
    // buffer holds more than that.
    const int macroblocks = std::min((width / 16) * (height / 16), kMaxMacroblocks);
    // A macroblock is 16 by 16 pixels of 4 bytes, which is 1024 bytes. A 640 by 448 picture has 40
    // * 28 = 1120 of them. The minimum of one keeps the allocation from being empty for a picture
    // smaller than a macroblock.
    pictureBytes = std::max(macroblocks, 1) * 1024;
    for (int i = 0; i < size; ++i) {
        data[i] = allocBytes(pictureBytes);
        std::memset(data[i], 0, static_cast<size_t>(pictureBytes));
        tag[i].packet = allocBytes(kPacketBytes);
        std::memset(tag[i].packet, 0, kPacketBytes);
    }
}

VoBuf::~VoBuf()
{
    for (int i = 0; i < size; ++i) {
        bFree(data[i]);
        bFree(tag[i].packet);
    }
}

// Publishes the picture just decoded into the write slot. The decoder thread raises count while
// the main thread lowers it in Release, so both change it with interrupts off, and turn them on
// again only if they were on before.
void VoBuf::MarkReady()
{
    const int state = DIntr();
    tag[write].status() = 2;
    ++count;
    write = (write + 1) % size;
    if (state)
        EIntr();
}

// Gives the oldest picture's buffer back to the decoder. The caller must know that count is above
// zero; Render calls it only with two or more pictures held.
void VoBuf::Release()
{
    const int state = DIntr();
    tag[read].status() = 0;
    --count;
    read = (read + 1) % size;
    if (state)
        EIntr();
}

void VoBuf::Reset()
{
    write = read = count = 0;
    for (int i = 0; i < size; ++i)
        tag[i].status() = 0;
}

// ---- ReadBuf ----

ReadBuf::ReadBuf(int bytes) : data(allocBytes(bytes)), size(bytes) {}

ReadBuf::~ReadBuf() { bFree(data); }

// The caller must make sure that length fits into the free space, since nothing is clipped here.
// With size 100, put 90 and length 30, ten bytes go to the end, twenty to the start, and put
// becomes 20.
void ReadBuf::Put(const uint8_t* bytes, int length)
{
    const int first = std::min(length, size - put);
    std::memcpy(data + put, bytes, static_cast<size_t>(first));
    std::memcpy(data, bytes + first, static_cast<size_t>(length - first));
    put = (put + length) % size;
    count += length;
}

// ---- VideoDec ----

namespace {

int NoDataCallback(sceMpeg* mp, sceMpegCbData*, void* data)
{
    static_cast<ViBuf*>(data)->AddDMA(mp);
    return 1;
}

int TimeStampCallback(sceMpeg* mp, sceMpegCbData* cb, void* data)
{
    static_cast<ViBuf*>(data)->GetTs(mp, &cb->pts, &cb->dts);
    return 1;
}

int ErrorCallback(sceMpeg*, sceMpegCbData*, void*)
{
    bPrintf("PSX2_Mpeg: Error: damaged picture\n");
    return 1;
}

} // namespace

// The work area is four and a half bytes per pixel plus a fixed part: 640 by 448 gives 1290240 +
// 10240 = 1300480 bytes. The product is taken before the division so that no half byte per pixel
// is lost.
VideoDec::VideoDec(int width, int height, int ringBlocks, int timeStamps) : mWidth(width), mHeight(height)
{
    const int workBytes = width * height * 9 / 2 + 10240;
    mMpegWork = allocBytes(workBytes);
    vibuf = new (dmMOVIEMEM_FLAG_DEFAULT_ALIGNMENT, "ViBuf") ViBuf(ringBlocks, timeStamps);
    mCreated = sceMpegCreate(&mpeg, mMpegWork, workBytes) == 0;
    if (mCreated) {
        sceMpegAddCallback(&mpeg, sceMpegCbError, ErrorCallback, nullptr);
        sceMpegAddCallback(&mpeg, sceMpegCbNodata, NoDataCallback, vibuf);
        sceMpegAddCallback(&mpeg, sceMpegCbTimeStamp, TimeStampCallback, vibuf);
    } else {
        // With this state the thread skips decoding, WaitThreadEnd returns at once and Play stops
        // before it touches the decoder.
        state = FINISHED;
    }
}

// The decoder is deleted before the video ring and the work area it was given are freed. The
// semaphore exists only if WaitThreadEnd really had to wait.
VideoDec::~VideoDec()
{
    if (mCreated)
        sceMpegDelete(&mpeg);
    delete vibuf;
    bFree(mMpegWork);
    if (mThreadDoneSema >= 0)
        DeleteSema(mThreadDoneSema);
}

// The decoder thread's entry. It resets both rings itself before decoding, so the player's picture
// buffers must exist before the thread is started. FINISHED is set before the signal, as the
// waiting side goes on to delete this object.
void VideoDec::Main(void* self)
{
    VideoDec* dec = static_cast<VideoDec*>(self);
    dmMoviePlayerPS2* player = g_moviePlayer;
    if (dec->state != FINISHED) {
        dec->state = RUNNING;
        dec->vibuf->Reset(&dec->mpeg);
        player->mVoBuf->Reset();
        dec->Decode(player->mVoBuf);
    }
    dec->state = FINISHED;
    if (dec->mWaitingForEnd)
        SignalSema(dec->mThreadDoneSema);
}

// The inner loop decodes one pass of the stream up to its end code; the outer loop resets the
// decoder for the next pass. The thread therefore stays alive at a normal end, and leaves only on
// an abort or a failed picture.
void VideoDec::Decode(VoBuf* pictures)
{
    const int macroblocks = std::min((mWidth / 16) * (mHeight / 16), VoBuf::kMaxMacroblocks);
    while (state != ABORT) {
        bool failed = false;
        while (!sceMpegIsEnd(&mpeg) && state != ABORT) {
            // m_bSleep tells Play and the destructor that the thread needs waking. Play wakes it
            // on each call whether or not a picture was released, so the condition is tested again
            // after every sleep.
            while (pictures->IsFull() && state != ABORT) {
                m_bSleep = true;
                SleepThread();
                m_bSleep = false;
            }
            if (state == ABORT)
                break;
            // A negative result is also what an abort or the stream's end may give, so it counts
            // as damage only when neither of them holds.
            if (sceMpegGetPicture(&mpeg, pictures->WriteBuffer(), macroblocks) < 0) {
                failed = !sceMpegIsEnd(&mpeg) && state != ABORT;
                break;
            }
            // A stream whose pictures are not the size its header gave would
            // not fit the buffers and packets made for it.
            if (mpeg.width != mWidth || mpeg.height != mHeight) {
                failed = true;
                break;
            }
            if (mpeg.frameCount == 1)
                bPrintf("mp->width: %d height: %d\n", mpeg.width, mpeg.height);
            // The time in milliseconds at 29.97 pictures a second: picture 31 gives 30 * 33.3667,
            // passed on as 1001. The call comes from the decoder thread, when the picture is
            // decoded and not when it is shown.
            if (g_moviePlayer && g_moviePlayer->mSubtitle)
                g_moviePlayer->mSubtitle(static_cast<unsigned int>(static_cast<double>(mpeg.frameCount - 1) * 33.3667));
            pictures->MarkReady();
        }
        // A damaged stream ends the movie; its end starts the next pass.
        if (failed)
            return;
        if (sceMpegIsEnd(&mpeg))
            ++streamEnds;
        sceMpegReset(&mpeg);
    }
}

// Ends a pass: the MPEG sequence end code goes in first and the padding after it, so that the
// block holding the code becomes whole and can reach the decoder. The code is copied through
// copy2area because the ring may wrap within its four bytes.
int VideoDec::Flush()
{
    uint8_t* a0;
    uint8_t* a1;
    int s0, s1;
    if (vibuf->BeginPut(&a0, &s0, &a1, &s1) && s0 + s1 >= 4) {
        static const uint8_t kSequenceEnd[4] = {0x00, 0x00, 0x01, 0xB7};
        dmMoviePlayerPS2::copy2area(a0, s0, a1, s1, kSequenceEnd, 4, nullptr, 0);
        vibuf->EndPut(4);
    }
    vibuf->Flush();
    return 1;
}

// FINISHED must not be overwritten: the thread has then left its loop, and WaitThreadEnd would
// wait for a signal that was already passed by.
void VideoDec::Abort()
{
    if (state != FINISHED) {
        state = ABORT;
        if (mCreated)
            sceMpegGetPictureAbort(&mpeg);
    }
}

// The caller must first abort the decoder and wake the thread if it sleeps; otherwise this blocks
// for good.
void VideoDec::WaitThreadEnd()
{
    if (state == FINISHED)
        return;
    // The semaphore has to exist before mWaitingForEnd is set, because the thread signals it as
    // soon as it sees the flag.
    mThreadDoneSema = CreateSema(0, 1);
    mWaitingForEnd = true;
    WaitSema(mThreadDoneSema);
}

// ---- AudioDec ----

AudioDec::AudioDec(int ringBytes, int iopBytes)
    : data(allocBytes(ringBytes)), size(ringBytes), iopBuffSize(iopBytes), m0_buf(allocBytes(kSilenceBytes))
{
    std::memset(m0_buf, 0, kSilenceBytes);
    iopBuff = sceSifAllocIopHeap(iopBytes);
    iopZero = sceSifAllocIopHeap(kSilenceBytes);
    if (!iopBuff || !iopZero) {
        bPrintf("movie player: Cannot allocate IOP memory\n");
        return;
    }
    sceSifDmaData zero = {m0_buf, iopZero, kSilenceBytes, 0};
    const unsigned int id = sceSifSetDma(&zero, 1);
    while (sceSifDmaStat(id) >= 0) {
    }
    for (int core = 0; core < 2; ++core) {
        sceSdRemote(1, SD_REMOTE_SET_PARAM, SD_PARAM_MVOLL | core, 16383);
        sceSdRemote(1, SD_REMOTE_SET_PARAM, SD_PARAM_MVOLR | core, 16383);
    }
}

AudioDec::~AudioDec()
{
    if (iopBuff)
        sceSifFreeIopHeap(iopBuff);
    if (iopZero)
        sceSifFreeIopHeap(iopZero);
    for (int core = 0; core < 2; ++core) {
        sceSdRemote(1, SD_REMOTE_SET_PARAM, SD_PARAM_MVOLL | core, 16383);
        sceSdRemote(1, SD_REMOTE_SET_PARAM, SD_PARAM_MVOLR | core, 16383);
    }
    bFree(m0_buf);
    bFree(data);
}

// While the header is being collected, its missing bytes go into sshd and ssbd and not into the
// ring, so they count as extra room.
int AudioDec::FreeBytes() const { return (state == COLLECTING ? kHeaderBytes - hdrCount : 0) + size - count; }

void AudioDec::Put(const uint8_t* bytes, int length)
{
    // The header may be cut at any byte by the packets that carry it. The part collected so far is
    // laid out flat, the new bytes are added at hdrCount, and both structures are copied back.
    // What follows the header in the same packet goes on into the ring below.
    if (state == COLLECTING) {
        const int take = std::min(length, kHeaderBytes - hdrCount);
        uint8_t header[kHeaderBytes];
        std::memcpy(header, &sshd, sizeof sshd);
        std::memcpy(header + sizeof sshd, &ssbd, sizeof ssbd);
        std::memcpy(header + hdrCount, bytes, static_cast<size_t>(take));
        std::memcpy(&sshd, header, sizeof sshd);
        std::memcpy(&ssbd, header + sizeof sshd, sizeof ssbd);
        hdrCount += take;
        bytes += take;
        length -= take;
        if (hdrCount == kHeaderBytes)
            state = HEADER_DONE;
    }
    const int first = std::min(length, size - put);
    std::memcpy(data + put, bytes, static_cast<size_t>(first));
    std::memcpy(data, bytes + first, static_cast<size_t>(length - first));
    put = (put + length) % size;
    count += length;
    totalBytes += static_cast<uint64_t>(length);
}

void AudioDec::SendToIOP()
{
    if (!iopBuff || (state != HEADER_DONE && state != PLAYING))
        return;
    int room;
    if (state == HEADER_DONE) {
        // Pre-roll: the I/O processor's ring once from its start.
        room = iopBuffSize - iopLastPos;
    } else {
        const int playing = sceSdRemote(1, SD_REMOTE_BLOCK_TRANS_STATUS, 0, 0);
        // The room from the last byte sent up to one unit short of the play position, rounded down
        // to whole units. Were kUnit 1024, playing at 10000 with iopLastPos 2048 in a ring of
        // 24576 would leave 6928, rounded to 6144. Adding the ring size twice keeps the dividend
        // from going negative.
        const int safe = ((playing - kUnit - iopLastPos + 2 * iopBuffSize) % iopBuffSize) / kUnit * kUnit;
        room = safe;
    }
    const int amount = std::min(room, count / kUnit * kUnit);
    if (amount < kUnit)
        return;
    // Up to three pieces: either ring may wrap.
    sceSifDmaData pieces[3];
    int nPieces = 0;
    int from = (put - count + size) % size;
    int to = iopLastPos;
    // With the source 1024 bytes and the target 2048 bytes before their ends, 4096 bytes go as
    // 1024, 1024 and 2048: the first piece ends at the source's wrap, the second at the target's.
    for (int left = amount; left > 0 && nPieces < 3;) {
        const int piece = std::min({left, size - from, iopBuffSize - to});
        pieces[nPieces++] = {data + from, iopBuff + static_cast<unsigned int>(to), static_cast<unsigned int>(piece), 0};
        from = (from + piece) % size;
        to = (to + piece) % iopBuffSize;
        left -= piece;
    }
    const unsigned int id = sceSifSetDma(pieces, nPieces);
    // Wait for the transfer before count drops, since Put may then overwrite those bytes. A zero
    // id means that no transfer was queued, so there is nothing to wait for.
    while (id && sceSifDmaStat(id) >= 0) {
    }
    count -= amount;
    totalBytesSent += static_cast<uint64_t>(amount);
    iopLastPos = (iopLastPos + amount) % iopBuffSize;
}

// Turns the block input's volume back up and starts looping over the I/O processor's ring. From
// PLAYING on, SendToIOP follows the play position when it works out its room.
void AudioDec::Start()
{
    if (!iopBuff)
        return;
    sceSdRemote(1, SD_REMOTE_SET_PARAM, SD_PARAM_AVOLL, 32767);
    sceSdRemote(1, SD_REMOTE_SET_PARAM, SD_PARAM_AVOLR, 32767);
    sceSdRemote(1, SD_REMOTE_BLOCK_TRANS, 0, SD_TRANS_MODE_WRITE | SD_BLOCK_LOOP, iopBuff, iopBuffSize,
                iopBuff + static_cast<unsigned int>(iopPausePos));
    state = PLAYING;
}

// Mutes the input before stopping the transfer, then empties both rings' counters. While the state
// is STOPPED, PcmCallback drops packets; COLLECTING at the end means that the next bytes are read
// as a new header.
void AudioDec::Reset()
{
    state = STOPPED;
    sceSdRemote(1, SD_REMOTE_SET_PARAM, SD_PARAM_AVOLL, 0);
    sceSdRemote(1, SD_REMOTE_SET_PARAM, SD_PARAM_AVOLR, 0);
    iopPausePos = sceSdRemote(1, SD_REMOTE_BLOCK_TRANS, 0, SD_TRANS_MODE_STOP, 0, 0, 0);
    if (iopZero)
        sceSdRemote(1, SD_REMOTE_VOICE_TRANS, 0, 0, iopZero, kSoundInputArea, kSilenceBytes);
    hdrCount = put = count = 0;
    totalBytes = totalBytesSent = 0;
    iopLastPos = 0;
    state = COLLECTING;
}

// ---- dmMoviePlayerPS2 ----

dmMoviePlayerPS2::dmMoviePlayerPS2(char* path, bool withAudio, bool loop, void*, _dmMovieFileFuncs* funcs)
    : mFuncs(funcs ? funcs : &BareFS::sFuncs), mIsWithAudio(withAudio), mbLoop(loop)
{
    g_moviePlayer = this;
    // Play, IsDone and Render test mInfile first, so a player whose file did not open draws
    // nothing and counts as done.
    mInfile = path ? bOpen(path) : nullptr;
    if (!mInfile) {
        bPrintf("PSX2_Mpeg: Error: Can't open file %s\n", path ? path : "");
        return;
    }
    mFileReadBlock = allocBytes(mReadUnitSize);
    uint8_t header[64] = {};
    if (bFileSize(mInfile) >= static_cast<int>(sizeof header)) {
        bRead(mInfile, header, sizeof header);
        // The size is stored as two 12-bit numbers across three bytes. The bytes 0x28, 0x01, 0xC0
        // give 40 * 16 + 0 = 640 and 1 * 256 + 192 = 448.
        mWidth = header[55] * 16 + header[56] / 16;
        mHeight = (header[56] % 16) * 256 + header[57];
    }
    if (mWidth <= 0 || mWidth > kMaxHeaderSize || mHeight <= 0 || mHeight > kMaxHeaderSize) {
        mWidth = DadiDevice::resX;
        mHeight = DadiDevice::resY;
    }
    // The header bytes belong to the stream as well, so reading starts again from the beginning.
    bSeek(mInfile, 0, 0);

    mReadBuf = new (dmMOVIEMEM_FLAG_DEFAULT_ALIGNMENT, "ReadBuf") ReadBuf(kReadRingUnits * mReadUnitSize);
    mVoBuf = new (dmMOVIEMEM_FLAG_DEFAULT_ALIGNMENT, "VoBuf") VoBuf(kPictures, mWidth, mHeight);
    sceMpegInit();
    mVideoDec = new (dmMOVIEMEM_FLAG_DEFAULT_ALIGNMENT, "VideoDec") VideoDec(mWidth, mHeight, kVideoRingBlocks, kTimeStamps);
    sceSdRemoteInit();
    mAudioDec = new (dmMOVIEMEM_FLAG_DEFAULT_ALIGNMENT, "AudioDec") AudioDec(kAudioRingBytes, kIopRingBytes);

    if (mVideoDec->mCreated) {
        sceMpegAddStrCallback(&mVideoDec->mpeg, sceMpegStrM2V, 0, VideoCallback, mReadBuf);
        if (mIsWithAudio)
            sceMpegAddStrCallback(&mVideoDec->mpeg, sceMpegStrPCM, 0, PcmCallback, mReadBuf);
    }

    ThreadParam param;
    param.entry = VideoDec::Main;
    param.stackSize = kDecoderStackBytes;
    param.initPriority = kDecoderPriority;
    mVideoDecTh = CreateThread(&param);
    // The thread may run from here on, and it uses g_moviePlayer, the picture buffers and the
    // decoder, all of which are set up above.
    StartThread(mVideoDecTh, mVideoDec);
    mFirstFrame = true;
}

// The order matters: the decoder is told to stop, given an end code, woken if it sleeps and waited
// for, and only then are the thread and the buffers it used removed.
dmMoviePlayerPS2::~dmMoviePlayerPS2()
{
    if (mVideoDec) {
        if (mVideoDec->state != VideoDec::FINISHED)
            mVideoDec->Abort();
        mVideoDec->Flush();
    }
    if (mAudioDec && mIsWithAudio)
        mAudioDec->Reset();
    if (mVideoDec) {
        if (mVideoDec->m_bSleep)
            WakeupThread(mVideoDecTh);
        mVideoDec->WaitThreadEnd();
        TerminateThread(mVideoDecTh);
        DeleteThread(mVideoDecTh);
    }
    if (mInfile) {
        // A queued read still writes to mFileReadBlock and then calls back into this player, so it
        // has to finish before either is freed.
        while (mbReadQueued && !bIsAsyncDone(mInfile)) {
        }
        bClose(mInfile);
    }
    delete mAudioDec;
    delete mVideoDec;
    delete mVoBuf;
    delete mReadBuf;
    bFree(mFileReadBlock);
    // Another player may have been created meanwhile; its pointer must stay.
    if (g_moviePlayer == this)
        g_moviePlayer = nullptr;
}

void dmMoviePlayerPS2::copy2area(uint8_t* area0, int size0, uint8_t* area1, int size1, const uint8_t* from0,
                                 int len0, const uint8_t* from1, int len1)
{
    // Source and destination may each be in two pieces.
    int done = 0;
    // The running count spans both source pieces. With size0 = 3, len0 = 2 and len1 = 4, area0
    // gets both bytes of from0 and one of from1, and area1 the other three. Bytes that fit neither
    // area are dropped, so callers check the room first.
    auto put = [&](const uint8_t* from, int len) {
        for (int i = 0; i < len; ++i, ++done) {
            if (done < size0)
                area0[done] = from[i];
            else if (done - size0 < size1)
                area1[done - size0] = from[i];
        }
    };
    put(from0, len0);
    if (from1)
        put(from1, len1);
}

namespace {

// The packet's bytes in the read ring, as one or two pieces.
void ringPieces(const ReadBuf* ring, const sceMpegCbDataStr* str, int skip, const uint8_t** p0, int* l0,
                const uint8_t** p1, int* l1)
{
    // The skipped bytes may themselves cross the ring's end: in a ring of 1000, a packet at 998
    // with 4 bytes skipped starts at 2.
    const int start = static_cast<int>((str->data - ring->data + skip) % ring->size);
    const int length = str->len - skip;
    *p0 = ring->data + start;
    *l0 = std::min(length, ring->size - start);
    *p1 = ring->data;
    *l1 = length - *l0;
}

bool packetInRing(const ReadBuf* ring, const sceMpegCbDataStr* str)
{
    return str->data >= ring->data && str->data < ring->data + ring->size && str->len >= 0 && str->len <= ring->count;
}

} // namespace

// Returning 1 means the packet is dealt with, even if it was ignored; returning 0 leaves it in the
// read ring for a later Play. mRefused tells Play that a full ring, and not a damaged stream, held
// it up.
int dmMoviePlayerPS2::VideoCallback(sceMpeg*, sceMpegCbDataStr* str, void* data)
{
    ReadBuf* ring = static_cast<ReadBuf*>(data);
    dmMoviePlayerPS2* self = g_moviePlayer;
    if (!self || !packetInRing(ring, str))
        return 1;
    ViBuf* vi = self->mVideoDec->vibuf;
    // FreeBytes can never reach more than this, so a larger packet would be refused on every call.
    // It is dropped instead.
    if (str->len > (vi->n - 2) * ViBuf::kBlockBytes)
        return 1;
    uint8_t* a0;
    uint8_t* a1;
    int s0, s1;
    if (!vi->BeginPut(&a0, &s0, &a1, &s1) || s0 + s1 < str->len) {
        self->mRefused = true;
        return 0;
    }
    const uint8_t* p0;
    const uint8_t* p1;
    int l0, l1;
    ringPieces(ring, str, 0, &p0, &l0, &p1, &l1);
    copy2area(a0, s0, a1, s1, p0, l0, p1, l1);
    // This comes before EndPut for two reasons: EndPut moves the write position, and the decoder
    // must not get the bytes before their time stamps are known.
    vi->PutTs(str->pts, str->dts, vi->WritePosition(), str->len);
    vi->EndPut(str->len);
    return 1;
}

// Passes on the sound without its 4-byte sub-header. A packet that wraps in the read ring goes to
// Put in two pieces, which also works in the middle of the sound header.
int dmMoviePlayerPS2::PcmCallback(sceMpeg*, sceMpegCbDataStr* str, void* data)
{
    ReadBuf* ring = static_cast<ReadBuf*>(data);
    dmMoviePlayerPS2* self = g_moviePlayer;
    // A packet shorter than its sub-header carries no sound.
    if (!self || !packetInRing(ring, str) || str->len <= 4)
        return 1;
    AudioDec* audio = self->mAudioDec;
    // A packet larger than the whole ring never fits: a damaged length.
    if (audio->state == AudioDec::STOPPED || str->len - 4 > audio->size)
        return 1;
    if (audio->FreeBytes() < str->len - 4) {
        self->mRefused = true;
        return 0;
    }
    const uint8_t* p0;
    const uint8_t* p1;
    int l0, l1;
    ringPieces(ring, str, 4, &p0, &l0, &p1, &l1);
    audio->Put(p0, l0);
    if (l1 > 0)
        audio->Put(p1, l1);
    return 1;
}

void dmMoviePlayerPS2::ReadCallback(bFile*, intptr_t param) { reinterpret_cast<dmMoviePlayerPS2*>(param)->ReadCompleted(); }

// Works out the length again from readrest, which matches the request because readrest stays
// unchanged while a read is queued. The block is copied out before mbReadQueued is cleared, as
// Play may then reuse it.
void dmMoviePlayerPS2::ReadCompleted()
{
    const int length = std::min(mReadUnitSize, readrest);
    // The room was checked when the read was queued.
    mReadBuf->Put(mFileReadBlock, std::min(length, mReadBuf->Free()));
    readrest -= length;
    inputFull = false;
    mbReadQueued = false;
}

// Does one step of the work and is meant to be called again and again. It returns 0 on each path,
// so the end of the movie has to be taken from IsDone. A non-zero result from skip aborts the
// movie.
int dmMoviePlayerPS2::Play(int (*skip)(), void (*subtitle)(unsigned int))
{
    if (!mInfile || !mVideoDec)
        return 0;
    mSubtitle = subtitle;
    if (mVideoDec->m_bSleep)
        WakeupThread(mVideoDecTh);
    if (mFirstFrame) {
        // readrest counts the bytes still to be read from the file, writerest those still to be
        // demultiplexed in this pass. Reading runs ahead, so readrest can already belong to the
        // next pass.
        readrest = writerest = bFileSize(mInfile);
        mFramesClock = mFramesRendered = 0;
        inputFull = isStarted = mFirstFrame = false;
    }
    // No rewind while a read is queued, because ReadCompleted would subtract the old read from the
    // new pass's count.
    if (readrest < 1 && mbLoop && !mAborted && !mbReadQueued) {
        bSeek(mInfile, 0, 0);
        readrest = bFileSize(mInfile);
    }
    if ((writerest < 5 || mStalled) && !mEnding) {
        // What is left of the pass (the stream's end code, or a damaged
        // tail) leaves the ring.
        mReadBuf->Consume(std::min(mReadBuf->count, std::max(writerest, 0)));
        mStalled = false;
        mVideoDec->Flush();
        if (mbLoop && !mAborted) {
            writerest = bFileSize(mInfile);
            // Render pauses until playback starts again below with a fresh vertical blank
            // reference.
            isStarted = false;
        } else {
            // The pictures still in the rings play out: the end code tells
            // the decoder nothing follows.
            mEnding = true;
            writerest = 0;
        }
    }
    if (writerest == 0 || mVideoDec->state == VideoDec::FINISHED)
        return 0;
    if (skip && skip()) {
        mVideoDec->Abort();
        mAborted = true;
    }
    // Reading.
    if (!mbReadQueued && readrest > 0 && mReadBuf->Free() >= mReadUnitSize) {
        // Set before the read is queued: the callback clears it, and if that came first the flag
        // would stay set and stop all reading.
        mbReadQueued = true;
        bReadAsync(mInfile, mFileReadBlock, std::min(mReadUnitSize, readrest), ReadCallback,
                   reinterpret_cast<intptr_t>(this));
    } else if (readrest <= 0 || mReadBuf->Free() < mReadUnitSize) {
        inputFull = true;
    }
    // Demultiplexing, never beyond this pass's end: a looping movie's next
    // pass may already follow in the ring.
    if (mReadBuf->count > 0) {
        const int size = std::min(mReadBuf->count, writerest);
        // Cleared before the demultiplexer runs, since its callbacks set it during the call.
        mRefused = false;
        const int used = sceMpegDemuxPssRing(&mVideoDec->mpeg, mReadBuf->data + mReadBuf->ReadPosition(), size,
                                             mReadBuf->data, mReadBuf->size);
        mReadBuf->Consume(used);
        writerest -= used;
        // Nothing taken though the whole rest of the pass is here and no
        // ring refused a packet: a damaged or cut tail that never completes.
        mStalled = used == 0 && size == writerest && !mRefused;
    }
    mAudioDec->SendToIOP();
    // Normally playback waits for a full set of pictures and enough sound. inputFull also starts
    // it, because a short file or a full read ring may never bring more.
    if (!isStarted && (inputFull || (mVoBuf->IsFull() && mAudioDec->isAudioOK(mIsWithAudio)))) {
        if (mIsWithAudio)
            mAudioDec->Start();
        // Wait for an even count, so that Render's first frame step comes one field after the
        // start and the later ones every two fields.
        while (eeGetVBlankCount() & 1)
            sceGsSyncV(0);
        mVBlankReference = eeGetVBlankCount();
        isStarted = true;
    }
    return 0;
}

// A finished thread covers an abort or a decoding failure. A normal end leaves the thread alive,
// so there the test is on the end code and the pictures left. Render never releases the last
// picture, hence a count of one and not zero.
bool dmMoviePlayerPS2::IsDone()
{
    if (!mInfile || !mVideoDec)
        return true;
    if (mVideoDec->state == VideoDec::FINISHED)
        return !mbLoop || mAborted || !mVideoDec->mCreated;
    if (mbLoop && !mAborted)
        return false;
    // Played out: the decoder reached the end and the last picture is up.
    return mEnding && mVideoDec->streamEnds > 0 && mVoBuf->count <= 1;
}

int dmMoviePlayerPS2::GetHeight() { return mVideoDec ? mVideoDec->mpeg.height : 0; }

// Start and Reset write the same two parameters, so a volume set before playback starts is
// replaced.
void dmMoviePlayerPS2::ChangeInputVolume(int v)
{
    sceSdRemote(1, SD_REMOTE_SET_PARAM, SD_PARAM_AVOLL, v);
    sceSdRemote(1, SD_REMOTE_SET_PARAM, SD_PARAM_AVOLR, v);
}

void dmMoviePlayerPS2::ChangeMasterVolume(int v)
{
    for (int core = 0; core < 2; ++core) {
        sceSdRemote(1, SD_REMOTE_SET_PARAM, SD_PARAM_MVOLL | core, v);
        sceSdRemote(1, SD_REMOTE_SET_PARAM, SD_PARAM_MVOLR | core, v);
    }
}

namespace {

// Appends quadwords of two 64-bit words each. put does not check the end, so room has to be asked
// first.
struct PacketWriter {
    uint64_t* q;
    uint64_t* end;
    bool room(int quadwords) const { return q + 2 * quadwords <= end; }
    void put(uint64_t low, uint64_t high)
    {
        q[0] = low;
        q[1] = high;
        q += 2;
    }
};

// The GS's fixed-point coordinates: four fraction bits.
uint64_t xy(int x, int y) { return static_cast<uint64_t>(x) | static_cast<uint64_t>(y) << 16; }

} // namespace

// Builds one DMA chain that uploads the picture macroblock by macroblock and then draws it, and
// returns the bytes used. The pixels are referenced and not copied, so they are read from the
// picture buffer when the chain runs.
int dmMovieBuildImagePacket(uint8_t* packet, int packetBytes, const uint8_t* picture, int width, int height,
                            int screenW, int screenH)
{
    // Right after the two screen buffers, in 64-word units.
    const uint32_t tbp = static_cast<uint32_t>(((screenW + 63) / 64 * 64) * ((screenH + 31) / 32 * 32) * 2 / 64);
    // For a 640 by 448 screen tbp is 640 * 448 * 2 / 64 = 8960 and tbw is 10.
    const uint32_t tbw = static_cast<uint32_t>(std::max(screenW / 64, 1));
    const int zPage = screenH > 448 ? DEPTH_BUFFER_PAGE_PAL : DEPTH_BUFFER_PAGE_NTSC;
    PacketWriter w{reinterpret_cast<uint64_t*>(packet), reinterpret_cast<uint64_t*>(packet + packetBytes)};
    const int blocksWide = width / 16, blocks = blocksWide * (height / 16);

    w.put(dmaTag(DMA_TAG_CNT, 3, 0), 0);
    w.put(gsGifTagAD(2, false), GS_AD);
    w.put(gsBitbltbuf(0, 0, GS_PSMCT32, tbp, tbw, GS_PSMCT32), GS_BITBLTBUF);
    w.put(gsTrxreg(16, 16), GS_TRXREG);
    // Whatever does not fit the packet (room is kept for the sprite) is
    // not uploaded.
    for (int b = 0; b < blocks && w.room(6 + 12); ++b) {
        // With 40 macroblocks to a row, b = 41 is the second one of the second row: x = 16, y =
        // 16.
        const uint32_t x = static_cast<uint32_t>(b % blocksWide * 16), y = static_cast<uint32_t>(b / blocksWide * 16);
        w.put(dmaTag(DMA_TAG_CNT, 4, 0), 0);
        w.put(gsGifTagAD(2, false), GS_AD);
        w.put(gsTrxpos(0, 0, x, y), GS_TRXPOS);
        // Writing this register starts the upload, so the position, size and destination must be
        // set before it. The 64 quadwords announced next are the 1024 bytes of one macroblock.
        w.put(0, GS_TRXDIR);
        w.put(gsGifTag(64, false, GS_GIF_IMAGE, 0), 0);
        w.put(dmaTag(DMA_TAG_REF, 64, dmaAddress(picture + static_cast<size_t>(b) * 1024)), 0);
    }
    // One sprite over the whole screen; the depth buffer, which the picture
    // shares memory with, is left alone.
    const int x0 = (2048 - screenW / 2) * 16, y0 = (2048 - screenH / 2) * 16;
    // The drawing area is centred on 2048 and positions are in sixteenths of a pixel: 640 across
    // runs from 27648 to 37888.
    const int x1 = (2048 + screenW / 2) * 16, y1 = (2048 + screenH / 2) * 16;
    w.put(dmaTag(DMA_TAG_END, 11, 0), 0);
    w.put(gsGifTagAD(10, true), GS_AD);
    // The texture was uploaded just now, so older texels still held in the GS's texture cache have
    // to go.
    w.put(0, GS_TEXFLUSH);
    w.put(gsZbuf(static_cast<uint32_t>(zPage), GS_PSMZ16S & 0xF, true), GS_ZBUF_1);
    w.put(gsTest(false, 0, 0, 0, false, false, true, 1), GS_TEST_1);
    // The two tens are powers of two: a texture of 1024 by 1024, which covers the header sizes up
    // to kMaxHeaderSize.
    w.put(gsTex0(tbp, tbw, GS_PSMCT32, 10, 10, true, 1), GS_TEX0_1);
    w.put(gsPrim(GS_SPRITE, false, true, false, false, false, true), GS_PRIM);
    w.put(0x80808080ull, GS_RGBAQ);
    // Eight sixteenths is half a texel, so that sampling falls on texel centres. The far corner
    // gets the same offset: 640 across gives 10248.
    w.put(xy(8, 8), GS_UV);
    w.put(xy(x0, y0), GS_XYZ2);
    w.put(xy(width * 16 + 8, height * 16 + 8), GS_UV);
    w.put(xy(x1, y1), GS_XYZ2);
    w.put(gsZbuf(static_cast<uint32_t>(zPage), GS_PSMZ16S & 0xF, false), GS_ZBUF_1);
    return static_cast<int>(reinterpret_cast<uint8_t*>(w.q) - packet);
}

void dmMoviePlayerPS2::SetImageTag(int index)
{
    dmMovieBuildImagePacket(mVoBuf->tag[index].packet + kPacketOffset, VoBuf::kPacketBytes - kPacketOffset,
                            mVoBuf->data[index], mVideoDec->mpeg.width, mVideoDec->mpeg.height, DadiDevice::resX,
                            DadiDevice::resY);
}

// Draws the oldest picture again on each call until the frame clock releases it. The position
// arguments are not used, as the sprite fills the screen.
void dmMoviePlayerPS2::Render(bVector3*, bVector3*, bVector3*, bVector3*, bVector3*, bVector3*, bVector3*, bVector3*)
{
    if (!mInfile || !mVideoDec || !mVoBuf)
        return;
    if (mVoBuf->count > 0 && isStarted && mVideoDec->mpeg.width > 0) {
        const int index = mVoBuf->read;
        SetImageTag(index);
        // The DMA controller reads main memory and not the data cache, so the packet and pixels
        // must be written back after the packet is built and before the chain starts.
        FlushCache(0);
        dmaWaitChannel(DMA_GIF);
        dmaStartChain(DMA_GIF, dmaAddress(mVoBuf->tag[index].packet + kPacketOffset), 0x105);
        mVoBuf->tag[index].status() = 0;
    }
    if (!isStarted)
        return;
    // One movie frame every two fields.
    const unsigned int now = eeGetVBlankCount();
    // Catches up on all the blanks since the last call. The signed difference still works when the
    // counter wraps. From a reference of 100 the frame clock steps at 101, 103 and so on.
    while (static_cast<int>(now - mVBlankReference) > 0) {
        ++mVBlankReference;
        if (mVBlankReference & 1)
            ++mFramesClock;
    }
    // More than one picture may go at once when drawing fell behind. One is always kept to show,
    // and frames that could not be released yet stay owed until the decoder delivers more.
    while (mFramesRendered < mFramesClock && mVoBuf->count >= 2) {
        mVoBuf->Release();
        ++mFramesRendered;
    }
}
