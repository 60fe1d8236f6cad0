// The arena's lighting through the program: the front-end light, the dim
// pregame and bright match environments with a half-second dimmer between
// them, the red goal light at the scoring end, the green period lights at
// both ends, the net lights re-created in replays and across a pause, lights
// that follow a player or the puck, and the arena's ambient light map. It
// owns no lights: everything it shows is a record copied into gLights.
#pragma once

#include <cstdint>

#include "Global/src/eventman/EventManager.h"
#include "Global/src/lights/IndepLights.h"
#include "bWare/inc/bList.h"
#include "bWare/inc/bVector.h"

class tTask;
class tPlayer;
class tPuck;
class tDrawableNet;

// Records of the effects data read here. Every field is a 32-bit word; a
// colour word holds, from its most significant byte down, red, green, blue
// and an unused byte.
struct StadiumLights {
    int32_t ShowLights;
    uint32_t RinkAmbient, IceAmbient, PlayersAmbient, HeadsAmbient;
    uint32_t mainLight;  // 0: no main light
    int32_t mainType;    // 0 point, 1 directional
    int32_t mainLightThis;
    float mainPosX, mainPosY, mainPosZ, mainFalloff, mainHotspot, mainDirX, mainDirY, mainDirZ;
    int32_t mainUseShadowMap, mainCastShadow, mainFlareType;
    uint32_t secondLight;  // 0: no second light
    int32_t secondType, secondLightThis;
    float secondPosX, secondPosY, secondPosZ, secondFalloff, secondHotspot, secondDirX, secondDirY, secondDirZ;
};
static_assert(sizeof(StadiumLights) == 120, "a StadiumLights record is 120 bytes");

struct GameLights {
    int32_t test;
    uint32_t goalLight;
    int32_t goalType;
    uint32_t goalAmbient;
    float goalHotSpot, goalFallOff, goalPosX, goalPosY, goalPosZ;
    uint32_t goalFlare;
    float goalFlarePosX, goalFlarePosY, goalFlarePosZ, goalFlareSize;
    uint32_t periodLight;
    int32_t periodType;
    uint32_t periodAmbient;
    float periodHotSpot, periodFallOff, periodPosX, periodPosY, periodPosZ;
    uint32_t periodFlare;
    float periodFlarePosX, periodFlarePosY, periodFlarePosZ, periodFlareSize;
};
static_assert(sizeof(GameLights) == 108, "a GameLights record is 108 bytes");

// What a StadiumLights light shines on.
enum eLightThis : int {
    SFX_LIGHT_BODIES_STADIUM = 0,
    SFX_LIGHT_BODIES = 1,
    SFX_LIGHT_FULLPLAYERS = 2,
    SFX_LIGHT_STADIUM = 3,
};

// The lighting records by name: those of the loaded effects data files,
// and where the files hold none of a kind, the built-in sets (a bright
// "default" and a dim "pregame"). The working copy is taken afresh for every
// arena: a record brightened in place must not carry its brightening into
// the next match.
struct tLightingData {
    static constexpr int MAX_RECORDS = 4;
    static constexpr int NAME_SIZE = 16;
    int numStadiumLights;
    char stadiumNames[MAX_RECORDS][NAME_SIZE];
    StadiumLights stadiumLights[MAX_RECORDS];
    int numGameLights;
    char gameNames[MAX_RECORDS][NAME_SIZE];
    GameLights gameLights[MAX_RECORDS];
};
extern const tLightingData gBuiltInLightingData;
// The table the working copy is taken from; gBuiltInLightingData (with the
// loaded files' records over it) unless a caller (a test) points it
// elsewhere.
extern const tLightingData* gpLightingDataSource;
// The records looked up while lighting, rebuilt from the source by
// ReloadLightingData.
extern tLightingData gLightingData;
void ReloadLightingData();
// The record of that name, ignoring case; null when there is none.
StadiumLights* FindStadiumLights(const char* name);
GameLights* FindGameLights(const char* name);

class LightingEnvironment {
public:
    virtual ~LightingEnvironment() {}

    bool Valid = false;           // read from the effects data; never applied otherwise
    bVector3 Ambient[4];          // 0 rink, 1 players, 2 heads, 3 ice; channels 0 to 255
    bool UseMain = false;
    IndepLight Main;
    bool UseSecond = false;
    IndepLight Second;
    bool LightMapPlayers = false;  // nothing sets it
    float AmbientScale = 0.0f;     // rink red / 128
};

extern LightingEnvironment brightEnvironment;  // the match lighting
extern LightingEnvironment dimEnvironment;     // the pregame lighting

