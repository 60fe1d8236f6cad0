// The test disc's animation package and both skeleton trees loaded into an
// inventory of the test's own, with the skeleton code's current matrix set
// to the identity and the head and body-size hooks off.
#pragma once

#include <gtest/gtest.h>

#include "Global/src/animation/Animation.h"
#include "Global/src/animation/animlist.h"
#include "Global/src/inventory/Inventory.h"
#include "bWare/inc/bFile.h"
#include "host/iop/iop.h"
#include "psx2/dadi/inc/DadiAnimDriver.h"
#include "psx2/dadi/inc/DadiMatrixSystem.h"
#include "psx2/dadi/inc/DadiTreeES.h"
#include "tests/bWare/FileTestSupport.h"
#include "tools/mkdisc/AnimationFiles.h"

class DiscAnimationsTest : public filetest::FileSystemTest {
protected:
    void SetUp() override
    {
        FileSystemTest::SetUp();
        iopSetHostDirectory(KREXPRO_TEST_DISC_DIR);
        bFileInit();
        inventory = new MasterInventory;
        inventory->InstallStandardLoadHandlers();
        ASSERT_EQ(inventory->LoadFile("anims.pck", "anims", 0x10), 1);
        ASSERT_EQ(inventory->LoadFile("player\\player.ptr", "player", 0x10), 1);
        ASSERT_EQ(inventory->LoadFile("player\\goalie.ptr", "goalie", 0x10), 1);
        anims = inventory->FindInventory("anims");
        ASSERT_NE(anims, nullptr);
        skater = inventory->FindInventory("player")->FindTree(kSkaterTreeName);
        goalie = inventory->FindInventory("goalie")->FindTree(kGoalieTreeName);
        ASSERT_NE(skater, nullptr);
        ASSERT_NE(goalie, nullptr);
        savedTop = DadiMatrixSystem::MS[DadiMatrixSystem::MS_SP];
        bIdentityMatrix(&DadiMatrixSystem::MS[DadiMatrixSystem::MS_SP]);
        aHackHeadTilt = aHackHeadSpin = 0;
        pHackJointScale = nullptr;
    }

    void TearDown() override
    {
        DadiMatrixSystem::MS[DadiMatrixSystem::MS_SP] = savedTop;
        delete inventory;
        FileSystemTest::TearDown();
    }

    // The animation a row names on the disc; a missing one fails, naming
    // the row.
    DadiAnimSkeletonQ* Row(int row)
    {
        DadiAnimSkeletonQ* a = anims->FindAnimation(AnimRowAnimName(row));
        EXPECT_NE(a, nullptr) << AnimIndexName(row);
        return a;
    }
    // The joint matrices of a skeleton posed at a frame of an animation, in
    // the animation's own space (the root track not applied).
    void PoseAt(DadiAnimSkeletonQ* a, DadiTreeES* tree, float frame, bMatrix4x4* m,
                DadiAnimMirroringMode mirror = arMIRRORNONE)
    {
        driver.SetAnimObjectFormat(a, tree);
        driver.SetFrame(frame / a->Interval.end, arBLENDTWO, 1.0f, arBLENDBASE_YES, arMIRRORNONE, nullptr);
        driver.pTree = tree;
        driver.Update(arBLENDONE, mirror, nullptr);
        tree->Update(m);
    }

    MasterInventory* inventory = nullptr;
    Inventory* anims = nullptr;
    DadiTreeES* skater = nullptr;
    DadiTreeES* goalie = nullptr;
    DadiAnimSkeletonDriverQ driver;
    bMatrix4x4 savedTop;
};
