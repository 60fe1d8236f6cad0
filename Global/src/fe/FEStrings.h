// The game's own English texts, named, and the tables built from them.
// Screens, overlays and statistics show them as they stand.
#pragma once

#include <cstdint>

// Declares the display texts that screens share by symbol, plus the arrays that let code pick a
// text by number. The enum is only named here; its fixed int type is enough for PenaltyTextMapper
// to store and pass reasons without its enumerators. Three groups follow: single constant texts,
// arrays whose slots stay writable because they are filled while the program starts, and arrays
// that are constant from the outset. Code that runs before start-up is finished can count on the
// last group sooner than on the middle one.
enum ePenaltyReason : int;

// Both the text and the pointer are const, so a name can't be pointed at another text at run time.
// A const at namespace scope is private to its source file unless it is declared extern, so the
// file that defines these names has to see these declarations, or the link fails. The list is kept
// in character order, where capitals come before small letters: str_PauseByName follows
// str_PUCKTRAIL.
extern const char* const str_4th;
extern const char* const str_ALL_STAR;
extern const char* const str_ARCADE;
extern const char* const str_ASSIST1;
extern const char* const str_ASSIST2;
extern const char* const str_BIGHEAD;
extern const char* const str_BLUE;
extern const char* const str_CAMERA_ICE;
extern const char* const str_CAMERA_OVERHEAD;
extern const char* const str_CAMERA_SIDE;
extern const char* const str_CHK;
extern const char* const str_CHOOSE_IN_GAME;
extern const char* const str_CUSTOM;
extern const char* const str_DEFAULT;
extern const char* const str_DP1;
extern const char* const str_DP2;
extern const char* const str_DP3;
extern const char* const str_EXIT_TUTORIAL_MESSAGE;
extern const char* const str_FirstPeriod;
extern const char* const str_GOALIE_IN_NET;
extern const char* const str_GOALIE_PULLED;
extern const char* const str_GREEN;
extern const char* const str_HIDE;
extern const char* const str_HUD_CAMERAMAN_CONTROL;
extern const char* const str_HUGEHEAD;
extern const char* const str_LEGEND;
extern const char* const str_LEVEL;
extern const char* const str_LINECHANGE_INCOMPLETE;
extern const char* const str_MUSIC_NORMAL;
extern const char* const str_MUSIC_SOUNDTRACK;
extern const char* const str_ND;
extern const char* const str_NORMAL;
extern const char* const str_OFF;
extern const char* const str_OL_EMPTY_NET_GOAL;
extern const char* const str_OL_GOAL_OF_GAME;
extern const char* const str_OL_GOAL_OF_PLAYOFFS;
extern const char* const str_OL_GOAL_OF_SEASON;
extern const char* const str_OL_HATTRICK;
// Seven names carry this prefix, the same number as PenaltyTextMapper::MAP_SIZE.
extern const char* const str_OL_PENALTY_BOARDING;
extern const char* const str_OL_PENALTY_CHARGING;
extern const char* const str_OL_PENALTY_CROSSCHECKING;
extern const char* const str_OL_PENALTY_FIGHTING;
extern const char* const str_OL_PENALTY_GOALIE_INTERFERENCE;
extern const char* const str_OL_PENALTY_INTERFERENCE;
extern const char* const str_OL_PENALTY_ROUGHING;
extern const char* const str_OL_POWERPLAY_GOAL;
extern const char* const str_OL_SHORTHANDED_GOAL;
extern const char* const str_OL_UNASSISTED;
extern const char* const str_ON;
extern const char* const str_Overtime;
extern const char* const str_PAUSE_END_GAME;
extern const char* const str_PENALISED_PLAYER;
extern const char* const str_PENALISED_TEAM;
extern const char* const str_PK1;
extern const char* const str_PK2;
extern const char* const str_PLAYER_INDICATOR_NAME;
extern const char* const str_PLAYER_INDICATOR_NONE;
extern const char* const str_PLAYER_INDICATOR_NUMBER;
extern const char* const str_PLAYER_INDICATOR_USER;
// The odd spelling is part of the symbol, so the definition and its users must keep it letter for
// letter.
extern const char* const str_POWREPLAY_desc;
extern const char* const str_PP1;
extern const char* const str_PP2;
extern const char* const str_PRO;
extern const char* const str_PUCKBLUR;
extern const char* const str_PUCKSTREAK;
extern const char* const str_PUCKTRAIL;
extern const char* const str_PauseByName;
extern const char* const str_PauseByUser;
extern const char* const str_RD;
// There are 36 names with the str_RECORD_ prefix, from here to str_RECORD_THUNDEROUS_HITTER, which
// equals NUM_RECORD_STRINGS. Adding a record text to the table means raising that constant too.
extern const char* const str_RECORD_BEST_FRANCHISE_GM;
extern const char* const str_RECORD_DUNMAR_CUP_MASTER;
extern const char* const str_RECORD_HIGHEST_HITS_PER_GAME;
extern const char* const str_RECORD_HOCKEY_FIGHT_TOUGH_GUY;
extern const char* const str_RECORD_KEEP_AWAY;
extern const char* const str_RECORD_KING_OF_THE_RINK;
extern const char* const str_RECORD_LARGEST_MARGIN_OF_VICTORY;
extern const char* const str_RECORD_LONGEST_LOSING_STREAK;
extern const char* const str_RECORD_LONGEST_WINNING_STREAK;
extern const char* const str_RECORD_MOST_ASSISTS;
extern const char* const str_RECORD_MOST_BLOCKED_PASSES;
extern const char* const str_RECORD_MOST_BLOCKED_SHOTS;
extern const char* const str_RECORD_MOST_DEKES;
extern const char* const str_RECORD_MOST_EFFICIENT_WINNER;
extern const char* const str_RECORD_MOST_FACE_OFFS_WON;
extern const char* const str_RECORD_MOST_FIGHTS_PER_GAME;
extern const char* const str_RECORD_MOST_FIGHTS_WON;
extern const char* const str_RECORD_MOST_GOALS;
extern const char* const str_RECORD_MOST_GOALS_PER_GAME;
extern const char* const str_RECORD_MOST_GUARD_PUCKS;
extern const char* const str_RECORD_MOST_HITS;
extern const char* const str_RECORD_MOST_POWER_PLAY_GOALS;
extern const char* const str_RECORD_MOST_SEASONED_VETERAN;
extern const char* const str_RECORD_MOST_SHOTS;
extern const char* const str_RECORD_MOST_STICK_CHECKS;
extern const char* const str_RECORD_MOST_STINGY_DEFENSE;
extern const char* const str_RECORD_MOST_VELMONT_CUPS_WON;
extern const char* const str_RECORD_MOST_VICTORIOUS;
extern const char* const str_RECORD_OFFENSIVE_THREAT;
extern const char* const str_RECORD_OWN_THE_ICE;
extern const char* const str_RECORD_PLAYMAKER_PASS_MASTER;
extern const char* const str_RECORD_SHOOTING_GALLERY;
extern const char* const str_RECORD_SHOOTOUT;
extern const char* const str_RECORD_THE_SCORING_TOUCH;
extern const char* const str_RECORD_THREE_IN_A_ROW;
extern const char* const str_RECORD_THUNDEROUS_HITTER;
extern const char* const str_RED;
extern const char* const str_ROOKIE;
extern const char* const str_RULES1;
extern const char* const str_RULES2;
extern const char* const str_RULES3;
extern const char* const str_RULES4;
extern const char* const str_RULES5;
extern const char* const str_RULES6;
extern const char* const str_SC1;
extern const char* const str_SC2;
extern const char* const str_SCORED_BY;
extern const char* const str_SHOOTOUT;
extern const char* const str_SHOW;
extern const char* const str_SIMULATION;
extern const char* const str_ST;
extern const char* const str_STRATEGY_ATTACK;
extern const char* const str_STRATEGY_PROTECT;
extern const char* const str_SUDDEN_DEATH;
extern const char* const str_SWITCH_TO_ARCADE;
extern const char* const str_SWITCH_TO_DEFAULT;
extern const char* const str_SWITCH_TO_SIMULATION;
extern const char* const str_SecondPeriod;
extern const char* const str_TH;
extern const char* const str_TIME_OF_GOAL;
extern const char* const str_TIME_OF_PENALTY;
extern const char* const str_TUTORIAL_MAIN_MENU_MESSAGE;
extern const char* const str_ThirdPeriod;
extern const char* const str_YELLOW;

