// A test that plays matches with the driver: the program is started once,
// and after each test its match is left and the front end's area forgotten.
#pragma once

#include <gtest/gtest.h>

#include "Global/src/fe/FEManager.h"
#include "tests/system/match/MatchDriver.h"

class MatchTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(cMatchDriver::StartProgram()) << "the program never reached its menus"; }
    void TearDown() override
    {
        if (driver.InMatch())
            driver.Leave();
        if (pFEManager != nullptr)
            pFEManager->mFEArea = eFE_NO_AREA;
    }

    cMatchDriver driver;
};
