// The per-player texture slots, the jersey-back list and the team set-up
// and set-down of the people renderer.
#include <gtest/gtest.h>

#include "Global/src/db/DBPlayers.h"
#include "Global/src/db/DBRosters.h"
#include "Global/src/gRender/DrawableBiped.h"
#include "Global/src/human/FaceLoaders.h"
#include "Global/src/jerseys/JerseyLoader.h"
#include "psx2/dadi/inc/PolySkel.h"
#include "psx2/src/humanPSX/HumanHelper.h"
#include "psx2/src/render/VUdb.h"
#include "psx2/src/stadium/Stadium.h"
#include "tests/psx2/humanPSX/assets_fixture.h"

namespace {

using assetstest::AssetsTest;
using assetstest::IndexedTexture;

// Sets what the slot code works from: the side and roster number choose the slot, the uid tells
// whether the biped's look has changed, and the player record supplies the face. Without a player,
// no face is asked for by the caller.
void Place(tDrawableBiped& biped, int side, int roster, uint32_t uid, tFEPlayer* player = nullptr)
{
    biped.nTeamType = side;
    biped.nRosterNumber = static_cast<int16_t>(roster);
    biped.nDrawableUID.uValue = uid;
    biped.pRosterEntry = player;
}

// A texture may point at itself here, and that counts as having no companion.
bool HasCompanion(const DadiTexture* t)
{
    return t->PseudoMipMap != nullptr && t->PseudoMipMap != t;
}

// Filling a slot and finding it again have to agree on the number, so each case does both with the
// same biped.
TEST_F(AssetsTest, SlotNumberIsTheRosterSlotOnTheSidesTwentyThree)
{
    // Side 1 starts at slot 23, so 1/5 is 23 + 5 = 28 and 1/22 is 45, the last slot. A roster
    // number past 22 wraps within its side: 0/23 gives 0, and 1/30 gives 23 + 7 = 30.
    const struct {
        int side, roster, slot;
    } cases[] = {
        {1, 5, 28}, {0, 5, 5}, {0, 0, 0}, {0, 22, 22}, {1, 0, 23}, {1, 22, 45}, {0, 23, 0}, {1, 30, 30},
    };
    for (const auto& c : cases) {
        tDrawableBiped biped(SKATER);
        // The uid is made from the expected slot number, so a biped written to a different slot
        // shows up in the uid check as well.
        Place(biped, c.side, c.roster, 0x1000u + c.slot);
        Human.FirstResolveDynamicTex(&biped);
        const cDynamicTex& slot = Human.pHumanDynamicTex[c.slot];
        EXPECT_EQ(slot.bfID, c.slot) << c.side << "/" << c.roster;
        EXPECT_EQ(slot.nDrawableUID, 0x1000u + c.slot);
        EXPECT_EQ(Human.ResolveCrtDynamicTex(&biped), &slot) << c.side << "/" << c.roster;
    }
}

// Leaves out FirstResolveDynamicTex on purpose: the resolve has to notice the free slot and fill
// it itself. Side 1 and roster 1 give slot 23 + 1 = 24.
TEST_F(AssetsTest, ResolvingAnUnseenBipedFillsItsSlotFirst)
{
    tDrawableBiped goalie(GOALIE);
    Place(goalie, 1, 1, 77);
    ASSERT_EQ(Human.pHumanDynamicTex[24].bfID, cDynamicTex::FREE);
    cDynamicTex* slot = Human.ResolveCrtDynamicTex(&goalie);
    ASSERT_EQ(slot, &Human.pHumanDynamicTex[24]);
    EXPECT_EQ(slot->bfID, 24);
    EXPECT_EQ(slot->nDrawableUID, 77u);
    // A null biped has no slot, and the answer is null.
    EXPECT_EQ(Human.ResolveCrtDynamicTex(nullptr), nullptr);
}

// Adds real faces to the fixture: the test disc with the start-up load done, the face texture
// loader opened on its pack, and the player and roster databases that supply records with face
// ids.
class FaceSlotTest : public AssetsTest {
protected:
    void SetUp() override
    {
        AssetsTest::SetUp();
        UseTestDisc();
        ASSERT_TRUE(RunStartUpLoad());
        ASSERT_TRUE(faceTextureLoader.Init(kFaceTexturePack, 23));
        faceTextureLoader.DefaultHashValue = JerseyLoader::GetHash("default");
        players = new cDBPlayers("fe\\players.db");
        // The rosters are built on the player database, so the players have to exist first.
        rosters = new cDBRosters("fe\\rosters.db", players);
    }
    void TearDown() override
    {
        // Deleted in the reverse of the order they were made, since the rosters were given the
        // players. The base tear-down comes last because it closes the face loader and deletes the
        // managers.
        delete rosters;
        delete players;
        AssetsTest::TearDown();
    }
    // Goes from a team's roster slot to the player's record in two steps: the roster gives the
    // entry for the slot, and the player database turns that into a record. The tests assert that
    // the result is not null before they use it.
    tFEPlayer* RosterPlayer(unsigned team, int slot)
    {
        return players->GetPlayer(rosters->GetRoster(team)->players[slot]);
    }
    // Resolves until the slot's face is the player's own item (bounded).
    cDynamicTex* ResolveUntilFace(tDrawableBiped& biped)
    {
        // The default face in the slot is taken as the sign that the item is still loading. Each
        // pass services the file system and resolves again, because it is the resolve that puts an
        // arrived face into the slot. After 1000 passes the default face may still be there, so
        // callers check for it.
        cDynamicTex* slot = Human.ResolveCrtDynamicTex(&biped);
        for (int i = 0; i < 1000 && slot != nullptr && slot->pfTEX == pDefaultFaceTexture; ++i) {
            bServiceFileSystem();
            slot = Human.ResolveCrtDynamicTex(&biped);
        }
        return slot;
    }

