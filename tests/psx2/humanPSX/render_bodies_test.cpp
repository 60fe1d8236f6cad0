// The people renderer's bodies: which model and level each person is drawn
// with, his ice reflection, bare hands for a lost glove, and a whole frame
// through Draw reaching the screen.
#include <gtest/gtest.h>

#include "Global/src/db/DBPlayers.h"
#include "Global/src/human/ReferenceHead.h"
#include "host/gs/GsSynthesizer.h"
#include "host/gs/GsState.h"
#include "psx2/src/render/VUpacket.h"
#include "tests/psx2/humanPSX/render_support.h"

namespace {

using peoplerender::PeopleRenderTest;

// The frame-buffer alpha register in effect for the people's triangles.
int gPrimitivesSeen = 0;
int gPrimitivesWithFba = 0;
// Installed as the primitive observer by the frame test at the end, which zeroes both counters
// before each pass. It is a plain function with no object to write to, so the tallies live in
// file-level variables.
void SeePrimitive(const GsRegs& regs, uint64_t, int, const GsVertex*)
{
    ++gPrimitivesSeen;
    // The comparison adds 1 or 0. The register is read as each primitive arrives, so a value set
    // too late or put back too early shows up as a lower count.
    gPrimitivesWithFba += regs.r[GS_FBA_1] == 1;
}

// Fixture that fills the model tables with figures the tests can tell apart by pointer. The tests
// then draw one person at a time and look up what was recorded in peoplerender::Bodies().
class RenderBodies : public PeopleRenderTest {
protected:
    tFEPlayer skaterRecord{};
    tFEPlayer goalieRecord{};
    PolySkel* full = nullptr;
    PolySkel* low = nullptr;
    PolySkel* goalieBody = nullptr;

    void SetUp() override
    {
        PeopleRenderTest::SetUp();
        skaterRecord.position = 2;
        goalieRecord.position = 0;
        full = Figure(false);
        low = Figure(false);
        goalieBody = Figure(true);
        // The index into the table is the detail level. Only 1 and 3 hold a model, while 2 and 4
        // stay null so that a test can ask for a level that has none.
        HumanPLAYER.pPlayerPolySkel[1] = low;
        HumanPLAYER.pPlayerPolySkel[2] = nullptr;
        HumanPLAYER.pPlayerPolySkel[3] = full;
        HumanPLAYER.pPlayerPolySkel[4] = nullptr;
        HumanGOALIE.pGoaliePolySkel[3] = goalieBody;
        // The slot a resolved skater draws with; the renderer reads only
        // its face and back.
        Human.pCrtDynamicTex = &Human.pHumanDynamicTex[0];
        HumanRefreshCamera();
    }

    void TearDown() override
    {
        // The figure's head stands in for the reference head only here.
        for (PolySkel* m : meshes)
            if (referenceHead.m_PolySkel == m)
                referenceHead.m_PolySkel = nullptr;
        // The base class goes last because the loop above still walks the mesh list inherited from
        // it.
        PeopleRenderTest::TearDown();
    }

    // Calls the draw routine directly, past the queue and the choice of level, so the level is
    // exactly the one the test passes. Whoever is not a GOALIE goes to drawPlayer, which is why
    // the coach test calls drawCoach itself.
    void DrawPerson(tDrawableBiped* b, int level)
    {
        // Chosen again before each draw, so the face and back a test puts into slot 0 are the ones
        // in use here.
        Human.pCrtDynamicTex = &Human.pHumanDynamicTex[0];
        if (b->ObjectType == GOALIE)
            Human.drawGoalie(b, level);
        else
            Human.drawPlayer(b, level);
    }

