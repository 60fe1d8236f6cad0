// Skinned people from a fixed camera through the whole drawing path: the
// meshes' pose and cluster packets in the display list, DMA, VIF1, the
// player program and the GS. A small jointed figure and head are made here;
// the pictures cover two poses, a face shape with an expression, full and
// reduced textures, the ice reflection and a goalie's dressing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "bWare/inc/bMemory.h"
#include "host/dma/Dma.h"
#include "host/gs/GsSynthesizer.h"
#include "psx2/dadi/inc/DadiCamera.h"
#include "psx2/dadi/inc/DadiDevice.h"
#include "psx2/dadi/inc/DadiMatrixSystem.h"
#include "psx2/dadi/inc/DadiTexture.h"
#include "psx2/dadi/inc/DadiView.h"
#include "psx2/dadi/inc/PolySkel.h"
#include "psx2/src/humanPSX/HumanMaterials.h"
#include "psx2/src/render/DMAC.h"
#include "psx2/src/render/VU1Code.h"
#include "psx2/src/render/VUdb.h"
#include "psx2/src/texture/tTextureManager.h"
#include "tests/psx2/humanPSX/vu1_figure.h"
#include "tests/psx2/humanPSX/vu1_pictures.h"

using namespace peoplefigure;

namespace {

// ---- The scene -------------------------------------------------------------------


class PeoplePictures : public ::testing::Test {
protected:
    tTextureManager* manager = nullptr;
    Dadi2PointCamera* camera = nullptr;
    DadiView* view = nullptr;
    // Each checked texture and its reduced copy are listed here, since both are textures in their
    // own right and TearDown hands the whole list to TearDownPeopleScene.
    std::vector<DadiTexture*> textures;
    std::vector<std::vector<uint32_t>> texels;

    // The manager and the view exist before StartPeopleScene sets up the camera, and the first
    // frame runs last, once the material table is in a known state.
    void SetUp() override
    {
        manager = new tTextureManager;
        view = new DadiView;
        camera = StartPeopleScene(bVector3(0.0f, -3.3f, 1.3f), bVector3(0.0f, 0.0f, 0.85f));
        HumanMaterials::Initialize();
        // After Initialize has filled the table, the flags and textures are cleared so that a
        // picture depends only on what Dress puts there.
        for (int m = 0; m < materialCount; ++m)
            humanMaterials[m].m_uFlags = 0, humanMaterials[m].m_pTexture = nullptr;
        FirstPeopleFrame();
    }

    void TearDown() override
    {
        TearDownPeopleScene(manager, textures, camera, view);
        // IAMPAL is a global that outlives the fixture, so it is left at 1 whatever the test did.
        IAMPAL = 1;
    }

    // A checked texture with a reduced 8 x 8 copy in plain `low`.
    DadiTexture* MakeTexture(uint32_t a, uint32_t b, int stripe, uint32_t low)
    {
        DadiTexture* t = CheckedTexture(manager, texels, a, b, stripe);
        // The 64 texels are the 8 x 8 copy. It is one plain colour while the full texture is
        // checked, so a picture drawn with the copy loses its checks and can be told apart.
        t->PseudoMipMap = ResidentTexture(manager, texels, std::vector<uint32_t>(64, Texel(low)), 8, 3);
        textures.push_back(t);
        textures.push_back(t->PseudoMipMap);
        return t;
    }

    // Rows of the colour table and entries of `names` share the M_ order, so a new part needs a
    // row and a name at the same place. The first two colours of a row make the checks and the
    // third the plain reduced copy. A goalie differs in body, shins and arms: blue jersey, pale
    // pads. The pixel counts in the reflection tests rely on these colours.
    void Dress(const char* const* names, bool goalie)
    {
        const uint32_t colours[M_COUNT][3] = {
            {goalie ? 0x2020C0u : 0xC02020u, 0xF0F0F0u, 0x9090E0u},   // body
            {0x303030u, 0x505050u, 0x404040u},                          // thighs
            {goalie ? 0xE0E0E0u : 0x2040A0u, 0xF0F0F0u, 0xB0B0B0u},   // shins
            {0x101010u, 0x606060u, 0x202020u},                          // feet
            {goalie ? 0x2020C0u : 0xC02020u, 0xF0F0F0u, 0x9090E0u},   // arms
            {0xB08060u, 0x906040u, 0xA07050u},                          // hands
            {0xB08060u, 0x906040u, 0xA07050u},
        };
        for (int m = 0; m < M_COUNT; ++m) {
            const int index = HumanMaterials::GetMaterialIndex(names[m]);
            // An unknown name gives a negative index, which must not reach the material table. The
            // assertion leaves only Dress, not the test that called it.
            ASSERT_GE(index, 0) << names[m];
            HumanMaterials::SetMaterialTexture(static_cast<signed char>(index),
                                               MakeTexture(colours[m][0], colours[m][1], 4, colours[m][2]));
        }
        HumanMaterials::SetMaterialTexture(static_cast<signed char>(HumanMaterials::GetMaterialIndex("Face")),
                                           MakeTexture(0xD09070u, 0xC08060u, 8, 0xD09070u));
        HumanMaterials::SetMaterialTexture(static_cast<signed char>(HumanMaterials::GetMaterialIndex("Hair")),
                                           MakeTexture(0x503010u, 0x604020u, 2, 0x503010u));
    }

