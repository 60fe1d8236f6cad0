// An arena set up from a small disc of its own and torn down again: the
// strips and their video-memory textures, the stand-in for a missing one,
// the scene animations, the other textures, the crowd, the triggers and
// the camera cubes, and nothing of them left after the tear-down.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Global/src/arenascript/TriggerManager.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/inventory/Inventory.h"
#include "bWare/inc/bFile.h"
#include "bWare/inc/bMemory.h"
#include "host/dma/Dma.h"
#include "host/gs/GsSynthesizer.h"
#include "psx2/dadi/inc/DadiDevice.h"
#include "psx2/dadi/inc/DadiTexture.h"
#include "psx2/src/render/VUdb.h"
#include "psx2/src/stadium/CrowdHandler.h"
#include "psx2/src/stadium/Stadium.h"
#include "psx2/src/stadium/StadiumGeoManager.h"
#include "psx2/src/texture/tTextureManager.h"
#include "tests/common/DisplayListStart.h"
#include "tests/common/TestDiscTree.h"
#include "tests/bWare/FileTestSupport.h"
#include "tests/psx2/stadium/stadsetup_files.h"
#include "tools/mkdisc/ChunkWriter.h"
#include "tools/mkdisc/TextureSamples.h"

namespace {

using namespace stadsetup;

void Texture(ChunkWriter& w, const std::string& name, uint8_t shade)
{
    Bytes pixels(8 * 8 * 4, shade);
    WritePS2Texture(w, name, SampleTextureHeader(PSMCT32, 8, 8), pixels);
}

class StadSetupArena : public ::testing::Test {
protected:
    void SetUp() override
    {
        gsReset();
        manager = new tTextureManager;
        StartBuildingDisplayLists();
        pFEManager = &frontEnd;
        frontEnd.mFEArea = eFE_SEASON;

        StripFile strips;
        strips.names = {"boards", "anim12wave01", "anim_flag01", "lost_texture"};
        FileVertex v;
        for (uint32_t m = 0; m < 4; ++m) {
            strips.Material(m);
            strips.Strip(m == 3 ? 0x1 : 0, 3, {v, v, v});
        }
        strips.End();
        strips.Flares(1);
        strips.Triggers(2);
        const FileBytes bin = strips.Bytes();
        folder.Write("KREXPRO/stadii/rink.bin", Bytes(bin.begin(), bin.end()));

        ChunkWriter w;
        Texture(w, "boards", 10);
        for (int k = 1; k <= 5; ++k)
            Texture(w, "anim12wave0" + std::to_string(k), static_cast<uint8_t>(20 + k));
        Texture(w, "anim_flag01", 30);
        Texture(w, "scoreboard", 40);
        Texture(w, "net", 50);
        folder.Write("KREXPRO/stadii/rink.ps2", w.Finish());

        StartOnDiscFolder(folder.path.c_str());
        if (theInventory.loadCallbackList.IsEmpty())
            theInventory.InstallStandardLoadHandlers();
        freeBlocks = manager->FreeBlocks();
    }
    void TearDown() override
    {
        pFEManager = nullptr;
        ParallelRenderOff();
        loadingBarON = 0;
        // The tear-down's loading animation may hold textures of the
        // inventories in video memory: the manager lets go of them first.
        delete manager;
        pTextureManager = nullptr;
        theInventory.FlushAllInventories();
        LeaveTestDiscTree();
        IAMPAL = 1;
    }

