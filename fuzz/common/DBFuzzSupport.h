// The database of the test disc's league, built the way start-up builds it,
// for the fuzz targets of the save images and the database tables, with the
// season modes' stores that a load makes.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Global/src/db/DBManager.h"
#include "Global/src/db/DBSaveImages.h"
#include "bWare/inc/bFile.h"
#include "host/cdvd/cdvd.h"
#include "host/ee/ee.h"
#include "host/iop/iop.h"
#include "tests/common/DBManagerTeardown.h"
#include "tests/Global/db/FakeSeasonModes.h"

namespace dbfuzz {

using dbtest::FakeSeasonModes;

// The test disc's folder: $KREXPRO_TEST_DISC_DIR, or "testdisc" in the build
// folder the program lies one level below (build/fuzz/<program>).
inline std::string TestDiscDir()
{
    if (const char* dir = std::getenv("KREXPRO_TEST_DISC_DIR"))
        return dir;
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::canonical("/proc/self/exe", ec);
    std::filesystem::path dir = exe.parent_path().parent_path() / "testdisc";
    if (ec || !std::filesystem::is_directory(dir / "KREXPRO" / "FE", ec))
        eeFatal("the test disc folder (build/testdisc) was not found; build the testdisc target or set "
                "KREXPRO_TEST_DISC_DIR");
    return dir.string();
}

// A fresh file system reading the game's files from a host folder.
inline void UseHostFolder(const std::string& dir)
{
    bFileSystemResetForTests();
    cdvdEjectImage();
    iopSetHostDirectory(nullptr);
    iopReset();
    bSetFilePathRoot("KREXPRO\\");
    bFileRoundRobin = 0;
    iopSetHostDirectory(dir.c_str());
    bFileInit();
}

// Keeps the installation key of a fuzzing run out of the user's own folder.
inline void UseScratchUserFolder(const char* name)
{
    static std::string folder;
    folder = (std::filesystem::temp_directory_path() / name).string();
    eeConfig config = eeGetConfig();
    config.userDirectory = folder.c_str();
    eeInit(config);
}

// Hands every part of the database a save image can change to add(p, n):
// every table, every count, which season-mode stores run and their saved
// fields.
template <class F>
void ForEachPart(cDBManager* m, F add)
{
    cDBPlayers* pl = m->mDBPlayers;
    add(pl->mPlayerDB, sizeof(tFEPlayer) * static_cast<size_t>(pl->GetTableSize()));
    add(&pl->mCustomPlayerCount, sizeof pl->mCustomPlayerCount);
    add(pl->mSeasonCreatedPlayers, sizeof pl->mSeasonCreatedPlayers);
    add(&pl->mSeasonCreatedPlayerCount, sizeof pl->mSeasonCreatedPlayerCount);
    cDBRosters* r = m->mDBRosters;
    add(r->mRosterDB, sizeof(tFERoster) * static_cast<size_t>(r->GetTableSize()));
    add(r->mRosterStatsDB, sizeof(tFERosterStats) * static_cast<size_t>(r->GetTableSize()));
    add(r->mFreeAgentDB, sizeof(tFEFreeAgent) * cDBRosters::NUM_FREE_AGENTS);
    add(&r->mCustomRosterCount, sizeof r->mCustomRosterCount);
    add(&r->mSeasonCustomRosterCount, sizeof r->mSeasonCustomRosterCount);
    add(&r->mFreeAgentCount, sizeof r->mFreeAgentCount);
    add(&r->mCreatedFreeAgentCount, sizeof r->mCreatedFreeAgentCount);
    cDBTeams* t = m->mDBTeams;
    add(t->mTeamDB, sizeof(tFETeam) * t->GetTableSize());
    add(&t->mCustomTeamCount, sizeof t->mCustomTeamCount);
    add(&t->mSeasonCustomTeamCount, sizeof t->mSeasonCustomTeamCount);
    add(m->mDBLines->mLineDB, sizeof(tFELine) * m->mDBLines->GetTableSize());
    add(&m->mDBLines->mCustomLineCount, sizeof m->mDBLines->mCustomLineCount);
    cDBLineups* lu = m->mDBLineups;
    add(lu->mLineupDB, sizeof(tFELineup) * lu->GetTableSize());
    add(&lu->mCustomLineupCount, sizeof lu->mCustomLineupCount);
    add(&lu->mCustomSeasonLineupCount, sizeof lu->mCustomSeasonLineupCount);
    add(m->mDBUsers->mUserDB, sizeof m->mDBUsers->mUserDB);
    add(&m->mDBUsers->mUserCount, sizeof m->mDBUsers->mUserCount);
    add(&m->mDBUsers->mPrimaryUserIndex, sizeof m->mDBUsers->mPrimaryUserIndex);
    add(m->mDBRecords->mRecords, sizeof m->mDBRecords->mRecords);
    add(m->mDBEquipment->mHockeyBags, sizeof m->mDBEquipment->mHockeyBags);
    add(&m->mDBSchedule->mData, sizeof m->mDBSchedule->mData);
    add(m->mDBStory->mStory, sizeof m->mDBStory->mStory);
    add(&m->mDBStory->mFranchiseCount, sizeof m->mDBStory->mFranchiseCount);
    add(m->mDBGame->GetGameSettings(), sizeof(tGameSettings));
    add(m->mDBGame->GetGlobalSettings(), sizeof(tGlobalSettings));
    add(m->mDBGame->GetTeamImpactPlayer(), sizeof(tFEImpactPlayer) * cDBGame::NUM_TEAM_IMPACT_PLAYERS);
    add(&m->mBackup, sizeof m->mBackup);
    add(&m->mOnlineBackupCount, sizeof m->mOnlineBackupCount);
    add(&cDBSeason::mDBSeasonInstance, sizeof cDBSeason::mDBSeasonInstance);
    add(&cDBDataTree::mDBDataTreeInstance, sizeof cDBDataTree::mDBDataTreeInstance);
    add(&cDBDataTree::mType, sizeof cDBDataTree::mType);
    if (cDBSeason* s = cDBSeason::mDBSeasonInstance) {
        add(s->mTeams, sizeof s->mTeams);
        add(&s->mUserTeams, sizeof s->mUserTeams);
        add(s->mConferences, sizeof s->mConferences);
        add(s->mDivisions, sizeof s->mDivisions);
        add(s->mTeamStats, sizeof s->mTeamStats);
        add(&s->mPlayoffLength, sizeof s->mPlayoffLength);
        add(&s->mTradeLogic, sizeof s->mTradeLogic);
        add(&s->mTradeDeadline, sizeof s->mTradeDeadline);
    }
    if (cDBDataTree* b = cDBDataTree::mDBDataTreeInstance) {
        add(&b->mTeamCount, sizeof b->mTeamCount);
        add(&b->mBestOfGamesCount, sizeof b->mBestOfGamesCount);
        add(&b->mCurrentRound, sizeof b->mCurrentRound);
        add(b->mTeams, sizeof b->mTeams);
        add(&b->mUserTeams, sizeof b->mUserTeams);
        add(b->mConferences, sizeof b->mConferences);
        add(b->mGroups, sizeof b->mGroups);
        add(b->mMatchups, sizeof b->mMatchups);
        add(b->mTeamStats, sizeof b->mTeamStats);
    }
}

// Those parts as one comparable blob.
inline std::vector<uint8_t> Snapshot(cDBManager* m)
{
    std::vector<uint8_t> s;
    ForEachPart(m, [&](const void* p, size_t n) {
        const uint8_t* b = static_cast<const uint8_t*>(p);
        s.insert(s.end(), b, b + n);
    });
    return s;
}

// Puts a snapshot of the same database, taken while no season mode ran,
// back: the modes a load started end first.
inline void Restore(cDBManager* m, const std::vector<uint8_t>& s)
{
    FakeSeasonModes::EndAll();
    size_t at = 0;
    ForEachPart(m, [&](void* p, size_t n) {
        if (at + n > s.size())
            eeFatal("a snapshot of another database");
        std::memcpy(p, s.data() + at, n);
        at += n;
    });
}

// Sets word 0 of a card image to the checksum of the rest.
inline void SealImage(uint8_t* image, unsigned size)
{
    uint32_t sum = SaveImageCheckSum(image, size);
    for (int i = 0; i < 4; ++i)
        image[i] = static_cast<uint8_t>(sum >> (8 * i));
}

}  // namespace dbfuzz
