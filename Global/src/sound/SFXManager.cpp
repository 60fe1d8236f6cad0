/*
 * Receives the sound events of play and of the menus and passes on to the sound library those that
 * should be heard. PlaySoundEffect is the path for play: it notes the request, drops what is
 * disabled, muted or too frequent, stores the rest for replays, and hands it to the skating sound
 * or to PlayInLibrary. Menu sounds come in by event or by the hash of an event's name and skip
 * those filters. The rate limits compare stored readings with the sound clock, and Update has to
 * run once a frame to reopen the ice sound and drive the skating and puck sounds.
 */
#include "Global/src/sound/SFXManager.h"

#include <initializer_list>

#include "Global/src/ai/Game.h"
#include "Global/src/ai/Team.h"
#include "Global/src/ai/player.h"
#include "Global/src/clock/Clock.h"
#include "Global/src/sound/PuckTravelSound.h"
#include "Global/src/sound/SkatingSound.h"
#include "Global/src/sound/Sound.h"
#include "Global/src/sound/SoundReplayHandler.h"
#include "bSound/src/Psx2/bSound.h"
#include "bWare/inc/bStrings.h"

// Zero silences PlaySoundEffect, though the request is still noted. The two Play_FE functions do
// not look at it.
unsigned char g_bSFXEnabled = 1;

const bVector3 g_vCenterOfIce(8.0f, 0.0f, 0.0f);

cSoundMap g_soundMap;

// A global, so its constructor runs during static initialisation; that constructor reads neither
// pSound nor bSnd, which may not be set by then.
tSFXManager sndFXManager;
tSFXManager* pSndFX = &sndFXManager;

