/*
 * Draws one frame of a looping animation: a background sprite, then the current image blended over
 * the same rectangle. Data memory supplies the state, rectangle, environment and texture
 * quadwords; a counter kept there advances with each drawn call. Register writes are laid down
 * after a slot left for the GIF tag, which is filled in last, and then the packet is kicked.
 */
#include <cstdint>
#include <cstring>

#include "host/vu1/Vu1Programs.h"
#include "host/gs/libgraph.h"

namespace {

uint64_t fixed4(float v)
{
    float scaled = v * 16.0f;
    // Written as a negated test so that NaN also gives 0 and never reaches the integer cast.
    if (!(scaled > 0.0f))
        return 0;
    // The cap keeps x within its 16 bits, so it cannot spill into the y packed above it.
    if (scaled > 65535.0f)
        return 0xFFFF;
    return static_cast<uint64_t>(scaled);
}

uint64_t readPair(const uint32_t* w) { return static_cast<uint64_t>(w[0]) | static_cast<uint64_t>(w[1]) << 32; }

struct Writer {
    uint32_t address;
    void ad(uint64_t reg, uint64_t value)
    {
        uint32_t* q = vu1Word(address++);
        q[0] = static_cast<uint32_t>(value);
        q[1] = static_cast<uint32_t>(value >> 32);
        q[2] = static_cast<uint32_t>(reg);
        q[3] = 0;
    }
};

// A sprite textured with `tex0` from texel (0, 0) to (w, h) over the rectangle.
void sprite(Writer& out, uint64_t tex0, uint32_t w, uint32_t h, const float* rect, bool blend)
{
    out.ad(GS_TEXFLUSH, 0);
    out.ad(GS_TEX0_1, tex0);
    out.ad(GS_PRIM, gsPrim(GS_SPRITE, false, true, false, blend, false, true));   // textured, UV
    out.ad(GS_RGBAQ, 0x80808080ull | 0x3F800000ull << 32);
    out.ad(GS_UV, 0);
    out.ad(GS_XYZ2, fixed4(rect[0]) | fixed4(rect[1]) << 16);
    out.ad(GS_UV, gsPut(GS_UV_U, static_cast<uint64_t>(w * 16)) | gsPut(GS_UV_V, static_cast<uint64_t>(h * 16)));
    out.ad(GS_XYZ2, fixed4(rect[2]) | fixed4(rect[3]) << 16);
}

} // namespace

void vu1LoadingAnimation(uint32_t)
{
    uint32_t* state = vu1Word(0);
    uint32_t frames = state[1];
    if (frames == 0 || frames > VU1_LOADANIM_MAX_FRAMES)
        return;
    uint32_t step = state[2] ? state[2] : 1;
    // With a step of 3 and 4 frames, counter 7 gives 7 / 3 = 2, so image 2.
    uint32_t frame = (state[0] / step) % frames;
    ++state[0];

    float rect[4];
    std::memcpy(rect, vu1Float(1), sizeof rect);
    const uint32_t* env = vu1Word(2);
    const uint32_t* background = vu1Word(3);
    const uint32_t* image = vu1Word(4 + frame);

    Writer out{VU1_LOADANIM_OUT + 1};
    out.ad(GS_FRAME_1, readPair(env));   // the buffer on screen
    out.ad(GS_TEST_1, readPair(env + 2));
    out.ad(GS_ALPHA_1, 0x44);            // source over destination
    out.ad(GS_TEX1_1, 0);                // nearest texels
    sprite(out, readPair(background), background[2], background[3], rect, false);
    sprite(out, readPair(image), image[2], image[3], rect, true);

    // Four setup writes and eight for each sprite make 20.
    uint32_t count = out.address - (VU1_LOADANIM_OUT + 1);
    uint64_t tag = gsGifTag(count, true, GS_GIF_PACKED, 1);
    uint32_t* t = vu1Word(VU1_LOADANIM_OUT);
    t[0] = static_cast<uint32_t>(tag);
    t[1] = static_cast<uint32_t>(tag >> 32);
    t[2] = GS_AD;
    t[3] = 0;
    vu1Kick(VU1_LOADANIM_OUT);
}
