// The cinematic database: one record per authored cinematic, and the choice
// of the record that fits the match's situation without repeating itself.
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "Global/src/ai/FightManager.h"
#include "Global/src/ai/Game.h"
#include "Global/src/ai/PenaltyBox.h"
#include "Global/src/ai/Team.h"
#include "Global/src/ai/player.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBSummary.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/monitor/GameMonitor.h"
#include "Global/src/nis/AnimaticLoader.h"

namespace {

// The fight cinematics are authored for the home side's corners only: a
// fight in the other half is filmed as if mirrored across the x axis.
int FightZone(const tAnimaticSituation& s)
{
    const int z = AnimaticLoader::GetAnimaticZone(s.fightX, s.fightY);
    // Zones 2 and 4 are folded onto 3 and 5, so a fight in zone 4 looks for a zone 5 record. A
    // fight record filed under zone 2 or 4 can therefore never match in RecordMatches.
    if (z == ZONE_2)
        return ZONE_3;
    if (z == ZONE_4)
        return ZONE_5;
    return z;
}

// A goal scored from the scoring side's own end is filmed as one from
// centre ice: there are no cinematics of that.
int GoalZone(const tAnimaticSituation& s)
{
    const int z = AnimaticLoader::GetAnimaticZone(s.scorerX, s.scorerY);
    // Any non-zero goalTeam counts as the away side. A side with direction 1 has zones 2 and 3 as
    // its own end: its goal from zone 3 is looked up as zone 1, while one from zone 4 stays zone
    // 4.
    const int direction = s.direction[s.goalTeam != 0 ? 1 : 0];
    if (direction == 1 && (z == ZONE_2 || z == ZONE_3))
        return ZONE_1;
    if (direction == -1 && (z == ZONE_4 || z == ZONE_5))
        return ZONE_1;
    return z;
}

// In even periods the sides have changed ends, and so does the side a
// fight cinematic is filmed from.
int FilmedSide(int side, int period)
{
    // Side 1 stays 1 in period 1 and becomes 0 in period 2. The side must be 0 or 1: an unknown
    // side of -1 would turn into 2, so callers rule out negative sides first.
    return period % 2 != 0 ? side : 1 - side;
}

tTeam* TeamOfSide(int side)
{
    return side != 0 ? pAway : pHome;
}

// Turns a player id in an event into a roster number: 273 is 256 + 17 and gives 17. A negative id
// means nobody and comes back as -1, which callers must test before any roster lookup. Entry 0 is
// read for the scorer or the penalized player, entry 1 for the assist.
int KeptRoster(const tEvent* event, int entry)
{
    // The ids carry the side above the roster number.
    return event->Players[entry] < 0 ? -1 : event->Players[entry] % 256;
}

}  // namespace

// Maps a role's animation name to a zero-based slot, or -1 when the name is not exactly the prefix
// and two digits. "NISPlayer07" gives 6; "NISPlayer7", "NISPlayer007" and "NISPlayer00" give -1.
// The name must be terminated, which CutToRoom ensures for loaded records.
int AnimaticRoleSlot(const actorField& role)
{
    static const char PREFIX[] = "NISPlayer";
    const size_t prefix = sizeof PREFIX - 1;
    if (std::strncmp(role.animFile, PREFIX, prefix) != 0)
        return -1;
    const char* digits = role.animFile + prefix;
    // The tests run left to right and stop at the first failure, so a name that ends early is not
    // read beyond its terminator.
    if (digits[0] < '0' || digits[0] > '9' || digits[1] < '0' || digits[1] > '9' || digits[2] != '\0')
        return -1;
    const int number = (digits[0] - '0') * 10 + (digits[1] - '0');
    return number >= 1 && number <= NUM_NIS_PLAYER_SLOTS ? number - 1 : -1;
}

