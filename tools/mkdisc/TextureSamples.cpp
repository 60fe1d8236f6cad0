// The textures the boot sequence and the scene draw before any arena loads:
// the splash "loading_tex" (fe/loading_tex.ps2), and in textures.ps2 the
// light pool "glow", the fifteen frames of the loading animation, a puck
// turning, "apuck01" to "apuck15", the rigid models' textures and the
// default face at full and low resolution, "DefaultFace" and "facelowres",
// and the two logos of the wipe between scenes.
#include <cmath>
#include <cstdio>

#include "psx2/src/texture/tTextureManager.h"
#include "tools/mkdisc/ChunkWriter.h"
#include "tools/mkdisc/EffectsFiles.h"
#include "tools/mkdisc/EquipmentFiles.h"
#include "tools/mkdisc/IndicatorTextures.h"
#include "tools/mkdisc/ModelFiles.h"
#include "tools/mkdisc/StadiumFiles.h"
#include "tools/mkdisc/TextureSamples.h"

namespace {

constexpr uint32_t OPAQUE = 0x80u << 24;   // alpha 0x80 draws fully

uint32_t Rgb(int r, int g, int b, uint32_t alpha = OPAQUE)
{
    return uint32_t(r & 255) | uint32_t(g & 255) << 8 | uint32_t(b & 255) << 16 | alpha;
}

int Log2(int n)
{
    int k = 0;
    while ((1 << k) < n)
        ++k;
    return k;
}

// Palette entries sit in the console's order: bits 3 and 4 of an index swapped.
int PaletteSlot(int index)
{
    return (index & 0xE7) | ((index & 8) << 1) | ((index & 16) >> 1);
}

void PutWord(Bytes& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

DadiTextureData SampleTextureHeader(int format, int width, int height)
{
    DadiTextureData h;
    h.vramOver64 = -1;
    h.widthOver64 = static_cast<int16_t>((width + 63) / 64);
    h.pixelFormat = static_cast<int16_t>(format);
    h.width = static_cast<int16_t>(width);
    h.height = static_cast<int16_t>(height);
    h.log2width = static_cast<int16_t>(Log2(width));
    h.log2height = static_cast<int16_t>(Log2(height));
    h.sizeOver64 = 0;
    DadiTexture probe(&h, nullptr, false);
    h.sizeOver64 = static_cast<int16_t>(tTextureManager::CalcVramBlocksRequired(&probe));
    return h;
}

Bytes SplashPixels()
{
    // Indices: 0-63 the night-blue backdrop from top to bottom, then the rink.
    enum { ICE = 64, RED_LINE, BLUE_LINE, BOARDS, CIRCLE };
    const int size = 256;
    Bytes b(size * size + 1024);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            int index = y / 4;
            // A rink seen from above: rounded rectangle, boards, lines and the centre circle.
            const float rx = std::fabs(x - 127.5f), ry = std::fabs(y - 127.5f);
            const float cornerX = std::fmax(rx - 64.0f, 0.0f), cornerY = std::fmax(ry - 80.0f, 0.0f);
            const float outside = std::sqrt(cornerX * cornerX + cornerY * cornerY);
            if (rx <= 100.0f && ry <= 116.0f && outside <= 36.0f) {
                index = outside > 32.0f ? BOARDS : ICE;
                if (index == ICE) {
                    const float d = std::sqrt(rx * rx + ry * ry);
                    if (ry < 2.0f)
                        index = RED_LINE;
                    else if (std::fabs(ry - 36.0f) < 2.5f)
                        index = BLUE_LINE;
                    else if (std::fabs(d - 26.0f) < 1.5f)
                        index = CIRCLE;
                }
            }
            b[y * size + x] = static_cast<uint8_t>(index);
        }
    }
    const size_t clut = size * size;
    for (int i = 0; i < 64; ++i)
        PutWord(b, clut + 4 * PaletteSlot(i), Rgb(8 + i / 4, 16 + i / 2, 48 + i * 2));
    PutWord(b, clut + 4 * PaletteSlot(ICE), Rgb(0xE8, 0xF0, 0xF8));
    PutWord(b, clut + 4 * PaletteSlot(RED_LINE), Rgb(0xD0, 0x20, 0x20));
    PutWord(b, clut + 4 * PaletteSlot(BLUE_LINE), Rgb(0x20, 0x40, 0xD0));
    PutWord(b, clut + 4 * PaletteSlot(BOARDS), Rgb(0xF0, 0xC0, 0x20));
    PutWord(b, clut + 4 * PaletteSlot(CIRCLE), Rgb(0x20, 0x40, 0xD0));
    return b;
}

Bytes PuckFramePixels(int frame)
{
    // A puck seen from above and a little to the side: its top face an
    // ellipse, the rim below it, and a white mark on the face that goes
    // once round in the fifteen frames.
    const int size = 64;
    const float turn = 6.2831853f * static_cast<float>(frame) / 15.0f;
    const float markX = 32.0f + 16.0f * std::cos(turn), markY = 28.0f + 8.0f * std::sin(turn);
    Bytes b(size * size * 4);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float fx = (x + 0.5f - 32.0f) / 26.0f;
            const float top = (y + 0.5f - 28.0f) / 13.0f;
            const float bottom = (y + 0.5f - 38.0f) / 13.0f;
            uint32_t colour = 0;   // transparent
            if (fx * fx + bottom * bottom <= 1.0f || (std::fabs(fx) <= 1.0f && y >= 28 && y <= 38))
                colour = Rgb(0x10, 0x10, 0x10);
            if (fx * fx + top * top <= 1.0f) {
                colour = Rgb(0x38, 0x38, 0x40);
                const float mx = x + 0.5f - markX, my = (y + 0.5f - markY) * 2.0f;
                if (mx * mx + my * my <= 25.0f)
                    colour = Rgb(0xF0, 0xF0, 0xF0);
            }
            PutWord(b, 4 * (y * size + x), colour);
        }
    }
    return b;
}

