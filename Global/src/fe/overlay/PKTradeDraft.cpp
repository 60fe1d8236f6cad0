/*
 * Runs the season's trade screen and the fantasy draft's set-up and pick screens over the shared
 * season, roster, player and draft objects. The screens keep their own cursors and selections,
 * redraw their rows through Refresh after a change and ignore messages from other packages.
 * Accepting on the set-up screen replaces the old draft, bracket and season with a new season and
 * then a new draft, which the pick screen expects to find. There the computer clubs pick in
 * Service and the user picks in NotificationMessage; once the draft is over, Finish closes it and
 * switches to the season's hub.
 */
#include "Global/src/fe/overlay/PKTradeDraft.h"

#include <cstdio>

#include "Global/src/FEng/FEPackage.h"
#include "Global/src/FEng/FEngine.h"
#include "Global/src/db/DBDraft.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBPlayers.h"
#include "Global/src/db/DBRosters.h"
#include "Global/src/db/DBSeasonModes.h"
#include "Global/src/db/DBTrade.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/fe/overlay/ScreenSupport.h"
#include "Global/src/fe/overlay/SeasonHubSupport.h"
#include "Global/src/sound/SFXManager.h"
#include "bWare/inc/bPrintf.h"

namespace {

const char* const kCentral = "season_central.fng";
const char* const kDraftPicks = "fantasydraft_players.fng";
constexpr unsigned kSeasonLength = 82;
// Picks made each frame while the computer clubs are on the clock.
constexpr unsigned kPicksPerFrame = 10;

// The season's first user team, or the first team when it has none.
unsigned SeasonUserTeam()
{
    const cDBSeason* season = cDBSeason::mDBSeasonInstance;
    // Team 0 is also the answer when there is no season, so a caller that must tell the two apart
    // tests the season itself, as the trade screen does.
    if (!season)
        return 0;
    // mUserTeams is a bit mask over places in the season, not over team-table indexes, so the bit
    // found has to be translated through mTeams. With bits 4 and 9 set, the result is mTeams[4].
    for (unsigned n = 0; n < cDBSeason::NUM_TEAMS; ++n)
        if (season->mUserTeams & (1u << n))
            return season->mTeams[n];
    return season->mTeams[0];
}

// Gives null for a missing database and for a team or slot out of range. NextSlot and PlayerText
// both take null to mean that nobody is in the slot.
tFEPlayer* RosterPlayer(unsigned team, unsigned slot)
{
    cDBRosters* rosters = cDBRosters::mDBRostersInstance;
    cDBPlayers* players = cDBPlayers::mDBPlayersInstance;
    if (!rosters || !players || slot >= static_cast<unsigned>(FE_ROSTER_SLOTS) ||
        static_cast<int>(team) >= rosters->GetTableSize())
        return nullptr;
    return players->GetPlayer(rosters->GetRoster(team)->players[slot]);
}

const char* PositionLetter(const tFEPlayer* p)
{
    switch (p->position) {
    case eGOALIE: return "G";
    case eCENTER: return "C";
    case eWING: return "W";
    // Any position other than goalie, center or wing shows as D.
    default: return "D";
    }
}

// "C 82 J. Smith" for a player, "-" for none.
void PlayerText(const tFEPlayer* p, char* text, size_t size)
{
    if (!p) {
        bSNPrintf(text, size, "-");
        return;
    }
    bSNPrintf(text, size, "%s %2d %c. %s", PositionLetter(p), p->overall, p->firstName[0], p->lastName);
}

// The next occupied slot from `slot` on in the direction of step.
unsigned NextSlot(unsigned team, unsigned slot, int step)
{
    // The walk makes one lap at most and tries the starting slot last. When no slot is occupied it
    // ends where it began and returns that empty slot, so the result still needs RosterPlayer's
    // null check.
    for (unsigned n = 0; n < static_cast<unsigned>(FE_ROSTER_SLOTS); ++n) {
        // Adding FE_ROSTER_SLOTS before the modulo keeps a step of -1 from going below zero: from
        // slot 0 it leads to FE_ROSTER_SLOTS - 1.
        slot = (slot + static_cast<unsigned>(FE_ROSTER_SLOTS + step)) % FE_ROSTER_SLOTS;
        if (RosterPlayer(team, slot))
            return slot;
    }
    return slot;
}

// Replaces the screen by another, so that back from that one returns to
// the screen below this.
void SwitchTo(cPackage& screen, const char* name)
{
    FEngine* engine = pFEManager ? pFEManager->mFEng : nullptr;
    FEPackage* own = screens::OwnPackage(screen);
    // Without an engine or a package of its own the screen stays where it is, and the caller is
    // not told.
    if (engine && own)
        engine->QueuePackageSwitch(name, own);
}

// Writes to the text object row_N. The unmarked prefix is two blanks, as many characters as the
// marker, so the text starts at the same character either way.
void Marked(cPackage& screen, unsigned row, bool marked, const char* text)
{
    char object[16], line[96];
    bSNPrintf(object, sizeof object, "row_%u", row);
    bSNPrintf(line, sizeof line, "%s%s", marked ? "> " : "  ", text);
    screen.SetString(object, line);
}

} // namespace

