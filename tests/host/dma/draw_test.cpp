// A display list as the game builds one, end to end: a DMA chain with a
// nested CALL/RET that sets up VU1's double buffer and uploads the test
// program, vertex data by UNPACK (colours inline, positions referenced in
// place), two MSCALs (one per buffer half) and DIRECT GS set-up; the GS
// draws, and the displayed picture must match.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "host/gs/GsSynthesizer.h"
#include "host/video/Png.h"
#include "host/vu1/Vu1Programs.h"
#include "tests/host/vu1/dma_support.h"

using namespace dmatest;

namespace {

constexpr int kSize = 64;

struct Vertex {
    float x, y, z, w;
};

uint32_t rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a) { return r | g << 8 | b << 16 | a << 24; }

// Appends one batch: vertex count, colours (inline), positions (by REFS)
// into the current half of VU1's double buffer, then runs the program.
void appendBatch(DmaBuffer& list, uint32_t positions, const uint32_t colours[3])
{
    list.tag(DMA_TAG_CNT, 1, 0, vifCode(VIF_STCYCL, 0, 0x0101), vifUnpack(VIF_S_32, 1, 0, false, true));
    list.words({3});
    // Colour and position interleave: write one quadword, skip one.
    list.tag(DMA_TAG_CNT, 1, 0, vifCode(VIF_STCYCL, 0, 0x0102), vifUnpack(VIF_V4_8, 3, 1, true, true));
    list.words({colours[0], colours[1], colours[2]});
    list.tag(DMA_TAG_REFS, 3, positions, 0, vifUnpack(VIF_V4_32, 3, 2, false, true));
    list.tag(DMA_TAG_CNT, 0, 0, vifCode(VIF_FLUSH, 0, 0), vifCode(VIF_MSCAL, 0, 0));
}

void setUpDisplay()
{
    gsReset();
    gsWritePrivileged(GS_PMODE, 1 | 1 << 5 | 0xFF << 8);      // circuit 1, opaque
    gsWritePrivileged(GS_DISPFB1, 1 << 9);                     // page 0, 64 pixels wide, PSMCT32
    gsWritePrivileged(GS_DISPLAY1, uint64_t(kSize - 1) << 32 | uint64_t(kSize - 1) << 44);
}

std::vector<uint32_t> displayed()
{
    std::vector<uint32_t> picture;
    int w = 0, h = 0;
    EXPECT_TRUE(gsReadDisplay(&picture, &w, &h));
    EXPECT_EQ(w, kSize);
    EXPECT_EQ(h, kSize);
    return picture;
}

void expectGolden(const std::vector<uint32_t>& picture, const std::string& name)
{
    std::string path = std::string(KREXPRO_TEST_DATA_DIR) + "/golden/" + name + ".png";
    const char* update = std::getenv("KREXPRO_UPDATE_GOLDEN");
    if (update && std::strcmp(update, "1") == 0) {
        ASSERT_TRUE(pngWriteRGBA(path.c_str(), picture.data(), kSize, kSize)) << path;
        return;
    }
    std::vector<uint32_t> golden;
    int w = 0, h = 0;
    ASSERT_TRUE(pngReadRGBA(path.c_str(), &golden, &w, &h)) << "missing golden " << path;
    ASSERT_EQ(w, kSize);
    ASSERT_EQ(h, kSize);
    int differ = 0;
    for (size_t i = 0; i < picture.size(); ++i)
        differ += picture[i] != golden[i];
    if (differ) {
        std::string actual = name + ".actual.png";
        pngWriteRGBA(actual.c_str(), picture.data(), kSize, kSize);
        ADD_FAILURE() << differ << " pixels differ from " << path << "; the picture drawn is in " << actual;
    }
}

