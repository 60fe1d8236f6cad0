// How the match database is made and how a match is set up in it from the
// tables: the teams that meet, private copies of their records, the starting
// line, goalie and bench, the story hero items and impact flags, and the
// clearing of the live data between matches.
#include "Global/src/db/DBGame.h"

#include "Global/src/ai/Team.h"

#include "Global/src/db/DBFEHelpers.h"
#include "Global/src/db/DBLines.h"
#include "Global/src/db/DBManager.h"
#include "Global/src/db/DBPlayers.h"
#include "Global/src/db/DBRosters.h"
#include "Global/src/db/DBSeasonTypes.h"
#include "Global/src/db/DBSort.h"
#include "Global/src/db/DBTeams.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/jerseys/HeritageJerseyMananger.h"
#include "bWare/inc/bMemory.h"

#include <iterator>
#include <new>

namespace {
// Each record starts 16-byte aligned inside the store's block.
constexpr uint32_t Aligned(uint32_t bytes)
{
    // Rounds up to the next multiple of 16 by adding 15 and clearing the low four bits: 20 becomes
    // 35 and then 32, while 32 becomes 47 and falls back to 32.
    return (bytes + 15u) & ~15u;
}

bool IsEmptyUid(uint32_t uid)
{
    return uid == cDBGame::EMPTY_UID;
}

// The match is set up from the player, roster and line tables; a store made
// without them (a tool, a test of the settings alone) keeps empty copies.
bool TablesReady()
{
    return cDBPlayers::mDBPlayersInstance != nullptr && cDBRosters::mDBRostersInstance != nullptr &&
           cDBLines::mDBLinesInstance != nullptr;
}
}  // namespace

cDBGame::cDBGame()
{
    // One zero-filled block holds every record the store allocates, each at
    // a 16-byte boundary, in the order the records are listed.
    const uint32_t sizes[] = {
        Aligned(sizeof(tFEImpactPlayer) * NUM_TEAM_IMPACT_PLAYERS),
        Aligned(sizeof(tUserGameStats) * NUM_USERS),
        Aligned(sizeof(tPlayerGameStats) * NUM_ROSTER_SLOTS),
        Aligned(sizeof(tPlayerGameStats) * NUM_ROSTER_SLOTS),
        Aligned(sizeof(tPlayerGameStats) * NUM_ROSTER_SLOTS),
        Aligned(sizeof(tPlayerGameStats) * NUM_ROSTER_SLOTS),
        Aligned(sizeof(tTeamGameStats) * 2),
        Aligned(sizeof(tFEPlayer) * NUM_ROSTER_SLOTS),
        Aligned(sizeof(tFEPlayer) * NUM_ROSTER_SLOTS),
        Aligned(sizeof(tFETeam) * 2),
        Aligned(sizeof(tFERoster) * 2),
        Aligned(sizeof(tGameData)),
        Aligned(sizeof(tGameSettings)),
        Aligned(sizeof(tGameSettings)),
        Aligned(sizeof(tGlobalSettings)),
        Aligned(sizeof(tStoryTaskTracker)),
    };
    uint32_t bytes = 0;
    for (uint32_t size : sizes)
        bytes += size;
    mRecordBlock = static_cast<uint8_t*>(bMalloc(static_cast<int>(bytes), 0));
    bMemSet(mRecordBlock, 0, static_cast<int>(bytes));
    uint8_t* next = mRecordBlock;
    int record = 0;
    // Hands out the block piece by piece: each call returns the current position and moves on by
    // the next entry of sizes. The calls below must therefore follow the order of that list
    // exactly, or a record gets the space meant for another. The task tracker is last in the list
    // and is placed from the block's end instead, so no call takes it.
    auto take = [&next, &record, &sizes]() {
        uint8_t* p = next;
        next += sizes[record++];
        return p;
    };

    mTeamImpactPlayers = reinterpret_cast<tFEImpactPlayer*>(take());
    for (int team = 0; team < NUM_TEAM_IMPACT_PLAYERS; ++team)
        mTeamImpactPlayers[team].ResetTeamImpactPlayers();
    // The tracker's record is the last of the block; it starts without tasks.
    mTaskTracker = new (mRecordBlock + bytes - sizes[std::size(sizes) - 1]) tStoryTaskTracker;
    mDBGameInstance = this;

    for (int pad = 0; pad < 8; ++pad)
        mPadSides[pad] = eNO_SIDES;

    mUsersGameStats = reinterpret_cast<tUserGameStats*>(take());
    mPlayerGameStats[eHOME] = reinterpret_cast<tPlayerGameStats*>(take());
    mPlayerGameStats[eAWAY] = reinterpret_cast<tPlayerGameStats*>(take());
    mPlayerPeriodStats[eHOME] = reinterpret_cast<tPlayerGameStats*>(take());
    mPlayerPeriodStats[eAWAY] = reinterpret_cast<tPlayerGameStats*>(take());
    mTeamsGameStats = reinterpret_cast<tTeamGameStats*>(take());
    mPlayers[eHOME] = reinterpret_cast<tFEPlayer*>(take());
    mPlayers[eAWAY] = reinterpret_cast<tFEPlayer*>(take());
    mTeams = reinterpret_cast<tFETeam*>(take());
    mRosters = reinterpret_cast<tFERoster*>(take());
    mGameData = reinterpret_cast<tGameData*>(take());
    mGameSettings = reinterpret_cast<tGameSettings*>(take());
    mBackupGameSettings = reinterpret_cast<tGameSettings*>(take());
    mGlobalSettings = reinterpret_cast<tGlobalSettings*>(take());

    // The game data exists before the teams are chosen: the default line
    // passes over injured players.
    pGameData = mGameData;
    mGameTeams[eHOME] = 0;
    mGameTeams[eAWAY] = 0;
    // This runs while the game data is still only the zero fill of the block, so the injury flags
    // that SetDefaultLine reads are all clear. ResetGameData comes after it, because it also
    // clears the fantasy mark in the player copies made here.
    RandomizeTeams();
    ResetGameData();
    mGoalsStreak[eHOME] = 0;
    mGoalsStreak[eAWAY] = 0;

    bMemSet(mGameSettings, 0, sizeof(tGameSettings));
    bMemSet(mGlobalSettings, 0, sizeof(tGlobalSettings));
    // The settings are zeroed first and then given their defaults. The backup is copied only after
    // both calls, so it starts out equal to the current settings.
    SetDefaultGameSettings(true);
    InitSoundSettings();
    *mBackupGameSettings = *mGameSettings;

    mJerseys[eHOME] = 0;
    mJerseys[eAWAY] = 1;
    mMemUsage = bytes;
    cDBMemUsage::mMemUsage += static_cast<int>(bytes);

    mTimeOutAvailable[eHOME] = 1;
    mTimeOutAvailable[eAWAY] = 1;
}