// ---------------------------------------------------------------------------

cPKTrade::cPKTrade(const char* packageName)
    : cPackage(packageName, 0xFFFFFFFFu), mRow(ROW_YOURS), mUserTeam(SeasonUserTeam()), mPartner(0), mYourSlot(0),
      mTheirSlot(0)
{
    seasonhub::MenuSounds(*this);
    const cDBSeason* season = cDBSeason::mDBSeasonInstance;
    if (season) {
        // The partner is the next club of the season after the user's.
        int slot = season->SlotOf(mUserTeam);
        // The season's clubs are treated as a ring: with 30 clubs, a user in place 29 gets the
        // club in place 0. A negative SlotOf result is handled as place 0.
        mPartner = season->mTeams[(static_cast<unsigned>(slot < 0 ? 0 : slot) + 1) % cDBSeason::NUM_TEAMS];
    }
    // Starting from the last slot makes slot 0 the first one tried, so each side opens on its
    // first occupied slot.
    mYourSlot = NextSlot(mUserTeam, FE_ROSTER_SLOTS - 1, 1);
    mTheirSlot = NextSlot(mPartner, FE_ROSTER_SLOTS - 1, 1);
    Refresh(season ? "" : "NO SEASON");
}

// The ROW_ values double as the numbers of the text objects, so ROW_PARTNER has to stay row_1.
// Rows 5 and 6 sum up the two clubs, and 4 and 7 are kept blank. The status line is overwritten
// each time; an empty string clears it.
void cPKTrade::Refresh(const char* status)
{
    char player[64], text[96];
    PlayerText(RosterPlayer(mUserTeam, mYourSlot), player, sizeof player);
    bSNPrintf(text, sizeof text, "YOU GIVE   < %s >", player);
    Marked(*this, ROW_YOURS, mRow == ROW_YOURS, text);
    bSNPrintf(text, sizeof text, "TRADE WITH < %s >", seasonhub::FullName(mPartner));
    Marked(*this, ROW_PARTNER, mRow == ROW_PARTNER, text);
    PlayerText(RosterPlayer(mPartner, mTheirSlot), player, sizeof player);
    bSNPrintf(text, sizeof text, "YOU GET    < %s >", player);
    Marked(*this, ROW_THEIRS, mRow == ROW_THEIRS, text);
    Marked(*this, ROW_PROPOSE, mRow == ROW_PROPOSE, "PROPOSE");
    // Both rosters' sizes and the last trade each made.
    cDBRosters* rosters = cDBRosters::mDBRostersInstance;
    const unsigned teams[2] = {mUserTeam, mPartner};
    for (unsigned k = 0; k < 2; ++k) {
        int skaters = rosters ? rosters->GetPlayerCount(teams[k], ePLAYER_TYPE) : 0;
        int goalies = rosters ? rosters->GetPlayerCount(teams[k], eGOALIE_TYPE) : 0;
        const tFETradeSummary* last = rosters ? &rosters->GetRosterStats(teams[k])->trades[0] : nullptr;
        // A count of 0xFFFF is read as no trades and shows as 0, the same as when there is no
        // roster table.
        unsigned trades = last && last->count != 0xFFFF ? last->count : 0;
        bSNPrintf(text, sizeof text, "%s  %d SKATERS  %d GOALIES  %u TRADES", seasonhub::Abbr(teams[k]), skaters, goalies,
                  trades);
        char object[16];
        bSNPrintf(object, sizeof object, "row_%u", 5 + k);
        SetString(object, text);
    }
    SetString("row_4", "");
    SetString("row_7", "");
    SetString("status", status);
}

