// The MPEG library: our program-stream demultiplexer over a hand-made
// fixture, the decoder over a movie the test-disc writer encodes, and the
// colour conversion into 16 x 16 blocks.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "../../common/Golden.h"
#include "host/ipu/libmpeg.h"
#include "tools/mkdisc/MovieFiles.h"

namespace {

using Bytes = std::vector<uint8_t>;

void append(Bytes& b, std::initializer_list<uint8_t> bytes) { b.insert(b.end(), bytes); }

// An MPEG-2 pack header (14 bytes, no stuffing).
void pack(Bytes& b) { append(b, {0, 0, 1, 0xBA, 0x44, 0, 4, 0, 4, 1, 0, 0x9D, 0x83, 0xF8}); }

// A packet with a time stamp of 90000 (one second) and `payload`.
void packet(Bytes& b, uint8_t id, const Bytes& payload)
{
    // The length field counts what follows it: 3 header bytes, 5 of time stamp and the payload. A
    // payload of 6 gives 14, and 20 bytes for the whole packet with its start code and length.
    const int length = 3 + 5 + static_cast<int>(payload.size());
    // 0x81 has the marker bits of an MPEG-2 header, 0x80 announces a presentation time stamp
    // alone, and 5 is its size. The stamp's bits are spread between marker bits: (0x05 >> 1) << 15
    // is 65536, 0xBF << 7 is 24448 and 0x21 >> 1 is 16, together 90000.
    append(b, {0, 0, 1, id, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length), 0x81, 0x80, 5});
    // 90000 = 0x15F90.
    append(b, {0x21, 0x00, 0x05, 0xBF, 0x21});
    b.insert(b.end(), payload.begin(), payload.end());
}

// One delivered packet. The bytes are a copy, so they can be compared after the ring has gone.
struct Seen {
    int stream;
    Bytes bytes;
    int64_t pts;
};

// Collects what the demultiplexer hands out. The constructor registers this object's own address
// as the callback argument, so a Demux must not be copied or moved while its library handle is in
// use.
struct Demux {
    sceMpeg mp;
    std::vector<Seen> seen;
    const uint8_t* ring = nullptr;
    int ringSize = 0;
    // Compared with the number of packets stored so far: 1 takes the first packet and refuses the
    // second. The default is too high to be reached here.
    int refuseFrom = 1 << 30;  // packets from this one on are refused

    Demux()
    {
        EXPECT_EQ(sceMpegCreate(&mp, nullptr, 0), 0);
        sceMpegAddStrCallback(&mp, sceMpegStrM2V, 0, Take, this);
        sceMpegAddStrCallback(&mp, sceMpegStrPCM, 0, TakePcm, this);
    }
    ~Demux() { sceMpegDelete(&mp); }

    // Returning 0 refuses the packet and leaves it in the stream, 1 takes it. The data may run
    // over the end of the ring, so each index is taken modulo its size: 6 bytes from offset 94 of
    // a 96-byte ring are 94, 95, 0, 1, 2 and 3.
    static int Store(Demux* d, int stream, sceMpegCbDataStr* s)
    {
        if (static_cast<int>(d->seen.size()) >= d->refuseFrom)
            return 0;
        Seen e{stream, {}, s->pts};
        const int start = static_cast<int>(s->data - d->ring);
        for (int i = 0; i < s->len; ++i)
            e.bytes.push_back(d->ring[(start + i) % d->ringSize]);
        d->seen.push_back(e);
        return 1;
    }
    static int Take(sceMpeg*, sceMpegCbDataStr* s, void* p) { return Store(static_cast<Demux*>(p), 0, s); }
    static int TakePcm(sceMpeg*, sceMpegCbDataStr* s, void* p) { return Store(static_cast<Demux*>(p), 1, s); }

    // The ring has to be set before the call, because Store works out offsets from it while the
    // demultiplexer runs. `start` plus `size` may go past the end of the ring; the result is the
    // number of bytes used up.
    int Run(const Bytes& ring, int start, int size)
    {
        this->ring = ring.data();
        ringSize = static_cast<int>(ring.size());
        return sceMpegDemuxPssRing(&mp, ring.data() + start, size, ring.data(), ringSize);
    }
};

// The layout the offsets below rely on: pack 14, video packet 20, pack 14, PCM packet 20, end code
// 4, in all 72 bytes. Changing a payload's size changes the expected counts too.
Bytes TwoPackets()
{
    Bytes b;
    pack(b);
    packet(b, 0xE0, {0, 0, 1, 0xB3, 7, 7});
    pack(b);
    packet(b, 0xBD, {0xA0, 0, 0, 0, 5, 6});
    append(b, {0, 0, 1, 0xB9});
    return b;
}