cDBGame::~cDBGame()
{
    // The shared pointers are cleared only while they still point to this store, so destroying an
    // old store leaves those of a newer one alone.
    if (pGameData == mGameData)
        pGameData = nullptr;
    if (mDBGameInstance == this)
        mDBGameInstance = nullptr;
    // The tracker was built in place inside the record block, so its destructor has to be called
    // by hand, and before the block is freed. The other records are plain memory and go with the
    // block.
    if (mTaskTracker)
        mTaskTracker->~tStoryTaskTracker();
    bFree(mRecordBlock);
    cDBMemUsage::mMemUsage -= static_cast<int>(mMemUsage);
}

tFERoster* cDBGame::GetRoster(int side)
{
    return &mRosters[side];
}

tFETeam* cDBGame::GetTeam(int side)
{
    return &mTeams[side];
}

tFEPlayer* cDBGame::GetPlayer(int side, int rosterSlot)
{
    // A side that found no one for a place (no goalie in its roster, say)
    // asks for a slot past the table: it gets nobody, not the next record.
    if ((side != eHOME && side != eAWAY) || mPlayers[side] == nullptr || rosterSlot < 0 ||
        rosterSlot >= NUM_ROSTER_SLOTS)
        return nullptr;
    return &mPlayers[side][rosterSlot];
}

tFEImpactPlayer* cDBGame::GetTeamImpactPlayer(unsigned teamIndex)
{
    return &mTeamImpactPlayers[teamIndex];
}

int cDBGame::GetPlayerCount(int side, ePlayerType type) const
{
    int count = 0;
    for (int slot = 0; slot < NUM_ROSTER_SLOTS; ++slot) {
        const tFEPlayer& player = mPlayers[side][slot];
        if (IsEmptyUid(player.uid))
            continue;
        bool goalie = player.position == 0;
        // Two yes-or-no answers are compared: was a goalie asked for, and is this one. They agree
        // for a goalie under eGOALIE_TYPE and for a skater under any other type, while eALL_TYPE
        // lets every filled slot through.
        if (type == eALL_TYPE || (type == eGOALIE_TYPE) == goalie)
            ++count;
    }
    return count;
}

