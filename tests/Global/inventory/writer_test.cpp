// The test disc's chunk writer, checked against the format by hand.
#include "InventoryTestSupport.h"

#include "tools/mkdisc/ChunkWriter.h"

using namespace invtest;

TEST(ChunkWriter, NestedSizesAreComputedWhenChunksClose)
{
    ChunkWriter w;
    w.Begin(0x80000001);
    w.Leaf(0x11, Bytes{1, 2, 3});
    w.Begin(0x80000002);
    w.Leaf(0x12, {});
    w.End();
    w.End();
    w.Leaf(0x13, Bytes{9});
    // The inner container holds just the empty leaf's 8-byte header, so its size is 8. The outer
    // one counts 8 + 3 for the first leaf, 8 for the inner header and 8 for its content, 27 in
    // all. The 3-byte payload is not padded: the next chunk follows at once.
    Bytes expected = Cat({U32(0x80000001), U32(8 + 3 + 8 + 8), U32(0x11), U32(3), Bytes{1, 2, 3}, U32(0x80000002),
                          U32(8), U32(0x12), U32(0), U32(0x13), U32(1), Bytes{9}});
    EXPECT_EQ(w.Finish(), expected);
}

TEST(ChunkWriter, PaddingPutsTheNextPayloadOnTheBoundary)
{
    // Starts 0 to 19 cover every remainder of 16, odd ones included. The filler goes straight into
    // the data, so it is not a chunk.
    for (size_t start = 0; start < 20; ++start) {
        for (uint32_t alignment : {4u, 8u, 16u}) {
            ChunkWriter w;
            w.Data().resize(start, 0xEE);
            w.Pad(alignment);
            w.Leaf(0x20, U32(1));
            Bytes file = w.Finish();
            // The last chunk's payload is the last 4 bytes.
            EXPECT_EQ((file.size() - 4) % alignment, 0u) << start << " " << alignment;
            // Without padding the payload lies after the 8-byte header, at start + 8. From start 8
            // with alignment 16 that is 16, so the file must be just 20 bytes long.
            if ((start + 8) % alignment == 0) {
                EXPECT_EQ(file.size(), start + 12) << "no padding needed";
            }
        }
    }
}

TEST(ChunkWriter, StringsAreTerminatedAndPaddedToWords)
{
    EXPECT_EQ(PaddedString("abc"), (Bytes{'a', 'b', 'c', 0}));
    // The terminator counts before rounding: 4 characters need 5 bytes and so take 8, and the
    // empty string still takes a word.
    EXPECT_EQ(PaddedString("abcd"), (Bytes{'a', 'b', 'c', 'd', 0, 0, 0, 0}));
    EXPECT_EQ(PaddedString(""), (Bytes{0, 0, 0, 0}));
}

TEST(ChunkWriter, MaterialMatchesTheFormatTable)
{
    ChunkWriter w;
    WriteMaterial(w, {0x42, "Ice", {{3, 0.5f, 2.0f, 0x11223344, 0x99, "A.PS2"}}});
    // The order of the sub-chunks is part of the check, and it is not by id: 0x12009 comes before
    // 0x12008, and the texture's id and name come last.
    Bytes texture = Chunk(0x80012004, Cat({Chunk(0x12006, U32(3)), Chunk(0x12007, F32(0.5f)), Chunk(0x12009, F32(2.0f)),
                                           Chunk(0x12008, U32(0x11223344)), Chunk(0x12005, U32(0x99)),
                                           Chunk(0x10102, Str("A.PS2", 8))}));
    Bytes expected = Chunk(0x80012001, Cat({Chunk(0x12003, U32(0x42)), Chunk(0x10103, Str("Ice", 4)), texture}));
    EXPECT_EQ(w.Finish(), expected);
}

TEST(ChunkWriter, ResourceOffsetsCountFromSixteenBytesPastTheHeader)
{
    ChunkWriter w;
    // The sizes recorded are the true 2 and 1, without the padding. Offset 28 is payload 36 plus
    // the 8-byte header, less 16.
    WriteResourceTable(w, {{0xAA, eRES_FONT, Bytes{'x', 'y'}}, {0xBB, eRES_BG, Bytes{'z'}}});
    Bytes file = w.Finish();
    // Records at payload 4 and 20; data at payload 36 (offset 28) and 40
    // (offset 32, after padding the first to a word).
    Bytes expected = Chunk(0x15400, Cat({U32(2), U32(0xAA), U32(2), U32(28), U32(2), U32(0xBB), U32(5), U32(32),
                                         U32(1), Bytes{'x', 'y', 0, 0, 'z', 0, 0, 0}}));
    EXPECT_EQ(file, expected);
}

TEST(ChunkWriter, ConsoleTexturePixelsLandOnSixteenBytes)
{
    DadiTextureData header = {-1, 1, 0, 2, 2, 1, 1, 1};
    // The starts are whole words and cover the four word positions within 16 bytes.
    for (size_t start : {0u, 4u, 8u, 12u, 20u}) {
        ChunkWriter w;
        w.Data().resize(start, 0);
        WritePS2Texture(w, "Name.PS2", header, Bytes(16, 7));
        Bytes file = w.Finish();
        uint32_t nameSize;
        std::memcpy(&nameSize, &file[start + 12], 4);
        // 40 is the outer header (8), the name chunk's header (8), the data chunk's header (8) and
        // the texture header (16). The name's size is read back because its padding does the
        // aligning: from start 0, "Name.PS2" needs 9 bytes, and 24 is the smallest size that puts
        // the pixels on a boundary, at 64.
        const size_t pixelsAt = start + 40 + nameSize;
        EXPECT_EQ(pixelsAt % 16, 0u) << start;
        EXPECT_EQ(file[pixelsAt], 7) << start;
        EXPECT_EQ(std::memcmp(&file[start + 16], "Name.PS2", 9), 0);
        EXPECT_EQ(std::memcmp(&file[pixelsAt - 16], &header, 16), 0);
    }
}

TEST(ChunkWriter, CrowdOffsetsCountFromTheHeader)
{
    ChunkWriter w;
    CrowdDesc crowd;
    crowd.numHelpers = 1;
    crowd.numPaths = 0;
    crowd.modelTable = Bytes{1, 2, 3};
    crowd.people = {{1, 2, 3, 4, 5, 6}};
    WriteCrowdSeats(w, crowd);
    Bytes file = w.Finish();
    // The first offset is 8 for the header, 20 for the five words and 4 for the padded model
    // table: 32. One person adds 24, and with no path bytes the second offset, 56, is the end of
    // the file.
    Bytes expected = Chunk(0x26100, Cat({U32(1), U32(1), U32(0), U32(8 + 20 + 4), U32(8 + 20 + 4 + 24), Bytes{1, 2, 3, 0},
                                         Floats({1, 2, 3, 4}), U32(5), U32(6)}));
    EXPECT_EQ(file, expected);
}
