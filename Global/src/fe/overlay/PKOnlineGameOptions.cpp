/*
 * Lets a host edit a game offer, publish it and see it through to a linked match. Pad words change
 * mRow or mSettings while editing; Create copies the settings into the local user's record and
 * opens the game, and from then on mStep decides which online results and presses count. The usual
 * path is kEditing, kWaitingForPlayer, kRequestReceived, kStarting, kLinked, with withdrawals,
 * refusals and lost games leading back to an earlier step. The static helpers read, write and
 * bound the rows, and ApplyToMatch uses them to write the offer into the match settings.
 */
#include "Global/src/fe/overlay/PKOnlineGameOptions.h"

#include "Global/src/db/DBGame.h"
#include "Global/src/fe/overlay/ScreenSupport.h"
#include "Global/src/sound/SFXManager.h"
#include "bWare/inc/bPrintf.h"
#include "psx2/src/dunmarnet/DunmarNetInterface.h"

namespace {

const char* const kChooseTeams = "choose_teams.fng";

// One line of the page: its label, the inclusive bounds of its value, and whether it shows as ON
// or OFF instead of a number.
struct tRow {
    const char* label;
    int min, max;
    bool onOff;
};
// Indexed by eRow, so the order must match the enum. CREATE GAME holds no value, and SetValue
// refuses it.
const tRow kRows[cPKOnlineGameOptions::kNumRows] = {
    {"CREATE GAME", 0, 0, false},
    {"PERIOD LENGTH", 1, 20, false},
    {"GAME SPEED", 0, 20, false},
    {"PENALTIES", 0, 1, true},
    {"OFFSIDES", 0, 1, true},
    {"ICING", 0, 1, true},
    {"TWO-LINE PASS", 0, 1, true},
    {"RULE SET", 0, 5, false},
    {"FIGHTING", 0, 1, true},
    {"SKILL LEVEL", 0, 3, false},
};

int Clamp(int value, int row)
{
    const tRow& r = kRows[row];
    return value < r.min ? r.min : value > r.max ? r.max : value;
}

// An in-range value passes through; otherwise the fallback is used, itself clamped to the row's
// bounds.
int InRangeOr(int value, int row, int otherwise)
{
    return value >= kRows[row].min && value <= kRows[row].max ? value : Clamp(otherwise, row);
}

}  // namespace

cPKOnlineGameOptions::cPKOnlineGameOptions(const char* packageName) : cPKOnlinePlayScreen(packageName)
{
    SetButtonSound(ePKS_UP, ET_SE_MENU_GEN_TOGGLE_MED);
    SetButtonSound(ePKS_DOWN, ET_SE_MENU_GEN_TOGGLE_MED);
    SetButtonSound(ePKS_LEFT, ET_SE_MENU_GEN_TOGGLE_MED);
    SetButtonSound(ePKS_RIGHT, ET_SE_MENU_GEN_TOGGLE_MED);
    SetButtonSound(ePKS_ACCEPT, ET_SE_MENU_ACCEPT);
    // The player's own offer from the player page, where it is a real one.
    mSettings = cDunmarNetInterface::m_LocalUser.m_tGameSettings;
    cDBGame* db = cDBGame::mDBGameInstance;
    // Settled before the first Show, so the page opens with values inside their bounds.
    Settle(mSettings, db ? db->GetGameSettings() : nullptr);
    Show();
}

int cPKOnlineGameOptions::Value(const cNetGameSettings& s, int row)
{
    switch (row) {
    case kPeriodLength: return s.mnPeriodLength;
    case kGameSpeed: return s.mnGameSpeed;
    case kPenalties: return s.mnPenalties;
    case kOffsides: return s.mbOffsides;
    case kIcing: return s.mbIcing;
    case kTwoLines: return s.mbTwoLines;
    case kRuleSet: return s.mnRuleSet;
    case kFighting: return s.mbFighting;
    case kSkillLevel: return s.mnSkillLevel;
    default: return 0;
    }
}

void cPKOnlineGameOptions::SetValue(cNetGameSettings& s, int row, int value)
{
    if (row <= kCreate || row >= kNumRows)
        return;
    // Clamped before the switch, so a number row stays in its bounds: 7 for kSkillLevel becomes 3.
    // The ON/OFF rows held as flags store exactly 0 or 1.
    value = Clamp(value, row);
    const unsigned char flag = value != 0 ? 1 : 0;
    switch (row) {
    case kPeriodLength: s.mnPeriodLength = value; break;
    case kGameSpeed: s.mnGameSpeed = value; break;
    case kPenalties: s.mnPenalties = value; break;
    case kOffsides: s.mbOffsides = flag; break;
    case kIcing: s.mbIcing = flag; break;
    case kTwoLines: s.mbTwoLines = flag; break;
    case kRuleSet: s.mnRuleSet = value; break;
    case kFighting: s.mbFighting = flag; break;
    case kSkillLevel: s.mnSkillLevel = value; break;
    default: break;
    }
}

