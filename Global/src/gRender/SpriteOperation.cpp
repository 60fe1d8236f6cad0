/*
 * Builds the GS register packets that copy one rectangle of video memory over another as a
 * textured sprite. The Define and Set methods store buffers, colour and coordinates in the object,
 * and the copy methods all end in EmitCopy, which turns that state into one packet without
 * changing it, so several copies can share a set-up. The target must be defined before the write
 * mask is set. A copy leaves its frame, depth and blend registers in force, and the free functions
 * at the end set such registers one at a time for other drawing.
 */
#include "Global/src/gRender/SpriteOperation.h"

#include "psx2/dadi/inc/DadiDevice.h"
#include "psx2/src/render/GsRegisterPacket.h"
#include "psx2/src/render/VUdb.h"
#include "host/gs/libgraph.h"

namespace {

// The depth buffer is 16-bit.
constexpr int kDepthFormat = GS_PSMZ16S;
// Depth test on: always, or greater than the buffer's.
constexpr uint64_t kTestAlways = gsTest(false, 0, 0, 0, false, false, true, 1);
constexpr uint64_t kTestGreater = gsTest(false, 0, 0, 0, false, false, true, 3);
constexpr uint64_t kOffset = static_cast<uint64_t>(SPRITE_OP_OFFSET);
// Both filters bilinear.
constexpr uint64_t kBilinear = gsPut(GS_TEX1_MMAG, 1) | gsPut(GS_TEX1_MMIN, 1);
// Sprite, textured, blended, texel coordinates.
constexpr uint64_t kPrimCopy = gsPrim(GS_SPRITE, false, true, false, true, false, true);
// TEX0: 1024 x 1024 so that any buffer fits, colour with alpha, decal.
constexpr uint32_t kTexSizeLog2 = 10;
// Decal takes the texel's colour and alpha as they are, so the vertex colour does not tint the
// copy.
constexpr int kTexDecal = 1;
constexpr uint32_t kOneFloat = 0x3F800000u;

constexpr int kCopyPacketQuadwords = SPRITE_OP_PACKET_BYTES / 16;
constexpr int kCopyRegisters = 14;
static_assert(GsRegisterBlockQuadwords(1) * 16 == SPRITE_OP_REGISTER_PACKET_BYTES,
              "a register packet is three quadwords");

uint64_t Words(uint32_t low, uint32_t high)
{
    return static_cast<uint64_t>(low) | static_cast<uint64_t>(high) << 32;
}

// The register counts width in units of 64 pixels: 640 becomes 10. The division drops any
// remainder, so widths should be multiples of 64.
uint64_t FramePacketValue(unsigned int page, unsigned int width, uint64_t format, unsigned int mask)
{
    return gsFrame(page, width / 64, static_cast<int>(format), mask);
}

uint32_t DepthOf(float z)
{
    // Written as a negation so that NaN lands here too, along with zero and negatives.
    if (!(z > 0.0f))
        return 0;
    // This is the largest float below 2 to the 32nd; casting anything above it to 32 bits would be
    // undefined.
    if (z >= 4294967040.0f)
        return 0xFFFFFFFFu;
    return static_cast<uint32_t>(z);
}

} // namespace

void SpriteOperation::DefineSourceBuffer(unsigned int width, unsigned int height, unsigned int page)
{
    m_uSourceWidth = width;
    m_uSourceHeight = height;
    m_uSourcePageAddress = page;
}

// Resets the write mask, so a SetWriteMask call made earlier is lost.
void SpriteOperation::DefineTargetBuffer(unsigned int width, unsigned int height, unsigned int page)
{
    m_uTargetWidth = width;
    m_uTargetHeight = height;
    m_uTargetPageAddress = page;
    m_uFrameBufferMask = 0;
}

void SpriteOperation::SetDepthBufferAddress(unsigned int page)
{
    m_uDepthBufferAddress = page;
}

// A set bit protects that bit of the target: 0xFF000000 leaves the alpha of a 32-bit buffer
// untouched.
void SpriteOperation::SetWriteMask(unsigned int mask)
{
    m_uFrameBufferMask = mask;
}

void SpriteOperation::SetCopyRGBA(unsigned char r, unsigned char g, unsigned char b, unsigned char a)
{
    m_spriteDesc.r = r & 0xFF;
    m_spriteDesc.g = g & 0xFF;
    m_spriteDesc.b = b & 0xFF;
    m_spriteDesc.a = a & 0xFF;
}

// Texels are given as two corners but the target as a corner and a size. The GS takes both in
// sixteenths, so u0 of 0.5 becomes 8, and x 10 with w 20 gives x0 of 160 and x1 of 480, each plus
// SPRITE_OP_OFFSET. Finer fractions of a texel are cut off.
void SpriteOperation::SetCopyCoords(float u0, float v0, float u1, float v1, int x, int y, int w, int h)
{
    spriteOpDesc& d = m_spriteDesc;
    d.u0 = static_cast<int32_t>(u0 * 16.0f);
    d.v0 = static_cast<int32_t>(v0 * 16.0f);
    d.u1 = static_cast<int32_t>(u1 * 16.0f);
    d.v1 = static_cast<int32_t>(v1 * 16.0f);
    d.x = x * 16;
    d.y = y * 16;
    d.w = w * 16;
    d.h = h * 16;
    d.x0 = d.x + SPRITE_OP_OFFSET;
    d.y0 = d.y + SPRITE_OP_OFFSET;
    d.x1 = d.x0 + d.w;
    d.y1 = d.y0 + d.h;
}

