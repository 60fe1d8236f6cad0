/*
 * Holds the front end's on-screen texts as named constants, the tables that list some of them by
 * index, and two functions that turn game values into text. The named texts are ready at load, but
 * the record, period, line and penalty tables stay null until the constructor of gBuildTextTables
 * fills them during static initialisation. Static initialisers in other source files must not
 * count on those four tables, because the order between files is not fixed. After start-up nothing
 * here changes them, so readers share the pointers and must not free them.
 */
#include "Global/src/fe/FEStrings.h"

#include <cstdio>

#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBSummary.h"

// A const pointer at namespace scope has internal linkage unless an extern declaration comes
// first, so a text used by other files needs its declaration to be seen before this point.
const char* const str_4th = "4th";
const char* const str_ALL_STAR = "All Star";
const char* const str_ARCADE = "Krex";
// The texts with % signs are printf formats, and the arguments must match in number, order and
// type: here an int and then a string.
const char* const str_ASSIST1 = "ASSISTED BY: #%d %s";
const char* const str_ASSIST2 = "#%d %s";
const char* const str_BIGHEAD = "Big";
const char* const str_BLUE = "Blue";
const char* const str_CAMERA_ICE = "Ice";
const char* const str_CAMERA_OVERHEAD = "Overhead";
const char* const str_CAMERA_SIDE = "Side";
const char* const str_CHK = "CHK";
const char* const str_CHOOSE_IN_GAME = "Choose In Game";
const char* const str_CUSTOM = "Custom";
const char* const str_DEFAULT = "Default";
const char* const str_DP1 = "DP1";
const char* const str_DP2 = "DP2";
const char* const str_DP3 = "DP3";
// Line breaks are written into the longer messages by hand, so a reworded one has to be broken
// again to suit its box.
const char* const str_EXIT_TUTORIAL_MESSAGE = "Are you sure you want\nto exit hockey school?";
const char* const str_FirstPeriod = "1ST PERIOD";
const char* const str_GOALIE_IN_NET = "In Net";
const char* const str_GOALIE_PULLED = "Pulled";
const char* const str_GREEN = "Green";
const char* const str_HIDE = "Hide";
const char* const str_HUD_CAMERAMAN_CONTROL = "Right stick: aim the camera";
const char* const str_HUGEHEAD = "HUGE";
const char* const str_LEGEND = "Legend";
const char* const str_LEVEL = "LEVEL";
const char* const str_LINECHANGE_INCOMPLETE = "Your lines are incomplete.\nWould you like to auto-fill\nthe missing slots?";
const char* const str_MUSIC_NORMAL = "Game Sound";
const char* const str_MUSIC_SOUNDTRACK = "Soundtrack";
// Together with str_RD, str_ST and str_TH this is an ending that GetNumberPostfix returns, to be
// put straight after the digits.
const char* const str_ND = "nd";
const char* const str_NORMAL = "Normal";
const char* const str_OFF = "Off";
const char* const str_OL_EMPTY_NET_GOAL = "Empty Net Goal";
const char* const str_OL_GOAL_OF_GAME = "Goal of Game";
const char* const str_OL_GOAL_OF_PLAYOFFS = "Goal of Playoffs";
const char* const str_OL_GOAL_OF_SEASON = "Goal of Season";
const char* const str_OL_HATTRICK = "Hat Trick";
const char* const str_OL_PENALTY_BOARDING = "Boarding";
const char* const str_OL_PENALTY_CHARGING = "Charging";
const char* const str_OL_PENALTY_CROSSCHECKING = "Crosschecking";
const char* const str_OL_PENALTY_FIGHTING = "Fighting";
const char* const str_OL_PENALTY_GOALIE_INTERFERENCE = "Goalie Interference";
const char* const str_OL_PENALTY_INTERFERENCE = "Interference";
const char* const str_OL_PENALTY_ROUGHING = "Roughing";
// This wording and that of str_OL_SHORTHANDED_GOAL are repeated as separate literals in
// str_OL_GOAL_TEAMSTRENGTH, so a change here has to be made there too.
const char* const str_OL_POWERPLAY_GOAL = "Powerplay Goal";
const char* const str_OL_SHORTHANDED_GOAL = "Shorthanded Goal";
const char* const str_OL_UNASSISTED = "unassisted";
const char* const str_ON = "On";
const char* const str_Overtime = "OVERTIME";
const char* const str_PAUSE_END_GAME = "End of Game";
const char* const str_PENALISED_PLAYER = "PENALTY TO: #%d %s";
const char* const str_PENALISED_TEAM = "TEAM: %s";
const char* const str_PK1 = "PK1";
const char* const str_PK2 = "PK2";
const char* const str_PLAYER_INDICATOR_NAME = "Name";
const char* const str_PLAYER_INDICATOR_NONE = "None";
const char* const str_PLAYER_INDICATOR_NUMBER = "Number";
const char* const str_PLAYER_INDICATOR_USER = "User";
const char* const str_POWREPLAY_desc = "Powerplay";
const char* const str_PP1 = "PP1";
const char* const str_PP2 = "PP2";
const char* const str_PRO = "Pro";
const char* const str_PUCKBLUR = "Blur";
const char* const str_PUCKSTREAK = "Streak";
const char* const str_PUCKTRAIL = "Trail";
const char* const str_PauseByName = "by %s";
// %lu takes an unsigned long, so a user number of another integer type must be cast before it is
// passed.
const char* const str_PauseByUser = "by user %lu";
const char* const str_RD = "rd";
// The record texts stand here in order of name. The order that RecordStrings exposes is set
// separately in BuildTextTables, so a new record has to be added in both places and
// NUM_RECORD_STRINGS has to match.
const char* const str_RECORD_BEST_FRANCHISE_GM = "BEST FRANCHISE GM";
const char* const str_RECORD_DUNMAR_CUP_MASTER = "DUNMAR CUP MASTER";
const char* const str_RECORD_HIGHEST_HITS_PER_GAME = "HIGHEST HITS PER GAME";
const char* const str_RECORD_HOCKEY_FIGHT_TOUGH_GUY = "HOCKEY FIGHT TOUGH GUY";
const char* const str_RECORD_KEEP_AWAY = "KEEP AWAY";
const char* const str_RECORD_KING_OF_THE_RINK = "KING OF THE RINK";
const char* const str_RECORD_LARGEST_MARGIN_OF_VICTORY = "LARGEST MARGIN OF VICTORY";
const char* const str_RECORD_LONGEST_LOSING_STREAK = "LONGEST LOSING STREAK";
const char* const str_RECORD_LONGEST_WINNING_STREAK = "LONGEST WINNING STREAK";
const char* const str_RECORD_MOST_ASSISTS = "MOST ASSISTS";
const char* const str_RECORD_MOST_BLOCKED_PASSES = "MOST BLOCKED PASSES";
const char* const str_RECORD_MOST_BLOCKED_SHOTS = "MOST BLOCKED SHOTS";
const char* const str_RECORD_MOST_DEKES = "MOST DEKES";
const char* const str_RECORD_MOST_EFFICIENT_WINNER = "MOST EFFICIENT WINNER";
const char* const str_RECORD_MOST_FACE_OFFS_WON = "MOST FACE-OFFS WON";
const char* const str_RECORD_MOST_FIGHTS_PER_GAME = "MOST FIGHTS PER GAME";
const char* const str_RECORD_MOST_FIGHTS_WON = "MOST FIGHTS WON";
const char* const str_RECORD_MOST_GOALS = "MOST GOALS";
const char* const str_RECORD_MOST_GOALS_PER_GAME = "MOST GOALS PER GAME";
const char* const str_RECORD_MOST_GUARD_PUCKS = "MOST GUARD PUCKS";
const char* const str_RECORD_MOST_HITS = "MOST HITS";
const char* const str_RECORD_MOST_POWER_PLAY_GOALS = "MOST POWER PLAY GOALS";
const char* const str_RECORD_MOST_SEASONED_VETERAN = "MOST SEASONED VETERAN";
const char* const str_RECORD_MOST_SHOTS = "MOST SHOTS";
const char* const str_RECORD_MOST_STICK_CHECKS = "MOST STICK CHECKS";
const char* const str_RECORD_MOST_STINGY_DEFENSE = "MOST STINGY DEFENSE";
const char* const str_RECORD_MOST_VELMONT_CUPS_WON = "MOST VELMONT CUPS WON";
const char* const str_RECORD_MOST_VICTORIOUS = "MOST VICTORIOUS";
const char* const str_RECORD_OFFENSIVE_THREAT = "OFFENSIVE THREAT";
const char* const str_RECORD_OWN_THE_ICE = "OWN THE ICE";
const char* const str_RECORD_PLAYMAKER_PASS_MASTER = "PLAYMAKER PASS MASTER";
const char* const str_RECORD_SHOOTING_GALLERY = "SHOOTING GALLERY";
const char* const str_RECORD_SHOOTOUT = "SHOOTOUT";
const char* const str_RECORD_THE_SCORING_TOUCH = "THE SCORING TOUCH";
const char* const str_RECORD_THREE_IN_A_ROW = "THREE IN A ROW";
const char* const str_RECORD_THUNDEROUS_HITTER = "THUNDEROUS HITTER";
const char* const str_RED = "Red";
const char* const str_ROOKIE = "Rookie";
const char* const str_RULES1 = "Off";
const char* const str_RULES2 = "Offside/2 Lines";
const char* const str_RULES3 = "Icing/Offside";
const char* const str_RULES4 = "Offside only";
const char* const str_RULES5 = "Icing only";
const char* const str_RULES6 = "Full";
const char* const str_SC1 = "SC1";
const char* const str_SC2 = "SC2";
const char* const str_SCORED_BY = "SCORED BY: #%d %s";
const char* const str_SHOOTOUT = "Shootout";
const char* const str_SHOW = "Show";
const char* const str_SIMULATION = "Pro";
const char* const str_ST = "st";
const char* const str_STRATEGY_ATTACK = "Attack";
const char* const str_STRATEGY_PROTECT = "Protect";
const char* const str_SUDDEN_DEATH = "Sudden Death";
// The preset's name is spelled out inside the sentence, so renaming str_ARCADE means editing this
// message as well; the same holds for str_SIMULATION and its message.
const char* const str_SWITCH_TO_ARCADE = "Switch to the Krex settings?\nEvery option takes its preset.";
const char* const str_SWITCH_TO_DEFAULT = "Switch to the default settings?\nEvery option takes its default.";
const char* const str_SWITCH_TO_SIMULATION = "Switch to the Pro settings?\nEvery option takes its preset.";
const char* const str_SecondPeriod = "2ND PERIOD";
const char* const str_TH = "th";
// Minutes are padded with a space and seconds with a zero, so 4 and 7 print as " 4:07" and the
// column keeps its width.
const char* const str_TIME_OF_GOAL = "TIME OF GOAL: %2d:%02d";
const char* const str_TIME_OF_PENALTY = "TIME OF PENALTY: %2d:%02d";
const char* const str_TUTORIAL_MAIN_MENU_MESSAGE = "Are you sure\nyou want to leave\nthe hockey school?";
const char* const str_ThirdPeriod = "3RD PERIOD";
const char* const str_YELLOW = "Yellow";