namespace {

// A record whose kind, zone or camera fields are not the database's own
// cannot be chosen sensibly (and would index tables by them): it is left
// out. Its counts and names are only cut to the room they have.
bool UsableRecord(const Animatic& a)
{
    return a.type >= 0 && a.type < MAX_ANIMATIC_TYPE && a.zone >= ZONE_1 && a.zone < MAX_ZONE &&
           a.numCameras >= 0 && a.numCameras <= 5 && (a.dof == 0 || a.dof == 1);
}

// Cuts a record's cast and names to their room; true when anything was cut.
bool CutToRoom(Animatic& a)
{
    // The count is judged before it is clamped; afterwards the damage could no longer be seen.
    bool cut = a.numActors < 0 || a.numActors > MAX_ANIMATIC_ACTORS;
    if (a.numActors < 0)
        a.numActors = 0;
    if (a.numActors > MAX_ANIMATIC_ACTORS)
        a.numActors = MAX_ANIMATIC_ACTORS;
    // A length equal to the whole field means that no terminator was found. The last byte is then
    // overwritten, so such a name loses its final character. The same holds for the role names
    // below, which are checked in every slot, even those beyond numActors.
    cut = cut || strnlen(a.nisFile, sizeof a.nisFile) == sizeof a.nisFile;
    a.nisFile[sizeof a.nisFile - 1] = '\0';
    for (actorField& role : a.actorList) {
        cut = cut || strnlen(role.animFile, sizeof role.animFile) == sizeof role.animFile;
        role.animFile[sizeof role.animFile - 1] = '\0';
    }
    return cut;
}

}  // namespace

// Replaces the database with the usable records in bytes and returns whether there are any. The
// old one is freed first, so a failed load leaves it empty and earlier record pointers become
// invalid. The reason pointer may be null; on success it receives null unless something was
// dropped, cut or left over.
bool AnimaticLoader::LoadDatabase(const void* bytes, size_t size, const char** reason)
{
    // Static because the caller reads the message after the return. A later load that reports
    // damage overwrites it.
    static char damage[160];
    FreeDatabase();
    // The division drops a partial record at the end: 1400 bytes hold two records of 560, and the
    // remaining 280 are only reported.
    const size_t count = bytes != nullptr ? size / sizeof(Animatic) : 0;
    if (count == 0) {
        if (reason != nullptr)
            *reason = "shorter than one 560-byte record; no cinematic will play";
        return false;
    }
    m_pDatabase = new Animatic[count];
    int kept = 0;
    int cut = 0;
    for (size_t i = 0; i < count; ++i) {
        Animatic a;
        // Copied byte by byte into a local record, since the caller's buffer need not be aligned
        // for an Animatic.
        std::memcpy(&a, static_cast<const unsigned char*>(bytes) + i * sizeof(Animatic), sizeof a);
        if (!UsableRecord(a))
            continue;
        cut += CutToRoom(a) ? 1 : 0;
        // Kept records close up over the dropped ones, so an index is not a position in the file:
        // if record 1 of three is dropped, record 2 gets index 1.
        m_pDatabase[kept++] = a;
    }
    const int dropped = static_cast<int>(count) - kept;
    if (kept == 0) {
        FreeDatabase();
        if (reason != nullptr) {
            std::snprintf(damage, sizeof damage, "none of its %d records can be used; no cinematic will play",
                          static_cast<int>(count));
            *reason = damage;
        }
        return false;
    }
    m_nNumAnimatics = kept;
    // The parentheses zero both arrays, so all records start out equally unused. The query list
    // needs room for every kept record, because a single query may match them all.
    m_pReferenceCount = new int[count]();
    m_pQueryResult = new int[count]();
    // Record 0 counts as the last choice of every kind.
    for (int& used : m_aMostRecentlyUsed)
        used = 0;
    if (reason != nullptr) {
        *reason = nullptr;
        if (dropped > 0 || cut > 0) {
            std::snprintf(damage, sizeof damage, "%d of its %d records are damaged and left out, %d cut to size%s",
                          dropped, static_cast<int>(count), cut,
                          size % sizeof(Animatic) != 0 ? "; a partial record at the end is ignored" : "");
            *reason = damage;
        } else if (size % sizeof(Animatic) != 0) {
            *reason = "a partial record at the end is ignored";
        }
    }
    return true;
}

