/*
 * Builds the display list that darkens the ice under the players, once per frame. ShadowDraw runs
 * the sequence: ShadowRenderer::Init sends GS state, the VU1 program and its constant tables, the
 * queue is filled from the bipeds and sorted, DrawShadow starts the program per queued entry, and
 * Fini puts the GS state back. Without blur the quads are subtracted straight from the frame; with
 * blur they go to a scratch buffer that Fini subtracts afterwards. Packets are appended at the
 * shared cursor CURdbP, so the order of calls is the order of drawing. PrepareShadows must have
 * found the figure's texture first, or ShadowDraw returns early.
 */
#include "psx2/src/stadium/Shadow.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "Global/src/ai/Game.h"
#include "Global/src/ai/Team.h"
#include "Global/src/ai/player.h"
#include "Global/src/gRender/DrawableBiped.h"
#include "Global/src/gRender/RenderGame.h"
#include "Global/src/gRender/SpriteOperation.h"
#include "Global/src/replay/ReplayHandlers.h"
#include "Global/src/inventory/Inventory.h"
#include "Global/src/taskman/TaskMan.h"
#include "host/dma/Dma.h"
#include "host/vif/Vif1.h"
#include "host/vu1/Vu1Microcode.h"
#include "psx2/dadi/inc/DadiDevice.h"
#include "psx2/dadi/inc/DadiMatrixSystem.h"
#include "psx2/dadi/inc/DadiTexture.h"
#include "psx2/src/render/GsRegisterPacket.h"
#include "psx2/src/render/VU1Code.h"
#include "psx2/src/render/VUdb.h"
#include "psx2/src/render/VUpacket.h"
#include "psx2/src/stadium/Ice.h"
#include "psx2/src/stadium/Stadium.h"
#include "psx2/src/texture/tTextureManager.h"
#include "bWare/inc/bBytes.h"
#include "host/gs/libgraph.h"

ShadowDesc fourShadows = {
    false, true, 45.0f, 0.11f, 5.0f, 0.14f, 1.15f, 24, 4, 24.0f,
    {{-13.9896f, 32.9184f}, {13.9896f, 32.9184f}, {13.9896f, -32.9184f}, {-13.9896f, -32.9184f}},
};
ShadowDesc* pShadowDesc = &fourShadows;

// Entries 0 to nShadowsQueued - 1 are valid; anything beyond is left over from an earlier frame.
tShadowStruct shadowArray[MAX_SHADOWS] = {};
int nShadowsQueued = 0;

PNplane IcePlane = {bVector3(0.0f, 0.0f, 1.0f), bVector3(0.0f, 0.0f, 0.0f)};

int ShadowEnable = 1;
int bSortShadows = 1;
float fShadowLevelCullingValue = 10.0f;
float fMaxShadowRadius = 1.75f;
int bSingleType = 1;
DadiTexture* shadowTex = nullptr;
DadiTexture* limbTex = nullptr;

tDrawableBiped* (*pShadowReplayBiped)(int n) = tBipedReplayHandler::GetUsedBiped;

bVector3 LightSHADOW(0.0f, 0.0f, 0.0f);
bool bShadowsPrepared = false;

// Pairs of indexes into the points GetShadowPoints fills: 0-2 stick, 3-6 left arm, 7-10 right arm,
// 7-3 across the shoulders, 11-13 head to pelvis, 14-17 left leg, 18-21 right leg. OffsetTable and
// ShadowUVTable follow the same row order, so a row moved here must move there too.
const uint8_t LimbIndexes[SHADOW_SEGMENTS][2] = {
    {0, 1},  {1, 2},   {3, 4},   {4, 5},   {5, 6},   {7, 8},   {8, 9},   {9, 10},  {7, 3},
    {11, 12}, {12, 13}, {14, 15}, {15, 16}, {16, 17}, {18, 19}, {19, 20}, {20, 21},
};