TEST(DmaDraw, ChainWithCallsUnpacksAndProgramStartsDrawsTheScene)
{
    dmaReset();
    setUpDisplay();

    // The program block, as the game links it.
    DmaBuffer code(4, "program block");
    Vu1ProgramBlock block = vu1MakeProgramBlock(VU1_TEST_TRIANGLES);
    std::memcpy(code.at(0), &block, sizeof block);

    // Positions stay where they are; the list references them.
    DmaBuffer vertices(8, "vertices");
    const Vertex flat[3] = {{8, 8, 0, 1}, {40, 8, 0, 1}, {8, 40, 0, 1}};
    const Vertex shaded[3] = {{60, 20, 0, 1}, {60, 60, 0, 1}, {20, 60, 0, 1}};
    std::memcpy(vertices.at(0), flat, sizeof flat);
    std::memcpy(vertices.at(3), shaded, sizeof shaded);

    // Subroutines: set the double buffer (second call level), upload the program.
    DmaBuffer sub(8, "subroutines");
    sub.tag(DMA_TAG_CALL, 0, sub.address(3));                          // 0
    sub.tag(DMA_TAG_REF, 3, code.address(0), vifCode(VIF_FLUSH, 0, 0)); // 1
    sub.tag(DMA_TAG_RET, 0, 0);                                        // 2
    sub.tag(DMA_TAG_RET, 1, 0);                                        // 3
    sub.words({vifCode(VIF_BASE, 0, 0), vifCode(VIF_OFFSET, 0, 512)}); // 4

    DmaBuffer list(64, "display list");
    // GS set-up through PATH2.
    const uint64_t setup[][2] = {
        {1ull << 16, GS_FRAME_1},                                    // page 0, 64 wide, PSMCT32
        {4 | 1ull << 32, GS_ZBUF_1},                                 // Z32 at page 4, no Z writes
        {0, GS_XYOFFSET_1},
        {uint64_t(kSize - 1) << 16 | uint64_t(kSize - 1) << 48, GS_SCISSOR_1},
        {1 << 16 | 1 << 17, GS_TEST_1},                              // depth test: always
        {1, GS_PRMODECONT},
    };
    constexpr uint32_t n = sizeof setup / sizeof setup[0];
    list.tag(DMA_TAG_CNT, n + 1, 0, 0, vifCode(VIF_DIRECT, 0, n + 1));
    list.qword64(gifTag(n, true, 0, 1), 0xE);
    for (const auto& ad : setup)
        list.qword64(ad[0], ad[1]);
    list.tag(DMA_TAG_CALL, 0, sub.address(0), vifCode(VIF_FLUSH, 0, 0));

    const uint32_t red[3] = {rgba(255, 0, 0, 128), rgba(255, 0, 0, 128), rgba(255, 0, 0, 128)};
    const uint32_t mixed[3] = {rgba(0, 255, 0, 128), rgba(0, 0, 255, 128), rgba(255, 255, 255, 128)};
    appendBatch(list, vertices.address(0), red);
    appendBatch(list, vertices.address(3), mixed);
    list.tag(DMA_TAG_END, 0, 0);

    int reports = countReports([&] { dmaStartChain(DMA_VIF1, list.address(0), 0x145); });
    EXPECT_EQ(reports, 0);
    EXPECT_EQ(dmaFaultCount(), 0u);
    EXPECT_STREQ(vu1CurrentProgram(), VU1_TEST_TRIANGLES);
    EXPECT_EQ(vif1Registers().tops, 0u) << "two starts flip the double buffer back";

    // Both halves of VU memory hold their batch: the second went to 512.
    EXPECT_EQ(vu1Word(0)[0], 3u);
    EXPECT_EQ(vu1Word(512)[0], 3u);
    EXPECT_EQ(vu1Float(512 + 2)[0], 60.0f);

    std::vector<uint32_t> picture = displayed();
    auto at = [&](int x, int y) { return picture[size_t(y) * kSize + size_t(x)]; };
    EXPECT_EQ(at(12, 12), 0xFF0000FFu) << "inside the flat red triangle";
    EXPECT_EQ(at(30, 12), 0xFF0000FFu);
    EXPECT_EQ(at(4, 4), 0xFF000000u) << "outside: the cleared frame";
    EXPECT_EQ(at(30, 30), 0xFF000000u) << "between the triangles";
    EXPECT_EQ(at(63, 63), 0xFF000000u);
    // Near each corner of the shaded triangle its own colour dominates.
    uint32_t nearGreen = at(58, 25), nearBlue = at(58, 58), nearWhite = at(25, 58);
    EXPECT_GT((nearGreen >> 8) & 0xFF, 200u);
    EXPECT_LT(nearGreen & 0xFF, 60u);
    EXPECT_GT((nearBlue >> 16) & 0xFF, 200u);
    EXPECT_LT((nearBlue >> 8) & 0xFF, 60u);
    EXPECT_GT(nearWhite & 0xFF, 200u);
    EXPECT_GT((nearWhite >> 8) & 0xFF, 200u);
    EXPECT_GT((nearWhite >> 16) & 0xFF, 200u);

    expectGolden(picture, "vu1_triangles");
}

TEST(DmaDraw, GifChannelUploadSplitAcrossTagsLandsInLocalMemory)
{
    // An image upload as the immediate texture path sends it: a CNT with the
    // transfer registers and the image tag, then a REF to the texels.
    dmaReset();
    setUpDisplay();
    DmaBuffer texels(kSize * kSize / 4, "texels");
    for (int i = 0; i < kSize * kSize; ++i)
        reinterpret_cast<uint32_t*>(texels.at(0))[i] = rgba(uint32_t(i % 64) * 4, uint32_t(i / 64) * 4, 0x40, 0x80);

    DmaBuffer list(16, "upload");
    list.tag(DMA_TAG_CNT, 6, 0);
    list.qword64(gifTag(4, false, 0, 1), 0xE);
    list.qword64(uint64_t(1) << 48 | 0ull << 32, GS_BITBLTBUF); // page 0, 64 wide, PSMCT32
    list.qword64(0, GS_TRXPOS);
    list.qword64(uint64_t(kSize) | uint64_t(kSize) << 32, GS_TRXREG);
    list.qword64(0, GS_TRXDIR);
    list.qword64(gifTag(kSize * kSize / 4, true, 2, 0), 0);
    list.tag(DMA_TAG_REF, kSize * kSize / 4, texels.address(0));
    list.tag(DMA_TAG_END, 0, 0);

    EXPECT_EQ(countReports([&] { dmaStartChain(DMA_GIF, list.address(0), 0x105); }), 0);
    std::vector<uint32_t> picture = displayed();
    for (int i : {0, 1, 63, 64, 1000, 4095})
        EXPECT_EQ(picture[size_t(i)], (reinterpret_cast<uint32_t*>(texels.at(0))[i] & 0xFFFFFF) | 0xFF000000u) << i;
}

