// The sound module: takes the sound driver's command blocks, keeps the
// patches, files and streams, plays the voices through the mixer, and asks
// the main processor for file data through the reply's data request.
//
// Streams play from a ring in sound memory of two halves. The module asks for
// one half's data at a time into the stream's buffer in I/O processor memory;
// when the driver answers the request (command 9 with the request's stream and
// check value) the data goes into the half, and a voice that has left a half
// gets that half refilled. A stereo pair reads blocks of the parent's track
// size, left then right, one block per channel for each half. A stream of type
// 127 carries a bank body: its data goes to the sound-memory write address,
// which moves past it.
#include "host/iop/sound/SoundModule.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "host/ee/HostZeroMemory.h"
#include "host/ee/ee.h"
#include "host/iop/sifrpc.h"
#include "host/iop/sound/SoundMixer.h"
#include "host/iop/sound/SoundOutput.h"

namespace {

constexpr int kReplyWords = SND_REPLY_BYTES / 4;
constexpr int kBlockWords = SND_COMMAND_BYTES / 2;
constexpr int kChainPositions = 9;  // the stream's own file and 8 chained ones
constexpr uint32_t kNoPatch = 0xFFFFFFFFu;
constexpr int kBankStreamType = 127;
// The module's stream buffers lie in the upper part of I/O processor memory;
// the lower part is the processor's own and the other modules'.
constexpr uint32_t kIopAreaStart = 0x80000;
constexpr int kMaxPatches = 0x10000;
constexpr int kMaxFiles = 256;
// Output samples a ring half must last to start its voice before the other
// half is in: half a second, thirty fields, where a read of a half takes a
// handful.
constexpr uint64_t kHalfLeadSamples = SND_OUTPUT_RATE / 2;
// One glide unit of the smooth volume command: a millisecond.
constexpr int kGlideSamplesPerUnit = SND_OUTPUT_RATE / 1000;

struct FileSlot {
    bool used = false;
    uint32_t lsn = 0, size = 0, source = 0, offset = 0, playSize = 0;
    std::string hostName;
};

// A part of a file that a stream plays: its own file first, then chained ones.
struct Piece {
    uint16_t file = 0;
    uint32_t offset = 0;
    uint32_t size = 0;
};

enum StreamState : uint8_t { Idle, Starting, Playing };

struct Stream {
    StreamState state = Idle;
    bool needSetup = false;
    uint8_t type = 0;
    uint16_t fileId = 0;
    int voice = 0;
    uint16_t pitch = 0;
    int volume[2] = {0, 0};
    int attack = 0, release = 0;
    // Where the stream lives; kept across plays.
    bool hasBuffer = false;
    uint32_t spuAddress = 0, spuBytes = 0;
    uint32_t iopAddress = 0, iopBytes = 0;
    // Stereo: a parent's track size (the block of each channel), the pair.
    uint32_t trackBytes = 0;
    int child = -1;
    int parent = -1;
    // What it plays.
    Piece pieces[kChainPositions];
    int pieceCount = 0;
    int cursorPiece = 0;
    uint32_t cursorOffset = 0;
    Piece chain[kChainPositions - 1];
    int chainCount = 0;
    // The ring.
    uint32_t halfBytes = 0;
    bool needHalf[2] = {false, false};
    int nextHalf = 0;
    int playHalf = 0;
    bool dataEnded = false;
    bool filledAny = false;
    bool noKeyOn = false;
    bool keyed = false;
    bool active = false;
    bool requesting = false;  // its data request is outstanding
    uint32_t generation = 0;  // counts the plays, so that an old answer is told apart
    uint16_t heldPitch = 0;  // pitch while every stream is paused
};

struct Request {
    bool posted = false;
    int stream = -1;
    uint32_t generation = 0;
    uint32_t check = 0;
    uint32_t buffer = 0, size = 0;
    uint32_t loadType = 0;
    uint32_t firstSeek = 0, firstSize = 0;
    uint32_t chainPos = 0, chainCount = 0;
    uint32_t seek[kChainPositions] = {}, id[kChainPositions] = {}, playSize[kChainPositions] = {},
             lsn[kChainPositions] = {};
    int half = -1;  // ring half filled; -1 for a bank body
    int afterPiece = 0;
    uint32_t afterOffset = 0;
    bool last = false;  // no data follows this piece
};

struct Module {
    std::recursive_mutex lock;
    bool running = false;
    HostZeroMemory memory{SND_MEMORY_BYTES, "no memory for the sound processor"};
    SndMixer mixer{memory.data()};
    Stream streams[SND_STREAMS];
    std::unique_ptr<uint32_t[]> patches{new uint32_t[kMaxPatches]};
    int patchLimit = 256;
    FileSlot files[kMaxFiles];
    int fileLimit = 17;
    uint32_t writeAddress = 0;
    int streamLimit = SND_STREAMS;
    Request request;
    uint32_t nextCheck = 1;
    uint32_t serial = 0;
    uint32_t cdBits = 0;
    bool streamsPaused = false;
    uint32_t iopNext = kIopAreaStart;
    // Reported for the driver's records.
    uint32_t fileCount = 0, lastFileSource = 0, lastFileSize = 0, lastFileLsn = 0;
    uint32_t lastTransferSize = 0, transferCount = 0, lastTransferIop = 0;
    // The field clock.
    uint32_t fieldRemainder = 0;
    std::vector<int16_t> field;
    bool capturing = false;
    std::vector<int16_t> capture;

