// The people renderer's start-up load: the files it asks for, what it binds
// once they are in, and a start-up that goes on when files are missing.
#include <gtest/gtest.h>

#include <string>

#include "Global/src/jerseys/JerseyLoader.h"
#include "bWare/inc/bPrintf.h"
#include "psx2/dadi/inc/DadiRigidModel.h"
#include "psx2/dadi/inc/DadiTreeES.h"
#include "psx2/dadi/inc/PolySkel.h"
#include "tests/psx2/humanPSX/assets_fixture.h"

namespace {

using assetstest::AssetsTest;

// Gives null when no group of that name is present, which is also how a test sees that a flush
// took the group away.
Inventory* Group(const char* name)
{
    return theInventory.FindInventory(name);
}

// A missing group and a missing texture both give null, so comparing the result with a bound
// pointer proves something only when that pointer is also known to be non-null.
DadiTexture* InGroup(const char* group, const char* name)
{
    Inventory* g = Group(group);
    return g != nullptr ? g->FindTexture(name) : nullptr;
}

// Looks through the events that are posted but not yet sent. The walk ends at EndOfList(), not at
// null.
bool Posted(tEventType type)
{
    bTList<tEvent>& list = tEventManager::PostedEventList;
    for (tEvent* e = list.GetHead(); e != list.EndOfList(); e = e->GetNext())
        if (e->m_type == type)
            return true;
    return false;
}

// Counts by walking the group's own list. A missing group counts as 0, so a caller has to see more
// than 0 before it uses the number as a baseline.
int TextureCount(const char* group)
{
    Inventory* g = Group(group);
    int n = 0;
    if (g != nullptr)
        for (const DadiTexture* t = g->textures.GetFirst(); t != nullptr; t = g->textures.GetNextOf(t))
            ++n;
    return n;
}

TEST_F(AssetsTest, StartUpLoadOnTheTestDiscBindsBodiesRefereeFlagsAndSlots)
{
    UseTestDisc();
    ASSERT_TRUE(RunStartUpLoad());
    EXPECT_EQ(Human.numFileRequests, 0u);
    EXPECT_FALSE(Human.FileLoadStatus());

    // The animation layer takes its trees from these two groups.
    ASSERT_NE(Group("player"), nullptr);
    // Both groups are asserted because the next lines call through the pointers.
    ASSERT_NE(Group("goalie"), nullptr);
    EXPECT_NE(Group("player")->FindTree("player"), nullptr);
    EXPECT_NE(Group("goalie")->FindTree("Player"), nullptr);

    // Every group here holds its body under the same name, "player", so it is the group that tells
    // one level from another.
    const struct {
        PolySkel* slot;
        const char* group;
    } bodies[] = {
        {HumanPLAYER.pPlayerPolySkel[3], "player"},
        {HumanPLAYER.pPlayerPolySkel[2], "player_m"},
        {HumanPLAYER.pPlayerPolySkel[1], "player_low"},
        {HumanGOALIE.pGoaliePolySkel[3], "goalie"},
    };
    for (const auto& b : bodies) {
        ASSERT_NE(b.slot, nullptr) << b.group;
        EXPECT_EQ(b.slot, tHumanPSX::GetGeoObject(Group(b.group), "player", 0)) << b.group;
        EXPECT_TRUE(b.slot->converted) << b.group;
    }
    // With one name shared by all the groups, this catches two levels being bound to the same
    // body.
    EXPECT_NE(HumanPLAYER.pPlayerPolySkel[3], HumanPLAYER.pPlayerPolySkel[2]);
    EXPECT_EQ(HumanPLAYER.pPlayerPolySkel[0], nullptr);
    EXPECT_EQ(HumanPLAYER.pPlayerPolySkel[4], nullptr);
    // The player's entry was just found null, so this says that the goalie's entry is null as
    // well.
    EXPECT_EQ(HumanGOALIE.pGoaliePolySkel[4], HumanPLAYER.pPlayerPolySkel[4]);

    EXPECT_TRUE(tHumanPSX::bHumanREFLOADED);
    EXPECT_TRUE(Posted(ET_REFEREE_LOAD_COMPLETE));
    EXPECT_TRUE(bHumansInitialized);
    // The load leaves this callback installed; through it the deletion of a jersey lets go of that
    // jersey's companion.
    EXPECT_EQ(jerseyLoader.Callback, &tHumanPSX::SetDownTeamsCLEANUP);

    ASSERT_NE(pDefaultFaceTexture, nullptr);
    EXPECT_EQ(pDefaultFaceTexture, InGroup("textures", "DefaultFace"));
    ASSERT_NE(pTexLowResFace, nullptr);
    EXPECT_EQ(pTexLowResFace, tTextureManager::GetTexture("facelowres"));

    // The names carry no padding: slot 7 is "FakeBack7.tga" and slot 45 is "FakeBack45.tga". FREE
    // and NO_UID together mark a slot that no biped has claimed yet.
    for (int s = 0; s < tHumanPSX::NUM_DYNAMIC_TEX; ++s) {
        char name[32];
        bSNPrintf(name, sizeof name, "FakeBack%d.tga", s);
        EXPECT_STREQ(Human.pHumanDynamicTex[s].bName, name);
        EXPECT_EQ(Human.pHumanDynamicTex[s].bfID, cDynamicTex::FREE);
        EXPECT_EQ(Human.pHumanDynamicTex[s].nDrawableUID, cDynamicTex::NO_UID);
    }
}

// Every entry of the model and texture tables, found by its name where the
// tables say to look.
TEST_F(AssetsTest, StartUpLoadOnTheTestDiscFillsEveryEquipmentTable)
{
    UseTestDisc();
    ASSERT_TRUE(RunStartUpLoad());

    struct Entry {
        DadiTexture* bound;
        const char* group;  // null: looked up globally
        // Held as a string of its own, because the names below are built in one buffer that the
        // next pass overwrites.
        std::string name;
    };
    // The bound pointers are copied at this point, so the list has to be built after the load has
    // finished.
    std::vector<Entry> entries = {
        {HumanPLAYER.pTEETH_TEX_P, nullptr, "tooth"},
        {HumanPLAYER.pMOUTH_TEX_P, nullptr, "mouth"},
        {HumanPLAYER.pSHIRT_TEX_P, "equipFE", "shirt"},
        {HumanPLAYER.pARMS_TEX_P, "equipFE", "arm"},
        {HumanREF.pFACE_TEX_R, "reftex", "ref"},
        {HumanREF.pJERSEY_TEX_R, "reftex", "referee00"},
        {rollerbladeTEX, nullptr, "rollblad"},
    };
    char name[16];
    for (int i = 0; i < 25; ++i) {
        // The 25 entries are five sets of five: i = 7 gives 7 / 5 = 1 and 7 % 5 = 2, so "sp01_2"
        // here and "sk01_2" below.
        bSNPrintf(name, sizeof name, "sp%02d_%d", i / 5, i % 5);
        entries.push_back({HumanPLAYER.pSHOULD_TEXTURES_P[i], "equipFE", name});
        bSNPrintf(name, sizeof name, "sk%02d_%d", i / 5, i % 5);
        entries.push_back({HumanPLAYER.pSKATE_TEXTURES_P[i], "equip", name});
    }
    // Written out because the index does not give the name: he00_0 also stands where he00_1 would
    // be, and the he03 and he04 sets have gaps. Entry 15 is he03_3, for example.
    const char* const helmets[20] = {"he00_0", "he00_0", "he00_2", "he00_3", "he00_4", "he01_0", "he01_1",
                                     "he01_2", "he01_3", "he01_4", "he02_0", "he02_1", "he02_2", "he02_3",
                                     "he02_4", "he03_3", "he03_4", "he04_2", "he04_3", "he04_4"};
    for (int i = 0; i < 20; ++i)
        entries.push_back({HumanPLAYER.pHELMET_TEXTURES_P[i], "equip", helmets[i]});
    const char* const visors[4] = {"visor", "visor2", "visor3", "visor4"};
    for (int i = 0; i < 4; ++i)
        entries.push_back({HumanPLAYER.pVISOR_TEXTURES_P[i], nullptr, visors[i]});
    // Each pass fills two entries nine apart: i = 2 checks entry 2 against "st02_0" and entry 11
    // against "st02_0m".
    for (int i = 0; i < 9; ++i) {
        bSNPrintf(name, sizeof name, "st%02d_0", i);
        entries.push_back({HumanPLAYER.pSTICK_TEXTURES_P[i], nullptr, name});
        bSNPrintf(name, sizeof name, "st%02d_0m", i);
        entries.push_back({HumanPLAYER.pSTICK_TEXTURES_P[9 + i], nullptr, name});
    }
    // gl02_0 and gl02_4 are not in the table, which makes 23 entries instead of 25 and moves the
    // later ones up: entry 10 is gl02_1 and entry 13 is gl03_0.
    const char* const gloves[23] = {"gl00_0", "gl00_1", "gl00_2", "gl00_3", "gl00_4", "gl01_0", "gl01_1", "gl01_2",
                                    "gl01_3", "gl01_4", "gl02_1", "gl02_2", "gl02_3", "gl03_0", "gl03_1", "gl03_2",
                                    "gl03_3", "gl03_4", "gl04_0", "gl04_1", "gl04_2", "gl04_3", "gl04_4"};
    for (int i = 0; i < 23; ++i)
        entries.push_back({HumanPLAYER.pGLOVE_TEXTURES_P[i], "equip", gloves[i]});

    for (const Entry& e : entries) {
        DadiTexture* expected = e.group ? InGroup(e.group, e.name.c_str()) : tTextureManager::GetTexture(e.name.c_str());
        // Checked apart from the comparison, because a texture that was neither bound nor found
        // would compare equal as null.
        EXPECT_NE(e.bound, nullptr) << e.name;
        EXPECT_EQ(e.bound, expected) << e.name;
    }
    // The two tables that repeat an entry keep the repeat.
    EXPECT_EQ(HumanPLAYER.pHELMET_TEXTURES_P[0], HumanPLAYER.pHELMET_TEXTURES_P[1]);

    // The textures in use start at entry 0.
    EXPECT_EQ(HumanPLAYER.pHELMET_TEX_P, HumanPLAYER.pHELMET_TEXTURES_P[0]);
    EXPECT_EQ(HumanPLAYER.pGLOVE_TEX_P, HumanPLAYER.pGLOVE_TEXTURES_P[0]);
    EXPECT_EQ(HumanPLAYER.pVISOR_TEX_P, HumanPLAYER.pVISOR_TEXTURES_P[0]);
    EXPECT_EQ(HumanPLAYER.pSKATE_TEX_P, HumanPLAYER.pSKATE_TEXTURES_P[0]);
    EXPECT_EQ(HumanPLAYER.pSHOULD_TEX_P, HumanPLAYER.pSHOULD_TEXTURES_P[0]);
    // The goalie has no stick table in this check; his texture is the first entry of the player's.
    EXPECT_EQ(HumanGOALIE.pSTICK0_TEX_G, HumanPLAYER.pSTICK_TEXTURES_P[0]);

    // Rigid models by name, and the skinned gloves and the referee.
    const struct {
        geomSOLID* model;
        const char* name;
    } models[] = {
        {HumanPLAYER.pSTICKS[0], "stick0"}, {HumanPLAYER.pSTICKS[1], "stick1"}, {HumanPLAYER.pSTICKS[2], "stick2"},
        {HumanPLAYER.pSTICKS[3], "stick3"}, {HumanPLAYER.pHELMETS[0], "Helmet0"}, {HumanGOALIE.pSTICKS[0], "Stick"},
        {HumanGOALIE.pGMASKS[0], "helmet2"}, {HumanGOALIE.pGMASKS[1], "helmet1"}, {HumanGOALIE.pGMASKS[2], "helmet3"},
        {helmetLOW_SOLID, "zhel20"}, {HumanPLAYER.pLGLOVE_PROP, "Lglove"}, {HumanPLAYER.pRGLOVE_PROP, "Rglove"},
    };
    for (const auto& m : models) {
        // The mesh name is read on the next line, so a null model has to end the test here.
        ASSERT_NE(m.model, nullptr) << m.name;
        EXPECT_STRCASEEQ(m.model->meshName, m.name);
    }
    EXPECT_EQ(HumanPLAYER.pHELMETS[1], nullptr);
    EXPECT_EQ(HumanPLAYER.pSTICK, HumanPLAYER.pSTICKS[0]);
    EXPECT_EQ(HumanPLAYER.pHELMET, HumanPLAYER.pHELMETS[0]);
    EXPECT_EQ(HumanGOALIE.pSTICK, HumanGOALIE.pSTICKS[0]);
    EXPECT_EQ(HumanGOALIE.pGMASK, HumanGOALIE.pGMASKS[0]);

    ASSERT_NE(HumanPLAYER.pLGLOVES[0], nullptr);
    ASSERT_NE(HumanPLAYER.pRGLOVES[0], nullptr);
    EXPECT_EQ(HumanPLAYER.pLGLOVES[0], tHumanPSX::GetGeoObject(Group("equip"), "gll00_0", 0));
    EXPECT_EQ(HumanPLAYER.pRGLOVES[0], tHumanPSX::GetGeoObject(Group("equip"), "glr00_0", 0));
    EXPECT_TRUE(HumanPLAYER.pLGLOVES[0]->converted);
    EXPECT_EQ(HumanPLAYER.pLGLOVE, HumanPLAYER.pLGLOVES[0]);
    EXPECT_EQ(HumanPLAYER.pRGLOVE, HumanPLAYER.pRGLOVES[0]);

    ASSERT_NE(HumanREF.pRefPolySkel[0], nullptr);
    EXPECT_TRUE(HumanREF.pRefPolySkel[0]->converted);
    // The referee's holder also keeps the two groups themselves, not just what was found in them.
    EXPECT_EQ(HumanREF.pRefGeoInv, Group("refgeo"));
    EXPECT_EQ(HumanREF.pRefTexInv, Group("reftex"));
    EXPECT_EQ(HumanREF.pHead, nullptr);
}

// A disc without the people's files: every load fails, each is counted as
// finished and reported by name, and the start-up goes on with nothing
// bound.
TEST_F(AssetsTest, FailedLoadsCountAsFinishedAndAreReportedByName)
{
    // One unrelated file gives a disc that opens normally but has none of the people's files on
    // it.
    UseDataRootDisc({{"readme.txt", filetest::Pattern(64, 1)}});
    testing::internal::CaptureStderr();
    // The result is kept and asserted only after the capture has ended. An ASSERT returns at once
    // and would leave stderr captured for whatever runs next.
    const bool finished = RunStartUpLoad();
    const std::string warnings = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(finished);
    EXPECT_EQ(Human.numFileRequests, 0u);

    // Goes through the same file table that the load uses, so a file added there is covered here
    // too. The quotes around the name keep a name that is part of a longer one from matching it.
    for (const HumanAssetFile& f : kHumanAssetFiles)
        EXPECT_NE(warnings.find(std::string("\"") + f.file + "\""), std::string::npos) << f.file;

    for (int level = 0; level < tHumanPSX::NUM_LODS; ++level) {
        EXPECT_EQ(HumanPLAYER.pPlayerPolySkel[level], nullptr);
        EXPECT_EQ(HumanGOALIE.pGoaliePolySkel[level], nullptr);
    }
    EXPECT_EQ(HumanREF.pRefPolySkel[0], nullptr);
    EXPECT_EQ(HumanPLAYER.pSTICK, nullptr);
    EXPECT_EQ(HumanPLAYER.pLGLOVE, nullptr);
    EXPECT_EQ(HumanPLAYER.pHELMET_TEXTURES_P[0], nullptr);
    EXPECT_EQ(pDefaultFaceTexture, nullptr);
    // The slots are still made ready.
    EXPECT_STREQ(Human.pHumanDynamicTex[45].bName, "FakeBack45.tga");

    // Leaving the arena asks for the front end's textures again: reported
    // by name, nothing bound.
    testing::internal::CaptureStderr();
    // Called directly instead of through the event, so only the reload itself is under test.
    Human.ReloadFEPlayer();
    const std::string again = testing::internal::GetCapturedStderr();
    EXPECT_NE(again.find("\"player\\equip\\equipTFE.ps2\""), std::string::npos) << again;
    EXPECT_EQ(HumanPLAYER.pSHIRT_TEX_P, nullptr);
    EXPECT_EQ(HumanPLAYER.pSHOULD_TEX_P, nullptr);
}

// Leaving the arena brings the front end's player textures back, once.
TEST_F(AssetsTest, LeavingTheArenaReloadsTheFrontEndTexturesOnce)
{
    UseTestDisc();
    ASSERT_TRUE(RunStartUpLoad());
    // The number of textures after one load, which the rounds below have to come back to exactly.
    const int loaded = TextureCount("equipFE");
    ASSERT_GT(loaded, 0);

    theInventory.FlushInventory("equipFE");
    ASSERT_EQ(Group("equipFE"), nullptr);
    // The first round finds the group flushed and has to load it. The second finds it present and
    // must not load it on top of itself, which would raise the count above the baseline.
    for (int round = 0; round < 2; ++round) {
        pEventManager->MakeEvent(ET_LEAVE_ARENA);
        // The handler runs when the posted events are sent, so the checks have to come after this
        // call.
        tEventManager::SendAllPostedEvents(nullptr, 0.0f, 0.0f);
        EXPECT_EQ(TextureCount("equipFE"), loaded) << "round " << round;
        EXPECT_NE(HumanPLAYER.pSHIRT_TEX_P, nullptr);
        EXPECT_EQ(HumanPLAYER.pSHIRT_TEX_P, InGroup("equipFE", "shirt"));
        EXPECT_EQ(HumanPLAYER.pARMS_TEX_P, InGroup("equipFE", "arm"));
        // Entry 24 is the last of the 25 (24 / 5 = 4, 24 % 5 = 4), so the binding is seen to reach
        // the end of the table.
        EXPECT_EQ(HumanPLAYER.pSHOULD_TEXTURES_P[24], InGroup("equipFE", "sp04_4"));
    }

    // A second start-up registers no second handler: one event, one load.
    Human.BeginFileLoad();
    // Nodes are compared by address with the renderer's own handler, so handlers registered by
    // others do not disturb the count.
    int handlers = 0;
    bTList<tEventHandlerNode>& list = tEventManager::EventHandlerList;
    for (tEventHandlerNode* n = list.GetFirst(); n != nullptr; n = list.GetNextOf(n))
        if (n == Human.humanEventHandler)
            ++handlers;
    EXPECT_EQ(handlers, 1);
}

// The last argument picks among objects of the same name, counted from 0 in load order. An index
// out of range, an unknown name and a null group all give null.
TEST_F(AssetsTest, GeoObjectsAreFoundByNameInAnyCaseAndByOrder)
{
    UseTestDisc();
    ASSERT_EQ(theInventory.LoadFile("player\\player.ppl", "player", 0), 1);
    Inventory* group = Group("player");
    PolySkel* body = tHumanPSX::GetGeoObject(group, "player", 0);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(tHumanPSX::GetGeoObject(group, "PLAYER", 0), body);
    // Index 1 asks for a second "player", and a single copy of the file has only one. The same
    // call succeeds once the file is loaded again below.
    EXPECT_EQ(tHumanPSX::GetGeoObject(group, "player", 1), nullptr);
    EXPECT_EQ(tHumanPSX::GetGeoObject(group, "player", -1), nullptr);
    EXPECT_EQ(tHumanPSX::GetGeoObject(group, "nobody", 0), nullptr);
    EXPECT_EQ(tHumanPSX::GetGeoObject(nullptr, "player", 0), nullptr);

    // A second copy of the file puts a second "player" after the first.
    ASSERT_EQ(theInventory.LoadFile("player\\player.ppl", "player", 0), 1);
    PolySkel* second = tHumanPSX::GetGeoObject(group, "player", 1);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, body);
    // The first copy keeps index 0, so a lookup made before the second load still agrees with one
    // made after it.
    EXPECT_EQ(tHumanPSX::GetGeoObject(group, "player", 0), body);
}

} // namespace
