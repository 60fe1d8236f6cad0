// A test makes the database manager that lives for the whole program; this
// takes its stores down again, last made first, so that no instance
// outlives the test.
#pragma once

#include "Global/src/db/DBEquipment.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBLines.h"
#include "Global/src/db/DBLineups.h"
#include "Global/src/db/DBManager.h"
#include "Global/src/db/DBPlayers.h"
#include "Global/src/db/DBRecords.h"
#include "Global/src/db/DBRosters.h"
#include "Global/src/db/DBSeasonTypes.h"
#include "Global/src/db/DBTeams.h"
#include "Global/src/db/DBUsers.h"

inline void DeleteDBManagerForTest(cDBManager*& manager)
{
    if (!manager)
        return;
    delete manager->mDBGame;
    delete manager->mDBStory;
    delete manager->mDBEquipment;
    delete manager->mDBRecords;
    delete manager->mDBUsers;
    delete manager->mDBSchedule;
    delete manager->mDBLineups;
    delete manager->mDBLines;
    delete manager->mDBTeams;
    delete manager->mDBRosters;
    delete manager->mDBPlayers;
    delete manager;
    manager = nullptr;
    pDBManager = nullptr;
}