    Module() { std::fill(patches.get(), patches.get() + kMaxPatches, kNoPatch); }
};

Module& module()
{
    static Module m;
    return m;
}

void warn(const char* format, unsigned a = 0, unsigned b = 0)
{
    char text[160];
    std::snprintf(text, sizeof text, format, a, b);
    eeWarn(text);
}

bool inSoundMemory(uint32_t address, uint32_t bytes)
{
    return address <= SND_MEMORY_BYTES && bytes <= SND_MEMORY_BYTES - address;
}

// ---- Streams ----

bool isStereoParent(const Stream& s) { return s.trackBytes != 0 && s.child >= 0; }

void endStream(Module& m, int index)
{
    Stream& s = m.streams[index];
    if (s.state == Idle)
        return;
    if (s.keyed)
        m.mixer.keyOff(s.voice);
    // An answer to a request of this play still on its way is dropped.
    s.requesting = false;
    ++s.generation;
    s.state = Idle;
    s.keyed = false;
    s.active = false;
    s.noKeyOn = false;
    s.needSetup = false;
    int child = s.child;
    s.child = -1;
    s.trackBytes = 0;
    if (child >= 0 && child != index && m.streams[child].parent == index) {
        m.streams[child].parent = -1;
        endStream(m, child);
    }
}

uint32_t pieceSize(const FileSlot& f, uint32_t offset, uint32_t playSize)
{
    if (playSize)
        return playSize;
    return f.size > offset ? f.size - offset : 0;
}

// Fixes what a stream started in this block plays, now that its file's
// offset, its chain and its stereo partner have arrived.
void setUpStream(Module& m, int index)
{
    Stream& s = m.streams[index];
    s.needSetup = false;
    s.pieceCount = 0;
    if (s.fileId < m.fileLimit && m.files[s.fileId].used) {
        const FileSlot& f = m.files[s.fileId];
        s.pieces[s.pieceCount++] = Piece{s.fileId, f.offset, pieceSize(f, f.offset, f.playSize)};
    } else {
        s.pieces[s.pieceCount++] = Piece{s.fileId, 0, 0};
    }
    for (int k = 0; k < s.chainCount; ++k) {
        Piece p = s.chain[k];
        if (p.file < m.fileLimit && m.files[p.file].used) {
            // An entry without an offset of its own starts where its file
            // was registered to play from: past a mono file's header.
            if (!p.offset)
                p.offset = m.files[p.file].offset;
            p.size = pieceSize(m.files[p.file], p.offset, p.size);
        }
        s.pieces[s.pieceCount++] = p;
    }
    s.cursorPiece = 0;
    s.cursorOffset = 0;
    s.dataEnded = false;
    s.filledAny = false;
    s.nextHalf = 0;
    s.playHalf = 0;
    s.needHalf[0] = s.needHalf[1] = true;
    uint32_t ring = s.spuBytes;
    if (s.trackBytes)
        ring = std::min(ring, 2 * s.trackBytes);
    s.halfBytes = (ring / 2) / ADPCM_FRAME_BYTES * ADPCM_FRAME_BYTES;
    if (isStereoParent(s))
        m.streams[s.child].halfBytes = s.halfBytes;
    if (!s.hasBuffer || (s.type != kBankStreamType && s.halfBytes == 0)) {
        warn("sound module: stream %u has no buffer", static_cast<unsigned>(index));
        endStream(m, index);
    }
}

// Writes `bytes` of stream data into ring half `half` of a stream and sets
// the frames' flags so that the voice runs round the ring and stops after
// the last data.
void fillHalf(Module& m, const Stream& s, uint32_t ringAddress, int half, const uint8_t* data, uint32_t bytes,
              bool last)
{
    uint32_t start = ringAddress + static_cast<uint32_t>(half) * s.halfBytes;
    if (!inSoundMemory(start, s.halfBytes))
        return;
    uint8_t* to = m.memory.data() + start;
    bytes = data ? std::min(bytes, s.halfBytes) : 0;
    if (bytes)
        std::memcpy(to, data, bytes);
    std::memset(to + bytes, 0, s.halfBytes - bytes);
    const uint32_t frames = s.halfBytes / ADPCM_FRAME_BYTES;
    for (uint32_t f = 0; f < frames; ++f)
        to[f * ADPCM_FRAME_BYTES + 1] = 0;
    if (half == 0)
        to[1] = ADPCM_LOOP_START;
    if (half == 1)
        to[(frames - 1) * ADPCM_FRAME_BYTES + 1] = ADPCM_LOOP_END | ADPCM_LOOP;
    if (last) {
        uint32_t lastFrame = bytes ? (bytes - 1) / ADPCM_FRAME_BYTES : 0;
        to[lastFrame * ADPCM_FRAME_BYTES + 1] = ADPCM_LOOP_END;
    }
}

void keyOnStream(Module& m, int index)
{
    Stream& s = m.streams[index];
    s.keyed = true;
    s.noKeyOn = false;
    uint16_t pitch = m.streamsPaused ? 0 : s.pitch;
    s.heldPitch = s.pitch;
    m.mixer.keyOn(s.voice, s.spuAddress, pitch, s.volume[0], s.volume[1], s.attack, s.release);
    if (isStereoParent(s)) {
        Stream& c = m.streams[s.child];
        c.keyed = true;
        c.pitch = c.heldPitch = s.pitch;
        m.mixer.keyOn(c.voice, c.spuAddress, pitch, c.volume[0], c.volume[1], s.attack, s.release);
    }
}

// The request for a stream's next piece: `want` bytes from its cursor, over
// as many of its files as it takes.
bool makeRequest(Module& m, int index, uint32_t want, Request& r)
{
    Stream& s = m.streams[index];
    uint32_t remaining = 0;
    for (int k = s.cursorPiece; k < s.pieceCount; ++k)
        remaining += s.pieces[k].size - (k == s.cursorPiece ? std::min(s.cursorOffset, s.pieces[k].size) : 0);
    uint32_t size = std::min(want, remaining);
    r = Request();
    r.stream = index;
    r.generation = s.generation;
    r.buffer = s.iopAddress;
    r.size = size;
    r.loadType = s.type;
    r.chainPos = static_cast<uint32_t>(s.cursorPiece);
    r.chainCount = static_cast<uint32_t>(s.pieceCount - 1);
    for (int k = 0; k < s.pieceCount; ++k) {
        const Piece& p = s.pieces[k];
        r.seek[k] = p.offset;
        r.id[k] = p.file;
        r.playSize[k] = p.size;
        r.lsn[k] = p.file < m.fileLimit ? m.files[p.file].lsn : 0;
    }
    if (s.cursorPiece < s.pieceCount) {
        const Piece& p = s.pieces[s.cursorPiece];
        r.firstSeek = p.offset + s.cursorOffset;
        r.firstSize = std::min(size, p.size - std::min(s.cursorOffset, p.size));
    }
    // Where the cursor stands once the piece is read.
    int k = s.cursorPiece;
    uint32_t offset = s.cursorOffset;
    uint32_t left = size;
    while (left > 0 && k < s.pieceCount) {
        uint32_t inPiece = s.pieces[k].size - std::min(offset, s.pieces[k].size);
        if (left < inPiece) {
            offset += left;
            left = 0;
        } else {
            left -= inPiece;
            ++k;
            offset = 0;
        }
    }
    while (k < s.pieceCount && offset >= s.pieces[k].size) {
        ++k;
        offset = 0;
    }
    r.afterPiece = k;
    r.afterOffset = offset;
    r.last = k >= s.pieceCount;
    return size > 0;
}

void postRequest(Module& m, Request& r)
{
    r.posted = true;
    r.check = m.nextCheck;
    // Check values travel back as one 16-bit word, and 0 is never one.
    m.nextCheck = m.nextCheck % 0xFFFF + 1;
    if (uint8_t* buffer = iopMemoryAt(r.buffer, r.size))
        std::memset(buffer, 0, r.size);  // a request answered empty plays silence
    m.streams[r.stream].requesting = true;
    m.request = r;
}

// Posts the next data request when none is outstanding.
void service(Module& m)
{
    for (int i = 0; i < SND_STREAMS; ++i)
        if (m.streams[i].needSetup)
            setUpStream(m, i);
    if (m.request.posted || m.streamsPaused)
        return;
    for (int i = 0; i < SND_STREAMS; ++i) {
        Stream& s = m.streams[i];
        if (s.state == Idle || s.parent >= 0 || s.requesting)
            continue;
        Request r;
        if (s.type == kBankStreamType) {
            if (makeRequest(m, i, s.iopBytes, r)) {
                postRequest(m, r);
                return;
            }
            endStream(m, i);  // the whole body is in
            continue;
        }
        if (s.dataEnded || !s.needHalf[s.nextHalf])
            continue;
        uint32_t want = isStereoParent(s) ? 2 * s.halfBytes : s.halfBytes;
        if (want > s.iopBytes) {
            warn("sound module: stream %u's buffer is too small", static_cast<unsigned>(i));
            endStream(m, i);
            continue;
        }
        if (makeRequest(m, i, want, r)) {
            r.half = s.nextHalf;
            postRequest(m, r);
            return;
        }
        // Nothing left to read: the data that is in plays out.
        s.dataEnded = true;
        if (!s.filledAny)
            endStream(m, i);
        else if (!s.keyed && !s.noKeyOn)
            keyOnStream(m, i);
    }
}

// Whether one ring half of the stream lasts, at its pitch, the time a data
// request takes many times over.
bool halfOutlastsARead(const Stream& s)
{
    if (s.pitch == 0)
        return false;
    const uint64_t samples = uint64_t(s.halfBytes) / ADPCM_FRAME_BYTES * ADPCM_FRAME_SAMPLES;
    return samples * 4096 / s.pitch >= kHalfLeadSamples;
}

// The driver has put the requested data into I/O processor memory.
void deliver(Module& m)
{
    Request r = m.request;
    m.request.posted = false;
    Stream& s = m.streams[r.stream];
    if (s.generation != r.generation || s.state == Idle)
        return;  // stopped while the data was on its way
    s.requesting = false;
    const uint8_t* data = iopMemoryAt(r.buffer, r.size);
    if (!data)
        return;
    s.cursorPiece = r.afterPiece;
    s.cursorOffset = r.afterOffset;
    if (s.type == kBankStreamType) {
        uint32_t room = m.writeAddress < SND_MEMORY_BYTES ? SND_MEMORY_BYTES - m.writeAddress : 0;
        uint32_t n = std::min(room, r.size);
        std::memcpy(m.memory.data() + m.writeAddress, data, n);
        m.writeAddress += n;
        if (n < r.size) {
            warn("sound module: a bank body runs past the end of sound memory; %u bytes dropped", r.size - n);
            endStream(m, r.stream);
        } else if (r.last) {
            endStream(m, r.stream);
        }
        return;
    }
    s.state = Playing;
    s.filledAny = true;
    s.active = true;
    if (isStereoParent(s)) {
        uint32_t left = std::min(r.size, s.halfBytes);
        uint32_t right = r.size > s.halfBytes ? std::min(r.size - s.halfBytes, s.halfBytes) : 0;
        fillHalf(m, s, s.spuAddress, r.half, data, left, r.last);
        Stream& c = m.streams[s.child];
        fillHalf(m, s, c.spuAddress, r.half, data + s.halfBytes, right, r.last);
        c.state = Playing;
        c.active = true;
    } else {
        fillHalf(m, s, s.spuAddress, r.half, data, r.size, r.last);
    }
    s.needHalf[r.half] = false;
    s.nextHalf = 1 - r.half;
    s.dataEnded = r.last;
    if (s.keyed || s.noKeyOn)
        return;
    if (r.last || (!s.needHalf[0] && !s.needHalf[1])) {
        keyOnStream(m, r.stream);
        return;
    }
    // A half that plays long enough for the other half's data to come in
    // behind it starts the voice at once: a stream (a crowd's next reaction,
    // a goal's song) sounds after one read of the disc instead of two. Till
    // its data come the other half is silence that leads round the ring.
    if (halfOutlastsARead(s)) {
        fillHalf(m, s, s.spuAddress, s.nextHalf, nullptr, 0, false);
        if (isStereoParent(s))
            fillHalf(m, s, m.streams[s.child].spuAddress, s.nextHalf, nullptr, 0, false);
        keyOnStream(m, r.stream);
    }
}

// After a field: halves the voices have left are refilled; streams whose
// voice has ended are over.
void followStreams(Module& m)
{
    for (int i = 0; i < SND_STREAMS; ++i) {
        Stream& s = m.streams[i];
        if (s.state == Idle || !s.keyed || s.type == kBankStreamType || s.parent >= 0)
            continue;
        const SndMixer::Voice& v = m.mixer.voice(s.voice);
        if (v.phase == SndMixer::Off) {
            endStream(m, i);
            continue;
        }
        if (s.halfBytes == 0 || v.address < s.spuAddress)
            continue;
        int half = (v.address - s.spuAddress) / s.halfBytes >= 1 ? 1 : 0;
        if (half != s.playHalf) {
            s.needHalf[s.playHalf] = true;
            s.playHalf = half;
            if (isStereoParent(s))
                m.streams[s.child].playHalf = half;
        }
    }
}

// ---- Commands ----

struct Operands {
    const uint16_t* w;
    int count;
    uint16_t operator[](int i) const { return i < count ? w[i] : 0; }
    uint32_t wide(int i) const { return static_cast<uint32_t>((*this)[i]) << 16 | (*this)[i + 1]; }
};

void stopVoiceStreams(Module& m, int channel)
{
    for (int i = 0; i < SND_STREAMS; ++i)
        if (m.streams[i].state != Idle && m.streams[i].voice == channel && m.streams[i].type != kBankStreamType)
            endStream(m, i);
}

void playStream(Module& m, const Operands& op)
{
    int index = op[1] >> 8;
    int channel = op[1] & 0xFF;
    if (index >= m.streamLimit || index >= SND_STREAMS) {
        warn("sound module: stream %u out of range", static_cast<unsigned>(index));
        return;
    }
    uint8_t type = static_cast<uint8_t>(op[5]);
    if (type != kBankStreamType && channel >= SND_VOICES)
        return;
    bool noKeyOn = m.streams[index].noKeyOn;
    endStream(m, index);
    if (type != kBankStreamType)
        stopVoiceStreams(m, channel);
    Stream& s = m.streams[index];
    s.state = Starting;
    s.needSetup = true;
    s.type = type;
    s.fileId = op[0];
    s.voice = channel % SND_VOICES;
    s.volume[0] = op[2];
    s.volume[1] = op[3];
    s.pitch = op[4];
    s.attack = op[6] & 0xFF;
    s.release = op[6] >> 8;
    s.noKeyOn = noKeyOn;
    s.chainCount = 0;
    s.trackBytes = 0;
    s.child = -1;
    s.parent = -1;
}

void setChild(Module& m, const Operands& op)
{
    int index = op[0] >> 8, parent = op[0] & 0xFF, channel = op[1];
    if (index >= m.streamLimit || index >= SND_STREAMS || parent >= SND_STREAMS || channel >= SND_VOICES ||
        index == parent)
        return;
    uint32_t address = op.wide(5);
    Stream& p = m.streams[parent];
    if (p.state == Idle || !p.needSetup)
        return;  // a child joins a parent started in the same block
    endStream(m, index);
    Stream& c = m.streams[index];
    c.state = Starting;
    c.type = p.type;
    c.fileId = p.fileId;
    c.voice = channel;
    c.volume[0] = op[3];
    c.volume[1] = op[4];
    c.parent = parent;
    c.spuAddress = address;
    p.child = index;
}

void freeFile(FileSlot& f) { f = FileSlot(); }

void execute(Module& m, int id, const Operands& op)
{
    switch (id) {
    case 0: {  // play a patch
        int channel = op[1];
        if (channel >= SND_VOICES)
            return;
        stopVoiceStreams(m, channel);
        uint32_t address = op[0] < m.patchLimit ? m.patches[op[0]] : kNoPatch;
        if (address == kNoPatch || !inSoundMemory(address + op[7], ADPCM_FRAME_BYTES)) {
            m.mixer.stop(channel);
            return;
        }
        m.mixer.keyOn(channel, address + op[7], op[4], op[2], op[3], op[5] & 0xFF, op[5] >> 8);
        return;
    }
    case 1:
        playStream(m, op);
        return;
    case 2:
    case 203:
        if (op[0] < SND_VOICES) {
            if (id == 2)
                m.mixer.setVolume(op[0], op[1], op[2]);
            else
                m.mixer.glideVolume(op[0], op[1], op[2], op[3] * kGlideSamplesPerUnit);
            for (Stream& s : m.streams)
                if (s.state != Idle && s.voice == op[0] && !s.keyed)
                    s.volume[0] = op[1], s.volume[1] = op[2];
        }
        return;
    case 3:
        if (op[0] < SND_VOICES) {
            m.mixer.setPitch(op[0], m.streamsPaused ? 0 : op[1]);
            for (int i = 0; i < SND_STREAMS; ++i) {
                Stream& s = m.streams[i];
                if (s.state == Idle || s.voice != op[0] || s.parent >= 0)
                    continue;
                s.pitch = s.heldPitch = op[1];
                // A stream loaded without its start begins when it is given
                // a pitch to play at.
                if (!s.keyed && s.noKeyOn && s.active && op[1] != 0)
                    keyOnStream(m, i);
            }
        }
        return;
    case 4:
        if (op[0] < SND_VOICES)
            m.mixer.keyOff(op[0]);
        return;
    case 5:
        if (op[0] < SND_STREAMS)
            endStream(m, op[0]);
        return;
    case 7:
        m.mixer.reset();
        for (int i = 0; i < SND_STREAMS; ++i)
            if (m.streams[i].type != kBankStreamType)
                endStream(m, i);
        return;
    case 9:
        if (m.request.posted && op[0] == static_cast<uint16_t>(m.request.stream) && op[1] == m.request.check)
            deliver(m);
        return;
    case 13: {
        int index = op[0];
        uint32_t address = op.wide(1), bytes = op.wide(3) / (2 * ADPCM_FRAME_BYTES) * (2 * ADPCM_FRAME_BYTES);
        if (index >= SND_STREAMS || !inSoundMemory(address, bytes) || address % ADPCM_FRAME_BYTES) {
            warn("sound module: stream buffer %u refused", static_cast<unsigned>(index));
            return;
        }
        Stream& s = m.streams[index];
        if (!s.hasBuffer || s.iopBytes < bytes) {
            if (m.iopNext + bytes > IOP_MEMORY_BYTES || m.iopNext + bytes < m.iopNext) {
                warn("sound module: no I/O processor memory for stream %u", static_cast<unsigned>(index));
                return;
            }
            s.iopAddress = m.iopNext;
            s.iopBytes = bytes;
            m.iopNext += bytes;
        }
        s.hasBuffer = true;
        s.spuAddress = address;
        s.spuBytes = bytes;
        return;
    }
    case 14:
        if (op.wide(0) <= SND_MEMORY_BYTES)
            m.writeAddress = op.wide(0);
        return;
    case 16:
        if (op[0] <= SND_STREAMS)
            m.streamLimit = op[0];
        return;
    case 24:
    case 25:
        if (op[0] < SND_VOICES)
            m.mixer.setEffect(op[0], id == 24);
        return;
    case 27: {
        int index = op[0], count = op[1];
        if (index >= SND_STREAMS || count < 1 || count > kChainPositions - 1 || op.count < 2 + 5 * count)
            return;
        Stream& s = m.streams[index];
        s.chainCount = count;
        for (int k = 0; k < count; ++k)
            s.chain[k] = Piece{op[2 + 5 * k], op.wide(5 + 5 * k), op.wide(3 + 5 * k)};
        return;
    }
    case 28:
        if (op[0] < m.patchLimit)
            m.patches[op[0]] = op.wide(1) < SND_MEMORY_BYTES ? op.wide(1) : kNoPatch;
        return;
    case 30:
        if (op[0] < m.fileLimit) {
            FileSlot& f = m.files[op[0]];
            f.used = true;
            f.lsn = op.wide(1);
            f.size = op.wide(3);
            f.source = op[5];
            f.offset = op.wide(6);
            f.playSize = 0;
            ++m.fileCount;
            m.lastFileSource = f.source;
            m.lastFileSize = f.size;
            m.lastFileLsn = f.lsn;
        }
        return;
    case 32:
        if (op[0] < m.fileLimit)
            freeFile(m.files[op[0]]);
        return;
    case 34:
        if (op[0] < m.fileLimit) {
            std::string name;
            for (int i = 1; i < op.count; ++i) {
                char low = static_cast<char>(op[i] & 0xFF), high = static_cast<char>(op[i] >> 8);
                if (!low)
                    break;
                name.push_back(low);
                if (!high)
                    break;
                name.push_back(high);
            }
            m.files[op[0]].hostName = name;
        }
        return;
    case 35:
        m.fileLimit = std::min<int>(op[0], kMaxFiles);
        for (int i = m.fileLimit; i < kMaxFiles; ++i)
            freeFile(m.files[i]);
        return;
    case 37:
        m.patchLimit = std::min<int>(op[0], kMaxPatches);
        std::fill(m.patches.get() + m.patchLimit, m.patches.get() + kMaxPatches, kNoPatch);
        return;
    case 40:
        if (op[0] < m.patchLimit)
            m.patches[op[0]] = kNoPatch;
        return;
    case 41:
        if (op[0] < m.fileLimit) {
            m.files[op[0]].offset = op.wide(1);
            m.files[op[0]].playSize = op.wide(3);
        }
        return;
    case 43:
        if (op[0] < SND_STREAMS && m.streams[op[0]].needSetup)
            m.streams[op[0]].trackBytes = op.wide(2) / ADPCM_FRAME_BYTES * ADPCM_FRAME_BYTES;
        return;
    case 44:
        setChild(m, op);
        return;
    case 47:
        if (op[0] < SND_STREAMS)
            m.streams[op[0]].noKeyOn = true;
        return;
    case 52: {
        uint32_t iop = op.wide(0), spu = op.wide(2), bytes = op.wide(4);
        const uint8_t* from = iopMemoryAt(iop, bytes);
        if (!from || !inSoundMemory(spu, bytes)) {
            warn("sound module: transfer of %u bytes to sound memory %#x refused", bytes, spu);
            return;
        }
        std::memmove(m.memory.data() + spu, from, bytes);
        m.lastTransferSize = bytes;
        m.lastTransferIop = iop;
        ++m.transferCount;
        return;
    }
    case 53:  // the disc reads again: streams go on and the last request is asked anew
        if (m.streamsPaused) {
            m.streamsPaused = false;
            for (Stream& s : m.streams)
                if (s.state != Idle && s.keyed)
                    m.mixer.setPitch(s.voice, s.heldPitch);
        }
        if (m.request.posted) {
            Request r = m.request;
            postRequest(m, r);
        }
        return;
    case 55:  // disc error: every stream holds where it is
        if (!m.streamsPaused) {
            m.streamsPaused = true;
            for (Stream& s : m.streams)
                if (s.state != Idle && s.keyed) {
                    s.heldPitch = m.mixer.voice(s.voice).pitch;
                    m.mixer.setPitch(s.voice, 0);
                }
        }
        return;
    default:  // set-up commands with nothing for this module to do (12, 42)
        return;
    }
}

void runBlock(Module& m, const uint16_t* block, int words)
{
    int commands = words > 0 ? block[0] : 0;
    int at = 1;
    for (int c = 0; c < commands; ++c) {
        if (at + 2 > words)
            break;
        int id = block[at], count = block[at + 1];
        if (at + 2 + count > words) {
            warn("sound module: command %u runs past the end of the block", static_cast<unsigned>(id));
            break;
        }
        execute(m, id, Operands{block + at + 2, count});
        at += 2 + count;
    }
    service(m);
}

// A voice's key status as the driver is told it: the mixer's, except that a
// voice whose stream is started but still waits for its data is in use too.
// Reported idle, the driver would take the stream for ended and free the
// voice, and a player waiting on the disc would start its tune again and
// again. A stream loaded without its start stays idle until its pitch
// starts it: its owner tells it by the stream's active flag.
int reportedKeyStatus(Module& m, int channel)
{
    const int mixer = m.mixer.keyStatus(channel);
    if (mixer != 0)
        return mixer;
    for (const Stream& s : m.streams) {
        if (s.state == Idle || s.type == kBankStreamType || s.voice != channel || s.keyed)
            continue;
        const Stream& owner = s.parent >= 0 ? m.streams[s.parent] : s;
        if (!owner.noKeyOn)
            return 2;
    }
    return 0;
}

int buildReply(Module& m, uint32_t* w)
{
    std::fill(w, w + kReplyWords, 0u);
    int n = 0;
    for (int i = 0; i < SND_STREAMS; ++i) {
        const Stream& s = m.streams[i];
        if (s.state == Idle)
            continue;
        uint32_t* r = w + 1 + 6 * n;
        const SndMixer::Voice& v = m.mixer.voice(s.voice);
        uint32_t envelope = s.keyed ? static_cast<uint32_t>(v.envelope >> 16) : 0;
        r[0] = (s.requesting ? 1u : 0u) | static_cast<uint32_t>(s.playHalf & 3) << 2 |
               static_cast<uint32_t>(i & 63) << 4 | static_cast<uint32_t>(s.voice & 63) << 10 | envelope << 16;
        r[1] = s.spuAddress;
        r[2] = s.fileId | (s.active ? 0x80000000u : 0u);
        r[3] = s.type;
        r[4] = s.type == kBankStreamType ? m.writeAddress
                                         : s.spuAddress + static_cast<uint32_t>(s.nextHalf) * s.halfBytes;
        r[5] = (s.keyed && v.address >= s.spuAddress) ? v.address - s.spuAddress : 0;
        ++n;
    }
    w[0] = static_cast<uint32_t>(n);
    uint32_t* t = w + 6 * n;
    const Request& q = m.request;
    t[1] = ++m.serial;
    t[2] = q.posted ? static_cast<uint32_t>(q.stream) : 0xFFFFFFFFu;
    t[3] = q.posted ? 1 : 0;
    t[4] = m.writeAddress;
    bool stereoWaiting = false;
    for (const Stream& s : m.streams)
        if (s.state != Idle && isStereoParent(s) && !s.keyed)
            stereoWaiting = true;
    t[5] = stereoWaiting ? 0 : 1;
    for (int ch = 0; ch < SND_VOICES; ++ch)
        t[6 + ch / 16] |= static_cast<uint32_t>(reportedKeyStatus(m, ch)) << (30 - 2 * (ch % 16));
    if (q.posted) {
        t[9] = q.buffer;
        t[10] = q.size;
        t[11] = q.check;
        for (int k = 0; k < kChainPositions; ++k) {
            t[12 + k] = q.seek[k];
            t[21 + k] = q.id[k];
            t[30 + k] = q.playSize[k];
            t[39 + k] = q.lsn[k];
        }
        t[48] = q.chainCount;
        t[49] = q.chainPos;
        t[54] = q.firstSize;
        t[55] = q.firstSeek;
        t[57] = q.buffer;
        t[59] = q.loadType;
    }
    t[50] = IOP_MEMORY_BYTES - m.iopNext;
    t[51] = (m.fileCount & 0xFFFFFF) << 8 | (m.lastFileSource & 0xFF);
    t[52] = m.lastFileSize;
    t[53] = m.lastFileLsn;
    t[58] = m.cdBits & 7;
    t[61] = m.lastTransferSize;
    t[62] = m.transferCount;
    int streamsWithBuffers = 0;
    for (int i = 0; i < SND_STREAMS; ++i)
        if (m.streams[i].hasBuffer)
            streamsWithBuffers = i + 1;
    // 6N + 68 + M words always fit: N and M are at most 48 each.
    static_assert(6 * SND_STREAMS + 68 + SND_STREAMS <= kReplyWords, "the reply holds every stream");
    t[67] = static_cast<uint32_t>(streamsWithBuffers);
    for (int i = 0; i < streamsWithBuffers; ++i)
        t[68 + i] = m.streams[i].hasBuffer ? m.streams[i].iopAddress : 0;
    return 6 * n + 68 + streamsWithBuffers;
}

void serve(int, const void* send, int sendBytes, void* receive, int receiveBytes)
{
    Module& m = module();
    std::lock_guard<std::recursive_mutex> guard(m.lock);
    if (!m.running)
        return;
    // The block is taken in 16-bit words; a short block is read as far as it
    // goes.
    uint16_t block[kBlockWords];
    int words = std::min(sendBytes, SND_COMMAND_BYTES) / 2;
    if (send && words > 0)
        std::memcpy(block, send, static_cast<size_t>(words) * 2);
    else
        words = 0;
    runBlock(m, block, words);
    uint32_t reply[kReplyWords];
    buildReply(m, reply);
    if (receive && receiveBytes > 0)
        std::memcpy(receive, reply, std::min<size_t>(static_cast<size_t>(receiveBytes), sizeof reply));
}

void resetState(Module& m)
{
    m.mixer.reset();
    for (Stream& s : m.streams)
        s = Stream();
    std::fill(m.patches.get(), m.patches.get() + kMaxPatches, kNoPatch);
    m.patchLimit = 256;
    for (FileSlot& f : m.files)
        freeFile(f);
    m.fileLimit = 17;
    m.writeAddress = 0;
    m.streamLimit = SND_STREAMS;
    m.request = Request();
    m.nextCheck = 1;
    m.serial = 0;
    m.cdBits = 0;
    m.streamsPaused = false;
    m.iopNext = kIopAreaStart;
    m.fileCount = m.lastFileSource = m.lastFileSize = m.lastFileLsn = 0;
    m.lastTransferSize = m.transferCount = m.lastTransferIop = 0;
    m.fieldRemainder = 0;
    m.capture.clear();
    m.memory.clear();
}

} // namespace