// Can be called before any load and repeatedly, since deleting null does nothing. The zero count
// is what makes GetAnimatic, ReferenceCount and ChooseAnimatic treat the database as empty.
void AnimaticLoader::FreeDatabase()
{
    delete[] m_pDatabase;
    delete[] m_pReferenceCount;
    delete[] m_pQueryResult;
    m_pDatabase = nullptr;
    m_pReferenceCount = nullptr;
    m_pQueryResult = nullptr;
    m_nNumAnimatics = 0;
}

// The record still belongs to the database, so the pointer holds only until the next LoadDatabase
// or FreeDatabase. An index out of range gives null.
const Animatic* AnimaticLoader::GetAnimatic(int index)
{
    return index >= 0 && index < m_nNumAnimatics ? &m_pDatabase[index] : nullptr;
}

int AnimaticLoader::ReferenceCount(int index)
{
    return index >= 0 && index < m_nNumAnimatics ? m_pReferenceCount[index] : 0;
}

// The cinematics' zones are the areas the end-zone faceoffs are chosen by:
// the band between the blue lines and the four corners beyond them.
static_assert(static_cast<int>(FACEOFF_ZONE_1) == ZONE_1 && static_cast<int>(FACEOFF_ZONE_2) == ZONE_2 &&
                  static_cast<int>(FACEOFF_ZONE_3) == ZONE_3 && static_cast<int>(FACEOFF_ZONE_4) == ZONE_4 &&
                  static_cast<int>(FACEOFF_ZONE_5) == ZONE_5,
              "cinematic zones follow the end-zone faceoff zones");

// The cast relies on the assertion above: both enumerations must keep the same values for zones 1
// to 5.
eAnimaticZone AnimaticLoader::GetAnimaticZone(float x, float y)
{
    return static_cast<eAnimaticZone>(tNormalGame::GetEndZoneFaceoffZone(x, y));
}

