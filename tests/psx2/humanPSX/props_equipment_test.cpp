// The people's equipment: sticks in the hand (a left-hander's mirrored),
// helmets with their visors, goalie masks, gloves lying on the ice, helmets
// knocked off and the shine pass, as the equipment pass sends them.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Global/src/db/DBPlayers.h"
#include "psx2/dadi/inc/DadiRigidModel.h"
#include "psx2/dadi/inc/DadiTreeES.h"
#include "psx2/src/humanPSX/HumanHelper.h"
#include "tests/psx2/humanPSX/render_support.h"
#include "tools/mkdisc/ModelFiles.h"

namespace {

using peoplerender::PeopleRenderTest;

// A model of `clusters` upright squares side by side, one per texture slot.
geomSOLID* Squares(const char* name, int clusters)
{
    SLDBlockDesc block;
    SLDObjectDesc object{name, {}};
    for (int c = 0; c < clusters; ++c) {
        SLDClusterDesc cluster;
        // Cluster c takes material c, and the texture names are pushed in the same order, so slot
        // c of a drawn piece belongs to square c.
        cluster.material = c;
        for (int v = 0; v < 4; ++v) {
            // The vertices run in strip order: v / 2 picks the left or right edge and v % 2 the
            // bottom or top. For c = 2 and v = 3, x is 0.2 + 0.1 = 0.3 and z is 0.1.
            const float x = 0.1f * static_cast<float>(c) + 0.1f * static_cast<float>(v / 2);
            const float z = 0.1f * static_cast<float>(v % 2);
            // A strip completes its first triangle at the third vertex, so the first two carry the
            // no-draw mark and the four vertices give two triangles.
            cluster.positions.push_back({x, 0.0f, z, v < 2 ? SLD_NO_DRAW : 0u});
            cluster.stq.push_back({static_cast<float>(v / 2), static_cast<float>(v % 2), 1.0f, 0x80});
            cluster.normals.push_back({0.0f, -1.0f, 0.0f, 0});
        }
        object.clusters.push_back(cluster);
        // This name hides the parameter only inside the loop; the loader call below uses the
        // model's own. One digit is written, so the names hold for up to ten clusters.
        const char name[3] = {'t', static_cast<char>('0' + c), '\0'};
        block.textures.push_back(name);
    }
    block.objects.push_back(object);
    Bytes file = WriteSLDBlock(block);
    return loadSOLIDSFromBuffer(file.data(), static_cast<int>(file.size()), LM_DIRECTIONAL, name);
}

// Puts a known model and texture into entry 0 of the global equipment tables, so a person with a
// zeroed record wears them. A test changes records or people, calls Fit, and then reads through
// PiecesOf which pieces were sent, with which matrix and slot textures.
class PropsEquipment : public PeopleRenderTest {
protected:
    // Every model made through Model is listed here for TearDown to remove; the named pointers
    // below only point at the same models.
    std::vector<geomSOLID*> models;
    geomSOLID *stick = nullptr, *goalieStick = nullptr, *helmet = nullptr, *lowHelmet = nullptr;
    geomSOLID* masks[3] = {};
    geomSOLID *leftGlove = nullptr, *rightGlove = nullptr;
    DadiTexture *homeHelmet = nullptr, *awayHelmet = nullptr, *visor = nullptr, *visorLow = nullptr;
    DadiTexture *homeMask = nullptr, *awayMask = nullptr, *gloveTexture = nullptr;
    geomSOLID* savedLowHelmet = nullptr;
    // The records start zeroed for each test: no visor and equipment number 0 throughout. SetUp
    // gives them position 2, and tests with goalies set 0 on theirs.
    tFEPlayer records[4] = {};

    geomSOLID* Model(const char* name, int clusters)
    {
        models.push_back(Squares(name, clusters));
        return models.back();
    }