TEST(MpegDemux, PacketsGoToTheirStreamsAndTheEndCodeStays)
{
    const Bytes s = TwoPackets();
    Demux d;
    const int used = d.Run(s, 0, static_cast<int>(s.size()));
    EXPECT_EQ(used, static_cast<int>(s.size()) - 4) << "the end code is left for the player";
    ASSERT_EQ(d.seen.size(), 2u);
    EXPECT_EQ(d.seen[0].stream, 0);
    EXPECT_EQ(d.seen[0].bytes, Bytes({0, 0, 1, 0xB3, 7, 7}));
    EXPECT_EQ(d.seen[0].pts, 90000);
    EXPECT_EQ(d.seen[1].stream, 1);
    EXPECT_EQ(d.seen[1].bytes, Bytes({0xA0, 0, 0, 0, 5, 6})) << "the sub-header is the player's to skip";
}

TEST(MpegDemux, ARefusedOrUnfinishedPacketStopsBeforeIt)
{
    const Bytes s = TwoPackets();
    // Pack header, packet header with time stamp, and the payload of 6: the second pack starts at
    // 34.
    const int firstPack = 14 + 14 + 6;
    {
        Demux d;
        d.refuseFrom = 1;
        // The second pack's header is taken, its packet not.
        EXPECT_EQ(d.Run(s, 0, static_cast<int>(s.size())), firstPack + 14);
        EXPECT_EQ(d.seen.size(), 1u);
    }
    {
        Demux d;
        // Only 33 of the first 34 bytes are there, so the pack header is used up and the packet is
        // left where it is.
        EXPECT_EQ(d.Run(s, 0, firstPack - 1), 14) << "a packet cut short waits for its rest";
        EXPECT_TRUE(d.seen.empty());
    }
}

TEST(MpegDemux, GarbageIsSkippedToTheNextPackAndAPacketMayWrapTheRing)
{
    // The garbage holds a start code of its own, 0x42, which is not a pack and must not stop the
    // search.
    Bytes s = {1, 2, 3, 0, 0, 1, 0x42, 9, 9};
    const Bytes two = TwoPackets();
    s.insert(s.end(), two.begin(), two.end());
    Demux d;
    EXPECT_EQ(d.Run(s, 0, static_cast<int>(s.size())), static_cast<int>(s.size()) - 4);
    ASSERT_EQ(d.seen.size(), 2u);

    // The same stream written into a ring so that it wraps in its first packet.
    Bytes ring(96, 0xEE);
    // From 70 the pack takes 70 to 83, and the packet begins at 84 with 12 bytes left before the
    // end. Its header is 14 long, so the header itself is split and the payload starts at offset
    // 2.
    const int start = 70;
    for (size_t i = 0; i < two.size(); ++i)
        ring[(start + i) % ring.size()] = two[i];
    Demux w;
    EXPECT_EQ(w.Run(ring, start, static_cast<int>(two.size())), static_cast<int>(two.size()) - 4);
    ASSERT_EQ(w.seen.size(), 2u);
    EXPECT_EQ(w.seen[0].bytes, Bytes({0, 0, 1, 0xB3, 7, 7}));
}

TEST(MpegDemux, PacketsWithBadHeadersAreDropped)
{
    Bytes s;
    pack(s);
    // The header's own length runs past the packet: nothing to deliver.
    append(s, {0, 0, 1, 0xE0, 0, 4, 0x81, 0x80, 20, 1});
    // An MPEG-1 style header.
    append(s, {0, 0, 1, 0xE0, 0, 3, 0x0F, 1, 2});
    pack(s);
    packet(s, 0xE0, {0x55});
    Demux d;
    // Dropped packets still count as used; otherwise the player would offer them again and never
    // get past them. With no end code in this stream, the whole size is used.
    EXPECT_EQ(d.Run(s, 0, static_cast<int>(s.size())), static_cast<int>(s.size()));
    ASSERT_EQ(d.seen.size(), 1u);
    EXPECT_EQ(d.seen[0].bytes, Bytes({0x55}));
}

// ---- Decoding ----