// Row k belongs to LimbIndexes row k. Row 10, neck to pelvis, is the broadest, with half-widths
// 0.3487 and 0.2616.
const float OffsetTable[SHADOW_SEGMENTS][4] = {
    {0.0436f, 0.0436f, 0.0436f, -0.0392f}, {0.0436f, 0.0436f, 0.0113f, -0.0436f},
    {0.1308f, 0.1308f, 0.0697f, -0.0436f}, {0.1308f, 0.0872f, 0.0436f, -0.0436f},
    {0.0959f, 0.0872f, 0.0436f, -0.0436f}, {0.1308f, 0.1308f, 0.0697f, -0.0436f},
    {0.1308f, 0.0872f, 0.0436f, -0.0436f}, {0.0959f, 0.0872f, 0.0436f, -0.0436f},
    {0.1308f, 0.1308f, 0.0436f, -0.0436f}, {0.1308f, 0.1744f, 0.1744f, -0.0436f},
    {0.3487f, 0.2616f, 0.0436f, -0.0436f}, {0.1744f, 0.1569f, 0.0872f, -0.0436f},
    {0.1569f, 0.1308f, 0.0436f, -0.0436f}, {0.0872f, 0.061f, 0.0f, 0.0f},
    {0.1744f, 0.1569f, 0.0872f, -0.0436f}, {0.1569f, 0.1308f, 0.0436f, -0.0436f},
    {0.0872f, 0.061f, 0.0f, 0.0f},
};

// Corners in strip order (s0, t0), (s1, t0), (s0, t1), (s1, t1).
const float ShadowUVTable[SHADOW_VERTICES][2] = {
    {0.5f, 0.5f}, {1.0f, 0.5f}, {0.5f, 1.0f}, {1.0f, 1.0f},   // 0
    {0.5f, 0.5f}, {1.0f, 0.5f}, {0.5f, 1.0f}, {1.0f, 1.0f},   // 1
    {0.5f, 0.5f}, {1.0f, 0.5f}, {0.5f, 1.0f}, {1.0f, 1.0f},   // 2
    {0.5f, 0.5f}, {1.0f, 0.5f}, {0.5f, 1.0f}, {1.0f, 1.0f},   // 3
    {0.5f, 0.0f}, {1.0f, 0.0f}, {0.5f, 0.5f}, {1.0f, 0.5f},   // 4
    {0.5f, 0.5f}, {1.0f, 0.5f}, {0.5f, 1.0f}, {1.0f, 1.0f},   // 5
    {0.5f, 0.5f}, {1.0f, 0.5f}, {0.5f, 1.0f}, {1.0f, 1.0f},   // 6
    {0.5f, 0.0f}, {1.0f, 0.0f}, {0.5f, 0.5f}, {1.0f, 0.5f},   // 7
    {0.0f, 0.5f}, {0.5f, 0.5f}, {0.0f, 1.0f}, {0.5f, 1.0f},   // 8
    {0.0f, 0.0f}, {0.5f, 0.0f}, {0.0f, 0.5f}, {0.5f, 0.5f},   // 9
    {0.0f, 0.5f}, {0.5f, 0.5f}, {0.0f, 1.0f}, {0.5f, 1.0f},   // 10
    {0.5f, 0.5f}, {1.0f, 0.5f}, {0.5f, 1.0f}, {1.0f, 1.0f},   // 11
    {0.5f, 0.5f}, {1.0f, 0.5f}, {0.5f, 1.0f}, {1.0f, 1.0f},   // 12
    {0.5f, 0.0f}, {1.0f, 0.0f}, {0.5f, 0.5f}, {1.0f, 0.5f},   // 13
    {0.5f, 0.5f}, {1.0f, 0.5f}, {0.5f, 1.0f}, {1.0f, 1.0f},   // 14
    {0.5f, 0.5f}, {1.0f, 0.5f}, {0.5f, 1.0f}, {1.0f, 1.0f},   // 15
    {0.5f, 0.0f}, {1.0f, 0.0f}, {0.5f, 0.5f}, {1.0f, 0.5f},   // 16
};