    filetest::TempFolder folder;
    tTextureManager* manager = nullptr;
    cFEManager frontEnd;
    int freeBlocks = 0;
};

TEST_F(StadSetupArena, SetUpLoadsTheArenaIntoVideoMemoryAndCleanUpLeavesNothing)
{
    testing::internal::CaptureStderr();
    SetUpStadium(5);
    const std::string report = testing::internal::GetCapturedStderr();

    const geoStripStruct& geo = StadiumGEOMETRY;
    ASSERT_NE(geo.dataf, nullptr) << report;
    EXPECT_EQ(geo.numStrips, 4);
    EXPECT_STREQ(geo.invName, "stad");
    EXPECT_EQ(theInventory.FindInventory("stad"), nullptr) << "the texture file's inventory is gone";
    ASSERT_NE(geo.texList, nullptr);
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(geo.texList[i], nullptr) << i;
        EXPECT_TRUE(geo.texList[i]->isInVram) << i;
        EXPECT_EQ(geo.tex0List[i], geo.texList[i]->TEX0) << i;
        EXPECT_NE(geo.tex0List[i], 0u) << i;
    }
    EXPECT_EQ(FindStadiumTexture("BOARDS"), geo.texList[0]);
    // The missing texture is named once and drawn with a plain stand-in.
    EXPECT_NE(report.find("lost_texture"), std::string::npos) << report;
    EXPECT_EQ(report.find("lost_texture"), report.rfind("lost_texture")) << report;

    // The animated materials: 12 frames a second through five frames, and
    // 30 a second with only its own.
    ASSERT_EQ(TheScene.count, 2);
    const tSceneAnim& wave = TheScene.anims[0];
    EXPECT_EQ(wave.numFrames, 5);
    EXPECT_FLOAT_EQ(wave.frameDuration, 1.0f / 12.0f);
    EXPECT_EQ(wave.base, &geo.tex0List[1]);
    EXPECT_EQ(wave.tex0[0], geo.tex0List[1]);
    for (int f = 1; f < 5; ++f) {
        ASSERT_NE(wave.frames[f], nullptr) << f;
        EXPECT_NE(wave.tex0[f], wave.tex0[f - 1]) << f;
    }
    const tSceneAnim& flag = TheScene.anims[1];
    EXPECT_EQ(flag.numFrames, 1);
    EXPECT_EQ(flag.frameDuration, 0.0f);

    // The textures no material names stay in video memory for the scripts.
    EXPECT_NE(FindOtherTexture("Scoreboard"), nullptr);
    EXPECT_NE(FindOtherTexture("net"), nullptr);
    EXPECT_EQ(FindOtherTexture("boards"), nullptr);

    EXPECT_EQ(nLastFrameCameraIndex, -1);
    EXPECT_EQ(CameraCubes.tcp, &CameraCubes.sideCubes);
    EXPECT_TRUE(crowdHandler.m_bLoaded);
    EXPECT_STREQ(crowdHandler.m_szCrowdFile, "stadii\\crd_file\\rink.crd");
    EXPECT_EQ(gTriggerManager.NumTriggers(), 2);
    EXPECT_EQ(stadiumGeoManager.m_pGSP, &StadiumGEOMETRY);
    EXPECT_TRUE(DadiDevice::m_bSkipNextFrame) << "the frame after the set-up is not shown";
    EXPECT_LT(manager->FreeBlocks(), freeBlocks);

    // With the loading animation already up, the tear-down starts none that
    // would take video memory of its own.
    loadingBarON = 1;
    CleanUpStadium();
    EXPECT_EQ(StadiumGEOMETRY.dataf, nullptr);
    EXPECT_EQ(StadiumGEOMETRY.texList, nullptr);
    EXPECT_EQ(StadiumGEOMETRY.nameList, nullptr);
    EXPECT_EQ(TheScene.count, 0);
    EXPECT_EQ(numOthers, 0);
    EXPECT_EQ(FindOtherTexture("scoreboard"), nullptr);
    EXPECT_EQ(stadiumGeoManager.m_pGSP, nullptr);
    for (stadiumSubSet* subset : {&stadiumGeo, &reflectGeo, &roofGeo, &stadiumTransGeo, &glassTransGeo, &iceGeo,
                                  &roofTransGeo}) {
        EXPECT_EQ(subset->m_pData, nullptr) << subset->m_szName << ": nothing points into the freed strips";
        EXPECT_EQ(subset->m_nStripCount, 0) << subset->m_szName;
    }
    EXPECT_FALSE(crowdHandler.m_bLoaded);
    EXPECT_EQ(gTriggerManager.NumTriggers(), 0);
    EXPECT_EQ(manager->FreeBlocks(), freeBlocks) << "all video memory is free again";
}