// Alters only the selection on the current row; the caller redraws. On PROPOSE, left and right
// change nothing.
void cPKTrade::Change(int step)
{
    const cDBSeason* season = cDBSeason::mDBSeasonInstance;
    switch (mRow) {
    case ROW_YOURS:
        mYourSlot = NextSlot(mUserTeam, mYourSlot, step);
        break;
    case ROW_PARTNER:
        if (!season)
            break;
        // Any club of the season but the user's own.
        for (unsigned n = 0; n < cDBSeason::NUM_TEAMS; ++n) {
            int slot = season->SlotOf(mPartner);
            // With 30 clubs, a step left from place 0 gives (0 + 30 - 1) % 30 = 29. Clubs run by a
            // user are stepped over, and the loop's limit of one lap ends the search even if no
            // club qualifies.
            mPartner = season->mTeams[(static_cast<unsigned>(slot < 0 ? 0 : slot) + cDBSeason::NUM_TEAMS + step) %
                                      cDBSeason::NUM_TEAMS];
            if (mPartner != mUserTeam && !season->IsUserTeam(mPartner))
                break;
        }
        // The old slot number referred to the previous partner's roster, so the choice starts
        // again at the new club's first occupied slot.
        mTheirSlot = NextSlot(mPartner, FE_ROSTER_SLOTS - 1, 1);
        break;
    case ROW_THEIRS:
        mTheirSlot = NextSlot(mPartner, mTheirSlot, step);
        break;
    default:
        break;
    }
}

void cPKTrade::Propose()
{
    cDBSeason* season = cDBSeason::mDBSeasonInstance;
    if (!season) {
        Refresh("NO SEASON");
        return;
    }
    // The date is checked only when mTradeDeadline is set; without it the season can trade at any
    // time.
    if (season->mTradeDeadline && season->IsTradeDeadlineReached()) {
        Refresh("THE TRADE DEADLINE HAS PASSED");
        return;
    }
    char given[64], got[64];
    // Both names are taken while the slots still hold the players on offer. After the trade the
    // same slots may hold others, and the message would name the wrong ones.
    PlayerText(RosterPlayer(mUserTeam, mYourSlot), given, sizeof given);
    PlayerText(RosterPlayer(mPartner, mTheirSlot), got, sizeof got);
    // The trade is logged on the date of the season's next game.
    cDBSchedule* schedule = season->mSchedule ? season->mSchedule : cDBSchedule::mDBScheduleInstance;
    // The season's own schedule is preferred to the shared one. With no schedule or no game to
    // take a date from, month and day are both 0.
    const tFEGame* today = schedule ? schedule->GetGame(schedule->GetLastUnplayedGameIndex()) : nullptr;
    cDBTrade::mMonth = today ? today->month : 0;
    cDBTrade::mDay = today ? today->day : 0;
    cDBTrade trade;
    trade.mTeamType1 = 1;
    // Type 1 stands for a club run by a user and 0 for the rest; the proposing side is given 1
    // outright.
    trade.mTeamType2 = season->IsUserTeam(mPartner) ? 1 : 0;
    trade.mLogic = season->mTradeLogic;
    // The trade lives on the stack and is published only around the Trade call. The pointer has to
    // be cleared before this function returns, or it would be left pointing at a dead object.
    cDBTrade::mDBTradeInstance = &trade;
    // Trade takes a list of roster slots and a count for each side; this screen offers one player
    // for one.
    unsigned yours[1] = {mYourSlot}, theirs[1] = {mTheirSlot};
    tTradeError e = trade.Trade(mUserTeam, yours, 1, mPartner, theirs, 1);
    cDBTrade::mDBTradeInstance = nullptr;
    char text[128];
    if (e.error == eTRADE_OK)
        bSNPrintf(text, sizeof text, "TRADE DONE: %s FOR %s", given, got);
    else
        bSNPrintf(text, sizeof text, "%s", cDBTrade::ErrorText(e.error));
    Refresh(text);
}

void cPKTrade::NotificationMessage(unsigned Message, FEObject*, unsigned, FEPackage* pPackage)
{
    if (!screens::FromOwnPackage(*this, pPackage))
        return;
    if (seasonhub::StepLine(Message, &mRow, ROWS)) {
        // Moving to another row also wipes the outcome of the last proposal from the status line.
        Refresh("");
    } else if (seasonhub::IsPad(Message, "Pad_Left") || seasonhub::IsPad(Message, "Pad_Right")) {
        Change(seasonhub::IsPad(Message, "Pad_Left") ? -1 : 1);
        Refresh("");
    } else if (seasonhub::IsPad(Message, "Pad_Accept")) {
        // Accept acts on the PROPOSE row only; the selection rows ignore it.
        if (mRow == ROW_PROPOSE)
            Propose();
    } else if (seasonhub::IsPad(Message, "Pad_Back")) {
        seasonhub::LeaveHub(*this, kCentral, eFE_SEASON);
    }
}