namespace {


// (destination - source) x 128 / 128: the shadow takes light away.
constexpr uint64_t kAlphaSubtract = 0x80000000E1ull;
// The source written as it is.
constexpr uint64_t kAlphaCopy = 0x80000000A8ull;
// Destination minus source at a fixed 128/128, used when the blurred buffer is laid over the
// frame.
constexpr uint64_t kAlphaSubtractCopy = 0x80000000A1ull;
constexpr uint64_t kAlphaNormal = 0x44;
// Alpha test: greater or equal 118 (the figure's soft edge stays out);
// destination alpha test: only pixels not darkened yet; depth greater or
// equal.
constexpr uint64_t kTestShadow = 0x5476B;
// No alpha test, depth always.
constexpr uint64_t kTestPlain = 0x20760;
// Alpha greater than 0 and depth greater or equal, the state put back once the shadows are done.
constexpr uint64_t kTestNormal = 0x5000D;
// The scratch shadow buffer is 16-bit and the frame 32-bit; the copies name both so that each side
// is addressed in its own layout.
constexpr int kPixelFormat16 = 0x0A;
constexpr int kPixelFormat32 = 0x00;

// The strip the program draws: 68 vertices, triangle strip, Gouraud,
// textured, blended; ST, RGBAQ, XYZ2.
constexpr uint64_t kStripRegisters = gsGifRegisters({GS_ST, GS_RGBAQ, GS_XYZ2});

// Its buffer choice and last player carry over from one DrawShadow to the next; Init resets them
// for the frame.
ShadowRenderer gRenderer;

uint32_t FloatBits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

// The first argument becomes the lower half, which the little-endian list stores first.
uint64_t Words(uint32_t low, uint32_t high)
{
    return static_cast<uint64_t>(low) | static_cast<uint64_t>(high) << 32;
}

// A DMA CNT block of `quadwords` filled word by word; its tag's two VIF
// words given. Whatever is left of the block is padded with VIF NOPs.
class tBlock {
public:
    // Asks for one quadword more than the payload, to hold the DMA tag. When there is no room
    // mStart stays null and the cursor does not move, so callers must test Open() before the first
    // Put.
    tBlock(int quadwords, uint32_t vif0, uint32_t vif1) : mQuadwords(quadwords)
    {
        if (!VUdbRoom(quadwords + 1))
            return;
        mStart = CURdbP;
        mStart[0] = dmaTag(DMA_TAG_CNT, static_cast<uint32_t>(quadwords), 0);
        // The upper half of the tag quadword carries the two VIF codes, so the second one, usually
        // an UNPACK or DIRECT, applies to the payload that follows directly.
        mStart[1] = Words(vif0, vif1);
        mWord = reinterpret_cast<uint32_t*>(mStart + 2);
    }
    // Closing the block is what moves CURdbP. A block must therefore go out of scope before
    // anything else is written to the list, which is why Init wraps its blocks in braces.
    ~tBlock()
    {
        if (mStart == nullptr)
            return;
        uint32_t* end = reinterpret_cast<uint32_t*>(mStart + 2 + 2 * mQuadwords);
        while (mWord < end)
            *mWord++ = vifCode(VIF_NOP, 0, 0);
        CURdbP = mStart + 2 + 2 * mQuadwords;
    }
    // A copy would pad and move the cursor a second time when destroyed.
    tBlock(const tBlock&) = delete;
    tBlock& operator=(const tBlock&) = delete;