namespace {

// The sound clock that the rate limits read; null before the sound system
// has made it (and in tests without one), when every limit lets its sound
// pass.
const tClock* SoundClock()
{
    return pSound != nullptr ? pSound->m_pSoundClock : nullptr;
}

// True when less than `limit` seconds of sound-clock time have passed since
// the reading; never without a clock.
bool TooSoon(float reading, float limit)
{
    const tClock* clock = SoundClock();
    // The counter runs down, so reading minus counter is the time gone by. With a reading of 100.0
    // and a limit of 1.0, a counter of 99.5 gives 0.5 and is too soon; a counter of 99.0 gives
    // exactly 1.0 and passes.
    return clock != nullptr && reading - clock->counter < limit;
}

// The clock's counter into the class's reading; without a clock the reading
// stays as it was.
void Stamp(float& reading)
{
    if (const tClock* clock = SoundClock())
        reading = clock->counter;
}

tPlayer* FindPlayer(int rosterNumber, int side)
{
    // Side 0 is the home team and every other value the away team, the same split that
    // PassesRateLimit uses for its rows of readings.
    tTeam* team = side == 0 ? pHome : pAway;
    return team != nullptr ? team->GetPlayerFromRosterNumber(rosterNumber) : nullptr;
}

// The rate-limit classes of impacts. Physics contacts can fire many times a
// frame, and each sound takes one of the 48 voices.
enum eSFXLimitClass {
    // What LimitClassOf answers for an event that has no row in kLimitTable; such events are never
    // held back.
    eSFXLimit_None,
    eSFXLimit_PuckHitGlass,
    eSFXLimit_PuckHitBoards,
    eSFXLimit_PlayerHitBoards,
    // The one listed class that is limited by strength and not by time.
    eSFXLimit_Post,
    eSFXLimit_PlayerHitPlayer,
    eSFXLimit_PuckHitPlayer,
    eSFXLimit_PuckHitIce,
};

struct tSFXLimitEntry {
    tSoundEventType type;
    eSFXLimitClass limitClass;
};

// Events of one class share a reading, so they hold each other back: a low board hit 0.4 seconds
// after a high one is dropped, though the events differ. The player-hits-player class is the
// exception, with a reading for each player. The first matching row decides, so an event belongs
// here once, and an event added to the game without a row here is unlimited.
constexpr tSFXLimitEntry kLimitTable[] = {
    {ET_SE_PUCKHITGLASS, eSFXLimit_PuckHitGlass},
    {ET_SE_PUCKHITBOARDS_HIGH, eSFXLimit_PuckHitBoards},
    {ET_SE_PUCKHITBOARDS_LOW, eSFXLimit_PuckHitBoards},
    {ET_SE_ANIM_PLAYERHITBOARDS, eSFXLimit_PlayerHitBoards},
    {ET_SE_ANIM_HIT_BOARDS_FRONT, eSFXLimit_PlayerHitBoards},
    {ET_SE_ANIM_HIT_BOARDS_BACK, eSFXLimit_PlayerHitBoards},
    {ET_SE_ANIM_PUCK_HIT_POST, eSFXLimit_Post},
    {ET_SE_ANIM_PUCK_HIT_POST_SOFT, eSFXLimit_Post},
    {ET_SE_ANIM_BIG_HIT2_FRONT, eSFXLimit_PlayerHitPlayer},
    {ET_SE_ANIM_BIG_HIT2_LEFT, eSFXLimit_PlayerHitPlayer},
    {ET_SE_ANIM_BIG_HIT2_RIGHT, eSFXLimit_PlayerHitPlayer},
    {ET_SE_ANIM_BIG_HIT2_BACK, eSFXLimit_PlayerHitPlayer},
    {ET_SE_ANIM_BIG_HIT1_FRONT, eSFXLimit_PlayerHitPlayer},
    {ET_SE_ANIM_BIG_HIT1_LEFT, eSFXLimit_PlayerHitPlayer},
    {ET_SE_ANIM_BIG_HIT1_RIGHT, eSFXLimit_PlayerHitPlayer},
    {ET_SE_ANIM_BIG_HIT1_BACK, eSFXLimit_PlayerHitPlayer},
    {ET_SE_ANIM_HIT_SMALL_F, eSFXLimit_PlayerHitPlayer},
    {ET_SE_ANIM_HIT_SMALL_L, eSFXLimit_PlayerHitPlayer},
    {ET_SE_ANIM_HIT_SMALL_B, eSFXLimit_PlayerHitPlayer},
    {ET_SE_ANIM_HIT_SMALL_R, eSFXLimit_PlayerHitPlayer},
    {ET_SE_ANIM_STICKHITPLAYER, eSFXLimit_PlayerHitPlayer},
    {ET_SE_ANIM_DEKE_SUCCESSFUL, eSFXLimit_PlayerHitPlayer},
    {ET_SE_ANIM_PLAYERHITPLAYER, eSFXLimit_PlayerHitPlayer},
    {ET_SE_PUCKHITGOALIEGLOVE, eSFXLimit_PuckHitPlayer},
    {ET_SE_PUCKHITGOALIEBLOCKER, eSFXLimit_PuckHitPlayer},
    {ET_SE_PUCKHITGOALIEMASK, eSFXLimit_PuckHitPlayer},
    {ET_SE_PUCKHITGOALIEPAD, eSFXLimit_PuckHitPlayer},
    {ET_SE_PUCKHITGOALIESTICK, eSFXLimit_PuckHitPlayer},
    {ET_SE_PUCKHITGOALIECHEST, eSFXLimit_PuckHitPlayer},
    {ET_SE_BLOCK_SHOT, eSFXLimit_PuckHitPlayer},
    {ET_SE_BLOCK_PASS, eSFXLimit_PuckHitPlayer},
    {ET_SE_PUCKHITPLAYERSTICK, eSFXLimit_PuckHitPlayer},
    {ET_SE_ANIM_PUCKHITPLAYERPAD, eSFXLimit_PuckHitPlayer},
    {ET_SE_PUCKHITICE, eSFXLimit_PuckHitIce},
};

eSFXLimitClass LimitClassOf(tSoundEventType type)
{
    for (const tSFXLimitEntry& e : kLimitTable)
        if (e.type == type)
            return e.limitClass;
    return eSFXLimit_None;
}

// Seconds between two sounds of a class.
constexpr float kBoardsAndGlassInterval = 1.0f;
// Covers contacts between players, the puck against a player or goalie, and the puck on the ice.
// It is shorter than the boards' interval, so up to five such sounds fit into a second for each
// reading.
constexpr float kContactInterval = 0.2f;
// Quieter board knocks are lifted into the samples' audible window; posts and
// the ice need a real knock to sound at all.
constexpr unsigned int kBoardsLeastIntensity = 5;
constexpr unsigned int kPostLeastIntensity = 4;
// Compared as "less than", so a knock of 5 sounds and one of 4 does not.
constexpr unsigned int kIceLeastIntensity = 5;

// The puck's contacts with the surroundings say nothing in the set pieces
// before and between play, when only people move.
bool MutedInPlayState(tSoundEventType type)
{
    // Without a game nothing is muted.
    if (pTheGame == nullptr)
        return false;
    switch (tGame::ePlaySubState) {
    case PSS_GAME_NIS:
    case PSS_START_COUNTDOWN:
    case PSS_START:
    case PSS_NIS:
        // Only the four set-piece states get past the switch to the test of the event; in any
        // other state nothing is muted.
        break;
    default:
        return false;
    }
    // Just these four events are silenced. Others of the puck, such as hitting a post, still go on
    // to the rate limits during a set piece.
    return type == ET_SE_PUCKHITGLASS || type == ET_SE_PUCKHITBOARDS_HIGH || type == ET_SE_PUCKHITBOARDS_LOW ||
           type == ET_SE_PUCKHITICE;
}

// These events go to cSkatingSound instead of the library. ET_SE_ANIM_SKATE_STRIDE is deliberately
// absent from the test: it has its own step in PlaySoundEffect and is played by the library.
bool IsSkatingEvent(tSoundEventType type)
{
    return type == ET_SE_ANIM_SKATE_STOP || type == ET_SE_ANIM_SKATE_TURN || type == ET_SE_ANIM_SKATE_SCRAPE ||
           type == ET_SE_ANIM_SKATE_STRIDE_SLIDE;
}

// Pairs the spelling used in data with the event's number. Only the hash of the name is ever
// compared, so a name has to be spelled exactly as the sender hashes it, odd spellings such as
// "DISSAPEAR" included; correcting one here would cut the link.
struct tSoundEventName {
    const char* name;
    tSoundEventType type;
};

// Every event a front-end package or an arena script may name.
constexpr tSoundEventName kEventNames[] = {
    {"ET_SE_NETHITBOARDS", ET_SE_NETHITBOARDS},
    {"ET_SE_PUCKHITBOARDS_LOW", ET_SE_PUCKHITBOARDS_LOW},
    {"ET_SE_PUCKHITGLASS", ET_SE_PUCKHITGLASS},
    {"ET_SE_ANIM_PUCKHITPLAYERPAD", ET_SE_ANIM_PUCKHITPLAYERPAD},
    {"ET_SE_PUCKHITICE", ET_SE_PUCKHITICE},
    {"ET_SE_PUCKHITNET", ET_SE_PUCKHITNET},
    {"ET_SE_ANIM_PUCK_HIT_POST", ET_SE_ANIM_PUCK_HIT_POST},
    {"ET_SE_PUCKHITTARGET", ET_SE_PUCKHITTARGET},
    {"ET_SE_ANIM_PLAYERHITBOARDS", ET_SE_ANIM_PLAYERHITBOARDS},
    {"ET_SE_GUARD_PUCK", ET_SE_GUARD_PUCK},
    {"ET_SE_ANIM_PLAYERHITICE", ET_SE_ANIM_PLAYERHITICE},
    {"ET_SE_PUCKHITGOALIEMASK", ET_SE_PUCKHITGOALIEMASK},
    {"ET_SE_GOAL", ET_SE_GOAL},
    {"ET_SE_HIT_ATTEMPTED", ET_SE_HIT_ATTEMPTED},
    {"ET_SE_ANIM_PLAYERHITPLAYER", ET_SE_ANIM_PLAYERHITPLAYER},
    {"ET_SE_PASSCOMPLETED", ET_SE_PASSCOMPLETED},
    {"ET_SE_PASSRELEASED", ET_SE_PASSRELEASED},
    {"ET_SE_ANIM_SLAPSHOT", ET_SE_ANIM_SLAPSHOT},
    {"ET_SE_ANIM_DEFLECTION", ET_SE_ANIM_DEFLECTION},
    {"ET_SE_WHISTLE_BLOWN", ET_SE_WHISTLE_BLOWN},
    {"ET_SE_PUNCH_ATTEMPTED", ET_SE_PUNCH_ATTEMPTED},
    {"ET_SE_PUNCH_BLOCKED", ET_SE_PUNCH_BLOCKED},
    {"ET_SE_PUNCH_MISSED", ET_SE_PUNCH_MISSED},
    {"ET_SE_ANIM_PUNCH_CONNECTED", ET_SE_ANIM_PUNCH_CONNECTED},
    {"ET_SE_FIGHTER_BACK_CRACKED", ET_SE_FIGHTER_BACK_CRACKED},
    {"ET_SE_FIGHTER_HIT_ICE", ET_SE_FIGHTER_HIT_ICE},
    {"ET_SE_ANIM_BIG_HIT2_FRONT", ET_SE_ANIM_BIG_HIT2_FRONT},
    {"ET_SE_ANIM_BIG_HIT2_LEFT", ET_SE_ANIM_BIG_HIT2_LEFT},
    {"ET_SE_ANIM_BIG_HIT2_RIGHT", ET_SE_ANIM_BIG_HIT2_RIGHT},
    {"ET_SE_ANIM_BIG_HIT2_BACK", ET_SE_ANIM_BIG_HIT2_BACK},
    {"ET_SE_ANIM_BIG_HIT1_FRONT", ET_SE_ANIM_BIG_HIT1_FRONT},
    {"ET_SE_ANIM_BIG_HIT1_LEFT", ET_SE_ANIM_BIG_HIT1_LEFT},
    {"ET_SE_ANIM_BIG_HIT1_RIGHT", ET_SE_ANIM_BIG_HIT1_RIGHT},
    {"ET_SE_ANIM_BIG_HIT1_BACK", ET_SE_ANIM_BIG_HIT1_BACK},
    {"ET_SE_ANIM_HIT_BOARDS_FRONT", ET_SE_ANIM_HIT_BOARDS_FRONT},
    {"ET_SE_ANIM_HIT_BOARDS_BACK", ET_SE_ANIM_HIT_BOARDS_BACK},
    {"ET_SE_ANIM_HIT_SMALL_F", ET_SE_ANIM_HIT_SMALL_F},
    {"ET_SE_ANIM_HIT_SMALL_L", ET_SE_ANIM_HIT_SMALL_L},
    {"ET_SE_ANIM_HIT_SMALL_B", ET_SE_ANIM_HIT_SMALL_B},
    {"ET_SE_ANIM_HIT_SMALL_R", ET_SE_ANIM_HIT_SMALL_R},
    {"ET_SE_ANIM_STUMBLE_FROM_F", ET_SE_ANIM_STUMBLE_FROM_F},
    {"ET_SE_ANIM_STUMBLE_FROM_L", ET_SE_ANIM_STUMBLE_FROM_L},
    {"ET_SE_ANIM_STUMBLE_FROM_B", ET_SE_ANIM_STUMBLE_FROM_B},
    {"ET_SE_ANIM_STUMBLE_FROM_R", ET_SE_ANIM_STUMBLE_FROM_R},
    {"ET_SE_ANIM_HIT_OVER_BOARDS_FRONT", ET_SE_ANIM_HIT_OVER_BOARDS_FRONT},
    {"ET_SE_ANIM_HIT_OVER_BOARDS_BACK", ET_SE_ANIM_HIT_OVER_BOARDS_BACK},
    {"ET_SE_PUCKHITGOALIEPAD", ET_SE_PUCKHITGOALIEPAD},
    {"ET_SE_PUCKHITGOALIEGLOVE", ET_SE_PUCKHITGOALIEGLOVE},
    {"ET_SE_PUCKHITGOALIEBLOCKER", ET_SE_PUCKHITGOALIEBLOCKER},
    {"ET_SE_PUCKHITGOALIECHEST", ET_SE_PUCKHITGOALIECHEST},
    {"ET_SE_PUCKHITGOALIESTICK", ET_SE_PUCKHITGOALIESTICK},
    {"ET_SE_HECKLE_SHOOT", ET_SE_HECKLE_SHOOT},
    {"ET_SE_HECKLE_HIT", ET_SE_HECKLE_HIT},
    {"ET_SE_HECKLE_BORING", ET_SE_HECKLE_BORING},
    {"ET_SE_GUARD_PUCK_TOSS", ET_SE_GUARD_PUCK_TOSS},
    {"ET_SE_GUARD_PUCK_STICK", ET_SE_GUARD_PUCK_STICK},
    {"ET_SE_ANIM_GOALIE_POKE", ET_SE_ANIM_GOALIE_POKE},
    {"ET_SE_ANIM_PUCK_HIT_POST_SOFT", ET_SE_ANIM_PUCK_HIT_POST_SOFT},
    {"ET_SE_PERIOD_SIREN", ET_SE_PERIOD_SIREN},
    {"ET_SE_TASK_COMPLETED", ET_SE_TASK_COMPLETED},
    {"ET_SE_ANIM_HIP_CHECK", ET_SE_ANIM_HIP_CHECK},
    {"ET_SE_ANIM_PULL_DOWN", ET_SE_ANIM_PULL_DOWN},
    {"ET_SE_FACEOFF_STICK_SCRAPE", ET_SE_FACEOFF_STICK_SCRAPE},
    {"ET_SE_FACEOFF_SKATE_SCRAPE", ET_SE_FACEOFF_SKATE_SCRAPE},
    {"ET_SE_ANIM_SKATE_STOP", ET_SE_ANIM_SKATE_STOP},
    {"ET_SE_ANIM_STICKHITPLAYER", ET_SE_ANIM_STICKHITPLAYER},
    {"ET_SE_TRIGGER_GOAL_SPEECH", ET_SE_TRIGGER_GOAL_SPEECH},
    {"ET_SE_SKILLS_SHOT_GOOD", ET_SE_SKILLS_SHOT_GOOD},
    {"ET_SE_SKILLS_SHOT_BAD", ET_SE_SKILLS_SHOT_BAD},
    {"ET_SE_SKILLS_MANHOLE", ET_SE_SKILLS_MANHOLE},
    {"ET_SE_ANIM_FACE_ANTCP_CHECK", ET_SE_ANIM_FACE_ANTCP_CHECK},
    {"ET_SE_ANIM_FACE_ANTCP_SWEEP", ET_SE_ANIM_FACE_ANTCP_SWEEP},
    {"ET_SE_ANIM_FACE_ANTCP_SLASH", ET_SE_ANIM_FACE_ANTCP_SLASH},
    {"ET_SE_ANIM_WRISTSHOT", ET_SE_ANIM_WRISTSHOT},
    {"ET_SE_BACKHANDSHOT", ET_SE_BACKHANDSHOT},
    {"ET_SE_ONETIMERSHOT", ET_SE_ONETIMERSHOT},
    {"ET_SE_ANIM_STICKHANDLE", ET_SE_ANIM_STICKHANDLE},
    {"ET_SE_ANIM_SKATE_STRIDE", ET_SE_ANIM_SKATE_STRIDE},
    {"ET_SE_ANIM_SKATE_TURN", ET_SE_ANIM_SKATE_TURN},
    {"ET_SE_SKATE_SPINAROUND", ET_SE_SKATE_SPINAROUND},
    {"ET_SE_PLAYER_ELECTRICITY", ET_SE_PLAYER_ELECTRICITY},
    {"ET_SE_PLAYER_EXPLODE", ET_SE_PLAYER_EXPLODE},
    {"ET_SE_TARGET_EXPLODE", ET_SE_TARGET_EXPLODE},
    {"ET_SE_BOX_EXPLODE", ET_SE_BOX_EXPLODE},
    {"ET_SE_PUCK_EXPLODE", ET_SE_PUCK_EXPLODE},
    {"ET_SE_DUMPRELEASED", ET_SE_DUMPRELEASED},
    {"ET_SE_MENU_CODE_NOT_GOOD", ET_SE_MENU_CODE_NOT_GOOD},
    {"ET_SE_MENU_CODE_UNLOCKED", ET_SE_MENU_CODE_UNLOCKED},
    {"ET_SE_ANIM_STICK_HOOK_DRAWBACK", ET_SE_ANIM_STICK_HOOK_DRAWBACK},
    {"ET_SE_ANIM_SHOT_WINDUP", ET_SE_ANIM_SHOT_WINDUP},
    {"ET_SE_ANIM_STICK_SWING", ET_SE_ANIM_STICK_SWING},
    {"ET_SE_ANIM_LIMB_SWING", ET_SE_ANIM_LIMB_SWING},
    {"ET_SE_ANIM_DEKE", ET_SE_ANIM_DEKE},
    {"ET_SE_ANIM_PLAYER_EXERT", ET_SE_ANIM_PLAYER_EXERT},
    {"ET_SE_ANIM_PLAYER_PAIN", ET_SE_ANIM_PLAYER_PAIN},
    {"ET_SE_ANIM_STICK_SCRAPE", ET_SE_ANIM_STICK_SCRAPE},
    {"ET_SE_ANIM_SKATE_SCRAPE", ET_SE_ANIM_SKATE_SCRAPE},
    {"ET_SE_ANIM_SKATE_PREHIT", ET_SE_ANIM_SKATE_PREHIT},
    {"ET_SE_ANIM_HELMET_HIT_ICE", ET_SE_ANIM_HELMET_HIT_ICE},
    {"ET_SE_ANIM_GLOVE_HIT_ICE", ET_SE_ANIM_GLOVE_HIT_ICE},
    {"ET_SE_ANIM_STICK_HIT_ICE", ET_SE_ANIM_STICK_HIT_ICE},
    {"ET_SE_HOTSPOTSHOT", ET_SE_HOTSPOTSHOT},
    {"ET_SE_TURBO", ET_SE_TURBO},
    {"ET_SE_PLAYER_TURBO_START", ET_SE_PLAYER_TURBO_START},
    {"ET_SE_PLAYER_TURBO_END", ET_SE_PLAYER_TURBO_END},
    {"ET_SE_ANIM_SKATE_STRIDE_SLIDE", ET_SE_ANIM_SKATE_STRIDE_SLIDE},
    {"ET_SE_ANIM_PUCK_HIT_SKATE", ET_SE_ANIM_PUCK_HIT_SKATE},
    {"ET_SE_ANIM_PAD_SLIDE", ET_SE_ANIM_PAD_SLIDE},
    {"ET_SE_ANIM_PUCK_HIT_GLOVE", ET_SE_ANIM_PUCK_HIT_GLOVE},
    {"ET_SE_ANIM_PAD_CLOSE", ET_SE_ANIM_PAD_CLOSE},
    {"ET_SE_ANIM_STICK_HIT_STICK", ET_SE_ANIM_STICK_HIT_STICK},
    {"ET_SE_ANIM_GLOVE_HIT_GLOVE", ET_SE_ANIM_GLOVE_HIT_GLOVE},
    {"ET_SE_ANIM_GLOVE_HIT_BODY", ET_SE_ANIM_GLOVE_HIT_BODY},
    {"ET_SE_PLAYER_LIGHTNING", ET_SE_PLAYER_LIGHTNING},
    {"ET_SE_ALPHABET_UP", ET_SE_ALPHABET_UP},
    {"ET_SE_ALPHABET_DOWN", ET_SE_ALPHABET_DOWN},
    {"ET_SE_ALPHABET_LEFT", ET_SE_ALPHABET_LEFT},
    {"ET_SE_ALPHABET_RIGHT", ET_SE_ALPHABET_RIGHT},
    {"ET_SE_ALPHABET_ACCEPT", ET_SE_ALPHABET_ACCEPT},
    {"ET_SE_ALPHABET_CANCEL", ET_SE_ALPHABET_CANCEL},
    {"ET_SE_CHOOSE_TEAMS_RANDOM", ET_SE_CHOOSE_TEAMS_RANDOM},
    {"ET_SE_PUCKHITWATERBOTTLE", ET_SE_PUCKHITWATERBOTTLE},
    {"ET_SE_PUCK_STEAL", ET_SE_PUCK_STEAL},
    {"ET_SE_PLAYERFIRE_START", ET_SE_PLAYERFIRE_START},
    {"ET_SE_PLAYERFIRE_END", ET_SE_PLAYERFIRE_END},
    {"ET_SE_PUCKFIRE_START", ET_SE_PUCKFIRE_START},
    {"ET_SE_PUCKFIRE_END", ET_SE_PUCKFIRE_END},
    {"ET_SE_PUCKTRAVEL_START", ET_SE_PUCKTRAVEL_START},
    {"ET_SE_PUCKTRAVEL_END", ET_SE_PUCKTRAVEL_END},
    {"ET_SE_PUCK_DROPPED", ET_SE_PUCK_DROPPED},
    {"ET_SE_GLASS_BREAK", ET_SE_GLASS_BREAK},
    {"ET_SE_POKECHECK", ET_SE_POKECHECK},
    {"ET_SE_TURBO_SKATE_STRIDE", ET_SE_TURBO_SKATE_STRIDE},
    {"ET_SE_CLOCK_COUNT_TONE", ET_SE_CLOCK_COUNT_TONE},
    {"ET_SE_POSITION_TEST", ET_SE_POSITION_TEST},
    {"ET_SE_FANTASY_ARENA_1", ET_SE_FANTASY_ARENA_1},
    {"ET_SE_FANTASY_ARENA_2", ET_SE_FANTASY_ARENA_2},
    {"ET_SE_FANTASY_ARENA_3", ET_SE_FANTASY_ARENA_3},
    {"ET_SE_FANTASY_ARENA_4", ET_SE_FANTASY_ARENA_4},
    {"ET_SE_FANTASY_ARENA_5", ET_SE_FANTASY_ARENA_5},
    {"ET_SE_HOCKEY_SHOP_SOLD", ET_SE_HOCKEY_SHOP_SOLD},
    {"ET_SE_CREATE_TEAM_TKB_PLAYER_DRAFTED", ET_SE_CREATE_TEAM_TKB_PLAYER_DRAFTED},
    {"ET_SE_CONTROLLER_BOO", ET_SE_CONTROLLER_BOO},
    {"ET_SE_CONTROLLER_CHEER", ET_SE_CONTROLLER_CHEER},
    {"ET_SE_ANIM_COW_PAIN", ET_SE_ANIM_COW_PAIN},
    {"ET_SE_ALPHABET_END", ET_SE_ALPHABET_END},
    {"ET_SE_TRIVIA_WRONG", ET_SE_TRIVIA_WRONG},
    {"ET_SE_TRIVIA_CORRECT", ET_SE_TRIVIA_CORRECT},
    {"ET_SE_MENU_EXB_NAME_POPUP", ET_SE_MENU_EXB_NAME_POPUP},
    {"ET_SE_MENU_EXB_NAME_POPDOWN", ET_SE_MENU_EXB_NAME_POPDOWN},
    {"ET_SE_MENU_SEA_CPU_USER_ON", ET_SE_MENU_SEA_CPU_USER_ON},
    {"ET_SE_MENU_SEA_CPU_USER_OFF", ET_SE_MENU_SEA_CPU_USER_OFF},
    {"ET_SE_MENU_SEA_SUBSTITUTIONS", ET_SE_MENU_SEA_SUBSTITUTIONS},
    {"ET_SE_MENU_SEA_ROSTER_APPEAR", ET_SE_MENU_SEA_ROSTER_APPEAR},
    {"ET_SE_MENU_SEA_ROSTER_DISAPPEAR", ET_SE_MENU_SEA_ROSTER_DISAPPEAR},
    {"ET_SE_MENU_SEA_SIGNON", ET_SE_MENU_SEA_SIGNON},
    {"ET_SE_MENU_SEA_CURSOR_SELECT", ET_SE_MENU_SEA_CURSOR_SELECT},
    {"ET_SE_MENU_SEA_SIMULATE", ET_SE_MENU_SEA_SIMULATE},
    {"ET_SE_MENU_SEA_SUMMARYWINDOW_APPEAR", ET_SE_MENU_SEA_SUMMARYWINDOW_APPEAR},
    {"ET_SE_MENU_SEA_SUMMARYWINDOW_DISAPPEAR", ET_SE_MENU_SEA_SUMMARYWINDOW_DISAPPEAR},
    {"ET_SE_MENU_SEA_RELEASE", ET_SE_MENU_SEA_RELEASE},
    {"ET_SE_MENU_SEA_TREE_SCROLL", ET_SE_MENU_SEA_TREE_SCROLL},
    {"ET_SE_MENU_TRN_RANDOM", ET_SE_MENU_TRN_RANDOM},
    {"ET_SE_MENU_GEN_INVALID_ALT", ET_SE_MENU_GEN_INVALID_ALT},
    {"ET_SE_MENU_UP", ET_SE_MENU_UP},
    {"ET_SE_MENU_DOWN", ET_SE_MENU_DOWN},
    {"ET_SE_MENU_LEFT", ET_SE_MENU_LEFT},
    {"ET_SE_MENU_RIGHT", ET_SE_MENU_RIGHT},
    {"ET_SE_MENU_ACCEPT", ET_SE_MENU_ACCEPT},
    {"ET_SE_MENU_BACK", ET_SE_MENU_BACK},
    {"ET_SE_MENU_BUTTON0", ET_SE_MENU_BUTTON0},
    {"ET_SE_MENU_BUTTON1", ET_SE_MENU_BUTTON1},
    {"ET_SE_MENU_BUTTON2", ET_SE_MENU_BUTTON2},
    {"ET_SE_MENU_BUTTON3", ET_SE_MENU_BUTTON3},
    {"ET_SE_MENU_L_TRIGGER", ET_SE_MENU_L_TRIGGER},
    {"ET_SE_MENU_R_TRIGGER", ET_SE_MENU_R_TRIGGER},
    {"ET_SE_MENU_INVALID", ET_SE_MENU_INVALID},
    {"ET_SE_MENU_HELP", ET_SE_MENU_HELP},
    {"ET_SE_MENU_SCREENAPPEAR", ET_SE_MENU_SCREENAPPEAR},
    {"ET_SE_MENU_GEN_TOGGLE_LARGE", ET_SE_MENU_GEN_TOGGLE_LARGE},
    {"ET_SE_MENU_GEN_TOGGLE_LR", ET_SE_MENU_GEN_TOGGLE_LR},
    {"ET_SE_MENU_GEN_TOGGLE_MED", ET_SE_MENU_GEN_TOGGLE_MED},
    {"ET_SE_MENU_GEN_TRIGGER", ET_SE_MENU_GEN_TRIGGER},
    {"ET_SE_MENU_GEN_SLIDER", ET_SE_MENU_GEN_SLIDER},
    {"ET_SE_MENU_GEN_BUTTONS_DISAPPEAR", ET_SE_MENU_GEN_BUTTONS_DISAPPEAR},
    {"ET_SE_MENU_CHOOSETEAM_APPEAR", ET_SE_MENU_CHOOSETEAM_APPEAR},
    {"ET_SE_MENU_CHOOSETEAM_ACCEPT", ET_SE_MENU_CHOOSETEAM_ACCEPT},
    {"ET_SE_MENU_CHOOSETEAM_BACK", ET_SE_MENU_CHOOSETEAM_BACK},
    {"ET_SE_MENU_SCREENDISAPPEAR", ET_SE_MENU_SCREENDISAPPEAR},
    {"ET_SE_MENU_CHOOSETEAM_IDLE_MED", ET_SE_MENU_CHOOSETEAM_IDLE_MED},
    {"ET_SE_MENU_CHOOSETEAM_IDLE_SMALL", ET_SE_MENU_CHOOSETEAM_IDLE_SMALL},
    {"ET_SE_MENU_MAIN_START", ET_SE_MENU_MAIN_START},
    {"ET_SE_MENU_CHOOSETEAM_RANDOM", ET_SE_MENU_CHOOSETEAM_RANDOM},
    {"ET_SE_MENU_CHOOSETEAM_USER", ET_SE_MENU_CHOOSETEAM_USER},
    {"ET_SE_MENU_CHOOSEPLAYER_APPEAR", ET_SE_MENU_CHOOSEPLAYER_APPEAR},
    {"ET_SE_MENU_CHOOSEPLAYER_READY", ET_SE_MENU_CHOOSEPLAYER_READY},
    {"ET_SE_MENU_CHOOSEPLAYER_WINDOWON", ET_SE_MENU_CHOOSEPLAYER_WINDOWON},
    {"ET_SE_FIGHTHUD_PUNCH", ET_SE_FIGHTHUD_PUNCH},
    {"ET_SE_MENU_CHOOSEPLAYER_WINDOWOFF", ET_SE_MENU_CHOOSEPLAYER_WINDOWOFF},
    {"ET_SE_MENU_CHOOSEPLAYER_LOCKON", ET_SE_MENU_CHOOSEPLAYER_LOCKON},
    {"ET_SE_MENU_CHOOSEPLAYER_LOCKOFF", ET_SE_MENU_CHOOSEPLAYER_LOCKOFF},
    {"ET_SE_MENU_CHOOSEPLAYER_STATS", ET_SE_MENU_CHOOSEPLAYER_STATS},
    {"ET_SE_MENU_GEN_SLIDE_UP", ET_SE_MENU_GEN_SLIDE_UP},
    {"ET_SE_MENU_GEN_SLIDE_DOWN", ET_SE_MENU_GEN_SLIDE_DOWN},
    {"ET_SE_MENU_WINDOW_APPEAR", ET_SE_MENU_WINDOW_APPEAR},
    {"ET_SE_MENU_WINDOW_DISAPPEAR", ET_SE_MENU_WINDOW_DISAPPEAR},
    {"ET_SE_MENU_GEN_CURSOR", ET_SE_MENU_GEN_CURSOR},
    {"ET_SE_MENU_GEN_CURSOR_SELECT", ET_SE_MENU_GEN_CURSOR_SELECT},
    {"ET_SE_MENU_GEN_SELECT", ET_SE_MENU_GEN_SELECT},
    {"ET_SE_MENU_GEN_BACK", ET_SE_MENU_GEN_BACK},
    {"ET_SE_MENU_GEN_WINDOW_POPIN", ET_SE_MENU_GEN_WINDOW_POPIN},
    {"ET_SE_MENU_GEN_WINDOW_POPOUT", ET_SE_MENU_GEN_WINDOW_POPOUT},
    {"ET_SE_MENU_GEN_CENTCURSOR", ET_SE_MENU_GEN_CENTCURSOR},
    {"ET_SE_MENU_FRA_TRIGGER", ET_SE_MENU_FRA_TRIGGER},
    {"ET_SE_MENU_FRA_MOVE", ET_SE_MENU_FRA_MOVE},
    {"ET_SE_MENU_FRA_WINDOWIN", ET_SE_MENU_FRA_WINDOWIN},
    {"ET_SE_MENU_FRA_WINDOWOUT", ET_SE_MENU_FRA_WINDOWOUT},
    {"ET_SE_MENU_FRA_TITLEFLIP", ET_SE_MENU_FRA_TITLEFLIP},
    {"ET_SE_MENU_FRA_PLAYERZOOM_IN", ET_SE_MENU_FRA_PLAYERZOOM_IN},
    {"ET_SE_MENU_FRA_PLAYERZOOM_OUT", ET_SE_MENU_FRA_PLAYERZOOM_OUT},
    {"ET_SE_MENU_FRA_GLOBE", ET_SE_MENU_FRA_GLOBE},
    {"ET_SE_MENU_FRA_COLUMNSMOVE", ET_SE_MENU_FRA_COLUMNSMOVE},
    {"ET_SE_MENU_FRA_PNAME_IDLE", ET_SE_MENU_FRA_PNAME_IDLE},
    {"ET_SE_MENU_FRA_VIEWGOALIES", ET_SE_MENU_FRA_VIEWGOALIES},
    {"ET_SE_MENU_FRA_EQUIPMENT_TOGGLE_LR", ET_SE_MENU_FRA_EQUIPMENT_TOGGLE_LR},
    {"ET_SE_MENU_FRA_EQUIPMENT_TOGGLE_LR_A", ET_SE_MENU_FRA_EQUIPMENT_TOGGLE_LR_A},
    {"ET_SE_MENU_FRA_EQUIPMENT_TOGGLE_UD", ET_SE_MENU_FRA_EQUIPMENT_TOGGLE_UD},
    {"ET_SE_MENU_FRA_SORT", ET_SE_MENU_FRA_SORT},
    {"ET_SE_MENU_FRA_CAPTAINSELECT", ET_SE_MENU_FRA_CAPTAINSELECT},
    {"ET_SE_MENU_FRA_EXPSELECT", ET_SE_MENU_FRA_EXPSELECT},
    {"ET_SE_MENU_FRA_EXPRATING", ET_SE_MENU_FRA_EXPRATING},
    {"ET_SE_MENU_FRA_AUTOCREATE", ET_SE_MENU_FRA_AUTOCREATE},
    {"ET_SE_MENU_FRA_WORLD_DECEND", ET_SE_MENU_FRA_WORLD_DECEND},
    {"ET_SE_MENU_FRA_WORLD_ASCEND", ET_SE_MENU_FRA_WORLD_ASCEND},
    {"ET_SE_ANIM_DOOR_OPEN", ET_SE_ANIM_DOOR_OPEN},
    {"ET_SE_ANIM_DOOR_CLOSE", ET_SE_ANIM_DOOR_CLOSE},
    {"ET_SE_BLOCK_PASS", ET_SE_BLOCK_PASS},
    {"ET_SE_PUCKHITPLAYERSTICK", ET_SE_PUCKHITPLAYERSTICK},
    {"ET_SE_ANIM_GOALIE_STICK_HIT_ICE", ET_SE_ANIM_GOALIE_STICK_HIT_ICE},
    {"ET_SE_PUCKHITBOARDS_HIGH", ET_SE_PUCKHITBOARDS_HIGH},
    {"ET_SE_ANIM_DEKE_SUCCESSFUL", ET_SE_ANIM_DEKE_SUCCESSFUL},
    {"ET_SE_BLOCK_SHOT", ET_SE_BLOCK_SHOT},
    {"ET_SE_MENU_BARS_APPEAR", ET_SE_MENU_BARS_APPEAR},
    {"ET_SE_MENU_WHEEL_SLAM", ET_SE_MENU_WHEEL_SLAM},
    {"ET_SE_MENU_BLUE_SWIPE_OPEN", ET_SE_MENU_BLUE_SWIPE_OPEN},
    {"ET_SE_MENU_BARS_DISSAPEAR", ET_SE_MENU_BARS_DISSAPEAR},
    {"ET_SE_MENU_WHEEL_GOAWAY", ET_SE_MENU_WHEEL_GOAWAY},
    {"ET_SE_MENU_BLUE_SWIPE_CLOSED", ET_SE_MENU_BLUE_SWIPE_CLOSED},
    {"ET_SE_MENU_EXB_METAL_SLAM", ET_SE_MENU_EXB_METAL_SLAM},
    {"ET_SE_MENU_EXB_METAL_SLIDE_OPEN", ET_SE_MENU_EXB_METAL_SLIDE_OPEN},
    {"ET_SE_MENU_EXB_HOME_AWAY_APPEAR", ET_SE_MENU_EXB_HOME_AWAY_APPEAR},
    {"ET_SE_MENU_EXB_TEAM_BUMP_UP", ET_SE_MENU_EXB_TEAM_BUMP_UP},
    {"ET_SE_MENU_EXB_TEAM_BUMP_DOWN", ET_SE_MENU_EXB_TEAM_BUMP_DOWN},
    {"ET_SE_MENU_HOME_AWAY_DISSAPEAR", ET_SE_MENU_HOME_AWAY_DISSAPEAR},
    {"ET_SE_MENU_EXB_METAL_SLIDE_UP", ET_SE_MENU_EXB_METAL_SLIDE_UP},
    {"ET_SE_MENU_FRA_MID_BAR_APPEAR", ET_SE_MENU_FRA_MID_BAR_APPEAR},
    {"ET_SE_MENU_FRA_BLUE_SWIPE_OPEN", ET_SE_MENU_FRA_BLUE_SWIPE_OPEN},
    {"ET_SE_MENU_FRA_REMOVE_FROM_LIST", ET_SE_MENU_FRA_REMOVE_FROM_LIST},
    {"ET_SE_MENU_FRA_SEE_JERSEY", ET_SE_MENU_FRA_SEE_JERSEY},
    {"ET_SE_MENU_FRA_RELEASE_JERSEY", ET_SE_MENU_FRA_RELEASE_JERSEY},
    {"ET_SE_MENU_FRA_TEAM_STYLE_APPEAR", ET_SE_MENU_FRA_TEAM_STYLE_APPEAR},
    {"ET_SE_MENU_FRA_TEAMSTYLE_SWIPE_OUT", ET_SE_MENU_FRA_TEAMSTYLE_SWIPE_OUT},
    {"ET_SE_MENU_FRA_CITYNAME_SWIPE_IN", ET_SE_MENU_FRA_CITYNAME_SWIPE_IN},
    {"ET_SE_MENU_FRA_DATES_APPEAR", ET_SE_MENU_FRA_DATES_APPEAR},
    {"ET_SE_MENU_FRA_CAL_SUMMARY", ET_SE_MENU_FRA_CAL_SUMMARY},
    {"ET_SE_MENU_FRA_CAL_SUM_OK", ET_SE_MENU_FRA_CAL_SUM_OK},
    {"ET_SE_MENU_FRA_MANAGE_ACCEPT", ET_SE_MENU_FRA_MANAGE_ACCEPT},
    {"ET_SE_MENU_FRA_MAN_CHANGE_LINES", ET_SE_MENU_FRA_MAN_CHANGE_LINES},
    {"ET_SE_MENU_TEAMREPORT_BARSWIPE", ET_SE_MENU_TEAMREPORT_BARSWIPE},
    {"ET_SE_MENU_SET_BLUESCREEN_DROP", ET_SE_MENU_SET_BLUESCREEN_DROP},
    {"ET_SE_MENU_SET_BAR_SLIDE", ET_SE_MENU_SET_BAR_SLIDE},
    {"ET_SE_FIGHTHUD_BUTTON_ROTATE", ET_SE_FIGHTHUD_BUTTON_ROTATE},
    {"ET_SE_FIGHTHUD_BUTTON_STOP", ET_SE_FIGHTHUD_BUTTON_STOP},
    {"ET_SE_FIGHTHUD_BOUNCE", ET_SE_FIGHTHUD_BOUNCE},
    {"ET_SE_FIGHTHUD_SHATTER", ET_SE_FIGHTHUD_SHATTER},
    {"ET_SE_FIGHT_BELL", ET_SE_FIGHT_BELL},
    {"ET_SE_MENU_SLOW_WINDOW_APPEAR", ET_SE_MENU_SLOW_WINDOW_APPEAR},
    {"ET_SE_MENU_PLAYOFF_TREE_APPEAR", ET_SE_MENU_PLAYOFF_TREE_APPEAR},
    {"ET_SE_MENU_PLAYOFF_TREE_SLIDE", ET_SE_MENU_PLAYOFF_TREE_SLIDE},
    {"ET_SE_MENU_PLAYOFF_TREE_FADE", ET_SE_MENU_PLAYOFF_TREE_FADE},
    {"ET_SE_MENU_NEW_EQUIPMENT", ET_SE_MENU_NEW_EQUIPMENT},
    {"ET_SE_TASK_FAILED", ET_SE_TASK_FAILED},
    {"ET_SE_TASK_BAR_SLIDE_OFF", ET_SE_TASK_BAR_SLIDE_OFF},
    {"ET_SE_MENU_SWAP", ET_SE_MENU_SWAP},
    {"ET_SE_MENU_GEN_BUTTONS_APPEAR", ET_SE_MENU_GEN_BUTTONS_APPEAR},
};

}  // namespace