int sndModuleStart()
{
    Module& m = module();
    {
        std::lock_guard<std::recursive_mutex> guard(m.lock);
        resetState(m);
        m.running = true;
    }
    iopRegisterRpcServer(SND_SERVER_ID, serve);
    return 0;
}

bool sndModuleRunning()
{
    Module& m = module();
    std::lock_guard<std::recursive_mutex> guard(m.lock);
    return m.running;
}

void sndModuleReset()
{
    Module& m = module();
    {
        std::lock_guard<std::recursive_mutex> guard(m.lock);
        resetState(m);
        m.running = false;
        m.capturing = false;
    }
    sndOutputClose();
}

void sndModuleOnField()
{
    Module& m = module();
    std::lock_guard<std::recursive_mutex> guard(m.lock);
    if (!m.running)
        return;
    // 48000 samples a second over the field rate, the remainder carried.
    const bool pal = eeGetConfig().pal;
    const uint32_t numerator = pal ? 48000u : 48000u * 1001u;
    const uint32_t denominator = pal ? 50u : 60000u;
    m.fieldRemainder += numerator;
    int frames = static_cast<int>(m.fieldRemainder / denominator);
    m.fieldRemainder %= denominator;
    m.field.resize(static_cast<size_t>(frames) * 2);
    m.mixer.mix(m.field.data(), frames);
    if (m.capturing)
        m.capture.insert(m.capture.end(), m.field.begin(), m.field.end());
    if (!eeGetConfig().headless)
        sndOutputQueue(m.field.data(), frames);
    followStreams(m);
    service(m);
}