// ---------------------------------------------------------------------------

cPKDraftSetup::cPKDraftSetup(const char* packageName) : cPackage(packageName, 0xFFFFFFFFu), mUserTeam(0)
{
    seasonhub::MenuSounds(*this);
    cDBGame* db = cDBGame::mDBGameInstance;
    // The game's current home team is offered first. An index of NUM_TEAMS or above falls back to
    // 0, which keeps mUserTeam inside the range StepTeam cycles through and the bit shift at the
    // start of the draft relies on.
    mUserTeam = db && db->mGameTeams[eHOME] < cDBSeason::NUM_TEAMS ? db->mGameTeams[eHOME] : 0;
    Refresh("");
}

void cPKDraftSetup::Refresh(const char* status)
{
    char text[64];
    bSNPrintf(text, sizeof text, "< %s >", seasonhub::FullName(mUserTeam));
    SetString("user_team", text);
    SetString("draft_line", "30 CLUBS, 23 ROUNDS, THE ORDER DRAWN AT THE START");
    SetString("status", status);
}

void cPKDraftSetup::NotificationMessage(unsigned Message, FEObject* pObject, unsigned, FEPackage* pPackage)
{
    if (!screens::FromOwnPackage(*this, pPackage))
        return;
    if (seasonhub::StepTeam(Message, &mUserTeam, cDBSeason::NUM_TEAMS)) {
        Refresh("");
        return;
    }
    if (seasonhub::IsPad(Message, "Pad_Back")) {
        seasonhub::LeaveHub(*this, "seasonsetup.fng", eFE_SEASON);
        return;
    }
    // Only the first menu item starts the draft; other items and other messages end here.
    if (seasonhub::AcceptedOwnItem(*this, Message, pObject) != 1)
        return;
    // The season comes first: it keeps the league as it was, and the draft
    // then empties the season's rosters and fills them again.
    delete cDBDraft::mDBDraftInstance;
    // A playoff or tournament bracket goes as well, just as StartBracket drops the season when a
    // bracket begins.
    delete cDBDataTree::mDBDataTreeInstance;
    delete cDBSeason::mDBSeasonInstance;
    cDBSeason* season = new cDBSeason;
    if (cDBSchedule* schedule = cDBSchedule::mDBScheduleInstance)
        schedule->CreateSchedule(kSeasonLength);
    // The chosen club becomes a mask with one bit: club 4 gives 1u << 4, which is 16.
    season->mUserTeams = 1u << mUserTeam;
    season->Create(nullptr, nullptr, nullptr);
    season->mFantasyDraft = 1;
    // The pointer is not kept, because the pick screen reaches the draft through
    // cDBDraft::mDBDraftInstance. The draft therefore has to exist before that screen is switched
    // to.
    new cDBDraft;
    seasonhub::SetArea(eFE_SEASON);
    SwitchTo(*this, kDraftPicks);
}

// ---------------------------------------------------------------------------

namespace {

// mField indexes this array and kDraftFieldNames alike, so an entry added or moved in one needs
// the same change in the other. The count is taken from this array.
const eSortField kDraftFields[] = {eSORT_LEAGUE_ATTRIBUTE_OVERALL,  eSORT_LEAGUE_ATTRIBUTE_SPEED,
                                   eSORT_LEAGUE_ATTRIBUTE_SHOOTING, eSORT_LEAGUE_ATTRIBUTE_PASSING,
                                   eSORT_LEAGUE_ATTRIBUTE_CHECKING, eSORT_LEAGUE_ATTRIBUTE_AGGRESSION};
const char* const kDraftFieldNames[] = {"OVERALL", "SPEED", "SHOOTING", "PASSING", "CHECKING", "AGGRESSION"};
constexpr unsigned kDraftFieldCount = sizeof kDraftFields / sizeof kDraftFields[0];

} // namespace

