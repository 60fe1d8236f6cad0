// The sound module through its remote call: the reply's words, patches and
// voices, streams fed by data requests (mono, chained, stereo), bank bodies,
// checked addresses, disc errors, the field clock and repeatability.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "host/ee/ee.h"
#include "host/ee/eeKernel.h"
#include "host/iop/sound/Adpcm.h"
#include "tests/host/iop/HostTestSupport.h"
#include "tests/host/iop/ModuleClient.h"

namespace {

using C = ModuleClient;

// The sine starts at phase zero, one entry per sample at 48 kHz, so 750 Hz repeats after 64
// entries. Keep the amplitude within 16 bits, because the cast to int16_t does not clamp.
std::vector<int16_t> Tone(size_t count, double hertz, double amplitude)
{
    std::vector<int16_t> s(count);
    for (size_t i = 0; i < count; ++i)
        s[i] = static_cast<int16_t>(std::lround(amplitude * std::sin(i * 2.0 * M_PI * hertz / 48000.0)));
    return s;
}

// A mono stream file: a 48-byte header the module skips, then ADPCM.
std::vector<uint8_t> MonoStreamFile(const std::vector<uint8_t>& adpcm)
{
    // The header is filled with 0xEE rather than zeros, so a module that played it would put bytes
    // of its own into the ring and the comparison with the decoded ADPCM would show it. The sizes
    // the tests register are those of the whole file, header included.
    std::vector<uint8_t> file(48 + adpcm.size(), 0xEE);
    std::copy(adpcm.begin(), adpcm.end(), file.begin() + 48);
    return file;
}

// One channel of the capture.
std::vector<int16_t> Channel(const std::vector<int16_t>& capture, int side)
{
    std::vector<int16_t> out;
    // The capture holds left and right in turn, so side 0 takes the even entries and side 1 the
    // odd ones.
    for (size_t i = side; i < capture.size(); i += 2)
        out.push_back(capture[i]);
    return out;
}

// Where `expected` (delayed by the interpolation's one sample) starts in
// `heard`, judged past the attack; -1 when it is not there within `tolerance`.
long FindPlayed(const std::vector<int16_t>& heard, const std::vector<int16_t>& expected, int tolerance)
{
    // The first 200 samples are passed over because the attack still scales them; attack rate 26,
    // which most streams here use, lasts 96 samples. The next 400 are compared, so an expectation
    // shorter than 600 samples cannot be judged and gives -1.
    const size_t skip = 200, span = 400;
    if (expected.size() < skip + span)
        return -1;
    // The last entry read is heard[at + 600], the extra one being the interpolation's delay, so
    // 601 entries must remain from `at`. The first offset that fits is returned.
    for (size_t at = 0; at + skip + span + 1 <= heard.size(); ++at) {
        bool match = true;
        for (size_t j = skip; j < skip + span && match; ++j)
            match = std::abs(heard[at + j + 1] - expected[j]) <= tolerance;
        if (match)
            return static_cast<long>(at);
    }
    return -1;
}

// Largest difference between what was heard from `at` on and what was
// expected, past the attack.
int MaxError(const std::vector<int16_t>& heard, long at, const std::vector<int16_t>& expected, size_t count)
{
    int worst = 0;
    // Nothing here checks the bounds: `count` must not pass expected.size(), heard must reach
    // index at + count, and `at` must not be FindPlayed's -1. Callers therefore assert the offset
    // first or pass 0.
    for (size_t j = 200; j < count; ++j)
        worst = std::max(worst, std::abs(heard[at + j + 1] - expected[j]));
    return worst;
}

// A mono stream of a tone in file slot 1, its ring of two 0x200-byte halves
// at 0x5010.
void RegisterToneStream(C& c, size_t samples)
{
    // This only encodes and registers; the test must still send command 1 to start the stream. A
    // 0x200-byte half is 32 frames or 896 samples, little more than one field's 800.8, so requests
    // follow each other quickly once it plays.
    std::vector<int16_t> tone = Tone(samples, 700.0, 6000.0);
    c.files[1] = MonoStreamFile(adpcmEncode(tone.data(), tone.size(), AdpcmLoop{}));
    uint32_t size = static_cast<uint32_t>(c.files[1].size());
    // Operands are 16-bit words, so addresses and sizes travel as a high and a low half: 0, 0x5010
    // is the ring's address and 0, 0x400 its size. The 48 that ends command 30 is the offset where
    // playing begins.
    c.Command(13, {1, 0, 0x5010, 0, 0x400});
    c.Command(30, {1, 0, 0, C::Hi(size), C::Lo(size), 1, 0, 48});
}

// Warnings are silenced because several tests send commands that are meant to be refused. The
// capture is switched by a free function and not by the client, and many tests leave it on, so it
// is turned off here before it can reach the next test.
class ModuleTest : public ::testing::Test {
protected:
    void SetUp() override { eeSetWarningsQuiet(true); }
    void TearDown() override
    {
        sndSetCapture(false);
        eeSetWarningsQuiet(false);
    }
};

TEST_F(ModuleTest, LoadingTheModuleFileStartsTheServer)
{
    // The reset comes first so that a module loaded by an earlier test cannot answer the bind that
    // has to fail.
    iopReset();
    sceSifClientData client;
    EXPECT_LT(sceSifBindRpc(&client, SND_SERVER_ID, 0), 0) << "no module, no server";
    EXPECT_EQ(client.serve, nullptr);
    InsertImage(MakeImage({{"KREXPRO/IRX/SDRDRV.IRX", SystemFile("SDRDRV.IRX")}}));
    ASSERT_GE(sceSifLoadModule("cdrom:\\KREXPRO\\IRX\\SDRDRV.IRX;1", 0, nullptr), 0);
    EXPECT_TRUE(sndModuleRunning());
    EXPECT_EQ(sceSifBindRpc(&client, SND_SERVER_ID, 0), 0);
    EXPECT_NE(client.serve, nullptr);
    // Resetting the I/O processor must also take the module down. The image is ejected afterwards
    // so that the tests that follow do not find this one's disc.
    iopReset();
    EXPECT_FALSE(sndModuleRunning());
    cdvdEjectImage();
}

TEST_F(ModuleTest, EveryReplyHasAFreshSerialAndTheStatusWords)
{
    C c;
    Reply first = c.Send();
    Reply second = c.Command(14, {C::Hi(0x95010), C::Lo(0x95010)}).Send();
    EXPECT_EQ(first.N(), 0u);
    EXPECT_NE(second.serial(), first.serial());
    EXPECT_EQ(second.request(), -1);
    EXPECT_EQ(second.at(4), 0x95010u) << "the sound-memory write address";
    EXPECT_EQ(second.at(58), 0u) << "the disc bits stay clear";
    for (int ch = 0; ch < 48; ++ch)
        EXPECT_EQ(second.keyStatus(ch), 0);
    // Stream buffers are listed with their I/O processor addresses.
    c.Command(13, {0, 0, 0x5010, 0, 0x400}).Command(13, {2, 0, 0x6010, 0, 0x400});
    Reply r = c.Send();
    // M is the highest registered stream plus one, not the number of buffers: streams 0 and 2 give
    // 3, and the gap at stream 1 is reported as address 0.
    ASSERT_EQ(r.M(), 3u);
    EXPECT_NE(r.at(68), 0u);
    EXPECT_EQ(r.at(69), 0u) << "stream 1 has no buffer";
    EXPECT_NE(iopMemoryAt(r.at(68), 0x400), nullptr);
    EXPECT_NE(iopMemoryAt(r.at(70), 0x400), nullptr);
    EXPECT_NE(r.at(68), r.at(70));
    EXPECT_LE(r.at(50), 0x200000u);
    EXPECT_GT(r.at(50), 0u) << "I/O processor memory left";
}

TEST_F(ModuleTest, APatchPlaysAtItsPitchAndVolumeAndStops)
{
    C c;
    // 40 frames of 28 samples make 1120 samples in 640 bytes. Three fields give about 2402
    // samples, so the comparison over 2300 goes through the loop's return twice, at 1120 and at
    // 2240.
    std::vector<int16_t> tone = Tone(28 * 40, 1000.0, 8000.0);
    std::vector<uint8_t> sample = adpcmEncode(tone.data(), tone.size(), AdpcmLoop{true, 0});
    c.Upload(0x95010, sample);
    c.Command(28, {5, C::Hi(0x95010), C::Lo(0x95010)});
    // The sixth operand packs both envelope rates, attack 26 in the low byte and release 10 in the
    // high byte. The left volume is full and the right zero, which is what the silent right
    // channel is checked against later.
    c.Command(0, {5, 10, 0x3FFF, 0, 4096, 26 + 256 * 10, 0, 0});
    c.Command(0, {6, 11, 0x3FFF, 0x3FFF, 4096, 26 + 256 * 10, 0, 0});  // patch 6 was never placed
    Reply r = c.Send();
    EXPECT_EQ(sndPatchAddress(5), 0x95010u);
    EXPECT_EQ(r.keyStatus(10), 2);
    EXPECT_EQ(r.keyStatus(11), 0);
    sndSetCapture(true);
    for (int f = 0; f < 3; ++f)
        sndModuleOnField();
    std::vector<int16_t> heard = sndTakeCapture();
    // The expectation is decoded from the encoded bytes and not taken from the tone, so the
    // encoder's own loss does not count against the tolerance of 3.
    std::vector<int16_t> expected = adpcmDecode(sample.data(), sample.size());
    std::vector<int16_t> looped;
    while (looped.size() < 2500)
        looped.insert(looped.end(), expected.begin(), expected.end());
    std::vector<int16_t> left = Channel(heard, 0);
    EXPECT_EQ(FindPlayed(left, looped, 3), 0) << "the loop plays from the first field";
    EXPECT_LE(MaxError(left, 0, looped, 2300), 3);
    for (int16_t s : Channel(heard, 1))
        ASSERT_EQ(s, 0) << "nothing on the right";

    // Half the pitch word reads half as fast.
    uint32_t before = sndVoiceState(10).address;
    c.Command(3, {10, 2048}).Send();
    sndModuleOnField();
    // At half speed a field of about 801 output samples reads some 400 source samples, or 14.3
    // frames, hence the range from 13 to 16. The plain subtraction holds because the voice is only
    // about 5 frames into its 40-frame loop here and does not wrap within the field.
    uint32_t frames = (sndVoiceState(10).address - before) / 16;
    EXPECT_GE(frames, 13u);
    EXPECT_LE(frames, 16u);
    // The offset starts the patch further in.
    c.Command(0, {5, 12, 0x3FFF, 0x3FFF, 4096, 0, 0, 32}).Send();
    EXPECT_EQ(sndVoiceState(12).address, 0x95010u + 32u);

    // Release rate 10 lasts 1024 samples and a field about 801, so the voice still reports 1 after
    // one field and has ended by the second.
    r = c.Command(4, {10}).Send();
    EXPECT_EQ(r.keyStatus(10), 1) << "releasing";
    sndModuleOnField();
    EXPECT_EQ(c.Send().keyStatus(10), 1) << "a release of 21 ms lasts into the second field";
    for (int f = 0; f < 3; ++f)
        sndModuleOnField();
    EXPECT_EQ(c.Send().keyStatus(10), 0);
}

TEST_F(ModuleTest, AddressesOutsideEitherMemoryAreRefused)
{
    C c;
    std::vector<uint8_t> bytes(64, 0x5A);
    sceSifDmaData outside{bytes.data(), 0x200000 - 32, 64, 0};
    EXPECT_EQ(sceSifSetDma(&outside, 1), 0u);
    // In 32 bits 0xFFFFFFF0 + 64 wraps round to 0x30, so a check that only compared the sum with
    // the memory's end would let this transfer through.
    sceSifDmaData wrap{bytes.data(), 0xFFFFFFF0u, 64, 0};
    EXPECT_EQ(sceSifSetDma(&wrap, 1), 0u);
    // The limit is exact: 0x1FFFC0 + 0x40 ends right at 0x200000 and is allowed, while one byte
    // more gives null.
    EXPECT_EQ(iopMemoryAt(0x1FFFC0, 0x41), nullptr);
    EXPECT_NE(iopMemoryAt(0x1FFFC0, 0x40), nullptr);

    // A copy into sound memory that would pass its end, or from beyond the
    // I/O processor's, changes nothing.
    c.Upload(0x200000 - 32, bytes);
    c.Command(52, {C::Hi(0x1FFFF0), C::Lo(0x1FFFF0), 0, 0x1000, 0, 0x40});
    c.Send();
    EXPECT_EQ(sndMemory()[0x200000 - 1], 0);
    EXPECT_EQ(sndMemory()[0x1000], 0);
    // A patch beyond sound memory is not placed and does not play.
    c.Command(28, {7, 0x20, 0x0000});
    c.Command(0, {7, 3, 0x3FFF, 0x3FFF, 4096, 0, 0, 0});
    c.Command(13, {5, 0x1F, 0xFF00, 0, 0x400});  // a stream buffer past the end
    c.Command(14, {0x30, 0});                    // a write address past the end
    Reply r = c.Send();
    EXPECT_EQ(sndPatchAddress(7), 0xFFFFFFFFu);
    EXPECT_EQ(r.keyStatus(3), 0);
    EXPECT_EQ(r.M(), 0u);
    EXPECT_EQ(r.at(4), 0u);
}

TEST_F(ModuleTest, AMonoStreamPlaysItsFileThroughDataRequests)
{
    C c;
    std::vector<int16_t> tone = Tone(20000, 750.0, 9000.0);
    std::vector<uint8_t> adpcm = adpcmEncode(tone.data(), tone.size(), AdpcmLoop{});
    c.files[2] = MonoStreamFile(adpcm);
    uint32_t size = static_cast<uint32_t>(c.files[2].size());
    c.Command(16, {6});
    // A ring of two halves of 128 frames: each half lasts more than four
    // fields, time enough for the driver to answer.
    c.Command(13, {2, 0, 0x5010, 0, 0x1000});
    c.Command(30, {2, 0, 1234, C::Hi(size), C::Lo(size), 1, 0, 48});
    // The second operand packs two numbers: voice 20 in the low byte and 2 in the high byte. The
    // reply's record packs its first word too, with the stream from bit 4 and the voice from bit
    // 10, six bits each.
    c.Command(1, {2, 20 + 256 * 2, 0x3FFF, 0x3FFF, 4096, 1, 26 + 256 * 10});
    Reply r = c.Send();
    ASSERT_EQ(r.N(), 1u);
    const uint32_t* record = r.stream(0);
    EXPECT_EQ((record[0] >> 4) & 63, 2u);
    EXPECT_EQ((record[0] >> 10) & 63, 20u);
    EXPECT_NE(record[0] & 3, 0u) << "reading";
    EXPECT_EQ(record[1], 0x5010u);
    EXPECT_EQ(record[2] & 0xFFFF, 2u);
    EXPECT_EQ(record[2] >> 31, 0u) << "not active before its data";
    EXPECT_EQ(record[3], 1u);
    // Words 9 and 10 say where the data go and how many bytes are wanted; words 21, 39 and 55 name
    // the file, its sector and the offset in it. Word 11 is the check value the driver has to send
    // back with its answer.
    EXPECT_EQ(r.request(), 2);
    EXPECT_EQ(r.at(9), r.at(68 + 2)) << "into the stream's buffer";
    EXPECT_EQ(r.at(10), 0x800u) << "half the ring";
    EXPECT_EQ(r.at(21), 2u);
    EXPECT_EQ(r.at(39), 1234u) << "the file's sector";
    EXPECT_EQ(r.at(55), 48u) << "past the header";
    EXPECT_EQ(r.at(54), 0x800u);
    EXPECT_EQ(r.at(48), 0u);
    EXPECT_NE(r.at(11), 0u);

    // A wrong check value answers nothing.
    uint32_t check = r.at(11);
    // Command 9 answers a request. With a check value that does not match, the request stays open
    // under its old value, so an answer meant for another request cannot be taken for this one.
    r = c.Command(9, {2, static_cast<uint16_t>(check + 1)}).Send();
    EXPECT_EQ(r.request(), 2);
    EXPECT_EQ(r.at(11), check);

    sndSetCapture(true);
    // RunFields gives back the number of fields it ran, so a result below 60 means that the stream
    // left the list and not that the limit was reached.
    int fields = c.RunFields(60, [&] { return c.last.N() == 0; });
    EXPECT_LT(fields, 60) << "the stream ends by itself";
    std::vector<int16_t> expected = adpcmDecode(adpcm.data(), adpcm.size());
    std::vector<int16_t> left = Channel(sndTakeCapture(), 0);
    long at = FindPlayed(left, expected, 3);
    ASSERT_GE(at, 0);
    EXPECT_LE(MaxError(left, at, expected, tone.size() - 1), 3) << "every half arrives in time";
    // Sample j is heard at at + j + 1, which puts the last one at at + expected.size(). Checking
    // begins one entry after that.
    for (size_t i = at + expected.size() + 2; i < left.size(); ++i)
        ASSERT_EQ(left[i], 0) << "silent after the end";
    // The count rounds up to whole 0x800-byte pieces: 20000 samples need 715 frames or 11440
    // bytes, which take 6 requests.
    EXPECT_EQ(c.requestsAnswered, static_cast<int>((adpcm.size() + 0x7FF) / 0x800));
    EXPECT_EQ(c.Send().keyStatus(20), 0);
}

TEST_F(ModuleTest, AChainedStreamAsksAcrossItsFilesOnce)
{
    C c;
    // The first file is sized to end inside a request: 176 frames are 0xB00 bytes, so the first
    // request takes 0x800 and the second has 0x300 left to take from it, plus 0x500 from the file
    // behind.
    std::vector<int16_t> a = Tone(28 * 176, 500.0, 7000.0), b = Tone(28 * 300, 900.0, 7000.0);
    std::vector<uint8_t> first = adpcmEncode(a.data(), a.size(), AdpcmLoop{});
    std::vector<uint8_t> second = adpcmEncode(b.data(), b.size(), AdpcmLoop{});
    ASSERT_EQ(first.size(), 0xB00u);
    c.files[3] = MonoStreamFile(first);
    c.files[11] = MonoStreamFile(second);
    uint32_t sizeA = static_cast<uint32_t>(c.files[3].size()), sizeB = static_cast<uint32_t>(c.files[11].size());
    uint32_t playB = static_cast<uint32_t>(second.size());
    c.Command(35, {17});
    c.Command(13, {3, 0, 0x5010, 0, 0x1000});
    c.Command(30, {3, 0, 10, C::Hi(sizeA), C::Lo(sizeA), 1, 0, 48});
    c.Command(30, {11, 0, 20, C::Hi(sizeB), C::Lo(sizeB), 1, 0, 48});
    c.Command(1, {3, 9 + 256 * 3, 0x3FFF, 0, 4096, 1, 26 + 256 * 10});
    // This chains file 11 behind stream 3, with its play size in two halves and then its offset.
    // The play size leaves the header out, unlike the file size registered by command 30.
    c.Command(27, {3, 1, 11, C::Hi(playB), C::Lo(playB), 0, 48});
    Reply r = c.Send();
    EXPECT_EQ(r.at(10), 0x800u);
    EXPECT_EQ(r.at(54), 0x800u);
    EXPECT_EQ(r.at(48), 1u) << "one file chained";
    sndSetCapture(true);
    // Both requests are answered before any field runs. The stream has short halves and waits for
    // the two of them, so this is what lets the tone begin at offset 0 of the capture.
    c.AnswerRequest();
    r = c.Send();
    // The second request takes the rest of the first file and the start of
    // the second.
    EXPECT_EQ(r.at(49), 0u);
    EXPECT_EQ(r.at(55), 48u + 0x800u);
    EXPECT_EQ(r.at(54), 0x300u);
    EXPECT_EQ(r.at(10), 0x800u);
    EXPECT_EQ(r.at(21 + 1), 11u);
    EXPECT_EQ(r.at(12 + 1), 48u);
    EXPECT_EQ(r.at(30 + 1), playB);
    EXPECT_EQ(r.at(39 + 1), 20u);
    uint32_t check = r.at(11);
    c.AnswerRequest();
    r = c.Send();
    EXPECT_NE(r.at(11), check) << "each request has its own check value";
    EXPECT_EQ(c.requestsAnswered, 2);

    c.RunFields(60, [&] { return c.last.N() == 0; });
    // The two files are joined before decoding because the voice plays them as one run: the ADPCM
    // filter works from the samples before it, and at the seam those belong to the first file.
    std::vector<uint8_t> both = first;
    both.insert(both.end(), second.begin(), second.end());
    std::vector<int16_t> expected = adpcmDecode(both.data(), both.size());
    std::vector<int16_t> left = Channel(sndTakeCapture(), 0);
    long at = FindPlayed(left, expected, 3);
    ASSERT_EQ(at, 0) << "from the first field";
    EXPECT_LE(MaxError(left, at, expected, expected.size() - 2), 3) << "the very last sample is never reached";
    EXPECT_EQ(c.requestsAnswered, static_cast<int>((both.size() + 0x7FF) / 0x800));
}

TEST_F(ModuleTest, AChainedFileWithoutAnOffsetIsAskedFromPastItsHeader)
{
    // The driver registers every chained file to play from byte 48 and
    // chains a whole file with no offset and no play size.
    C c;
    std::vector<int16_t> a = Tone(28 * 176, 500.0, 7000.0), b = Tone(28 * 300, 900.0, 7000.0);
    c.files[3] = MonoStreamFile(adpcmEncode(a.data(), a.size(), AdpcmLoop{}));
    c.files[11] = MonoStreamFile(adpcmEncode(b.data(), b.size(), AdpcmLoop{}));
    uint32_t sizeA = static_cast<uint32_t>(c.files[3].size()), sizeB = static_cast<uint32_t>(c.files[11].size());
    c.Command(35, {17});
    c.Command(13, {3, 0, 0x5010, 0, 0x1000});
    c.Command(30, {3, 0, 10, C::Hi(sizeA), C::Lo(sizeA), 1, 0, 48});
    c.Command(30, {11, 0, 20, C::Hi(sizeB), C::Lo(sizeB), 1, 0, 48});
    c.Command(1, {3, 9 + 256 * 3, 0x3FFF, 0, 4096, 1, 26 + 256 * 10});
    // With play size and offset both zero, the module falls back on what command 30 registered: it
    // starts at byte 48 and plays the rest, here 4848 - 48 = 4800 bytes.
    c.Command(27, {3, 1, 11, 0, 0, 0, 0});
    Reply r = c.Send();
    EXPECT_EQ(r.at(48), 1u) << "one file chained";
    EXPECT_EQ(r.at(21 + 1), 11u);
    EXPECT_EQ(r.at(12 + 1), 48u) << "the header is not played";
    EXPECT_EQ(r.at(30 + 1), sizeB - 48);
}

TEST_F(ModuleTest, AStereoPairPlaysTheInterleavedChannelsOnTwoVoices)
{
    C c;
    // Different pitches, levels and lengths make exchanged channels, or one channel leaking into
    // the other, fail the comparison.
    std::vector<int16_t> l = Tone(15000, 600.0, 8000.0), rr = Tone(14000, 1300.0, 5000.0);
    std::vector<uint8_t> left = adpcmEncode(l.data(), l.size(), AdpcmLoop{});
    std::vector<uint8_t> right = adpcmEncode(rr.data(), rr.size(), AdpcmLoop{});
    c.files[0] = adpcmInterleaveStereo(left, right, 0x800);
    uint32_t size = static_cast<uint32_t>(c.files[0].size());
    // The ring of 0x2000 bytes serves both channels. Each gets 0x1000, the left from 0x5010 and
    // the right from 0x6010, so half the ring holds one 0x800-byte block for each side.
    c.Command(13, {0, 0, 0x5010, 0, 0x2000});
    c.Command(30, {0, 0, 0, C::Hi(size), C::Lo(size), 1, 0, 0});
    c.Command(1, {0, 30, 0x3FFF, 0, 4096, 1, 26 + 256 * 10});
    c.Command(43, {0, 0, 0, 0x800});
    c.Command(44, {256 * 1 + 0, 31, 1, 0, 0x3FFF, 0, 0x6010});
    Reply r = c.Send();
    ASSERT_EQ(r.request(), 0);
    EXPECT_EQ(r.at(10), 0x1000u) << "one block of each channel";
    EXPECT_EQ(r.at(5), 0u) << "the pair waits for its data";
    sndSetCapture(true);
    c.RunFields(60, [&] { return c.last.N() == 0; });
    std::vector<int16_t> heard = sndTakeCapture();
    std::vector<int16_t> expectLeft = adpcmDecode(left.data(), left.size());
    std::vector<int16_t> expectRight = adpcmDecode(right.data(), right.size());
    std::vector<int16_t> heardLeft = Channel(heard, 0), heardRight = Channel(heard, 1);
    long at = FindPlayed(heardLeft, expectLeft, 3);
    ASSERT_GE(at, 0);
    EXPECT_LE(MaxError(heardLeft, at, expectLeft, l.size() - 1), 3);
    // The right channel must be found at the very offset of the left one, since both voices have
    // to be keyed on in the same field.
    EXPECT_EQ(FindPlayed(heardRight, expectRight, 3), at) << "both channels start together";
    EXPECT_LE(MaxError(heardRight, at, expectRight, rr.size() - 1), 3);
}

// A started stream whose data are late (the disc busy elsewhere) holds its
// voices: every reply until the data come reports them in use, mono or
// stereo, so that the driver never takes the stream for ended. A stream
// loaded without its start is the exception: idle until its pitch comes.
TEST_F(ModuleTest, AStreamWaitingForItsDataHoldsItsVoices)
{
    struct Case {
        const char* name;
        bool stereo;
        bool withoutStart;
    };
    for (const Case& k : {Case{"mono", false, false}, Case{"stereo", true, false}, Case{"queued", false, true}}) {
        SCOPED_TRACE(k.name);
        C c;
        std::vector<int16_t> tone = Tone(6000, 700.0, 6000.0);
        std::vector<uint8_t> adpcm = adpcmEncode(tone.data(), tone.size(), AdpcmLoop{});
        c.files[0] = k.stereo ? adpcmInterleaveStereo(adpcm, adpcm, 0x800) : MonoStreamFile(adpcm);
        uint32_t size = static_cast<uint32_t>(c.files[0].size());
        c.Command(13, {0, 0, 0x5010, 0, 0x2000});
        c.Command(30, {0, 0, 0, C::Hi(size), C::Lo(size), 1, 0, static_cast<uint16_t>(k.stereo ? 0 : 48)});
        // Command 47 has to come before the start command it applies to; the stream is then loaded
        // but waits for a pitch.
        if (k.withoutStart)
            c.Command(47, {0});
        c.Command(1, {0, 30, 0x3FFF, 0, 4096, 1, 26 + 256 * 10});
        if (k.stereo) {
            c.Command(43, {0, 0, 0, 0x800});
            c.Command(44, {256 * 1 + 0, 31, 1, 0, 0x3FFF, 0, 0x6010});
        }
        const int expected = k.withoutStart ? 0 : 2;
        // The request is left unanswered for ten fields, and it must stay open while the voice
        // status holds. Voice 29, which belongs to no stream, shows that only the stream's own
        // voices are reported.
        for (int field = 0; field < 10; ++field) {
            Reply r = c.Send();
            ASSERT_EQ(r.request(), 0) << "field " << field;
            EXPECT_EQ(r.keyStatus(30), expected) << "field " << field;
            if (k.stereo) {
                EXPECT_EQ(r.keyStatus(31), expected) << "field " << field;
            }
            EXPECT_EQ(r.keyStatus(29), 0);
            sndModuleOnField();
        }
        // Answered, it plays and holds them as any voice does, then lets go.
        c.RunFields(60, [&] { return c.last.N() == 0; });
        if (k.withoutStart)
            c.Command(3, {30, 4096});
        c.RunFields(60, [&] { return c.last.N() == 0; });
        Reply r = c.Send();
        EXPECT_EQ(r.N(), 0u) << "it played out";
        EXPECT_EQ(r.keyStatus(30), 0);
        EXPECT_EQ(r.keyStatus(31), 0);
    }
}

// A stream whose ring half lasts long enough (half a second and more at its
// pitch) starts as soon as its first half is in, the other half's request
// going out behind it; with short halves it waits for both, so that the
// second cannot come too late.
TEST_F(ModuleTest, AStreamWithLongHalvesStartsOnItsFirstHalf)
{
    struct Case {
        uint32_t ring;
        uint16_t pitch;
        bool startsOnFirst;
    };
    // 0x10000 bytes: halves of 57344 samples, 1.2 s at 48 kHz; 0x1000:
    // 3584 samples, 75 ms at 48 kHz and 0.6 s at 6 kHz.
    for (const Case& k : {Case{0x10000, 4096, true}, Case{0x1000, 4096, false}, Case{0x1000, 512, true}}) {
        SCOPED_TRACE(testing::Message() << "ring " << k.ring << " pitch " << k.pitch);
        C c;
        // The tone is about 114000 bytes, longer than the largest ring of 65536, so there is data
        // left for the second half to ask for in each case.
        std::vector<int16_t> tone = Tone(200000, 700.0, 6000.0);
        c.files[1] = MonoStreamFile(adpcmEncode(tone.data(), tone.size(), AdpcmLoop{}));
        uint32_t size = static_cast<uint32_t>(c.files[1].size());
        c.Command(13, {1, 0, 0x5010, C::Hi(k.ring), C::Lo(k.ring)});
        c.Command(30, {1, 0, 0, C::Hi(size), C::Lo(size), 1, 0, 48});
        c.Command(1, {1, 7 + 256 * 1, 0x3FFF, 0x3FFF, k.pitch, 1, 26 + 256 * 10});
        Reply r = c.Send();
        ASSERT_EQ(r.request(), 1);
        c.AnswerRequest();
        r = c.Send();
        EXPECT_EQ(r.request(), 1) << "the other half is asked for";
        // The key-on is visible straight after the answer, but the voice sounds only once a field
        // has been mixed, hence the separate check below.
        EXPECT_EQ(sndVoiceState(7).keyOn, k.startsOnFirst);
        sndModuleOnField();
        EXPECT_EQ(sndVoiceState(7).sounding, k.startsOnFirst);
        // Answered again, every case plays, the early one on from where it is.
        c.AnswerRequest();
        c.Send();
        sndModuleOnField();
        EXPECT_TRUE(sndVoiceState(7).sounding);
        // At most two fields have been mixed, about 1600 samples or 58 frames, so the voice must
        // still be within its first half.
        EXPECT_LT(sndVoiceState(7).address, 0x5010 + k.ring / 2);
    }
}

TEST_F(ModuleTest, ABankBodyGoesToTheWriteAddressInPieces)
{
    C c;
    std::vector<uint8_t> body = Pattern(0x1A30, 9);
    c.files[4] = body;
    uint32_t size = static_cast<uint32_t>(body.size());
    // A bank body is asked for by the full buffer and not by halves of a ring: 0x1A30 bytes
    // through a 0x800 buffer take three full pieces and one of 0x230, four requests in all.
    c.Command(13, {4, 0, 0x5010, 0, 0x800});
    c.Command(14, {C::Hi(0x95010), C::Lo(0x95010)});
    c.Command(30, {4, 0, 0, C::Hi(size), C::Lo(size), 1, 0, 0});
    c.Command(1, {4, 0 + 256 * 4, 0, 0, 0, 127, 0});
    Reply r = c.Send();
    EXPECT_EQ(r.at(10), 0x800u) << "as much as the stream's buffer holds";
    EXPECT_EQ(r.at(59), 127u);
    c.RunFields(20, [&] { return c.last.N() == 0; });
    EXPECT_EQ(c.requestsAnswered, 4);
    EXPECT_EQ(c.last.at(4), 0x95010u + size);
    EXPECT_EQ(std::vector<uint8_t>(sndMemory() + 0x95010, sndMemory() + 0x95010 + size), body);
    EXPECT_EQ(sndMemory()[0x95010 + size], 0);

    // A body that would pass the end of sound memory stops at the end.
    c.Command(14, {C::Hi(0x1FFF00), C::Lo(0x1FFF00)});
    c.Command(1, {4, 0 + 256 * 4, 0, 0, 0, 127, 0});
    c.Send();
    c.RunFields(20, [&] { return c.last.N() == 0; });
    EXPECT_EQ(c.last.at(4), 0x200000u);
    EXPECT_EQ(sndMemory()[0x1FFFFF], body[0xFF]);
}

TEST_F(ModuleTest, AStoppedStreamsLateDataIsDroppedAndTheNextRequestIsNew)
{
    C c;
    RegisterToneStream(c, 3000);
    c.Command(1, {1, 5 + 256 * 1, 0x3FFF, 0x3FFF, 4096, 1, 0});
    Reply r = c.Send();
    uint32_t check = r.at(11);
    c.Command(5, {1});
    r = c.Send();
    EXPECT_EQ(r.N(), 0u) << "a stopped stream is no longer listed";
    EXPECT_EQ(r.request(), 1) << "its request waits for the driver's answer";
    c.AnswerRequest();
    r = c.Send();
    EXPECT_EQ(r.request(), -1);
    // The first two bytes of a frame are its shift and flags, so offset 2 is where the first
    // sample data would have landed.
    EXPECT_EQ(sndMemory()[0x5010 + 2], 0) << "nothing written for a stopped stream";
    // Started again it asks anew, with a new check value.
    r = c.Command(1, {1, 5 + 256 * 1, 0x3FFF, 0x3FFF, 4096, 1, 0}).Send();
    EXPECT_EQ(r.request(), 1);
    EXPECT_NE(r.at(11), check);
    EXPECT_EQ(r.at(55), 48u);
}

TEST_F(ModuleTest, DiscErrorsPauseTheStreamsUntilTheDiscReadsAgain)
{
    C c;
    RegisterToneStream(c, 20000);
    c.Command(1, {1, 5 + 256 * 1, 0x3FFF, 0x3FFF, 4096, 1, 0});
    c.Send();
    c.RunFields(10, [] { return sndVoiceState(5).keyOn; });
    ASSERT_TRUE(sndVoiceState(5).keyOn);
    // Two more fields put the stream well under way before the error, so that holding it and
    // letting it go on are both tested in mid-play.
    c.RunFields(2, [] { return false; });
    sndSetCdBits(SND_CD_ERROR | SND_CD_NOT_READY);
    Reply r = c.Send();
    EXPECT_EQ(r.at(58), 5u);
    // Command 55 holds the streams by setting their voices' pitch to 0, which freezes the read
    // address without ending the voice. Command 53 brings the earlier pitch back.
    r = c.Command(55, {}).Send();
    EXPECT_EQ(sndVoiceState(5).pitch, 0) << "held";
    int32_t request = r.request();
    uint32_t check = r.at(11);
    uint32_t at = sndVoiceState(5).address;
    sndModuleOnField();
    EXPECT_EQ(sndVoiceState(5).address, at);
    sndSetCdBits(0);
    r = c.Command(53, {}).Send();
    EXPECT_EQ(r.at(58), 0u);
    EXPECT_EQ(sndVoiceState(5).pitch, 4096) << "going on";
    // Whether a request was open when the streams were held depends on the moment, so this part is
    // checked only if there was one. The new check value keeps a late answer to the old request
    // from being accepted.
    if (request >= 0) {
        EXPECT_EQ(r.request(), request);
        EXPECT_NE(r.at(11), check) << "the last request is asked for again";
    }
}

TEST_F(ModuleTest, AStreamLoadedWithoutItsStartBeginsWhenGivenAPitch)
{
    C c;
    RegisterToneStream(c, 3000);
    c.Command(47, {1});
    c.Command(1, {1, 5 + 256 * 1, 0x3FFF, 0x3FFF, 4096, 1, 0});
    c.Send();
    // 3000 samples last under four fields at this pitch, so a stream that had started by itself
    // would be over after six; finding it still listed shows that it waited.
    c.RunFields(6, [] { return false; });
    Reply r = c.Send();
    ASSERT_EQ(r.N(), 1u);
    EXPECT_EQ(r.stream(0)[2] >> 31, 1u) << "loaded";
    EXPECT_EQ(r.keyStatus(5), 0) << "but not started";
    r = c.Command(3, {5, 4096}).Send();
    EXPECT_EQ(r.keyStatus(5), 2);
}

TEST_F(ModuleTest, DamagedBlocksAreReadOnlyAsFarAsTheyGo)
{
    C c;
    // An unknown command is skipped by its count; one that claims more
    // operands than the block holds ends the block.
    c.Command(99, {1, 2, 3});
    c.Command(14, {C::Hi(0x95010), C::Lo(0x95010)});
    Reply r = c.Send();
    EXPECT_EQ(r.at(4), 0x95010u);
    // Built by hand: after the first word come command 14 with two operands, setting the address
    // to 0x1000, and then command 14 claiming 0xFFFF operands in a block of 4096 words. The first
    // must take effect and the second must not.
    std::vector<uint16_t> block(4096, 0);
    block[0] = 0xFFFF;
    block[1] = 14;
    block[2] = 2;
    block[3] = 0;
    block[4] = 0x1000;
    block[5] = 14;
    block[6] = 0xFFFF;
    Reply reply;
    ASSERT_EQ(sceSifCallRpc(&c.client, 0, 0, block.data(), 8192, reply.words, 2048, nullptr, nullptr), 0);
    EXPECT_EQ(reply.at(4), 0x1000u);
    // A short block and a short reply buffer are taken as far as they go.
    uint32_t small[4] = {};
    // Six bytes are three words, so command 14 and its count arrive without their operands, and
    // the reply has room for only four words.
    ASSERT_EQ(sceSifCallRpc(&c.client, 0, 0, block.data(), 6, small, sizeof small, nullptr, nullptr), 0);
    EXPECT_EQ(small[0], 0u);
}

TEST_F(ModuleTest, TheClockMovesOneFieldOfSamplesPerVerticalBlank)
{
    C c;
    // Blanks already due are delivered before the capture starts, so that only the five waited for
    // below are counted.
    eeDeliverVBlanks();
    sndSetCapture(true);
    for (int f = 0; f < 5; ++f) {
        eeWaitVBlank();
        eeDeliverVBlanks();
    }
    // A field lasts 48000 * 1001 / 60000 = 800.8 samples, so the fraction has to be carried from
    // field to field; dropping it would give 4000. The factor 2 is for the two channels.
    EXPECT_EQ(sndTakeCapture().size(), 4004u * 2u) << "five NTSC fields are 4004 samples";
}

TEST_F(ModuleTest, TheSameCommandsGiveTheSameSamples)
{
    // Each run makes its own client and sends everything again, so a difference between the two
    // results would mean that state was carried over from the first run.
    auto run = [] {
        C c;
        std::vector<int16_t> tone = Tone(5000, 440.0, 9000.0);
        std::vector<uint8_t> sample = adpcmEncode(tone.data(), 1400, AdpcmLoop{true, 10});
        c.Upload(0x95010, sample);
        c.Command(28, {0, C::Hi(0x95010), C::Lo(0x95010)});
        c.files[2] = MonoStreamFile(adpcmEncode(tone.data(), tone.size(), AdpcmLoop{}));
        uint32_t size = static_cast<uint32_t>(c.files[2].size());
        c.Command(13, {2, 0, 0x5010, 0, 0x400});
        c.Command(30, {2, 0, 0, C::Hi(size), C::Lo(size), 1, 0, 48});
        c.Command(1, {2, 20 + 256 * 2, 0x2000, 0x1000, 3000, 1, 26 + 256 * 10});
        c.Command(0, {0, 3, 0x3000, 0x800, 5000, 26 + 256 * 10, 0, 0});
        c.Send();
        sndSetCapture(true);
        c.RunFields(12, [] { return false; });
        c.Command(203, {3, 0, 0x3FFF, 6}).Command(3, {20, 4096});
        c.RunFields(12, [] { return false; });
        sndSetCapture(false);
        return sndTakeCapture();
    };
    std::vector<int16_t> first = run();
    EXPECT_EQ(run(), first);
    // Guards against two empty captures comparing equal: 24 fields give about 19200 samples on
    // each side, or 38400 entries.
    EXPECT_GT(first.size(), 20000u);
}

} // namespace