    bool Open() const { return mStart != nullptr; }
    // Does not check against the block's size; the quadword count given to the constructor must
    // cover everything put.
    void Put(uint32_t w) { *mWord++ = w; }
    void PutFloat(float f) { Put(FloatBits(f)); }
    void Put64(uint64_t v)
    {
        Put(static_cast<uint32_t>(v));
        Put(static_cast<uint32_t>(v >> 32));
    }
    // A GIF packet of A+D writes for a VIF DIRECT; the block's words so far
    // must fill whole quadwords.
    void PutRegisterWrites(const tGsAD* writes, int count)
    {
        mWord = reinterpret_cast<uint32_t*>(PutGsRegisterWrites(reinterpret_cast<uint64_t*>(mWord), writes, count));
    }
    void PutMatrix(const bMatrix4x4& m)
    {
        // Walks on from m11 through 16 consecutive floats, so it relies on the matrix elements
        // lying in order without gaps.
        const float* f = &m.m11;
        for (int i = 0; i < 16; ++i)
            PutFloat(f[i]);
    }

private:
    int mQuadwords;
    uint64_t* mStart = nullptr;
    uint32_t* mWord = nullptr;
};

uint32_t ShadowBufferPage()
{
    // A GS page is 32 blocks, hence the division. The buffer begins where the texture cache
    // begins, so drawing into it overwrites cached textures.
    return static_cast<uint32_t>(tTextureManager::GetCacheStart() / 32);
}

uint64_t FrameOffset()
{
    // GS coordinates are 12.4 fixed point with the screen centred on 2048. For a width of 640 the
    // left edge is 2048 - 320 = 1728, stored as 27648; y goes in the upper word.
    const uint64_t x = static_cast<uint64_t>(2048 - DadiDevice::resX / 2);
    const uint64_t y = static_cast<uint64_t>(2048 - DadiDevice::resY / 2);
    return x << 4 | (y << 4) << 32;
}

// The off-screen buffer cleared to nothing: a full-screen sprite that leaves
// the depth buffer alone.
void ClearShadowBuffer()
{
    AddFrame16BITAndMaskPacket(ShadowBufferPage(), static_cast<unsigned>(DadiDevice::resX), 0);
    // Masks depth writes for the sprite; the matching call with 0 below enables them again. The
    // shadows still need the scene's depth for their own test.
    AddZBufferPacket(1);
    const uint64_t x0 = static_cast<uint64_t>(2048 - DadiDevice::resX / 2) << 4;
    const uint64_t y0 = static_cast<uint64_t>(2048 - DadiDevice::resY / 2) << 4;
    const uint64_t x1 = x0 + (static_cast<uint64_t>(DadiDevice::resX) << 4);
    const uint64_t y1 = y0 + (static_cast<uint64_t>(DadiDevice::resY) << 4);
    // Colour and alpha are written as zero. The zero alpha matters as much as the black:
    // kTestShadow accepts only pixels whose alpha bit is clear. The second XYZ2 write completes
    // the sprite.
    const tGsAD writes[] = {
        {kTestPlain, GS_TEST_1}, {kAlphaCopy, GS_ALPHA_1}, {6, GS_PRIM},
        {Words(0, FloatBits(1.0f)), GS_RGBAQ}, {x0 | y0 << 16, GS_XYZ2}, {x1 | y1 << 16, GS_XYZ2},
    };
    AddGsRegisterBlock(writes, 6);
    AddZBufferPacket(0);
}

// The blurred shadows subtracted from the frame: the shadow buffer halved
// into its own corner and stretched back over the frame (or four offset
// copies of it), both filtered.
void SubtractBlurredShadows()
{
    const unsigned width = static_cast<unsigned>(DadiDevice::resX);
    const unsigned height = static_cast<unsigned>(DadiDevice::resY);
    const unsigned shadows = ShadowBufferPage();
    const unsigned frame = static_cast<unsigned>(GetListFrameBuffer());
    // Out of 128: with the present 24, a buffer value of 128 takes 24 off the frame.
    const unsigned char strength = static_cast<unsigned char>(pShadowDesc->copyVertColour);
    AddTestPacket(kTestPlain);
    AddAlphaPacket(kAlphaCopy);
    SpriteOperation op;
    op.SetDepthBufferAddress(static_cast<unsigned>(GetDepthBuffer()));
    op.DefineSourceBuffer(width, height, shadows);
    if (bSingleType) {
        // Source and target are the same buffer here; the upper left quarter receives the
        // half-size picture.
        op.DefineTargetBuffer(width, height, shadows);
        op.SetWriteMask(0);
        // 128 stands for a factor of one, so this pass changes size but not strength.
        op.SetCopyRGBA(128, 128, 128, 128);
        op.SetCopyCoords(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height), 0, 0,
                         static_cast<int>(width / 2), static_cast<int>(height / 2));
        // Halved in place, row by row, each pixel read before it is written
        // over. Written as it is: a blend that kept the destination where it
        // already held shadow would keep full-size shadow pixels in the
        // corner, and the stretch back would show them again at twice their
        // place on the screen.
        op.CopySpecSourceToTarget(kPixelFormat16, kPixelFormat16, kAlphaCopy, true);
        // Second pass: the half-size corner is stretched to the full frame, and filtering over the
        // enlarged pixels gives the soft edge.
        op.DefineTargetBuffer(width, height, frame);
        op.SetWriteMask(0);
        op.SetCopyRGBA(strength, strength, strength, 128);
        op.SetCopyCoords(0.0f, 0.0f, static_cast<float>(width / 2), static_cast<float>(height / 2), 0, 0,
                         static_cast<int>(width), static_cast<int>(height));
        op.CopySpecSourceToTarget(kPixelFormat16, kPixelFormat32, kAlphaSubtractCopy, true);
    } else {
        op.DefineTargetBuffer(width, height, frame);
        op.SetWriteMask(0);
        op.SetCopyRGBA(strength, strength, strength, 128);
        // Each copy subtracts on its own. Where the four overlap a pixel loses the strength four
        // times, 4 x 24 = 96 out of 128, while fewer copies reach the rim, which softens it.
        static constexpr int kOffsets[4][2] = {{0, 0}, {3, 0}, {0, 3}, {3, 3}};
        for (const auto& o : kOffsets) {
            op.SetCopyCoords(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height), o[0], o[1],
                             static_cast<int>(width), static_cast<int>(height));
            op.CopySpecSourceToTarget(kPixelFormat16, kPixelFormat32, kAlphaSubtractCopy, false);
        }
    }
    // The copies leave the frame, depth buffer and window offset as they
    // drew; what is drawn after the shadows expects the frame's own. The
    // scratch area they used was the texture cache's: nothing cached before
    // it may be taken as still there.
    AddFrameAndMaskPacket(frame, width, 0);
    AddZBufferPacket(0);
    const tGsAD restore[] = {{FrameOffset(), GS_XYOFFSET_1}, {kTestNormal, GS_TEST_1}, {kAlphaNormal, GS_ALPHA_1}};
    AddGsRegisterBlock(restore, 3);
    if (pTextureManager != nullptr)
        pTextureManager->FlushTextureCache(true);
}

