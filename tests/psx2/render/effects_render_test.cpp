// Particles and bolts turned into post-render quads: the corners each render
// mode gives, colours and texture grid cells, the depth ordering pass, every
// blend mode through the batcher into the display list, and a picture of
// each kind from a fixed camera.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "Global/src/camera/BaseCameraController.h"
#include "Global/src/camera/CameraManager.h"
#include "Global/src/effects/EffectsBolt.h"
#include "Global/src/effects/EffectsData.h"
#include "Global/src/effects/EffectsParticle.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/inventory/Inventory.h"
#include "Global/src/taskman/TaskMan.h"
#include "bWare/inc/bMemory.h"
#include "host/dma/Dma.h"
#include "host/gs/GsSynthesizer.h"
#include "psx2/dadi/inc/DadiCamera.h"
#include "psx2/dadi/inc/DadiDevice.h"
#include "psx2/dadi/inc/DadiMatrixSystem.h"
#include "psx2/dadi/inc/DadiTexture.h"
#include "psx2/src/render/EffectsPlatRender.h"
#include "psx2/src/render/PostRender.h"
#include "psx2/src/render/VUdb.h"
#include "psx2/src/texture/tTextureManager.h"
#include "tests/common/DisplayListStart.h"
#include "tests/common/DisplayListWalk.h"
#include "tests/common/Golden.h"
#include "tests/common/TestDiscTree.h"
#include "tests/psx2/render/batch_picture.h"