    void SetUp() override
    {
        PeopleRenderTest::SetUp();
        savedLowHelmet = helmetLOW_SOLID;
        stick = Model("stick0", 1);
        goalieStick = Model("Stick", 2);
        helmet = Model("Helmet0", 3);
        lowHelmet = Model("zhel20", 3);
        // The table index and the number in the model's name do not agree: mask 0 is "helmet2" and
        // the only one with two slots, while masks 1 and 2 have three.
        masks[0] = Model("helmet2", 2);
        masks[1] = Model("helmet1", 3);
        masks[2] = Model("helmet3", 3);
        leftGlove = Model("Lglove", 1);
        rightGlove = Model("Rglove", 1);
        HumanPLAYER.pSTICKS[0] = stick;
        HumanPLAYER.pHELMETS[0] = helmet;
        HumanPLAYER.pLGLOVE_PROP = leftGlove;
        HumanPLAYER.pRGLOVE_PROP = rightGlove;
        HumanGOALIE.pSTICKS[0] = goalieStick;
        for (int m = 0; m < 3; ++m)
            HumanGOALIE.pGMASKS[m] = masks[m];
        helmetLOW_SOLID = lowHelmet;

        homeHelmet = Checked(0xC02020u, 0xFFFFFFu);
        awayHelmet = Checked(0x2020C0u, 0xFFFFFFu);
        visor = Checked(0x808080u, 0x404040u);
        visorLow = Checked(0x707070u, 0x303030u);
        // The lowest level test expects this copy in place of the visor.
        visor->PseudoMipMap = visorLow;
        homeMask = Checked(0xC0C020u, 0x000000u);
        awayMask = Checked(0x20C0C0u, 0x000000u);
        gloveTexture = Checked(0x603010u, 0x000000u);
        HumanPLAYER.pHELMET_TEX_PH = homeHelmet;
        HumanPLAYER.pHELMET_TEX_PA = awayHelmet;
        HumanPLAYER.pVISOR_TEXTURES_P[0] = visor;
        HumanPLAYER.pSTICK_TEXTURES_P[0] = Checked(0x806040u, 0x000000u);
        HumanPLAYER.pGLOVE_TEXTURES_P[0] = gloveTexture;
        HumanGOALIE.pHome_maskTexture = homeMask;
        HumanGOALIE.pAway_maskTexture = awayMask;
        for (tFEPlayer& r : records)
            r.position = 2;
    }

    void TearDown() override
    {
        // Both visors are textures of their own, made by Checked, so the link between them is cut
        // before the base class tears down.
        visor->PseudoMipMap = nullptr;
        // The surname is kept outside the fixture, so it is cleared after every test or a later
        // goalie could match it.
        HumanHelper::SetSpecialGoalieHelmetSurname(0, nullptr);
        helmetLOW_SOLID = savedLowHelmet;
        PeopleRenderTest::TearDown();
        for (geomSOLID* m : models)
            removeSOLID(m);
    }

    // Queues the people, gives them their levels and runs the equipment
    // pass, as the end of Draw does.
    void Fit(std::initializer_list<tDrawableBiped*> people)
    {
        // The order matters: the people are queued first, the levels are given to those queued,
        // and the equipment pass then draws by level. The queue is not emptied here, so a test
        // calling Fit again must empty it itself.
        for (tDrawableBiped* b : people)
            Human.QueueForDrawing(b);
        Human.BuildAllLODs();
        Human.DrawProps();
    }

    std::vector<tEquipmentDraw> PiecesOf(const tDrawableBiped* b, int pass, const geomSOLID* model = nullptr) const
    {
        // Copies the matching pieces in the order they were sent. In these tests pass 1 holds
        // sticks, helmets, masks and loose gloves, pass 2 helmets lying on the ice and pass 3 the
        // shine. A null model matches any model.
        std::vector<tEquipmentDraw> out;
        for (const tEquipmentDraw& d : peoplerender::Pieces())
            if (d.biped == b && d.pass == pass && (model == nullptr || d.model == model))
                out.push_back(d);
        return out;
    }