// A match is drawn through the two lists from the arena's set-up to its
// tear-down; set up again, the arena makes them afresh and neither list of
// the last pair stays behind.
TEST_F(StadSetupArena, TheDisplayListsLiveFromSetUpToCleanUp)
{
    ParallelRenderOff();
    const int freeBefore = bCountFreeMemory(0);
    for (int cycle = 0; cycle < 2; ++cycle) {
        SetUpStadium(5);
        EXPECT_EQ(underSJC, 1) << cycle;
        ASSERT_NE(VUdb0, nullptr) << cycle;
        ASSERT_NE(VUdb1, nullptr) << cycle;
        EXPECT_EQ(CURdbP, VUdbP[1]) << "the list being written starts empty";
        CleanUpStadium();
        EXPECT_EQ(underSJC, 0) << cycle;
        EXPECT_EQ(VUdb0, nullptr) << cycle;
        EXPECT_EQ(VUdb1, nullptr) << cycle;
        EXPECT_EQ(CURdbP, nullptr) << cycle;
        // Neither list stays allocated (other parts of the arena keep a
        // few kilobytes of their own between matches).
        EXPECT_LT(freeBefore - bCountFreeMemory(0), VUDB_BYTES) << cycle;
    }
    EXPECT_EQ(dmaFaultCount(), 0u);
}

TEST_F(StadSetupArena, ScenesPatchTheirPacketWordFrameByFrameAndWrap)
{
    SetUpStadium(5);
    ASSERT_EQ(TheScene.count, 2);
    tSceneAnim& wave = TheScene.anims[0];
    const tSceneAnim& flag = TheScene.anims[1];
    uint64_t packetWord = 0, otherWord = 0, flagWord = 0;
    // Reports for a texture no animation starts with change nothing; the
    // last report of a texture wins.
    AddtoScene(&otherWord, 0x1234);
    AddtoScene(&otherWord, wave.tex0[0]);
    AddtoScene(&packetWord, wave.tex0[0]);
    AddtoScene(&flagWord, flag.tex0[0]);
    EXPECT_EQ(wave.target, &packetWord);

    const float step = 1.0f / 12.0f + 0.001f;
    const int expected[] = {1, 2, 3, 4, 0, 1};
    for (int frame : expected) {
        AnimScene(step);
        EXPECT_EQ(wave.currentFrame, frame);
        EXPECT_EQ(packetWord, wave.tex0[frame]) << frame;
        EXPECT_EQ(flagWord, flag.tex0[0]) << "a single frame never changes";
    }
    EXPECT_EQ(otherWord, 0u);
    // Less than a frame's time keeps the frame.
    AnimScene(0.01f);
    EXPECT_EQ(wave.currentFrame, 1);
    CleanUpStadium();
    EXPECT_EQ(TheScene.count, 0);
    EXPECT_EQ(loadingBarON, 1) << "the tear-down ends on the loading animation";
}

TEST_F(StadSetupArena, NoCrowdWithoutACrowdFileOrInTheHockeySchool)
{
    struct Case {
        unsigned arena;
        eFE_AREAS area;
        bool crowd;
    } cases[] = {{5, eFE_SEASON, true}, {79, eFE_ARCADE, true}, {5, eFE_TUTORIAL, false},
                 {80, eFE_TUTORIAL, false}, {80, eFE_ARCADE, false}, {83, eFE_PICKUP_AND_PLAY, false}};
    for (const Case& c : cases) {
        frontEnd.mFEArea = c.area;
        testing::internal::CaptureStderr();
        SetUpStadium(c.arena);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(crowdHandler.m_bLoaded, c.crowd) << c.arena << " " << c.area;
        CleanUpStadium();
    }
}

}  // namespace