// Built from the named texts at start-up.
constexpr int NUM_RECORD_STRINGS = 36;
// The slots are writable pointers. Static storage starts as zero, so a static initialiser in
// another source file may still find null here; read the table only once start-up is over.
extern const char* RecordStrings[NUM_RECORD_STRINGS];
// Valid indexes are 0 to 3. The array checks nothing, so a period counter that can run higher has
// to be limited by its user.
extern const char* gPeriodStrings[4];
// Valid indexes are 0 to 10.
extern const char* str_LineNameStrings[11];

// Fixed tables.
extern const char* const str_MONTHS[12];
// Plain numbers, unlike the neighbouring tables, so an entry has to be formatted before it can be
// drawn.
extern const int YEARS[12];
extern const char* const gCreatePlayerStrings[10];
extern const char* const gPlayerHandedness[2];
extern const char* const str_PlayerListNames[23];
extern const char* const str_OL_EquipmentType[5];
// As long as str_OL_EquipmentType, so an index that fits one table fits the other.
extern const char* const str_OL_EquipmentPrefix[5];
extern const char* const str_OL_GOAL_TEAMSTRENGTH[3];
extern const char* const str_HERO_ITEM_NAMES[20];

// Has only static members, so it is used through the class name and no object is needed.
class PenaltyTextMapper {
public:
    // Joins one reason to its text. The text is a bare pointer that the entry does not free.
    struct Entry {
        ePenaltyReason reason;
        const char* text;
    };
    // Has to change together with the initialiser of msMap: surplus slots would be zero-filled,
    // with a null text.
    static constexpr int MAP_SIZE = 7;
    // Each entry carries its own reason, so a lookup can compare that field and need not use the
    // enum value as an index.
    static Entry msMap[MAP_SIZE];
    // The penalty's text, with its minutes "(%d:00)" under full-length
    // periods or the real-time clock, written into out (size bytes, cut to
    // fit). Returns out.
    static char* GetPenaltyText(ePenaltyReason reason, char* out, int size);
};

// The English ordinal suffix of n: "st", "nd", "rd" or "th".
const char* GetNumberPostfix(unsigned n);