// A light that follows a player or the puck.
class MovingLight : public bTNode<MovingLight> {
public:
    virtual ~MovingLight() {}
    int handle = -1;
    tPlayer* pPlayer = nullptr;
    tPuck* pPuck = nullptr;
};

class tLightManager {
public:
    // Registers the event handler and creates the tasks "Light Manager
    // Update" and "Light Manager Draw".
    tLightManager();
    ~tLightManager();
    tLightManager(const tLightManager&) = delete;
    tLightManager& operator=(const tLightManager&) = delete;

    static void UpdateTask(tTask* task, float now, float dt);
    static void DrawTask(tTask* task, float now, float dt);
    static int StaticEventHandler(tEvent* event);
    // Always 0: other handlers see every event too.
    int EventHandler(tEvent* event);

    void SetLightingEnvironment(LightingEnvironment* environment);
    void GetLightingEnvironment(LightingEnvironment* environment, bool pregame);
    void SetDimmerSwitch(LightingEnvironment* from, LightingEnvironment* to);
    void UpdateDimmerSwitch(float dt);
    // The GameLights record used, or null when there is none.
    GameLights* SetupGameLightsFromPyrodane();
    void InitDefaultLighting();

    // The arena's ambient light map, by the front end's arena number.
    void LoadAmbientLightMap(unsigned int arenaIndex);
    void LightMapFileLoadSuccess();
    // Unlinks and frees the inventory "lightmaps".
    void DumpInventory();

    void UpdateNetLightsState();
    // The replay part of UpdateNetLightsState: the light states the two
    // replay nets carry this frame (positive-y net first).
    void UpdateReplayNetLights(tDrawableNet* net0, tDrawableNet* net1);
    void UpdateMovingLights();

    void GoalLightsOff();
    void PeriodLightsOff();
    void PeriodLightsOn();
    // The scoring side is away when team is non-zero.
    void GoalLightOn(int team);

    // out = the point relative to m's translation, in m's axes (the first
    // three rows), less offset when one is given.
    static void Localize(bVector3& out, bVector3& point, bMatrix4x4& m, bVector3* offset);
    static void LocalizeNormal(bVector3& out, bVector3& n, bMatrix4x4& m);
    // A zero vector has no direction: it becomes (0, 0, 1).
    static void vScaleTo(bVector3& v, float length);

    tEventHandlerNode* pEventHandler = nullptr;
    tTask* pUpdateTask = nullptr;
    tTask* pDrawTask = nullptr;

    float currentTime = 0.0f;  // since the dimmer was armed
    float TotalTime = 0.0f;
    bVector3 startAmb0, endAmb0, changeAmb0;  // players (ambient 1)
    bVector3 startAmb1, endAmb1, changeAmb1;  // heads (ambient 2)
    bVector3 startAmb2, endAmb2, changeAmb2;  // rink (ambient 0)
    bVector3 startAmb3, endAmb3, changeAmb3;  // ice (ambient 3)
    bVector3 startMain, endMain, changeMain;
    bVector3 startSecond, endSecond, changeSecond;
    float startScale = 0.0f, endScale = 0.0f, changeScale = 0.0f;

    // The game, not the front end, owns the light set.
    static bool mGameControlsLighting;
    // The dim set is showing and waits to be ramped up.
    static bool mDimLit;
};

extern tLightManager* pLightManager;

// The fixed records and their state.
extern IndepLight GoalLight0, GoalLight1;      // 0 at the positive-y end
extern IndepLight PeriodLight0, PeriodLight1;
extern IndepLight MainLight, FELight;
extern bVector3 StadiumAmbient[4];
extern bVector3 FEAmbient;
extern int FELightHandle, StadiumLightHandle, GoalLightHandle, PeriodLight0Handle, PeriodLight1Handle;
extern unsigned oldNet0State, oldNet1State, prePause_Net0State, prePause_Net1State;
extern tEvent lastGoalEvent, lastPeriodEndEvent;
extern MovingLight movinglightList[3];
// The moving-light lists hold records of the pool, which they never free.
class tMovingLightList : public bTList<MovingLight> {
public:
    ~tMovingLightList()
    {
        while (!IsEmpty())
            RemoveHead();
    }
};
extern tMovingLightList activeMovingLights;
extern tMovingLightList unusedMovingLights;
extern char currentLightMapName[64];
extern char currentLightMap[64];

// Flags of the lighting flow.
extern bool initializeData;    // until the first event is handled
extern bool JustEnteredArena;  // until the pregame lighting is first shown
extern bool NotScaledYet;      // the "default" rink ambient waits to be brightened
extern bool WasJustInPause;
extern int DimmerStatus;       // 1 while the ramp runs
extern int LastSetting;        // what the ramp last applied: 1 dim, 2 bright, 3 ramping