int cPKOnlineGameOptions::MinValue(int row) { return row > kCreate && row < kNumRows ? kRows[row].min : 0; }

int cPKOnlineGameOptions::MaxValue(int row) { return row > kCreate && row < kNumRows ? kRows[row].max : 0; }

void cPKOnlineGameOptions::Settle(cNetGameSettings& s, const tGameSettings* current)
{
    // A page that never held an offer reads as zeros: no period length.
    // The player's match settings stand in for all of it then.
    if (s.mnPeriodLength < kRows[kPeriodLength].min && current) {
        s.mnPeriodLength = current->periodLength;
        s.mnGameSpeed = current->speed;
        s.mnPenalties = current->penalties;
        s.mbOffsides = current->offsides ? 1 : 0;
        s.mbIcing = current->icing ? 1 : 0;
        s.mbTwoLines = current->twoLinesPass ? 1 : 0;
        s.mnRuleSet = current->ruleSet;
        s.mbFighting = current->fighting ? 1 : 0;
        s.mnSkillLevel = current->skillLevel;
    }
    // An out-of-range value drops to the row's minimum, not to the nearest bound: a period length
    // of 25 becomes 1, not 20. With no match settings to borrow from, a period length of 0 also
    // ends as 1.
    for (int row = kPeriodLength; row < kNumRows; ++row)
        SetValue(s, row, InRangeOr(Value(s, row), row, kRows[row].min));
}

void cPKOnlineGameOptions::ApplyToMatch(const cNetGameSettings& s, tGameSettings* match)
{
    if (!match)
        return;
    // The player's own settings are kept aside for the match's end.
    cDBGame* db = cDBGame::mDBGameInstance;
    // Must come before the writes below, or the offer would already have replaced the settings
    // that are to be kept.
    if (db && match == db->GetGameSettings())
        db->LendSettingsToMatch();
    // Settled on a copy because the offer is const. An offer without a period length falls back on
    // the match's current values, so this has to run before they are overwritten.
    cNetGameSettings settled = s;
    Settle(settled, match);
    // The casts lose nothing: after Settle no value is above 20 or below 0.
    match->periodLength = static_cast<uint8_t>(settled.mnPeriodLength);
    match->speed = static_cast<uint8_t>(settled.mnGameSpeed);
    match->penalties = static_cast<uint8_t>(settled.mnPenalties);
    match->offsides = settled.mbOffsides;
    match->icing = settled.mbIcing;
    match->twoLinesPass = settled.mbTwoLines;
    match->ruleSet = static_cast<uint8_t>(settled.mnRuleSet);
    match->fighting = settled.mbFighting;
    match->skillLevel = static_cast<uint8_t>(settled.mnSkillLevel);
    // The offer does not name the rest of what shapes a match: both
    // consoles take the defaults, never what each player keeps at home.
    SetDefaultMatchRules(match);
    // A tie after the third period goes to the shootout, never to
    // sudden-death periods: those can run on for as long as nobody scores,
    // with two players waiting on each other's console.
    match->tieBreaker = kOnlineTieBreaker;
}

// The text goes through "%s" because it can contain a player's name, where a percent sign must not
// act as a format.
void cPKOnlineGameOptions::SetStatus(const char* text) { bSNPrintf(mStatus, sizeof mStatus, "%s", text); }

void cPKOnlineGameOptions::Show()
{
    for (int row = 0; row < kNumRows; ++row) {
        char value[16] = "";
        if (row == kPeriodLength)
            bSNPrintf(value, sizeof value, "%d MIN", mSettings.mnPeriodLength);
        else if (row != kCreate && kRows[row].onOff)
            bSNPrintf(value, sizeof value, "%s", Value(mSettings, row) ? "ON" : "OFF");
        else if (row != kCreate)
            bSNPrintf(value, sizeof value, "%d", Value(mSettings, row));
        char text[32];
        bSNPrintf(text, sizeof text, "%s%s", row == mRow ? "> " : "  ", kRows[row].label);
        char name[16];
        // The text objects count from 1, the rows from 0: kPeriodLength (1) fills cg_line2 and
        // cg_value2.
        bSNPrintf(name, sizeof name, "cg_line%d", row + 1);
        SetString(name, text);
        bSNPrintf(name, sizeof name, "cg_value%d", row + 1);
        SetString(name, value);
    }
    SetString("cg_status", mStatus);
}

void cPKOnlineGameOptions::Create()
{
    // The offer goes out with the player's record.
    cDunmarNetInterface::m_LocalUser.m_tGameSettings = mSettings;
    cDunmarNetInterface::CreateGame();
    mStep = kWaitingForPlayer;
    SetStatus("your game is open: waiting for a player to ask to join");
}

