// The one door for the game's sound effects: the numbered sound events,
// the play-state mutes and rate limits, and the hand-over to the sound
// library.
#pragma once

#include "bWare/inc/bVector.h"

class cPuckTravelSound;
class cSkatingSound;

// The numbered one-shot sound events. The values are carried by sample data,
// replay records and arena scripts, so they are fixed, gaps and all.
enum tSoundEventType {
    ET_SE_NONE = 0,
    ET_SE_NETHITBOARDS = 1,
    ET_SE_PUCKHITBOARDS_LOW = 2,
    ET_SE_PUCKHITGLASS = 3,
    ET_SE_ANIM_PUCKHITPLAYERPAD = 4,
    ET_SE_PUCKHITICE = 5,
    ET_SE_PUCKHITNET = 6,
    ET_SE_ANIM_PUCK_HIT_POST = 7,
    ET_SE_PUCKHITTARGET = 8,
    ET_SE_ANIM_PLAYERHITBOARDS = 9,
    ET_SE_GUARD_PUCK = 10,
    ET_SE_ANIM_PLAYERHITICE = 11,
    ET_SE_PUCKHITGOALIEMASK = 12,
    ET_SE_GOAL = 20,
    ET_SE_HIT_ATTEMPTED = 22,
    ET_SE_ANIM_PLAYERHITPLAYER = 23,
    ET_SE_PASSCOMPLETED = 27,
    ET_SE_PASSRELEASED = 29,
    ET_SE_ANIM_SLAPSHOT = 33,
    ET_SE_ANIM_DEFLECTION = 34,
    ET_SE_WHISTLE_BLOWN = 36,
    ET_SE_PUNCH_ATTEMPTED = 42,
    ET_SE_PUNCH_BLOCKED = 43,
    ET_SE_PUNCH_MISSED = 44,
    ET_SE_ANIM_PUNCH_CONNECTED = 45,
    ET_SE_FIGHTER_BACK_CRACKED = 50,
    ET_SE_FIGHTER_HIT_ICE = 51,
    ET_SE_ANIM_BIG_HIT2_FRONT = 52,
    ET_SE_ANIM_BIG_HIT2_LEFT = 53,
    ET_SE_ANIM_BIG_HIT2_RIGHT = 54,
    ET_SE_ANIM_BIG_HIT2_BACK = 55,
    ET_SE_ANIM_BIG_HIT1_FRONT = 56,
    ET_SE_ANIM_BIG_HIT1_LEFT = 57,
    ET_SE_ANIM_BIG_HIT1_RIGHT = 58,
    ET_SE_ANIM_BIG_HIT1_BACK = 59,
    ET_SE_ANIM_HIT_BOARDS_FRONT = 60,
    ET_SE_ANIM_HIT_BOARDS_BACK = 61,
    ET_SE_ANIM_HIT_SMALL_F = 62,
    ET_SE_ANIM_HIT_SMALL_L = 63,
    ET_SE_ANIM_HIT_SMALL_B = 64,
    ET_SE_ANIM_HIT_SMALL_R = 65,
    ET_SE_ANIM_STUMBLE_FROM_F = 66,
    ET_SE_ANIM_STUMBLE_FROM_L = 67,
    ET_SE_ANIM_STUMBLE_FROM_B = 68,
    ET_SE_ANIM_STUMBLE_FROM_R = 69,
    ET_SE_ANIM_HIT_OVER_BOARDS_FRONT = 70,
    ET_SE_ANIM_HIT_OVER_BOARDS_BACK = 71,
    ET_SE_PUCKHITGOALIEPAD = 77,
    ET_SE_PUCKHITGOALIEGLOVE = 79,
    ET_SE_PUCKHITGOALIEBLOCKER = 80,
    ET_SE_PUCKHITGOALIECHEST = 81,
    ET_SE_PUCKHITGOALIESTICK = 82,
    ET_SE_HECKLE_SHOOT = 100,
    ET_SE_HECKLE_HIT = 101,
    ET_SE_HECKLE_BORING = 102,
    ET_SE_GUARD_PUCK_TOSS = 120,
    ET_SE_GUARD_PUCK_STICK = 121,
    ET_SE_ANIM_GOALIE_POKE = 122,
    ET_SE_ANIM_PUCK_HIT_POST_SOFT = 123,
    ET_SE_PERIOD_SIREN = 150,
    ET_SE_TASK_COMPLETED = 160,
    ET_SE_ANIM_HIP_CHECK = 165,
    ET_SE_ANIM_PULL_DOWN = 166,
    ET_SE_FACEOFF_STICK_SCRAPE = 175,
    ET_SE_FACEOFF_SKATE_SCRAPE = 176,
    ET_SE_ANIM_SKATE_STOP = 177,
    ET_SE_ANIM_STICKHITPLAYER = 190,
    ET_SE_TRIGGER_GOAL_SPEECH = 200,
    ET_SE_SKILLS_SHOT_GOOD = 201,
    ET_SE_SKILLS_SHOT_BAD = 202,
    ET_SE_SKILLS_MANHOLE = 203,
    ET_SE_ANIM_FACE_ANTCP_CHECK = 204,
    ET_SE_ANIM_FACE_ANTCP_SWEEP = 205,
    ET_SE_ANIM_FACE_ANTCP_SLASH = 206,
    ET_SE_ANIM_WRISTSHOT = 207,
    ET_SE_BACKHANDSHOT = 208,
    ET_SE_ONETIMERSHOT = 209,
    ET_SE_ANIM_STICKHANDLE = 210,
    ET_SE_ANIM_SKATE_STRIDE = 211,
    ET_SE_ANIM_SKATE_TURN = 212,
    ET_SE_SKATE_SPINAROUND = 213,
    ET_SE_PLAYER_ELECTRICITY = 214,
    ET_SE_PLAYER_EXPLODE = 215,
    ET_SE_TARGET_EXPLODE = 216,
    ET_SE_BOX_EXPLODE = 217,
    ET_SE_PUCK_EXPLODE = 218,
    ET_SE_DUMPRELEASED = 219,
    ET_SE_MENU_CODE_NOT_GOOD = 226,
    ET_SE_MENU_CODE_UNLOCKED = 227,
    ET_SE_ANIM_STICK_HOOK_DRAWBACK = 235,
    ET_SE_ANIM_SHOT_WINDUP = 236,
    ET_SE_ANIM_STICK_SWING = 237,
    ET_SE_ANIM_LIMB_SWING = 238,
    ET_SE_ANIM_DEKE = 239,
    ET_SE_ANIM_PLAYER_EXERT = 240,
    ET_SE_ANIM_PLAYER_PAIN = 241,
    ET_SE_ANIM_STICK_SCRAPE = 242,
    ET_SE_ANIM_SKATE_SCRAPE = 243,
    ET_SE_ANIM_SKATE_PREHIT = 244,
    ET_SE_ANIM_HELMET_HIT_ICE = 246,
    ET_SE_ANIM_GLOVE_HIT_ICE = 247,
    ET_SE_ANIM_STICK_HIT_ICE = 248,
    ET_SE_HOTSPOTSHOT = 249,
    ET_SE_TURBO = 250,
    ET_SE_PLAYER_TURBO_START = 251,
    ET_SE_PLAYER_TURBO_END = 252,
    ET_SE_ANIM_SKATE_STRIDE_SLIDE = 253,
    ET_SE_ANIM_PUCK_HIT_SKATE = 255,
    ET_SE_ANIM_PAD_SLIDE = 256,
    ET_SE_ANIM_PUCK_HIT_GLOVE = 257,
    ET_SE_ANIM_PAD_CLOSE = 258,
    ET_SE_ANIM_STICK_HIT_STICK = 259,
    ET_SE_ANIM_GLOVE_HIT_GLOVE = 260,
    ET_SE_ANIM_GLOVE_HIT_BODY = 261,
    ET_SE_PLAYER_LIGHTNING = 262,
    ET_SE_ALPHABET_UP = 263,
    ET_SE_ALPHABET_DOWN = 264,
    ET_SE_ALPHABET_LEFT = 265,
    ET_SE_ALPHABET_RIGHT = 266,
    ET_SE_ALPHABET_ACCEPT = 267,
    ET_SE_ALPHABET_CANCEL = 268,
    ET_SE_CHOOSE_TEAMS_RANDOM = 269,
    ET_SE_PUCKHITWATERBOTTLE = 270,
    ET_SE_PUCK_STEAL = 273,
    ET_SE_PLAYERFIRE_START = 274,
    ET_SE_PLAYERFIRE_END = 275,
    ET_SE_PUCKFIRE_START = 276,
    ET_SE_PUCKFIRE_END = 277,
    ET_SE_PUCKTRAVEL_START = 278,
    ET_SE_PUCKTRAVEL_END = 279,
    ET_SE_PUCK_DROPPED = 280,
    ET_SE_GLASS_BREAK = 281,
    ET_SE_POKECHECK = 282,
    ET_SE_TURBO_SKATE_STRIDE = 286,
    ET_SE_CLOCK_COUNT_TONE = 287,
    ET_SE_POSITION_TEST = 288,
    ET_SE_FANTASY_ARENA_1 = 289,
    ET_SE_FANTASY_ARENA_2 = 290,
    ET_SE_FANTASY_ARENA_3 = 291,
    ET_SE_FANTASY_ARENA_4 = 292,
    ET_SE_FANTASY_ARENA_5 = 293,
    ET_SE_HOCKEY_SHOP_SOLD = 294,
    ET_SE_CREATE_TEAM_TKB_PLAYER_DRAFTED = 295,
    ET_SE_CONTROLLER_BOO = 296,
    ET_SE_CONTROLLER_CHEER = 297,
    ET_SE_ANIM_COW_PAIN = 298,
    ET_SE_ALPHABET_END = 302,
    ET_SE_TRIVIA_WRONG = 307,
    ET_SE_TRIVIA_CORRECT = 308,
    ET_SE_MENU_EXB_NAME_POPUP = 315,
    ET_SE_MENU_EXB_NAME_POPDOWN = 316,
    ET_SE_MENU_SEA_CPU_USER_ON = 350,
    ET_SE_MENU_SEA_CPU_USER_OFF = 351,
    ET_SE_MENU_SEA_SUBSTITUTIONS = 352,
    ET_SE_MENU_SEA_ROSTER_APPEAR = 353,
    ET_SE_MENU_SEA_ROSTER_DISAPPEAR = 354,
    ET_SE_MENU_SEA_SIGNON = 355,
    ET_SE_MENU_SEA_CURSOR_SELECT = 356,
    ET_SE_MENU_SEA_SIMULATE = 357,
    ET_SE_MENU_SEA_SUMMARYWINDOW_APPEAR = 358,
    ET_SE_MENU_SEA_SUMMARYWINDOW_DISAPPEAR = 359,
    ET_SE_MENU_SEA_RELEASE = 360,
    ET_SE_MENU_SEA_TREE_SCROLL = 361,
    ET_SE_MENU_TRN_RANDOM = 370,
    ET_SE_MENU_GEN_INVALID_ALT = 390,
    ET_SE_MENU_UP = 400,
    ET_SE_MENU_DOWN = 401,
    ET_SE_MENU_LEFT = 402,
    ET_SE_MENU_RIGHT = 403,
    ET_SE_MENU_ACCEPT = 404,
    ET_SE_MENU_BACK = 405,
    ET_SE_MENU_BUTTON0 = 406,
    ET_SE_MENU_BUTTON1 = 407,
    ET_SE_MENU_BUTTON2 = 408,
    ET_SE_MENU_BUTTON3 = 409,
    ET_SE_MENU_L_TRIGGER = 410,
    ET_SE_MENU_R_TRIGGER = 411,
    ET_SE_MENU_INVALID = 412,
    ET_SE_MENU_HELP = 413,
    ET_SE_MENU_SCREENAPPEAR = 414,
    ET_SE_MENU_GEN_TOGGLE_LARGE = 415,
    ET_SE_MENU_GEN_TOGGLE_LR = 416,
    ET_SE_MENU_GEN_TOGGLE_MED = 417,
    ET_SE_MENU_GEN_TRIGGER = 418,
    ET_SE_MENU_GEN_SLIDER = 419,
    ET_SE_MENU_GEN_BUTTONS_DISAPPEAR = 420,
    ET_SE_MENU_CHOOSETEAM_APPEAR = 421,
    ET_SE_MENU_CHOOSETEAM_ACCEPT = 422,
    ET_SE_MENU_CHOOSETEAM_BACK = 423,
    ET_SE_MENU_SCREENDISAPPEAR = 424,
    ET_SE_MENU_CHOOSETEAM_IDLE_MED = 425,
    ET_SE_MENU_CHOOSETEAM_IDLE_SMALL = 426,
    ET_SE_MENU_MAIN_START = 427,
    ET_SE_MENU_CHOOSETEAM_RANDOM = 428,
    ET_SE_MENU_CHOOSETEAM_USER = 429,
    ET_SE_MENU_CHOOSEPLAYER_APPEAR = 430,
    ET_SE_MENU_CHOOSEPLAYER_READY = 431,
    ET_SE_MENU_CHOOSEPLAYER_WINDOWON = 432,
    ET_SE_FIGHTHUD_PUNCH = 433,
    ET_SE_MENU_CHOOSEPLAYER_WINDOWOFF = 434,
    ET_SE_MENU_CHOOSEPLAYER_LOCKON = 435,
    ET_SE_MENU_CHOOSEPLAYER_LOCKOFF = 436,
    ET_SE_MENU_CHOOSEPLAYER_STATS = 437,
    ET_SE_MENU_GEN_SLIDE_UP = 438,
    ET_SE_MENU_GEN_SLIDE_DOWN = 439,
    ET_SE_MENU_WINDOW_APPEAR = 440,
    ET_SE_MENU_WINDOW_DISAPPEAR = 441,
    ET_SE_MENU_GEN_CURSOR = 442,
    ET_SE_MENU_GEN_CURSOR_SELECT = 443,
    ET_SE_MENU_GEN_SELECT = 444,
    ET_SE_MENU_GEN_BACK = 445,
    ET_SE_MENU_GEN_WINDOW_POPIN = 446,
    ET_SE_MENU_GEN_WINDOW_POPOUT = 447,
    ET_SE_MENU_GEN_CENTCURSOR = 448,
    ET_SE_MENU_FRA_TRIGGER = 450,
    ET_SE_MENU_FRA_MOVE = 451,
    ET_SE_MENU_FRA_WINDOWIN = 452,
    ET_SE_MENU_FRA_WINDOWOUT = 453,
    ET_SE_MENU_FRA_TITLEFLIP = 454,
    ET_SE_MENU_FRA_PLAYERZOOM_IN = 455,
    ET_SE_MENU_FRA_PLAYERZOOM_OUT = 456,
    ET_SE_MENU_FRA_GLOBE = 457,
    ET_SE_MENU_FRA_COLUMNSMOVE = 458,
    ET_SE_MENU_FRA_PNAME_IDLE = 459,
    ET_SE_MENU_FRA_VIEWGOALIES = 460,
    ET_SE_MENU_FRA_EQUIPMENT_TOGGLE_LR = 461,
    ET_SE_MENU_FRA_EQUIPMENT_TOGGLE_LR_A = 462,
    ET_SE_MENU_FRA_EQUIPMENT_TOGGLE_UD = 463,
    ET_SE_MENU_FRA_SORT = 464,
    ET_SE_MENU_FRA_CAPTAINSELECT = 465,
    ET_SE_MENU_FRA_EXPSELECT = 466,
    ET_SE_MENU_FRA_EXPRATING = 467,
    ET_SE_MENU_FRA_AUTOCREATE = 468,
    ET_SE_MENU_FRA_WORLD_DECEND = 469,
    ET_SE_MENU_FRA_WORLD_ASCEND = 470,
    ET_SE_ANIM_DOOR_OPEN = 471,
    ET_SE_ANIM_DOOR_CLOSE = 472,
    ET_SE_BLOCK_PASS = 473,
    ET_SE_PUCKHITPLAYERSTICK = 474,
    ET_SE_ANIM_GOALIE_STICK_HIT_ICE = 475,
    ET_SE_PUCKHITBOARDS_HIGH = 476,
    ET_SE_ANIM_DEKE_SUCCESSFUL = 477,
    ET_SE_BLOCK_SHOT = 478,
    ET_SE_MENU_BARS_APPEAR = 479,
    ET_SE_MENU_WHEEL_SLAM = 480,
    ET_SE_MENU_BLUE_SWIPE_OPEN = 481,
    ET_SE_MENU_BARS_DISSAPEAR = 482,
    ET_SE_MENU_WHEEL_GOAWAY = 483,
    ET_SE_MENU_BLUE_SWIPE_CLOSED = 484,
    ET_SE_MENU_EXB_METAL_SLAM = 485,
    ET_SE_MENU_EXB_METAL_SLIDE_OPEN = 486,
    ET_SE_MENU_EXB_HOME_AWAY_APPEAR = 487,
    ET_SE_MENU_EXB_TEAM_BUMP_UP = 488,
    ET_SE_MENU_EXB_TEAM_BUMP_DOWN = 489,
    ET_SE_MENU_HOME_AWAY_DISSAPEAR = 490,
    ET_SE_MENU_EXB_METAL_SLIDE_UP = 491,
    ET_SE_MENU_FRA_MID_BAR_APPEAR = 492,
    ET_SE_MENU_FRA_BLUE_SWIPE_OPEN = 493,
    ET_SE_MENU_FRA_REMOVE_FROM_LIST = 494,
    ET_SE_MENU_FRA_SEE_JERSEY = 495,
    ET_SE_MENU_FRA_RELEASE_JERSEY = 496,
    ET_SE_MENU_FRA_TEAM_STYLE_APPEAR = 497,
    ET_SE_MENU_FRA_TEAMSTYLE_SWIPE_OUT = 498,
    ET_SE_MENU_FRA_CITYNAME_SWIPE_IN = 499,
    ET_SE_MENU_FRA_DATES_APPEAR = 500,
    ET_SE_MENU_FRA_CAL_SUMMARY = 501,
    ET_SE_MENU_FRA_CAL_SUM_OK = 502,
    ET_SE_MENU_FRA_MANAGE_ACCEPT = 503,
    ET_SE_MENU_FRA_MAN_CHANGE_LINES = 504,
    ET_SE_MENU_TEAMREPORT_BARSWIPE = 505,
    ET_SE_MENU_SET_BLUESCREEN_DROP = 506,
    ET_SE_MENU_SET_BAR_SLIDE = 507,
    ET_SE_FIGHTHUD_BUTTON_ROTATE = 508,
    ET_SE_FIGHTHUD_BUTTON_STOP = 509,
    ET_SE_FIGHTHUD_BOUNCE = 510,
    ET_SE_FIGHTHUD_SHATTER = 511,
    ET_SE_FIGHT_BELL = 512,
    ET_SE_MENU_SLOW_WINDOW_APPEAR = 513,
    ET_SE_MENU_PLAYOFF_TREE_APPEAR = 514,
    ET_SE_MENU_PLAYOFF_TREE_SLIDE = 515,
    ET_SE_MENU_PLAYOFF_TREE_FADE = 516,
    ET_SE_MENU_NEW_EQUIPMENT = 517,
    ET_SE_TASK_FAILED = 518,
    ET_SE_TASK_BAR_SLIDE_OFF = 519,
    ET_SE_MENU_SWAP = 520,
    ET_SE_MENU_GEN_BUTTONS_APPEAR = 521,
    _ET_SE_NUMBER_OF_EVENTS_ = 522,
};

