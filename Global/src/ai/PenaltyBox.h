// A side's penalty box: the penalties it is serving and the seats its
// penalized players sit on.
#pragma once

#include "Global/src/db/DBSummary.h"
#include "bWare/inc/bVector.h"

class tClock;
class tPlayer;
class tTeam;

struct tPenaltyBoxEntry {
    tPlayer* pPlayer = nullptr;  // null until he has been moved there
    int nRosterNumber = -1;
    tClock* pPenaltyClock = nullptr;  // counts up to the penalty's length
    bVector3 v3Location{0.0f, 0.0f, 0.0f};  // his seat in the box
    ePenaltyReason ePenaltyType = ePR_NUM_PENALTY_REASONS;  // none yet
};

class tPenaltyBox {
public:
    // Two seats: a side is never more than two players short.
    static constexpr int MAX_PENALTIES = 2;
    // Seat x and the two seats' distance from centre ice along y; the home
    // box is on the -y side of the timekeeper, the away box on the +y side.
    static constexpr float SEAT_X = -13.428f;
    static constexpr float SEAT_Y[MAX_PENALTIES] = {2.4f, 3.4f};
    // Of the period's length: a fight costs a quarter, anything else a tenth.
    static constexpr float FIGHTING_SHARE = 0.25f;
    static constexpr float MINOR_SHARE = 0.1f;

    explicit tPenaltyBox(tTeam* team);
    ~tPenaltyBox();
    tPenaltyBox(const tPenaltyBox&) = delete;
    tPenaltyBox& operator=(const tPenaltyBox&) = delete;

    // Records a penalty for the player; he is taken off the ice at the next
    // faceoff (AddPenalizedPlayers). False when both seats are taken: a third
    // penalty has nowhere to be served.
    bool AddPlayerToBox(tPlayer* player, ePenaltyReason reason);
    // Every penalty without its player takes him off the ice into the box.
    void AddPenalizedPlayers();
    // Once a frame: penalties whose time is up let their players out.
    void Update();
    // Every penalty ends at once (shootout, end of the match).
    void CancelAllPenalties();
    // A power-play goal ends the non-fighting penalty that has run longest.
    void RemoveOldestPenalty();
    // The served players go back among those on the ice while the sides'
    // players are rebuilt; the penalties themselves stay.
    void RemovePenalizedPlayers();
    void StartPenaltyClocks();
    void StopPenaltyClocks();
    bool IsPlayerPenalized(int rosterNumber) const;

    tTeam* pTeam = nullptr;
    tPenaltyBoxEntry* aActivePenalties[MAX_PENALTIES] = {};  // the active ones first
    int nNumActivePenalties = 0;

private:
    // The entry's player leaves the box and steps back onto the ice.
    void ReleasePlayer(tPenaltyBoxEntry* entry);
    void SwapFirstEntries();
};