// Narrows a requested kind to the one the records are filed under, from the situation alone and
// without changing any state. A kind with no variants, or one whose deciding facts are absent,
// mostly comes back unchanged, and ChooseAnimatic then looks for records of that general kind.
eAnimaticType AnimaticLoader::RefineAnimaticType(eAnimaticType kind, const tAnimaticSituation& s)
{
    const int home = s.score[0];
    const int away = s.score[1];
    switch (kind) {
    case ANIMATIC_INTRO:
        switch (s.arena) {
        case 15:
        case 19:
        case 32:
            return ANIMATIC_ALTERNATE_INTRO;
        case 81:
            return ANIMATIC_CITY_INTRO;
        case 82:
            return ANIMATIC_POND_INTRO;
        case 83:
            return ANIMATIC_PARKINGLOT_INTRO;
        default:
            return ANIMATIC_REGULAR_INTRO;
        }
    case ANIMATIC_GOAL:
        if (s.penaltyRunning)
            return s.scorerIsGoalie ? ANIMATIC_GOALIE_GOAL_SHORTHANDED : ANIMATIC_GOAL_SHORTHANDED;
        return s.scorerIsGoalie ? ANIMATIC_GOALIE_GOAL : ANIMATIC_GOAL;
    case ANIMATIC_FACEOFF:
        // The enumerators from ANIMATIC_FACEOFF_1 to ANIMATIC_FACEOFF_13 must stay consecutive, as
        // the zone is simply added: zone 0 gives the first, zone 4 the fifth. A zone outside the
        // range keeps the general kind.
        if (s.faceoffZone >= 0 && s.faceoffZone < ANIMATIC_FACEOFF_13 - ANIMATIC_FACEOFF_1 + 1)
            return static_cast<eAnimaticType>(ANIMATIC_FACEOFF_1 + s.faceoffZone);
        return kind;
    case ANIMATIC_PENALTY: {
        if (!s.havePenalty)
            return kind;
        const bool awayTeam = s.penaltyTeam != 0;
        switch (s.penaltyReason) {
        case ePR_ROUGHING:
        case ePR_FIGHTING:
            return awayTeam ? ANIMATIC_AWAY_ROUGHING : ANIMATIC_HOME_ROUGHING;
        case ePR_BOARDING:
            return awayTeam ? ANIMATIC_AWAY_BOARDING : ANIMATIC_HOME_BOARDING;
        case ePR_CROSSCHECK:
            return awayTeam ? ANIMATIC_AWAY_CROSSCHECKING : ANIMATIC_HOME_CROSSCHECKING;
        case ePR_CHARGING:
            return awayTeam ? ANIMATIC_AWAY_CHARGING : ANIMATIC_HOME_CHARGING;
        // Penalty reasons without a cinematic of their own share the interference one.
        default:
            return awayTeam ? ANIMATIC_AWAY_INTERFERENCE : ANIMATIC_HOME_INTERFERENCE;
        }
    }
    case ANIMATIC_BEGIN_FIGHT:
        // The unknown side must be caught before FilmedSide, which would turn -1 into 2 in an even
        // period and so choose the away cinematic.
        if (s.initiatorSide < 0)
            return kind;
        return FilmedSide(s.initiatorSide, s.period) != 0 ? ANIMATIC_AWAY_BEGIN_FIGHT : ANIMATIC_HOME_BEGIN_FIGHT;
    case ANIMATIC_END_FIGHT:
        if (s.winnerSide < 0)
            return ANIMATIC_END_FIGHT_DRAW;
        return s.winnerSide != 0 ? ANIMATIC_END_FIGHT_AWAY_WINNER : ANIMATIC_END_FIGHT_HOME_WINNER;
    case ANIMATIC_SWITCH_PLAYERS:
        if (s.loserSide < 0)
            return kind;
        return s.loserSide != 0 ? ANIMATIC_SWITCH_AWAY_PLAYER : ANIMATIC_SWITCH_HOME_PLAYER;
    case ANIMATIC_FIGHT_PUNCH: {
        if (s.puncherSide < 0)
            return kind;
        const int first = FilmedSide(s.puncherSide, s.period) != 0 ? ANIMATIC_AWAY_FIGHT_PUNCH_1
                                                                    : ANIMATIC_HOME_FIGHT_PUNCH_1;
        // Punches are counted under the puncher's real side, although the cinematic goes by the
        // filmed side. An away puncher with two punches in period 2 gives the second home punch.
        // Counts of 0 and 1 share the first cinematic, 3 and above the third, so the three
        // enumerators of a side must be consecutive.
        const int n = s.punches[s.puncherSide != 0 ? 1 : 0];
        return static_cast<eAnimaticType>(first + (n < 2 ? 0 : n == 2 ? 1 : 2));
    }
    case ANIMATIC_END_PERIOD_HOME:
        // A level score is no loss: at 2-2 both the home and the away kind end as winners.
        return home < away ? ANIMATIC_END_PERIOD_HOME_LOSER : ANIMATIC_END_PERIOD_HOME_WINNER;
    case ANIMATIC_END_PERIOD_AWAY:
        return away < home ? ANIMATIC_END_PERIOD_AWAY_LOSER : ANIMATIC_END_PERIOD_AWAY_WINNER;
    case ANIMATIC_END_GAME_EXIT_WINNER:
        return away <= home ? ANIMATIC_END_PERIOD_HOME_WINNER : ANIMATIC_END_PERIOD_AWAY_WINNER;
    case ANIMATIC_END_GAME_EXIT_LOSER:
        return home <= away ? ANIMATIC_END_PERIOD_HOME_LOSER : ANIMATIC_END_PERIOD_AWAY_LOSER;
    case ANIMATIC_END_GAME:
        // The order is the priority: a cup win hides the ordinary ending, and the Dunmar cup comes
        // before the franchise cup.
        if (s.dunmarCupWon)
            return ANIMATIC_END_GAME_DUNMAR;
        if (s.franchiseCupWon)
            return ANIMATIC_END_GAME_FRANCHISE;
        if (s.gameWinner != 0)
            return s.direction[1] == 1 ? ANIMATIC_END_GAME_AWAY_UP : ANIMATIC_END_GAME_AWAY_DOWN;
        return s.direction[0] == 1 ? ANIMATIC_END_GAME_HOME_UP : ANIMATIC_END_GAME_HOME_DOWN;
    case ANIMATIC_GAME_STAR:
        return s.starSide != 0 ? ANIMATIC_GAME_STAR_AWAY : ANIMATIC_GAME_STAR_HOME;
    case ANIMATIC_GAME_STORY_PLAYER:
        if (!s.storyPlayerIsGoalie)
            return kind;
        return s.storyTeamDirection == -1 ? ANIMATIC_GAME_STORY_GOALIE_DOWN_ICE : ANIMATIC_GAME_STORY_GOALIE_UP_ICE;
    default:
        return kind;
    }
}