bool sndStartBlockInput(uint32_t iopAddress, uint32_t bytes, uint32_t position, bool loop)
{
    const uint8_t* ring = iopMemoryAt(iopAddress, bytes);
    if (!ring)
        return false;
    Module& m = module();
    std::lock_guard<std::recursive_mutex> guard(m.lock);
    m.mixer.setBlockInput(ring, bytes, position, loop);
    return true;
}

uint32_t sndStopBlockInput()
{
    Module& m = module();
    std::lock_guard<std::recursive_mutex> guard(m.lock);
    const uint32_t at = m.mixer.blockInputActive() ? m.mixer.blockPosition() : 0;
    m.mixer.setBlockInput(nullptr, 0, 0, false);
    return at;
}

uint32_t sndBlockInputPosition()
{
    Module& m = module();
    std::lock_guard<std::recursive_mutex> guard(m.lock);
    return m.mixer.blockInputActive() ? m.mixer.blockPosition() : 0;
}

void sndSetBlockInputVolume(int left, int right)
{
    Module& m = module();
    std::lock_guard<std::recursive_mutex> guard(m.lock);
    m.mixer.setInputVolume(left, right);
}

void sndSetCdBits(uint32_t bits)
{
    Module& m = module();
    std::lock_guard<std::recursive_mutex> guard(m.lock);
    m.cdBits = bits & 7;
}

