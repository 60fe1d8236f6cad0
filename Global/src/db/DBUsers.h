// Up to 16 user profiles with their career figures and their own pad layout.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBManager.h"

// One user profile; stored in the settings save.
struct tFEUser {
    char name[10];
    uint16_t gamesPlayed;
    uint16_t shots;
    uint16_t goals;
    uint16_t assists;
    uint16_t winningStreak;
    uint16_t losingStreak;
    uint16_t oneTimerGoals;
    uint16_t oneTimersAttempted;
    uint16_t passesAttempted;
    uint16_t passesSucceeded;
    uint16_t hitsReceived;
    uint16_t postsHit;
    uint16_t hitsAttempted;
    uint16_t hitsSucceeded;
    uint16_t wins;
    uint16_t penalties;
    uint16_t fightsWon;
    uint16_t fightsLost;
    uint16_t faceoffsAttempted;
    uint16_t faceoffsSucceeded;
    uint16_t breakaways;
    uint16_t breakawayGoals;
    uint16_t steals;
    uint16_t penaltyMinutes;
    uint16_t shotsAgainst;
    uint16_t goalsAgainst;
    uint16_t breakAwayShotsAgainst;
    uint16_t breakAwayGoalsAgainst;
    // The 28 two-byte counters that follow the ten name bytes end at byte 66. These two bytes
    // carry the floats on to 68, a multiple of four, so the gap is spelled out rather than left to
    // the compiler.
    uint8_t padding[2];
    float timeOfPossesion;
    float timeOnIce;
    uint16_t ppGoals;
    uint16_t ppAssists;
    uint16_t shGoals;
    uint16_t shAssists;
    uint16_t plusMinus;
    uint16_t triviaPoints;
    uint16_t blockPasses;
    uint16_t blockShots;
    uint16_t tourneysWon;
    uint16_t ties;
    uint16_t franchisesWon;
    uint16_t VelmontCupsWon;
    tFEPad padMappingArray;
};
// A field added, dropped or resized among those pinned here stops the build instead of shifting
// the saved records. The pad layout starts at byte 100 and fills the remaining 68.
static_assert(sizeof(tFEUser) == 168, "a user profile is 168 bytes");
static_assert(offsetof(tFEUser, breakAwayGoalsAgainst) == 64, "user layout");
static_assert(offsetof(tFEUser, timeOfPossesion) == 68, "user layout");
static_assert(offsetof(tFEUser, ppGoals) == 76, "user layout");
static_assert(offsetof(tFEUser, VelmontCupsWon) == 98, "user layout");
static_assert(offsetof(tFEUser, padMappingArray) == 100, "user layout");

constexpr int FE_USER_SIZE = 168;
void ReadFEUser(const uint8_t* in, tFEUser* out);  // 168 bytes
void WriteFEUser(const tFEUser& in, uint8_t* out);

// The six button layouts a user picks from, A to F; a new profile starts
// with layout A.
extern const tFEPad gConfigurations[6];

class cDBUsers : public cDB {
public:
    static cDBUsers* mDBUsersInstance;
    static constexpr int MAX_USERS = 16;
    // Lies outside the valid indexes 0 to 15, so it cannot be mistaken for a profile.
    static constexpr int NO_USER = 255;

    tFEUser mUserDB[MAX_USERS] = {};
    int32_t mUserCount = 0;
    int32_t mPrimaryUserIndex = 0;
    // A second set of the same three values. Table, count and primary index belong together: the
    // count and the index mean nothing against another table.
    tFEUser mUserDBBackup[MAX_USERS] = {};
    int32_t mUserCountBackup = 0;
    int32_t mPrimaryUserIndexBackup = 0;

    cDBUsers();
    ~cDBUsers() override;

    int CreateUser(const char* name);
    int GetUserIndex(const char* name) const;
    // The index is not checked and must be 0 to 15, so NO_USER has to be ruled out first. The
    // pointer leads into the live table, and writing through it changes the profile itself.
    tFEUser* GetUser(int index) { return &mUserDB[index]; }
    // The unnamed flag is ignored and the index is stored unchecked.
    void SetPrimaryUser(int index, bool) { mPrimaryUserIndex = index; }
    int GetPrimaryUserIndex() const { return mPrimaryUserIndex; }
    int GetUserCount() const { return mUserCount; }
    void DeleteUser(int index);
    // Resets the count alone; the records and the primary index keep their contents.
    void EmptyDatabase() { mUserCount = 0; }
    void PutDatabase(const tFEUser* users, int n);
    // The profiles, or those kept aside by BackupUsers.
    int GetDatabase(tFEUser* out, int max, bool fromBackup = false) const;
    void BackupUsers();
    void RestoreUsers();
};
