// Each team's full line-up: four forward lines, three defence pairs and a
// goalie. It tells starters from spare players and mends a line-up whose
// players have left the roster.
#pragma once

#include <cstdint>

#include "Global/src/db/DBManager.h"
#include "Global/src/db/DBPlayers.h"

struct tFEForwardLine {
    uint16_t skaters[3];  // centre, wing, wing
};
struct tFEDefenseLine {
    uint16_t skaters[2];
};

// Player uids; 0xFFFF = empty. A full line-up has 19 starters.
struct tFELineup {
    tFEForwardLine forwards[4];
    tFEDefenseLine defense[3];
    uint16_t goalie;
};
static_assert(sizeof(tFELineup) == 38, "a line-up is 38 bytes");

constexpr int FE_LINEUP_SIZE = 38;
constexpr int LINEUP_STARTERS = 19;
void ReadFELineup(const uint8_t* in, tFELineup* out);  // 38 bytes
void WriteFELineup(const tFELineup& in, uint8_t* out);

enum ePlayerStatus : int {
    INVALID = 0,    // empty roster slot
    STARTER = 1,    // in the line-up
    BLACK_ACE = 2,  // on the roster but not in the line-up
};

class cDBLineups : public cDB {
public:
    static cDBLineups* mspInstance;
    static constexpr int NUM_STATUS_SLOTS = 23;

    tFELineup* mLineupDB = nullptr;        // D + 32
    tFELineup* mBackupLineupDB = nullptr;  // D
    uint32_t mDefaultLineupCount = 0;
    uint32_t mUsableLineupCount = 0;  // default line-ups whose every place named a player of the team
    uint32_t mCustomLineupCount = 0;
    uint32_t mCustomSeasonLineupCount = 0;
    ePlayerStatus mLineupStatus[NUM_STATUS_SLOTS] = {};
    char mFileName[64] = {};

    explicit cDBLineups(const char* name);
    ~cDBLineups() override;

    // Null for an index outside the table.
    tFELineup* GetLineup(unsigned team) { return team < GetTableSize() ? &mLineupDB[team] : nullptr; }
    uint32_t GetTableSize() const { return mDefaultLineupCount + DB_SPARE_TEAMS; }

    void CreateLineup(const tFELineup* lineup);
    void CreateSeasonLineup(const tFELineup* lineup);
    void DeleteLineup(unsigned customSlot);
    void DeleteSeasonLineup(unsigned n);

    int UpdateLineupStatus(unsigned team);
    bool IsStarter(unsigned team, unsigned uid);
    unsigned short FillSpot(unsigned team, ePOSITION position);
    int Repair(unsigned team);

    void ReloadLineups();
    // The whole table as at start: the file's line-ups repaired from the
    // rosters (the files' first), and no custom or season line-ups.
    void ReloadDefaultLineups();
    void BackupLineups();
    void RestoreLineups();

private:
    // Copies the file's records into the first D line-ups, checking them.
    void CopyFileLineups(const uint8_t* image, uint32_t count, const char* name);
    // Fills the places of the default line-ups that name nobody of the team.
    void RepairDefaultLineups();
};