// The type must always agree. Plain goals must also fit the zone when the scorer is known, and
// fights must fit the zone and the goalie; all other kinds, the shorthanded and goalie goals among
// them, match by type alone.
bool AnimaticLoader::RecordMatches(const Animatic& record, eAnimaticType refined, const tAnimaticSituation& s)
{
    if (record.type != refined)
        return false;
    if (refined == ANIMATIC_GOAL)
        return !s.haveScorer || record.zone == GoalZone(s);
    if (IsFightAnimatic(refined)) {
        if (record.zone != FightZone(s))
            return false;
        // A record casting a goalie in its first role is used only when fighter 0 is a goalie, and
        // the other way round. A record without actors counts as having no goalie.
        const bool goalieFirst = record.numActors > 0 && record.actorList[0].actorType == ACTOR_GOALIE;
        return goalieFirst == s.fighter0IsGoalie;
    }
    return true;
}

// Picks at random among the least used matching records and avoids the kind's previous choice
// unless nothing else matches. With matches 4, 7 and 9 used 2, 1 and 1 times and 7 chosen last,
// the list starts as 4, skips 7, is replaced by 9, and 9 is picked. Null means no match, and then
// nothing is counted.
const Animatic* AnimaticLoader::ChooseAnimatic(eAnimaticType refined, const tAnimaticSituation& s)
{
    if (refined < 0 || refined >= MAX_ANIMATIC_TYPE)
        return nullptr;
    // After a fresh load this is 0, so a matching record 0 is passed over on the first query if
    // there is another match.
    const int lastUsed = m_aMostRecentlyUsed[refined];
    int length = 0;
    for (int r = 0; r < m_nNumAnimatics; ++r) {
        if (!RecordMatches(m_pDatabase[r], refined, s))
            continue;
        // The previous choice can enter the list only as its first entry, when the list is empty,
        // so looking at entry 0 is enough. The next match replaces it whatever its count. The
        // length is tested first because entry 0 is left over from an earlier query until
        // something is stored.
        if (length == 0 || m_pQueryResult[0] == lastUsed) {
            m_pQueryResult[0] = r;
            length = 1;
            continue;
        }
        if (r == lastUsed)
            continue;
        // All listed records have the same count, so entry 0 speaks for the list: a lower count
        // restarts it, an equal one joins it, a higher one is ignored.
        const int listCount = m_pReferenceCount[m_pQueryResult[0]];
        if (m_pReferenceCount[r] < listCount) {
            m_pQueryResult[0] = r;
            length = 1;
        } else if (m_pReferenceCount[r] == listCount) {
            m_pQueryResult[length++] = r;
        }
    }
    if (length == 0)
        return nullptr;
    // The result indexes the list directly, so the draw has to lie between 0 and length - 1.
    const int pick = m_pQueryResult[GameRandomDebug(length, __FILE__, __LINE__)];
    m_aMostRecentlyUsed[refined] = pick;
    ++m_pReferenceCount[pick];
    return &m_pDatabase[pick];
}

namespace {

// The story the match monitor told last; none without a monitor.
tTeam* StoryTeam()
{
    return pGameMonitor != nullptr ? pGameMonitor->mGameStory.GetTeam() : nullptr;
}

tPlayer* StoryPlayer()
{
    return pGameMonitor != nullptr ? pGameMonitor->mGameStory.GetPlayer() : nullptr;
}

}  // namespace