    // The mesh is given pointers to the caller's matrices, so `posed` must not be resized or
    // destroyed while the draw still uses it. The tests draw one mesh several times in a frame, so
    // both pointers are set again on each call, ahead of SetPose and Render.
    void DrawBody(PolySkel* mesh, std::vector<bMatrix4x4>& posed, bMatrix4x4& world, int detail, bool reflection)
    {
        mesh->pJM = posed.data();
        mesh->pWM = &world;
        mesh->SetPose(0.0f);
        mesh->Render(nullptr, detail, reflection);
    }

    // The morph has two places, the face shape and then the expression, and a null leaves that one
    // out. An expression of 0 gives a null second place, and the same number goes to SetPose as
    // the strength. So (true, 0.0f) draws the shape alone, (true, 1.0f) the shape with the whole
    // expression, and (false, 0.0f) the bare head.
    void DrawHead(Head& head, std::vector<bMatrix4x4>& posed, bMatrix4x4& world, int detail, bool withFace,
                  float expression)
    {
        head.mesh->pJM = posed.data();
        head.mesh->pWM = &world;
        PolySkelMorph morph{{withFace ? reinterpret_cast<const uint8_t*>(head.shape.data()) : nullptr,
                             expression != 0.0f ? reinterpret_cast<const uint8_t*>(head.expression.data()) : nullptr}};
        head.mesh->SetPose(expression);
        head.mesh->Render(&morph, detail, false);
    }

