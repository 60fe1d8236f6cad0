/*
 * Draws, encodes and muxes synthetic movies, then files them on the disc. A recipe yields two
 * independent byte streams, MPEG-2 pictures and a triangle-wave tone, which the muxer cuts into
 * packs by comparing how far each has got in 90 kHz ticks. The only thing the two share is the
 * recipe's frame count: it sets the tone's length and turns the video's size into a byte rate. A
 * failed encoder or a silent recipe gives an empty stream rather than an error, and the muxer
 * accepts either.
 */
#include "tools/mkdisc/MovieFiles.h"

#include <algorithm>
#include <cmath>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

#include "Global/src/tutorial/Tutorial.h"

// AddMovieFiles loops over exactly three entries and swaps the last three letters of each request
// for "pss", so a request must end in a three-letter extension.
const ScreenMovie kScreenMovies[3] = {
    {"z_making_of.fng", "makingof.avi", "SCR_MOVIE_MAKING_OF", "MAKING OF"},
    {"z_dunmar sports.fng", "dunmar.avi", "SCR_MOVIE_DUNMAR", "DUNMAR SPORTS"},
    {"z_halvorn.fng", "halvorn.avi", "SCR_MOVIE_HALVORN", "HALVORN"},
};

namespace {

constexpr int kPackBytes = 2048;
constexpr int kPackHeaderBytes = 14;
constexpr int kSystemHeaderBytes = 18;
constexpr int kAudioRate = 48000;
// One block is 256 stereo samples of 16 bits; MovieTone has that 256 and its 512 written out, so
// they must change together with this.
constexpr int kAudioBlockBytes = 1024;
constexpr int kAudioSubHeaderBytes = 4;
constexpr int64_t kClock = 90000;

// One picture: a colour field of the movie's hue, a bar sweeping across and a
// block that counts the pictures, so that every picture differs.
void drawPicture(const MovieRecipe& s, int index, AVFrame* f)
{
    // Moves 8 pixels a picture, so at width 512 the bar starts over every 64 pictures; near the
    // right edge it is cut off, not wrapped.
    const int barX = (index * 8) % s.width;
    // Gives 60 to 180 in steps of 20. The gradient below adds at most 39, so the field peaks at
    // 219, just under the bar's 220.
    const int baseY = 60 + static_cast<int>(s.hue % 7) * 20;
    for (int y = 0; y < s.height; ++y) {
        uint8_t* row = f->data[0] + static_cast<ptrdiff_t>(y) * f->linesize[0];
        for (int x = 0; x < s.width; ++x) {
            int v = baseY + (x + y) / 16 % 40;
            if (x >= barX && x < barX + 32)
                v = 220;
            // Eight cells of 32 pixels: the picture's number in binary.
            if (y >= 200 && y < 248 && x < 256 && ((index >> (x / 32)) & 1))
                v = 30;
            row[x] = static_cast<uint8_t>(v);
        }
    }
    // Brightness repeats every seven hues, but 53 and 97 are odd, so the colour pair repeats only
    // after 128. Hue 1 gives u = 117, v = 161; both stay within 64 to 191.
    const int u = 64 + static_cast<int>(s.hue * 53 % 128), v = 64 + static_cast<int>(s.hue * 97 % 128);
    for (int y = 0; y < s.height / 2; ++y) {
        std::memset(f->data[1] + static_cast<ptrdiff_t>(y) * f->linesize[1], u, static_cast<size_t>(s.width / 2));
        std::memset(f->data[2] + static_cast<ptrdiff_t>(y) * f->linesize[2], v, static_cast<size_t>(s.width / 2));
    }
}

void drain(AVCodecContext* c, AVPacket* p, Bytes& out)
{
    // Stops at the first non-zero result, which is the encoder asking for more input or, after the
    // flush, reporting its end.
    while (avcodec_receive_packet(c, p) == 0) {
        out.insert(out.end(), p->data, p->data + p->size);
        av_packet_unref(p);
    }
}

void put32(Bytes& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void packHeader(Bytes& out, int64_t scr)
{
    const uint8_t h[kPackHeaderBytes] = {
        0x00, 0x00, 0x01, 0xBA,
        static_cast<uint8_t>(0x44 | ((scr >> 27) & 0x38) | ((scr >> 28) & 3)),
        static_cast<uint8_t>(scr >> 20),
        static_cast<uint8_t>(((scr >> 12) & 0xF8) | 0x04 | ((scr >> 13) & 3)),
        static_cast<uint8_t>(scr >> 5),
        static_cast<uint8_t>(((scr << 3) & 0xF8) | 0x04),
        0x01,
        // Mux rate 10080 x 50 bytes a second.
        0x00, 0x9D, 0x83, 0xF8,
    };
    out.insert(out.end(), h, h + kPackHeaderBytes);
}

void systemHeader(Bytes& out)
{
    const uint8_t h[kSystemHeaderBytes] = {
        0x00, 0x00, 0x01, 0xBB, 0x00, 0x0C, 0x80, 0x4E, 0xC1, 0x04, 0xE1, 0xFF,
        0xE0, 0xE0, 0xE8,   // video: buffer 232 KB
        0xBD, 0xE0, 0x40,   // private stream 1
    };
    out.insert(out.end(), h, h + kSystemHeaderBytes);
}

// Five bytes hold the 33-bit time in pieces of 3, 8, 7, 8 and 7 bits, with a set bit closing the
// first, third and fifth. For marker 3 and t = 22500 they are 31 00 01 AF C9.
void timeStamp(Bytes& out, int marker, int64_t t)
{
    out.push_back(static_cast<uint8_t>(marker << 4 | ((t >> 29) & 0x0E) | 1));
    out.push_back(static_cast<uint8_t>(t >> 22));
    out.push_back(static_cast<uint8_t>(((t >> 14) & 0xFE) | 1));
    out.push_back(static_cast<uint8_t>(t >> 7));
    out.push_back(static_cast<uint8_t>(((t << 1) & 0xFE) | 1));
}

// A packet of `payload` bytes; with `pts` >= 0 it carries it (and the same
// as its decoding time when `withDts`).
void packet(Bytes& out, int streamId, const uint8_t* payload, int bytes, int64_t pts, bool withDts,
            const uint8_t* subHeader)
{
    const int headerData = pts < 0 ? 0 : (withDts ? 10 : 5);
    const int sub = subHeader ? kAudioSubHeaderBytes : 0;
    // Counts what follows the length field itself: three flag bytes, time stamps, sub-header and
    // payload. A full video packet has 3 + 10 + 2015 = 2028, which with the 6 bytes before and the
    // 14-byte pack header makes 2048.
    const int length = 3 + headerData + sub + bytes;
    const uint8_t h[9] = {0x00, 0x00, 0x01, static_cast<uint8_t>(streamId), static_cast<uint8_t>(length >> 8),
                          static_cast<uint8_t>(length), 0x81,
                          static_cast<uint8_t>(pts < 0 ? 0 : (withDts ? 0xC0 : 0x80)),
                          static_cast<uint8_t>(headerData)};
    out.insert(out.end(), h, h + 9);
    if (pts >= 0) {
        // The marker tells a reader what follows: 2 for a presentation time alone, 3 for one with
        // a decoding time after it, which itself carries 1.
        timeStamp(out, withDts ? 3 : 2, pts);
        if (withDts)
            timeStamp(out, 1, pts);
    }
    if (subHeader)
        out.insert(out.end(), subHeader, subHeader + sub);
    out.insert(out.end(), payload, payload + bytes);
}

} // namespace

Bytes EncodeMovieVideo(const MovieRecipe& recipe)
{
    Bytes out;
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG2VIDEO);
    if (!codec)
        return out;
    AVCodecContext* c = avcodec_alloc_context3(codec);
    AVFrame* f = av_frame_alloc();
    AVPacket* p = av_packet_alloc();
    c->width = recipe.width;
    c->height = recipe.height;
    c->time_base = AVRational{1, 30};
    c->framerate = AVRational{30, 1};
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    c->bit_rate = recipe.bitRate;
    c->gop_size = 15;
    // Without B pictures the decoding order is the display order, which lets the muxer write one
    // time as both stamps.
    c->max_b_frames = 0;
    c->thread_count = 1;
    // No encoder name in the stream, and the same bytes on every machine.
    c->flags |= AV_CODEC_FLAG_BITEXACT;
    if (avcodec_open2(c, codec, nullptr) == 0) {
        f->format = c->pix_fmt;
        f->width = recipe.width;
        f->height = recipe.height;
        if (av_frame_get_buffer(f, 0) == 0) {
            for (int i = 0; i < recipe.frames; ++i) {
                // The encoder may still hold a reference to the last picture's buffer; this gives
                // the frame its own copy before it is drawn over.
                if (av_frame_make_writable(f) < 0)
                    break;
                drawPicture(recipe, i, f);
                f->pts = i;
                if (avcodec_send_frame(c, f) == 0)
                    drain(c, p, out);
            }
            // A null frame starts the flush, so pictures still held in the encoder come out before
            // the end code is appended.
            avcodec_send_frame(c, nullptr);
            drain(c, p, out);
            const uint8_t end[4] = {0x00, 0x00, 0x01, 0xB7};
            out.insert(out.end(), end, end + 4);
        }
    }
    av_packet_free(&p);
    av_frame_free(&f);
    avcodec_free_context(&c);
    return out;
}

