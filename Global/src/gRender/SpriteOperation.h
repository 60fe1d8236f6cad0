// Copies of one rectangle of video memory onto another, drawn by the GS as
// one textured sprite: grabbing the frame into a texture, drawing it back
// faded, blurring it, darkening the screen's edges and building the blurred
// shadow picture. Every copy and register write goes into the display list
// being built (CURdbP) and takes effect in list order with the rest of the
// frame.
#pragma once

#include <cstdint>

// The sprite's colour (0-255 each), the target rectangle in GS primitive
// coordinates (pixels x 16 plus the 1792-pixel offset), the source
// rectangle in texels x 16, and the target's size and origin x 16.
struct spriteOpDesc {
    int32_t r, g, b, a;
    int32_t x0, y0, x1, y1;
    int32_t u0, v0, u1, v1;
    int32_t w, h;
    int32_t x, y;
};

// The sprite copies' own window offset: 1792 pixels, x 16.
constexpr int32_t SPRITE_OP_OFFSET = 1792 * 16;
// Bytes of one sprite copy packet and of one register write packet.
constexpr int SPRITE_OP_PACKET_BYTES = 256;
constexpr int SPRITE_OP_REGISTER_PACKET_BYTES = 48;

class SpriteOperation {
public:
    // Sizes in pixels; pages of 8192 bytes.
    void DefineSourceBuffer(unsigned int width, unsigned int height, unsigned int page);
    // Also clears the write mask: set a mask after the target.
    void DefineTargetBuffer(unsigned int width, unsigned int height, unsigned int page);
    void SetDepthBufferAddress(unsigned int page);
    // Bits of the target that the copy leaves alone.
    void SetWriteMask(unsigned int mask);
    void SetCopyRGBA(unsigned char r, unsigned char g, unsigned char b, unsigned char a);
    // The source rectangle in texels, the target's origin and size in pixels.
    void SetCopyCoords(float u0, float v0, float u1, float v1, int x, int y, int w, int h);

    // `alpha` is a whole ALPHA_1 value; `bilinear` filters the source;
    // `atDepth` draws only where the depth buffer holds less than z.
    void PerformCopy(unsigned long alpha, bool bilinear, bool atDepth, float z);
    void CopySourceToTarget(unsigned long alpha, bool bilinear);
    void CopySourceToTargetAtZDepth(unsigned long alpha, bool bilinear, float z);
    // The same with the buffers' GS pixel formats given (32-bit otherwise).
    void CopySpecSourceToTarget(unsigned long sourceFormat, unsigned long targetFormat, unsigned long alpha,
                                bool bilinear);

    spriteOpDesc m_spriteDesc{};
    uint32_t m_uSourcePageAddress = 0;
    uint32_t m_uSourceWidth = 0;
    uint32_t m_uSourceHeight = 0;
    uint32_t m_uTargetPageAddress = 0;
    uint32_t m_uTargetWidth = 0;
    uint32_t m_uTargetHeight = 0;
    uint32_t m_uDepthBufferAddress = 0;
    uint32_t m_uFrameBufferMask = 0;

private:
    void EmitCopy(uint64_t sourceFormat, uint64_t targetFormat, uint64_t alpha, bool bilinear, bool atDepth,
                  float z);
};

// Single register writes around the copies, appended to the display list.
void AddTestPacket(unsigned long value);
void AddAlphaPacket(unsigned long value);
// ZBUF_1: the depth buffer (GetDepthBuffer), 16-bit, `mask` the write mask.
void AddZBufferPacket(unsigned int mask);
// FRAME_1: a 32-bit or 16-bit buffer at `page`, `width` pixels wide, with
// the bits of `mask` left alone.
void AddFrameAndMaskPacket(unsigned int page, unsigned int width, unsigned int mask);
void AddFrame16BITAndMaskPacket(unsigned int page, unsigned int width, unsigned int mask);
