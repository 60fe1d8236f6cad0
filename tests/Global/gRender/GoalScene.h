// The away goal on its own in an arena set up for drawing: the scene textures
// and the goal's, the arena's set-up without a crowd, the goal as the match
// makes it (bottle and all), and a camera to look at it through.
#pragma once

#include <gtest/gtest.h>

#include "Global/src/eventman/EventManager.h"
#include "Global/src/gRender/RenderGame.h"
#include "Global/src/inventory/Inventory.h"
#include "Global/src/phobject/CollisionEngine.h"
#include "Global/src/phobject/PhysicsNet.h"
#include "Global/src/physics/PhysicsEngine.h"
#include "host/gs/GsSynthesizer.h"
#include "psx2/dadi/inc/DadiCamera.h"
#include "psx2/dadi/inc/DadiDevice.h"
#include "psx2/dadi/inc/DadiMatrixSystem.h"
#include "psx2/dadi/inc/DadiRigidModelProps.h"
#include "psx2/dadi/inc/DadiView.h"
#include "psx2/src/render/VUdb.h"
#include "psx2/src/stadium/CrowdHandler.h"
#include "psx2/src/texture/tTextureManager.h"
#include "tests/common/DisplayListStart.h"
#include "tests/common/TestDiscTree.h"
#include "tools/mkdisc/ChunkWriter.h"
#include "tools/mkdisc/ModelFiles.h"

class GoalScene : public ::testing::Test {
protected:
    tTextureManager* manager = nullptr;
    DadiView* view = nullptr;
    Dadi2PointCamera camera;
    tEventManager* events = nullptr;
    tPhysicsNet* net = nullptr;
    int savedFullgeom = 0;

    void SetUp() override
    {
        gsReset();
        // Made first: the lists started next bind it. Started before the
        // disc is there: no splash.
        manager = new tTextureManager;
        StartBuildingDisplayLists();
        StartOnTestDiscTree();
        view = new DadiView;   // the default lights
        ASSERT_EQ(theInventory.LoadFile("textures.ps2", "textures", 0), 1);
        // The arena's textures hold the frame's and the netting's.
        ChunkWriter w;
        WriteNetTextures(w);
        const Bytes stad = w.Finish();
        theInventory.ActivateInventory("stad");
        ASSERT_EQ(theInventory.LoadFromMemory(stad.data(), static_cast<int>(stad.size()), "net.ps2", 0x10), 1);

        // The arena set-up loads the bottle, the frame and the netting, the
        // netting's texture from the arena's textures above.
        savedFullgeom = fullgeom;
        // The goal alone, in the lights the arena's set-up leaves: no crowd,
        // whose seating would leave its last seat's light in them.
        crowdHandler.m_DisableCrowd = 1;
        RenderGameINIT();
        SetEnvMap(theInventory.FindInventory("textures")->FindTexture("envmap"));
        // The set-up holds back the flip of the frame after it; the pictures
        // below start from a device that flips every frame.
        DadiDevice::m_bSkipNextFrame = false;

        // The away goal as the match makes it, bottle and all.
        if (!pEventManager)
            events = new tEventManager();
        tPhysicsEngine::Initialize();
        tCollisionEngine::Initialize();
        net = new tPhysicsNet(-1);
    }
    void TearDown() override
    {
        delete net;
        tCollisionEngine::Shutdown();
        tPhysicsEngine::Shutdown();
        if (events) {
            delete events;
            pEventManager = nullptr;
        }
        RenderGameDESTROY();
        crowdHandler.m_DisableCrowd = 0;
        fullgeom = savedFullgeom;
        SetEnvMap(nullptr);
        SetRefreshScreen(false);
        ParallelRenderOff();
        delete view;
        // The tear-down's loading animation holds textures of the
        // inventories in video memory: the manager lets go of them first.
        delete manager;
        pTextureManager = nullptr;
        theInventory.FlushAllInventories();
        LeaveTestDiscTree();
        IAMPAL = 1;
    }

    // The projection follows the display set-up, so it is built after it.
    void LookAt(bVector3 position, bVector3 target)
    {
        camera.ComputeFrustum();
        camera.SetPosition(&position);
        camera.SetTarget(&target);
        camera.UpdateMatrix();
        DadiMatrixSystem::SetTransform(ARESTRANSFORMSTATE_VIEW, camera.W2C);
    }
};
