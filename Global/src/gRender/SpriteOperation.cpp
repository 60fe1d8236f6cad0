#include "Global/src/gRender/SpriteOperation.h"

#include "psx2/dadi/inc/DadiDevice.h"
#include "psx2/src/render/GsRegisterPacket.h"
#include "psx2/src/render/VUdb.h"

namespace {

constexpr uint64_t kRegPrim = 0x00;
constexpr uint64_t kRegRgbaq = 0x01;
constexpr uint64_t kRegUv = 0x03;
constexpr uint64_t kRegXyz2 = 0x05;
constexpr uint64_t kRegTex0_1 = 0x06;
constexpr uint64_t kRegTex1_1 = 0x14;
constexpr uint64_t kRegXyOffset_1 = 0x18;
constexpr uint64_t kRegTexFlush = 0x3F;
constexpr uint64_t kRegAlpha_1 = 0x42;
constexpr uint64_t kRegTest_1 = 0x47;
constexpr uint64_t kRegFrame_1 = 0x4C;
constexpr uint64_t kRegZbuf_1 = 0x4E;

// The depth buffer is 16-bit; 0x3A is its format code as ZBUF carries it.
constexpr uint64_t kDepthFormat = 0x3A;
constexpr uint64_t kZWritesOff = 1ull << 32;
constexpr uint64_t kFormat32 = 0x00;
constexpr uint64_t kFormat16 = 0x0A;
// Depth test on: always, or greater than the buffer's.
constexpr uint64_t kTestAlways = 0x30000;
constexpr uint64_t kTestGreater = 0x70000;
constexpr uint64_t kOffset = static_cast<uint64_t>(SPRITE_OP_OFFSET);
constexpr uint64_t kBilinear = 96;
// Sprite, textured, blended, texel coordinates.
constexpr uint64_t kPrimCopy = 0x156;
// TEX0: 1024 x 1024 so that any buffer fits, colour with alpha, decal.
constexpr uint64_t kTexSize = 10ull << 26 | 10ull << 30;
constexpr uint64_t kTexRgbaDecal = 1ull << 34 | 1ull << 35;
constexpr uint32_t kOneFloat = 0x3F800000u;

constexpr int kCopyPacketQuadwords = SPRITE_OP_PACKET_BYTES / 16;
constexpr int kCopyRegisters = 14;
static_assert(GsRegisterBlockQuadwords(1) * 16 == SPRITE_OP_REGISTER_PACKET_BYTES,
              "a register packet is three quadwords");

uint64_t Words(uint32_t low, uint32_t high)
{
    return static_cast<uint64_t>(low) | static_cast<uint64_t>(high) << 32;
}

uint64_t FramePacketValue(unsigned int page, unsigned int width, uint64_t format, unsigned int mask)
{
    return (page & 0x1FFu) | static_cast<uint64_t>((width / 64) & 0x3Fu) << 16 | (format & 0x3F) << 24 |
           static_cast<uint64_t>(mask) << 32;
}

uint32_t DepthOf(float z)
{
    if (!(z > 0.0f))
        return 0;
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
    EmitCopy(kFormat32, kFormat32, alpha, bilinear, atDepth, z);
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
    const uint64_t depth = static_cast<uint64_t>(atDepth ? DepthOf(z) : 0u) << 32;
    auto mask16 = [](int32_t value) { return static_cast<uint64_t>(static_cast<uint32_t>(value) & 0xFFFFu); };
    const tGsAD writes[kCopyRegisters] = {
        {FramePacketValue(m_uTargetPageAddress, m_uTargetWidth, targetFormat, m_uFrameBufferMask), kRegFrame_1},
        {(m_uDepthBufferAddress & 0x1FFu) | kDepthFormat << 24 | kZWritesOff, kRegZbuf_1},
        {atDepth ? kTestGreater : kTestAlways, kRegTest_1},
        {kOffset | kOffset << 32, kRegXyOffset_1},
        {alpha, kRegAlpha_1},
        {0, kRegTexFlush},
        {bilinear ? kBilinear : 0, kRegTex1_1},
        {static_cast<uint64_t>(m_uSourcePageAddress * 32u & 0x3FFFu) |
             static_cast<uint64_t>((m_uSourceWidth / 64) & 0x3Fu) << 14 | (sourceFormat & 0x3F) << 20 | kTexSize |
             kTexRgbaDecal,
         kRegTex0_1},
        {kPrimCopy, kRegPrim},
        {Words(static_cast<uint32_t>(d.r & 0xFF) | static_cast<uint32_t>(d.g & 0xFF) << 8 |
                   static_cast<uint32_t>(d.b & 0xFF) << 16 | static_cast<uint32_t>(d.a & 0xFF) << 24,
               kOneFloat),
         kRegRgbaq},
        {mask16(d.u0) | mask16(d.v0) << 16, kRegUv},
        {mask16(d.x0) | mask16(d.y0) << 16 | depth, kRegXyz2},
        {mask16(d.u1) | mask16(d.v1) << 16, kRegUv},
        {mask16(d.x1) | mask16(d.y1) << 16 | depth, kRegXyz2},
    };
    AddGsRegisterBlock(writes, kCopyRegisters);
}

void AddTestPacket(unsigned long value)
{
    AddGsRegister(kRegTest_1, value);
}

void AddAlphaPacket(unsigned long value)
{
    AddGsRegister(kRegAlpha_1, value);
}

void AddZBufferPacket(unsigned int mask)
{
    const uint64_t page = static_cast<uint64_t>(GetDepthBuffer()) & 0x1FFu;
    AddGsRegister(kRegZbuf_1, page | kDepthFormat << 24 | static_cast<uint64_t>(mask & 1u) << 32);
}

void AddFrameAndMaskPacket(unsigned int page, unsigned int width, unsigned int mask)
{
    // The frame changes under whatever the vector unit is still drawing:
    // wait for every path, not only VIF1's.
    AddGsRegister(kRegFrame_1, FramePacketValue(page, width, kFormat32, mask), GS_PACKET_FLUSHA);
}

void AddFrame16BITAndMaskPacket(unsigned int page, unsigned int width, unsigned int mask)
{
    AddGsRegister(kRegFrame_1, FramePacketValue(page, width, kFormat16, mask));
}