unsigned cDBGame::GetJerseyCount(unsigned teamIndex, bool withHeritage) const
{
    cDBTeams* teams = cDBTeams::mDBTeamssInstance;
    const tFETeam* team = teams != nullptr ? teams->GetTeam(static_cast<int>(teamIndex)) : nullptr;
    if (team == nullptr)
        return 0;
    unsigned logoTeam = team->teamLogoIndex;
    // Uniforms belong to the team whose logo is worn, not to the team asked about: a team with
    // logo index 5 gets the count of team 5. A logo index of 30 or more has no such team to ask
    // and gives a flat 2, with no heritage jerseys added.
    if (logoTeam >= 30)
        return 2;
    const tFETeam* logo = teams->GetTeam(static_cast<int>(logoTeam));
    if (logo == nullptr)
        return 0;
    unsigned count = logo->numUniforms;
    if (withHeritage)
        count += HeritageJerseyMananger::GetHeritageJerseyCount(logoTeam);
    return count;
}

unsigned cDBGame::GetDeke(int side) const
{
    return mTeams[side].deke;
}

unsigned cDBGame::GetCheck(int side) const
{
    return mTeams[side].check;
}

void cDBGame::ResetFantasyTeam(int side)
{
    for (int slot = 0; slot < NUM_ROSTER_SLOTS; ++slot)
        mPlayers[side][slot].fantasyPlayer = 0;
}

void cDBGame::SetTeamIndex(eSIDES side, unsigned teamIndex)
{
    // The team number must be stored before anything else, because SetDefaultLine and
    // CopyGamePlayers take no team and read it from mGameTeams. Without the tables only this
    // number changes.
    mGameTeams[side] = teamIndex;
    if (TablesReady()) {
        SetDefaultLine(side);
        CopyGamePlayers(side);
        mRosters[side] = *cDBRosters::mDBRostersInstance->GetRoster(teamIndex);
        const tFETeam* team = cDBTeams::mDBTeamssInstance != nullptr
                                  ? cDBTeams::mDBTeamssInstance->GetTeam(static_cast<int>(teamIndex))
                                  : nullptr;
        if (team != nullptr)
            mTeams[side] = *team;
        else
            bMemSet(&mTeams[side], 0, sizeof(tFETeam));
    }

    // The home side decides where the match is played; pick-up-and-play has
    // three arenas of its own.
    if (pFEManager == nullptr || side != eHOME)
        return;
    if (pFEManager->mFEArea == eFE_PICKUP_AND_PLAY) {
        // Modes 0, 1 and 2 give arenas 81, 82 and 83. With a higher mode the arena stays as it
        // was.
        if (gDebugPickupAndPlayMode <= 2)
            pFEManager->SetArenaIndex(81 + gDebugPickupAndPlayMode);
    } else {
        pFEManager->SetArenaIndex();
    }
}

void cDBGame::RandomizeTeams()
{
    // The pairing is fixed: team 17 at home and team 0 away on every call. Both go through
    // SetTeamIndex, so lines, player copies and rosters follow, and the pair is then remembered as
    // the exhibition teams.
    SetTeamIndex(eHOME, 17);
    SetTeamIndex(eAWAY, 0);
    if (pFEManager != nullptr)
        pFEManager->SetArenaIndex();
    mExhibitionTeams[eHOME] = mGameTeams[eHOME];
    mExhibitionTeams[eAWAY] = mGameTeams[eAWAY];
}

void cDBGame::BackupExhibitionTeams()
{
    mExhibitionTeams[eHOME] = mGameTeams[eHOME];
    mExhibitionTeams[eAWAY] = mGameTeams[eAWAY];
}

void cDBGame::RestoreExhibitionTeams()
{
    // Only the two team numbers are put back. Lines, player copies, rosters and team records are
    // not touched here; it is SetTeamIndex that loads those for a team.
    mGameTeams[eHOME] = mExhibitionTeams[eHOME];
    mGameTeams[eAWAY] = mExhibitionTeams[eAWAY];
}

