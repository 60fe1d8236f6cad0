// People posed from the test disc's animation package and skeleton trees,
// through the real animation layer, with an in-game task manager.
#pragma once

#include <gtest/gtest.h>

#include <cmath>

#include "Global/src/animation/Animation.h"
#include "Global/src/animation/Animator.h"
#include "Global/src/animation/animlist.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/gRender/DrawableBiped.h"
#include "Global/src/inventory/Inventory.h"
#include "Global/src/taskman/TaskMan.h"
#include "bWare/inc/bFile.h"
#include "psx2/dadi/inc/DadiTreeES.h"
#include "tests/common/TestDiscTree.h"
#include "tests/bWare/FileTestSupport.h"

// Every element of two matrices within eps of each other.
inline bool Near(const bMatrix4x4& a, const bMatrix4x4& b, float eps = 1e-5f)
{
    const float* x = &a.m11;
    const float* y = &b.m11;
    for (int i = 0; i < 16; ++i)
        if (std::fabs(x[i] - y[i]) > eps)
            return false;
    return true;
}

class BipedPoseTest : public filetest::FileSystemTest {
protected:
    void SetUp() override
    {
        FileSystemTest::SetUp();
        OpenTestDiscTree();
        ASSERT_EQ(theInventory.LoadFile("player\\player.ptr", "player", 0), 1);
        ASSERT_EQ(theInventory.LoadFile("player\\goalie.ptr", "goalie", 0), 1);
        events = new tEventManager();
        tasks = new tTaskManager(nTS_INGAME);
        AnimatorBeginSetup();
        ASSERT_FALSE(AnimatorSetupStatus());
        AnimatorFinishSetup();
    }

    void TearDown() override
    {
        KillAnimatorUpdateToken();
        delete tasks;
        pTaskManager = nullptr;
        delete events;
        pAnimatorEventHandlerNode = nullptr;
        theInventory.FlushInventory("anims");
        theInventory.FlushInventory("player");
        theInventory.FlushInventory("goalie");
        FileSystemTest::TearDown();
    }

    // The newest slot plays the row at full weight, the others rest.
    static void Play(tDrawableBiped& b, eAnimIndex row, float t)
    {
        tAnimation& slot = *b.pAnimations[0];
        slot.bActive = 1;
        slot.pAnimInfo = gAnimController.pAnimList[row];
        slot.pAASQActive = slot.pAnimInfo->pAASQ;
        slot.fTvalue = t;
        slot.fBlendRiser = 1.0f;
    }

    tEventManager* events = nullptr;
    tTaskManager* tasks = nullptr;
};
