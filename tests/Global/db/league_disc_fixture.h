// The database on the test disc's league, as the program starts it, for the
// tests of the season modes that play on real rosters; whatever season or
// bracket a test leaves is ended with it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

#include "Global/src/db/DBManager.h"
#include "Global/src/db/DBSeasonModes.h"
#include "host/ee/ee.h"
#include "host/iop/iop.h"
#include "tests/bWare/FileTestSupport.h"
#include "tests/common/DBManagerTeardown.h"

namespace dbtest {

class LeagueDiscTest : public filetest::FileSystemTest {
protected:
    void SetUp() override
    {
        filetest::FileSystemTest::SetUp();
        eeSetWarningsQuiet(getenv("SEASON_LOUD") == nullptr);
        iopSetHostDirectory(KREXPRO_TEST_DISC_DIR);
        bFileInit();
        manager = new cDBManager;
    }
    void TearDown() override
    {
        delete cDBDataTree::mDBDataTreeInstance;
        delete cDBSeason::mDBSeasonInstance;
        DeleteDBManagerForTest(manager);
        eeSetWarningsQuiet(false);
        filetest::FileSystemTest::TearDown();
    }
    cDBManager* manager = nullptr;
};

}  // namespace dbtest
