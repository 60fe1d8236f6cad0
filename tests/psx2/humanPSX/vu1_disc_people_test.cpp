// The test disc's people from a fixed camera through the whole drawing path:
// the skater's and the goalie's meshes posed by the disc's animations, the
// reference head with a league player's face shape, face texture and an
// expression, through the pose and cluster packets, DMA, VIF1, the player
// program and the GS.
#include <gtest/gtest.h>

#include <vector>

#include "Global/src/animation/animlist.h"
#include "Global/src/db/DBPlayers.h"
#include "Global/src/jerseys/JerseyLoader.h"
#include "Global/src/db/DBRosters.h"
#include "Global/src/human/FaceLoaders.h"
#include "Global/src/human/ReferenceHead.h"
#include "psx2/src/render/DMAC.h"
#include "tests/psx2/humanPSX/PeopleFixture.h"
#include "tests/psx2/humanPSX/vu1_figure.h"
#include "tests/psx2/humanPSX/vu1_pictures.h"

namespace {

class DiscPeoplePictures : public PeopleFixture {
protected:
    tTextureManager* manager = nullptr;
    DadiView* view = nullptr;
    Dadi2PointCamera* camera = nullptr;
    cDBPlayers* players = nullptr;
    cDBRosters* rosters = nullptr;

    void SetUp() override
    {
        // The base fixture is set up first and torn down after the scene's own objects, apart from
        // the texture manager, which outlives it.
        PeopleFixture::SetUp();
        manager = new tTextureManager;
        view = new DadiView;
        camera = peoplefigure::StartPeopleScene(bVector3(0.0f, -4.2f, 1.5f), bVector3(0.0f, 0.0f, 0.7f));
        peoplefigure::FirstPeopleFrame();
    }

    void TearDown() override
    {
        peoplefigure::EndPeopleScene();
        faceGeoLoader.Close();
        faceTextureLoader.Close();
        FreeExpressions();
        referenceHead.Release();
        // The rosters were constructed on the players' database, so they go before it.
        delete rosters;
        delete players;
        delete camera;
        delete view;
        PeopleFixture::TearDown();
        // Deleted only after the base fixture has finished, and the global is cleared straight
        // after so that it does not keep pointing at freed memory.
        delete manager;
        pTextureManager = nullptr;
        IAMPAL = 1;
    }

    static void* Loaded(ItemLoader& loader, tFEPlayer* player)
    {
        // The first request may come back null while the item is still being read. The loop then
        // services the file system and asks again, up to 1000 times, and gives up early once the
        // loader is no longer busy. Null is returned if the item never arrives, so callers have to
        // check.
        void* item = loader.LoadItem(player, 0);
        for (int i = 0; i < 1000 && item == nullptr && loader.IsBusy(); ++i) {
            bServiceFileSystem();
            item = loader.LoadItem(player, 0);
        }
        return item;
    }

    // The reference head, its expressions and the face items of the first
    // team's first player.
    void LoadHead(const uint8_t** shape, DadiTexture** face)
    {
        // ASSERT macros leave the function with a plain return, which is why this one is void and
        // hands its results back through pointers.
        ASSERT_TRUE(LoadReferenceHead("Heads/reference.phead")) << LoadReferenceHeadFailure();
        ASSERT_EQ(LoadExpressions(), NUM_HEAD_EXPRESSIONS);
        const unsigned defaultItem = JerseyLoader::GetHash("default");
        ASSERT_TRUE(faceGeoLoader.Init(kFaceGeoPack, 19));
        ASSERT_TRUE(faceTextureLoader.Init(kFaceTexturePack, 23));
        // Both loaders get the fallback hash before the first item is requested from them.
        faceGeoLoader.DefaultHashValue = defaultItem;
        faceTextureLoader.DefaultHashValue = defaultItem;
        players = new cDBPlayers("fe\\players.db");
        // Needs the players' database already open, as it is built on it.
        rosters = new cDBRosters("fe\\rosters.db", players);
        tFEPlayer* player = players->GetPlayer(rosters->GetRoster(0)->players[1]);
        ASSERT_NE(player, nullptr);
        *shape = static_cast<const uint8_t*>(Loaded(faceGeoLoader, player));
        *face = static_cast<DadiTexture*>(Loaded(faceTextureLoader, player));
        ASSERT_NE(*shape, nullptr);
        ASSERT_NE(*face, nullptr);
    }

    void DrawBody(PolySkel* mesh, bMatrix4x4* joints, bMatrix4x4* world, int detail, bool reflection)
    {
        // The mesh is given pointers, not copies, so the caller's joint array and world matrix
        // must stay alive and unchanged while it is drawn. Bodies carry no morph, hence the zero
        // pose value and the null first argument to Render.
        mesh->pJM = joints;
        mesh->pWM = world;
        mesh->SetPose(0.0f);
        mesh->Render(nullptr, detail, reflection);
    }

