#include "host/ipu/libmpeg.h"

#include <algorithm>
#include <cstring>
#include <deque>

#include <cstdio>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/macros.h>
}

#include "host/ee/HostLibrary.h"
#include "host/ee/eeThread.h"

namespace {

// The decoder's library, with the seventy libraries it brings (encoders,
// image and font libraries), is loaded the first time a movie opens, not
// when the program starts: a session that plays no movie, a match above all,
// keeps their pages out of its memory. Once loaded it stays.
struct AvLibrary {
    decltype(&avcodec_find_decoder) findDecoder = nullptr;
    decltype(&avcodec_alloc_context3) allocContext = nullptr;
    decltype(&avcodec_open2) open = nullptr;
    decltype(&avcodec_free_context) freeContext = nullptr;
    decltype(&avcodec_send_packet) sendPacket = nullptr;
    decltype(&avcodec_receive_frame) receiveFrame = nullptr;
    decltype(&avcodec_flush_buffers) flushBuffers = nullptr;
    decltype(&av_parser_init) parserInit = nullptr;
    decltype(&av_parser_parse2) parserParse = nullptr;
    decltype(&av_parser_close) parserClose = nullptr;
    decltype(&av_packet_alloc) packetAlloc = nullptr;
    decltype(&av_packet_free) packetFree = nullptr;
    decltype(&av_frame_alloc) frameAlloc = nullptr;
    decltype(&av_frame_clone) frameClone = nullptr;
    decltype(&av_frame_unref) frameUnref = nullptr;
    decltype(&av_frame_free) frameFree = nullptr;
    decltype(&av_log_set_level) logSetLevel = nullptr;
    bool loaded = false;
};

// The library of the major version the program was built against: its
// structures are the ones the headers describe.
constexpr const char* kAvCodecLibrary = "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR);

AvLibrary loadAvLibrary()
{
    AvLibrary av;
    std::string why;
    void* library = hostOpenLibrary(kAvCodecLibrary, &why);
    if (!library) {
        std::fprintf(stderr, "krexpro: movies cannot play: %s\n", why.c_str());
        return av;
    }
    // The frame and log functions are libavutil's, which the decoder's
    // library depends on; dlsym looks there too.
    const bool all = hostBindFunction(library, "avcodec_find_decoder", &av.findDecoder) &&
                     hostBindFunction(library, "avcodec_alloc_context3", &av.allocContext) &&
                     hostBindFunction(library, "avcodec_open2", &av.open) &&
                     hostBindFunction(library, "avcodec_free_context", &av.freeContext) &&
                     hostBindFunction(library, "avcodec_send_packet", &av.sendPacket) &&
                     hostBindFunction(library, "avcodec_receive_frame", &av.receiveFrame) &&
                     hostBindFunction(library, "avcodec_flush_buffers", &av.flushBuffers) &&
                     hostBindFunction(library, "av_parser_init", &av.parserInit) &&
                     hostBindFunction(library, "av_parser_parse2", &av.parserParse) &&
                     hostBindFunction(library, "av_parser_close", &av.parserClose) &&
                     hostBindFunction(library, "av_packet_alloc", &av.packetAlloc) &&
                     hostBindFunction(library, "av_packet_free", &av.packetFree) &&
                     hostBindFunction(library, "av_frame_alloc", &av.frameAlloc) &&
                     hostBindFunction(library, "av_frame_clone", &av.frameClone) &&
                     hostBindFunction(library, "av_frame_unref", &av.frameUnref) &&
                     hostBindFunction(library, "av_frame_free", &av.frameFree) &&
                     hostBindFunction(library, "av_log_set_level", &av.logSetLevel);
    if (!all) {
        std::fprintf(stderr, "krexpro: movies cannot play: %s lacks a function the player needs\n",
                     kAvCodecLibrary);
        hostCloseLibrary(library);
        return AvLibrary{};
    }
    // A damaged movie ends the movie; the decoder's own reports would only
    // flood the error stream.
    av.logSetLevel(AV_LOG_QUIET);
    av.loaded = true;
    return av;
}

const AvLibrary& av()
{
    static const AvLibrary library = loadAvLibrary();
    return library;
}

struct Decoder {
    AVCodecContext* context = nullptr;
    AVCodecParserContext* parser = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    sceMpegCallback callbacks[5] = {};
    void* callbackData[5] = {};
    sceMpegStrCallback video = nullptr;
    void* videoData = nullptr;
    sceMpegStrCallback pcm = nullptr;
    void* pcmData = nullptr;
    int pcmChannel = 0;
    // The input channel.
    const uint8_t* ring = nullptr;
    int ringBytes = 0;
    uint64_t given = 0;
    uint64_t read = 0;
    // The stream.
    uint32_t lastFour = 0xFFFFFFFFu;
    bool endSeen = false;    // the sequence end code went to the decoder
    bool drained = false;    // and the decoder has been told nothing follows
    bool ended = false;      // and every picture has come out
    bool aborted = false;
    int firstWidth = 0, firstHeight = 0;
    std::deque<AVFrame*> pictures;  // decoded, not yet returned
};

Decoder* decoderOf(sceMpeg* mp) { return mp ? static_cast<Decoder*>(mp->sys) : nullptr; }

bool openCodec(Decoder& d)
{
    if (!av().loaded)
        return false;
    const AVCodec* codec = av().findDecoder(AV_CODEC_ID_MPEG2VIDEO);
    if (!codec)
        return false;
    d.context = av().allocContext(codec);
    d.parser = av().parserInit(AV_CODEC_ID_MPEG2VIDEO);
    d.packet = av().packetAlloc();
    d.frame = av().frameAlloc();
    if (!d.context || !d.parser || !d.packet || !d.frame)
        return false;
    // The same pictures from every build and machine.
    d.context->flags |= AV_CODEC_FLAG_BITEXACT;
    d.context->thread_count = 1;
    return av().open(d.context, codec, nullptr) == 0;
}

void dropPictures(Decoder& d)
{
    for (AVFrame* f : d.pictures)
        av().frameFree(&f);
    d.pictures.clear();
}

void closeCodec(Decoder& d)
{
    if (!av().loaded)
        return;
    dropPictures(d);
    av().frameFree(&d.frame);
    av().packetFree(&d.packet);
    if (d.parser)
        av().parserClose(d.parser);
    d.parser = nullptr;
    av().freeContext(&d.context);
}

// Takes every picture the decoder has finished.
void collect(Decoder& d)
{
    while (av().receiveFrame(d.context, d.frame) == 0) {
        d.pictures.push_back(av().frameClone(d.frame));
        av().frameUnref(d.frame);
    }
}

// A damaged packet is the decoder's to conceal or drop; the stream goes on.
void send(Decoder& d, AVPacket* packet)
{
    while (av().sendPacket(d.context, packet) == AVERROR(EAGAIN))
        collect(d);
    collect(d);
}

// Sends what the parser cuts from the bytes to the decoder; null data
// flushes the parser.
void parse(Decoder& d, const uint8_t* data, int size)
{
    for (;;) {
        uint8_t* out = nullptr;
        int outSize = 0;
        const int used = av().parserParse(d.parser, d.context, &out, &outSize, data, size, AV_NOPTS_VALUE,
                                          AV_NOPTS_VALUE, 0);
        if (used < 0)
            return;
        if (outSize > 0) {
            d.packet->data = out;
            d.packet->size = outSize;
            send(d, d.packet);
        }
        if (!data || used >= size)
            return;
        data += used;
        size -= used;
    }
}

int clamp255(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

} // namespace

void ipuConvertBT601(const uint8_t* y, int yStride, const uint8_t* cb, int cbStride, const uint8_t* cr,
                     int crStride, int width, int height, uint8_t* out)
{
    const int blocksWide = width / 16;
    for (int row = 0; row < height; ++row) {
        const uint8_t* yl = y + static_cast<ptrdiff_t>(row) * yStride;
        const uint8_t* ul = cb + static_cast<ptrdiff_t>(row / 2) * cbStride;
        const uint8_t* vl = cr + static_cast<ptrdiff_t>(row / 2) * crStride;
        uint8_t* blockRow = out + static_cast<size_t>(row / 16) * blocksWide * 1024 + (row % 16) * 64;
        for (int x = 0; x < width; x += 2) {
            const int u = ul[x / 2] - 128, v = vl[x / 2] - 128;
            const int r = 409 * v + 128, g = -100 * u - 208 * v + 128, b = 516 * u + 128;
            uint8_t* p = blockRow + static_cast<size_t>(x / 16) * 1024 + (x % 16) * 4;
            for (int k = 0; k < 2; ++k) {
                const int c = 298 * (yl[x + k] - 16);
                p[4 * k + 0] = static_cast<uint8_t>(clamp255((c + r) >> 8));
                p[4 * k + 1] = static_cast<uint8_t>(clamp255((c + g) >> 8));
                p[4 * k + 2] = static_cast<uint8_t>(clamp255((c + b) >> 8));
                p[4 * k + 3] = 0x80;
            }
        }
    }
}

int sceMpegInit()
{
    // Loads the decoder's library before the player's threads start, so the
    // first picture does not wait for it.
    av();
    return 0;
}

int sceMpegCreate(sceMpeg* mp, uint8_t*, int)
{
    if (!mp)
        return -1;
    sceMpegInit();
    *mp = sceMpeg{};
    Decoder* d = new Decoder;
    if (!openCodec(*d)) {
        closeCodec(*d);
        delete d;
        return -1;
    }
    mp->sys = d;
    return 0;
}

int sceMpegDelete(sceMpeg* mp)
{
    Decoder* d = decoderOf(mp);
    if (!d)
        return -1;
    closeCodec(*d);
    delete d;
    mp->sys = nullptr;
    return 0;
}

int sceMpegAddCallback(sceMpeg* mp, int type, sceMpegCallback callback, void* userData)
{
    Decoder* d = decoderOf(mp);
    if (!d || type < 0 || type > sceMpegCbTimeStamp)
        return -1;
    d->callbacks[type] = callback;
    d->callbackData[type] = userData;
    return 0;
}

int sceMpegAddStrCallback(sceMpeg* mp, int strType, int channel, sceMpegStrCallback callback, void* userData)
{
    Decoder* d = decoderOf(mp);
    if (!d)
        return -1;
    if (strType == sceMpegStrM2V) {
        d->video = callback;
        d->videoData = userData;
    } else if (strType == sceMpegStrPCM) {
        d->pcm = callback;
        d->pcmData = userData;
        d->pcmChannel = channel;
    } else {
        return -1;
    }
    return 0;
}

namespace {

struct RingView {
    const uint8_t* ring;
    int ringSize;
    int start;  // offset of the data in the ring
    int size;
    uint8_t at(int i) const { return ring[(start + i) % ringSize]; }
    const uint8_t* pointer(int i) const { return ring + (start + i) % ringSize; }
};

int64_t readTimeStamp(const RingView& v, int at)
{
    const int64_t b0 = v.at(at), b1 = v.at(at + 1), b2 = v.at(at + 2), b3 = v.at(at + 3), b4 = v.at(at + 4);
    return ((b0 >> 1) & 7) << 30 | b1 << 22 | (b2 >> 1) << 15 | b3 << 7 | (b4 >> 1);
}

bool isStartCode(const RingView& v, int at) { return v.at(at) == 0 && v.at(at + 1) == 0 && v.at(at + 2) == 1; }

// Delivers one packet of `total` bytes at `at`; false when its callback
// refused it.
bool deliver(sceMpeg* mp, Decoder& d, const RingView& v, int at, int total)
{
    const int id = v.at(at + 3);
    if (id != 0xE0 && id != 0xBD)
        return true;
    // An MPEG-2 packet header: flags, then its own length.
    if (total < 9 || (v.at(at + 6) & 0xC0) != 0x80)
        return true;
    const int flags = v.at(at + 7);
    const int headerBytes = v.at(at + 8);
    const int payload = at + 9 + headerBytes;
    const int payloadBytes = total - 9 - headerBytes;
    if (payloadBytes <= 0)
        return true;
    sceMpegCbDataStr s;
    if ((flags & 0x80) && headerBytes >= 5)
        s.pts = readTimeStamp(v, at + 9);
    if ((flags & 0xC0) == 0xC0 && headerBytes >= 10)
        s.dts = readTimeStamp(v, at + 14);
    s.data = v.pointer(payload);
    s.len = payloadBytes;
    if (id == 0xE0)
        return !d.video || d.video(mp, &s, d.videoData) != 0;
    if (!d.pcm || v.at(payload) != 0xA0 + d.pcmChannel)
        return true;
    return d.pcm(mp, &s, d.pcmData) != 0;
}

} // namespace

int sceMpegDemuxPssRing(sceMpeg* mp, const uint8_t* data, int size, const uint8_t* ring, int ringSize)
{
    Decoder* d = decoderOf(mp);
    if (!d || !data || !ring || ringSize <= 0 || size <= 0 || data < ring || data >= ring + ringSize)
        return 0;
    size = std::min(size, ringSize);
    const RingView v{ring, ringSize, static_cast<int>(data - ring), size};
    int at = 0;
    while (size - at >= 4) {
        if (!isStartCode(v, at)) {
            // Damaged: on to the next pack.
            int next = at + 1;
            while (size - next >= 4 && !(isStartCode(v, next) && v.at(next + 3) == 0xBA))
                ++next;
            at = size - next >= 4 ? next : size - 3;
            continue;
        }
        const int id = v.at(at + 3);
        int total;
        if (id == 0xB9) {
            if (size - at <= 4)
                break;  // the end, for the player to see
            total = 4;
        } else if (id == 0xBA) {
            if (size - at < 14)
                break;
            total = 14 + (v.at(at + 13) & 7);
        } else if (id >= 0xBB) {
            if (size - at < 6)
                break;
            total = 6 + (v.at(at + 4) << 8 | v.at(at + 5));
        } else {
            // A start code of no program-stream unit: skip it.
            at += 4;
            continue;
        }
        if (size - at < total)
            break;
        if (!deliver(mp, *d, v, at, total))
            break;
        at += total;
    }
    return at;
}

void sceMpegInputRing(sceMpeg* mp, const uint8_t* ring, int bytes)
{
    Decoder* d = decoderOf(mp);
    if (!d)
        return;
    d->ring = ring;
    d->ringBytes = std::max(bytes, 0);
    d->given = d->read = 0;
}

void sceMpegInputAdd(sceMpeg* mp, int bytes)
{
    Decoder* d = decoderOf(mp);
    if (!d || bytes <= 0)
        return;
    // Never more than the ring holds beyond what the decoder still has to read.
    const uint64_t room = static_cast<uint64_t>(d->ringBytes) - (d->given - d->read);
    d->given += std::min<uint64_t>(static_cast<uint64_t>(bytes), room);
}

uint64_t sceMpegInputRead(sceMpeg* mp)
{
    Decoder* d = decoderOf(mp);
    return d ? d->read : 0;
}

int sceMpegInputPending(sceMpeg* mp)
{
    Decoder* d = decoderOf(mp);
    return d ? static_cast<int>(d->given - d->read) : 0;
}

namespace {

// Feeds the decoder from the input channel up to and including a sequence
// end code; false when nothing was there.
bool feed(Decoder& d)
{
    const int pending = static_cast<int>(d.given - d.read);
    if (pending <= 0 || !d.ring || d.ringBytes <= 0)
        return false;
    const int offset = static_cast<int>(d.read % static_cast<uint64_t>(d.ringBytes));
    int piece = std::min(pending, d.ringBytes - offset);
    const uint8_t* p = d.ring + offset;
    for (int i = 0; i < piece; ++i) {
        d.lastFour = d.lastFour << 8 | p[i];
        if (d.lastFour == 0x000001B7u) {
            piece = i + 1;
            d.endSeen = true;
            break;
        }
    }
    d.read += static_cast<uint64_t>(piece);
    parse(d, p, piece);
    return true;
}

void report(sceMpeg* mp, Decoder& d, int type, sceMpegCbData& data)
{
    data.type = type;
    if (d.callbacks[type])
        d.callbacks[type](mp, &data, d.callbackData[type]);
}

// Converts the oldest finished picture; false when it does not fit.
bool take(sceMpeg* mp, Decoder& d, uint8_t* out, int macroblocks)
{
    AVFrame* f = d.pictures.front();
    d.pictures.pop_front();
    const int w = f->width, h = f->height;
    if (d.firstWidth == 0) {
        d.firstWidth = w;
        d.firstHeight = h;
    }
    const bool fits = f->format == AV_PIX_FMT_YUV420P && w > 0 && h > 0 && w % 16 == 0 && h % 16 == 0 &&
                      (w / 16) * (h / 16) <= macroblocks && w == d.firstWidth && h == d.firstHeight;
    if (fits)
        ipuConvertBT601(f->data[0], f->linesize[0], f->data[1], f->linesize[1], f->data[2], f->linesize[2], w, h,
                        out);
    av().frameFree(&f);
    if (!fits) {
        sceMpegCbData e;
        report(mp, d, sceMpegCbError, e);
        return false;
    }
    mp->width = w;
    mp->height = h;
    ++mp->frameCount;
    sceMpegCbData t;
    report(mp, d, sceMpegCbTimeStamp, t);
    mp->pts = t.pts;
    mp->dts = t.dts;
    return true;
}

} // namespace

int sceMpegGetPicture(sceMpeg* mp, uint8_t* out, int macroblocks)
{
    Decoder* d = decoderOf(mp);
    if (!d || !out)
        return -1;
    for (;;) {
        if (d->aborted) {
            d->aborted = false;
            return -1;
        }
        if (!d->pictures.empty())
            return take(mp, *d, out, macroblocks) ? 0 : -1;
        if (d->ended)
            return -1;
        if (d->endSeen) {
            if (d->drained) {
                d->ended = true;
                return -1;
            }
            // What the parser still holds, then the decoder's last pictures.
            parse(*d, nullptr, 0);
            send(*d, nullptr);
            d->drained = true;
            continue;
        }
        if (feed(*d))
            continue;
        sceMpegCbData n;
        report(mp, *d, sceMpegCbNodata, n);
        if (feed(*d))
            continue;
        // Only a thread of the game's can wait for the player to bring more.
        if (!eeOnGameThread())
            return -1;
        eeThreadYield();
    }
}

int sceMpegIsEnd(sceMpeg* mp)
{
    Decoder* d = decoderOf(mp);
    return d && d->ended ? 1 : 0;
}

int sceMpegReset(sceMpeg* mp)
{
    Decoder* d = decoderOf(mp);
    if (!d)
        return -1;
    dropPictures(*d);
    av().flushBuffers(d->context);
    av().parserClose(d->parser);
    d->parser = av().parserInit(AV_CODEC_ID_MPEG2VIDEO);
    d->lastFour = 0xFFFFFFFFu;
    d->endSeen = d->drained = d->ended = d->aborted = false;
    mp->frameCount = 0;
    return d->parser ? 0 : -1;
}

int sceMpegGetPictureAbort(sceMpeg* mp)
{
    Decoder* d = decoderOf(mp);
    if (!d)
        return -1;
    d->aborted = true;
    return 0;
}