namespace {

sfx_Effect Fx(SFX_RENDER_MODE mode, SFX_BLEND_MODE blend)
{
    sfx_Effect fx{};
    fx.rMode = mode;
    fx.overLay = blend;
    return fx;
}

constexpr float kH = 0.70710678f;  // half the side of an unturned particle, per unit of size

float Dot(const bVector3& a, const bVector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

float Bits(uint32_t u)
{
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

// One corner of a quad as the batcher stored it.
struct Corner {
    bVector3 p;
    float u, v;
    uint32_t colour;  // 0xAARRGGBB
};
using Quad = std::array<Corner, 4>;

// The quads of a cluster, corners back in the order they were given (the
// batcher stores them in strip order c0, c1, c3, c2).
std::vector<Quad> Quads(int cluster)
{
    std::vector<Quad> out;
    const int n = postDATAp->numVerts[cluster];
    for (int q = 0; q + 4 <= n; q += 4) {
        Quad quad;
        static constexpr int kCorner[4] = {0, 1, 3, 2};
        for (int i = 0; i < 4; ++i) {
            const _DATA16& xyzw = postDATAp->xyzwP[cluster][q + i];
            const _DATA16& stq = postDATAp->stqrgbaP[cluster][q + i];
            Corner& c = quad[kCorner[i]];
            c.p = bVector3(Bits(xyzw.word[0]), Bits(xyzw.word[1]), Bits(xyzw.word[2]));
            // The low 8 bits of u and v carry red and green.
            c.u = Bits(stq.word[0] & ~0xFFu);
            c.v = Bits(stq.word[1] & ~0xFFu);
            c.colour = (stq.word[3] & 0xFF) << 24 | (stq.word[0] & 0xFF) << 16 | (stq.word[1] & 0xFF) << 8 |
                       (stq.word[2] & 0xFF);
        }
        out.push_back(quad);
    }
    return out;
}

// A camera at (0, -10, 0) looking along world +y: view x is world x, view y
// world -z (down the screen), view z the depth.
bMatrix4x4 LookingAlongY()
{
    return {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 10, 1};
}

PlatParticle Particle(const bVector3& at, float size, float angle = 0.0f)
{
    PlatParticle p{};
    p.sPos = at;
    p.vPos = bVector3(0.0f, 0.0f, 0.0f);
    p.cDiffuse = bVector4(1.0f, 1.0f, 1.0f, 1.0f);
    p.Angle = angle;
    p.size = size;
    p.pNext = nullptr;
    return p;
}

// The particles chained in the given order.
void Chain(tEffectsParticle& effect, std::vector<PlatParticle>& particles)
{
    effect.pActive = particles.empty() ? nullptr : &particles[0];
    for (size_t i = 0; i < particles.size(); ++i)
        particles[i].pNext = i + 1 < particles.size() ? &particles[i + 1] : nullptr;
}

std::vector<const PlatParticle*> Order(const tEffectsParticle& effect)
{
    std::vector<const PlatParticle*> out;
    for (const PlatParticle* p = effect.pActive; p != nullptr; p = p->pNext)
        out.push_back(p);
    return out;
}

// A bolt of n links along world x from x0, its links a ring.
struct BoltFixture {
    sfx_Bolt fx{};
    std::vector<tEffectsBoltLink> links;
    tEffectsBolt bolt;

    BoltFixture(int n, DadiTexture* texture, SFX_RENDER_MODE mode, float x0 = 0.0f, float z = 1.0f)
    {
        fx.rMode = mode;
        fx.overLay = ADDITIVE_ALPHA;
        fx.TopDiffuse = {1.0f, 0.5f, 0.25f, 1.0f};
        fx.TopWidth = 0.4f;
        fx.TopSpread = 0.2f;
        fx.dWidth = 0.1f;
        fx.dSpread = 0.05f;
        links.resize(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            tEffectsBoltLink& l = links[static_cast<size_t>(i)];
            l.jiggle = i % 2 ? 1.0f : -1.0f;
            l.tIndexX = i % 4;
            l.tIndexY = i % 2;
            l.linearPos = n > 1 ? static_cast<float>(i) / static_cast<float>(n - 1) : 0.0f;
            l.pos = bVector3(x0 + static_cast<float>(i), 0.0f, z);
            l.next = &links[static_cast<size_t>((i + 1) % n)];
        }
        bolt.pParticleTexture = texture;
        bolt.attribs = &fx;
        bolt.numLinks = n;
        bolt.firstLink = n > 0 ? &links[0] : nullptr;
        bolt.uStep = 0.25f;
        bolt.vStep = 0.5f;
    }
};

// A controller filming through a two-point camera, for the replay glow fade.
class tStandingCamera : public tBaseCameraController {
public:
    explicit tStandingCamera(float height)
    {
        bVector3 p(0.0f, -10.0f, height), t(0.0f, 0.0f, 0.0f);
        camera.SetPosition(&p);
        camera.SetTarget(&t);
        arCamera = &camera;
    }
    eCameraControllerType GetType() override { return eCT_REPLAY; }
    int Think(float) override { return 0; }
    Dadi2PointCamera camera;
};

// 64 x 64, a 4 x 2 grid of 16 x 32 cells, each a colour of its own with a
// dark rim, so that the cell a quad shows can be told on screen.
DadiTexture* MakeGridTexture()
{
    DadiTextureData h{};
    h.vramOver64 = -1;
    h.widthOver64 = 1;
    h.pixelFormat = PSMCT32;
    h.width = 64;
    h.height = 64;
    h.log2width = 6;
    h.log2height = 6;
    h.sizeOver64 = 64 * 64 * 4 / 256;
    const int bytes = h.TextureSize() + 16;
    auto* pixels = static_cast<uint32_t*>(bMalloc(bytes, 0x10));
    std::memset(pixels, 0, static_cast<size_t>(bytes));
    static const uint32_t kCells[8] = {0x800000FFu, 0x8000FF00u, 0x80FF0000u, 0x8000FFFFu,
                                       0x80FF00FFu, 0x80FFFF00u, 0x80FFFFFFu, 0x800080FFu};
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const bool rim = x % 16 == 0 || x % 16 == 15 || y % 32 == 0 || y % 32 == 31;
            pixels[y * 64 + x] = rim ? 0x80202020u : kCells[(y / 32) * 4 + x / 16];
        }
    auto* texture = new DadiTexture(&h, pixels, true);
    static char name[] = "grid";
    texture->name = name;
    return texture;
}

class EffectsRender : public ::testing::Test {
protected:
    tTextureManager* manager = nullptr;
    postRender* batcher = nullptr;
    postRender* savedBatcher = nullptr;
    bMatrix4x4 savedW2V{};
    DadiTexture* glow = nullptr;

    void SetUp() override
    {
        StartOnTestDiscTree();
        manager = new tTextureManager;
        gsReset();
        StartBuildingDisplayLists();
        batcher = new postRender;
        savedBatcher = pPostR;
        pPostR = batcher;
        savedW2V = DadiMatrixSystem::arW2V;
        DadiMatrixSystem::arW2V = LookingAlongY();
        ASSERT_EQ(theInventory.LoadFile("textures.ps2", "textures", 0), 1);
        glow = tTextureManager::GetTexture("glow");
        ASSERT_NE(glow, nullptr);
    }
    void TearDown() override
    {
        DadiMatrixSystem::arW2V = savedW2V;
        pPostR = savedBatcher;
        delete batcher;
        ParallelRenderOff();
        theInventory.FlushAllInventories();
        delete manager;
        pTextureManager = nullptr;
        LeaveTestDiscTree();
        IAMPAL = 1;
    }

    // One particle of the mode at (1, 2, 3) drawn alone; its quad.
    Quad DrawOne(SFX_RENDER_MODE mode, PlatParticle p)
    {
        sfx_Effect fx = Fx(mode, BLEND_COLOUR);
        tEffectsParticle effect;
        effect.attribs = &fx;
        effect.pParticleTexture = glow;
        std::vector<PlatParticle> one{p};
        Chain(effect, one);
        batcher->EndFrame();
        tEffectsPlatRenderParts(&effect);
        const std::vector<Quad> quads = Quads(currentCluster);
        EXPECT_EQ(quads.size(), 1u) << mode;
        return quads.empty() ? Quad{} : quads[0];
    }
};

TEST_F(EffectsRender, EachRenderModeTurnsAndPlacesTheParticleItsOwnWay)
{
    const bVector3 right(1, 0, 0), up(0, 0, -1);             // the camera's
    const bVector3 iceX(1, 0, 0), iceY(0, 1, 0);             // the ice's
    struct Case {
        SFX_RENDER_MODE mode;
        bVector3 a, b;  // the axes the corners spread along
        float angle;
        float expected[4][2];  // each corner's offset along a and b, in units of size
    };
    const Case cases[] = {
        // The 135-degree offset puts an unturned particle's corners on the
        // diagonals: an upright square of half-side 0.7071 x size.
        {BILLBOARD_SFX, right, up, 0.0f, {{-kH, -kH}, {kH, -kH}, {kH, kH}, {-kH, kH}}},
        {DIRECTIONAL_SFX, right, up, 0.0f, {{-kH, -kH}, {kH, -kH}, {kH, kH}, {-kH, kH}}},
        {GROUNDBOARD_SFX, iceX, iceY, 0.0f, {{-kH, -kH}, {kH, -kH}, {kH, kH}, {-kH, kH}}},
        // Turned 45 degrees it stands on its corners.
        {BILLBOARD_SFX, right, up, 45.0f, {{-1, 0}, {0, -1}, {1, 0}, {0, 1}}},
        {GROUNDBOARD_SFX, iceX, iceY, -45.0f, {{0, -1}, {1, 0}, {0, 1}, {-1, 0}}},
    };
    const bVector3 centre(1.0f, 2.0f, 3.0f);
    const float size = 0.5f;
    for (const Case& c : cases) {
        PlatParticle p = Particle(bVector3(0.5f, 2.5f, 3.0f), size, c.angle);
        p.vPos = bVector3(0.5f, -0.5f, 0.0f);  // drawn at sPos + vPos
        const Quad q = DrawOne(c.mode, p);
        for (int i = 0; i < 4; ++i) {
            const bVector3 d = q[i].p - centre;
            EXPECT_NEAR(Dot(d, c.a), c.expected[i][0] * size, 1e-4f) << c.mode << " " << c.angle << " corner " << i;
            EXPECT_NEAR(Dot(d, c.b), c.expected[i][1] * size, 1e-4f) << c.mode << " " << c.angle << " corner " << i;
        }
    }
}

TEST_F(EffectsRender, GroundersLieJustAboveTheIceAndPivotsStretchFromTheirAnchor)
{
    for (float height : {-2.0f, 0.0f, 0.3f, 12.0f}) {
        const Quad q = DrawOne(GROUNDER_SFX, Particle(bVector3(4.0f, -3.0f, height), 0.8f, 30.0f));
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(q[i].p.z, EFFECT_GROUND_HEIGHT) << height << " corner " << i;
        // Still turned in the ice's plane about the particle.
        EXPECT_NEAR(q[0].p.x + q[2].p.x, 8.0f, 1e-4f);
        EXPECT_NEAR(q[1].p.y + q[3].p.y, -6.0f, 1e-4f);
    }

    PlatParticle p = Particle(bVector3(2.0f, 0.0f, 1.0f), 0.5f);
    p.vPos = bVector3(0.0f, 0.0f, 1.5f);  // flown up from its anchor
    const Quad q = DrawOne(PIVOTELOCKED_SFX, p);
    EXPECT_EQ(q[1].p.x, 2.0f);
    EXPECT_EQ(q[1].p.y, 0.0f);
    EXPECT_EQ(q[1].p.z, 1.0f);
    // The other corners stay about the drawn position, facing the camera.
    EXPECT_NEAR(q[0].p.z, 2.5f + kH * 0.5f, 1e-4f);
    EXPECT_NEAR(q[2].p.z, 2.5f - kH * 0.5f, 1e-4f);
}

TEST_F(EffectsRender, ColoursAndTextureCellsOfAParticle)
{
    struct Case {
        bVector4 colour;
        uint32_t word;
    };
    const Case cases[] = {
        {bVector4(1.0f, 0.5f, 0.25f, 0.75f), 0x60804020u},
        {bVector4(0.0f, 0.0f, 0.0f, 0.0f), 0x00000000u},
        // Past 1.99 a channel wraps, as the hardware's 8 bits do.
        {bVector4(1.999f, 2.0f, 0.999f, 1.0f), 0x80FF007Fu},
    };
    for (const Case& c : cases) {
        PlatParticle p = Particle(bVector3(0, 0, 1), 0.3f);
        p.cDiffuse = c.colour;
        const Quad q = DrawOne(BILLBOARD_SFX, p);
        for (const Corner& corner : q)
            EXPECT_EQ(corner.colour, c.word) << std::hex << c.word;
    }

    sfx_Effect fx = Fx(BILLBOARD_SFX, BLEND_COLOUR);
    tEffectsParticle effect;
    effect.attribs = &fx;
    effect.pParticleTexture = glow;
    effect.uStep = 0.25f;
    effect.vStep = 0.5f;
    std::vector<PlatParticle> one{Particle(bVector3(0, 0, 1), 0.3f)};
    one[0].tIndexX = 2;
    one[0].tIndexY = 1;
    Chain(effect, one);
    batcher->EndFrame();
    tEffectsPlatRenderParts(&effect);
    const Quad q = Quads(currentCluster).at(0);
    const float uv[4][2] = {{0.5f, 0.5f}, {0.75f, 0.5f}, {0.75f, 1.0f}, {0.5f, 1.0f}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(q[i].u, uv[i][0], 1e-4f) << i;
        EXPECT_NEAR(q[i].v, uv[i][1], 1e-4f) << i;
    }
}

TEST_F(EffectsRender, GlowsFadeForALowReplayCameraOnly)
{
    tTaskManager* savedTasks = pTaskManager;
    tEventManager* events = new tEventManager();
    struct Case {
        int state;
        float height;
        uint32_t word;  // a white particle at half alpha
    };
    const Case cases[] = {
        {nTS_USERREPLAY, 1.0f, 0x40000000u},   // below 1.5 m: gone, alpha kept
        {nTS_USERREPLAY, 5.5f, 0x40404040u},   // half way
        {nTS_USERREPLAY, 9.5f, 0x40808080u},   // full from 9.5 m up
        {nTS_USERREPLAY, 30.0f, 0x40808080u},
        {nTS_INGAME, 1.0f, 0x40808080u},       // live play: never faded
        {nTS_AUTOREPLAY, 1.0f, 0x40808080u},
    };
    for (const Case& c : cases) {
        tTaskManager tasks(c.state);
        pTaskManager = &tasks;
        tStandingCamera camera(c.height);
        tCameraManager::controllerList.AddHead(&camera);
        PlatParticle p = Particle(bVector3(0, 0, 1), 0.3f);
        p.cDiffuse = bVector4(1.0f, 1.0f, 1.0f, 0.5f);
        EXPECT_EQ(DrawOne(BILLBOARD_SFX, p)[0].colour, c.word) << c.state << " at " << c.height;
        tCameraManager::controllerList.Remove(&camera);
    }
    pTaskManager = savedTasks;

    // Only the texture named "glow" fades.
    {
        tTaskManager tasks(nTS_USERREPLAY);
        pTaskManager = &tasks;
        tStandingCamera camera(1.0f);
        tCameraManager::controllerList.AddHead(&camera);
        DadiTexture* puck = tTextureManager::GetTexture("apuck01");
        ASSERT_NE(puck, nullptr);
        glow = puck;
        PlatParticle p = Particle(bVector3(0, 0, 1), 0.3f);
        EXPECT_EQ(DrawOne(BILLBOARD_SFX, p)[0].colour, 0x80808080u);
        tCameraManager::controllerList.Remove(&camera);
        pTaskManager = savedTasks;
    }
    delete events;
}

TEST_F(EffectsRender, OneSortingPassAFrameMovesTheFarthestFirst)
{
    sfx_Effect fx = Fx(BILLBOARD_SFX, BLEND_COLOUR);
    tEffectsParticle effect;
    effect.attribs = &fx;
    effect.pParticleTexture = glow;
    // Depth is world y for this camera, read from vPos alone.
    // The drawn positions (sPos + vPos) lie in the opposite order, and x
    // tells the particles apart on the batch.
    auto at = [](float depth) {
        PlatParticle p = Particle(bVector3(depth, 50.0f - 2.0f * depth, 0.0f), 0.2f);
        p.vPos = bVector3(0.0f, depth, 1.0f);
        return p;
    };

    std::vector<PlatParticle> two{at(1.0f), at(5.0f)};
    Chain(effect, two);
    Sort(&effect);
    EXPECT_EQ(Order(effect), (std::vector<const PlatParticle*>{&two[1], &two[0]})) << "swapped in one frame";
    Sort(&effect);
    EXPECT_EQ(Order(effect), (std::vector<const PlatParticle*>{&two[1], &two[0]})) << "and left alone";

    std::vector<PlatParticle> three{at(1.0f), at(2.0f), at(3.0f)};
    Chain(effect, three);
    batcher->EndFrame();
    tEffectsPlatRenderParts(&effect);  // drawing sorts too
    EXPECT_EQ(Order(effect), (std::vector<const PlatParticle*>{&three[1], &three[2], &three[0]}));
    // The quads went to the batch in the order after the pass.
    const std::vector<Quad> quads = Quads(currentCluster);
    ASSERT_EQ(quads.size(), 3u);
    const float firstX = 0.5f * (quads[0][0].p.x + quads[0][2].p.x);
    const float lastX = 0.5f * (quads[2][0].p.x + quads[2][2].p.x);
    EXPECT_NEAR(firstX, 2.0f, 1e-5f);
    EXPECT_NEAR(lastX, 1.0f, 1e-5f);
    Sort(&effect);
    EXPECT_EQ(Order(effect), (std::vector<const PlatParticle*>{&three[2], &three[1], &three[0]}));

    // Without a texture nothing is drawn and nothing reordered.
    std::vector<PlatParticle> bare{at(1.0f), at(5.0f)};
    Chain(effect, bare);
    effect.pParticleTexture = nullptr;
    batcher->EndFrame();
    tEffectsPlatRenderParts(&effect);
    EXPECT_EQ(Order(effect), (std::vector<const PlatParticle*>{&bare[0], &bare[1]}));
    EXPECT_EQ(postDATAp->arTEX[0], POSTRENDER_FREE_CLUSTER);
}

TEST_F(EffectsRender, ABoltOfNLinksIsARibbonOfNMinusOneQuads)
{
    for (int n : {0, 1, 2, 5}) {
        BoltFixture f(n, glow, BILLBOARD_SFX);
        batcher->EndFrame();
        tEffectsPlatRenderBolt(&f.bolt);
        const int quads = postDATAp->arTEX[currentCluster] == POSTRENDER_FREE_CLUSTER
                              ? 0
                              : postDATAp->numVerts[currentCluster] / 4;
        EXPECT_EQ(quads, n > 1 ? n - 1 : 0) << n;
    }

    // Three links facing the camera, sideways along its right (world x),
    // widening and spreading from link to link; neighbouring quads share
    // their edge.
    BoltFixture f(3, glow, BILLBOARD_SFX);
    for (tEffectsBoltLink& l : f.links)
        l.pos = bVector3(0.0f, 0.0f, static_cast<float>(&l - &f.links[0]));  // up the screen
    batcher->EndFrame();
    tEffectsPlatRenderBolt(&f.bolt);
    const std::vector<Quad> q = Quads(currentCluster);
    ASSERT_EQ(q.size(), 2u);
    // Edge k: half-width 0.2 + 0.05 k, spread 0.2 + 0.05 k, jiggle -1, 1, -1.
    const float centre[3] = {-0.2f, 0.25f, -0.3f}, half[3] = {0.2f, 0.25f, 0.3f};
    for (int s = 0; s < 2; ++s) {
        EXPECT_NEAR(q[s][0].p.x, centre[s] - half[s], 1e-5f) << s;
        EXPECT_NEAR(q[s][1].p.x, centre[s] + half[s], 1e-5f) << s;
        EXPECT_NEAR(q[s][2].p.x, centre[s + 1] + half[s + 1], 1e-5f) << s;
        EXPECT_NEAR(q[s][3].p.x, centre[s + 1] - half[s + 1], 1e-5f) << s;
        EXPECT_EQ(q[s][0].p.z, static_cast<float>(s));
        EXPECT_EQ(q[s][2].p.z, static_cast<float>(s + 1));
        // The segment's own link picks the grid cell, turned a quarter.
        const float x = static_cast<float>(s % 4), y = static_cast<float>(s % 2);
        const float uv[4][2] = {{(x + 1) * 0.25f, y * 0.5f}, {(x + 1) * 0.25f, (y + 1) * 0.5f},
                                {x * 0.25f, (y + 1) * 0.5f}, {x * 0.25f, y * 0.5f}};
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(q[s][i].u, uv[i][0], 1e-4f) << s << " " << i;
            EXPECT_NEAR(q[s][i].v, uv[i][1], 1e-4f) << s << " " << i;
            // One colour for the whole bolt.
            EXPECT_EQ(q[s][i].colour, 0x80804020u);
        }
    }
    EXPECT_EQ(q[0][2].p.x, q[1][1].p.x);
    EXPECT_EQ(q[0][3].p.x, q[1][0].p.x);
}

TEST_F(EffectsRender, ABoltStartsWhereItsFirstLinkHasTravelledAndGroundersLieOnTheIce)
{
    // The links have scrolled: the first drawn is half way down a 5-link
    // bolt, so its edge starts 2 steps wider and more spread.
    BoltFixture f(5, glow, GROUNDBOARD_SFX);
    f.bolt.firstLink = &f.links[2];
    batcher->EndFrame();
    tEffectsPlatRenderBolt(&f.bolt);
    std::vector<Quad> q = Quads(currentCluster);
    ASSERT_EQ(q.size(), 4u);
    // On the ice the side is world y; link 2 has jiggle -1 at x = 2.
    const float w = 0.2f + 0.05f * 2.0f, s = 0.2f + 0.05f * 2.0f;
    EXPECT_NEAR(q[0][0].p.y, -s - w, 1e-5f);
    EXPECT_NEAR(q[0][1].p.y, -s + w, 1e-5f);
    EXPECT_EQ(q[0][0].p.x, 2.0f);
    EXPECT_EQ(q[0][0].p.z, 1.0f) << "flat on the ice but at the links' height";
    // Round the ring: the last segment goes from link 0 to link 1.
    EXPECT_EQ(q[3][0].p.x, 0.0f);
    EXPECT_EQ(q[3][2].p.x, 1.0f);

    BoltFixture g(4, glow, GROUNDER_SFX, 0.0f, 7.0f);
    batcher->EndFrame();
    tEffectsPlatRenderBolt(&g.bolt);
    for (const Quad& quad : Quads(currentCluster))
        for (const Corner& c : quad)
            EXPECT_EQ(c.p.z, EFFECT_GROUND_HEIGHT);

    BoltFixture bare(4, nullptr, BILLBOARD_SFX);
    batcher->EndFrame();
    tEffectsPlatRenderBolt(&bare.bolt);
    EXPECT_EQ(postDATAp->arTEX[0], POSTRENDER_FREE_CLUSTER);
}

TEST_F(EffectsRender, EveryBlendModeReachesTheDisplayListWithItsTest)
{
    // Each mode's cluster, then its registers as the list writes them.
    for (int mode = BLEND_ALPHA; mode <= ROBO_BLEND; ++mode) {
        for (bool isBolt : {false, true}) {
            batcher->EndFrame();
            sfx_Effect fx = Fx(BILLBOARD_SFX, static_cast<SFX_BLEND_MODE>(mode));
            tEffectsParticle effect;
            effect.attribs = &fx;
            effect.pParticleTexture = glow;
            std::vector<PlatParticle> one{Particle(bVector3(0, 0, 1), 0.3f)};
            Chain(effect, one);
            BoltFixture bolt(3, glow, BILLBOARD_SFX);
            bolt.fx.overLay = static_cast<SFX_BLEND_MODE>(mode);
            if (isBolt)
                tEffectsPlatRenderBolt(&bolt.bolt);
            else
                tEffectsPlatRenderParts(&effect);
            const uint64_t test = isBolt ? EFFECT_BOLT_TEST : EFFECT_PARTICLE_TEST;
            ASSERT_EQ(currentCluster, 0);
            EXPECT_EQ(postDATAp->arTEX[0], glow);
            EXPECT_EQ(postDATAp->type[0], mode);
            EXPECT_EQ(postDATAp->regAlpha[0], GetAlphaCode(mode));
            EXPECT_EQ(postDATAp->regTest[0], test);
            EXPECT_EQ(postDATAp->numVerts[0], isBolt ? 8 : 4);

            uint64_t* start = CURdbP;
            bMatrix4x4 m = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
            batcher->drawAll(m);
            int alphaWrites = 0, testWrites = 0;
            for (const ListEvent& e : ReadList(start, CURdbP)) {
                if (!e.isRegister)
                    continue;
                if (e.reg == 0x42) {
                    EXPECT_EQ(e.value, GetAlphaCode(mode)) << mode;
                    ++alphaWrites;
                }
                if (e.reg == 0x47) {
                    EXPECT_EQ(e.value, test) << mode;
                    ++testWrites;
                }
            }
            EXPECT_EQ(alphaWrites, 1) << mode << (isBolt ? " bolt" : " particles");
            EXPECT_EQ(testWrites, 1) << mode << (isBolt ? " bolt" : " particles");
        }
    }
    EXPECT_EQ(dmaFaultCount(), 0u);
}

// The picture: on a dark ice sheet with a lit board behind, one column per
// render mode (billboard, groundboard, grounder, directional, pivot-locked)
// of glow particles in three blend modes, a row of grid-textured particles
// showing four cells, and two bolts, one upright and one on the ice.
void DrawPictureScene()
{
    // Ice and boards, drawn with the post-render batch untextured and
    // opaque, so the picture needs nothing else.
    pPostR->setTextureAndAlpha(nullptr, PUNCH);
    pPostR->setTest(0x30000);
    {
        bVector3 a(-12, -2, 0), b(12, -2, 0), c(12, 30, 0), d(-12, 30, 0);
        pPostR->addRectangle(&a, &b, &c, &d, 0x80304050u);
        bVector3 e(-12, 12, 0), f(12, 12, 0), g(12, 12, 1.2f), h(-12, 12, 1.2f);
        pPostR->addRectangle(&e, &f, &g, &h, 0x80C0C0B0u);
    }
}

void DrawPictureEffects(DadiTexture* glow, DadiTexture* grid)
{
    static const SFX_RENDER_MODE kModes[5] = {BILLBOARD_SFX, GROUNDBOARD_SFX, GROUNDER_SFX, DIRECTIONAL_SFX,
                                              PIVOTELOCKED_SFX};
    static const SFX_BLEND_MODE kBlends[3] = {BLEND_COLOUR, ADDITIVE_COLOUR, SUBTRACTIVE_ALPHA};
    static const bVector4 kColours[3] = {bVector4(1.0f, 0.6f, 0.2f, 1.0f), bVector4(0.3f, 0.6f, 1.0f, 1.0f),
                                         bVector4(0.8f, 0.8f, 0.8f, 0.8f)};
    for (int b = 0; b < 3; ++b) {
        for (int m = 0; m < 5; ++m) {
            sfx_Effect fx = Fx(kModes[m], kBlends[b]);
            tEffectsParticle effect;
            effect.attribs = &fx;
            effect.pParticleTexture = glow;
            std::vector<PlatParticle> parts;
            for (int k = 0; k < 2; ++k) {
                const float x = -8.0f + 4.0f * static_cast<float>(m) + 0.6f * static_cast<float>(k);
                PlatParticle p = Particle(bVector3(x, 4.0f + 3.0f * static_cast<float>(b), 0.0f), 0.7f,
                                          20.0f * static_cast<float>(k));
                p.size = 1.1f;
                p.vPos = bVector3(0.0f, 0.2f * static_cast<float>(k), 1.0f);
                p.cDiffuse = kColours[b];
                parts.push_back(p);
            }
            Chain(effect, parts);
            tEffectsPlatRenderParts(&effect);
        }
    }
    // Grid cells 0 to 3 of the top row and 4 to 7 of the bottom, upright.
    sfx_Effect fx = Fx(BILLBOARD_SFX, BLEND_COLOUR);
    tEffectsParticle effect;
    effect.attribs = &fx;
    effect.pParticleTexture = grid;
    effect.uStep = 0.25f;
    effect.vStep = 0.5f;
    std::vector<PlatParticle> cells;
    for (int i = 0; i < 8; ++i) {
        PlatParticle p = Particle(bVector3(-7.0f + 2.0f * static_cast<float>(i), 2.0f, 2.6f), 0.6f);
        p.vPos = bVector3(0.0f, 0.0f, 0.0f);
        p.tIndexX = i % 4;
        p.tIndexY = i / 4;
        cells.push_back(p);
    }
    Chain(effect, cells);
    tEffectsPlatRenderParts(&effect);

    BoltFixture upright(6, grid, BILLBOARD_SFX, -9.0f, 4.0f);
    upright.fx.overLay = ADDITIVE_ALPHA;
    for (size_t i = 0; i < upright.links.size(); ++i) {
        const float k = static_cast<float>(i);
        upright.links[i].pos = bVector3(-10.0f + 0.3f * k, 9.0f, 0.5f + 0.8f * k);
    }
    tEffectsPlatRenderBolt(&upright.bolt);
    BoltFixture onIce(8, glow, GROUNDER_SFX, -4.0f, 0.0f);
    onIce.fx.overLay = BLEND_COLOUR;
    onIce.fx.TopWidth = 0.6f;
    tEffectsPlatRenderBolt(&onIce.bolt);
}

TEST_F(EffectsRender, ParticlesOfEachKindMatchTheGoldenPicture)
{
    DadiTexture* grid = MakeGridTexture();
    GoldenPicture picture;
    ASSERT_NO_FATAL_FAILURE(TakeBatchPicture(*batcher, bVector3(0.0f, -8.0f, 11.0f), bVector3(0.0f, 6.0f, 0.5f),
                                             0x00102030u,
                                             [&] {
                                                 DrawPictureScene();
                                                 DrawPictureEffects(glow, grid);
                                             },
                                             &picture));
    ExpectMatchesGolden(picture, KREXPRO_TEST_DATA_DIR, "effects_particles.png");
    pTextureManager->FreeSpace(grid);
    delete grid;
}

} // namespace