const char* RecordStrings[NUM_RECORD_STRINGS] = {};
const char* gPeriodStrings[4] = {};
const char* str_LineNameStrings[11] = {};

// Each entry ties a penalty reason to its text, which is filled in later by position. The order
// here must therefore match the penalties list in BuildTextTables, or a reason would show another
// one's name.
PenaltyTextMapper::Entry PenaltyTextMapper::msMap[MAP_SIZE] = {
    {ePR_INTERFERENCE, nullptr},
    {ePR_GOALIE_INTERFERENCE, nullptr},
    {ePR_ROUGHING, nullptr},
    {ePR_BOARDING, nullptr},
    {ePR_CROSSCHECK, nullptr},
    {ePR_CHARGING, nullptr},
    {ePR_FIGHTING, nullptr},
};

// Indexed from 0, and YEARS uses the same index: 6 is July 2004 and 7 is August 2003, the earliest
// month of the season.
const char* const str_MONTHS[12] = {"January", "February", "March",     "April",   "May",      "June",
                                    "July",    "August",   "September", "October", "November", "December"};
// The season runs from autumn into the next year.
const int YEARS[12] = {2004, 2004, 2004, 2004, 2004, 2004, 2004, 2003, 2003, 2003, 2003, 2003};
const char* const gCreatePlayerStrings[10] = {"FACE", "HEAD SIZE", "CHEST", "STOMACH", "SHOULDER",
                                              "ARM",  "LEG",       "FOOT",  "SOCK",    "JERSEY"};