    cDBPlayers* players = nullptr;
    cDBRosters* rosters = nullptr;
};

// A face that is still loading shows the default face; a biped whose look
// changed gets the new player's face.
TEST_F(FaceSlotTest, ANewLookLoadsTheNewFace)
{
    tFEPlayer* first = RosterPlayer(0, 3);
    tFEPlayer* second = RosterPlayer(4, 3);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // With equal face ids the second look would bring the same face, and the test could not tell a
    // reload from a slot left alone.
    ASSERT_NE(first->faceID, second->faceID);

    tDrawableBiped biped(SKATER);
    Place(biped, 1, 5, 100, first);
    Human.FirstResolveDynamicTex(&biped);
    // Nothing has serviced the file system since the request, so the item cannot be in yet.
    EXPECT_EQ(Human.pHumanDynamicTex[28].pfTEX, pDefaultFaceTexture);

    cDynamicTex* slot = ResolveUntilFace(biped);
    ASSERT_EQ(slot, &Human.pHumanDynamicTex[28]);
    DadiTexture* firstFace = slot->pfTEX;
    ASSERT_NE(firstFace, pDefaultFaceTexture);
    // Asking the loader for the same item again gives the very texture that the slot holds, which
    // ties the slot to this player's face.
    EXPECT_EQ(firstFace, faceTextureLoader.LoadItem(first, first->faceID, 0, false));

    // The side and roster stay the same, so the slot is still 28. The uid going from 100 to 200 is
    // what tells the resolve that the look has changed.
    Place(biped, 1, 5, 200, second);
    slot = ResolveUntilFace(biped);
    ASSERT_EQ(slot, &Human.pHumanDynamicTex[28]);
    EXPECT_EQ(slot->nDrawableUID, 200u);
    EXPECT_NE(slot->pfTEX, pDefaultFaceTexture);
    EXPECT_EQ(slot->pfTEX, faceTextureLoader.LoadItem(second, second->faceID, 0, false));
    EXPECT_NE(slot->pfTEX->ID, firstFace->ID);
}

TEST_F(AssetsTest, WithoutFaceItemsEveryoneShowsTheDefaultFace)
{
    DadiTexture* fallback = Owned(IndexedTexture(16, 16, 3));
    // The start-up load is not run in this test, so the default face is put in by hand.
    pDefaultFaceTexture = fallback;
    tFEPlayer record{};
    // The face loader has not been opened here, so no item can answer to this id and the fallback
    // has to stay.
    record.faceID = 1234;
    tDrawableBiped biped(SKATER);
    Place(biped, 0, 2, 5, &record);
    EXPECT_EQ(Human.ResolveCrtDynamicTex(&biped)->pfTEX, fallback);
}

TEST_F(AssetsTest, InvalidatingASideLeavesTheOtherSidesSlots)
{
    DadiTexture* face = Owned(IndexedTexture(16, 16, 4));
    // Side 0 owns slots 0 to 22 and side 1 slots 23 to 45, while -1 stands for both. Other values,
    // such as 2 and -2, touch nothing; their range of 1 to 0 makes the test below false for every
    // slot.
    const struct {
        int side;
        int first, last;  // the slots invalidated; first > last for none
    } cases[] = {{0, 0, 22}, {1, 23, 45}, {-1, 0, 45}, {2, 1, 0}, {-2, 1, 0}};
    for (const auto& c : cases) {
        // All the slots are filled again for each case, because the case before has emptied some
        // of them.
        for (int s = 0; s < tHumanPSX::NUM_DYNAMIC_TEX; ++s) {
            Human.pHumanDynamicTex[s].bfID = s;
            Human.pHumanDynamicTex[s].nDrawableUID = 500u + s;
            Human.pHumanDynamicTex[s].pfTEX = face;
        }
        Human.InvalidatePlayerTextures(c.side);
        for (int s = 0; s < tHumanPSX::NUM_DYNAMIC_TEX; ++s) {
            const cDynamicTex& slot = Human.pHumanDynamicTex[s];
            const bool invalid = s >= c.first && s <= c.last;
            EXPECT_EQ(slot.nDrawableUID, invalid ? cDynamicTex::NO_UID : 500u + s) << "side " << c.side << " slot " << s;
            EXPECT_EQ(slot.pfTEX, invalid ? nullptr : face) << "side " << c.side << " slot " << s;
            // Only the uid and the face are dropped; the slot keeps its number.
            EXPECT_EQ(slot.bfID, s);
        }
    }
}

// A companion joins the list once; recording it again gives it the new
// player; with all thirty entries used a new companion is removed at once.
TEST_F(AssetsTest, JerseyBackListRecordsCompanionsAndRemovesWhatItCannotHold)
{
    // One more than the list can hold, so that the last one meets a full list.
    DadiTexture* backs[NUM_JBACK_MIPMAPS + 1];
    DadiTexture* companions[NUM_JBACK_MIPMAPS + 1];
    for (int i = 0; i <= NUM_JBACK_MIPMAPS; ++i) {
        backs[i] = Owned(IndexedTexture(16, 16, 10 + i));
        companions[i] = tTextureManager::MakeMipMapTexture(backs[i], 2, true);
        ASSERT_NE(companions[i], nullptr);
    }

    Human.addtojbacks(companions[0], 7);
    EXPECT_EQ(jbackmipmaps[0], companions[0]);
    EXPECT_EQ(jbackroster[0], 7);
    Human.addtojbacks(companions[0], 9);
    EXPECT_EQ(jbackroster[0], 9);
    EXPECT_EQ(jbackmipmaps[1], nullptr);
    // A null companion is ignored and uses up no entry.
    Human.addtojbacks(nullptr, 3);
    EXPECT_EQ(jbackmipmaps[1], nullptr);

    // Entry i gets roster 100 + i, so an entry that was moved or overwritten can be told by its
    // number.
    for (int i = 1; i < NUM_JBACK_MIPMAPS; ++i)
        Human.addtojbacks(companions[i], 100 + i);
    for (int i = 1; i < NUM_JBACK_MIPMAPS; ++i) {
        EXPECT_EQ(jbackmipmaps[i], companions[i]);
        EXPECT_EQ(jbackroster[i], 100 + i);
    }

    Human.addtojbacks(companions[NUM_JBACK_MIPMAPS], 200);
    // The set-down releases the companions that the list holds. One that found no room has to be
    // removed from its texture right away.
    EXPECT_FALSE(HasCompanion(backs[NUM_JBACK_MIPMAPS]));
    for (int i = 0; i < NUM_JBACK_MIPMAPS; ++i)
        EXPECT_NE(jbackroster[i], 200);
    // A companion already held is still recorded with a full list.
    Human.addtojbacks(companions[4], 300);
    EXPECT_EQ(jbackroster[4], 300);
    EXPECT_TRUE(HasCompanion(backs[4]));

    Human.SetdownTeams();
    // The set-down empties the entries and also removes the companions from their textures. The
    // one past the end of the list was already removed above.
    for (int i = 0; i < NUM_JBACK_MIPMAPS; ++i) {
        EXPECT_EQ(jbackmipmaps[i], nullptr);
        EXPECT_EQ(jbackroster[i], -1);
        EXPECT_FALSE(HasCompanion(backs[i])) << i;
    }
}

// The set-up saves the bodies and keeps low-resolution companions of the
// equipment textures resident; the set-down puts everything back.
TEST_F(AssetsTest, SetupAndSetdownRestoreBodiesAndReleaseCompanions)
{
    PolySkel full, medium, replacement;
    PolySkel goalie;
    HumanPLAYER.pPlayerPolySkel[3] = &full;
    HumanPLAYER.pPlayerPolySkel[2] = &medium;
    HumanGOALIE.pGoaliePolySkel[3] = &goalie;

    cHumanPlayer& p = HumanPLAYER;
    DadiTexture* helmet = Owned(IndexedTexture(32, 32, 1));
    // Two entries share one texture, as in the real helmet table, so the set-up meets the same
    // source twice. It is listed once in the sources.
    p.pHELMET_TEXTURES_P[0] = p.pHELMET_TEXTURES_P[1] = helmet;
    DadiTexture** const tables[] = {p.pSKATE_TEXTURES_P, p.pSTICK_TEXTURES_P, p.pVISOR_TEXTURES_P};
    std::vector<DadiTexture*> sources = {helmet};
    uint32_t seed = 2;
    // Fills entries 0 to 3 of three tables; with the helmet that makes 13 sources, from seeds 1 to
    // 13.
    for (DadiTexture** table : tables)
        for (int i = 0; i < 4; ++i) {
            DadiTexture* t = Owned(IndexedTexture(32, 32, seed++));
            table[i] = t;
            sources.push_back(t);
        }
    // Entries past the first four get no companion.
    DadiTexture* fifthSkate = Owned(IndexedTexture(32, 32, 99));
    p.pSKATE_TEXTURES_P[4] = fifthSkate;

    tDrawableBiped biped(SKATER);
    Place(biped, 1, 2, 42);
    Human.QueueForDrawing(&biped);
    // Cleared, and a biped queued just before, so that the true flag and the empty draw list seen
    // below can only come from the set-up.
    bHumansInitialized = false;

    Human.SetupTeams(&biped);
    // Side 1 and roster 2 give slot 23 + 2 = 25.
    EXPECT_EQ(Human.pHumanDynamicTex[25].bfID, 25);
    EXPECT_EQ(num2draw, 0);
    EXPECT_TRUE(bHumansInitialized);
    EXPECT_EQ(HumanPLAYER.pOriginalPolySkel[3], &full);
    EXPECT_EQ(HumanPLAYER.pOriginalPolySkel[2], &medium);
    EXPECT_EQ(HumanGOALIE.pOriginalPolySkel[3], &goalie);
    for (DadiTexture* t : sources) {
        ASSERT_TRUE(HasCompanion(t));
        EXPECT_TRUE(t->PseudoMipMap->isSemiPerm);
        // The sources are 32 wide, so each companion has to be 16.
        EXPECT_EQ(t->PseudoMipMap->data.width, t->data.width / 2);
    }
    EXPECT_FALSE(HasCompanion(fifthSkate));

    // A fantasy arena would put its own bodies in the slots.
    HumanPLAYER.pPlayerPolySkel[3] = &replacement;
    HumanGOALIE.pGoaliePolySkel[3] = &replacement;
    // Given a value so that the set-down can be seen to clear it.
    refBip = &biped;
    Human.SetdownTeams();
    EXPECT_EQ(HumanPLAYER.pPlayerPolySkel[3], &full);
    EXPECT_EQ(HumanPLAYER.pPlayerPolySkel[2], &medium);
    EXPECT_EQ(HumanGOALIE.pGoaliePolySkel[3], &goalie);
    EXPECT_EQ(refBip, nullptr);
    for (DadiTexture* t : sources)
        EXPECT_FALSE(HasCompanion(t));

    // A second match does it all again.
    Human.SetupTeams(nullptr);
    // The set-up was given no biped this time; the companions are made all the same.
    for (DadiTexture* t : sources)
        EXPECT_TRUE(HasCompanion(t));
    Human.SetdownTeams();
    for (DadiTexture* t : sources)
        EXPECT_FALSE(HasCompanion(t));

    // The bodies are locals of this test, so the holders must let go of them before it returns.
    HumanPLAYER = cHumanPlayer();
    HumanGOALIE = cHumanGoalie();
}

// The play initializer's end reaches the set-up through the arena's
// handler; the front end's player textures go with their inventory.
TEST_F(AssetsTest, ArenaHandlerSetsTheTeamsUpWhenThePlayInitializerEnds)
{
    UseTestDisc();
    ASSERT_TRUE(RunStartUpLoad());
    ASSERT_NE(theInventory.FindInventory("equipFE"), nullptr);
    PolySkel* body = HumanPLAYER.pPlayerPolySkel[3];
    ASSERT_NE(body, nullptr);

    // An event of another type goes through the same handler first and must leave the saved bodies
    // empty.
    tEvent other;
    other.m_type = ET_ENTER_ARENA;
    RunStadiumEvents(&other);
    EXPECT_EQ(HumanPLAYER.pOriginalPolySkel[3], nullptr);

    tEvent event;
    event.m_type = ET_EXIT_PLAY_INITIALIZER;
    RunStadiumEvents(&event);
    EXPECT_EQ(HumanPLAYER.pOriginalPolySkel[3], body);
    // The set-up flushes this group, so every pointer into it has to become null too: the shirt,
    // the arms and the whole shoulder table.
    EXPECT_EQ(theInventory.FindInventory("equipFE"), nullptr);
    EXPECT_EQ(HumanPLAYER.pSHIRT_TEX_P, nullptr);
    EXPECT_EQ(HumanPLAYER.pARMS_TEX_P, nullptr);
    for (DadiTexture* t : HumanPLAYER.pSHOULD_TEXTURES_P)
        EXPECT_EQ(t, nullptr);
    Human.SetdownTeams();
    EXPECT_EQ(HumanPLAYER.pPlayerPolySkel[3], body);
}

// Only the deletion of this frame's home or away jersey lets its companion
// leave video memory.
TEST_F(AssetsTest, JerseyDeletionReleasesOnlyThatJerseysCompanion)
{
    DadiTexture* home = Owned(IndexedTexture(32, 32, 5));
    DadiTexture* stranger = Owned(IndexedTexture(32, 32, 6));
    DadiTexture* homeLow = tTextureManager::MakeMipMapTexture(home, 1, false);
    DadiTexture* strangerLow = tTextureManager::MakeMipMapTexture(stranger, 1, false);
    ASSERT_NE(homeLow, nullptr);
    ASSERT_NE(strangerLow, nullptr);
    // Only this makes the texture the home jersey; the other one stays unknown to the player
    // holder.
    HumanPLAYER.pHomeTexture = home;

    // The first case meets all the conditions. Each of the others breaks just one: the action, the
    // buffer type, then the texture.
    const struct {
        BufferType type;
        DadiTexture* texture;
        JerseyAction action;
        bool released;
    } cases[] = {
        {bt_PlayerJersey, home, Action_BeforeDeletion, true},
        {bt_PlayerJersey, home, Action_Loaded, false},
        {bt_Helmet, home, Action_BeforeDeletion, false},
        {bt_PlayerJersey, stranger, Action_BeforeDeletion, false},
    };
    for (const auto& c : cases) {
        // Set again for every case, since a release clears the mark and would otherwise carry over
        // to the next.
        homeLow->isSemiPerm = 1;
        strangerLow->isSemiPerm = 1;
        TextureBuffer buffer;
        buffer.Type = c.type;
        buffer.pTexture = c.texture;
        tHumanPSX::SetDownTeamsCLEANUP(&buffer, c.action);
        EXPECT_EQ(homeLow->isSemiPerm, c.released ? 0u : 1u) << c.type << " " << c.action;
        EXPECT_EQ(strangerLow->isSemiPerm, 1u);
    }
    // A null buffer has to be accepted without being read.
    tHumanPSX::SetDownTeamsCLEANUP(nullptr, Action_BeforeDeletion);
    HumanPLAYER.pHomeTexture = nullptr;
}

// The match's coaches are picked, and the referee's and coaches' records
// named for their face items; the tear-down lets the coaches go.
TEST_F(AssetsTest, GameElementsNameTheRefereeAndTheCoaches)
{
    UseTestDisc();
    ASSERT_TRUE(RunStartUpLoad());
    tHumanPSX::InitializeGameElements();
    EXPECT_EQ(HumanRefRecord.uid, 65535);
    EXPECT_STREQ(HumanRefRecord.lastName, "ref");
    EXPECT_STREQ(HumanRefRecord.firstName, "ref");
    // The record hashes like the text "ref_ref", its two names joined by an underscore, and that
    // is how it leads to a face item.
    EXPECT_EQ(JerseyLoader::GetHash(&HumanRefRecord), JerseyLoader::GetHash("ref_ref"));
    for (int side = 0; side < 2; ++side) {
        // Side 0 gets 65534 and side 1 gets 65533, so the two coaches and the referee, at 65535,
        // have three different uids.
        EXPECT_EQ(HumanCoachRecord[side].uid, 65534 - side);
        EXPECT_STREQ(HumanCoachRecord[side].firstName, HumanHelper::GetCoachFirstName(side));
        EXPECT_STREQ(HumanCoachRecord[side].lastName, HumanHelper::GetCoachLastName(side));
        EXPECT_EQ(JerseyLoader::GetHash(&HumanCoachRecord[side]), JerseyLoader::GetHash(HumanHelper::GetCoachName(side)));
        EXPECT_NE(HumanHelper::GetCoachTexture(side), nullptr);
    }
    // The two sides must not end up with the same coach.
    EXPECT_STRNE(HumanHelper::GetCoachName(0), HumanHelper::GetCoachName(1));
    tHumanPSX::DestroyGameElements();
    EXPECT_EQ(theInventory.FindInventory("cchinv"), nullptr);
    // Once the group is gone the lookup has to answer null instead of handing out a texture from
    // it.
    EXPECT_EQ(HumanHelper::GetCoachTexture(0), nullptr);
    EXPECT_EQ(HumanHelper::GetCoachTexture(1), nullptr);
}

} // namespace