cPKDraftPicks::cPKDraftPicks(const char* packageName)
    : cPackage(packageName, 0xFFFFFFFFu), mCursor(0), mTop(0), mField(0), mAuto(false), mDone(false), mStatus{}
{
    seasonhub::MenuSounds(*this);
    // Constructing the screen clears the draft's state, so picks begin afresh. With no draft,
    // Refresh shows NO DRAFT and Service does nothing further.
    if (cDBDraft* draft = cDBDraft::mDBDraftInstance)
        draft->ClearDraft();
    // The draft may open with the user's club on the clock.
    Refresh(UsersTurn() ? "YOUR PICK" : "");
}

bool cPKDraftPicks::UsersTurn() const
{
    const cDBDraft* draft = cDBDraft::mDBDraftInstance;
    const cDBSeason* season = cDBSeason::mDBSeasonInstance;
    // IsOver is tested before TeamOnTheClock, so a finished draft is not asked whose turn it is. A
    // missing draft or season counts as not the user's turn.
    return draft && season && !draft->IsOver() && season->IsUserTeam(draft->TeamOnTheClock());
}

// Row 0 is AUTO DRAFT, rows 1 to 10 are the visible window of the pool, row_11 tells the state of
// the clock and row_12 the user's roster counts.
void cPKDraftPicks::Refresh(const char* status)
{
    cDBDraft* draft = cDBDraft::mDBDraftInstance;
    char text[96];
    bSNPrintf(text, sizeof text, "AUTO DRAFT   (LEFT/RIGHT: BY %s)", kDraftFieldNames[mField]);
    Marked(*this, 0, mCursor == 0, text);
    for (unsigned i = 0; i < LIST_ROWS; ++i) {
        const unsigned n = mTop + i;
        const tFEPlayer* p = draft && n < draft->mPlayerCount && cDBPlayers::mDBPlayersInstance
                                 ? cDBPlayers::mDBPlayersInstance->GetPlayer(draft->mSortedPlayers[n])
                                 : nullptr;
        char player[64];
        PlayerText(p, player, sizeof player);
        // The cursor counts players from 1 and the sorted list from 0. With mTop at 5, the first
        // list row shows mSortedPlayers[5] and is marked when mCursor is 6. Rows past the end of
        // the pool get an empty text instead of PlayerText's dash.
        Marked(*this, 1 + i, mCursor == n + 1, p ? player : "");
    }
    if (draft && !draft->IsOver()) {
        // Round and pick are held from 0 and shown from 1.
        bSNPrintf(text, sizeof text, "ROUND %u  PICK %d  ON THE CLOCK: %s", draft->mRoundIndex + 1, draft->mTeamIndex + 1,
                  seasonhub::Abbr(draft->TeamOnTheClock()));
    } else {
        bSNPrintf(text, sizeof text, "%s", draft ? "THE DRAFT IS OVER" : "NO DRAFT");
    }
    SetString("row_11", text);
    const unsigned user = SeasonUserTeam();
    cDBRosters* rosters = cDBRosters::mDBRostersInstance;
    bSNPrintf(text, sizeof text, "%s: %d GOALIES  %d SKATERS", seasonhub::Abbr(user),
              rosters ? rosters->GetPlayerCount(user, eGOALIE_TYPE) : 0,
              rosters ? rosters->GetPlayerCount(user, ePLAYER_TYPE) : 0);
    SetString("row_12", text);
    // This compares addresses, not text. Service passes mStatus itself to keep the last message,
    // and formatting a buffer onto itself would be an overlapping copy.
    if (status != mStatus)
        bSNPrintf(mStatus, sizeof mStatus, "%s", status);
    SetString("status", mStatus);
}

void cPKDraftPicks::Finish()
{
    cDBDraft* draft = cDBDraft::mDBDraftInstance;
    if (draft) {
        // SetFreeAgent is a call on the draft, so it has to come before the delete. The team
        // attributes are worked out after that, from the rosters the draft has filled.
        draft->SetFreeAgent();
        delete draft;
    }
    if (cDBSeason* season = cDBSeason::mDBSeasonInstance)
        season->CalcTeamAttributes();
    // From here on Service and NotificationMessage return early, so neither touches the deleted
    // draft while the screen is still around.
    mDone = true;
    SwitchTo(*this, kCentral);
}

