// Small helpers and tables that the screens and the database share around
// players and settings: logos and spoken names, rating access with the
// league rescale, league and junior tests, impact players and the
// simulation and arcade presets.
#pragma once

#include <cstdint>

struct tFEPlayer;
struct tGameSettings;

enum eFE_PLAYER_ATTRIBUTES : int {
    eFE_SPEED = 0,
    eFE_PASSING = 1,
    eFE_CHECKING = 2,
    eFE_AGGRESSION = 3,
    eFE_SHOOTING = 4,
    eFE_STAMINA = 5,
    eFE_OVERALL = 6,
};

// The one way a rating is read: capped at 99; league players' ratings, kept
// on a 30 to 99 scale, are read on 50 to 99.
unsigned GetAttribute(tFEPlayer* p, eFE_PLAYER_ATTRIBUTES attribute, unsigned unused = 0);
bool IsTKBPlayer(unsigned uid);
bool IsWorldJunior(unsigned uid);

constexpr int NUM_LOGO_NAMES = 150;
// Logo texture names, league teams first, then a null entry.
extern const char* const gLogoNames[NUM_LOGO_NAMES + 1];
// The last logo when the name is not in the table.
int FindLogoIndex(const char* name);

// A name the commentary can say, with its spoken-name id.
struct tFENickName {
    uint32_t id;
    char name[32];
};
static_assert(sizeof(tFENickName) == 36, "a nickname entry is 36 bytes");
constexpr int NUM_TEAM_NICKNAMES = 114;
constexpr int NUM_PLAYER_NICKNAMES = 296;  // the last one, id 0, ends the list
extern const tFENickName gTeamNickNames[NUM_TEAM_NICKNAMES];
extern const tFENickName gPlayerNickNames[NUM_PLAYER_NICKNAMES];
int GetNumTeamNickNames();
int FindTeamNickNameIndex(unsigned id);
int FindPlayerNickNameIndex(unsigned id);
int FindPlayerNickNameIndex(const char* name);

// The three standout players a team may field in a match.
struct tFEImpactPlayer {
    static constexpr int MAX_IMPACT_PLAYERS = 3;

    uint16_t uid[3];
    int32_t rosterIndex[3];
    // Element 0 of each rating as it was before the match's boost.
    uint8_t overall[3];
    uint8_t speed[3];
    uint8_t balance[3];
    uint8_t passing[3];
    uint8_t checking[3];
    uint8_t shooting[3];
    uint8_t aggressive[3];
    uint8_t stamina[3];
    uint8_t impactPlayerCount;
    uint8_t m_bImpactPlayerSelected[3];
    char lastName[3][17];
    char initial[3][6];

    void ResetTeamImpactPlayers();
    void AddImpactPlayer(const tFEPlayer* p);
};
static_assert(sizeof(tFEImpactPlayer) == 120, "an impact-player record is 120 bytes");

// The two lists of the coming match (null when the front end set none).
extern tFEImpactPlayer* gHomeImpactPlayerList;
extern tFEImpactPlayer* gAwayImpactPlayerList;
// The front end's random impact choices; -1 = none.
extern int randomHomeSelectedIndex;
extern int randomAwaySelectedIndex;

void PurgeImpactPlayers();
void BoostImpactPlayersAttributes();
void UnBoostImpactPlayersAttributes();
bool IsFEImpactPlayer(unsigned short uid);

void SetSimulationSettings(tGameSettings* s);
void SetArcadeSettings(tGameSettings* s);

// The pick-up-and-play defaults.
struct tPickUpAndPlaySettings {
    static int32_t mi_settingsCount;
    int32_t mi_goal = 2;
    int32_t mi_pondId = 0;
};
extern tPickUpAndPlaySettings gPickUpAndPlaySettings;

constexpr int NUM_UNLOCKABLE_HEADS = 22;
// Head models unlocked through play, by the name the front end shows them.
extern const char* const gUnlockableHeads[NUM_UNLOCKABLE_HEADS];