// Gathers what the refinement and matching need from the live game. Every source may be absent,
// and its fields then keep the defaults of tAnimaticSituation.
tAnimaticSituation AnimaticLoader::CurrentSituation()
{
    tAnimaticSituation s;
    if (pFEManager != nullptr)
        s.arena = pFEManager->mArenaIndex;
    if (pTheGame != nullptr) {
        s.faceoffZone = pTheGame->m_eFaceoffZone;
        s.gameWinner = pTheGame->GetGameWinner();
        if (pTheGame->pGameData != nullptr) {
            s.period = pTheGame->pGameData->period;
            s.score[0] = pTheGame->pGameData->score[0];
            s.score[1] = pTheGame->pGameData->score[1];
        }
    }
    if (pHome != nullptr)
        s.direction[0] = pHome->m_nDirection;
    if (pAway != nullptr)
        s.direction[1] = pAway->m_nDirection;
    for (tTeam* team : {pHome, pAway})
        if (team != nullptr && team->m_pPenaltyBox != nullptr && team->m_pPenaltyBox->nNumActivePenalties > 0)
            s.penaltyRunning = true;
    if (const tPlayer* told = StoryPlayer())
        s.storyPlayerIsGoalie = told->m_ePosition == pGoal;
    if (const tTeam* team = StoryTeam())
        s.storyTeamDirection = team->m_nDirection;
    if (cDBGame* db = cDBGame::mDBGameInstance) {
        s.dunmarCupWon = db->IsDunmarCupWon(false);
        s.franchiseCupWon = db->IsFranchiseCupWon();
    }
    if (m_pGoalEvent != nullptr) {
        s.haveGoal = true;
        s.goalTeam = m_pGoalEvent->Team;
        // GetTeam reads the same kept goal event, so it must be asked inside this check. If the
        // team or the roster entry yields no player, haveScorer stays unset and RecordMatches
        // accepts a goal record from any zone.
        const tTeam* scored = GetTeam(TEAM_SCORED);
        const int roster = KeptRoster(m_pGoalEvent, 0);
        tPlayer* scorer = scored != nullptr && roster >= 0 ? scored->GetPlayerFromRosterNumber(roster) : nullptr;
        if (scorer != nullptr) {
            s.haveScorer = true;
            s.scorerIsGoalie = scorer->m_ePosition == pGoal;
            // The position is taken when the query runs, not when the goal event arrived.
            const bVector4& at = scorer->Current().a.v4Position;
            s.scorerX = at.x;
            s.scorerY = at.y;
        }
    }
    if (m_pPenaltyEvent != nullptr) {
        s.havePenalty = true;
        s.penaltyReason = m_pPenaltyEvent->SubType;
        s.penaltyTeam = m_pPenaltyEvent->Team;
    }
    if (pFightManager != nullptr) {
        s.fightX = pFightManager->vLocation.x;
        s.fightY = pFightManager->vLocation.y;
        const tPlayer* first = pFightManager->GetFighter(0);
        s.fighter0IsGoalie = first != nullptr && first->m_ePosition == pGoal;
        // Nobody becomes -1, the value RefineAnimaticType tests for: with no winner set, the end
        // of a fight gets the draw cinematic.
        auto sideOf = [](const tPlayer* p) { return p != nullptr ? p->nTeamType : -1; };
        s.initiatorSide = sideOf(pFightManager->pInitiator);
        s.winnerSide = sideOf(pFightManager->pWinner);
        s.loserSide = sideOf(pFightManager->pLoser);
        s.puncherSide = sideOf(pFightManager->mpPuncher);
        if (const tFight* fight = pFightManager->pCurrentFight)
            for (int side = 0; side < 2; ++side)
                s.punches[side] = fight->FighterData[side].mnNumPunches;
    }
    return s;
}