tSFXManager::tSFXManager()
{
    m_pSkatingSound = new cSkatingSound;
    m_pPuckTravelSound = new cPuckTravelSound;
    // Gives the readings their starting values before the first rate limit is asked for. The two
    // sound objects above are owned by the manager and deleted in its destructor.
    ResetFrequencyTimers();
}

tSFXManager::~tSFXManager()
{
    delete m_pSkatingSound;
    // The puck sound's destructor stops its travel samples if a loaded region still holds them, so
    // this has an effect even at exit.
    delete m_pPuckTravelSound;
}

// The last step for every sound that is not given to cSkatingSound. A null position means a sound
// without a place, as the menus use; a null bSnd makes the call do nothing.
void tSFXManager::PlayInLibrary(tSoundEventType type, unsigned int intensity, const bVector3* position)
{
    if (bSnd == nullptr)
        return;
    bVector3 where;
    bVector3* at = nullptr;
    if (position != nullptr) {
        where = *position;
        // The library takes a pointer to a vector it could change, so it gets the address of a
        // local copy and the caller's const position stays untouched. The copy lives until both
        // calls below have returned.
        at = &where;
    }
    // The event's number is offered both as a sample event and as a group event, since nothing
    // here knows which of the two the sound data uses for it. The number itself is the key, so
    // renumbering tSoundEventType would change what the library is asked for.
    bSnd->PlaySampleEvent(static_cast<uint32_t>(type), intensity, at);
    bSnd->PlayGroupEvent(static_cast<uint32_t>(type), intensity, at);
}

