// The fantasy draft: every league roster emptied, then the 30 clubs pick
// from one pool in a serpentine order until each holds 23 players. Users
// pick on the draft screen; computer clubs pick by what their roster lacks.
#pragma once

#include <cstdint>

#include "Global/src/db/DBSort.h"

struct tFERoster;
struct tFEPlayer;

enum ePICK_CHOICE : int {
    ePICK_RANDOM = 0,
    ePICK_PLAY_MAKER = 1,
    ePICK_SCORER = 2,
    ePICK_HITTER = 3,
    ePICK_GOON = 4,
    ePICK_GOALIE = 5,
};

// The width of the best-of-pool window random picks come from.
extern unsigned int gDraftPickRandomRange;
// Set: the next computer pick writes the draft listings.
extern unsigned int gPrintDrafts;

class cDBDraft {
public:
    static constexpr unsigned MAX_PLAYERS = 1702;
    static constexpr unsigned TEAMS = 30;
    static constexpr unsigned ROUNDS = 23;
    static constexpr unsigned FIRST_SKATER_SLOT = 2;
    static constexpr unsigned FULL = 23;
    static constexpr int NO_PICK = -1;
    static cDBDraft* mDBDraftInstance;

    int32_t mDraftPick = NO_PICK;  // pool index of the pick to commit; NO_PICK: the club passes
    uint32_t mPlayerCount = 0;
    uint32_t mRoundIndex = 0;
    int32_t mTeamIndex = 0;  // draft position on the clock
    uint32_t mTeamCount = TEAMS;
    ePICK_CHOICE mChoice = ePICK_RANDOM;
    int32_t mDirection = 1;
    eSortField mSortField = eSORT_LEAGUE_ATTRIBUTE_OVERALL;
    uint8_t mDraftOver = 0;
    tFERoster* mRosters = nullptr;
    uint16_t mRandomTeams[TEAMS] = {};
    uint16_t mPlayers[MAX_PLAYERS] = {};  // best overall first
    uint16_t mSortedPlayers[MAX_PLAYERS] = {};
    uint16_t mRoundPicks[TEAMS][ROUNDS] = {};
    uint8_t mSkaterCount[TEAMS] = {};  // next skater slot; FULL = no room
    uint8_t mGoalieCount[TEAMS] = {};
    uint32_t mMemUsage = 0;
    // Computer picks that found nothing to take (a pool without a fitting
    // player): the club passed.
    uint32_t mPasses = 0;

    // Empties every roster into the pool; the order drawn at random.
    cDBDraft();
    virtual ~cDBDraft();
    cDBDraft(const cDBDraft&) = delete;
    cDBDraft& operator=(const cDBDraft&) = delete;

    void RandomizeTeams(const unsigned* teams);
    void SwapTeams(unsigned a, unsigned b);
    void DraftPick();
    void SetDraftPick();
    // A user's pick by its place in the displayed list; false and nothing
    // changed when the club has no room for him.
    bool SetDraftedPlayer(unsigned listIndex);
    void SortPlayers(eSortField field);
    // 0xFFFF for a team outside the draft or a pick not made.
    unsigned GetRoundPlayerIndex(unsigned team, unsigned round) const;
    unsigned GetRosterPlayerIndex(unsigned team, unsigned slot) const;
    void SetFreeAgent();
    void ClearDraft();
    void ResetDraft();
    void PrintTeams();
    void PrintRoundPicks();
    void ListPlayers();
    void Think();
    int PickPlayer();
    int PickScorer();
    int PickPlayMaker();
    int PickHitter();
    int PickGoon();
    int PickGoalie();

    // The draft position of a team-table index, -1 when not drafting.
    int PositionOf(unsigned team) const;
    unsigned TeamOnTheClock() const { return mRandomTeams[mTeamIndex]; }
    bool IsOver() const { return mDraftOver != 0; }

private:
    bool Fits(unsigned position, const tFEPlayer* p, bool randomPick) const;
    int PickBy(int attribute);
    void Commit(int poolIndex);
    void Advance();
    void Finish();
    void EmptyRosters();
    // Best overall first, by exchanges, so equal ratings keep a fixed order.
    void SortPool();
};