Bytes MovieTone(const MovieRecipe& recipe)
{
    Bytes out;
    if (recipe.toneHz <= 0)
        return out;
    const int samples = recipe.frames * kAudioRate / 30;
    // Rounds up to whole blocks, the rest of the last being silence: 1 frame is 1600 samples and
    // takes 7 blocks, 120 frames fill exactly 750.
    const int blocks = (samples + 255) / 256;
    // The stream header: collected by the player, not interpreted.
    const uint8_t headerId[4] = {'S', 'S', 'h', 'd'}, bodyId[4] = {'S', 'S', 'b', 'd'};
    out.reserve(40 + static_cast<size_t>(blocks) * kAudioBlockBytes);
    out.insert(out.end(), headerId, headerId + 4);
    // The size of the six words that follow, up to the body's mark.
    put32(out, 24);
    put32(out, 16);  // 16-bit PCM
    put32(out, kAudioRate);
    put32(out, 2);
    put32(out, kAudioBlockBytes / 2);
    put32(out, 0);
    put32(out, 0xFFFFFFFFu);
    out.insert(out.end(), bodyId, bodyId + 4);
    put32(out, static_cast<uint32_t>(blocks * kAudioBlockBytes));
    for (int b = 0; b < blocks; ++b) {
        int16_t block[512];
        for (int i = 0; i < 256; ++i) {
            const int n = b * 256 + i;
            // An integer phase, so that the tone is the same on every machine.
            const int phase = static_cast<int>((static_cast<int64_t>(n) * recipe.toneHz * 1024 / kAudioRate) % 1024);
            // Folds the phase into a triangle: 0 gives -256, 511 and 512 both give 255, 1023 gives
            // -256 again, so the wave joins without a jump. Times 24 it spans -6144 to 6120, well
            // inside 16 bits.
            const int tri = phase < 512 ? phase - 256 : 767 - phase;
            const int16_t v = static_cast<int16_t>(n < samples ? tri * 24 : 0);
            block[i] = v;
            block[256 + i] = v;
        }
        for (int16_t v : block) {
            out.push_back(static_cast<uint8_t>(v & 0xFF));
            out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
        }
    }
    return out;
}

