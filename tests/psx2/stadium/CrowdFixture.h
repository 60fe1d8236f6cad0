// The crowd of the test disc's league rink, set up as the arena's set-up
// sets it up, with a camera over the ice and display lists being built.
#pragma once

#include <gtest/gtest.h>

#include "Global/src/ai/CrowdGroups.h"
#include "Global/src/ai/CrowdManager.h"
#include "Global/src/ai/Team.h"
#include "Global/src/db/DBManager.h"
#include "Global/src/inventory/Inventory.h"
#include "bWare/inc/bMath.h"
#include "host/ee/ee.h"
#include "host/gs/GsSynthesizer.h"
#include "psx2/dadi/inc/DadiCamera.h"
#include "psx2/dadi/inc/DadiDevice.h"
#include "psx2/dadi/inc/DadiMatrixSystem.h"
#include "psx2/dadi/inc/DadiView.h"
#include "psx2/src/dunmarnet/NetPadManager.h"
#include "psx2/src/render/VUdb.h"
#include "psx2/src/stadium/CrowdHandler.h"
#include "psx2/src/stadium/CrowdModel.h"
#include "psx2/src/stadium/Stadium.h"
#include "psx2/src/texture/tTextureManager.h"
#include "tests/common/DisplayListStart.h"
#include "tests/common/TestDiscTree.h"

class CrowdOnDisc : public ::testing::Test {
protected:
    static constexpr const char* kCrowdFile = "stadii\\crd_file\\rink.crd";

    void SetUp() override
    {
        gsReset();
        manager = new tTextureManager;
        StartBuildingDisplayLists();
        StartOnTestDiscTree();
        view = new DadiView;
        view->SetCamera(&camera);
        savedView = DadiDevice::pView;
        DadiDevice::pView = view;
        bSetRandomSeed(1234, &bDefaultSeed);
        // The crowd is drawn only while both sides exist.
        savedHome = pHome;
        savedAway = pAway;
        pHome = reinterpret_cast<tTeam*>(&teamStandIn);
        pAway = reinterpret_cast<tTeam*>(&teamStandIn);
        savedFullgeom = fullgeom;
        fullgeom = 1;
        LookFrom(bVector3(0.0f, 0.0f, 6.0f), bVector3(20.0f, 0.0f, 4.0f));
    }
    void TearDown() override
    {
        crowdHandler.FiniCrowd();
        crowdHandler.m_AllVisible = 0;
        cNetPadManager::m_bConnected = false;
        fullgeom = savedFullgeom;
        pHome = savedHome;
        pAway = savedAway;
        DadiDevice::pView = savedView;
        ParallelRenderOff();
        delete view;
        theInventory.FlushAllInventories();
        delete manager;
        pTextureManager = nullptr;
        LeaveTestDiscTree();
    }

    void LookFrom(bVector3 position, bVector3 target)
    {
        bMatrix4x4 identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        DadiMatrixSystem::SetTransform(ARESTRANSFORMSTATE_WORLD, identity);
        camera.ComputeFrustum();
        camera.SetPosition(&position);
        camera.SetTarget(&target);
        camera.UpdateMatrix();
        DadiMatrixSystem::SetTransform(ARESTRANSFORMSTATE_VIEW, camera.W2C);
        DadiMatrixSystem::RebuildCTM(0);
        DadiMatrixSystem::RebuildCCM(0);
    }

    // The spectator member i draws: the person of its seat matrix.
    static cCrowdPerson& PersonOfMember(int i)
    {
        return g_pCrowdPersons[crowdHandler.m_CrowdMembers[i].m_Matrix - pPersonMatrix];
    }

    // One frame of the crowd into the list being written.
    void DrawFrame(float dt = 1.0f / 60.0f)
    {
        DadiDevice::BeginFrame(0);
        CURdbP = SetDBinplace(CURdbP, 0, 512);
        crowdHandler.CrowdDraw(dt);
    }

    tTextureManager* manager = nullptr;
    DadiView* view = nullptr;
    DadiView* savedView = nullptr;
    Dadi2PointCamera camera;
    tTeam* savedHome = nullptr;
    tTeam* savedAway = nullptr;
    // Zeros the size of a side: the crowd also reads which way the home
    // side attacks (here neither way).
    alignas(alignof(tTeam)) unsigned char teamStandIn[sizeof(tTeam)] = {};
    int savedFullgeom = 0;
};