bool Replaying(int state)
{
    return state == nTS_USERREPLAY || state == nTS_AUTOREPLAY;
}

// A shadow into the queue; when it is full the weakest queued gives way to
// a stronger one.
void QueueShadow(tDrawableBiped* p, int grey, const bVector3& light)
{
    int slot = nShadowsQueued;
    // Twelve skaters under four lights need at most 48 places, but 25 replay bipeds could ask for
    // 100, more than the 76 there are.
    if (slot == MAX_SHADOWS) {
        slot = 0;
        for (int i = 1; i < MAX_SHADOWS; ++i)
            if (shadowArray[i].nGreyValue < shadowArray[slot].nGreyValue)
                slot = i;
        // An equal strength does not displace a queued shadow, so among equals the earlier one
        // stays.
        if (shadowArray[slot].nGreyValue >= grey)
            return;
    } else {
        ++nShadowsQueued;
    }
    shadowArray[slot] = {p, grey, light};
}

// Weakest first; equal strengths keep their order, so a player's shadows
// stay together as far as the strengths allow.
void SortShadows()
{
    // Insertion sort; greys 40, 12, 26 come out as 12, 26, 40. The order shows on screen: when
    // drawing straight to the frame, the first shadow to reach a pixel marks it and later ones
    // skip it, so the weaker shadow settles an overlap.
    for (int i = 1; i < nShadowsQueued; ++i) {
        const tShadowStruct s = shadowArray[i];
        int j = i;
        for (; j > 0 && shadowArray[j - 1].nGreyValue > s.nGreyValue; --j)
            shadowArray[j] = shadowArray[j - 1];
        shadowArray[j] = s;
    }
}

} // namespace

void GetShadowPoints(const tDrawableBiped* p, bVector3 points[SHADOW_POINTS])
{
    if (tGame::ePlaySubState == PSS_FIGHT) {
        // Fists up, sticks down: far off the rink, so the stick casts nothing.
        for (int i = 0; i < 3; ++i)
            points[i] = bVector3(100.0f, 100.0f, 0.0f);
    } else {
        // The stick: its joint, the lower end of the shaft, and the blade's tip, the last two
        // given as offsets from that joint.
        points[0] = p->GetJointCentre(eBJI_R_Prop);
        points[1] = p->GetPosition(eBJI_R_Prop, bVector3(0.0f, -1.52f, 0.0f));
        points[2] = p->GetPosition(eBJI_R_Prop, bVector3(0.24f, -1.68f, 0.0f));
    }
    // The order fixes points 3 to 16 and must agree with LimbIndexes.
    static constexpr eBipedJointIndex kCentres[] = {
        eBJI_L_UpperArm, eBJI_L_Forearm, eBJI_L_Hand, eBJI_L_Finger0, eBJI_R_UpperArm, eBJI_R_Forearm,
        eBJI_R_Hand, eBJI_R_Finger0, eBJI_Head, eBJI_Neck, eBJI_Pelvis, eBJI_L_Thigh, eBJI_L_Calf, eBJI_L_Foot,
    };
    for (int i = 0; i < 14; ++i)
        points[3 + i] = p->GetJointCentre(kCentres[i]);
    // A point off the foot joint gives the last leg segment a length, so the foot casts a shadow
    // too.
    points[17] = p->GetPosition(eBJI_L_Foot, bVector3(0.2f, 0.35f, 0.0f));
    points[18] = p->GetJointCentre(eBJI_R_Thigh);
    points[19] = p->GetJointCentre(eBJI_R_Calf);
    points[20] = p->GetJointCentre(eBJI_R_Foot);
    points[21] = p->GetPosition(eBJI_R_Foot, bVector3(0.2f, 0.35f, 0.0f));
}

