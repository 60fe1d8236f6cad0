// The database of the match being played or about to be played. The match
// settings record below is stored whole in the settings save, so its layout
// is a file format: fixed-width fields at fixed offsets.
#pragma once

#include <cstddef>
#include <cstdint>

// The jukebox part of the settings: which of the tunes play.
struct tJukeboxSaveSettings {
    uint32_t numSongs;
    uint32_t songStatus;  // bit n set = tune n switched on
};
static_assert(sizeof(tJukeboxSaveSettings) == 8, "jukebox settings are 8 bytes");

// One pad's button layout: position k of a row is a pad button (cross,
// square, triangle, circle, L1, R1, L2, R2), the entry the action it gives.
struct tFEPad {
    uint32_t padMapping[2][8];
    uint32_t rumble;
};
static_assert(sizeof(tFEPad) == 68, "a pad mapping is 68 bytes");

// The gameplay tuning block of the settings.
struct tAdvancedSettings {
    int32_t controllerLatency;
    int32_t onFireEffect;
    int32_t onFireTrigger;
    int32_t staminaAffect;
    int32_t playerSpeed;
    float turboSpeed;
    int32_t speedBurstLength;
    int32_t speedBurstPctg;
    float openShotBonus;
    float unused_hotSpotBonus;
    int32_t aggression;
    float hittingPower;
    int32_t fallRecovery;
    int32_t stamina;
    float afterWhistleTime;
    int32_t catchUpLogic;
    int32_t aiLearning;
    int32_t shotBlocking;
    int32_t passBlocking;
    float pokeCheckFrequency;
    float hittingFrequency;
    float dekeFrequency;
    float guardPuckFrequency;
    int32_t shooting;
    int32_t checking;
    int32_t passing;
    int32_t skating;
    int32_t p_toughness;
    int32_t agility;
    int32_t rebound;
    int32_t recovery;
    int32_t puckControl;
    int32_t g_toughness;
    float unused_shotSpeed;
    float shotAccuracy;
    float unused_passSpeed;
    float passAccuracy;
    float passInterceptions;
    float puckCollisions;
    float puckRetention;
    int32_t puckOutOfPlay;
    int32_t shotTargeting;
    int32_t losingFightsOutForGame;
    int32_t losingFightsPenalty;
    int32_t noFakeShot;
    int32_t noOneTimers;
    int32_t fightingDifficulty;
    int32_t fightHealth;
    float punchDamage;
    float blockDamage;
    int32_t fightLength;
    int32_t maxFightsPerGame;
    float g_fatigue;
    float g_rebounds;
    float g_fatigueBonusTime;
    float g_fatigueBonusShots;
    float g_fatigueBonusAttribute;
    float g_fatigueBonusOneTimer;
    int32_t bigHeadPlayer;
    float breakAwayBonus;
    int32_t bigHeadTeam;
    float fakeShotBonus;
    int32_t puckEffect;
    int32_t puckGlow;
    int32_t puckSize;
    int32_t netRipple;
    int32_t crowd;
    int32_t snow;
    int32_t rain;
    int32_t puckShadow;
    int32_t puckElasticity;
    int32_t puckFriction;
    int32_t puckWeight;
    int32_t bulldozerPuck;
    int32_t gravity;
    int32_t boardGive;
    int32_t dominoEffect;
    int32_t glassBrittle;
    int32_t staminaLostDuringFights;
};
static_assert(sizeof(tAdvancedSettings) == 316, "the tuning block is 316 bytes");
static_assert(offsetof(tAdvancedSettings, afterWhistleTime) == 56, "tuning block layout");
static_assert(offsetof(tAdvancedSettings, shotAccuracy) == 136, "tuning block layout");
static_assert(offsetof(tAdvancedSettings, puckShadow) == 276, "tuning block layout");

// The match settings chosen by the players.
struct tGameSettings {
    uint8_t skillLevel;
    uint8_t gameType;
    uint8_t speed;  // game speed 0 to 20: scales the frame time of live play
    uint8_t tradeLogic;
    uint8_t dummy;
    uint8_t penalties;
    uint8_t fighting;
    uint8_t energy;
    uint8_t mercyRule;
    uint8_t mercyGoals;
    uint8_t tieBreaker;
    uint8_t waysToWin;
    uint8_t homeCoaching;
    uint8_t awayCoaching;
    uint16_t faceoffs;
    uint16_t camera;
    uint16_t cameraZoom;
    uint8_t showScoreOverlay;
    uint8_t showTurboMeters;
    uint8_t autoReplay;
    uint8_t showShotMeter;
    uint8_t showHotSpot;
    uint8_t showShotSpeed;
    uint8_t puckShadow;
    uint8_t shotTarget;
    uint8_t puckStreak;
    uint8_t indicator;
    uint8_t offsides;
    uint8_t icing;
    uint8_t twoLinesPass;
    uint8_t ruleSet;
    uint8_t shotAimingHome;
    uint8_t shotAimingAway;
    uint8_t lineChangeHome;
    uint8_t lineChangeAway;
    uint8_t fatigue;
    uint8_t periodLength;  // minutes per period
    uint8_t clockType;
    uint8_t refereeType;
    uint8_t speakerSetting;
    uint8_t sfxVolume;
    uint8_t musicVolume;
    uint8_t musicSetting;
    uint8_t crowdVolume;
    uint8_t announcerVolume;
    uint8_t broadcastVolume;
    uint8_t broadcastSetting;
    uint8_t padding[2];
    uint32_t goalieControl[2];  // per side
    tJukeboxSaveSettings jukebox;
    tFEPad padMappingArray[8];  // per pad
    tAdvancedSettings advanced;
    char userName[32];  // the online account
    char password[32];  // plain only in memory; a save holds it protected
    uint32_t cheatMask;
};
static_assert(sizeof(tGameSettings) == 996, "the settings record is 996 bytes");
static_assert(offsetof(tGameSettings, speed) == 2, "settings layout");
static_assert(offsetof(tGameSettings, faceoffs) == 14, "settings layout");
static_assert(offsetof(tGameSettings, broadcastSetting) == 49, "settings layout");
static_assert(offsetof(tGameSettings, goalieControl) == 52, "settings layout");
static_assert(offsetof(tGameSettings, jukebox) == 60, "settings layout");
static_assert(offsetof(tGameSettings, padMappingArray) == 68, "settings layout");
static_assert(offsetof(tGameSettings, advanced) == 612, "settings layout");
static_assert(offsetof(tGameSettings, userName) == 928, "settings layout");
static_assert(offsetof(tGameSettings, password) == 960, "settings layout");
static_assert(offsetof(tGameSettings, cheatMask) == 992, "settings layout");

// The one match database. The settings are what the core reads; the match's
// other records (teams, rosters, live data, statistics) are completed with
// the database itself.
class cDBGame {
public:
    static cDBGame* mDBGameInstance;

    tGameSettings* mGameSettings = nullptr;  // current settings

    tGameSettings* GetGameSettings() { return mGameSettings; }
};
