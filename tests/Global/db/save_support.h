// The database of the test disc's league, built the way start-up builds it,
// for the save image tests; the season modes' stores a test starts are ended
// before the database goes.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "Global/src/db/DBLines.h"
#include "Global/src/db/DBManager.h"
#include "Global/src/db/DBSaveImages.h"
#include "host/ee/ee.h"
#include "host/iop/iop.h"
#include "tests/common/DBManagerTeardown.h"
#include "tests/Global/db/FakeSeasonModes.h"
#include "tests/bWare/FileTestSupport.h"

namespace savetest {

using dbtest::FakeSeasonModes;

// Each test gets its own database, read from the test disc's folder, and throws it away
// afterwards. MakeCustomTeam puts a known value in several tables of a custom team, and Bytes
// flattens a file struct.
class SaveTest : public filetest::FileSystemTest {
protected:
    void SetUp() override
    {
        filetest::FileSystemTest::SetUp();
        eeSetWarningsQuiet(true);
        iopSetHostDirectory(KREXPRO_TEST_DISC_DIR);
        bFileInit();
        // Built last, because the constructor reads the league files and so needs the host
        // directory set and bFileInit done.
        manager = new cDBManager;
    }
    void TearDown() override
    {
        modes.EndAll();
        DeleteDBManagerForTest(manager);
        eeSetWarningsQuiet(false);
        filetest::FileSystemTest::TearDown();
    }

    // Custom teams' table indexes begin at this count, so team - D() numbers the custom teams from
    // zero.
    unsigned D() const { return manager->mDBTeams->mDefaultTeamCount; }

    // A created player for the custom-team and season tests.
    static tFEPlayer NewPlayer(int position, int rating, const char* last)
    {
        tFEPlayer p;
        std::memset(&p, 0, sizeof p);
        p.position = static_cast<uint8_t>(position);
        p.speed[0] = p.passing[0] = p.checking[0] = p.shooting[0] = static_cast<uint8_t>(rating);
        p.aggressive[0] = p.stamina[0] = p.balance[0] = static_cast<uint8_t>(rating);
        p.overall = static_cast<uint8_t>(rating);
        p.headID = 255;
        // Copying one byte less than the field leaves the zero from memset at its end, so a name
        // that is too long is cut but still terminated.
        std::strncpy(p.lastName, last, sizeof p.lastName - 1);
        return p;
    }

    // A custom team built the way create-a-team does, with six players of
    // its own; returns its table index.
    unsigned MakeCustomTeam(const char* name, int firstRating)
    {
        tFETeam t = *manager->mDBTeams->GetTeam(0);
        std::memset(t.name, 0, sizeof t.name);
        std::strncpy(t.name, name, sizeof t.name - 1);
        EXPECT_EQ(manager->mDBTeams->CreateTeam(&t), static_cast<int>(DB_OK));
        // The new team is the last custom one: with one custom team the index is D() itself, with
        // two it is D() + 1.
        unsigned team = D() + manager->mDBTeams->mCustomTeamCount - 1;
        tFELineup* lineup = manager->mDBLineups->GetLineup(team);
        for (int slot = 0; slot < 6; ++slot) {
            // Slot 0 is the goalie, 1 to 3 are centres and 4 and 5 defensemen; the ratings rise by
            // one per slot, which tells the players apart.
            tFEPlayer p = NewPlayer(slot == 0 ? eGOALIE : (slot < 4 ? eCENTER : eDEFENSE), firstRating + slot, name);
            // The roster stores the returned table index, but the line-up stores p.uid, which is
            // read only after CreatePlayer has had the struct.
            int index = manager->mDBPlayers->CreatePlayer(&p, false);
            EXPECT_GE(index, 0);
            manager->mDBRosters->GetRoster(team)->players[slot] = static_cast<uint16_t>(index);
            manager->mDBRosters->GetRoster(team)->jerseys[slot] = static_cast<uint8_t>(10 + slot);
            manager->mDBRosters->GetRosterStats(team)->season[slot].goals = static_cast<uint8_t>(slot * 3);
            if (slot == 0)
                lineup->goalie = p.uid;
            else if (slot < 4)
                lineup->forwards[0].skaters[slot - 1] = p.uid;
            else
                lineup->defense[0].skaters[slot - 4] = p.uid;
        }
        manager->mDBRosters->GetRoster(team)->captainIndex = 2;
        // Story and equipment rows are counted from the first custom team, unlike rosters and
        // line-ups, which take the full team index.
        unsigned k = team - D();
        manager->mDBStory->GetStory(k)->teamEquipmentLevel = 3;
        manager->mDBStory->GetStory(k)->schedule.mDefaultGamesCount = 2;
        manager->mDBEquipment->GetHockeyBag(k)->equipmentCountX[5] = 4;
        return team;
    }

    // The buffer has the size of the struct in memory, so the writer passed in must not put out
    // more than sizeof(T) bytes.
    template <class T>
    std::vector<uint8_t> Bytes(const T& f, void (*write)(const T&, uint8_t*))
    {
        std::vector<uint8_t> b(sizeof(T));
        write(f, b.data());
        return b;
    }

    cDBManager* manager = nullptr;
    FakeSeasonModes modes;
};

// The zeroing holds only for types without a default constructor of their own; with one,
// make_unique would run that instead.
template <class T>
std::unique_ptr<T> Zeroed()
{
    return std::make_unique<T>();  // value-initialised: every byte zero
}

}  // namespace savetest