    GoldenPicture Finish() { return peoplefigure::FinishPeopleFrame(); }
};

// Screen rows of the camera's picture: the necks and the ice under the skates.
constexpr int kNeckRow = 150;
constexpr int kIceRow = 345;


TEST_F(PeoplePictures, SkaterInTwoPosesWithFaceAndExpressionAtFullAndReducedTextures)
{
    Dress(kSkaterMaterials, false);
    PolySkel* body = MakeFigure(kSkaterMaterials, 0.07f);
    Head head = MakeHead();
    std::vector<bMatrix4x4> standing = PoseOf(Standing()), striding = PoseOf(Striding());
    bMatrix4x4 left = Translate(-0.8f, 0, 0), right = Translate(0.8f, 0, 0);

    std::vector<GoldenPicture> pictures;
    // Full detail goes first, so pictures[0] is the full picture and pictures[1] the reduced one;
    // the checks below depend on that order.
    for (int detail : {3, 0}) {
        BeginPeople();
        DrawBody(body, standing, left, detail, false);
        DrawHead(head, standing, left, detail, true, 0.0f);
        DrawBody(body, striding, right, detail, false);
        DrawHead(head, striding, right, detail, true, 1.0f);
        EndPeople();
        GoldenPicture p = Finish();
        // Each skater in his half of the screen, from head to skates.
        EXPECT_GT(CountDrawn(p, 40, 40, 256, 420), 5000) << detail;
        EXPECT_GT(CountDrawn(p, 256, 40, 470, 420), 5000) << detail;
        ExpectMatchesGolden(p, KREXPRO_TEST_DATA_DIR, detail > 0 ? "skater_poses.png" : "skater_poses_reduced.png");
        pictures.push_back(p);
    }
    // Poses, places and faces are the same in both pictures, so the pixels that differ come from
    // the detail level alone.
    int differing = 0;
    for (size_t i = 0; i < pictures[0].rgba.size(); ++i)
        differing += pictures[0].rgba[i] != pictures[1].rgba[i];
    EXPECT_GT(differing, 2000) << "reduced textures change the picture";

    // The face shape and the expression move the head's vertices: without
    // them the striding skater's head is drawn differently.
    BeginPeople();
    // Everything is drawn as in pictures[0] except that both heads lose their shape and the
    // striding one its expression as well. The bodies must therefore come out identical pixel for
    // pixel.
    DrawBody(body, standing, left, 3, false);
    DrawHead(head, standing, left, 3, false, 0.0f);
    DrawBody(body, striding, right, 3, false);
    DrawHead(head, striding, right, 3, false, 0.0f);
    EndPeople();
    GoldenPicture plain = Finish();
    int headDiffers = 0, bodyDiffers = 0;
    for (int y = 0; y < 448; ++y)
        for (int x = 0; x < 512; ++x) {
            // Rows above the neck row are counted as head and the rest as body, over the full 512
            // x 448 picture.
            const bool same = plain.at(x, y) == pictures[0].at(x, y);
            (y < kNeckRow ? headDiffers : bodyDiffers) += !same;
        }
    EXPECT_GT(headDiffers, 50);
    EXPECT_EQ(bodyDiffers, 0);

    delete body;
    delete head.mesh;
}

TEST_F(PeoplePictures, ReflectionLeavesOutTheMaterialsThatAreNotReflected)
{
    Dress(kSkaterMaterials, false);
    PolySkel* skater = MakeFigure(kSkaterMaterials, 0.07f);
    // The reflection is built before the first draw that asks for it; the skater passes 0 here and
    // the goalie 1.
    skater->BuildReflection(0);
    std::vector<bMatrix4x4> striding = PoseOf(Striding());
    bMatrix4x4 world = Translate(-0.7f, 0, 0.0f);
    // The ice mirror: every row's z negated.
    bMatrix4x4 mirror = world;
    // With row vectors a point's height comes out as x*m13 + y*m23 + z*m33 + m43, so negating that
    // column turns height h into -h and leaves the place on the ice alone.
    mirror.m13 = -mirror.m13, mirror.m23 = -mirror.m23, mirror.m33 = -mirror.m33, mirror.m43 = -mirror.m43;

    BeginPeople();
    DrawBody(skater, striding, mirror, 1, true);
    DrawBody(skater, striding, world, 3, false);
    EndPeople();
    GoldenPicture reflected = Finish();
    ExpectMatchesGolden(reflected, KREXPRO_TEST_DATA_DIR, "skater_reflection.png");

    // Below the ice line the reflection shows only pants, socks and
    // skates: no jersey red where the mirrored body lies.
    int jerseyBelow = 0;
    for (int y = kIceRow; y < 448; ++y)
        for (int x = 0; x < 256; ++x) {
            const uint32_t c = reflected.at(x, y);
            // The lowest byte of a pixel is red and the next green. The jersey's 0xC02020 has red
            // 192 and green 32 before lighting and is counted; its pale checks have as much green
            // as red and are not.
            jerseyBelow += (c & 0xFF) > 120 && ((c >> 8) & 0xFF) < 60;
        }
    EXPECT_EQ(jerseyBelow, 0);
    EXPECT_GT(CountDrawn(reflected, 0, kIceRow, 256, 448), 200) << "the reflected legs";
    delete skater;
}

TEST_F(PeoplePictures, GoalieAndHisReflectionKeepHisPads)
{
    Dress(kGoalieMaterials, true);
    PolySkel* goalie = MakeFigure(kGoalieMaterials, 0.13f);
    goalie->BuildReflection(1);
    std::vector<bMatrix4x4> standing = PoseOf(Standing());
    bMatrix4x4 world = Translate(0.7f, 0, 0), mirror = world;
    // This world matrix only moves along x, so m13, m23 and m43 are zero and m33 alone does the
    // mirroring.
    mirror.m33 = -1.0f;
    BeginPeople();
    DrawBody(goalie, standing, mirror, 1, true);
    DrawBody(goalie, standing, world, 3, false);
    EndPeople();
    GoldenPicture p = Finish();
    ExpectMatchesGolden(p, KREXPRO_TEST_DATA_DIR, "goalie_reflection.png");
    // The reflection: pads and skates only, the pads' white below the ice.
    int white = 0, blue = 0;
    for (int y = kIceRow; y < 448; ++y)
        for (int x = 256; x < 512; ++x) {
            const uint32_t c = p.at(x, y);
            // White needs all three colour bytes above 150, as in the pads' 0xE0E0E0 and 0xF0F0F0.
            // Blue is the third byte, so the jersey's 0x2020C0 counts with blue 192 and red 32.
            white += (c & 0xFF) > 150 && (c >> 8 & 0xFF) > 150 && (c >> 16 & 0xFF) > 150;
            blue += (c >> 16 & 0xFF) > 120 && (c & 0xFF) < 60;
        }
    EXPECT_GT(white, 200) << "the reflected pads";
    EXPECT_EQ(blue, 0) << "no jersey in the reflection";
    // The goalie stands at x = 0.7, in the right half, so a pixel drawn in the left half would be
    // a stray one.
    EXPECT_EQ(CountDrawn(p, 0, 0, 256, 448), 0) << "nothing left of the goalie";
    delete goalie;
}

} // namespace