void sndMix(int16_t* out, int frames)
{
    Module& m = module();
    std::lock_guard<std::recursive_mutex> guard(m.lock);
    m.mixer.mix(out, frames);
    followStreams(m);
    service(m);
}

void sndSetCapture(bool on)
{
    Module& m = module();
    std::lock_guard<std::recursive_mutex> guard(m.lock);
    m.capturing = on;
}

std::vector<int16_t> sndTakeCapture()
{
    Module& m = module();
    std::lock_guard<std::recursive_mutex> guard(m.lock);
    std::vector<int16_t> taken;
    taken.swap(m.capture);
    return taken;
}

SndVoiceState sndVoiceState(int channel)
{
    SndVoiceState state;
    if (channel < 0 || channel >= SND_VOICES)
        return state;
    Module& m = module();
    std::lock_guard<std::recursive_mutex> guard(m.lock);
    const SndMixer::Voice& v = m.mixer.voice(channel);
    state.keyOn = v.phase == SndMixer::Attack || v.phase == SndMixer::Sustain;
    state.sounding = v.phase != SndMixer::Off && v.envelope > 0;
    state.address = v.address;
    state.loopAddress = v.loopAddress;
    state.pitch = v.pitch;
    state.volumeLeft = static_cast<uint16_t>(v.volume[0] >> 16);
    state.volumeRight = static_cast<uint16_t>(v.volume[1] >> 16);
    state.envelope = static_cast<uint32_t>(v.envelope >> 16);
    state.effect = v.effect;
    return state;
}

uint8_t* sndMemory() { return module().memory.data(); }

uint32_t sndPatchAddress(int patch)
{
    Module& m = module();
    std::lock_guard<std::recursive_mutex> guard(m.lock);
    if (patch < 0 || patch >= m.patchLimit)
        return kNoPatch;
    return m.patches[patch];
}