// Finds the class's reading, tests it, and stamps it only if the sound may play. A refused sound
// therefore does not lengthen the wait: puck hits on the glass at 0, 0.6 and 1.2 seconds give
// sound, silence, sound, as the third is measured from the first. intensity is a reference because
// weak board hits are raised here, and the caller goes on with the raised value.
bool tSFXManager::PassesRateLimit(tSoundEventType type, unsigned int& intensity, int rosterNumber, int side)
{
    float* reading = nullptr;
    switch (LimitClassOf(type)) {
    case eSFXLimit_None:
        // Returns before the stamp at the end, as this class has no reading and the pointer is
        // still null.
        return true;
    case eSFXLimit_PuckHitGlass:
        reading = &m_fLastPuckHitGlassTime;
        if (TooSoon(*reading, kBoardsAndGlassInterval))
            return false;
        break;
    case eSFXLimit_PuckHitBoards:
        reading = &m_fLastPuckHitBoardsTime;
        if (TooSoon(*reading, kBoardsAndGlassInterval))
            return false;
        // Adds 5 to a weak hit instead of setting it to 5: 0 becomes 5 and 2 becomes 7, while a
        // hit of 5 or more is unchanged. It follows the time test, so a dropped hit leaves the
        // caller's value alone.
        if (intensity < kBoardsLeastIntensity)
            intensity += kBoardsLeastIntensity;
        break;
    case eSFXLimit_PlayerHitBoards:
        reading = &m_fLastPlayerHitBoardsTime;
        if (TooSoon(*reading, kBoardsAndGlassInterval))
            return false;
        break;
    case eSFXLimit_Post:
        // Leaves without a stamp, so posts have no waiting time: two hits of 4 in one frame both
        // sound, while a hit of 3 never does.
        return intensity >= kPostLeastIntensity;
    case eSFXLimit_PlayerHitPlayer: {
        // This class is timed for each player, so two collisions at opposite ends of the rink do
        // not silence each other. It needs a real player: an event whose roster number or side
        // finds nobody is dropped.
        const tPlayer* player = FindPlayer(rosterNumber, side);
        // m_nIndex picks the column of the readings, so it is checked against the size of that
        // array before use.
        if (player == nullptr || player->m_nIndex < 0 || player->m_nIndex >= MAX_PLAYER_INDEX)
            return false;
        // Any side but 0 goes to row 1, matching the team that FindPlayer searched.
        reading = &m_fLastPlayerHitPlayerTime[side == 0 ? 0 : 1][player->m_nIndex];
        if (TooSoon(*reading, kContactInterval))
            return false;
        break;
    }
    case eSFXLimit_PuckHitPlayer:
        reading = &m_fLastPuckHitPlayerTime;
        if (TooSoon(*reading, kContactInterval))
            return false;
        break;
    case eSFXLimit_PuckHitIce:
        reading = &m_fLastPuckHitIceTime;
        // The flag allows one ice sound a frame even without a clock, when TooSoon lets everything
        // pass. A knock too weak to sound neither sets the flag nor stamps the reading, so a
        // harder one later in the same frame can still be heard.
        if (m_bPuckHitIceThisFrame || TooSoon(*reading, kContactInterval) || intensity < kIceLeastIntensity)
            return false;
        m_bPuckHitIceThisFrame = 1;
        break;
    }
    // The classes without a reading have returned by now, so the pointer is set.
    Stamp(*reading);
    return true;
}