// A GIF stream as the DMA and VIF hand it on: set-up, an image upload and a
// PACKED strip of ST, RGBAQ and XYZ2 vertices, then a second upload. Cut
// anywhere into pieces on PATH2 or PATH3 (a tag's data coming in several),
// it draws the picture the whole stream draws handed to the GS in one go.
TEST(DmaDraw, GifStreamCutAnywhereDrawsAsTheWholeStream)
{
    std::mt19937 random(5);
    std::vector<uint64_t> stream;
    const auto quadword = [&](uint64_t lo, uint64_t hi) { stream.insert(stream.end(), {lo, hi}); };
    const auto upload = [&](uint32_t y, uint32_t rows) {
        const uint64_t setup[][2] = {
            {uint64_t(1) << 48, GS_BITBLTBUF},   // page 0, 64 wide, PSMCT32
            {uint64_t(y) << 48, GS_TRXPOS},
            {uint64_t(kSize) | uint64_t(rows) << 32, GS_TRXREG},
            {0, GS_TRXDIR},
        };
        quadword(gifTag(4, false, 0, 1), 0xE);
        for (const auto& ad : setup)
            quadword(ad[0], ad[1]);
        quadword(gifTag(kSize * rows / 4, false, 2, 0), 0);
        for (uint32_t i = 0; i < kSize * rows / 4; ++i)
            quadword(uint64_t(random()) << 32 | random(), uint64_t(random()) << 32 | random());
    };
    const uint64_t setup[][2] = {
        {1ull << 16, GS_FRAME_1},
        {4 | 1ull << 32, GS_ZBUF_1},
        {0, GS_XYOFFSET_1},
        {uint64_t(kSize - 1) << 16 | uint64_t(kSize - 1) << 48, GS_SCISSOR_1},
        {1 << 16 | 1 << 17, GS_TEST_1},
        {1, GS_PRMODECONT},
    };
    quadword(gifTag(6, false, 0, 1), 0xE);
    for (const auto& ad : setup)
        quadword(ad[0], ad[1]);
    upload(0, 24);
    // A Gouraud-shaded strip, PRIM in the tag; ST, RGBAQ, XYZ2.
    constexpr uint32_t kVertices = 40;
    quadword(gifTag(kVertices, false, 0, 3) | 1ull << 46 | (4ull | 1ull << 3) << 47, 0x512);
    for (uint32_t v = 0; v < kVertices; ++v) {
        quadword(random(), random());
        quadword(uint64_t(random() & 0xFF) | uint64_t(random() & 0xFF) << 32,
                 uint64_t(random() & 0xFF) | uint64_t(0x80) << 32);
        quadword(uint64_t(random() % (kSize * 16)) | uint64_t(random() % (kSize * 16)) << 32, 0);
    }
    upload(40, 16);
    const int total = static_cast<int>(stream.size() / 2);

    const auto draw = [&](int path, const std::vector<int>& cuts) {
        dmaReset();
        setUpDisplay();
        if (cuts.empty()) {
            EXPECT_TRUE(gsGifTransfer(stream.data(), total, path));
        } else {
            int at = 0;
            for (int cut : cuts) {
                gifPathSend(path, stream.data() + 2 * at, static_cast<size_t>(cut - at));
                at = cut;
            }
            gifPathSend(path, stream.data() + 2 * at, static_cast<size_t>(total - at));
            EXPECT_TRUE(gifPathEndTransfer(path, "test stream"));
        }
        EXPECT_TRUE(gsGifEndOfList(path));
        return displayed();
    };
    const std::vector<uint32_t> whole = draw(GIF_PATH3, {});
    for (int trial = 0; trial < 24; ++trial) {
        std::vector<int> cuts;
        for (int at = 1 + static_cast<int>(random() % 40); at < total; at += 1 + static_cast<int>(random() % 90))
            cuts.push_back(at);
        const int path = trial % 2 ? GIF_PATH2 : GIF_PATH3;
        ASSERT_EQ(draw(path, cuts), whole) << "trial " << trial << ", " << cuts.size() << " cuts";
    }
}

} // namespace