void cDBGame::CopyGamePlayers(eSIDES side)
{
    if (!TablesReady())
        return;
    const tFERoster* roster = cDBRosters::mDBRostersInstance->GetRoster(mGameTeams[side]);
    for (int slot = 0; slot < NUM_ROSTER_SLOTS; ++slot) {
        const tFEPlayer* player = cDBPlayers::mDBPlayersInstance->GetPlayer(roster->players[slot]);
        tFEPlayer& copy = mPlayers[side][slot];
        if (player != nullptr) {
            copy = *player;
            // The number worn comes from the roster and replaces the one in the player's own
            // record, so this line must follow the copy of the whole record.
            copy.jerseyNum = roster->jerseys[slot];
        } else {
            // Only the uid marks the slot as empty; the other fields keep what the last player
            // left there. Code that walks the copies has to test the uid first, as GetPlayerCount
            // does.
            copy.uid = EMPTY_UID;
        }
    }
}

// Turns the team's stored line, which names players by uid, into roster slots for the ice. Gaps
// among the skaters are filled first, then the goalie is settled, and the bench comes last because
// it is made of those not on the ice.
void cDBGame::SetDefaultLine(eSIDES side)
{
    if (!TablesReady())
        return;
    unsigned team = mGameTeams[side];
    cDBRosters* rosters = cDBRosters::mDBRostersInstance;
    // A team beyond the line table has an empty line: every place is then
    // filled from the roster.
    tFELine noLine;
    // With every byte 0xFF each 16-bit entry reads 0xFFFF, the empty mark, so no place of this
    // line is found in the roster.
    bMemSet(&noLine, 0xFF, sizeof(noLine));
    const tFELine* found = cDBLines::mDBLinesInstance->GetLine(team);
    const tFELine& line = found != nullptr ? *found : noLine;
    tOnIce& onIce = mOnIce[side];

    for (int i = 0; i < 5; ++i)
        onIce.skaters[i] = static_cast<int32_t>(rosters->GetRosterIndex(team, line.players[i]));

    // A line player who left the roster is replaced by the first healthy
    // skater slot not already in the line. Empty slots are passed over too:
    // a slot without a player must never start on the ice.
    const tFERoster* roster = rosters->GetRoster(team);
    cDBPlayers* players = cDBPlayers::mDBPlayersInstance;
    for (int i = 0; i < 5; ++i) {
        if (onIce.skaters[i] != static_cast<int32_t>(EMPTY_UID))
            continue;
        // The search starts at 2 because slots 0 and 1 are the goalies'. With the line at 5,
        // empty, 2, 9, 7, slot 2 is passed over as already used and slot 3 takes the gap if it is
        // filled and healthy. Places filled earlier in this loop count as used too, so nobody is
        // picked twice. If no slot fits, the place stays empty.
        for (int slot = 2; slot < NUM_ROSTER_SLOTS; ++slot) {
            bool inLine = false;
            for (int j = 0; j < 5; ++j)
                inLine = inLine || onIce.skaters[j] == slot;
            bool filled = players->GetPlayer(roster->players[slot]) != nullptr;
            if (!inLine && filled && mGameData->injured[side][slot] == 0) {
                onIce.skaters[i] = slot;
                break;
            }
        }
    }

    int goalie = static_cast<int>(rosters->GetRosterIndex(team, line.goalie));
    if (goalie == static_cast<int>(EMPTY_UID))
        goalie = rosters->GetBestGoalie(team);
    // The goalies sit in slots 0 and 1, so goalie ^ 1 is the other one: 0 gives 1 and 1 gives 0.
    // An injured goalie is swapped only when that slot holds a player; otherwise he starts all the
    // same.
    if (mGameData->injured[side][goalie] != 0 && roster->players[goalie ^ 1] != EMPTY_UID)
        goalie ^= 1;
    onIce.goalie = goalie;

    SetBenchPlayers(side);

    // In the tutorial the home side's first and fifth skaters trade places. The bench is already
    // chosen, and it is unaffected, since it depends on who is on the ice and not on the order.
    if (side == eHOME && pFEManager != nullptr && pFEManager->mFEArea == eFE_TUTORIAL) {
        int32_t first = onIce.skaters[0];
        onIce.skaters[0] = onIce.skaters[4];
        onIce.skaters[4] = first;
    }
}

void cDBGame::SetDefaultOnIcePlayers()
{
    SetDefaultLine(eHOME);
    SetDefaultLine(eAWAY);
}