// More than a lookup: each successful call raises the record's use count and makes it the kind's
// last choice, so asking twice can give two different records. Null comes back when no record
// fits.
const Animatic* AnimaticLoader::QueryDatabaseForAnimatic(eAnimaticType kind)
{
    tAnimaticSituation s = CurrentSituation();
    // Picking the player of the game marks the pick: asked only when it
    // decides the cinematic.
    if (kind == ANIMATIC_GAME_STAR && cDBGame::mDBGameInstance != nullptr)
        s.starSide = cDBGame::mDBGameInstance->PickPlayerOfTheGame().teamIndex != 0 ? 1 : 0;
    return ChooseAnimatic(RefineAnimaticType(kind, s), s);
}

// Resolves a role's team to one of the two sides, or null when it cannot be told. The scoring
// sides depend on the kept goal event and are lost once ReleaseKeptEvents has run.
tTeam* AnimaticLoader::GetTeam(eTeamType type)
{
    switch (type) {
    case TEAM_HOME:
        return pHome;
    case TEAM_AWAY:
        return pAway;
    case TEAM_SCORED:
    case TEAM_SCORED_ON: {
        if (m_pGoalEvent == nullptr)
            return nullptr;
        const int scored = m_pGoalEvent->Team != 0 ? 1 : 0;
        return TeamOfSide(type == TEAM_SCORED ? scored : 1 - scored);
    }
    case TEAM_UP_ICE:
        // Only the away team's direction is consulted, here and in the next case, so the two
        // answers are always opposite sides: if away does not have direction 1, home is up ice and
        // away down ice.
        return pAway != nullptr && pAway->m_nDirection == 1 ? pAway : pHome;
    case TEAM_DOWN_ICE:
        return pAway != nullptr && pAway->m_nDirection == 1 ? pHome : pAway;
    case TEAM_WINNING:
    case TEAM_LOSING: {
        const int winner = pTheGame != nullptr && pTheGame->GetGameWinner() != 0 ? 1 : 0;
        return TeamOfSide(type == TEAM_WINNING ? winner : 1 - winner);
    }
    case TEAM_OOI:
        return StoryTeam();
    case TEAM_NOT_OOI: {
        tTeam* team = StoryTeam();
        return team != nullptr ? team->m_pOtherTeam : nullptr;
    }
    default:
        // The fight and game results have no side of their own.
        return nullptr;
    }
}