    GoldenPicture Finish() { return peoplefigure::FinishPeopleFrame(); }
};


// The people face the camera (which looks along +y from -y).
constexpr float kFacingCamera = -1.5707963f;

TEST_F(DiscPeoplePictures, SkaterInTwoPosesWithAFaceAndAnExpression)
{
    PolySkel* body = Body("player");
    ASSERT_NE(body, nullptr);
    body->ConvertPSX();
    const uint8_t* shape = nullptr;
    DadiTexture* face = nullptr;
    LoadHead(&shape, &face);
    PolySkel* head = GetReferenceHead()->m_PolySkel;
    DressSkater(0, 0, false);
    // Set after dressing, so the loaded face is what matFace holds whatever the dressing put
    // there.
    HumanMaterials::SetMaterialTexture(matFace, face);

    bMatrix4x4 first[kJoints], second[kJoints];
    ASSERT_TRUE(Pose(false, ANM_SKATE, 7.0f, first));
    ASSERT_TRUE(Pose(false, ANM_GOAL_CELEB_3, 20.0f, second));
    // Placed 0.7 to either side of the camera's axis, so each skater falls in his own half of the
    // 512-wide picture and the halves can be counted separately.
    bMatrix4x4 left = Placement(-0.7f, 0.0f, kFacingCamera), right = Placement(0.7f, 0.0f, kFacingCamera);
    const HeadExpression* smile = GetExpression(7);
    ASSERT_NE(smile, nullptr);

    const int detail = 3;
    peoplefigure::BeginPeople();
    DrawBody(body, first, &left, detail, false);
    DrawBody(body, second, &right, detail, false);
    for (int side = 0; side < 2; ++side) {
        // The head takes the same joints and world matrix as the body on its side, which is what
        // keeps it on that body's neck.
        head->pJM = side == 0 ? first : second;
        head->pWM = side == 0 ? &left : &right;
        // The first stream is the face shape and the second the expression. The left head has the
        // shape alone, with a null expression and a pose value of 0; the right one adds the
        // smile's deltas with a value of 1. One picture thus covers the head with and without an
        // expression.
        PolySkelMorph morph{{shape, side == 0 ? nullptr : reinterpret_cast<const uint8_t*>(smile->deltas)}};
        head->SetPose(side == 0 ? 0.0f : 1.0f);
        head->Render(&morph, detail, false);
    }
    peoplefigure::EndPeople();
    GoldenPicture p = Finish();
    // A coarse check that each half holds a figure at all: 3000 is under 3% of the 256 * 448 =
    // 114688 pixels. Being EXPECT, it does not stop the comparison with the golden picture that
    // follows.
    EXPECT_GT(peoplefigure::CountDrawn(p, 0, 0, 256, 448), 3000);
    EXPECT_GT(peoplefigure::CountDrawn(p, 256, 0, 512, 448), 3000);
    ExpectMatchesGolden(p, KREXPRO_TEST_DATA_DIR, "disc_skater.png");
}

TEST_F(DiscPeoplePictures, SkaterReflectionAndGoalie)
{
    PolySkel* skater = Body("player_low");
    PolySkel* goalie = Body("goalie");
    ASSERT_NE(skater, nullptr);
    ASSERT_NE(goalie, nullptr);
    // Both meshes are converted before their reflections are built and before either is drawn.
    skater->ConvertPSX();
    goalie->ConvertPSX();

    bMatrix4x4 skaterPose[kJoints], goaliePose[kJoints];
    ASSERT_TRUE(Pose(false, ANM_SKATE, 12.0f, skaterPose));
    ASSERT_TRUE(Pose(true, ANM_RDY_IDLE, 30.0f, goaliePose));
    bMatrix4x4 left = Placement(-0.7f, 0.0f, kFacingCamera), right = Placement(0.8f, 0.0f, kFacingCamera);
    bMatrix4x4 leftMirror = left, rightMirror = right;
    // Points are row vectors, so the third column produces z. Negating all four of its entries,
    // the translation included, mirrors the person through the plane z = 0: a point at height 1.5
    // goes to -1.5, with x and y unchanged.
    for (bMatrix4x4* m : {&leftMirror, &rightMirror})
        m->m13 = -m->m13, m->m23 = -m->m23, m->m33 = -m->m33, m->m43 = -m->m43;

    // Each person dressed and marked for his reflection in turn, as the
    // renderer does it person by person.
    peoplefigure::BeginPeople();
    DressSkater(0, 0, false);
    skater->BuildReflection(0);
    // The mirrored body is sent before the upright one, with the same pose and detail; only the
    // world matrix and the reflection flag differ.
    DrawBody(skater, skaterPose, &leftMirror, 1, true);
    DrawBody(skater, skaterPose, &left, 1, false);
    // The people's part is closed before the goalie is dressed and opened again afterwards, so the
    // program and the 114 / 455 double buffer are set up afresh for him.
    peoplefigure::EndPeople();
    DressGoalie();
    goalie->BuildReflection(1);
    peoplefigure::BeginPeople();
    DrawBody(goalie, goaliePose, &rightMirror, 3, true);
    DrawBody(goalie, goaliePose, &right, 3, false);
    peoplefigure::EndPeople();
    GoldenPicture p = Finish();
    // The left half must show the skater and the right half the goalie, so a person who goes
    // missing is reported by side before the pictures are compared.
    EXPECT_GT(peoplefigure::CountDrawn(p, 0, 0, 256, 448), 3000);
    EXPECT_GT(peoplefigure::CountDrawn(p, 256, 0, 512, 448), 3000);
    ExpectMatchesGolden(p, KREXPRO_TEST_DATA_DIR, "disc_reflection_goalie.png");
}

} // namespace
