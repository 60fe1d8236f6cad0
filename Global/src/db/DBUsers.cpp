/*
 * Keeps the table of user profiles and converts a profile to and from its little-endian byte
 * record. Profiles lie packed at the front of mUserDB, and mUserCount marks where they end; an
 * index is a profile's only handle, so deleting one renumbers the later ones, the primary user and
 * the users named in the running game's statistics. Names identify profiles and are cut to the
 * field both when stored and when looked up. One backup copy of the table, its count and the
 * primary index can be taken and restored.
 */
#include "Global/src/db/DBUsers.h"

#include <cstring>

#include "Global/src/db/DBLittleEndian.h"
#include "Global/src/pad/GlobalPad.h"

cDBUsers* cDBUsers::mDBUsersInstance = nullptr;

namespace {

// Short names to keep the layout table readable. Each layout after the first exchanges two button
// positions, the same two in both rows: the second swaps P with SH in row 0 and SP with SC in row
// 1.
constexpr uint32_t P = PAD_PASS, SH = PAD_SHOT, DK = PAD_DEKE, GP = PAD_GUARDPUCK, DB = PAD_DUMP_ALONG_BOARDS,
                   TB = PAD_TURBO, TA = PAD_TAUNT, CC = PAD_CALLCOACH, SP = PAD_SELECTPLAYER, SC = PAD_STICKCHECK,
                   BC = PAD_BODYCHECK, BP = PAD_BLOCKPUCK;

}  // namespace

// Row 0 with the puck, row 1 without; layout A is the settings' default.
const tFEPad gConfigurations[6] = {
    {{{P, SH, DK, GP, DB, TB, TA, CC}, {SP, SC, DK, BC, BP, TB, TA, CC}}, 1},
    {{{SH, P, DK, GP, DB, TB, TA, CC}, {SC, SP, DK, BC, BP, TB, TA, CC}}, 1},
    {{{GP, SH, DK, P, DB, TB, TA, CC}, {BC, SC, DK, SP, BP, TB, TA, CC}}, 1},
    {{{P, SH, GP, DK, DB, TB, TA, CC}, {SP, SC, BC, DK, BP, TB, TA, CC}}, 1},
    {{{P, TB, DK, GP, DB, SH, TA, CC}, {SP, TB, DK, BC, BP, SC, TA, CC}}, 1},
    {{{P, SH, DK, TB, DB, GP, TA, CC}, {SP, SC, DK, TB, BP, BC, TA, CC}}, 1},
};

// The order of the reads is the record format, and WriteFEUser must list the same fields in the
// same order. A field added or moved in one of them alone shifts everything behind it.
void ReadFEUser(const uint8_t* in, tFEUser* out)
{
    cDBByteReader r(in);
    r.Bytes(out->name, sizeof out->name);
    uint16_t* career[] = {
        &out->gamesPlayed,     &out->shots,           &out->goals,           &out->assists,
        &out->winningStreak,   &out->losingStreak,    &out->oneTimerGoals,   &out->oneTimersAttempted,
        &out->passesAttempted, &out->passesSucceeded, &out->hitsReceived,    &out->postsHit,
        &out->hitsAttempted,   &out->hitsSucceeded,   &out->wins,            &out->penalties,
        &out->fightsWon,       &out->fightsLost,      &out->faceoffsAttempted, &out->faceoffsSucceeded,
        &out->breakaways,      &out->breakawayGoals,  &out->steals,          &out->penaltyMinutes,
        &out->shotsAgainst,    &out->goalsAgainst,    &out->breakAwayShotsAgainst, &out->breakAwayGoalsAgainst,
    };
    for (uint16_t* v : career)
        *v = r.U16();
    // The 10 bytes of name and 28 counters of two bytes make 66; these two bring the floats to
    // offset 68, a multiple of four.
    r.Bytes(out->padding, 2);
    out->timeOfPossesion = r.F32();
    out->timeOnIce = r.F32();
    uint16_t* more[] = {
        &out->ppGoals,      &out->ppAssists,   &out->shGoals, &out->shAssists,     &out->plusMinus,
        &out->triviaPoints, &out->blockPasses, &out->blockShots, &out->tourneysWon, &out->ties,
        &out->franchisesWon, &out->VelmontCupsWon,
    };
    for (uint16_t* v : more)
        *v = r.U16();
    for (auto& row : out->padMappingArray.padMapping)
        for (uint32_t& action : row)
            action = r.U32();
    out->padMappingArray.rumble = r.U32();
}

void WriteFEUser(const tFEUser& in, uint8_t* out)
{
    cDBByteWriter w(out);
    w.Bytes(in.name, sizeof in.name);
    const uint16_t career[] = {
        in.gamesPlayed,     in.shots,           in.goals,          in.assists,
        in.winningStreak,   in.losingStreak,    in.oneTimerGoals,  in.oneTimersAttempted,
        in.passesAttempted, in.passesSucceeded, in.hitsReceived,   in.postsHit,
        in.hitsAttempted,   in.hitsSucceeded,   in.wins,           in.penalties,
        in.fightsWon,       in.fightsLost,      in.faceoffsAttempted, in.faceoffsSucceeded,
        in.breakaways,      in.breakawayGoals,  in.steals,         in.penaltyMinutes,
        in.shotsAgainst,    in.goalsAgainst,    in.breakAwayShotsAgainst, in.breakAwayGoalsAgainst,
    };
    for (uint16_t v : career)
        w.U16(v);
    // Padding is written as zeros, not as it was read, so equal profiles give equal bytes.
    w.Zero(2);
    w.F32(in.timeOfPossesion);
    w.F32(in.timeOnIce);
    const uint16_t more[] = {
        in.ppGoals,      in.ppAssists,   in.shGoals,    in.shAssists,   in.plusMinus, in.triviaPoints,
        in.blockPasses,  in.blockShots,  in.tourneysWon, in.ties,       in.franchisesWon, in.VelmontCupsWon,
    };
    for (uint16_t v : more)
        w.U16(v);
    for (const auto& row : in.padMappingArray.padMapping)
        for (uint32_t action : row)
            w.U32(action);
    w.U32(in.padMappingArray.rumble);
}