Bytes MuxProgramStream(const Bytes& video, const Bytes& audio, int frames)
{
    Bytes out;
    // Average bytes a second, so that a byte offset can stand for a time. The added 1 keeps the
    // divisor above zero when the video is empty.
    const int64_t videoRate = frames > 0 ? static_cast<int64_t>(video.size()) * 30 / frames + 1 : 1;
    const int64_t audioRate = kAudioRate * 4;
    size_t v = 0, a = 0;
    bool first = true;
    const uint8_t subHeader[kAudioSubHeaderBytes] = {0xA0, 0x00, 0x00, 0x00};
    while (v < video.size() || a < audio.size()) {
        // Whichever stream is behind in time goes next; the sound an eighth
        // of a second ahead, so that it is there when the pictures start and
        // never so far ahead that its ring is full while pictures are due.
        const int64_t videoTime = static_cast<int64_t>(v) * kClock / videoRate;
        const int64_t audioTime = static_cast<int64_t>(a) * kClock / audioRate - kClock / 8;
        // The first pack is video even when the sound is behind, as the sequence header must come
        // first. Later, a stream that has run out leaves all remaining packs to the other.
        const bool takeAudio = !first && a < audio.size() && (v >= video.size() || audioTime < videoTime);
        // The sound's time starts at -11250 because of its lead, and a clock field cannot be
        // negative, hence the floor at zero.
        const int64_t scr = std::min(videoTime, std::max<int64_t>(audioTime, 0));
        packHeader(out, scr);
        int room = kPackBytes - kPackHeaderBytes;
        if (first) {
            systemHeader(out);
            room -= kSystemHeaderBytes;
        }
        if (takeAudio) {
            const int bytes = static_cast<int>(std::min<size_t>(room - 9 - 5 - kAudioSubHeaderBytes, audio.size() - a));
            // Adding the eighth back cancels the lead, which is only for ordering. Both streams
            // are then stamped a quarter second after their own position, so byte 0 of each gets
            // 22500.
            packet(out, 0xBD, audio.data() + a, bytes, audioTime + kClock / 8 + kClock / 4, false, subHeader);
            a += static_cast<size_t>(bytes);
        } else {
            // The first packet's time stamps put the sequence header at byte 51.
            const int bytes = static_cast<int>(std::min<size_t>(room - 9 - 10, video.size() - v));
            packet(out, 0xE0, video.data() + v, bytes, videoTime + kClock / 4, true, nullptr);
            v += static_cast<size_t>(bytes);
        }
        first = false;
    }
    const uint8_t end[4] = {0x00, 0x00, 0x01, 0xB9};
    out.insert(out.end(), end, end + 4);
    return out;
}

