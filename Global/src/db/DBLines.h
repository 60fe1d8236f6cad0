// One default line per team, five skaters and a goalie, filled from the
// team's best players where the lines file leaves a place empty.
#pragma once

#include <cstdint>

#include "Global/src/db/DBManager.h"

// Player uids; 0xFFFF = empty. Entries 0 to 2 are the forwards, 3 and 4 the
// defencemen.
struct tFELine {
    uint16_t players[5];
    uint16_t goalie;
};
static_assert(sizeof(tFELine) == 12, "a line is 12 bytes");

constexpr int FE_LINE_SIZE = 12;
void ReadFELine(const uint8_t* in, tFELine* out);  // 12 bytes
void WriteFELine(const tFELine& in, uint8_t* out);

struct tFEPlayer;

class cDBLines : public cDB {
public:
    static cDBLines* mDBLinesInstance;
    // The skater slots of a roster, 2 to 22.
    static constexpr int NUM_SKATER_SLOTS = 21;

    tFELine* mLineDB = nullptr;        // D + 32 lines
    tFELine* mBackupLineDB = nullptr;  // same size
    uint32_t mDefaultLineCount = 0;
    uint32_t mUsableLineCount = 0;  // default lines whose every place named a player of the team
    uint32_t mCustomLineCount = 0;

    explicit cDBLines(const char* name);
    ~cDBLines() override;

    // Null for an index outside the table.
    tFELine* GetLine(unsigned team) { return team < GetTableSize() ? &mLineDB[team] : nullptr; }
    uint32_t GetTableSize() const { return mDefaultLineCount + DB_SPARE_TEAMS; }

    int CreateLine(tFELine* line);
    void DeleteLine(unsigned customSlot);
    void SetDefaultLine(unsigned team);
    void SortBestPlayers(unsigned team, unsigned short order[NUM_SKATER_SLOTS]);
    static bool BestPlayer(const tFEPlayer* a, const tFEPlayer* b);
    void ClearLines();
    void BackupLines();
    void RestoreLines();
    // The file's lines again, filled from the rosters as at start (the
    // rosters and players are to be the files' first), and no custom lines.
    void ReloadLines();

private:
    // Reads the first count lines of a lines file image and fills them.
    void TakeDefaultLines(const uint8_t* image, uint32_t count, const char* name);
};