    // Finds the first recorded body of this person, leaving out his head, and gives null when
    // there is none. The pointer leads into the recorded list, so it must not be used after
    // Bodies().clear().
    const peoplerender::SentBody* Body(const tDrawableBiped* b, bool reflection) const
    {
        for (const peoplerender::SentBody& s : peoplerender::Bodies())
            if (s.draw.biped == b && s.draw.reflection == reflection && !s.draw.head)
                return &s;
        return nullptr;
    }
};

TEST_F(RenderBodies, TheModelOfTheLevelAndTheReflectionMirroredAtLevelOne)
{
    tDrawableBiped* b = Person(SKATER, 0.0f, 0.0f, &skaterRecord);
    DrawPerson(b, 1);
    const peoplerender::SentBody* body = Body(b, false);
    const peoplerender::SentBody* image = Body(b, true);
    ASSERT_NE(body, nullptr);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(body->draw.mesh, low);
    EXPECT_EQ(body->draw.level, 1);
    EXPECT_TRUE(peoplerender::SameMatrix(body->draw.world, *b->WorldMatrix));
    EXPECT_EQ(image->draw.mesh, low);
    EXPECT_EQ(image->draw.level, 1);
    // The ice is the plane where the third coordinate is zero. Each row's third component changes
    // sign, so a point at height 1.5 lands at -1.5. Negating m43 alone would only move the figure
    // down and leave it upright.
    bMatrix4x4 mirrored = *b->WorldMatrix;
    mirrored.m13 = -mirrored.m13, mirrored.m23 = -mirrored.m23, mirrored.m33 = -mirrored.m33,
    mirrored.m43 = -mirrored.m43;
    EXPECT_TRUE(peoplerender::SameMatrix(image->draw.world, mirrored));
}

TEST_F(RenderBodies, ALevelWithoutAModelIsDrawnWithTheFullOne)
{
    // The equipment screen's level 4 and a medium model the disc lacks.
    for (int level : {4, 2}) {
        // The records pile up from draw to draw, so each level starts with an empty list.
        peoplerender::Bodies().clear();
        tDrawableBiped* b = Person(SKATER, 0.0f, 0.0f, &skaterRecord);
        DrawPerson(b, level);
        const peoplerender::SentBody* body = Body(b, false);
        ASSERT_NE(body, nullptr) << level;
        EXPECT_EQ(body->draw.mesh, full) << level;
        // The fallback replaces only the mesh. A person asked for at level 2 gets the model from
        // slot 3 but is still recorded at level 2.
        EXPECT_EQ(body->draw.level, level) << level;
    }
}

TEST_F(RenderBodies, TheGoaliesReflectionIgnoresTheReflectionSwitchesTheSkatersDoesNot)
{
    tDrawableBiped* skater = Person(SKATER, -0.8f, 0.0f, &skaterRecord);
    tDrawableBiped* goalie = Person(GOALIE, 0.8f, 0.0f, &goalieRecord);
    gReflectionsEnabled = 0;
    DrawPerson(skater, 3);
    DrawPerson(goalie, 3);
    // Sent counts the matching records since the last clear, so 1 here means one draw and not
    // merely that something was drawn.
    EXPECT_EQ(Sent(skater, false), 1);
    EXPECT_EQ(Sent(skater, true), 0);
    EXPECT_EQ(Sent(goalie, false), 1);
    EXPECT_EQ(Sent(goalie, true), 1);
    // The goalie is always the full goalie model at level 3.
    ASSERT_NE(Body(goalie, false), nullptr);
    ASSERT_NE(Body(goalie, true), nullptr);
    EXPECT_EQ(Body(goalie, false)->draw.mesh, goalieBody);
    EXPECT_EQ(Body(goalie, false)->draw.level, 3);
    // The image goes out at level 1 although the body is at 3. SetUp fills only slot 3 of the
    // goalie table, and just the image's level is checked here, not its mesh.
    EXPECT_EQ(Body(goalie, true)->draw.level, 1);

    // A bench player has no reflection whatever the switches.
    peoplerender::Bodies().clear();
    // The switch is turned on again so that the skater's missing image can come only from the
    // bench flag. The goalie showed above that he does not heed the switch.
    gReflectionsEnabled = 1;
    goalie->bIsBenchGuy = 1;
    skater->bIsBenchGuy = 1;
    DrawPerson(skater, 3);
    DrawPerson(goalie, 3);
    EXPECT_EQ(Sent(skater, true), 0);
    EXPECT_EQ(Sent(goalie, true), 0);
}

TEST_F(RenderBodies, NoReflectionWhenNeitherCalfsImageIsOnTheScreen)
{
    // Sixty units to the side puts his reflected calves off the screen.
    tDrawableBiped* away = Person(SKATER, 60.0f, 0.0f, &skaterRecord);
    DrawPerson(away, 3);
    // The body is sent all the same: this visibility test holds back the reflection only. Leaving
    // out clipped people is the business of QueueForDrawing, which this test does not go through.
    EXPECT_EQ(Sent(away, false), 1);
    EXPECT_EQ(Sent(away, true), 0);

    // With its own camera the caller decides what is seen.
    SKIP_CAMERA = true;
    DrawPerson(away, 3);
    // The list was not cleared in between, so the count is 0 from the first draw plus 1 from the
    // second.
    EXPECT_EQ(Sent(away, true), 1);
}

TEST_F(RenderBodies, ALooseGloveShowsBareHandsOnTheBody)
{
    tDrawableBiped* gloved = Person(SKATER, -0.8f, 0.0f, &skaterRecord);
    tDrawableBiped* bare = Person(SKATER, 0.8f, 0.0f, &skaterRecord);
    // Only the left glove is loose. The flags checked below belong to the whole body, so one lost
    // glove is enough to show the hands and hide the gloves.
    LooseProp(bare, ebp_LeftGlove, 2.0f, 1.0f);
    DrawPerson(gloved, 3);
    DrawPerson(bare, 3);
    const peoplerender::SentBody* a = Body(gloved, false);
    const peoplerender::SentBody* b = Body(bare, false);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // The gloved skater is the counterpart: he shares the record, slot and level of the other, so
    // the loose glove is what makes the difference.
    EXPECT_FALSE(a->handsShown);
    EXPECT_TRUE(a->glovesShown);
    EXPECT_TRUE(b->handsShown);
    EXPECT_FALSE(b->glovesShown);
}

TEST_F(RenderBodies, ABenchPlayerWearsNoFaceAndNoNumber)
{
    DadiTexture* face = Checked(0xD0A080u, 0xC09070u);
    DadiTexture* back = Checked(0xFFFFFFu, 0x000000u);
    // The slot keeps both textures through the two draws, so the nulls expected later come from
    // the bench flag and not from an empty slot.
    Human.pHumanDynamicTex[0].pfTEX = face;
    Human.pHumanDynamicTex[0].pbTEX = back;
    tDrawableBiped* b = Person(SKATER, 0.0f, 0.0f, &skaterRecord);
    DrawPerson(b, 3);
    EXPECT_EQ(humanMaterials[matFace].m_pTexture, face);
    EXPECT_EQ(humanMaterials[matNumbers].m_pTexture, back);
    b->bIsBenchGuy = 1;
    DrawPerson(b, 3);
    // The materials are shared by everyone drawn, and the first draw left a face and a number in
    // them. They have to be set to null for a bench player; merely skipping the assignment would
    // leave him with the previous skater's.
    EXPECT_EQ(humanMaterials[matFace].m_pTexture, nullptr);
    EXPECT_EQ(humanMaterials[matNumbers].m_pTexture, nullptr);
    // The slot outlives this test, so it must not go on pointing at the test's textures.
    Human.pHumanDynamicTex[0].pfTEX = nullptr;
    Human.pHumanDynamicTex[0].pbTEX = nullptr;
}

TEST_F(RenderBodies, SkatesFromTheRecordClampedToTheTableOrRollerBladesInTheRollerRink)
{
    // The factor runs from 1 to 15, so no colour byte overflows: entry 2 gives 3 and 0x303030,
    // entry 24 gives 10 and 0xA0A0A0. The checks compare texture pointers, not colours.
    for (int n : {2, 24})
        HumanPLAYER.pSKATE_TEXTURES_P[n] = Checked(0x101010u * static_cast<uint32_t>(n % 15 + 1), 0u);
    DadiTexture* const blades = Checked(0x30A030u, 0x000000u);
    DadiTexture* const savedBlades = rollerbladeTEX;
    rollerbladeTEX = blades;
    // The record stores a place in this catalogue, and the catalogue entry gives the skate number.
    // Item 0 leads to skate 2; item 1 leads to 30, which is past the table and comes out as entry
    // 24.
    peoplerender::Catalogue catalogue({peoplerender::Item(0, 2), peoplerender::Item(0, 30)});
    struct Case {
        unsigned item;
        unsigned arena;
        DadiTexture* skates;
    };
    // The first and last rows use the same item and differ only in the arena, so the blades in the
    // last row come from the arena overriding the record.
    const Case cases[] = {{0, 0, HumanPLAYER.pSKATE_TEXTURES_P[2]},
                          {1, 0, HumanPLAYER.pSKATE_TEXTURES_P[24]},
                          {0, 83, blades}};
    for (const Case& c : cases) {
        skaterRecord.equipment[3] = static_cast<uint8_t>(c.item);
        frontEnd.mArenaIndex = c.arena;
        DrawPerson(Person(SKATER, 0.0f, 0.0f, &skaterRecord), 3);
        EXPECT_EQ(humanMaterials[matSkates].m_pTexture, c.skates) << "item " << c.item << " arena " << c.arena;
    }
    // The texture pointer is a global that later tests share, so the earlier value is put back.
    rollerbladeTEX = savedBlades;
}

TEST_F(RenderBodies, TheHeadNeedsAResidentFaceAndShowsItsHairOnlyWithoutTheHelmet)
{
    peoplefigure::Head head = peoplefigure::MakeHead();
    // TearDown unhooks the reference head only if its mesh is found in this list.
    meshes.push_back(head.mesh);
    referenceHead.m_PolySkel = head.mesh;
    DadiTexture* face = Checked(0xD0A080u, 0xC09070u);
    tDrawableBiped* helmeted = Person(SKATER, -0.8f, 0.0f, &skaterRecord);
    tDrawableBiped* bareHeaded = Person(SKATER, 0.8f, 0.0f, &skaterRecord);
    LooseProp(bareHeaded, ebp_Helmet, 1.5f, 1.0f);

    Human.pHumanDynamicTex[0].pfTEX = face;
    DrawPerson(helmeted, 3);
    // Two different levels let the loop below check each head against its own person. Level 2 has
    // no body model, yet the head is still recorded at level 2.
    DrawPerson(bareHeaded, 2);
    ASSERT_EQ(Sent(helmeted, false, true), 1);
    ASSERT_EQ(Sent(bareHeaded, false, true), 1);
    for (const peoplerender::SentBody& s : peoplerender::Bodies()) {
        if (!s.draw.head)
            continue;
        EXPECT_EQ(s.draw.mesh, head.mesh);
        EXPECT_EQ(s.hairShown, s.draw.biped == bareHeaded);
        EXPECT_EQ(s.draw.level, s.draw.biped == bareHeaded ? 2 : 3);
    }

    // A face whose texels are not in yet, and a fantasy arena: no head.
    peoplerender::Bodies().clear();
    face->isInCore = 0;
    DrawPerson(helmeted, 3);
    // The face is made resident again before the second draw, so there only the fantasy arena can
    // be keeping the head away.
    face->isInCore = 1;
    g_FantasyHandler.m_bFantasyDescValid = true;
    DrawPerson(helmeted, 3);
    g_FantasyHandler.m_bFantasyDescValid = false;
    EXPECT_EQ(Sent(helmeted, false, true), 0);
    // Both draws still send the body, hence 2; only the head is left out.
    EXPECT_EQ(Sent(helmeted, false), 2);

    Human.pHumanDynamicTex[0].pfTEX = nullptr;
}

TEST_F(RenderBodies, ACoachWearsHisOwnFaceAndTheRefereeKeepsHis)
{
    PolySkel* officialBody = Figure(false);
    // The coach has no model table of his own here: he is drawn with the figure in the referee's
    // slot 0.
    HumanREF.pRefPolySkel[0] = officialBody;
    DadiTexture* const refereeFace = Checked(0xE0B090u, 0xD0A080u);
    DadiTexture* const anyFace = Checked(0x906040u, 0x805030u);
    DadiTexture* const savedDefault = pDefaultFaceTexture;
    // No face pack is open: every face by name is the default face.
    pDefaultFaceTexture = anyFace;
    HumanREF.pFACE_TEX_R = refereeFace;
    tDrawableBiped* coach = Person(COACH, 3.0f, 2.0f);
    coach->nTeamType = 1;
    // With no slot selected, drawCoach has to find the face without one.
    Human.pCrtDynamicTex = nullptr;
    Human.drawCoach(coach, 3);
    // Put back before the first ASSERT, which leaves the function on failure and would otherwise
    // keep this test's texture as the default.
    pDefaultFaceTexture = savedDefault;
    ASSERT_EQ(Sent(coach, false), 1);
    const peoplerender::SentBody* body = Body(coach, false);
    EXPECT_EQ(body->draw.mesh, officialBody);
    EXPECT_EQ(body->draw.level, 3);
    EXPECT_EQ(body->face, anyFace);
    EXPECT_TRUE(body->handsShown);
    // The referee's face pointer must come out of the coach's draw unchanged, or the next referee
    // would wear the coach's face.
    EXPECT_EQ(HumanREF.pFACE_TEX_R, refereeFace);
}

// A whole frame as the tasks run it: the referee needs no texture slot, so
// he is drawn through Draw alone, and reaches the screen.
TEST_F(RenderBodies, AFrameThroughDrawReachesTheScreenOnceTheAssetsAreIn)
{
    PolySkel* refBody = Figure(false);
    HumanREF.pRefPolySkel[0] = refBody;
    HumanREF.pJERSEY_TEX_R = Checked(0x202020u, 0xF0F0F0u);
    HumanPLAYER.pSKATE_TEXTURES_P[0] = Checked(0x101010u, 0x303030u);
    tDrawableBiped* referee = Person(REFEREE, 0.0f, 0.0f);

    // The pass without assets has the same referee, textures and calls as the other, so its empty
    // picture is due to bHumansInitialized alone.
    for (bool ready : {false, true}) {
        peoplerender::Bodies().clear();
        bHumansInitialized = ready;
        gPrimitivesSeen = gPrimitivesWithFba = 0;
        gsSetPrimitiveObserver(SeePrimitive);
        // DrawStart has to come before the queueing because it empties the queue of the frame
        // before.
        Human.DrawStart();
        Human.QueueForDrawing(referee);
        Human.Draw();
        Human.DrawEnd();
        const GoldenPicture p = peoplefigure::FinishPeopleFrame();
        // The observer stays in place until the picture is finished, so primitives handled that
        // late are counted too.
        gsSetPrimitiveObserver(nullptr);
        // The people are drawn with the frame-buffer alpha set (all but the
        // screen's clearing), and the frame ends with the scene's blending
        // and tests back.
        EXPECT_EQ(gPrimitivesWithFba, ready ? gPrimitivesSeen - 1 : 0);
        EXPECT_EQ(gsRegisters().r[GS_FBA_1], 0u);
        EXPECT_EQ(gsRegisters().r[GS_ALPHA_1], 0x44u);
        EXPECT_EQ(gsRegisters().r[GS_TEST_1], 0x517FBu);
        const int drawn = peoplefigure::CountDrawn(p, 192, 80, 320, 448);
        if (ready) {
            EXPECT_EQ(Sent(referee, false), 1);
            EXPECT_GT(drawn, 2000);
            // The figure stands at the origin and must show in the first region, while the strip
            // at the left edge stays empty. This catches triangles stretched or thrown across the
            // screen.
            EXPECT_EQ(peoplefigure::CountDrawn(p, 0, 0, 128, 448), 0);
        } else {
            EXPECT_EQ(Sent(referee, false), 0);
            EXPECT_EQ(drawn, 0);
        }
        EXPECT_EQ(num2draw, 0);
    }
}

} // namespace