// The order of the steps matters. The request is noted before any filter, the stride's extra
// sounds come before the rate limit, and the replay store comes after it, so a replay receives
// only what passed, with the intensity as the limit left it.
void tSFXManager::PlaySoundEffect(tSoundEventType type, const bVector3& position, unsigned int intensity,
                                  int rosterNumber, int side)
{
    // A ring: the count keeps growing and the remainder picks the slot, so once it is full the
    // newest request overwrites the oldest. Muted and refused requests are kept as well, so an
    // entry is no proof that a sound was heard.
    tSoundRequest& r = m_aRequests[m_nRequests % MAX_KEPT_REQUESTS];
    r = tSoundRequest{type, position, intensity, rosterNumber, side};
    ++m_nRequests;

    if (g_bSFXEnabled == 0)
        return;
    if (MutedInPlayState(type))
        return;

    // A stride has no rate-limit class, so it goes on from here to the common path below.
    if (type == ET_SE_ANIM_SKATE_STRIDE) {
        const tPlayer* player = FindPlayer(rosterNumber, side);
        // The turbo sound is added only for a player who is under a controller and has turbo on.
        // If the roster number finds nobody, the ordinary stride still plays.
        if (player != nullptr && player->m_pController != nullptr && player->m_bTurbo)
            PlayInLibrary(ET_SE_TURBO_SKATE_STRIDE, intensity, &position);
        // The stride sounds here and once more below with every other event:
        // the doubled stride is how the skating is mixed.
        PlayInLibrary(type, intensity, &position);
    }

    // From here on intensity may be higher than the caller gave, as weak puck hits on the boards
    // are raised inside.
    if (!PassesRateLimit(type, intensity, rosterNumber, side))
        return;

    // A stride on one of the covers adds the cover's own sound through a nested call. That call
    // goes one level deep, since its event is no stride, and it takes its own place among the kept
    // requests. The -1 values say that no player belongs to it, which is fine because the event
    // has no class that looks one up.
    if (type == ET_SE_ANIM_SKATE_STRIDE && g_soundMap.GetManholeTest(position))
        PlaySoundEffect(ET_SE_SKILLS_MANHOLE, position, 0, -1, -1);

    // A stride is stored once, although the library is asked for it twice; its turbo sound is not
    // stored, as that went straight to PlayInLibrary.
    if (pSoundReplayHandler != nullptr)
        pSoundReplayHandler->StoreSoundEvent(type, position, intensity);

    if (IsSkatingEvent(type)) {
        if (m_pSkatingSound != nullptr)
            m_pSkatingSound->Play(type, static_cast<float>(intensity), position);
        // Returns even without a skating sound, so these events never fall through to the library.
        return;
    }
    PlayInLibrary(type, intensity, &position);
}