struct Decoder {
    // Feeds a whole video to the library at once. The library gets a pointer into `ring`, so the
    // vector must not be resized or replaced while `mp` is in use.
    sceMpeg mp;
    Bytes ring;
    // Room for 896 macroblocks of 16 x 16 pixels at 4 bytes, 1024 bytes each. A 512 x 448 picture
    // is 32 x 28 blocks, exactly 896.
    std::vector<uint8_t> picture = std::vector<uint8_t>(896 * 1024);

    explicit Decoder(const Bytes& video) : ring(video)
    {
        EXPECT_EQ(sceMpegCreate(&mp, nullptr, 0), 0);
        sceMpegInputRing(&mp, ring.data(), static_cast<int>(ring.size()));
        sceMpegInputAdd(&mp, static_cast<int>(ring.size()));
    }
    ~Decoder() { sceMpegDelete(&mp); }
    // Counts pictures until the library returns anything but 0. The end of the stream and a
    // failure stop the loop alike, so tests that care ask sceMpegIsEnd afterwards.
    int Decode(int macroblocks = 896)
    {
        int pictures = 0;
        while (sceMpegGetPicture(&mp, picture.data(), macroblocks) == 0)
            ++pictures;
        return pictures;
    }
};

MovieRecipe Short(int frames)
{
    MovieRecipe s;
    s.frames = frames;
    s.hue = 3;
    return s;
}

TEST(MpegDecode, EveryPictureOfAStreamComesOutThenItsEnd)
{
    Decoder d(EncodeMovieVideo(Short(12)));
    EXPECT_EQ(d.Decode(), 12);
    EXPECT_EQ(sceMpegIsEnd(&d.mp), 1);
    EXPECT_EQ(d.mp.width, 512);
    EXPECT_EQ(d.mp.height, 448);
    EXPECT_EQ(d.mp.frameCount, 12);
    EXPECT_EQ(sceMpegInputPending(&d.mp), 0);
    // After a reset the same ring plays again from its start.
    sceMpegReset(&d.mp);
    sceMpegInputRing(&d.mp, d.ring.data(), static_cast<int>(d.ring.size()));
    sceMpegInputAdd(&d.mp, static_cast<int>(d.ring.size()));
    EXPECT_EQ(d.Decode(), 12);
}

TEST(MpegDecode, APictureLargerThanTheBufferOrOfAnotherSizeFails)
{
    {
        Decoder d(EncodeMovieVideo(Short(3)));
        EXPECT_EQ(d.Decode(895), 0) << "896 blocks do not go into 895";
    }
    MovieRecipe small = Short(3);
    small.width = 256;
    Bytes video = EncodeMovieVideo(Short(3));
    // Without the end code the first sequence runs straight into the second, so the change of size
    // comes in the middle of one stream.
    video.resize(video.size() - 4);  // without its end code
    const Bytes second = EncodeMovieVideo(small);
    video.insert(video.end(), second.begin(), second.end());
    Decoder d(video);
    // The decoder may hold the last picture of the first size when the new
    // size arrives; none of the second size ever comes out.
    const int pictures = d.Decode();
    EXPECT_GE(pictures, 2);
    EXPECT_LE(pictures, 3);
    EXPECT_EQ(d.mp.width, 512);
    // Decoding stopped because of the new size, not because the stream was over.
    EXPECT_EQ(sceMpegIsEnd(&d.mp), 0);
}

TEST(MpegDecode, AnAbortFailsThePictureAndNoInputFailsOnTheMainThread)
{
    Decoder d(EncodeMovieVideo(Short(4)));
    sceMpegGetPictureAbort(&d.mp);
    EXPECT_LT(sceMpegGetPicture(&d.mp, d.picture.data(), 896), 0);
    EXPECT_EQ(sceMpegGetPicture(&d.mp, d.picture.data(), 896), 0) << "an abort fails one picture";
    sceMpeg empty;
    ASSERT_EQ(sceMpegCreate(&empty, nullptr, 0), 0);
    int noData = 0;
    // The callback claims success without adding any input. The picture must then fail rather than
    // ask again for ever, which is why the count is exactly 1.
    sceMpegAddCallback(&empty, sceMpegCbNodata, [](sceMpeg*, sceMpegCbData*, void* n) {
        ++*static_cast<int*>(n);
        return 1;
    }, &noData);
    EXPECT_LT(sceMpegGetPicture(&empty, d.picture.data(), 896), 0);
    EXPECT_EQ(noData, 1) << "the player was asked for more first";
    sceMpegDelete(&empty);
}