Bytes MakeMovie(const MovieRecipe& recipe) { return MuxProgramStream(EncodeMovieVideo(recipe), MovieTone(recipe), recipe.frames); }

void AddMovieFiles(DiscBuilder& disc)
{
    MovieRecipe background;
    background.frames = 60;
    background.hue = 1;
    disc.Add("moviepal/bg.pss", MakeMovie(background));
    for (int i = 0; i < 3; ++i) {
        MovieRecipe screen;
        // Hues run on from the background's 1: the screens take 2 to 4 and the lessons start at 5,
        // so no two groups share one.
        screen.hue = 2 + static_cast<unsigned int>(i);
        screen.toneHz = 330 + 110 * i;
        std::string name = kScreenMovies[i].request;
        name.replace(name.size() - 3, 3, "pss");
        disc.Add("moviepal/" + name, MakeMovie(screen));
    }
    // Short and silent: the school shows each lesson's skill.
    for (int i = 0; i < eTUTORIAL_NUM_TUTORIALS; ++i) {
        MovieRecipe lesson;
        lesson.frames = 60;
        lesson.hue = 5 + static_cast<unsigned int>(i);
        disc.Add(std::string("moviepal/hschool/") + tTutorial::sTutorialMovieNames[i] + ".pss", MakeMovie(lesson));
    }
}