// k counts back from the newest request, which is 0. Null is returned for a k that is negative,
// not yet filled, or older than the ring holds. The pointer leads into the ring, so a later
// PlaySoundEffect can overwrite what it shows.
const tSoundRequest* tSFXManager::Request(int k) const
{
    if (k < 0 || k >= m_nRequests || k >= MAX_KEPT_REQUESTS)
        return nullptr;
    // If the ring held 8 and 10 requests had been made, k = 0 would give slot 9 % 8 = 1 and k = 7
    // slot 2, the oldest one left.
    return &m_aRequests[(m_nRequests - 1 - k) % MAX_KEPT_REQUESTS];
}

bool tSFXManager::AnimSoundEffectDoCapRange(tSoundEventType type)
{
    // Tests a span of enumerator values, so it depends on their order in tSoundEventType. An event
    // inserted between these two, or one of the group moved out of the span, would change its
    // answer without any change here.
    if (type >= ET_SE_ANIM_BIG_HIT2_FRONT && type <= ET_SE_ANIM_HIT_OVER_BOARDS_BACK)
        return false;  // the big hits, board hits, small hits, stumbles and falls over the boards
    switch (type) {
    // These lie apart from the span above and are named one by one; every other event answers
    // true.
    case ET_SE_ANIM_GOALIE_POKE:
    case ET_SE_ANIM_PULL_DOWN:
    case ET_SE_ANIM_HIP_CHECK:
        return false;
    default:
        return true;
    }
}

