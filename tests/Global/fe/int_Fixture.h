// The front end set up as the program runs it, on the test disc's tree: the
// resource manager with its permanent and asynchronous bundles, the English
// texts, the package manager reading the disc's screen archive, the screen
// engine with the game's interface and the front-end renderer drawing into
// the display list that the host GS draws.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <new>
#include <thread>

#include "Global/src/FEng/FEPackage.h"
#include "Global/src/FEng/FEngine.h"
#include "Global/src/fe/FEInputs.h"
#include "Global/src/fe/FELocaleManager.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/fe/FERender.h"
#include "Global/src/fe/FEng.h"
#include "Global/src/fe/PKManager.h"
#include "Global/src/fe/Package.h"
#include "Global/src/fe/resources/ResMan.h"
#include "bWare/inc/bFile.h"
#include "bWare/inc/bMemory.h"
#include "host/dma/Dma.h"
#include "host/gs/GsSynthesizer.h"
#include "psx2/dadi/inc/DadiDevice.h"
#include "psx2/dadi/inc/DadiTexture.h"
#include "psx2/src/render/DMAC.h"
#include "psx2/src/render/VUdb.h"
#include "psx2/src/texture/tTextureManager.h"
#include "tests/common/DisplayListStart.h"
#include "tests/common/Golden.h"
#include "tests/common/TestDiscTree.h"

namespace inttest {

class FrontEndOnDisc : public ::testing::Test {
protected:
    // `pal` picks the video standard the frames are drawn for.
    void StartFrontEnd(bool pal)
    {
        StartOnTestDiscTree();
        manager = new tTextureManager;
        gsReset();
        StartBuildingDisplayLists();
        if (pal) {
            IAMPAL = 1;
            _DADI_INIT init{};
            DadiDevice::argxInit(&init);
            ParallelRenderOn();
        }
        cResMan::ResManagerInit();
        rm = cResMan::mResManagerInstance;
        rm->SetBundles();
        rm->SetAsynchBundles();
        FELocaleManager::Initialize();
        ASSERT_TRUE(FELocaleManager::mpFELocaleManager->LoadLocaleFile(LOC_ENGLISH));
        cFERender::FERenderInit();
        render = cFERender::mFERenderInstance;

        savedManager = pFEManager;
        pFEManager = &feManager;
        feManager.mFEng = &engine;
        feManager.mContext = eFE_FRONT_END;
        engine.pInterface = &game;
        engine.SetNumJoyPads(8);
        engine.SetInitialState();
        engine.SetExecution(true);
        cFEInputs::mActivePads = 0xFF;
        cPackage::mDisabled = 0;
        cPKManager::Initialize();
        pk = cPKManager::mpPKManagerInstance;
        started = true;
    }

    void TearDown() override
    {
        if (started) {
            cPKManager::Shutdown();
            engine.PackList.Packages.DeleteAll();
            engine.IdleList.DeleteAll();
            pFEManager = savedManager;
            // The screens are gone, so nothing holds a font or picture.
            rm->ResetAsynchBundles();
            rm->ResetBundles();
            render->~cFERender();
            bFree(render);
            cFERender::mFERenderInstance = nullptr;
        }
        SetRefreshScreen(false);
        ParallelRenderOff();
        delete manager;
        pTextureManager = nullptr;
        LeaveTestDiscTree();
        IAMPAL = 1;
    }

    // Front-end frames as the program runs them: the engine moves the
    // screens on, the screens post their sounds and the resource manager
    // closes archives nobody reads. The background reads a frame starts
    // finish before the next frame, however long the host takes, so the
    // screens stand the same after these frames on every machine and load.
    void RunFrames(int frames)
    {
        for (int frame = 0; frame < frames; ++frame) {
            engine.Update(20);
            pk->EndFrame();
            rm->Update();
            WaitForBackgroundReads();
        }
    }

    // A press of pad 0's front-end buttons and its release, a frame each.
    void Press(uint32_t bits)
    {
        cFEInputs::mButtons[0] = bits;
        RunFrames(1);
        cFEInputs::mButtons[0] = 0;
        RunFrames(1);
    }

    // Services the file system until no picture or font is being read.
    static void WaitForBackgroundReads()
    {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!(bIsAsyncDone(nullptr) &&
                 (cResBundle::mPendingReads == nullptr || cResBundle::mPendingReads->IsEmpty()))) {
            if (std::chrono::steady_clock::now() > giveUp) {
                ADD_FAILURE() << "background reads still queued after a minute";
                return;
            }
            std::this_thread::yield();
        }
    }

    // One frame's drawing: the renderer's frame around the engine's
    // packages, the list drawn by the host GS and read back.
    GoldenPicture DrawFrame(int height)
    {
        BeginFrameOverTheClearColour(0x00000000u);
        render->PlatDrawBegin();
        render->DrawBegin();
        engine.Render();
        render->DrawEnd();
        render->PlatDrawEnd();
        EXPECT_EQ(render->mSkippedContexts, 0u);
        EXPECT_EQ(manager->mRefusedUploads, 0u);
        EXPECT_EQ(manager->mDroppedListPackets, 0u);
        EXPECT_EQ(RenderVUdb(), 1);
        WaitForDataTransfer();
        EXPECT_EQ(dmaFaultCount(), 0u);
        const GoldenPicture p = GoldenDrawBuffer(512, height);
        DadiDevice::argxEndFrame(0);
        return p;
    }

    bool started = false;
    tTextureManager* manager = nullptr;
    cResMan* rm = nullptr;
    cFERender* render = nullptr;
    cFEManager feManager;
    cFEManager* savedManager = nullptr;
    FEngine engine;
    cFEng game;
    cPKManager* pk = nullptr;
};

}  // namespace inttest