void cDBGame::SetBenchPlayers(eSIDES side)
{
    if (!TablesReady())
        return;
    unsigned team = mGameTeams[side];
    const tFERoster* roster = cDBRosters::mDBRostersInstance->GetRoster(team);
    tOnIce& onIce = mOnIce[side];

    int n = 0;
    // With both goalie slots filled, the first bench place goes to the goalie who does not start,
    // and skaters follow from place 1. With a single goalie the skaters begin at place 0. Either
    // way the bench holds at most five.
    if (roster->players[0] != EMPTY_UID && roster->players[1] != EMPTY_UID) {
        onIce.bench[0] = onIce.goalie == 0 ? 1 : 0;
        n = 1;
    }

    // The team's skaters by overall rating, best first.
    cDBSort* sort = cDBSort::Acquire();
    // The sorter is shared through Acquire and Release, so its results are read out completely
    // before the Release at the end.
    sort->Sort(team, ePLAYER_TYPE, eSORT_ATTRIBUTE_OVERALL, eSEASON_LEAGUE);
    int count = static_cast<int>(sort->mCount);
    for (int k = 0; k < count && n < 5; ++k) {
        int slot = static_cast<int>(sort->GetRosterIndex(static_cast<unsigned>(k), eDESCENDANT));
        bool onLine = false;
        for (int j = 0; j < 5; ++j)
            onLine = onLine || onIce.skaters[j] == slot;
        if (onLine || slot < 2)
            continue;
        // The slot is written before it is known to count. If n does not advance, the next
        // candidate overwrites the same place, which is how an injured skater is dropped. With a
        // count of 20, the candidates at k 18 and 19 are kept whatever their injuries.
        onIce.bench[n] = slot;
        // The last two candidates are kept even when injured, so that a
        // team of injured skaters still has a bench.
        if (mGameData->injured[side][slot] == 0 || k >= count - 2)
            ++n;
    }
    cDBSort::Release();
}

void cDBGame::InitGame()
{
    // Both tables are cleared for every slot first, because the code below only sets marks and
    // would otherwise leave those of the previous match.
    for (int side = 0; side < 2; ++side) {
        for (int slot = 0; slot < NUM_ROSTER_SLOTS; ++slot) {
            mHeroItems[side][slot] = eHEROITEM_INVALID;
            mImpactPlayer[side][slot] = 0;
        }
    }

    if (pFEManager != nullptr && pFEManager->mFEArea == eFE_FRANCHISE && cDBStory::mDBStoryInstance != nullptr) {
        cDBStory* stories = cDBStory::mDBStoryInstance;
        const tFEStory* story = stories->GetStory(stories->mCurrentCustomTeamIndex);
        // The story team is taken to be at home when its index matches the home team's, and away
        // in every other case.
        int storySide = mGameTeams[eHOME] == stories->GetCurrentDBTeamIndex() ? eHOME : eAWAY;
        if (story != nullptr) {
            for (int item = 0; item < eHEROITEM_COUNT; ++item) {
                unsigned slot = story->heroEquipmentPlayerIndices[item];
                // Items that are not owned, or that name a slot outside the roster, are skipped. A
                // slot holds one item, so when two items name the same player the later one in the
                // enum's order stays.
                if (story->heroEquipment[item] != 0 && slot < NUM_ROSTER_SLOTS)
                    mHeroItems[storySide][slot] = static_cast<eHERO_ITEM>(item);
            }
        }
    }

    if (!TablesReady())
        return;
    for (int side = 0; side < 2; ++side) {
        const tFERoster* roster = cDBRosters::mDBRostersInstance->GetRoster(mGameTeams[side]);
        for (int slot = 0; slot < NUM_ROSTER_SLOTS; ++slot) {
            const tFEPlayer* player = cDBPlayers::mDBPlayersInstance->GetPlayer(roster->players[slot]);
            // The flag is decided from the player table through the roster, not from the private
            // copies, so it does not depend on CopyGamePlayers having run.
            if (player != nullptr && IsFEImpactPlayer(player->uid))
                mImpactPlayer[side][slot] = 1;
        }
    }
}