// Finds the person who plays a role, or null when nobody can. Most roles are looked up within the
// given team; the referee, the first star and the story's player ignore it. Some calls have
// effects: casting a coach makes him visible, and asking for the first star marks the pick.
tPerson* AnimaticLoader::GetActor(eActorType role, tTeam* team)
{
    switch (role) {
    case ACTOR_GOALIE:
    case ACTOR_CENTRE:
    case ACTOR_R_WINGER:
    case ACTOR_L_WINGER:
    case ACTOR_R_DEFENSE:
    case ACTOR_L_DEFENSE: {
        // Indexed by the role itself, so the table must follow the order of the six enumerators,
        // which have to start at 0.
        static const tPosition POSITIONS[] = {pGoal, pCentre, pRightWing, pLeftWing, pRightDef, pLeftDef};
        return team != nullptr ? team->GetPlayerFromPosition(POSITIONS[role]) : nullptr;
    }
    case ACTOR_SCORER: {
        // The roster number means something only within its own team: the caller must pass the
        // scoring team, or another player with the same number could be returned.
        const int roster = m_pGoalEvent != nullptr ? KeptRoster(m_pGoalEvent, 0) : -1;
        return team != nullptr && roster >= 0 ? team->GetPlayerFromRosterNumber(roster) : nullptr;
    }
    case ACTOR_ASSIST: {
        if (team == nullptr)
            return nullptr;
        const int roster = m_pGoalEvent != nullptr ? KeptRoster(m_pGoalEvent, 1) : -1;
        tPlayer* p = roster >= 0 ? team->GetPlayerFromRosterNumber(roster) : nullptr;
        // A missing assist, or one by the goalie, is replaced by a player from GetNonNisPlayer. If
        // that is the goalie, it is asked once more and the second answer stands.
        if (p != nullptr && p->m_ePosition != pGoal)
            return p;
        p = team->GetNonNisPlayer();
        if (p != nullptr && p->m_ePosition == pGoal)
            p = team->GetNonNisPlayer();
        return p;
    }
    case ACTOR_FIRSTSTAR: {
        cDBGame* db = cDBGame::mDBGameInstance;
        if (db == nullptr)
            return nullptr;
        const tPlayerRelation star = db->PickPlayerOfTheGame();
        tTeam* side = TeamOfSide(star.teamIndex != 0 ? 1 : 0);
        return side != nullptr ? side->GetPlayerFromRosterNumber(static_cast<int>(star.rosterIndex)) : nullptr;
    }
    case ACTOR_FIGHTER_INITIATOR:
    case ACTOR_FIGHTER_INITIATEE:
    case ACTOR_FIGHTER_PUNCHER:
    case ACTOR_FIGHTER_PUNCHEE:
        // All four fight roles give the fighter of the team's side, so the team passed in decides
        // who is meant, not the role.
        return team != nullptr && pFightManager != nullptr ? pFightManager->GetFighter(team->m_nTeamType) : nullptr;
    case ACTOR_GOALIE_SUBSTITUTE:
        return team != nullptr ? team->m_aNowPlaying[6] : nullptr;
    case ACTOR_PENALIZED_PLAYER: {
        const int roster = m_pPenaltyEvent != nullptr ? KeptRoster(m_pPenaltyEvent, 0) : -1;
        return team != nullptr && roster >= 0 ? team->GetPlayerFromRosterNumber(roster) : nullptr;
    }
    case ACTOR_REFEREE:
        return pReferee;
    case ACTOR_ANY:
        return team != nullptr ? team->GetNonNisPlayer() : nullptr;
    case ACTOR_BENCH:
        if (team == nullptr)
            return nullptr;
        for (int slot = 6; slot <= 8; ++slot) {
            tPlayer* p = team->m_aNowPlaying[slot];
            // Players already under cinematic control are skipped, so that two bench roles do not
            // get the same person.
            if (p != nullptr && p->m_eCurrentAction != A_NISCONTROL)
                return p;
        }
        return nullptr;
    case ACTOR_COACH: {
        if (team == nullptr)
            return nullptr;
        tPerson* coach = team->m_nTeamType != 0 ? pAwayCoach : pHomeCoach;
        if (coach != nullptr)
            coach->bVisible = 1;
        return coach;
    }
    case ACTOR_OOI:
    case ACTOR_GOALIE_UP_ICE:
    case ACTOR_GOALIE_DOWN_ICE:
        // RefineAnimaticType chooses the goalie story kinds only when the story's player is a
        // goalie, so these goalie roles are that same player.
        return StoryPlayer();
    default:
        // The fight's winner and loser are not recorded yet; the second and
        // third stars and the shootout roles are never cast.
        return nullptr;
    }
}

// Keeps the latest goal and the latest penalty for later queries and ignores other events. The
// raised reference count holds the event until UnlockEvent gives it back, either when a newer one
// replaces it or in ReleaseKeptEvents.
int AnimaticLoader::EventHandler(tEvent* event)
{
    tEvent** kept = event->m_type == ET_GOAL ? &m_pGoalEvent : event->m_type == ET_PENALTY ? &m_pPenaltyEvent : nullptr;
    // An event delivered again is already held. Unlocking it first could give up the last
    // reference just before it is stored again.
    if (kept == nullptr || *kept == event)
        return 0;
    if (*kept != nullptr)
        (*kept)->UnlockEvent();
    ++event->m_ReferenceCount;
    *kept = event;
    return 0;
}

// Gives back the references taken by EventHandler. Clearing the pointers keeps a second call from
// unlocking twice, and later queries then see no goal or penalty.
void AnimaticLoader::ReleaseKeptEvents()
{
    for (tEvent** kept : {&m_pGoalEvent, &m_pPenaltyEvent}) {
        if (*kept != nullptr)
            (*kept)->UnlockEvent();
        *kept = nullptr;
    }
}