void AddBipedToShadowArray(tDrawableBiped* p)
{
    // The null test also covers unused replay bipeds, which the replay handler reports as null.
    if (p == nullptr || !p->bVisible || p->WorldMatrix == nullptr)
        return;
    const ShadowDesc& desc = *pShadowDesc;
    const bVector3 pelvis = p->GetJointCentre(eBJI_Pelvis);
    // With blur the shadows enter the buffer at full strength, because copyVertColour weakens them
    // on the way back; otherwise the scaling factor must do it here.
    const float scale = RenderTweak::PerformShadowBlur() ? 1.0f : RenderTweak::GetShadowScalingFactor();
    // The threshold shrinks with the same factor, so the cut-off distance stays about the same in
    // both modes. At scale 1 grey must reach 11, which ends at about 41.1 from a light with
    // maxDist 45.
    const int least = static_cast<int>(fShadowLevelCullingValue * scale);
    // The second condition keeps the index inside lightPosition's four rows whatever numShadows
    // says.
    for (int i = 0; i < desc.numShadows && i < 4; ++i) {
        // With bTrackY the light slides along with the player, so only the distance in x weakens
        // his shadow.
        const bVector3 light(desc.lightPosition[i][0], desc.bTrackY ? pelvis.y : desc.lightPosition[i][1],
                             desc.lightHeight);
        const float dx = pelvis.x - light.x, dy = pelvis.y - light.y;
        const float d = std::sqrt(dx * dx + dy * dy);
        // Linear fall-off, cut at zero beyond maxDist. From centre ice each light is about 35.8
        // away, giving 1 - 35.8 / 45 = 0.205 and a grey of 26.
        const float strength = d <= desc.maxDist ? 1.0f - d / desc.maxDist : 0.0f;
        const int grey = static_cast<int>(128.0f * strength * scale);
        if (grey > least && !p->bIsBenchGuy)
            QueueShadow(p, grey, light);
    }
}

void ShadowRenderer::Init()
{
    // The matrices are rebuilt first because FinalClip and the CTM sent below must match this
    // frame's camera.
    DadiMatrixSystem::RebuildCTM(0);
    DadiMatrixSystem::RebuildCCM(0);
    FinalClip = DadiMatrixSystem::arL2outerClip;
    const bool blur = RenderTweak::PerformShadowBlur();
    if (blur)
        ClearShadowBuffer();

    // The program is linked into the list ahead of the data; the returned cursor is where the next
    // block starts.
    CURdbP = LinkVU1Program(VU1_SHADOW, CURdbP);
    {
        // FLUSH waits for earlier VU1 and GS work to end before its registers and memory are
        // overwritten. The 15 quadwords are 6 for the DIRECT (GIF tag and five writes), 1 of VIF
        // codes and 8 for two matrices.
        tBlock block(15, vifCode(VIF_FLUSH, 0, 0), vifCode(VIF_DIRECT, 0, 6));
        if (!block.Open())
            return;
        // Without blur FBA forces the alpha bit on in written pixels, the mark that lets the
        // destination alpha test refuse a second darkening. The blend set here is replaced at the
        // end of Init when blurring.
        const tGsAD writes[] = {
            {blur ? 0u : 1u, GS_FBA_1}, {kAlphaSubtract, GS_ALPHA_1}, {kTestShadow, GS_TEST_1},
            {0, GS_TEXFLUSH}, {shadowTex != nullptr ? shadowTex->TEX0 : 0, GS_TEX0_1},
        };
        block.PutRegisterWrites(writes, 5);
        block.Put(vifCode(VIF_NOP, 0, 0));
        block.Put(vifCode(VIF_NOP, 0, 0));
        // Four written per cycle of four means consecutive quadwords: FinalClip lands at 0 to 3
        // and the CTM at 4 to 7.
        block.Put(vifCode(VIF_STCYCL, 0, 0x0404));
        block.Put(vifUnpack(VIF_V4_32, 8, SHADOW_VU_CLIP));
        block.PutMatrix(FinalClip);
        block.PutMatrix(DadiMatrixSystem::arCTM);
    }
    {
        // The shape values to every second quadword from 9, the limbs' point
        // numbers between them.
        tBlock block(20, vifCode(VIF_STCYCL, 0, 0x0102), vifUnpack(VIF_V4_32, SHADOW_SEGMENTS, SHADOW_VU_LIMBS + 1));
        if (!block.Open())
            return;
        for (const auto& row : OffsetTable)
            for (float v : row)
                block.PutFloat(v);
        // The cycle of one written, one skipped is still in force, so the point numbers go to 8,
        // 10, up to 40, between the shape values at 9 to 41. They are unpacked unsigned.
        block.Put(vifUnpack(VIF_V2_8, SHADOW_SEGMENTS, SHADOW_VU_LIMBS, true));
        // The 17 pairs take 34 bytes; VIF data comes in whole words, so two zero bytes fill the
        // ninth.
        uint8_t bytes[36] = {};
        std::memcpy(bytes, LimbIndexes, sizeof LimbIndexes);
        for (int i = 0; i < 9; ++i)
            block.Put(bLoad32(bytes + 4 * i));
    }
    const uint64_t tag = VuOutputGifTag(SHADOW_VERTICES, VU_PRIM_TEXTURED);
    for (uint32_t buffer : SHADOW_VU_OUTPUT) {
        // One written, two skipped: texture coordinates fill every third quadword from offset 5,
        // leaving the two after each for colour and position. A buffer then ends at offset 208,
        // inside the spacing of 250. They are sent once per frame and serve the shadows drawn
        // through that buffer.
        tBlock block(SHADOW_VERTICES + 2, vifCode(VIF_STCYCL, 0, 0x0103),
                     vifUnpack(VIF_V4_32, SHADOW_VERTICES, buffer + SHADOW_VU_UV));
        if (!block.Open())
            return;
        for (const auto& uv : ShadowUVTable) {
            block.PutFloat(uv[0]);
            block.PutFloat(uv[1]);
            // Q is 1, so the coordinates are used without perspective division.
            block.PutFloat(1.0f);
            block.PutFloat(0.0f);
        }
        block.Put(vifCode(VIF_NOP, 0, 0));
        block.Put(vifCode(VIF_NOP, 0, 0));
        block.Put(vifCode(VIF_STCYCL, 0, 0x0101));
        block.Put(vifUnpack(VIF_V4_32, 1, buffer + SHADOW_VU_TAG));
        block.Put64(tag);
        block.Put64(kStripRegisters);
    }
    m_BipedBuffer = SHADOW_VU_POINTS[0];
    m_OutputBuffer = SHADOW_VU_OUTPUT[0];
    // Forgetting the last player forces an upload for the first shadow; the same biped has a new
    // pose this frame.
    m_LastPlayerSent = nullptr;
    // In the scratch buffer the shadows are written as they are; the subtraction waits for
    // SubtractBlurredShadows.
    if (blur) {
        const tGsAD writes[] = {{kAlphaCopy, GS_ALPHA_1}, {kTestShadow, GS_TEST_1}};
        AddGsRegisterBlock(writes, 2);
    }
}

