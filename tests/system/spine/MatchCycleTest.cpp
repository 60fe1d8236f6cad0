// A match's objects live from gameINIT to gameDESTROY: two matches in a row
// leave nothing of the first behind, and the second builds everything anew.
#include <gtest/gtest.h>

#include <cstring>

#include "Global/src/ai/FightManager.h"
#include "Global/src/ai/Game.h"
#include "Global/src/animation/Animator.h"
#include "Global/src/camera/BaseCameraController.h"
#include "Global/src/camera/CameraManager.h"
#include "Global/src/effects/EffectManager.h"
#include "Global/src/effects/EffectSystem.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/fe/overlays/OLHud.h"
#include "Global/src/gRender/RenderGame.h"
#include "Global/src/gRender/SprayManager.h"
#include "Global/src/main/main.h"
#include "Global/src/monitor/GameMonitor.h"
#include "Global/src/nis/AnimaticLoader.h"
#include "Global/src/nis/NisScripter.h"
#include "Global/src/nis/evmatchers/EventMatcherSystem.h"
#include "Global/src/pad/GlobalPad.h"
#include "Global/src/pad/GlobalPadManager.h"
#include "Global/src/replay/ARDirector.h"
#include "Global/src/replay/AutoReplayManager.h"
#include "Global/src/replay/HighlightManager.h"
#include "Global/src/replay/ReplayBuffer.h"
#include "Global/src/taskman/TaskMan.h"
#include "psx2/src/platmain/Overlay.h"
#include "tests/system/spine/SpineSupport.h"

namespace {

struct MatchPointer {
    const char* name;
    void* (*get)();
};

const MatchPointer kMatchPointers[] = {
    {"pEffectManager", [] { return static_cast<void*>(pEffectManager); }},
    {"pSprayManager", [] { return static_cast<void*>(pSprayManager); }},
    {"pFightManager", [] { return static_cast<void*>(pFightManager); }},
    {"pGameMonitor", [] { return static_cast<void*>(pGameMonitor); }},
    {"pScripter", [] { return static_cast<void*>(pScripter); }},
    {"pAutoReplayManager", [] { return static_cast<void*>(pAutoReplayManager); }},
    {"pEventMatcher", [] { return static_cast<void*>(pEventMatcher); }},
    {"pARDirector", [] { return static_cast<void*>(pARDirector); }},
    {"pHighlightManager", [] { return static_cast<void*>(pHighlightManager); }},
    {"pTheGame", [] { return static_cast<void*>(pTheGame); }},
    {"cOLHud::gHud", [] { return static_cast<void*>(cOLHud::gHud); }},
};

// The tasks a match adds, each exactly once while it runs.
const char* const kMatchTasks[] = {"Update Skate Spray", "Render Skate Spray", "Play Monitor", "Evmatcher",
                                   "nis scripter update."};

class MatchCycle : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartTheProgram();
        RunUntilMenus();
        pFEManager->mFEArea = eFE_ARCADE;
    }
    void TearDown() override
    {
        // A match built and dropped without the front end (gameINIT and
        // gameDESTROY alone) stops its music, and no return to the menus
        // brings it back: the bus is told the front end has the player
        // again, as the front end tells it when it comes back.
        if (mWithoutTheFrontEnd) {
            if (tEvent* e = pEventManager->MakeEvent(ET_ENTER_FRONTEND)) {
                e->SubType = pFEManager->mState;
                e->SubType2 = pFEManager->mFEArea;
            }
            RunFrames(1);
        }
        pFEManager->mFEArea = eFE_NO_AREA;
    }

    bool mWithoutTheFrontEnd = false;

    void ExpectMatchBuilt()
    {
        for (const MatchPointer& p : kMatchPointers)
            EXPECT_NE(p.get(), nullptr) << p.name;
        for (const char* name : kMatchTasks)
            EXPECT_EQ(CountTasks(name), 1) << name;
        EXPECT_EQ(pEffectManager->uNumLargeSystems, 2u);
        EXPECT_EQ(pEffectManager->uNumMediumSystems, 0u);
        EXPECT_EQ(pEffectManager->uNumSmallSystems, 0u);
        // The game's effects and the arena script's own.
        EXPECT_EQ(gEffectsSystem.NumLoadedRegions(), 2);
        EXPECT_STREQ(gEffectsSystem.effectsFileList[0].fileName, "Stadii\\Global.sfx");
        EXPECT_NE(std::strstr(gEffectsSystem.effectsFileList[1].fileName, "ascripts\\"), nullptr)
            << gEffectsSystem.effectsFileList[1].fileName;
        EXPECT_EQ(pHighlightManager->mnNumHighlights, 8);
        EXPECT_EQ(pEventMatcher->mnNumMatchers, 22);
        EXPECT_TRUE(RenderGameIsSetUp());
        EXPECT_EQ(pPadManager->m_bCanExitDemo, 0);
        EXPECT_EQ(pNewReplayBuffer->mbRecording, 0);
    }

    void ExpectMatchGone()
    {
        for (const MatchPointer& p : kMatchPointers)
            EXPECT_EQ(p.get(), nullptr) << p.name;
        RunFrames(1);  // deleted tasks are destroyed at the end of a pass
        for (const char* name : kMatchTasks)
            EXPECT_EQ(CountTasks(name), 0) << name;
        EXPECT_EQ(gEffectsSystem.NumLoadedRegions(), 0);
        EXPECT_FALSE(RenderGameIsSetUp());
        // The front end films through the debug camera alone.
        EXPECT_EQ(tCameraManager::StackDepth(), 1);
        EXPECT_EQ(tCameraManager::GetCameraController()->GetType(), eCT_DEBUG);
        ASSERT_NE(pPadManager, nullptr);
    }
};

}  // namespace

