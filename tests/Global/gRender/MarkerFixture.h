// A frame in which markers are drawn: the test disc's textures loaded and
// the marker sprites looked up, display lists being built, a batcher of
// its own, an in-game task manager, live play, and a camera controller on
// the camera manager's stack whose camera the test aims.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "Global/src/ai/Game.h"
#include "Global/src/camera/BaseCameraController.h"
#include "Global/src/camera/CameraManager.h"
#include "Global/src/effects/IndicatorSprites.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/gRender/DrawableBiped.h"
#include "Global/src/gRender/DrawableBipedEffects.h"
#include "Global/src/gRender/Indicator.h"
#include "Global/src/inventory/Inventory.h"
#include "Global/src/taskman/TaskMan.h"
#include "host/gs/GsSynthesizer.h"
#include "psx2/dadi/inc/DadiCamera.h"
#include "psx2/dadi/inc/DadiDevice.h"
#include "psx2/dadi/inc/DadiMatrixSystem.h"
#include "psx2/dadi/inc/DadiTexture.h"
#include "psx2/src/render/PostRender.h"
#include "psx2/src/texture/tTextureManager.h"
#include "tests/common/DisplayListStart.h"
#include "tests/common/TestDiscTree.h"

namespace markers {

inline float Bits(uint32_t u)
{
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

// One vertex as the batcher stored it.
struct Vertex {
    bVector3 p;
    float u, v;
    uint32_t colour;  // 0xAARRGGBB
    bool noDraw;      // a strip's first two points
};

// The vertices of every cluster of that texture in the filling batch.
inline std::vector<Vertex> VerticesOf(const DadiTexture* texture)
{
    std::vector<Vertex> out;
    for (int c = 0; c <= currentCluster && c < POSTRENDER_CLUSTERS; ++c) {
        if (postDATAp->arTEX[c] != texture)
            continue;
        for (int i = 0; i < postDATAp->numVerts[c]; ++i) {
            const _DATA16& xyzw = postDATAp->xyzwP[c][i];
            const _DATA16& stq = postDATAp->stqrgbaP[c][i];
            Vertex v;
            v.p = bVector3(Bits(xyzw.word[0]), Bits(xyzw.word[1]), Bits(xyzw.word[2]));
            v.u = Bits(stq.word[0] & ~0xFFu);
            v.v = Bits(stq.word[1] & ~0xFFu);
            v.colour = (stq.word[3] & 0xFF) << 24 | (stq.word[0] & 0xFF) << 16 | (stq.word[1] & 0xFF) << 8 |
                       (stq.word[2] & 0xFF);
            v.noDraw = (xyzw.word[3] & 0x8000u) != 0;
            out.push_back(v);
        }
    }
    return out;
}

// Every vertex the batch holds, whatever its texture.
inline int BatchedVertexCount()
{
    int n = 0;
    for (int c = 0; c <= currentCluster && c < POSTRENDER_CLUSTERS; ++c)
        if (postDATAp->arTEX[c] != POSTRENDER_FREE_CLUSTER)
            n += postDATAp->numVerts[c];
    return n;
}

// The ice under the pictures, opaque and untextured, straight into the list
// as the arena draws it before the effects.
inline void DrawPlainIce()
{
    pPostR->setTextureAndAlpha(nullptr, 6);
    pPostR->setTest(0x30000);
    bVector3 c0(-12, -4, 0), c1(12, -4, 0), c2(12, 30, 0), c3(-12, 30, 0);
    pPostR->addRectangle(&c0, &c1, &c2, &c3, 0x80706A68u);
    bMatrix4x4 m = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    pPostR->drawAll(m);
}

// A controller whose two-point camera the test places.
class tAimedCamera : public tBaseCameraController {
public:
    tAimedCamera() { arCamera = &camera; }
    eCameraControllerType GetType() override { return eCT_REPLAY; }
    int Think(float) override { return 0; }
    void Aim(const bVector3& from, const bVector3& at)
    {
        bVector3 p = from, t = at;
        camera.SetPosition(&p);
        camera.SetTarget(&t);
        camera.UpdateMatrix();
        camera.ComputeFrustum();
    }
    Dadi2PointCamera camera;
};

class MarkerFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartOnTestDiscTree();
        savedTextureManager = pTextureManager;
        textures = new tTextureManager;
        gsReset();
        StartBuildingDisplayLists();
        savedBatcher = pPostR;
        batcher = new postRender;
        pPostR = batcher;
        events = new tEventManager;
        tasks = new tTaskManager(nTS_INGAME);
        ASSERT_EQ(theInventory.LoadFile("textures.ps2", "textures", 0), 1);
        InitializeSpriteList();
        // The hero icons are fetched once a run; each test has textures of
        // its own.
        cBaseIndicator::sbHeroIconsFetched = false;
        savedSubState = tGame::ePlaySubState;
        tGame::ePlaySubState = PSS_GAME_PLAY;
        tCameraManager::controllerList.AddHead(&camera);
        // Looking up the ice from behind the home end.
        camera.Aim(bVector3(0.0f, -12.0f, 6.0f), bVector3(0.0f, 0.0f, 0.0f));
        savedIcons = gDrawPlayerIcons;
        gDrawPlayerIcons = 1;
    }

    void TearDown() override
    {
        gDrawPlayerIcons = savedIcons;
        tCameraManager::controllerList.Remove(&camera);
        tGame::ePlaySubState = savedSubState;
        delete tasks;
        pTaskManager = nullptr;
        delete events;
        pPostR = savedBatcher;
        delete batcher;
        ParallelRenderOff();
        theInventory.FlushAllInventories();
        for (tSpriteAnimInfo& s : SpriteAnimInfo)
            s.pTexture = nullptr;
        pTurboTexture = nullptr;
        cBaseIndicator::sbHeroIconsFetched = false;
        for (DadiTexture*& icon : cBaseIndicator::pTexHeroIcon)
            icon = nullptr;
        delete textures;
        pTextureManager = savedTextureManager;
        LeaveTestDiscTree();
    }

    // Makes the task state `state` current.
    void EnterState(int state)
    {
        tasks->nPendingState = state;
        tasks->nCurrentState = state;
    }

    // A person standing at (x, y) on the ice.
    static void Stand(tDrawableBiped& b, float x, float y)
    {
        bVector4 at(x, y, 0.0f, 1.0f);
        b.RebuildWorldMatrix(at, 0);
        b.bVisible = 1;
        b.isClipped = 0;
    }

    tTextureManager* textures = nullptr;
    tTextureManager* savedTextureManager = nullptr;
    postRender* batcher = nullptr;
    postRender* savedBatcher = nullptr;
    tEventManager* events = nullptr;
    tTaskManager* tasks = nullptr;
    tPlaySubState savedSubState{};
    tAimedCamera camera;
    int savedIcons = 1;
};

}  // namespace markers