void cDBGame::ResetGameData()
{
    for (int pad = 0; pad < 8; ++pad)
        mGameData->padLocked[pad] = 0;
    // The player copies lie outside the records zeroed below and survive the reset; only their
    // fantasy mark is cleared here.
    for (int side = 0; side < 2; ++side)
        ResetFantasyTeam(side);

    bMemSet(mGameData, 0, sizeof(tGameData));
    bMemSet(mUsersGameStats, 0, sizeof(tUserGameStats) * NUM_USERS);
    for (int side = 0; side < 2; ++side) {
        bMemSet(mPlayerGameStats[side], 0, sizeof(tPlayerGameStats) * NUM_ROSTER_SLOTS);
        bMemSet(mPlayerPeriodStats[side], 0, sizeof(tPlayerGameStats) * NUM_ROSTER_SLOTS);
    }
    bMemSet(mTeamsGameStats, 0, sizeof(tTeamGameStats) * 2);
    bMemSet(mTeamsCurPeriodStats, 0, sizeof(mTeamsCurPeriodStats));
    bMemSet(mTeamsPeriodsStats, 0, sizeof(mTeamsPeriodsStats));

    // These starting values have to be written after the zero fills, since several are not zero:
    // 255 for a user index and a locked slot, 100.0f for turbo. The loop covers eight pads or
    // users.
    for (int i = 0; i < 8; ++i) {
        mUsersGameStats[i].userIndex = 255;
        mGameData->usersActive &= ~(1 << i);
        mGameData->padSides[i] = eNO_SIDES;
        mGameData->padLocked[i] = 0;
        mGameData->padLockedSlot[i] = 255;
        mGameData->turbo[i] = 100.0f;
        mGameData->onFire[i] = 0;
    }
    for (int side = 0; side < 2; ++side)
        for (int k = 0; k < 6; ++k)
            mGameData->slotsOccupiedByUser[side][k] = eUSER_NONE;
    // The match type, winnings factor and period follow the same rule; a fresh match is in period
    // 1, not 0. The lines on the ice are not chosen again here, although all injuries are now
    // cleared.
    mGameData->gameType = eREGULAR_GAME;
    mGameData->winningFactor = eTIMES_1;
    mGameData->period = 1;
    mGameData->gameWinnings = 0;
    bMemSet(mGameData->injured, 0, sizeof(mGameData->injured));
}

bool cDBGame::IsFranchiseCupWon() const
{
    if (mStoryCompletedAlready != 0 || cDBStory::mDBStoryInstance == nullptr)
        return false;
    cDBStory* stories = cDBStory::mDBStoryInstance;
    int storySide = mGameTeams[eHOME] == stories->GetCurrentDBTeamIndex() ? eHOME : eAWAY;
    const tFEStory* story = stories->GetStory(stories->mCurrentCustomTeamIndex);
    if (story == nullptr)
        return false;
    // Both must hold: the story team is ahead, and its record shows exactly nine wins. A 3-2 lead
    // with nine wins gives true; a 2-2 score, or eight or ten wins, gives false. The ^ 1 turns one
    // side's index into the other's.
    return mGameData->score[storySide] > mGameData->score[storySide ^ 1] && story->teamStats.wins == 9;
}

namespace {

const tTeam* TeamOfSide(int side)
{
    if (side == eHOME)
        return pHome;
    if (side == eAWAY)
        return pAway;
    return nullptr;
}

// Players on the ice, one less for a team that has pulled its goalie.
int PlayersOnIce(const tTeam* team)
{
    if (team == nullptr)
        return 0;
    // The team's own count does not show a pulled goalie, so one is taken off here: a count of 6
    // without a goalie is returned as 5.
    return team->GetGoalie() != nullptr ? team->m_nNumOnIcePlayers : team->m_nNumOnIcePlayers - 1;
}

} // namespace

bool cDBGame::IsEmptyNet(int side) const
{
    const tTeam* team = TeamOfSide(side);
    // A side without a team is not an empty net; the answer is false then, as it is when the
    // goalie is present.
    return team != nullptr && team->GetGoalie() == nullptr;
}

int cDBGame::GetTeamStrength(int side) const
{
    int ours = PlayersOnIce(TeamOfSide(side));
    // The result is 1 for more players than the other side, 2 for fewer and 0 for equal numbers.
    // With 6 against 5 the larger side gets 1 and the smaller 2.
    int theirs = PlayersOnIce(TeamOfSide(side == eHOME ? eAWAY : eHOME));
    if (ours > theirs)
        return 1;
    if (ours < theirs)
        return 2;
    return 0;
}

bool cDBGame::IsTwoManAdvantage(int side) const
{
    int ours = PlayersOnIce(TeamOfSide(side));
    int theirs = PlayersOnIce(TeamOfSide(side == eHOME ? eAWAY : eHOME));
    // The lead must be exactly two: 6 against 4 is true, 6 against 3 is not. A pulled goalie
    // lowers the count, so 6 without a goalie against 4 compares as 5 against 4 and is false.
    return ours == theirs + 2;
}