void cPKDraftPicks::Service(float deltaTime)
{
    cPackage::Service(deltaTime);
    cDBDraft* draft = cDBDraft::mDBDraftInstance;
    if (mDone || !draft)
        return;
    bool picked = false;
    // Picking stops at the user's turn unless AUTO DRAFT is on. The limit spreads the work over
    // frames: 30 clubs by 23 rounds is 690 picks, or 69 frames at 10 a frame.
    for (unsigned n = 0; n < kPicksPerFrame && !draft->IsOver() && (mAuto || !UsersTurn()); ++n) {
        draft->DraftPick();
        draft->SetDraftPick();
        picked = true;
    }
    // This also catches a draft that the user's own pick has just ended, since NotificationMessage
    // does not call Finish.
    if (draft->IsOver()) {
        Finish();
        return;
    }
    // Handing mStatus back keeps a line such as YOU PICKED on show while the other clubs pick.
    // Frames without a pick need no redraw.
    if (picked)
        Refresh(UsersTurn() ? "YOUR PICK" : mStatus);
}

void cPKDraftPicks::NotificationMessage(unsigned Message, FEObject*, unsigned, FEPackage* pPackage)
{
    if (!screens::FromOwnPackage(*this, pPackage) || mDone)
        return;
    cDBDraft* draft = cDBDraft::mDBDraftInstance;
    if (!draft)
        return;
    const unsigned rows = draft->mPlayerCount + 1;
    // The line count includes AUTO DRAFT, and the cursor wraps at both ends. Moving down to cursor
    // 11 with mTop at 0 gives 10 >= 0 + 10, so mTop becomes 1 and the player lands on the last
    // list row.
    if (seasonhub::StepLine(Message, &mCursor, rows)) {
        // The list scrolls to keep the highlighted player in view.
        if (mCursor != 0 && mCursor - 1 < mTop)
            mTop = mCursor - 1;
        else if (mCursor != 0 && mCursor - 1 >= mTop + LIST_ROWS)
            mTop = mCursor - LIST_ROWS;
        else if (mCursor == 0)
            mTop = 0;
        Refresh(UsersTurn() ? "YOUR PICK" : "");
    } else if (seasonhub::IsPad(Message, "Pad_Left") || seasonhub::IsPad(Message, "Pad_Right")) {
        // mField is unsigned, so left adds 5 instead of subtracting 1: from 0, OVERALL, it goes to
        // 5, AGGRESSION.
        mField = (mField + (seasonhub::IsPad(Message, "Pad_Left") ? kDraftFieldCount - 1 : 1)) % kDraftFieldCount;
        // The pool is reordered beneath the cursor, which keeps its place and so may now highlight
        // a different player.
        draft->SortPlayers(kDraftFields[mField]);
        Refresh(UsersTurn() ? "YOUR PICK" : "");
    } else if (seasonhub::IsPad(Message, "Pad_Accept")) {
        if (mCursor == 0) {
            // The computer picks for the user too, to the end.
            mAuto = true;
            // Service does the picking once mAuto is set, and nothing in this class clears it
            // again.
            Refresh("AUTO DRAFT");
            return;
        }
        if (!UsersTurn()) {
            Refresh("WAIT FOR YOUR TURN");
            return;
        }
        const tFEPlayer* p = cDBPlayers::mDBPlayersInstance
                                 ? cDBPlayers::mDBPlayersInstance->GetPlayer(draft->mSortedPlayers[mCursor - 1])
                                 : nullptr;
        char player[64], text[96];
        // The text is made before the pick, because afterwards the same place in the list may
        // belong to another player.
        PlayerText(p, player, sizeof player);
        // The argument is a place in the displayed order, not a player index. When the pick is
        // refused, the player's type decides which full quota the message names.
        if (!draft->SetDraftedPlayer(mCursor - 1)) {
            Refresh(p && p->IsGoalie() ? "YOU HAVE YOUR TWO GOALIES" : "YOUR SKATER PLACES ARE FULL");
            return;
        }
        bSNPrintf(text, sizeof text, "YOU PICKED %s", player);
        // Picking the last player shown can leave the cursor past the shortened list: at 40 of 40,
        // with 39 left, it moves to 39. An empty pool puts it on AUTO DRAFT.
        if (mCursor > draft->mPlayerCount)
            mCursor = draft->mPlayerCount;
        // At the turn of a round his club picks again at once: say so
        // rather than leave him looking at his last pick.
        Refresh(UsersTurn() ? "YOUR PICK" : text);
    } else if (seasonhub::IsPad(Message, "Pad_Back")) {
        // Leaving the draft ends the season it was for: the league comes
        // back as it was.
        delete draft;
        delete cDBSeason::mDBSeasonInstance;
        // Set before leaving so that a later Service call does not go on with the draft just
        // deleted.
        mDone = true;
        seasonhub::LeaveHub(*this, "seasonsetup.fng", eFE_SEASON);
    }
}