void cPKOnlineGameOptions::OnlineResult(int code, int)
{
    // While editing no request is awaited, and once linked the team choice has taken over, so
    // results are ignored in both steps.
    if (mStep == kEditing || mStep == kLinked)
        return;
    char text[96];
    switch (code) {
    case cDunmarNetInterface::ONLINE_JOINREQ_RECEIVED:
        // A request counts only while waiting; one that arrives in another step leaves the current
        // step and text alone.
        if (mStep != kWaitingForPlayer)
            return;
        mStep = kRequestReceived;
        {
            const char* name = cDunmarNetInterface::m_Joiner.GetName();
            bSNPrintf(text, sizeof text, "%s asks to join: accept lets them in, back declines",
                      name && *name ? name : "a player");
        }
        SetStatus(text);
        break;
    case cDunmarNetInterface::ONLINE_JOINREQ_WITHDRAWN:
        if (mStep != kRequestReceived)
            return;
        mStep = kWaitingForPlayer;
        SetStatus("the request was withdrawn: waiting for a player to ask to join");
        break;
    case cDunmarNetInterface::ONLINE_MATCH_NOT_STARTED:
        if (mStep != kStarting)
            return;
        // The interface has taken the game off the lobby.
        mStep = kEditing;
        SetStatus("the match did not start: create the game again");
        break;
    case cDunmarNetInterface::ONLINE_CREATED_GAME_ENDED:
    case cDunmarNetInterface::ONLINE_JOINREQ_ENDED:
        // A request waiting for its answer ends the same way.
        mStep = kEditing;
        SetStatus("the game was closed: the network or the lobby was lost");
        break;
    case cDunmarNetInterface::ONLINE_MATCH_LINKED:
        if (mStep != kStarting)
            return;
        // From here on both OnlineResult and NotificationMessage return early, so a repeated link
        // result cannot push the team choice twice.
        mStep = kLinked;
        SetStatus("LINKED");
        {
            cDBGame* db = cDBGame::mDBGameInstance;
            // Applied before the team choice opens, so that screen already finds the match with
            // the host's rules.
            ApplyToMatch(mSettings, db ? db->GetGameSettings() : nullptr);
        }
        screens::PushChild(*this, kChooseTeams);
        break;
    default:
        return;
    }
    Show();
}

void cPKOnlineGameOptions::NotificationMessage(unsigned Message, FEObject*, unsigned, FEPackage* pPackage)
{
    const ePadWord word = PadWord(Message, pPackage);
    if (word == kNoWord)
        return;
    switch (mStep) {
    case kEditing:
        if (word == kUpWord || word == kDownWord) {
            // Adding kNumRows - 1 moves up without going negative: from row 0, (0 + 9) % 10 is 9,
            // SKILL LEVEL.
            mRow = (mRow + (word == kUpWord ? kNumRows - 1 : 1)) % kNumRows;
        } else if ((word == kLeftWord || word == kRightWord) && mRow != kCreate) {
            // Values wrap round at their ends.
            const int span = kRows[mRow].max - kRows[mRow].min + 1;
            // Left is taken as span - 1 steps to the right, counted from the row's minimum. Period
            // length has a span of 20: left from 1 gives 1 + (0 + 19) % 20 = 20, and right from 20
            // gives 1 + (19 + 1) % 20 = 1. For an ON/OFF row the span is 2, so either direction
            // toggles it.
            const int step = word == kLeftWord ? span - 1 : 1;
            SetValue(mSettings, mRow, kRows[mRow].min + (Value(mSettings, mRow) - kRows[mRow].min + step) % span);
        } else if (word == kAcceptWord && mRow == kCreate) {
            Create();
        } else if (word == kBackWord) {
            Leave();
            return;
        } else {
            return;
        }
        break;
    case kWaitingForPlayer:
        if (word != kBackWord)
            return;
        // Refused only while a request waits for its answer, which then
        // comes next.
        if (cDunmarNetInterface::CancelCreatedGame() == 0)
            return;
        mStep = kEditing;
        SetStatus("your game was withdrawn");
        break;
    case kRequestReceived:
        if (word == kAcceptWord) {
            cDunmarNetInterface::AcceptJoinRequest();
            // Presses are ignored in kStarting; a linked match, a match that did not start or an
            // ended game moves the step on.
            mStep = kStarting;
            SetStatus("starting the match");
        } else if (word == kBackWord) {
            cDunmarNetInterface::RejectJoinRequest();
            // The step returns to waiting rather than to editing, so the next request can be
            // taken.
            mStep = kWaitingForPlayer;
            SetStatus("request declined: waiting for a player to ask to join");
        } else {
            return;
        }
        break;
    case kStarting:
    case kLinked:
        return;
    }
    Show();
}