TEST(MpegDecode, DamagedStreamsNeverReadOutsideTheirData)
{
    const Bytes clean = EncodeMovieVideo(Short(8));
    // A fixed seed gives the same damage on every run, so a failing round can be repeated.
    uint32_t seed = 12345;
    for (int round = 0; round < 12; ++round) {
        Bytes damaged = clean;
        for (int i = 0; i < 40; ++i) {
            seed = seed * 1103515245u + 12345u;
            // The `| 1` makes the mask odd, so each hit really changes its byte. Every third round
            // also loses the second half of the stream.
            damaged[(seed >> 8) % damaged.size()] ^= static_cast<uint8_t>(seed >> 24 | 1);
        }
        if (round % 3 == 0)
            damaged.resize(damaged.size() / 2);
        Decoder d(damaged);
        // Damage may lose pictures or make up new ones, so only a bound well above the 8 encoded
        // is checked. What matters is that decoding ends.
        EXPECT_LE(d.Decode(), 64);
    }
}

TEST(MpegDecode, ADecodedPictureMatchesItsGolden)
{
    Decoder d(EncodeMovieVideo(Short(6)));
    for (int i = 0; i < 6; ++i)
        ASSERT_EQ(sceMpegGetPicture(&d.mp, d.picture.data(), 896), 0);
    // Blocks back into rows.
    GoldenPicture p;
    p.w = 512;
    p.h = 448;
    p.rgba.resize(512 * 448);
    for (int y = 0; y < 448; ++y)
        for (int x = 0; x < 512; ++x) {
            // Blocks lie row by row, 32 to a row, with their pixels row by row inside. For x = 17,
            // y = 20 that is block 33 at byte 33792, then (4 * 16 + 1) * 4 = 260 within it, so
            // byte 34052.
            const uint8_t* px = d.picture.data() + ((y / 16) * 32 + x / 16) * 1024 + ((y % 16) * 16 + x % 16) * 4;
            // The converter writes 0x80 as alpha; the golden picture is compared as opaque, so
            // alpha is set to 0xFF here.
            p.rgba[static_cast<size_t>(y) * 512 + x] = px[0] | px[1] << 8 | px[2] << 16 | 0xFF000000u;
        }
    ExpectMatchesGolden(p, KREXPRO_TEST_DATA_DIR, "decoded_picture.png");
}

TEST(MpegConvert, LimitedRangeColoursBecomeFullRangeInBlocks)
{
    struct Case {
        uint8_t y, cb, cr;
        uint8_t r, g, b;
    };
    // In the last case the luma below 16 is not raised first: 1.164 * (0 - 16) is about -19, and
    // the two chroma terms add about 154 to green, giving 135. Red and blue come out negative and
    // are clamped to 0.
    const Case cases[] = {
        {16, 128, 128, 0, 0, 0},        // black
        {235, 128, 128, 255, 255, 255}, // white
        {81, 90, 240, 255, 0, 0},       // red
        {145, 54, 34, 0, 255, 0},       // green
        {41, 240, 110, 0, 0, 255},      // blue
        {0, 0, 0, 0, 135, 0},           // out of range: clamped
    };
    for (const Case& c : cases) {
        // Two blocks side by side, 32 x 16 pixels. The chroma planes have half the width and half
        // the height, 16 x 8.
        std::vector<uint8_t> y(32 * 16, c.y), cb(16 * 8, c.cb), cr(16 * 8, c.cr), out(2 * 1024);
        ipuConvertBT601(y.data(), 32, cb.data(), 16, cr.data(), 16, 32, 16, out.data());
        // The first pixel of the first block and the last pixel of the second, so both ends of the
        // output are checked.
        for (int at : {0, 1024 + 255 * 4}) {
            EXPECT_NEAR(out[at + 0], c.r, 2) << int(c.y);
            EXPECT_NEAR(out[at + 1], c.g, 2) << int(c.y);
            EXPECT_NEAR(out[at + 2], c.b, 2) << int(c.y);
            EXPECT_EQ(out[at + 3], 0x80);
        }
    }
    // Block order: the second block starts at pixel 16 of the first row.
    std::vector<uint8_t> y(32 * 16, 16), cb(16 * 8, 128), cr(16 * 8, 128), out(2 * 1024);
    y[16] = 235;
    ipuConvertBT601(y.data(), 32, cb.data(), 16, cr.data(), 16, 32, 16, out.data());
    // Pixel 16 opens the second block, at byte 1024. Were the output in plain rows it would be at
    // byte 64, which here is the first pixel of the first block's second row and stays black.
    EXPECT_EQ(out[1024], 255);
    EXPECT_EQ(out[16 * 4], 0);
}

}  // namespace
