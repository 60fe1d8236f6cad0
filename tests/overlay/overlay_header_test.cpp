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

// An image written from the header table: words 20, 24 and 28 are the
// zero-area size and the constructor table's bounds.
Bytes Image(uint32_t size, uint32_t zeroSize, uint32_t ctorsStart, uint32_t ctorsEnd)
{
    Bytes b(size, 0x5A);
    const uint32_t words[3] = {zeroSize, ctorsStart, ctorsEnd};
    for (int w = 0; w < 3; ++w) {
        for (int i = 0; i < 4 && 20u + 4 * w + i < size; ++i)
            b[20 + 4 * w + i] = static_cast<uint8_t>(words[w] >> (8 * i));
    }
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
        {"table of every byte after the header", Image(128, 0, 0x400000, 0x400040), 128},
        // Nothing runs when the start is not below the end.
        {"table end before its start", Image(96, 0, 0x400100, 0x400000), 96},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        tOverlayHeader header = {};
        EXPECT_EQ(dmCheckOverlayImage(c.image.data(), static_cast<int>(c.image.size()), c.slotSize, &header),
                  nullptr);
        uint32_t words[3];
        std::memcpy(words, c.image.data() + 20, sizeof words);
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
        {Image(256, 0, 0x1000, 0x1006), -1, 256, "the overlay's static-constructor table does not fit its image"},
        {Image(256, 0, 0x1000, 0x1000 + 196), -1, 256,
         "the overlay's static-constructor table does not fit its image"},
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