// One request to play a numbered sound, as the manager received it.
struct tSoundRequest {
    tSoundEventType type;
    bVector3 position;
    unsigned int level;
    int rosterNumber;
    int side;
};

// The game's sound-effect manager: drops what must not sound in the play
// state, keeps each class of impact from machine-gunning, adds the turbo
// stride and the manhole, records what passes for replays and hands the rest
// to the sound library. It also keeps the latest requests it received, before
// any rule, so that the game's choices of sound can be checked.
class tSFXManager {
public:
    static constexpr int MAX_KEPT_REQUESTS = 32;
    // Side 0 is the home team; the rate limit keeps one reading per player
    // index of each side.
    static constexpr int MAX_PLAYER_INDEX = 6;

    // Zeroed, with both components made and every timer reset.
    tSFXManager();
    virtual ~tSFXManager();
    tSFXManager(const tSFXManager&) = delete;
    tSFXManager& operator=(const tSFXManager&) = delete;

    // Callers without a player pass -1 for the roster number and the side.
    // Virtual so that a listener can stand in for the whole manager.
    virtual void PlaySoundEffect(tSoundEventType type, const bVector3& position, unsigned int intensity,
                                 int rosterNumber, int side);
    // Whether an animation's sound is kept to people near the puck. The hits
    // and falls always sound wherever they happen; every other animation
    // sound of a computer player away from the play would only be noise.
    static bool AnimSoundEffectDoCapRange(tSoundEventType type);
    // Once a frame from the sound task.
    void Update(float dt);
    // Every rate-limit reading to a value far in the past.
    void ResetFrequencyTimers();
    // Front-end sounds: no position, no rules, no replay record.
    void Play_FE_SFX(tSoundEventType type, unsigned int intensity);
    void Play_FE_Notification(unsigned int hash);