namespace {

// A profile's name as a C string: it ends inside its 10 bytes.
bool sameName(const tFEUser& u, const char* name)
{
    return std::strncmp(u.name, name, sizeof u.name) == 0;
}

} // namespace

cDBUsers::cDBUsers()
{
    mDBUsersInstance = this;
}

// Clears the pointer only if it still refers to this object, since a later cDBUsers would have put
// itself there.
cDBUsers::~cDBUsers()
{
    if (mDBUsersInstance == this)
        mDBUsersInstance = nullptr;
}

// Returns 1 when the profile exists afterwards, whether it was made now or was there before, and 0
// for a null or empty name or a full table. The lookup comes before the test for space, so a known
// name succeeds even when the table is full.
int cDBUsers::CreateUser(const char* name)
{
    if (!name || !name[0])
        return 0;
    if (GetUserIndex(name) != NO_USER)
        return 1;
    if (mUserCount >= MAX_USERS)
        return 0;
    tFEUser& u = mUserDB[mUserCount];
    std::memset(&u, 0, sizeof u);
    // Names are cut to the field, which always keeps its terminator.
    std::strncpy(u.name, name, sizeof u.name - 1);
    u.padMappingArray = gConfigurations[0];
    ++mUserCount;
    return 1;
}

// The match is exact, including case, over the nine characters that are kept. A profile created as
// "Christopher" is stored as "Christoph", and either spelling finds it.
int cDBUsers::GetUserIndex(const char* name) const
{
    if (!name)
        return NO_USER;
    // A name longer than the field is looked up as it would have been stored.
    char stored[sizeof(tFEUser::name)] = {};
    std::strncpy(stored, name, sizeof stored - 1);
    for (int i = 0; i < mUserCount && i < MAX_USERS; ++i)
        if (sameName(mUserDB[i], stored))
            return i;
    return NO_USER;
}

void cDBUsers::DeleteUser(int index)
{
    if (index < 0 || index >= mUserCount)
        return;
    // The statistics slots refer to users by index and must follow the shift: after deleting user
    // 2, a slot for user 2 becomes NO_USER and one for user 4 becomes 3. Slots already at NO_USER
    // are left out of the renumbering.
    if (cDBGame* game = cDBGame::mDBGameInstance) {
        if (game->mUsersGameStats) {
            for (int slot = 0; slot < cDBGame::NUM_USERS; ++slot) {
                uint32_t& user = game->mUsersGameStats[slot].userIndex;
                if (user == static_cast<uint32_t>(index))
                    user = NO_USER;
                else if (user != NO_USER && user > static_cast<uint32_t>(index))
                    --user;
            }
        }
    }
    if (index < MAX_USERS - 1)
        std::memmove(&mUserDB[index], &mUserDB[index + 1], (MAX_USERS - 1 - index) * sizeof(tFEUser));
    --mUserCount;
    // The primary user follows the same shift; if he is the one deleted, the first profile takes
    // his place.
    if (mPrimaryUserIndex == index)
        mPrimaryUserIndex = 0;
    else if (mPrimaryUserIndex > index)
        --mPrimaryUserIndex;
    // The count is already lowered, so this clears the place just behind the last profile. The
    // table's final entry is cleared as well, because the move shifts nothing into it.
    std::memset(&mUserDB[mUserCount], 0, sizeof(tFEUser));
    std::memset(&mUserDB[MAX_USERS - 1], 0, sizeof(tFEUser));
}

// Appends to the profiles already present and does not look for equal names. Once the table is
// full, the remaining ones are dropped.
void cDBUsers::PutDatabase(const tFEUser* users, int n)
{
    for (int i = 0; i < n && mUserCount < MAX_USERS; ++i) {
        mUserDB[mUserCount] = users[i];
        // A profile from a save keeps its name inside the field.
        mUserDB[mUserCount].name[sizeof(tFEUser::name) - 1] = 0;
        ++mUserCount;
    }
}

int cDBUsers::GetDatabase(tFEUser* out, int max, bool fromBackup) const
{
    const tFEUser* users = fromBackup ? mUserDBBackup : mUserDB;
    const int count = fromBackup ? mUserCountBackup : mUserCount;
    // Copies no more than the caller's array holds and returns the number copied; a negative max
    // copies nothing and gives 0.
    int n = count < max ? count : max;
    for (int i = 0; i < n; ++i)
        out[i] = users[i];
    return n < 0 ? 0 : n;
}

void cDBUsers::BackupUsers()
{
    std::memcpy(mUserDBBackup, mUserDB, sizeof mUserDB);
    mUserCountBackup = mUserCount;
    mPrimaryUserIndexBackup = mPrimaryUserIndex;
}

// The count and primary index must come back together with the table, since both are meaningful
// only for the profiles they were saved with.
void cDBUsers::RestoreUsers()
{
    std::memcpy(mUserDB, mUserDBBackup, sizeof mUserDB);
    mUserCount = mUserCountBackup;
    mPrimaryUserIndex = mPrimaryUserIndexBackup;
}