void tSFXManager::Update(float)
{
    // Reopens the ice for one more sound. Calling Update twice in a frame would let a second one
    // through if the clock's interval allowed it.
    m_bPuckHitIceThisFrame = 0;
    if (m_pSkatingSound != nullptr)
        m_pSkatingSound->Update();
    // This call is what moves the whoosh with the puck and ends it; without it a started travel
    // sound would stay where it was.
    if (m_pPuckTravelSound != nullptr)
        m_pPuckTravelSound->Update();
}

// Needed whenever the sound clock is set back up. A reading of 10.0 left from before, against a
// counter restarted at 1200, gives a negative difference, which TooSoon takes as too soon, and the
// class would stay silent until the counter had run down to 9.0. The reset value has to lie above
// the counter by at least the longest interval for the first sound to pass.
void tSFXManager::ResetFrequencyTimers()
{
    m_fLastPlayerHitBoardsTime = SFX_TIMER_RESET_VALUE;
    m_fLastPuckHitBoardsTime = SFX_TIMER_RESET_VALUE;
    m_fLastPuckHitIceTime = SFX_TIMER_RESET_VALUE;
    m_fLastPuckHitGlassTime = SFX_TIMER_RESET_VALUE;
    m_fLastPuckHitPostTime = SFX_TIMER_RESET_VALUE;
    m_fLastPuckHitPlayerTime = SFX_TIMER_RESET_VALUE;
    // One row for each side and one entry for each player index, as PassesRateLimit reads them.
    for (auto& row : m_fLastPlayerHitPlayerTime)
        for (float& reading : row)
            reading = SFX_TIMER_RESET_VALUE;
}

