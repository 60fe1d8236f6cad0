// The markers under players: which draw attributes earn one and which
// sprite, the height of each user's marker, the marker turned with the
// camera and squared to the rink in live play, the edge marker of a player
// out of view, and the turbo gauge's shape and colours.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Global/src/ai/control.h"
#include "Global/src/ai/skater.h"
#include "Global/src/pad/GlobalPadManager.h"
#include "psx2/dadi/inc/DadiView.h"
#include "psx2/src/render/VUdb.h"
#include "tests/common/Golden.h"
#include "tests/Global/gRender/MarkerFixture.h"
#include "tests/psx2/render/batch_picture.h"

namespace {

using markers::MarkerFixture;
using markers::Vertex;
using markers::VerticesOf;

constexpr float kEps = 1e-4f;

TEST(MarkerSprites, AttributesPickTheUsersNumberedMarkerLitForTheCarrier)
{
    struct Case {
        unsigned attributes;
        int entry;
    };
    const Case cases[] = {
        {0x8004, 2},    // user 2 carrying the puck: lit "3"
        {0x1004, 11},   // bit 12 dims even the carrier's
        {0x0004, 11},   // not carrying: unlit
        {0x8001, 0},    {0x0080, 16},   {0x8080, 7},
        {0x8003, 8},    // two users: the computer's lit marker
        {0x88000, 8},   // bit 19 counts as a user bit but names none
        {0x8000, 8},    // a computer carrier
        // No unlit computer marker exists: these keep the lit one rather
        // than reading past the table.
        {0x0000, 8},    {0x1000, 8},    {0x0003, 8},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetIndicatorSpriteIndex(c.attributes), c.entry) << std::hex << c.attributes;
}

TEST(MarkerSprites, UserIndexOfTheColourTableNeedsExactlyOneUserBit)
{
    for (int user = 0; user < 8; ++user) {
        EXPECT_EQ(GetIndicatorRGBIndex(1u << user), user);
        EXPECT_EQ(GetIndicatorRGBIndex((1u << user) | 0x8000u | 0x1000u), user);
    }
    for (unsigned a : {0u, 3u, 0x80000u, 0x80001u, 0x8000u, 0x100u, 0xFFu})
        EXPECT_EQ(GetIndicatorRGBIndex(a), -1) << std::hex << a;
}

TEST(MarkerHeading, LivePlaySquaresTheHeadingExceptOnTheBoundaries)
{
    struct Case {
        unsigned short h;
        bool live;
        unsigned short out;
    };
    const Case cases[] = {
        {24576, true, 24576}, {24577, true, 32768}, {40959, true, 32768}, {40960, true, 40960},
        {40961, true, 49152}, {57343, true, 49152}, {57344, true, 57344}, {16384, true, 16384},
        {0, true, 0},         {30000, false, 30000}, {50000, false, 50000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SnapIndicatorHeading(c.h, c.live), c.out) << c.h << " live " << c.live;
}

TEST(MarkerHeading, FacingOfGaugeAndCaptionTurnsOnlyWellRound)
{
    struct Case {
        unsigned short a, out;
    };
    const Case cases[] = {{20000, 16384}, {30000, 32768}, {8192, 8192},   {8193, 16384},
                          {24576, 24576}, {24577, 32768}, {40959, 32768}, {45000, 45000}};
    for (const Case& c : cases)
        EXPECT_EQ(SnapFacingAngle(c.a), c.out) << c.a;
}

TEST(OffScreenMarker, SitsOnTheEdgeTowardsThePlayerAndShrinksWithDistance)
{
    struct Case {
        const char* what;
        bVector4 p;
        float H;
        float x, y, s;
    };
    const Case cases[] = {
        // 112 units below the picture: a little under full size.
        {"below", {0.0f, 1.5f, 0.0f, 1.0f}, 224.0f, 2048.0f, 2048.0f + 224.0f - 23.6f, 23.6f},
        {"above", {0.0f, -1.5f, 0.0f, 1.0f}, 224.0f, 2048.0f, 2048.0f - 224.0f + 23.6f, 23.6f},
        // Just at the edge: full size.
        {"at the bottom edge", {0.0f, 2.0f, 0.0f, 2.0f}, 224.0f, 2048.0f, 2048.0f + 224.0f - 25.0f, 25.0f},
        // Far beyond the right edge: the smallest size.
        {"far right", {10.0f, 0.0f, 0.0f, 1.0f}, 224.0f, 2048.0f + 256.0f - 12.0f, 2048.0f, 12.0f},
        // 1040 units beyond: exactly the smallest.
        {"1040 beyond", {0.0f, -1264.0f / 224.0f, 0.0f, 1.0f}, 224.0f, 2048.0f, 2048.0f - 224.0f + 12.0f, 12.0f},
        // Left and below on a PAL screen: along the left edge, slid down in
        // proportion.
        {"left and below", {-2.0f, 1.0f, 0.0f, 1.0f}, 256.0f, 2048.0f - 256.0f + 21.8f,
         2048.0f + (256.0f - 21.8f) * 0.5f, 21.8f},
        // Dead centre yet out of view: the top middle, never a division by 0.
        {"dead centre", {0.0f, 0.0f, 0.5f, 1.0f}, 224.0f, 2048.0f, 2048.0f - 224.0f + 25.0f, 25.0f},
        {"diagonal", {-1.5f, -1.5f, 0.0f, 1.0f}, 256.0f, 2048.0f - 256.0f + 23.4f, 2048.0f - 256.0f + 23.4f,
         23.4f},
    };
    for (const Case& c : cases) {
        tOffScreenMarker m{};
        ASSERT_TRUE(PlaceOffScreenMarker(c.p, c.H, m)) << c.what;
        EXPECT_NEAR(m.halfSize, c.s, 1e-3f) << c.what;
        EXPECT_NEAR(m.x, c.x, 1e-2f) << c.what;
        EXPECT_NEAR(m.y, c.y, 1e-2f) << c.what;
    }
    tOffScreenMarker m{};
    EXPECT_FALSE(PlaceOffScreenMarker(bVector4(1.0f, 1.0f, 1.0f, 0.0f), 224.0f, m));
}

TEST_F(MarkerFixture, SpritesAreFoundByNameWithoutTheirExtension)
{
    EXPECT_STREQ(SpriteAnimInfo[2].pTextureName, "indicatoron3");
    EXPECT_STREQ(SpriteAnimInfo[8].pTextureName, "indicatoron0");
    EXPECT_STREQ(SpriteAnimInfo[11].pTextureName, "indicatoroff3");
    // Building the list again cuts nothing more.
    InitializeSpriteList();
    EXPECT_STREQ(SpriteAnimInfo[16].pTextureName, "indicatoroff8");
    for (int i = 0; i < ST_NUM_SPRITE_TYPES; ++i) {
        ASSERT_NE(SpriteAnimInfo[i].pTexture, nullptr) << i;
        EXPECT_EQ(SpriteAnimInfo[i].pTexture, tTextureManager::GetTexture(SpriteAnimInfo[i].pTextureName)) << i;
    }
    EXPECT_EQ(GetIndicatorTexture(0x8004), tTextureManager::GetTexture("indicatoron3"));
    EXPECT_EQ(GetIndicatorTexture(0x0004), tTextureManager::GetTexture("indicatoroff3"));
}

TEST_F(MarkerFixture, OnlyTheMarkerBitsEarnAMarker)
{
    tDrawableBiped b(SKATER);
    Stand(b, 1.0f, 2.0f);
    struct Case {
        unsigned attributes;
        bool marked;
    };
    const Case cases[] = {{0, false},       {0x100, false},  {0x1000, false}, {0x400, false},  {0x70000, false},
                          {0x1, true},      {0x80, true},    {0x8000, true},  {0x80000, true}, {0x1 | 0x1000, true}};
    for (const Case& c : cases) {
        batcher->EndFrame();
        b.uDrawAttributes = c.attributes;
        b.DrawEffects();
        EXPECT_EQ(markers::BatchedVertexCount(), c.marked ? 4 : 0) << std::hex << c.attributes;
    }
    // The master switch and an invisible person draw nothing.
    b.uDrawAttributes = 0x8001;
    batcher->EndFrame();
    gDrawPlayerIcons = 0;
    b.DrawEffects();
    EXPECT_EQ(markers::BatchedVertexCount(), 0);
    gDrawPlayerIcons = 1;
    b.bVisible = 0;
    b.DrawEffects();
    EXPECT_EQ(markers::BatchedVertexCount(), 0);
}

TEST_F(MarkerFixture, EachUserLiesAtHisOwnHeightWithTheSpriteAndNeutralColour)
{
    tDrawableBiped b(SKATER);
    Stand(b, -3.0f, 5.0f);
    struct Case {
        unsigned attributes;
        float z;
    };
    const Case cases[] = {{0x1, 0.016f},  {0x2, 0.013f},  {0x4, 0.010f},  {0x8, 0.007f}, {0x10, 0.004f},
                          {0x20, 0.001f}, {0x40, 0.016f}, {0x80, 0.016f}, {0x8000, 0.016f}, {0x8002, 0.013f}};
    for (const Case& c : cases) {
        batcher->EndFrame();
        b.uDrawAttributes = c.attributes;
        b.DrawEffects();
        const std::vector<Vertex> v = VerticesOf(GetIndicatorTexture(c.attributes));
        ASSERT_EQ(v.size(), 4u) << std::hex << c.attributes;
        for (const Vertex& x : v) {
            EXPECT_NEAR(x.p.z, c.z, 1e-6f) << std::hex << c.attributes;
            EXPECT_EQ(x.colour, 0x80808080u);
        }
        // A square of 1.2 m round the player's feet.
        float cx = 0.0f, cy = 0.0f;
        for (const Vertex& x : v) {
            cx += x.p.x / 4.0f;
            cy += x.p.y / 4.0f;
        }
        EXPECT_NEAR(cx, -3.0f, kEps);
        EXPECT_NEAR(cy, 5.0f, kEps);
        EXPECT_NEAR(std::hypot(v[0].p.x - v[1].p.x, v[0].p.y - v[1].p.y), 1.2f, kEps);
    }
}

TEST_F(MarkerFixture, MarkerTurnsWithTheCameraSquaredInLivePlayOnly)
{
    tDrawableBiped b(SKATER);
    Stand(b, 0.0f, 0.0f);
    struct Case {
        const char* what;
        bVector3 from;          // camera position, looking at the centre spot
        int state;
        tPlaySubState subState;
        unsigned short heading; // the heading the marker must take
    };
    const float r = 10.0f;
    // A camera whose view heads at 30000 units on the ice.
    const float c30 = std::cos(30000.0f / 65536.0f * 6.2831853f), s30 = std::sin(30000.0f / 65536.0f * 6.2831853f);
    const Case cases[] = {
        {"up the ice", {0.0f, -r, 4.0f}, nTS_INGAME, PSS_GAME_PLAY, 16384},
        {"across, live", {-r * c30, -r * s30, 4.0f}, nTS_INGAME, PSS_GAME_PLAY, 32768},
        {"across, faceoff", {-r * c30, -r * s30, 4.0f}, nTS_INGAME, PSS_DOING_FACEOFF, 30000},
        {"across, replay", {-r * c30, -r * s30, 4.0f}, nTS_USERREPLAY, PSS_GAME_PLAY, 30000},
    };
    for (const Case& c : cases) {
        camera.Aim(c.from, bVector3(0.0f, 0.0f, 0.0f));
        EnterState(c.state);
        tGame::ePlaySubState = c.subState;
        bMatrix4x4 m;
        b.CalculateIndicatorRotation(m);
        const float a = static_cast<unsigned short>(c.heading + 49152) / 65536.0f * 6.2831853f;
        // Snapped headings are exact; the others follow the camera to the
        // precision of the arctangent.
        const float tol = c.heading % 8192 == 0 ? kEps : 2e-3f;
        EXPECT_NEAR(m.m11, std::cos(a), tol) << c.what;
        EXPECT_NEAR(m.m12, std::sin(a), tol) << c.what;
        EXPECT_NEAR(m.m21, -std::sin(a), tol) << c.what;
        EXPECT_NEAR(m.m22, std::cos(a), tol) << c.what;
        EXPECT_EQ(m.m33, 1.0f);
        EXPECT_EQ(m.m41, 0.0f);
    }
}

// A marked player out of view: the marker goes into the display list at the
// edge, never into the batch, and only in game; the registers go every time.
TEST_F(MarkerFixture, AClippedPlayerGetsTheEdgeMarkerAndNoGauge)
{
    tDrawableBiped b(SKATER);
    Stand(b, 0.0f, -30.0f);  // behind the camera's end
    b.isClipped = 1;
    b.uDrawAttributes = 0x8001;
    DadiView view;
    view.SetCamera(&camera.camera);
    DadiDevice::BeginFrame(0);
    view.BeginFrame();

    EnterState(nTS_USERREPLAY);
    uint64_t* before = CURdbP;
    b.DrawEffects();
    const long registersOnly = CURdbP - before;
    EnterState(nTS_INGAME);
    before = CURdbP;
    b.DrawEffects();
    const long withMarker = CURdbP - before;
    EXPECT_GT(registersOnly, 0);
    EXPECT_GT(withMarker, registersOnly);
    EXPECT_EQ(markers::BatchedVertexCount(), 0);
    DadiDevice::EndFrame(0);
}

class TurboGauge : public MarkerFixture {
protected:
    void SetUp() override
    {
        MarkerFixture::SetUp();
        pads = new tGlobalPadManager;
        controller = new tController(0);
        skater = new tSkater(0, 1, 0);
        Stand(*skater, 2.0f, 3.0f);
        skater->SetController(controller);
        skater->uDrawAttributes = 0x1;
        turbo = tTextureManager::GetTexture("turbo");
        ASSERT_NE(turbo, nullptr);
    }
    void TearDown() override
    {
        skater->SetController(nullptr);
        delete skater;
        delete controller;
        delete pads;
        MarkerFixture::TearDown();
    }

    // The gauge's vertices for a turbo level, in the gauge's own frame: the
    // camera stands behind the home end, so the gauge lies square to the
    // rink, its upper half up the ice.
    std::vector<Vertex> Gauge(float level)
    {
        batcher->EndFrame();
        skater->m_fComputerTurbo = level;
        skater->DrawEffects();
        std::vector<Vertex> v = VerticesOf(turbo);
        for (Vertex& x : v)
            x.p = bVector3(x.p.x - 2.0f, x.p.y - 3.0f, x.p.z);
        return v;
    }

    tGlobalPadManager* pads = nullptr;
    tController* controller = nullptr;
    tSkater* skater = nullptr;
    DadiTexture* turbo = nullptr;
};

bool At(const Vertex& v, float x, float y) { return std::fabs(v.p.x - x) < kEps && std::fabs(v.p.y - y) < kEps; }

TEST_F(TurboGauge, BottomBandOpensToFiftyThenTheSidesRise)
{
    // Empty: the upper half and a bottom strip of no width.
    std::vector<Vertex> v = Gauge(0.0f);
    ASSERT_EQ(v.size(), 7u);
    EXPECT_TRUE(At(v[0], -0.75f, 0.75f) && At(v[1], 0.75f, 0.75f));
    EXPECT_TRUE(At(v[4], 0.0f, -0.75f) && At(v[5], 0.0f, 0.0f) && At(v[6], 0.0f, -0.75f));
    for (const Vertex& x : v)
        EXPECT_NEAR(x.p.z, 0.016f, 1e-6f);

    // Half: the whole bottom edge, the sides still at the bottom.
    v = Gauge(50.0f);
    ASSERT_EQ(v.size(), 13u);
    EXPECT_TRUE(At(v[4], -0.75f, -0.75f)) << v[4].p.x << "," << v[4].p.y;  // Pc at the bottom
    EXPECT_TRUE(At(v[10], -0.75f, -0.75f) && At(v[12], 0.75f, -0.75f));
    EXPECT_NEAR(v[10].u, 0.0f, kEps);
    EXPECT_NEAR(v[12].u, 1.0f, kEps);

    // Three quarters: the band no wider, the sides half way up.
    v = Gauge(75.0f);
    ASSERT_EQ(v.size(), 13u);
    EXPECT_TRUE(At(v[4], -0.75f, -0.375f) && At(v[9], 0.75f, -0.375f));
    EXPECT_TRUE(At(v[10], -0.75f, -0.75f) && At(v[12], 0.75f, -0.75f));
    EXPECT_NEAR(v[4].v, 0.75f, kEps);

    // Full: the sides up to the centre line.
    v = Gauge(100.0f);
    ASSERT_EQ(v.size(), 13u);
    EXPECT_TRUE(At(v[4], -0.75f, 0.0f) && At(v[9], 0.75f, 0.0f));
    EXPECT_NEAR(v[4].v, 0.5f, kEps);
    // The upper half takes the top of the texture; the strips start anew.
    EXPECT_NEAR(v[0].v, 0.0f, kEps);
    EXPECT_NEAR(v[3].v, 0.5f, kEps);
    EXPECT_TRUE(v[4].noDraw && v[5].noDraw && !v[6].noDraw);
    EXPECT_TRUE(v[7].noDraw && v[8].noDraw && !v[9].noDraw);
}

TEST_F(TurboGauge, TheUsersColourOverAWhiteFillAndGreyForNoSingleUser)
{
    struct Case {
        unsigned attributes;
        uint32_t upper;
    };
    const Case cases[] = {
        {0x01, 0x80002180u},  // user 0: (0, 67, 255) x 128 / 255, truncated
        {0x02, 0x805A0000u},  // user 1: (180, 0, 0)
        {0x80, 0x806E006Eu},  // user 7: (220, 0, 220)
        {0x03, 0x80404040u},  // two users: the neutral grey
        {0x80000, 0x80404040u},
    };
    float saved[8][2][4];
    std::memcpy(saved, turboRGBA, sizeof saved);
    for (const Case& c : cases) {
        skater->uDrawAttributes = c.attributes;
        const std::vector<Vertex> v = Gauge(60.0f);
        ASSERT_EQ(v.size(), 13u) << std::hex << c.attributes;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(v[i].colour, c.upper) << std::hex << c.attributes;
        for (size_t i = 4; i < v.size(); ++i)
            EXPECT_EQ(v[i].colour, 0x80808080u) << std::hex << c.attributes;
    }
    // The first colours stay as they were; the fills are white.
    for (int u = 0; u < 8; ++u) {
        for (int ch = 0; ch < 4; ++ch) {
            EXPECT_EQ(turboRGBA[u][0][ch], saved[u][0][ch]);
            EXPECT_EQ(turboRGBA[u][1][ch], 1.0f);
        }
    }
}

TEST_F(TurboGauge, OnlyAHumanPlayerInLivePlayHasOne)
{
    EXPECT_FALSE(Gauge(80.0f).empty());
    tGame::ePlaySubState = PSS_SHOOTOUT;
    EXPECT_FALSE(Gauge(80.0f).empty());
    tGame::ePlaySubState = PSS_DOING_FACEOFF;
    EXPECT_TRUE(Gauge(80.0f).empty());
    tGame::ePlaySubState = PSS_GAME_PLAY;
    // A computer carrier has his marker and no gauge.
    skater->SetController(nullptr);
    skater->uDrawAttributes = 0x8000;
    EXPECT_TRUE(Gauge(80.0f).empty());
    EXPECT_EQ(markers::BatchedVertexCount(), 4);
    // A bare drawable (a replay figure) has no controller to ask.
    tDrawableBiped figure(SKATER);
    Stand(figure, 0.0f, 0.0f);
    figure.uDrawAttributes = 0x1;
    batcher->EndFrame();
    figure.DrawEffects();
    EXPECT_TRUE(VerticesOf(turbo).empty());
    EXPECT_EQ(markers::BatchedVertexCount(), 4);
    // Outside the in-game state there is no gauge either.
    skater->SetController(controller);
    skater->uDrawAttributes = 0x1;
    EnterState(nTS_AUTOREPLAY);
    EXPECT_TRUE(Gauge(80.0f).empty());
}

}  // namespace

namespace {

// Three marked players out of view, to the left, to the right and behind
// the camera: each marker sits on the picture's edge towards him, smaller
// the farther out he is.
TEST_F(MarkerFixture, PictureOfEdgeMarkersForPlayersOutOfView)
{
    tDrawableBiped left(SKATER), right(SKATER), below(SKATER);
    Stand(left, -14.0f, 3.0f);
    Stand(right, 30.0f, 12.0f);
    Stand(below, 1.0f, -9.0f);
    left.uDrawAttributes = 0x8001;
    right.uDrawAttributes = 0x0002;
    below.uDrawAttributes = 0x8000;
    for (tDrawableBiped* b : {&left, &right, &below})
        b->isClipped = 1;
    const bVector3 from(0.0f, -6.0f, 4.5f), at(0.0f, 2.5f, 0.0f);
    camera.Aim(from, at);
    GoldenPicture picture;
    ASSERT_NO_FATAL_FAILURE(TakeBatchPicture(
        *batcher, from, at, 0x00302010u,
        [&] {
            markers::DrawPlainIce();
            for (tDrawableBiped* b : {&left, &right, &below})
                b->DrawEffects();
        },
        &picture));
    ExpectMatchesGolden(picture, KREXPRO_TEST_DATA_DIR, "markers_off_screen.png");
    // Nothing of them went into the batch: no marker on the ice, no gauge.
    EXPECT_EQ(markers::BatchedVertexCount(), 0);
}

}  // namespace