// Index 0 is left and 1 is right; there is no entry for an unset value, so the index must be
// checked before use.
const char* const gPlayerHandedness[2] = {"LEFT", "RIGHT"};
// The 21 skaters come first and the two goalies last, so index 20 is "PLAYER 21" and index 21 is
// "GOALIE 01".
const char* const str_PlayerListNames[23] = {
    "PLAYER 01", "PLAYER 02", "PLAYER 03", "PLAYER 04", "PLAYER 05", "PLAYER 06", "PLAYER 07", "PLAYER 08",
    "PLAYER 09", "PLAYER 10", "PLAYER 11", "PLAYER 12", "PLAYER 13", "PLAYER 14", "PLAYER 15", "PLAYER 16",
    "PLAYER 17", "PLAYER 18", "PLAYER 19", "PLAYER 20", "PLAYER 21", "GOALIE 01", "GOALIE 02"};
// Shares its index with str_OL_EquipmentPrefix, so the two must be reordered together: index 2
// gives "SET OF" and "PADS".
const char* const str_OL_EquipmentType[5] = {"GLOVES", "HELMET", "PADS", "SKATES", "STICK"};
const char* const str_OL_EquipmentPrefix[5] = {"PAIR OF", "", "SET OF", "PAIR OF", ""};
const char* const str_OL_GOAL_TEAMSTRENGTH[3] = {"Goal", "Powerplay Goal", "Shorthanded Goal"};
// Our own league's heroes and the gear they lend a story team.
const char* const str_HERO_ITEM_NAMES[20] = {
    "Arlo Brandt's Gloves",   "Arlo Brandt's Stick",    "Bo Lindqvist's Helmet",  "Bo Lindqvist's Skates",
    "Cal Moreau's Pads",      "Cal Moreau's Stick",     "Dax Halloran's Gloves",  "Dax Halloran's Helmet",
    "Eli Varga's Skates",     "Eli Varga's Stick",      "Finn Okafor's Pads",     "Finn Okafor's Gloves",
    "Gus Petrov's Helmet",    "Gus Petrov's Stick",     "Hal Jensen's Skates",    "Hal Jensen's Pads",
    "Ike Castillo's Gloves",  "Ike Castillo's Stick",   "Jax Duval's Helmet",     "Jax Duval's Skates"};

