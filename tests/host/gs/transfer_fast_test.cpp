// Host-to-local uploads leave every byte of local memory exactly as storing
// the data one pixel at a time would: all formats, rectangles wrapping at
// 2048, data cut into pieces anywhere the GIF or HWREG can cut it, data
// running past the end of the image.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "gif_builder.h"
#include "host/gs/GsSynthesizer.h"

using namespace gstest;

namespace {

struct Placement {
    uint32_t bp, bw, x, y, w, h;
};

// Stores an upload one pixel at a time through gsWritePixel, fed the same
// pieces of data as the GS: 24-bit pixels carry over from one piece to the
// next, a 16- or 32-bit fraction at the end of a piece is dropped, and
// nothing is stored once the last pixel is.
class PixelByPixelUpload {
public:
    PixelByPixelUpload(int psm, const Placement& p) : psm_(psm), p_(p) {}

    void feed(const uint8_t* data, size_t bytes)
    {
        for (size_t i = 0; i < bytes && !done_;) {
            switch (gsBitsPerPixel(psm_)) {
            case 32:
                if (bytes - i < 4)
                    return;
                put(data[i] | data[i + 1] << 8 | data[i + 2] << 16 | uint32_t(data[i + 3]) << 24);
                i += 4;
                break;
            case 24:
                partial_[partialBytes_++] = data[i++];
                if (partialBytes_ == 3) {
                    partialBytes_ = 0;
                    put(partial_[0] | partial_[1] << 8 | partial_[2] << 16);
                }
                break;
            case 16:
                if (bytes - i < 2)
                    return;
                put(data[i] | data[i + 1] << 8);
                i += 2;
                break;
            case 8:
                put(data[i++]);
                break;
            default:
                put(data[i] & 0xF);
                if (!done_)
                    put(data[i] >> 4);
                ++i;
                break;
            }
        }
    }

private:
    void put(uint32_t value)
    {
        gsWritePixel(psm_, p_.bp, p_.bw, (p_.x + x_) & 2047, (p_.y + y_) & 2047, value);
        if (++x_ < p_.w)
            return;
        x_ = 0;
        if (++y_ == p_.h)
            done_ = true;
    }

    int psm_;
    Placement p_;
    uint32_t x_ = 0, y_ = 0;
    bool done_ = false;
    uint8_t partial_[3] = {};
    int partialBytes_ = 0;
};

const int kFormats[] = {GS_PSMCT32, GS_PSMCT24, GS_PSMCT16, GS_PSMCT16S, GS_PSMZ32, GS_PSMZ24, GS_PSMZ16,
                        GS_PSMZ16S, GS_PSMT8,   GS_PSMT4,   GS_PSMT8H,   GS_PSMT4HL, GS_PSMT4HH};

// Rectangles by position and size; buffers and the cutting of the data are
// drawn at random per case.
const Placement kShapes[] = {
    {0, 0, 0, 0, 1, 1},          {0, 0, 0, 0, 64, 32},       {0, 0, 3, 5, 7, 3},
    {0, 0, 61, 29, 13, 9},       {0, 0, 120, 60, 19, 7},     {0, 0, 125, 3, 130, 5},
    {0, 0, 1, 126, 33, 4},       {0, 0, 2040, 2045, 12, 6},  {0, 0, 2047, 0, 3, 2},
    {0, 0, 1000, 2047, 1, 5},    {0, 0, 5, 7, 2100, 2},      {0, 0, 17, 2, 256, 3},
    {0, 0, 64, 40, 97, 3},       {0, 0, 3, 100, 301, 2},
    // Whole columns, with and without pixels left over at either end of the
    // rows and below the last whole row of columns.
    {0, 0, 32, 8, 128, 24},      {0, 0, 8, 4, 200, 13},      {0, 0, 48, 64, 256, 64},
    {0, 0, 1984, 4, 64, 8},      {0, 0, 1990, 0, 64, 4},     {0, 0, 0, 2044, 16, 8},
    {0, 0, 5, 3, 40, 9},
};

std::vector<uint8_t> randomBytes(std::mt19937& rng, size_t n)
{
    std::vector<uint8_t> v(n);
    for (auto& b : v)
        b = uint8_t(rng() >> 24);
    return v;
}

// Where in local memory the two runs first differ, for the failure message.
std::string firstDifference(const uint8_t* expected, const uint8_t* actual)
{
    for (size_t i = 0; i < GS_LOCAL_MEMORY_BYTES; ++i)
        if (expected[i] != actual[i])
            return testing::PrintToString(i) + ": expected " + testing::PrintToString(int(expected[i])) +
                   ", got " + testing::PrintToString(int(actual[i]));
    return "none";
}

class GsTransferFast : public testing::Test {
protected:
    void SetUp() override
    {
        gsReset();
        before_.resize(GS_LOCAL_MEMORY_BYTES);
        expected_.resize(GS_LOCAL_MEMORY_BYTES);
    }
    void TearDown() override { gsTransferAllowAvx2(true); }

