// The overlay header check on images in memory: what it accepts, the words
// it hands back, and the reason for each refusal.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "psx2/src/platmain/Overlay.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kLink = 0x400000;

void PutWord(Bytes& b, uint32_t at, uint32_t v)
{
    for (uint32_t i = 0; i < 4 && at + i < b.size(); ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// The checksum word made to fit the image's bytes.
Bytes Sealed(Bytes b)
{
    if (b.size() >= 16)
        PutWord(b, 12, dmOverlayChecksum(b.data(), static_cast<int>(b.size())));
    return b;
}

// An image written from the header table, linked at kLink: the magic, the
// link address, the image size and the checksum first, then the zero-area
// size and the constructor table's bounds at 20, 24 and 28. Table entries
// inside the image point at the first word of code.
Bytes Image(uint32_t size, uint32_t zeroSize, uint32_t ctorsStart, uint32_t ctorsEnd)
{
    Bytes b(size, 0x5A);
    PutWord(b, 0, OVERLAY_MAGIC);
    PutWord(b, 4, kLink);
    PutWord(b, 8, size);
    PutWord(b, 12, 0);
    PutWord(b, 16, 0);
    PutWord(b, 20, zeroSize);
    PutWord(b, 24, ctorsStart);
    PutWord(b, 28, ctorsEnd);
    for (uint32_t at = ctorsStart; at < ctorsEnd && at >= kLink + 64 && at + 4 <= kLink + size; at += 4)
        PutWord(b, at - kLink, kLink + 64);
    return Sealed(b);
}

// The image with one word of it changed, and its checksum made to fit, so
// that the check that names the word is the one that refuses it.
Bytes With(Bytes b, uint32_t at, uint32_t v)
{
    PutWord(b, at, v);
    return Sealed(b);
}

// The image with one byte changed and its checksum left as it was.
Bytes Scratched(Bytes b, size_t at)
{
    b[at] = static_cast<uint8_t>(~b[at]);
    return b;
}

TEST(OverlayHeader, AcceptedImagesGiveTheirHeaderWords)
{
    const struct {
        const char* what;
        Bytes image;
        int slotSize;
    } cases[] = {
        {"header only, no zero area", Image(64, 0, 0, 0), 64},
        {"pool overlay filling slot 1", Image(256, GAME_OVERLAY_MEM_POOL_SIZE, 0x1000, 0x1000), OVERLAY_SLOT1_SIZE},
        {"table of two entries", Image(128, 16, 0x400078, 0x400080), 144},
        {"table of every word after the header", Image(128, 0, 0x400040, 0x400080), 128},
        {"entry at the image's last word", With(Image(128, 0, 0x400070, 0x400074), 0x70, kLink + 124), 128},
        // Nothing runs when the start is not below the end, wherever they lie.
        {"table end before its start", Image(96, 0, 0x400100, 0x400000), 96},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        tOverlayHeader header = {};
        EXPECT_EQ(dmCheckOverlayImage(c.image.data(), static_cast<int>(c.image.size()), c.slotSize, &header),
                  nullptr);
        uint32_t words[3];
        std::memcpy(words, c.image.data() + 20, sizeof words);
        EXPECT_EQ(header.linkAddress, kLink);
        EXPECT_EQ(header.imageSize, c.image.size());
        EXPECT_EQ(header.zeroSize, words[0]);
        EXPECT_EQ(header.ctorsStart, words[1]);
        EXPECT_EQ(header.ctorsEnd, words[2]);
    }
}

TEST(OverlayHeader, RefusalsSayWhatIsWrong)
{
    const struct {
        Bytes image;
        int size;  // of the image given; -1 for all of it
        int slotSize;
        const char* reason;
    } cases[] = {
        {Image(64, 0, 0, 0), 0, 64, "the file is empty"},
        {Image(64, 0, 0, 0), 63, 64, "the overlay is shorter than its 64-byte header"},
        {Image(65, 0, 0, 0), -1, 64, "the overlay is larger than its slot"},
        {Image(64, 1, 0, 0), -1, 64, "the overlay's image and zero area are larger than its slot"},
        {Image(256, 0xFFFFFFFFu, 0, 0), -1, OVERLAY_SLOT1_SIZE,
         "the overlay's image and zero area are larger than its slot"},
        {Image(256, 0, 0x400100, 0x400106), -1, 256, "the overlay's static-constructor table does not fit its image"},
        {Image(256, 0, 0x400040, 0x400040 + 196), -1, 256,
         "the overlay's static-constructor table does not fit its image"},
        {Image(256, 0, 0x400020, 0x400048), -1, 256, "the overlay's static-constructor table does not fit its image"},
        {Image(256, 0, 0x400042, 0x40004A), -1, 256, "the overlay's static-constructor table does not fit its image"},
        {Image(256, 0, 0x1000, 0x1008), -1, 256, "the overlay's static-constructor table does not fit its image"},
        {With(Image(256, 0, 0x400080, 0x400088), 0x84, kLink + 256), -1, 256,
         "a static constructor of the overlay lies outside its image"},
        {With(Image(256, 0, 0x400080, 0x400088), 0x80, kLink + 60), -1, 256,
         "a static constructor of the overlay lies outside its image"},
        {With(Image(256, 0, 0x400080, 0x400088), 0x80, kLink + 66), -1, 256,
         "a static constructor of the overlay lies outside its image"},
        {Image(256, 0, 0, 0), 255, 256, "the file is shorter than the image its header gives"},
        {With(Image(256, 0, 0, 0), 8, 0x7FFFFFF0u), -1, 256, "the file is shorter than the image its header gives"},
        {With(Image(256, 0, 0, 0), 8, 255), -1, 256, "the file is longer than the image its header gives"},
        {Scratched(Image(256, 0, 0, 0), 200), -1, 256, "the overlay's bytes do not give its header's checksum"},
        {Scratched(Image(256, 0, 0, 0), 40), -1, 256, "the overlay's bytes do not give its header's checksum"},
        {Scratched(Image(256, 0, 0, 0), 12), -1, 256, "the overlay's bytes do not give its header's checksum"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        tOverlayHeader header;
        int size = c.size < 0 ? static_cast<int>(c.image.size()) : c.size;
        const char* what = dmCheckOverlayImage(c.image.data(), size, c.slotSize, &header);
        ASSERT_NE(what, nullptr);
        EXPECT_STREQ(what, c.reason);
    }
}

} // namespace