// Plays a menu sound without a position. It passes no rate limit or play-state test and stores
// nothing for replays, so each call reaches the library.
void tSFXManager::Play_FE_SFX(tSoundEventType type, unsigned int intensity)
{
    if (type == ET_SE_NONE)
        return;
    PlayInLibrary(type, intensity, nullptr);
}

// For senders that know an event only by the hash of its name. A hash that matches no name is
// ignored, so other front-end messages can be passed in without making a sound. Intensity is given
// as 0, since a message carries none.
void tSFXManager::Play_FE_Notification(unsigned int hash)
{
    const unsigned int type = GetEventFromHash(hash);
    if (type != ET_SE_NONE)
        PlayInLibrary(static_cast<tSoundEventType>(type), 0, nullptr);
}

// The inverse of hashing a name in kEventNames: it returns the event's number, or ET_SE_NONE for
// an unknown hash. If two names ever hashed alike, the one earlier in the table would be found.
unsigned int GetEventFromHash(unsigned int hash)
{
    // Built on first use: the names never change, and a front-end message
    // costs one pass over a table of hashes, not of strings.
    static unsigned int hashes[sizeof kEventNames / sizeof kEventNames[0]];
    static bool built = false;
    constexpr int count = sizeof kEventNames / sizeof kEventNames[0];
    if (!built) {
        // Entry i of hashes belongs to entry i of kEventNames; the search below relies on that to
        // get from a matching hash to its event.
        for (int i = 0; i < count; ++i)
            hashes[i] = bStringHash(kEventNames[i].name);
        built = true;
    }
    for (int i = 0; i < count; ++i)
        if (hashes[i] == hash)
            return static_cast<unsigned int>(kEventNames[i].type);
    return ET_SE_NONE;
}

namespace {

// The two covers of the skills arena, in the x-y plane.
constexpr float kManholeX = 4.75f;
// Both covers lie at this y, and their x values mirror each other: (4.75, 10.75) and (-4.75,
// 10.75).
constexpr float kManholeY = 10.75f;
// 0.8 m squared: the float just above 0.64, so that a stride 0.8 m away
// still counts.
constexpr float kManholeReachSquared = 0x1.47ae16p-1f;

}  // namespace

// Puts all slots on the list of unused ones. A slot's number is on either the unused or the active
// list, so the two counts add up to MAX_AREAS.
cSoundMap::cSoundMap()
{
    for (int i = 0; i < MAX_AREAS; ++i)
        m_aUnused[i] = i;
    m_nNumUnused = MAX_AREAS;
    m_nNumActive = 0;
}

// Height is ignored. A stride at (-4.75, 11.25) fails for the first cover, as dx is -9.5, and
// passes for the second, where dx is 0 and dy 0.5, giving 0.25. Comparing squares saves the square
// root.
bool cSoundMap::GetManholeTest(const bVector3& pos) const
{
    for (float x : {kManholeX, -kManholeX}) {
        const float dx = pos.x - x;
        const float dy = pos.y - kManholeY;
        if (dx * dx + dy * dy <= kManholeReachSquared)
            return true;
    }
    return false;
}

void cSoundMap::AddSoundArea(float x, float y, float radius, bVector3& color)
{
    // With all slots in use the new area is dropped without notice; no older one makes room.
    if (m_nNumUnused == 0)
        return;
    // Takes from the end of the list, so the first area gets slot MAX_AREAS - 1, the next
    // MAX_AREAS - 2. The count is lowered before the read because it points one past the last
    // unused slot.
    const int slot = m_aUnused[--m_nNumUnused];
    cSoundArea& area = m_aAreas[slot];
    area.m_v3Pos = bVector3(x, y, 0.01f);
    area.m_fRadius = radius;
    area.m_fTimeLeft = 2000.0f;
    area.m_v3Color = color;
    // Appending keeps the active list in the order in which areas were added, whatever their slots
    // are.
    m_aActive[m_nNumActive++] = slot;
}

// i is a place in the active list, not a slot number: 0 is the area added first. Null past the end
// lets a caller count up from 0 until nothing comes back.
const cSoundArea* cSoundMap::ActiveArea(int i) const
{
    if (i < 0 || i >= m_nNumActive)
        return nullptr;
    return &m_aAreas[m_aActive[i]];
}