namespace {

// Fills the tables that are built from the named texts.
struct BuildTextTables {
    // Copies the pointers from local lists into the global tables. The lists vanish when the
    // constructor returns, but the pointers stay valid because they refer to string literals,
    // which live as long as the program.
    BuildTextTables()
    {
        // The position in this list is the index by which RecordStrings is read, so moving an
        // entry changes which title a given index shows. Too many entries fail to compile, while
        // too few leave null pointers at the end.
        const char* const records[NUM_RECORD_STRINGS] = {str_RECORD_MOST_VICTORIOUS, str_RECORD_MOST_EFFICIENT_WINNER, str_RECORD_MOST_SEASONED_VETERAN, str_RECORD_THE_SCORING_TOUCH, str_RECORD_THUNDEROUS_HITTER, str_RECORD_HOCKEY_FIGHT_TOUGH_GUY, str_RECORD_PLAYMAKER_PASS_MASTER, str_RECORD_LONGEST_WINNING_STREAK, str_RECORD_LONGEST_LOSING_STREAK, str_RECORD_MOST_STINGY_DEFENSE, str_RECORD_MOST_VELMONT_CUPS_WON, str_RECORD_BEST_FRANCHISE_GM, str_RECORD_DUNMAR_CUP_MASTER, str_RECORD_OFFENSIVE_THREAT, str_RECORD_MOST_GOALS_PER_GAME, str_RECORD_HIGHEST_HITS_PER_GAME, str_RECORD_MOST_FIGHTS_PER_GAME, str_RECORD_MOST_GOALS, str_RECORD_MOST_HITS, str_RECORD_MOST_SHOTS, str_RECORD_MOST_ASSISTS, str_RECORD_MOST_FIGHTS_WON, str_RECORD_MOST_STICK_CHECKS, str_RECORD_MOST_POWER_PLAY_GOALS, str_RECORD_MOST_FACE_OFFS_WON, str_RECORD_MOST_DEKES, str_RECORD_MOST_GUARD_PUCKS, str_RECORD_MOST_BLOCKED_SHOTS, str_RECORD_MOST_BLOCKED_PASSES, str_RECORD_LARGEST_MARGIN_OF_VICTORY, str_RECORD_KING_OF_THE_RINK, str_RECORD_KEEP_AWAY, str_RECORD_SHOOTOUT, str_RECORD_SHOOTING_GALLERY, str_RECORD_THREE_IN_A_ROW, str_RECORD_OWN_THE_ICE};
        for (int i = 0; i < NUM_RECORD_STRINGS; ++i)
            RecordStrings[i] = records[i];
        // Index 0 is the first period and 3 is overtime. A further overtime has no entry of its
        // own, so a period counter has to be held to 3 before it is used here.
        const char* const periods[4] = {str_FirstPeriod, str_SecondPeriod, str_ThirdPeriod, str_Overtime};
        for (int i = 0; i < 4; ++i)
            gPeriodStrings[i] = periods[i];
        // The index runs through SC1, SC2, CHK and 4th (0 to 3), DP1 to DP3 (4 to 6), PP1 and PP2
        // (7 and 8), then PK1 and PK2 (9 and 10).
        const char* const lines[11] = {str_SC1, str_SC2, str_CHK, str_4th, str_DP1, str_DP2, str_DP3, str_PP1, str_PP2, str_PK1, str_PK2};
        for (int i = 0; i < 11; ++i)
            str_LineNameStrings[i] = lines[i];
        // Paired with msMap purely by position: entry 4 is "Crosschecking" because msMap[4] holds
        // ePR_CROSSCHECK.
        const char* const penalties[PenaltyTextMapper::MAP_SIZE] = {str_OL_PENALTY_INTERFERENCE, str_OL_PENALTY_GOALIE_INTERFERENCE, str_OL_PENALTY_ROUGHING, str_OL_PENALTY_BOARDING, str_OL_PENALTY_CROSSCHECKING, str_OL_PENALTY_CHARGING, str_OL_PENALTY_FIGHTING};
        for (int i = 0; i < PenaltyTextMapper::MAP_SIZE; ++i)
            PenaltyTextMapper::msMap[i].text = penalties[i];
    }
};

// Constant-initialised texts are ready before any dynamic initialiser runs.
const BuildTextTables gBuildTextTables;

}  // namespace