TEST_F(MatchCycle, TwoMatchesInARow)
{
    for (int match = 0; match < 2; ++match) {
        SCOPED_TRACE(match == 0 ? "first match" : "second match");
        tGlobalPadManager* padsBefore = pPadManager;
        EnterMatchFromMenus();
        RunFrames(2);
        EXPECT_EQ(pTaskManager->GetState(), nTS_INGAME);
        ExpectMatchBuilt();
        // The pads of the front end carry through the match itself.
        EXPECT_EQ(pPadManager, padsBefore);

        // A user remaps an action during the match and takes a side.
        tGlobalPad* pad = pPadManager->m_aPads[0];
        unsigned int defaultAction = pad->m_aRemap[0];
        pad->m_aRemap[0] = defaultAction + 1;
        pad->m_nWhichTeam = 1;

        LeaveMatchToMenus();
        ExpectMatchGone();
        EXPECT_EQ(pTaskManager->GetState(), nTS_FRONTEND);
        // The pads are rebuilt: the remapping and the side are gone.
        ASSERT_NE(pPadManager->m_aPads[0], nullptr);
        EXPECT_EQ(pPadManager->m_aPads[0]->m_aRemap[0], defaultAction);
        EXPECT_EQ(pPadManager->m_aPads[0]->m_nWhichTeam, -1);
    }
}

// A fight turns the mirroring of left-handers off; leaving the arena turns it
// on again, so that the next match draws them as they are.
TEST_F(MatchCycle, LeavingTheArenaMirrorsLeftHandersAgain)
{
    EnterMatchFromMenus();
    RunFrames(2);
    bAnimationMirroring = 0;  // as a fight's start leaves it
    LeaveMatchToMenus();
    EXPECT_EQ(bAnimationMirroring, 1);
    bAnimationMirroring = 1;
}

// Lent overlay memory: the in-game pool and the stand-alone pool join pool 0
// for the match only.
TEST_F(MatchCycle, PoolZeroGrowsForTheMatchOnly)
{
    mWithoutTheFrontEnd = true;
    long before = PoolZeroSize();
    gameINIT();
    EXPECT_EQ(PoolZeroSize(), before + GAME_OVERLAY_MEM_POOL_SIZE + STANDALONE_OVERLAY_MEMORY_SIZE);
    EXPECT_EQ(PoolZeroSize(), before + 2826240 + 491520);
    gameDESTROY();
    EXPECT_EQ(PoolZeroSize(), before);
}

TEST_F(MatchCycle, HockeySchoolLeavesTheCinematicLoaderAlone)
{
    mWithoutTheFrontEnd = true;
    pFEManager->mFEArea = eFE_TUTORIAL;
    ASSERT_FALSE(AnimaticLoader::IsInitialized());
    gameINIT();
    EXPECT_FALSE(AnimaticLoader::IsInitialized());
    // A loader left open by someone else is not shut by the lesson either.
    AnimaticLoader::Initialize();
    gameDESTROY();
    EXPECT_TRUE(AnimaticLoader::IsInitialized());
    AnimaticLoader::Shutdown();

    pFEManager->mFEArea = eFE_ARCADE;
    gameINIT();
    EXPECT_TRUE(AnimaticLoader::IsInitialized());
    gameDESTROY();
    EXPECT_FALSE(AnimaticLoader::IsInitialized());
}
