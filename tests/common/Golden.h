// Golden pictures: the frame the host GS shows, compared with a PNG kept
// beside the tests. KREXPRO_UPDATE_GOLDEN=1 writes the pictures instead.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/ee/ee.h"
#include "host/gs/GsSynthesizer.h"
#include "host/gs/GsMemory.h"
#include "host/video/Png.h"

struct GoldenPicture {
    std::vector<uint32_t> rgba;
    int w = 0, h = 0;
    uint32_t at(int x, int y) const { return rgba[static_cast<size_t>(y) * w + x]; }
};

inline GoldenPicture GoldenScreen()
{
    GoldenPicture p;
    EXPECT_TRUE(gsReadDisplay(&p.rgba, &p.w, &p.h));
    return p;
}

// The buffer the GS is drawing into (FRAME_1), `w` x `h` from its corner,
// opaque: what a display list drew before the frame is shown.
inline GoldenPicture GoldenDrawBuffer(int w = 512, int h = 448)
{
    const uint64_t frame = gsRegisters().r[GS_FRAME_1];
    const uint32_t block = static_cast<uint32_t>(frame & 0x1FF) * 32;
    const uint32_t width = static_cast<uint32_t>(frame >> 16 & 0x3F);
    GoldenPicture p;
    p.w = w;
    p.h = h;
    p.rgba.resize(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.rgba[static_cast<size_t>(y) * w + x] =
                gsReadPixel(GS_PSMCT32, block, width, static_cast<uint32_t>(x), static_cast<uint32_t>(y)) | 0xFF000000u;
    return p;
}

inline int GoldenChannelDifference(uint32_t a, uint32_t b)
{
    int worst = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        int d = std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
        worst = d > worst ? d : worst;
    }
    return worst;
}

// `directory` is the test folder (KREXPRO_TEST_DATA_DIR); the picture is
// golden/<name> in it. Pixels may differ by 2 per channel anywhere (rounding
// in blends) and by more at no more than 0.1% of them (polygon edges).
inline void ExpectMatchesGolden(const GoldenPicture& p, const char* directory, const char* name)
{
    // The folder's name is the machine's, so its path stays out of the
    // game's heap.
    eeHostHeap hostHeap;
    std::string path = std::string(directory) + "/golden/" + name;
    if (std::getenv("KREXPRO_UPDATE_GOLDEN")) {
        ASSERT_TRUE(pngWriteRGBA(path.c_str(), p.rgba.data(), p.w, p.h)) << path;
        return;
    }
    GoldenPicture g;
    ASSERT_TRUE(pngReadRGBA(path.c_str(), &g.rgba, &g.w, &g.h)) << path;
    ASSERT_EQ(g.w, p.w);
    ASSERT_EQ(g.h, p.h);
    size_t off = 0;
    for (size_t i = 0; i < p.rgba.size(); ++i)
        if (GoldenChannelDifference(p.rgba[i], g.rgba[i]) > 2)
            ++off;
    EXPECT_LE(off, p.rgba.size() / 1000) << name;
}

// A screenshot the program wrote (a PNG file) against golden/<name>.
inline void ExpectScreenshotMatchesGolden(const std::string& file, const char* directory, const char* name)
{
    GoldenPicture picture;
    ASSERT_TRUE(pngReadRGBA(file.c_str(), &picture.rgba, &picture.w, &picture.h)) << file;
    ExpectMatchesGolden(picture, directory, name);
}