void ShadowRenderer::Fini()
{
    // Must come before the blurred copy as well as later drawing: with FBA left on, written pixels
    // would keep getting their alpha bit forced.
    const tGsAD writes[] = {{0, GS_FBA_1}, {kTestNormal, GS_TEST_1}, {kAlphaNormal, GS_ALPHA_1}};
    AddGsRegisterBlock(writes, 3);
    if (RenderTweak::PerformShadowBlur())
        SubtractBlurredShadows();
}

void ShadowRenderer::SendPlayerInfo(tDrawableBiped* p)
{
    // Switching between two buffers keeps the previous player's points intact while the program
    // may still be reading them.
    m_BipedBuffer = m_BipedBuffer == SHADOW_VU_POINTS[0] ? SHADOW_VU_POINTS[1] : SHADOW_VU_POINTS[0];
    bVector3 points[SHADOW_POINTS];
    GetShadowPoints(p, points);
    // 22 points of three words make 66, so 17 quadwords hold them with two words of padding.
    tBlock block(17, vifCode(VIF_STCYCL, 0, 0x0101), vifUnpack(VIF_V3_32, SHADOW_POINTS, m_BipedBuffer));
    if (!block.Open())
        return;
    for (const bVector3& v : points) {
        block.PutFloat(v.x);
        block.PutFloat(v.y);
        block.PutFloat(v.z);
    }
    // Set once the points are in the list, so DrawShadow can skip the upload for this player's
    // next shadow.
    m_LastPlayerSent = p;
}