// Writes the penalty's name into the caller's buffer, with its length in minutes under some
// settings, and returns that buffer so the call can be used directly as an argument. With a null
// buffer or a size of 0 or less nothing is written. A text that is too long is cut and still
// terminated; the longest, "Goalie Interference (2:00)", needs 27 bytes.
char* PenaltyTextMapper::GetPenaltyText(ePenaltyReason reason, char* out, int size)
{
    if (out == nullptr || size <= 0)
        return out;
    // Stays in place for a reason that msMap does not list, so the caller still gets a printable
    // text.
    const char* text = "?";
    // The null check also covers a call made before the tables are built, which then yields "?"
    // instead of passing a null pointer to %s.
    for (const Entry& e : msMap)
        if (e.reason == reason && e.text != nullptr) {
            text = e.text;
            break;
        }
    // There may be no game database yet, or it may give no settings; either way the name is
    // written without a length.
    const tGameSettings* settings =
        cDBGame::mDBGameInstance != nullptr ? cDBGame::mDBGameInstance->GetGameSettings() : nullptr;
    // Either condition is enough to add the length. Fighting then reads "Fighting (5:00)", and
    // each other reason gets two minutes, as in "Boarding (2:00)".
    if (settings != nullptr && (settings->clockType == 1 || settings->periodLength == 20))
        std::snprintf(out, static_cast<size_t>(size), "%s (%d:00)", text, reason == ePR_FIGHTING ? 5 : 2);
    else
        std::snprintf(out, static_cast<size_t>(size), "%s", text);
    return out;
}

// Returns only the ending, as a shared constant; the caller prints the number itself.
const char* GetNumberPostfix(unsigned n)
{
    // These take "th" whatever their last digit, so they must be caught before the switch: 12
    // would otherwise get "nd" from its 2, as 22 rightly does.
    if (n >= 11 && n <= 19)
        return str_TH;
    // Only the last digit counts from here on: 1 gives "st", 23 gives "rd", and 0, 10 and 20 fall
    // to the default "th".
    switch (n % 10) {
    case 1: return str_ST;
    case 2: return str_ND;
    case 3: return str_RD;
    default: return str_TH;
    }
}