void SpriteOperation::PerformCopy(unsigned long alpha, bool bilinear, bool atDepth, float z)
{
    EmitCopy(GS_PSMCT32, GS_PSMCT32, alpha, bilinear, atDepth, z);
}

void SpriteOperation::CopySourceToTarget(unsigned long alpha, bool bilinear)
{
    PerformCopy(alpha, bilinear, false, 0.0f);
}

void SpriteOperation::CopySourceToTargetAtZDepth(unsigned long alpha, bool bilinear, float z)
{
    PerformCopy(alpha, bilinear, true, z);
}

void SpriteOperation::CopySpecSourceToTarget(unsigned long sourceFormat, unsigned long targetFormat,
                                             unsigned long alpha, bool bilinear)
{
    EmitCopy(sourceFormat, targetFormat, alpha, bilinear, false, 0.0f);
}

void SpriteOperation::EmitCopy(uint64_t sourceFormat, uint64_t targetFormat, uint64_t alpha, bool bilinear,
                               bool atDepth, float z)
{
    static_assert(GsRegisterBlockQuadwords(kCopyRegisters) == kCopyPacketQuadwords,
                  "a copy is one packet of 16 quadwords");
    const spriteOpDesc& d = m_spriteDesc;
    // Depth sits in the upper half of XYZ2. Without atDepth it is 0, which does no harm because
    // the test then passes everywhere.
    const uint64_t depth = static_cast<uint64_t>(atDepth ? DepthOf(z) : 0u) << 32;
    // Cuts a signed value to its 16-bit field; otherwise the sign bits of a negative coordinate
    // would spill into its neighbours.
    auto mask16 = [](int32_t value) { return static_cast<uint64_t>(static_cast<uint32_t>(value) & 0xFFFFu); };
    // The order matters. The texture flush makes the GS reread a source that may just have been
    // drawn, and all state precedes the vertices. Each XYZ2 write takes the UV written before it,
    // and the second one completes the sprite. Depth writes are masked, so a copy tests the depth
    // buffer but never alters it. The source page is multiplied by 32 because TEX0 counts in
    // blocks of 64 words and a page holds 2048: page 70 is block 2240.
    const tGsAD writes[kCopyRegisters] = {
        {FramePacketValue(m_uTargetPageAddress, m_uTargetWidth, targetFormat, m_uFrameBufferMask), GS_FRAME_1},
        {gsZbuf(m_uDepthBufferAddress, kDepthFormat, true), GS_ZBUF_1},
        {atDepth ? kTestGreater : kTestAlways, GS_TEST_1},
        {kOffset | kOffset << 32, GS_XYOFFSET_1},
        {alpha, GS_ALPHA_1},
        {0, GS_TEXFLUSH},
        {bilinear ? kBilinear : 0, GS_TEX1_1},
        {gsTex0(m_uSourcePageAddress * 32u, m_uSourceWidth / 64, static_cast<int>(sourceFormat), kTexSizeLog2,
                kTexSizeLog2, true, kTexDecal),
         GS_TEX0_1},
        {kPrimCopy, GS_PRIM},
        {Words(static_cast<uint32_t>(d.r & 0xFF) | static_cast<uint32_t>(d.g & 0xFF) << 8 |
                   static_cast<uint32_t>(d.b & 0xFF) << 16 | static_cast<uint32_t>(d.a & 0xFF) << 24,
               kOneFloat),
         GS_RGBAQ},
        {mask16(d.u0) | mask16(d.v0) << 16, GS_UV},
        {mask16(d.x0) | mask16(d.y0) << 16 | depth, GS_XYZ2},
        {mask16(d.u1) | mask16(d.v1) << 16, GS_UV},
        {mask16(d.x1) | mask16(d.y1) << 16 | depth, GS_XYZ2},
    };
    AddGsRegisterBlock(writes, kCopyRegisters);
}

void AddTestPacket(unsigned long value)
{
    AddGsRegister(GS_TEST_1, value);
}

void AddAlphaPacket(unsigned long value)
{
    AddGsRegister(GS_ALPHA_1, value);
}

// Only bit 0 of the mask counts: 1 stops depth writes, 0 allows them. The address comes from the
// device, not from a SpriteOperation's own depth setting.
void AddZBufferPacket(unsigned int mask)
{
    AddGsRegister(GS_ZBUF_1, gsZbuf(static_cast<uint32_t>(GetDepthBuffer()), kDepthFormat, (mask & 1u) != 0));
}

void AddFrameAndMaskPacket(unsigned int page, unsigned int width, unsigned int mask)
{
    // The frame changes under whatever the vector unit is still drawing:
    // wait for every path, not only VIF1's.
    AddGsRegister(GS_FRAME_1, FramePacketValue(page, width, GS_PSMCT32, mask), GS_PACKET_FLUSHA);
}

// Page and width use the same units as in the 32-bit version, but the wait is left at
// AddGsRegister's default.
void AddFrame16BITAndMaskPacket(unsigned int page, unsigned int width, unsigned int mask)
{
    AddGsRegister(GS_FRAME_1, FramePacketValue(page, width, GS_PSMCT16S, mask));
}