    cSkatingSound* m_pSkatingSound = nullptr;
    cPuckTravelSound* m_pPuckTravelSound = nullptr;
    unsigned char m_bPuckHitIceThisFrame = 0;
    // Sound-clock readings of the last sound of each class; the clock counts
    // down, so the time since is the reading minus the clock's counter.
    float m_fLastPlayerHitBoardsTime = 0.0f;
    float m_fLastPuckHitBoardsTime = 0.0f;
    float m_fLastPuckHitIceTime = 0.0f;
    float m_fLastPuckHitGlassTime = 0.0f;
    float m_fLastPuckHitPostTime = 0.0f;  // reset with the others; posts are limited by strength only
    float m_fLastPuckHitPlayerTime = 0.0f;
    float m_fLastPlayerHitPlayerTime[2][MAX_PLAYER_INDEX] = {};

    // Requests since the last clear, and the k-th latest of those kept
    // (0 the latest); null beyond them.
    int NumRequests() const { return m_nRequests; }
    const tSoundRequest* Request(int k) const;
    void ClearRequests() { m_nRequests = 0; }

private:
    // Samples, then groups, of the event in every loaded region.
    static void PlayInLibrary(tSoundEventType type, unsigned int intensity, const bVector3* position);
    // False when the class's limit drops the event; may raise the intensity.
    bool PassesRateLimit(tSoundEventType type, unsigned int& intensity, int rosterNumber, int side);