void ShadowRenderer::DrawShadow(tDrawableBiped* p, bVector3* point, PNplane* Plane, int greyValue)
{
    if (p == nullptr || p->WorldMatrix == nullptr)
        return;
    // The culling sphere sits on the ice below the biped's origin, taken from the translation row
    // of his world matrix.
    bVector3 centre(p->WorldMatrix->m41, p->WorldMatrix->m42, 0.0f);
    if (!DadiMatrixSystem::IsSphereInFrustum(&centre, fMaxShadowRadius))
        return;
    // Shadows of one player that follow each other in the queue share one upload; if sorting put
    // another player between them, the points are sent again.
    if (p != m_LastPlayerSent)
        SendPlayerInfo(p);
    // Goes round 100, 350, 600, so the program can fill one buffer while an earlier one is still
    // being sent to the GS.
    m_OutputBuffer = m_OutputBuffer == SHADOW_VU_OUTPUT[0]   ? SHADOW_VU_OUTPUT[1]
                     : m_OutputBuffer == SHADOW_VU_OUTPUT[1] ? SHADOW_VU_OUTPUT[2]
                                                             : SHADOW_VU_OUTPUT[0];
    // ITOP tells the program which output buffer to use. The four unpacked rows go to that
    // buffer's start, in front of its tag: plane normal, plane point, light, then the row of
    // integers.
    tBlock block(4, vifCode(VIF_ITOP, 0, m_OutputBuffer), vifUnpack(VIF_V3_32, 4, m_OutputBuffer));
    if (!block.Open())
        return;
    for (const bVector3* v : {&Plane->normal, &Plane->point, point}) {
        block.PutFloat(v->x);
        block.PutFloat(v->y);
        block.PutFloat(v->z);
    }
    // Sent as plain integers, not floats: the address of the player's points, then the grey value
    // twice.
    block.Put(m_BipedBuffer);
    block.Put(static_cast<uint32_t>(greyValue));
    block.Put(static_cast<uint32_t>(greyValue));
    // Starts the program; it has to follow the unpacked rows because they are its input.
    block.Put(vifCode(VIF_MSCAL, 0, VU1_SHADOW_ENTRY));
}

void CastShadowFrom(bVector3* position)
{
    // A null position leaves the previous one in place.
    if (position != nullptr)
        LightSHADOW = *position;
}

void PrepareShadows()
{
    // A missing inventory or texture leaves a null pointer, and ShadowDraw then draws nothing.
    Inventory* textures = theInventory.FindInventory("textures");
    shadowTex = textures != nullptr ? textures->FindTexture("bodyq") : nullptr;
    limbTex = textures != nullptr ? textures->FindTexture("bodyql") : nullptr;
    if (shadowTex != nullptr) {
        // The figure's solid part is stored above full alpha; at full alpha
        // it passes the shadow's alpha test and takes the light away evenly.
        tTextureManager::SetPaletteAlphaFind(shadowTex, 128, 0, 0xFB07017Fu);
        if (pTextureManager != nullptr)
            pTextureManager->CopyToVram(shadowTex, false);
    }
    IcePlane.normal = bVector3(0.0f, 0.0f, 1.0f);
    IcePlane.point = bVector3(0.0f, 0.0f, ArenaHasIce() ? 0.0f : 0.05f);
    bShadowsPrepared = true;
}

void UnprepareShadows()
{
    // The texture's cache space is given back while the pointer is still known; the pointers are
    // cleared after that.
    if (shadowTex != nullptr && pTextureManager != nullptr)
        pTextureManager->FreeSpace(shadowTex);
    shadowTex = nullptr;
    limbTex = nullptr;
    bShadowsPrepared = false;
}

void ShadowDraw()
{
    // Counted before the early returns, so the count shows task runs and not drawn shadows.
    ++gStadiumCounts.shadow;
    if (pTaskManager == nullptr || pTaskManager->GetState() == nTS_USERPAUSE || !ShadowEnable)
        return;
    // Without the figure's texture, or a list to draw into, there is nothing
    // to draw with.
    if (shadowTex == nullptr || CURdbP == nullptr)
        return;
    gRenderer.Init();
    // The queue lives for one frame, since it holds bare biped pointers.
    nShadowsQueued = 0;
    if (Replaying(pTaskManager->GetState())) {
        for (int n = 0; n < SHADOW_REPLAY_BIPEDS && pShadowReplayBiped != nullptr; ++n)
            AddBipedToShadowArray(pShadowReplayBiped(n));
    } else {
        // Goes through the slots with the home and away player of each in turn; a side that does
        // not exist yet is skipped.
        for (int slot = 0; slot < 6; ++slot)
            for (tTeam* team : {pHome, pAway})
                if (team != nullptr)
                    AddBipedToShadowArray(team->m_aNowPlaying[slot]);
    }
    if (bSortShadows)
        SortShadows();
    // Passing addresses into the queue is enough, because DrawShadow copies the values into the
    // list before it returns.
    for (int i = 0; i < nShadowsQueued; ++i)
        gRenderer.DrawShadow(shadowArray[i].pBiped, &shadowArray[i].lightPos, &IcePlane, shadowArray[i].nGreyValue);
    gRenderer.Fini();
}