    void openTransfer(int psm, const Placement& p)
    {
        gsWriteRegister(GS_BITBLTBUF, bitbltbuf(0, 0, 0, p.bp, p.bw, psm));
        gsWriteRegister(GS_TRXPOS, trxpos(0, 0, p.x, p.y));
        gsWriteRegister(GS_TRXREG, trxreg(p.w, p.h));
        gsWriteRegister(GS_TRXDIR, 0);
    }

    // Runs one upload both ways over the same random memory and compares all
    // of it. pieces are byte counts (multiples of 16 through the GIF, of 8
    // through HWREG) that add up to data's size.
    void check(int psm, const Placement& p, const std::vector<uint8_t>& data, const std::vector<size_t>& pieces,
               bool hwreg, std::mt19937& rng)
    {
        uint64_t s = rng();
        for (size_t i = 0; i < GS_LOCAL_MEMORY_BYTES; i += 8) {
            s = s * 6364136223846793005ull + 1442695040888963407ull;
            uint64_t r = s ^ (s >> 29);
            std::memcpy(&before_[i], &r, 8);
        }
        std::memcpy(gsLocalMemory(), before_.data(), GS_LOCAL_MEMORY_BYTES);
        PixelByPixelUpload reference(psm, p);
        size_t at = 0;
        for (size_t n : pieces) {
            reference.feed(data.data() + at, n);
            at += n;
        }
        std::memcpy(expected_.data(), gsLocalMemory(), GS_LOCAL_MEMORY_BYTES);

        std::memcpy(gsLocalMemory(), before_.data(), GS_LOCAL_MEMORY_BYTES);
        openTransfer(psm, p);
        at = 0;
        if (hwreg) {
            for (size_t i = 0; i < data.size(); i += 8) {
                uint64_t v;
                std::memcpy(&v, data.data() + i, 8);
                gsWriteRegister(GS_HWREG, v);
            }
        } else {
            // The image tag goes in the first piece, ahead of its data.
            GifPacket stream;
            stream.tag(uint32_t(data.size() / 16), true, FLG_IMAGE, 0, 0).bytes(data);
            const uint64_t* q = stream.words.data();
            bool first = true;
            for (size_t n : pieces) {
                int qwc = int(n / 16) + (first ? 1 : 0);
                gsGifTransfer(q, qwc, GIF_PATH3);
                q += 2 * qwc;
                first = false;
            }
            EXPECT_FALSE(gsGifPathBusy(GIF_PATH3));
        }
        ASSERT_EQ(std::memcmp(expected_.data(), gsLocalMemory(), GS_LOCAL_MEMORY_BYTES), 0)
            << "first difference at byte " << firstDifference(expected_.data(), gsLocalMemory());
    }