    // Each prop joint a place of its own, the left one turned.
    static void HoldSticks(tDrawableBiped* b)
    {
        // The matrices go into the buffer that nJointBufferIndexT1 selects, the same one the test
        // reads to work out its expected matrices.
        bMatrix4x4* joints = b->PhysicsMatrixBuffers[b->nJointBufferIndexT1];
        joints[eBJI_R_Prop] = peoplefigure::Translate(-0.3f, -0.1f, 0.9f);
        joints[eBJI_L_Prop] =
            peoplefigure::Mul(peoplefigure::Rotate(0, 0.6f), peoplefigure::Translate(0.3f, -0.1f, 0.9f));
        joints[eBJI_Head] = peoplefigure::Translate(0.0f, 0.0f, 1.7f);
    }
};

TEST_F(PropsEquipment, ALeftHandersStickIsMirroredOnTheLeftJointAGoaliesNever)
{
    tDrawableBiped* right = Person(SKATER, -1.5f, 0.0f, &records[0]);
    tDrawableBiped* left = Person(SKATER, 0.0f, 0.0f, &records[1]);
    tDrawableBiped* goalie = Person(GOALIE, 1.5f, 0.0f, &records[2]);
    records[2].position = 0;
    // The goalie is made left-handed too, which separates the two effects: his stick moves to the
    // left joint like the skater's but must not be mirrored.
    left->bHandedness = 1;
    goalie->bHandedness = 1;
    for (tDrawableBiped* b : {right, left, goalie})
        HoldSticks(b);
    Fit({right, left, goalie});

    struct Case {
        tDrawableBiped* who;
        const geomSOLID* model;
        eBipedJointIndex joint;
        bool mirrored;
    };
    const Case cases[] = {{right, stick, eBJI_R_Prop, false},
                          {left, stick, eBJI_L_Prop, true},
                          {goalie, goalieStick, eBJI_L_Prop, false}};
    for (const Case& c : cases) {
        std::vector<tEquipmentDraw> sticks = PiecesOf(c.who, 1, c.model);
        ASSERT_EQ(sticks.size(), 1u);
        bMatrix4x4 expected;
        // The joint's matrix comes first and the world matrix second, so the stick is placed in
        // the body and then the body on the ice.
        bMultMatrices(&expected, &c.who->PhysicsMatrixBuffers[c.who->nJointBufferIndexT1][c.joint], c.who->WorldMatrix);
        // Negating the third row flips the stick along its own z axis. The fourth row, its
        // position, is untouched, so it stays in the hand.
        if (c.mirrored)
            expected.m31 = -expected.m31, expected.m32 = -expected.m32, expected.m33 = -expected.m33,
            expected.m34 = -expected.m34;
        EXPECT_TRUE(peoplerender::SameMatrix(sticks[0].matrix, expected)) << "joint " << c.joint;
    }
    // The skater's stick wears his stick texture, the goalie's his side's
    // blade and shaft.
    EXPECT_EQ(PiecesOf(right, 1, stick)[0].slot[0], HumanPLAYER.pSTICK_TEXTURES_P[0]);
}

TEST_F(PropsEquipment, TheHelmetShowsTheVisorOfTheRecordAndTheSidesColour)
{
    tDrawableBiped* none = Person(SKATER, -1.0f, 0.0f, &records[0]);
    tDrawableBiped* visored = Person(SKATER, 1.0f, 0.0f, &records[1]);
    // Visor 0 means none and leaves slot 2 null; a number n above 0 takes entry n - 1 of the visor
    // textures, so 1 gives entry 0. Team type 0 wears the home helmet texture and 1 the away one.
    records[1].visor = 1;
    visored->nTeamType = 1;
    none->nTeamType = 0;
    Fit({none, visored});

    std::vector<tEquipmentDraw> a = PiecesOf(none, 1, helmet);
    std::vector<tEquipmentDraw> b = PiecesOf(visored, 1, helmet);
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(a[0].slot[0], homeHelmet);
    EXPECT_EQ(a[0].slot[1], homeHelmet);
    EXPECT_EQ(a[0].slot[2], nullptr);
    EXPECT_EQ(b[0].slot[0], awayHelmet);
    EXPECT_EQ(b[0].slot[2], visor);
    bMatrix4x4 head;
    bMultMatrices(&head, &visored->PhysicsMatrixBuffers[visored->nJointBufferIndexT1][eBJI_Head], visored->WorldMatrix);
    EXPECT_TRUE(peoplerender::SameMatrix(b[0].matrix, head));
}

TEST_F(PropsEquipment, AtTheLowestLevelTheLowHelmetAndTheLowVisor)
{
    tDrawableBiped* b = Person(SKATER, 0.0f, 0.0f, &records[0]);
    records[0].visor = 1;
    // Has to be set before Fit, because the levels are given there.
    nForce = 0;
    Fit({b});
    std::vector<tEquipmentDraw> low = PiecesOf(b, 1, lowHelmet);
    ASSERT_EQ(low.size(), 1u);
    // The record still picks `visor`; at this level its PseudoMipMap is what ends up in the slot.
    EXPECT_EQ(low[0].slot[2], visorLow);
    // The low helmet replaces the normal one, so the two must not both be sent.
    EXPECT_TRUE(PiecesOf(b, 1, helmet).empty());
}

TEST_F(PropsEquipment, ASpecialHelmetGoalieWearsMaskOneWithTheCageWhateverHisRecord)
{
    std::strcpy(records[0].lastName, "Cagewearer");
    records[0].position = 0;
    records[1].position = 0;
    // The surname differs from the record's in its capital, so the match has to ignore case.
    HumanHelper::SetSpecialGoalieHelmetSurname(0, "cagewearer");
    tDrawableBiped* special = Person(GOALIE, -1.0f, 0.0f, &records[0]);
    tDrawableBiped* plain = Person(GOALIE, 1.0f, 0.0f, &records[1]);
    plain->nTeamType = 1;
    Fit({special, plain});

    // Both records have the same zeroed equipment, which gives the plain goalie mask 0; only the
    // surname moves this one to mask 1. The cage in slot 1 is the first visor texture, though
    // neither record asks for a visor.
    std::vector<tEquipmentDraw> cage = PiecesOf(special, 1, masks[1]);
    ASSERT_EQ(cage.size(), 1u);
    EXPECT_EQ(cage[0].slot[0], homeMask);
    EXPECT_EQ(cage[0].slot[1], visor);
    // Mask 0 has two slots: its second always holds the cage.
    std::vector<tEquipmentDraw> mask = PiecesOf(plain, 1, masks[0]);
    ASSERT_EQ(mask.size(), 1u);
    EXPECT_EQ(mask[0].slot[0], awayMask);
    EXPECT_EQ(mask[0].slot[1], visor);
}

TEST_F(PropsEquipment, OnlyTheLooseGloveIsDrawnWhereItLies)
{
    tDrawableBiped* b = Person(SKATER, 0.0f, 0.0f, &records[0]);
    tDrawableProp* glove = LooseProp(b, ebp_LeftGlove, 2.0f, 1.5f);
    Fit({b});
    std::vector<tEquipmentDraw> left = PiecesOf(b, 1, leftGlove);
    ASSERT_EQ(left.size(), 1u);
    // The glove is drawn with the loose prop's own matrix, not one worked out from the hand joint.
    // The right glove was never made loose, so no piece is sent for it.
    EXPECT_TRUE(peoplerender::SameMatrix(left[0].matrix, glove->WorldMatrix));
    EXPECT_EQ(left[0].slot[0], gloveTexture);
    EXPECT_TRUE(PiecesOf(b, 1, rightGlove).empty());
}

TEST_F(PropsEquipment, AKnockedOffHelmetLiesOnTheIceEvenWhenItsOwnerIsOutOfView)
{
    tDrawableBiped* seen = Person(SKATER, 0.0f, 0.0f, &records[0]);
    tDrawableBiped* unseen = Person(SKATER, 50.0f, 0.0f, &records[1]);
    // A clipped owner must not take his helmet with him: the helmet lies near the middle while he
    // is 50 units away.
    unseen->isClipped = 1;
    tDrawableProp* a = LooseProp(seen, ebp_Helmet, 1.0f, 1.0f);
    tDrawableProp* b = LooseProp(unseen, ebp_Helmet, -1.0f, 1.0f);
    // Visor 2 means entry 1. Entries 0 and 2 hold different textures, so a number that is off by
    // one either way fails the check.
    records[0].visor = 2;
    HumanPLAYER.pVISOR_TEXTURES_P[1] = Checked(0x909090u, 0x101010u);
    HumanPLAYER.pVISOR_TEXTURES_P[2] = Checked(0xA0A0A0u, 0x202020u);
    Fit({seen, unseen});

    // Not on the head in the first pass...
    EXPECT_TRUE(PiecesOf(seen, 1, helmet).empty());
    // ...but where it lies in the second, with the visor the head wore.
    std::vector<tEquipmentDraw> lying = PiecesOf(seen, 2, helmet);
    ASSERT_EQ(lying.size(), 1u);
    EXPECT_TRUE(peoplerender::SameMatrix(lying[0].matrix, a->WorldMatrix));
    EXPECT_EQ(lying[0].slot[0], homeHelmet);
    EXPECT_EQ(lying[0].slot[2], HumanPLAYER.pVISOR_TEXTURES_P[1]);
    std::vector<tEquipmentDraw> other = PiecesOf(unseen, 2, helmet);
    ASSERT_EQ(other.size(), 1u);
    EXPECT_TRUE(peoplerender::SameMatrix(other[0].matrix, b->WorldMatrix));
}

TEST_F(PropsEquipment, MasksAndHelmetsShineOnlyWithFullGeometryAndNeverInAFantasyArena)
{
    struct Case {
        const char* what;
        int fullGeometry;
        bool fantasy;
        bool shine;
        bool helmetOnHead;
    };
    // The fantasy arena has full geometry on, so the missing shine there comes from the arena and
    // not from the geometry setting. It also takes the helmet off the head.
    const Case cases[] = {
        {"full geometry off", 0, false, false, true},
        {"full geometry on", 1, false, true, true},
        {"a fantasy arena", 1, true, false, false},
    };
    records[1].position = 0;
    for (const Case& c : cases) {
        // The recorded pieces and the draw list both carry over from one case to the next, so they
        // are emptied before new people are made.
        peoplerender::Pieces().clear();
        Human.EmptyHumanDrawList();
        tDrawableBiped* skater = Person(SKATER, -1.0f, 0.0f, &records[0]);
        tDrawableBiped* goalie = Person(GOALIE, 1.0f, 0.0f, &records[1]);
        fullgeom = c.fullGeometry;
        g_FantasyHandler.m_bFantasyDescValid = c.fantasy;
        Fit({skater, goalie});
        EXPECT_EQ(PiecesOf(skater, 3, helmet).size(), c.shine ? 1u : 0u) << c.what;
        EXPECT_EQ(PiecesOf(goalie, 3, masks[0]).size(), c.shine ? 1u : 0u) << c.what;
        EXPECT_EQ(PiecesOf(skater, 1, helmet).size(), c.helmetOnHead ? 1u : 0u) << c.what;
        // The stick is in the hand whatever the arena.
        EXPECT_EQ(PiecesOf(skater, 1, stick).size(), 1u) << c.what;
    }
    // The flag is global. The checks in the loop are expectations that do not leave the test, so
    // this line is reached even when one fails.
    g_FantasyHandler.m_bFantasyDescValid = false;
}

TEST_F(PropsEquipment, TheEquipmentScreensHandsFollowTheJointsOrTheLooseGloves)
{
    tDrawableBiped* b = Person(SKATER, 0.0f, 0.0f, &records[0]);
    bMatrix4x4* joints = b->PhysicsMatrixBuffers[b->nJointBufferIndexT1];
    joints[eBJI_R_Hand] = peoplefigure::Translate(-0.25f, -0.2f, 1.0f);
    tDrawableProp* glove = LooseProp(b, ebp_LeftGlove, 1.0f, 2.0f);
    Human.QueueForDrawing(b);
    Human.BuildAllLODs();
    // Unlike the equipment pass, this call is checked through two global hand matrices and not
    // through the recorded pieces. The right hand follows its joint times the world matrix, and
    // the left takes the loose glove's matrix.
    Human.drawEquipGeo();
    bMatrix4x4 right;
    bMultMatrices(&right, &joints[eBJI_R_Hand], b->WorldMatrix);
    EXPECT_TRUE(peoplerender::SameMatrix(DrawBipRHandWorldMatrix, right));
    EXPECT_TRUE(peoplerender::SameMatrix(DrawBipLHandWorldMatrix, glove->WorldMatrix));
}

TEST_F(PropsEquipment, EquipmentNumbersPickTheirEntriesAndNumbersBeyondATableTheFirst)
{
    geomSOLID* secondStick = Model("stick1", 1);
    HumanPLAYER.pSTICKS[1] = secondStick;
    HumanPLAYER.pSTICK_TEXTURES_P[3] = Checked(0x405060u, 0x000000u);
    // Items: 0 stick model 1 texture 3; 1 stick model 9 texture 40; 2 a
    // helmet model 5.
    peoplerender::Catalogue catalogue({peoplerender::Item(1, 3), peoplerender::Item(9, 40), peoplerender::Item(5, 0)});
    tDrawableBiped* inRange = Person(SKATER, -1.0f, 0.0f, &records[0]);
    tDrawableBiped* beyond = Person(SKATER, 1.0f, 0.0f, &records[1]);
    // Entry 4 of a record is the stick and entry 1 the helmet. The first record reaches item 0, so
    // stick model 1 with texture 3. The second reaches item 1, whose 9 and 40 are beyond the
    // tables, so both fall back to entry 0.
    records[0].equipment[4] = 0;
    records[1].equipment[4] = 1;
    records[1].equipment[1] = 2;
    Fit({inRange, beyond});

    std::vector<tEquipmentDraw> a = PiecesOf(inRange, 1, secondStick);
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].slot[0], HumanPLAYER.pSTICK_TEXTURES_P[3]);
    std::vector<tEquipmentDraw> b = PiecesOf(beyond, 1, stick);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].slot[0], HumanPLAYER.pSTICK_TEXTURES_P[0]);
    // Helmet model 5 from item 2 is beyond its table as well, so the helmet of entry 0 is sent,
    // once.
    EXPECT_EQ(PiecesOf(beyond, 1, helmet).size(), 1u);
}

} // namespace
