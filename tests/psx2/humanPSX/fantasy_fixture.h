// The test disc's file system with a front end of the test's own, so that a
// test can choose the arena whose characters the fantasy handler loads.
#pragma once

#include <gtest/gtest.h>

#include "Global/src/fe/FEManager.h"
#include "Global/src/inventory/Inventory.h"
#include "host/ee/ee.h"
#include "psx2/src/humanPSX/FantasyHandler.h"
#include "psx2/src/humanPSX/HumanMaterials.h"
#include "tests/common/TestDiscTree.h"
#include "tests/bWare/FileTestSupport.h"

class FantasyDiscTest : public filetest::FileSystemTest {
protected:
    void SetUp() override
    {
        FileSystemTest::SetUp();
        OpenTestDiscTree();
        HumanMaterials::Initialize();
        savedFE = pFEManager;
        pFEManager = &frontEnd;
    }
    void TearDown() override
    {
        g_FantasyHandler.ReleaseAssets();
        pFEManager = savedFE;
        FileSystemTest::TearDown();
    }

    cFEManager frontEnd;
    cFEManager* savedFE = nullptr;
};