    std::vector<uint8_t> before_, expected_;
};

// Splits bytes into a random count of pieces at multiples of unit.
std::vector<size_t> randomPieces(std::mt19937& rng, size_t bytes, size_t unit)
{
    std::vector<size_t> cuts{0, bytes};
    int count = int(rng() % 5);
    for (int i = 0; i < count; ++i)
        cuts.push_back(rng() % (bytes / unit + 1) * unit);
    std::sort(cuts.begin(), cuts.end());
    std::vector<size_t> pieces;
    for (size_t i = 1; i < cuts.size(); ++i)
        if (cuts[i] > cuts[i - 1])
            pieces.push_back(cuts[i] - cuts[i - 1]);
    return pieces;
}

TEST_F(GsTransferFast, UploadsMatchPixelByPixelStores)
{
    // Whole columns stored by the AVX2 code (where there is AVX2), then by
    // the SSSE3 code.
    for (bool avx2 : {true, false}) {
        SCOPED_TRACE(avx2 ? "AVX2 columns" : "SSSE3 columns");
        gsTransferAllowAvx2(avx2);
        std::mt19937 rng(20261217);
        for (int psm : kFormats)
            for (const Placement& shape : kShapes)
                for (int variant = 0; variant < 3; ++variant) {
                    Placement p = shape;
                    p.bp = rng() % 16384;
                    p.bw = 1 + rng() % 10;
                    // Variant 0 sends exactly the image (padded to a quadword),
                    // 1 stops short of it, 2 sends more than it; 2 also goes
                    // through HWREG for the smaller images.
                    size_t exact = imageBytes(psm, p.w, p.h);
                    size_t bytes = (exact + 15) / 16 * 16;
                    if (variant == 1)
                        bytes = rng() % (bytes / 16) * 16;
                    else if (variant == 2)
                        bytes += 16 * (1 + rng() % 4);
                    if (bytes == 0)
                        bytes = 16;
                    bool hwreg = variant == 2 && exact <= 4096;
                    SCOPED_TRACE(testing::Message() << "psm " << psm << " bp " << p.bp << " bw " << p.bw << " " << p.w
                                                    << "x" << p.h << " at " << p.x << "," << p.y << " bytes " << bytes
                                                    << (hwreg ? " hwreg" : ""));
                    std::vector<uint8_t> data = randomBytes(rng, bytes);
                    std::vector<size_t> pieces = hwreg ? std::vector<size_t>(bytes / 8, 8)
                                                       : randomPieces(rng, bytes, 16);
                    check(psm, p, data, pieces, hwreg, rng);
                    if (HasFatalFailure())
                        return;
                }
    }
}

// Data in a later tag, after the last pixel, writes nothing; a transfer
// opened while another waits for data (a 24-bit pixel half sent) starts
// afresh from its own first pixel.
TEST_F(GsTransferFast, TransferStartsAndEndsWithItsPixels)
{
    std::mt19937 rng(7);
    for (int psm : {GS_PSMCT24, GS_PSMT4, GS_PSMCT16}) {
        SCOPED_TRACE(testing::Message() << "psm " << psm);
        const Placement p{300, 2, 5, 3, 7, 3};
        size_t bytes = (imageBytes(psm, p.w, p.h) + 15) / 16 * 16;
        std::memset(gsLocalMemory(), 0x5A, GS_LOCAL_MEMORY_BYTES);
        uploadImage(psm, p.bp, p.bw, p.x, p.y, p.w, p.h, randomBytes(rng, bytes));
        std::vector<uint8_t> after(gsLocalMemory(), gsLocalMemory() + GS_LOCAL_MEMORY_BYTES);
        GifPacket late;
        late.tag(2, true, FLG_IMAGE, 0, 0).bytes(randomBytes(rng, 32));
        late.send(GIF_PATH3);
        EXPECT_EQ(std::memcmp(after.data(), gsLocalMemory(), GS_LOCAL_MEMORY_BYTES), 0);

        openTransfer(psm, p);
        gsWriteRegister(GS_HWREG, 0x1122334455667788ull);   // 2 2/3 pixels of 24 bits
        std::vector<uint8_t> mid(gsLocalMemory(), gsLocalMemory() + GS_LOCAL_MEMORY_BYTES);
        std::vector<uint8_t> image = randomBytes(rng, bytes);
        PixelByPixelUpload reference(psm, p);
        reference.feed(image.data(), image.size());
        std::vector<uint8_t> expected(gsLocalMemory(), gsLocalMemory() + GS_LOCAL_MEMORY_BYTES);
        std::memcpy(gsLocalMemory(), mid.data(), GS_LOCAL_MEMORY_BYTES);
        uploadImage(psm, p.bp, p.bw, p.x, p.y, p.w, p.h, image);
        EXPECT_EQ(std::memcmp(expected.data(), gsLocalMemory(), GS_LOCAL_MEMORY_BYTES), 0)
            << "first difference at byte " << firstDifference(expected.data(), gsLocalMemory());
    }
}

} // namespace