    tSoundRequest m_aRequests[MAX_KEPT_REQUESTS];
    int m_nRequests = 0;
};

// The value every last-time reading is reset to: above the sound clock's
// start, so that the first sound of each class after a reset passes.
constexpr float SFX_TIMER_RESET_VALUE = 10000.5f;

// While 0, PlaySoundEffect plays nothing.
extern unsigned char g_bSFXEnabled;

// Where the sounds of the whole rink (the whistle, the clock) are placed.
extern const bVector3 g_vCenterOfIce;

// The manager made before main; pSndFX points at it from the start. Null
// means no sound effects: callers then play nothing.
extern tSFXManager sndFXManager;
extern tSFXManager* pSndFX;

// The sound event whose enumerator name hashes to the value; 0 for any other.
unsigned int GetEventFromHash(unsigned int hash);

// One marked spot on the rink, kept for a while.
struct cSoundArea {
    bVector3 m_v3Pos;
    float m_fRadius = 0.0f;
    float m_fTimeLeft = 0.0f;
    bVector3 m_v3Color;
};

// The skills arena's manhole covers, and a short record of where arena
// scripts played positioned samples (nothing reads it back; it is for
// looking at in a debugger).
class cSoundMap {
public:
    static constexpr int MAX_AREAS = 10;

    cSoundMap();
    // True over either manhole cover of the skills arena.
    bool GetManholeTest(const bVector3& pos) const;
    // Takes a free slot to the end of the active list; nothing when all ten
    // are active.
    void AddSoundArea(float x, float y, float radius, bVector3& color);

    int NumActiveAreas() const { return m_nNumActive; }
    // The i-th active area in the order they were added, or null.
    const cSoundArea* ActiveArea(int i) const;

private:
    cSoundArea m_aAreas[MAX_AREAS];
    int m_aUnused[MAX_AREAS];
    int m_nNumUnused = 0;
    int m_aActive[MAX_AREAS];
    int m_nNumActive = 0;
};

extern cSoundMap g_soundMap;
