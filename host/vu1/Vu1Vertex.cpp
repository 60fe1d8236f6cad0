#include "host/vu1/Vu1Vertex.h"

#include "host/vu1/Vu1.h"
#include "host/gs/libgraph.h"

namespace {

bool DetectAvx2()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}

const bool gHasAvx2 = DetectAvx2();
bool gAllowAvx2 = true;

} // namespace

bool vu1UseAvx2() { return gHasAvx2 && gAllowAvx2; }

void vu1AllowAvx2(bool allow) { gAllowAvx2 = allow; }

uint32_t vu1ToFixed4(float value)
{
    const float scaled = value * 16.0f;
    if (!(scaled > -2147483648.0f))
        return 0x80000000u;
    if (scaled >= 2147483520.0f)
        return 0x7FFFFFFFu;
    return static_cast<uint32_t>(static_cast<int32_t>(scaled));
}

uint32_t vu1ToDepth(float value)
{
    if (!(value > 0.0f))
        return 0;
    if (value >= 4294967040.0f)
        return 0xFFFFFFFFu;
    return static_cast<uint32_t>(value);
}

namespace {

// A screen coordinate of a clipped corner in 12.4 fixed point. The outer
// clip cube spans the whole 4096-pixel drawing space, so a corner cut on its
// right or bottom face lands on 4096.0, one past the last position the
// 16-bit field holds: keep it (and any rounding below 0) in range rather
// than let it wrap to the other side.
uint32_t ClippedFixed4(float value)
{
    const float scaled = value * 16.0f;
    if (!(scaled > 0.0f))
        return 0;
    return scaled >= 65535.0f ? 0xFFFFu : static_cast<uint32_t>(scaled);
}

} // namespace

void vu1WriteClippedPosition(uint32_t* xyz, const float* v, float q, Vu1Depth depth)
{
    xyz[0] = ClippedFixed4(v[VU1_SCREEN_X] * q);
    xyz[1] = ClippedFixed4(v[VU1_SCREEN_Y] * q);
    const float z = v[VU1_SCREEN_Z] * q;
    if (depth == Vu1Depth::Full32)
        xyz[2] = vu1ToDepth(z);
    else
        xyz[2] = z > 0.0f ? vu1ToFixed4(z) & 0x0FFFFFF0u : 0u;
}

void vu1DrawClipped(const Vu1ClipVertex& a, const Vu1ClipVertex& b, const Vu1ClipVertex& c, Vu1TriangleList& list,
                    Vu1Depth depth)
{
    Vu1ClipVertex polygon[VU1_CLIP_MAX_POLYGON];
    const int corners = vu1ClipTriangle(a, b, c, VU1_ATTRIBUTES, polygon);
    for (int i = 0; i < corners; ++i)
        if (!(polygon[i].attr[VU1_SCREEN_W] > 0.0f))
            return;   // a screen matrix that disagrees with the clip matrix
    const int nreg = list.registers();
    for (int k = 1; k + 1 < corners; ++k) {
        uint32_t* out = list.triangle();
        const int fan[3] = {0, k, k + 1};
        for (int i = 0; i < 3; ++i) {
            uint32_t* vertex = out + 4 * nreg * i;
            vu1WriteVertex(vertex, vertex + 4, vertex + 8, polygon[fan[i]].attr, true, true, depth);
        }
    }
}

Vu1StripClipper::Vu1StripClipper(const uint32_t* tag, bool clip, Vu1Depth depth)
    : list_(tag[0] | static_cast<uint64_t>(tag[1]) << 32, tag[2] | static_cast<uint64_t>(tag[3]) << 32),
      // Clipped corners are written as ST, RGBAQ and XYZF2 or XYZ2, the
      // registers the CPU's tags name; a strip with any other list is left
      // alone.
      clip_(clip && list_.registers() == 3 && (tag[2] == gsGifRegisters({GS_ST, GS_RGBAQ, GS_XYZF2}) || tag[2] == gsGifRegisters({GS_ST, GS_RGBAQ, GS_XYZ2})) && tag[3] == 0), depth_(depth)
{
}

void Vu1StripClipper::Cut(uint32_t slot)
{
    // The strip's corners in order: the two before this vertex, then it.
    const uint32_t first = slot == 2 ? 0 : slot + 1;
    const uint32_t second = first == 2 ? 0 : first + 1;
    vu1DrawClipped(recent_[first], recent_[second], recent_[slot], list_, depth_);
}