Bytes GlowPixels()
{
    // White, fading out from the centre; the light's colour tints it.
    const int size = 32;
    Bytes b(size * size * 4);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float dx = (x + 0.5f - 16.0f) / 16.0f, dy = (y + 0.5f - 16.0f) / 16.0f;
            const float fall = std::fmax(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy));
            const uint32_t alpha = static_cast<uint32_t>(128.0f * fall * fall);
            PutWord(b, 4 * (y * size + x), Rgb(255, 255, 255, alpha << 24));
        }
    }
    return b;
}

Bytes LogoWipePixels(int logo)
{
    // A plate with "KREXPRO" across it in block letters: red for the first
    // logo, blue for the second; its rounded corners let the scene through.
    static const char* const kGlyphs[7][7] = {
        {"1...1", "1..1.", "1.1..", "11...", "1.1..", "1..1.", "1...1"},   // K
        {"1111.", "1...1", "1...1", "1111.", "1.1..", "1..1.", "1...1"},   // R
        {"11111", "1....", "1....", "1111.", "1....", "1....", "11111"},   // E
        {"1...1", "1...1", ".1.1.", "..1..", ".1.1.", "1...1", "1...1"},   // X
        {"1111.", "1...1", "1...1", "1111.", "1....", "1....", "1...."},   // P
        {"1111.", "1...1", "1...1", "1111.", "1.1..", "1..1.", "1...1"},   // R
        {".111.", "1...1", "1...1", "1...1", "1...1", "1...1", ".111."},   // O
    };
    const int w = 256, h = 128, cellX = 5, cellY = 8, corner = 20, border = 6;
    const int textW = 7 * 6 * cellX - cellX, textH = 7 * cellY;
    const int left = (w - textW) / 2, top = (h - textH) / 2;
    const uint32_t plate = logo == 0 ? Rgb(170, 20, 30) : Rgb(20, 50, 160);
    const uint32_t rim = logo == 0 ? Rgb(250, 200, 40) : Rgb(200, 220, 250);
    Bytes b(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // How far into the rim: along an edge, or round a corner.
            const int cx = x < corner ? corner - x : (x >= w - corner ? x - (w - corner - 1) : 0);
            const int cy = y < corner ? corner - y : (y >= h - corner ? y - (h - corner - 1) : 0);
            const int r2 = cx * cx + cy * cy;
            uint32_t c = plate;
            if (r2 > corner * corner)
                c = 0;
            else if (r2 > (corner - border) * (corner - border))
                c = rim;
            const int tx = x - left, ty = y - top;
            if (c == plate && tx >= 0 && ty >= 0 && tx < textW && ty < textH) {
                const int letter = tx / (6 * cellX), column = tx / cellX % 6, row = ty / cellY;
                if (column < 5 && kGlyphs[letter][row][column] == '1')
                    c = Rgb(255, 255, 255);
            }
            PutWord(b, 4 * (static_cast<size_t>(y) * w + x), c);
        }
    return b;
}

Bytes LoadingTextureFile()
{
    ChunkWriter w;
    WritePS2Texture(w, "loading_tex", SampleTextureHeader(PSMT8, 256, 256), SplashPixels());
    return w.Finish();
}

Bytes SceneTexturesFile()
{
    ChunkWriter w;
    WritePS2Texture(w, "glow", SampleTextureHeader(PSMCT32, 32, 32), GlowPixels());
    for (int frame = 1; frame <= 15; ++frame) {
        char name[16];
        std::snprintf(name, sizeof name, "apuck%02d", frame);
        WritePS2Texture(w, name, SampleTextureHeader(PSMCT32, 64, 64), PuckFramePixels(frame - 1));
    }
    WriteModelTextures(w);
    WriteEquipmentTextures(w);
    WriteArenaSceneTextures(w);
    WriteShadowTextures(w);
    WriteIndicatorTextures(w);
    WriteEffectTextures(w);
    // The face of anyone whose own face is not in yet, and the face drawn
    // when faces are asked for at low resolution.
    WritePS2Texture(w, "DefaultFace", SampleTextureHeader(PSMCT32, 64, 64), DefaultFacePixels(64));
    WritePS2Texture(w, "facelowres", SampleTextureHeader(PSMCT32, 16, 16), DefaultFacePixels(16));
    // The logos a wipe between scenes flies across the screen.
    WritePS2Texture(w, "logowipekrex", SampleTextureHeader(PSMCT32, 256, 128), LogoWipePixels(0));
    WritePS2Texture(w, "logowipedunmar", SampleTextureHeader(PSMCT32, 256, 128), LogoWipePixels(1));
    return w.Finish();
}

void AddTextureSamples(DiscBuilder& disc)
{
    disc.Add("fe/loading_tex.ps2", LoadingTextureFile());
    disc.Add("textures.ps2", SceneTexturesFile());
}
