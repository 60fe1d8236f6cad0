/*
 * Turns lighting records and game events into the set of lights held in gLights.
 * ReloadLightingData fills a working table of named records, GetLightingEnvironment converts one
 * into a LightingEnvironment, and SetLightingEnvironment puts that into gLights. Events switch the
 * goal, period and dimmed lighting, while an update task handles pause, replay, moving lights and
 * the fade from dim to bright, and a draw task adds the glow pools. Most state is file-wide, so
 * the order matters: the records must be loaded before ET_READY_TO_ROCK reads them, and the event
 * and task managers must exist before a tLightManager is constructed.
 */
#include "Global/src/lights/LightManager.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "Global/src/ai/Game.h"
#include "Global/src/ai/Team.h"
#include "Global/src/ai/aipuck.h"
#include "Global/src/ai/net.h"
#include "Global/src/ai/player.h"
#include "Global/src/arenascript/TriggerManager.h"
#include "Global/src/effects/EffectSystem.h"
#include "Global/src/effects/PyrodaneLoader.h"
#include "Global/src/gRender/DrawableNet.h"
#include "Global/src/inventory/Inventory.h"
#include "Global/src/replay/ReplayHandlers.h"
#include "Global/src/replay/ReplayInterface.h"
#include "Global/src/taskman/TaskMan.h"
#include "bWare/inc/bStrings.h"
#include "psx2/src/stadium/Stadium.h"

tLightManager* pLightManager = nullptr;

bool tLightManager::mGameControlsLighting = false;
bool tLightManager::mDimLit = false;

// Both are filled on ET_READY_TO_ROCK. The fade starts from the dim one and ends on the bright
// one, so they have to stay unchanged while it runs.
LightingEnvironment brightEnvironment;
LightingEnvironment dimEnvironment;

// Descriptions handed to AddLight, not the live lights. Those numbered 0 stand at the positive y
// end and those numbered 1 at the negative end; GoalLightOn relies on this pairing with
// pPositiveNet and pNegativeNet.
IndepLight GoalLight0, GoalLight1;
IndepLight PeriodLight0, PeriodLight1;
IndepLight MainLight, FELight;
bVector3 StadiumAmbient[4];
bVector3 FEAmbient;
// A handle of -1 means no light. RemoveLight returns -1 so that its result can be stored straight
// back here.
int FELightHandle = -1, StadiumLightHandle = -1, GoalLightHandle = -1, PeriodLight0Handle = -1,
    PeriodLight1Handle = -1;
// The old pair holds the replay nets' states last seen by UpdateReplayNetLights. The prePause pair
// holds the live nets' states from the moment the user paused, for relighting on resume.
unsigned oldNet0State = 0, oldNet1State = 0, prePause_Net0State = 0, prePause_Net1State = 0;
// Kept from live play because a replay net records just a light state; the replay events take
// their team and other details from these copies.
tEvent lastGoalEvent, lastPeriodEndEvent;
MovingLight movinglightList[3];
tMovingLightList activeMovingLights;
tMovingLightList unusedMovingLights;
char currentLightMapName[64] = "";
char currentLightMap[64] = "";

bool initializeData = true;
bool JustEnteredArena = true;
bool NotScaledYet = true;
bool WasJustInPause = false;
// At 1, UpdateTask advances the fade on every update; at 0 the fade stands still, even though its
// end points may already be set.
int DimmerStatus = 0;
// What UpdateDimmerSwitch applied last: 1 the dim set, 2 the bright set, 3 a blend. It keeps an
// unchanged set from being loaded again.
int LastSetting = 0;

namespace {

// Packs red into the top byte and leaves the lowest byte zero, so (144, 64, 64) gives 0x90404000.
// IndepLights::GetAmbient uses another layout, with alpha on top, so the two kinds of word can't
// be mixed.
constexpr uint32_t Colour(int r, int g, int b)
{
    return static_cast<uint32_t>(r) << 24 | static_cast<uint32_t>(g) << 16 | static_cast<uint32_t>(b) << 8;
}

bVector3 ColourOf(uint32_t word)
{
    return bVector3(static_cast<float>(word >> 24), static_cast<float>((word >> 16) & 0xFF),
                    static_cast<float>((word >> 8) & 0xFF));
}

constexpr StadiumLights StadiumSet(int ambient, int main)
{
    // Zeroing the record first leaves secondLight at 0, which GetLightingEnvironment reads as no
    // second light.
    StadiumLights s{};
    s.ShowLights = 1;
    s.RinkAmbient = s.IceAmbient = s.PlayersAmbient = s.HeadsAmbient = Colour(ambient, ambient, ambient);
    // One soft light over centre ice, high enough to light every player
    // from above and to throw the shadows straight down.
    s.mainLight = Colour(main, main, main);
    s.mainType = 0;
    s.mainLightThis = SFX_LIGHT_BODIES_STADIUM;
    s.mainPosZ = 7.0f;
    // Falloff and hotspot are equal, so there is no fading band: the light has its full colour out
    // to 30 m and none beyond.
    s.mainFalloff = 30.0f;
    s.mainHotspot = 30.0f;
    s.mainDirZ = -1.0f;
    s.mainCastShadow = 1;
    s.mainFlareType = 4;  // none
    return s;
}

// The colours, radii and positions equal those InitDefaultLighting writes, so the net lights look
// the same whether or not a record has been applied yet. Change both together.
constexpr GameLights GameSet()
{
    GameLights g{};
    g.goalLight = g.goalFlare = Colour(144, 64, 64);
    g.goalHotSpot = 4.0f;
    g.goalFallOff = 8.0f;
    g.goalPosX = g.goalFlarePosX = 0.535f;
    g.goalPosY = g.goalFlarePosY = 17.4f;
    g.goalPosZ = g.goalFlarePosZ = 2.0f;
    g.goalFlareSize = 1.0f;
    g.periodLight = g.periodFlare = Colour(64, 144, 64);
    g.periodHotSpot = 4.0f;
    g.periodFallOff = 8.0f;
    g.periodPosX = g.periodFlarePosX = -0.455f;
    g.periodPosY = g.periodFlarePosY = 17.4f;
    g.periodPosZ = g.periodFlarePosZ = 2.0f;
    g.periodFlareSize = 1.0f;
    return g;
}

// The arena's geometry name by arena number; the light map shares it. An
// arena number past the table takes the first arena's, as the set-up does.
const char* GeometryName(unsigned int arenaIndex)
{
    return gStadiumGeometryNames[arenaIndex < NUM_STADIUMS ? arenaIndex : 0];
}

// Maps a record's target code to LightInfluenceFlag bits. A code with no case of its own lights
// the stadium and the bodies.
unsigned Influence(int lightThis)
{
    switch (lightThis) {
    case SFX_LIGHT_BODIES: return LIGHT_BODIES;
    case SFX_LIGHT_FULLPLAYERS: return LIGHT_FULLPLAYERS;
    case SFX_LIGHT_STADIUM: return LIGHT_STADIUM;
    default: return LIGHT_STADIUMBODIES;
    }
}

// Scales one 0 to 255 channel, dropping the fraction and capping at 255 so that it can't spill
// into the neighbouring byte when packed: 110 at 1.17 gives 128, and 250 at 1.17 gives 255 rather
// than 292.
int Brightened(uint32_t channel, float factor)
{
    const int value = static_cast<int>(static_cast<float>(channel) * factor);
    return value > 255 ? 255 : value;
}

int TaskState()
{
    return pTaskManager != nullptr ? pTaskManager->GetState() : 0;
}

// Marks both live nets: 0 for no light, 2 for the period lights. State 1, a goal, is set by
// GoalLightOn on a single net. Either net may be missing.
void SetNetStates(unsigned state)
{
    if (pPositiveNet != nullptr)
        pPositiveNet->uGoalLightState = state;
    if (pNegativeNet != nullptr)
        pNegativeNet->uGoalLightState = state;
}

// The replay's own nets carry the recorded light states.
tDrawableNet* ReplayNet(int n)
{
    return tNetReplayHandler::GetNet(n);
}

// The map's box corners are the centres of the arena's triggers
// "trigger_<map>Min" and "trigger_<map>Max"; false unless both are there.
bool FindLightMapBox(const char* map, bVector3* a, bVector3* b)
{
    // Large enough for the longest map name: 8 characters of prefix, up to 63 of name, 3 of suffix
    // and the terminator make 75.
    char name[96];
    std::snprintf(name, sizeof name, "trigger_%sMin", map);
    Trigger* low = gTriggerManager.GetTrigger(name);
    std::snprintf(name, sizeof name, "trigger_%sMax", map);
    Trigger* high = gTriggerManager.GetTrigger(name);
    if (low == nullptr || high == nullptr)
        return false;
    // The centre lives in one vector shared by every trigger.
    *a = *low->GetPosition();
    *b = *high->GetPosition();
    return true;
}

// Leaves m_type alone. Assigning the whole event would carry the live type over, and a replay
// event would then be handled as ET_GOAL or ET_WHISTLE_BLOWN.
void CopyEventFields(tEvent* to, const tEvent& from)
{
    to->Team = from.Team;
    to->SubType = from.SubType;
    to->SubType2 = from.SubType2;
    to->Players[0] = from.Players[0];
    to->Goalies[0] = from.Goalies[0];
    to->Intensity = from.Intensity;
    to->v3Location = from.v3Location;
    to->v3ExtraVector = from.v3ExtraVector;
}

} // namespace

// Names and records are paired by index, and each count must match the rows that follow it.
const tLightingData gBuiltInLightingData = {
    2,
    {"default", "pregame"},
    {StadiumSet(110, 50), StadiumSet(60, 24)},
    1,
    {"default"},
    {GameSet()},
};
const tLightingData* gpLightingDataSource = &gBuiltInLightingData;
// The working copy that the lookups search. GetLightingEnvironment brightens a record in place
// here, so the constant source keeps its authored values for the next reload.
tLightingData gLightingData;

namespace {

// The loaded effects files' records of one kind, the first MAX_RECORDS of
// them in table order; false when the files hold none.
template <class Record>
bool LoadedRecords(const char* type, int* count, char (*names)[tLightingData::NAME_SIZE], Record* records)
{
    // With no records of this kind the function returns before touching the count. Otherwise the
    // count restarts at 0 and can end there if every record is skipped, which is also reported as
    // false.
    const int n = PyrodaneGetNum(type);
    if (n <= 0)
        return false;
    *count = 0;
    for (int i = 0; i < n && *count < tLightingData::MAX_RECORDS; ++i) {
        const void* record = PyrodaneGetStructs(type, i);
        const char* name = PyrodaneGetName(type, i);
        // A skipped entry uses up no slot, so the kept records stay packed from index 0 with their
        // names alongside.
        if (record == nullptr || name == nullptr)
            continue;
        // A raw copy, so Record must have exactly the layout of the loaded data.
        std::memcpy(&records[*count], record, sizeof(Record));
        std::snprintf(names[*count], tLightingData::NAME_SIZE, "%s", name);
        ++*count;
    }
    return *count > 0;
}

}  // namespace

void ReloadLightingData()
{
    gLightingData = *gpLightingDataSource;
    // A table of a caller's own holds as it is; otherwise the arena's lights
    // are those of the loaded effects files, each kind falling back on the
    // built-in sets when no file has any.
    if (gpLightingDataSource != &gBuiltInLightingData)
        return;
    // Loading goes into a scratch copy because LoadedRecords resets the count and overwrites
    // entries before it knows whether it will succeed. On failure the built-in records in
    // gLightingData remain whole.
    tLightingData loaded = gLightingData;
    if (LoadedRecords("StadiumLights", &loaded.numStadiumLights, loaded.stadiumNames, loaded.stadiumLights)) {
        gLightingData.numStadiumLights = loaded.numStadiumLights;
        std::memcpy(gLightingData.stadiumNames, loaded.stadiumNames, sizeof loaded.stadiumNames);
        std::memcpy(gLightingData.stadiumLights, loaded.stadiumLights, sizeof loaded.stadiumLights);
    }
    if (LoadedRecords("GameLights", &loaded.numGameLights, loaded.gameNames, loaded.gameLights)) {
        gLightingData.numGameLights = loaded.numGameLights;
        std::memcpy(gLightingData.gameNames, loaded.gameNames, sizeof loaded.gameNames);
        std::memcpy(gLightingData.gameLights, loaded.gameLights, sizeof loaded.gameLights);
    }
}

// Returns a writable pointer into gLightingData, matched without regard to case, or null when no
// record has the name. The next ReloadLightingData overwrites what it points at, so don't keep it.
StadiumLights* FindStadiumLights(const char* name)
{
    // The last record of a name wins, as a later file's record would.
    for (int i = gLightingData.numStadiumLights - 1; i >= 0; --i)
        if (i < tLightingData::MAX_RECORDS && bStrICmp(gLightingData.stadiumNames[i], name) == 0)
            return &gLightingData.stadiumLights[i];
    return nullptr;
}

// Searches backwards like FindStadiumLights, so here too the last record of a name wins. The bound
// against MAX_RECORDS covers a source table whose count is larger than its arrays.
GameLights* FindGameLights(const char* name)
{
    for (int i = gLightingData.numGameLights - 1; i >= 0; --i)
        if (i < tLightingData::MAX_RECORDS && bStrICmp(gLightingData.gameNames[i], name) == 0)
            return &gLightingData.gameLights[i];
    return nullptr;
}

tLightManager::tLightManager()
{
    // Set before the handler and tasks are registered, since their static functions reach the
    // manager through this pointer.
    pLightManager = this;
    ReloadLightingData();
    pEventHandler = pEventManager->AddEventHandler(StaticEventHandler, 1, ED_VISUAL_EFFECTS, 1);
    pUpdateTask = pTaskManager->CreateTask(UpdateTask, "Light Manager Update", 13, -1);
    pDrawTask = pTaskManager->CreateTask(DrawTask, "Light Manager Draw", 13, -1);
}

tLightManager::~tLightManager()
{
    // Either manager may already be gone at shutdown, so both are checked here, although the
    // constructor requires them.
    if (pEventManager != nullptr && pEventHandler != nullptr)
        pEventManager->RemoveEventHandler(pEventHandler);
    if (pTaskManager != nullptr) {
        if (pUpdateTask != nullptr)
            pTaskManager->DeleteTask(pUpdateTask);
        if (pDrawTask != nullptr)
            pTaskManager->DeleteTask(pDrawTask);
    }
    // The pool records are not the lists' to free.
    while (!activeMovingLights.IsEmpty())
        activeMovingLights.RemoveHead();
    while (!unusedMovingLights.IsEmpty())
        unusedMovingLights.RemoveHead();
    // Cleared only if it still points here, so destroying an older manager doesn't disconnect a
    // newer one. The static handlers check it for null.
    if (pLightManager == this)
        pLightManager = nullptr;
}

void tLightManager::InitDefaultLighting()
{
    // Each light is first reset to a freshly constructed one, so a field not set below gets its
    // default rather than a value left from earlier use.
    const IndepLight blank;
    auto netLight = [&blank](IndepLight& l, bVector3 colour, bVector3 position) {
        l = blank;
        l.type = eLIGHT_POINT;
        l.colour = colour;
        l.position = position;
        // Full colour within 4 m, fading to nothing at 8 m. At 6 m the light is at (8 - 6) / (8 -
        // 4) = 0.5, so a red of 144 arrives as 72.
        l.fallOff = 4.0f;
        l.range = 8.0f;
        l.influence = LIGHT_FULLPLAYERS;
        l.flareType = FT_LensFlare;
        l.flarePos = position;
        l.flareColour = colour;
    };
    netLight(GoalLight0, bVector3(144.0f, 64.0f, 64.0f), bVector3(0.535f, 17.4f, 2.0f));
    netLight(GoalLight1, bVector3(144.0f, 64.0f, 64.0f), bVector3(0.535f, -17.4f, 2.0f));
    netLight(PeriodLight0, bVector3(64.0f, 144.0f, 64.0f), bVector3(-0.455f, 17.4f, 2.0f));
    netLight(PeriodLight1, bVector3(64.0f, 144.0f, 64.0f), bVector3(-0.455f, -17.4f, 2.0f));

    MainLight = blank;
    MainLight.type = eLIGHT_POINT;
    MainLight.colour = bVector3(50.0f, 50.0f, 50.0f);
    MainLight.position = bVector3(0.0f, 0.0f, 7.0f);
    MainLight.fallOff = 30.0f;
    MainLight.range = 30.0f;
    MainLight.influence = LIGHT_STADIUMBODIES;
    MainLight.direction = bVector3(0.0f, 0.0f, -1.0f);
    MainLight.castsShadows = 1;

    FELight = blank;
    FELight.type = eLIGHT_DIRECTIONAL;
    FELight.colour = bVector3(0.0f, 0.0f, 0.0f);
    FELight.influence = LIGHT_STADIUMBODIES;
    FELight.direction = bVector3(0.0f, 0.0f, -1.0f);

    for (bVector3& a : StadiumAmbient)
        a = bVector3(110.0f, 110.0f, 110.0f);
    FEAmbient = bVector3(110.0f, 110.0f, 110.0f);

    FELightHandle = StadiumLightHandle = GoalLightHandle = PeriodLight0Handle = PeriodLight1Handle = -1;
    oldNet0State = oldNet1State = prePause_Net0State = prePause_Net1State = 0;

    // Both lists are emptied before the pool is linked again, because adding a record that is
    // still in a list would corrupt the links.
    while (!activeMovingLights.IsEmpty())
        activeMovingLights.RemoveHead();
    while (!unusedMovingLights.IsEmpty())
        unusedMovingLights.RemoveHead();
    for (MovingLight& m : movinglightList) {
        // No light has handle -1, so a record put to use without a real handle goes straight back
        // to the unused list at the next update.
        m.handle = -1;
        m.pPlayer = nullptr;
        m.pPuck = nullptr;
        unusedMovingLights.AddTail(&m);
    }
}

int tLightManager::StaticEventHandler(tEvent* event)
{
    return pLightManager != nullptr ? pLightManager->EventHandler(event) : 0;
}

void tLightManager::GoalLightsOff()
{
    GoalLightHandle = gLights.RemoveLight(GoalLightHandle);
    SetNetStates(0);
    // With the remembered states at 0, a replay net still showing 1 or 2 counts as a change on the
    // next replay update and its lights are requested again.
    oldNet0State = oldNet1State = 0;
}

void tLightManager::PeriodLightsOff()
{
    PeriodLight0Handle = gLights.RemoveLight(PeriodLight0Handle);
    PeriodLight1Handle = gLights.RemoveLight(PeriodLight1Handle);
    SetNetStates(0);
    oldNet0State = oldNet1State = 0;
}

// Lights both ends and marks both nets with 2. The old pair is removed first, as overwriting the
// handles would leave two lights in gLights that could no longer be removed singly.
void tLightManager::PeriodLightsOn()
{
    gLights.RemoveLight(PeriodLight0Handle);
    gLights.RemoveLight(PeriodLight1Handle);
    PeriodLight0Handle = gLights.AddLight(&PeriodLight0);
    PeriodLight1Handle = gLights.AddLight(&PeriodLight1);
    SetNetStates(2);
}

// Lights the end the scoring side attacks; a non-zero team means the away side. The previous goal
// light goes first, so at most one is held, and it stays off if the side is unknown.
void tLightManager::GoalLightOn(int team)
{
    GoalLightHandle = gLights.RemoveLight(GoalLightHandle);
    tTeam* scorer = team != 0 ? pAway : pHome;
    // Without the side there is no telling which end it attacks.
    if (scorer == nullptr)
        return;
    tDrawableNet* net;
    // The light and the net must come from the same end, because resuming from a pause chooses the
    // light again from the net's state alone.
    if (scorer->m_nDirection == 1) {
        GoalLightHandle = gLights.AddLight(&GoalLight0);
        net = pPositiveNet;
    } else {
        GoalLightHandle = gLights.AddLight(&GoalLight1);
        net = pNegativeNet;
    }
    if (net != nullptr)
        net->uGoalLightState = 1;
}

int tLightManager::EventHandler(tEvent* event)
{
    if (event == nullptr)
        return 0;
    // The first event to arrive, whatever its type, sets the defaults, so the cases below can
    // count on filled light descriptions and a linked pool.
    if (initializeData) {
        InitDefaultLighting();
        initializeData = false;
    }
    switch (event->m_type) {
    case ET_NEW_STATE:
        // Applies only in a normal game with both teams and the puck present. Entering play or the
        // user pause leaves a lit goal or period light as it is.
        if (pPuck != nullptr && pHome != nullptr && pAway != nullptr && pTheGame != nullptr &&
            pTheGame->GetGameType() == GT_NORMAL && event->SubType != nTS_INGAME && event->SubType != nTS_USERPAUSE) {
            GoalLightsOff();
            PeriodLightsOff();
        }
        break;
    case ET_TURNOFF_GOAL_LIGHTS:
        GoalLightsOff();
        break;
    case ET_NORMAL_LIGHT:
    case ET_FACEOFFLINEUP:
    case ET_PERIOD_START:
        GoalLightsOff();
        PeriodLightsOff();
        break;
    case ET_LEAVE_ARENA:
        // WasJustInPause may still be set if the arena is left from the pause menu. With these at
        // 0, the next in-game update then switches the net lights off instead of relighting them
        // for a finished match.
        prePause_Net0State = prePause_Net1State = 0;
        gLights.SetAmbientLightMap(nullptr, nullptr, nullptr);
        GoalLightsOff();
        PeriodLightsOff();
        break;
    case ET_WHISTLE_BLOWN:
        if (event->SubType == FR_PERIOD_OVER || event->SubType == FR_GAME_OVER) {
            // Stored so that a replay of the period end can send out the same details.
            lastPeriodEndEvent = *event;
            PeriodLightsOn();
        }
        break;
    case ET_REPLAY_PERIOD_END:
        PeriodLightsOn();
        break;
    case ET_GOAL:
    case ET_SHOOTOUT_GOAL:
        lastGoalEvent = *event;
        GoalLightOn(event->Team);
        break;
    case ET_REPLAY_GOAL:
        GoalLightOn(event->Team);
        break;
    case ET_ANIMATIC_ENDED:
    case ET_ANIM_LIGHTS_ON:
        // Starts the fade that was prepared when the lights were dimmed. If they aren't dimmed
        // nothing happens, so a second event doesn't restart it.
        if (mDimLit) {
            mDimLit = false;
            DimmerStatus = 1;
        }
        break;
    case ET_ANIM_LIGHTS_OFF:
        mDimLit = true;
        // Dims at once, then loads the fade back to bright with its clock at 0. DimmerStatus stays
        // 0, so the fade waits for ET_ANIMATIC_ENDED or ET_ANIM_LIGHTS_ON.
        SetLightingEnvironment(&dimEnvironment);
        SetDimmerSwitch(&dimEnvironment, &brightEnvironment);
        DimmerStatus = 0;
        break;
    case ET_READY_TO_ROCK:
        // The bright set is read first. If there is no pregame record, the dim set falls back on
        // the same default record, by then already brightened, and the two come out alike.
        GetLightingEnvironment(&brightEnvironment, false);
        GetLightingEnvironment(&dimEnvironment, true);
        SetupGameLightsFromPyrodane();
        // The dimmed opening happens once per arena entry in a normal game; later ready events go
        // straight to bright.
        if (pTheGame != nullptr && pTheGame->GetGameType() == GT_NORMAL && JustEnteredArena) {
            mDimLit = true;
            JustEnteredArena = false;
            SetLightingEnvironment(&dimEnvironment);
            SetDimmerSwitch(&dimEnvironment, &brightEnvironment);
        } else {
            mDimLit = false;
            SetLightingEnvironment(&brightEnvironment);
        }
        DimmerStatus = 0;
        break;
    case ET_ENTER_ARENA:
        mGameControlsLighting = true;
        gLights.RemoveAllLights();
        gLights.SetAmbient(&StadiumAmbient[1], 1);
        gLights.SetAmbient(&StadiumAmbient[2], 2);
        gLights.SetAmbient(&StadiumAmbient[0], 0);
        gLights.SetAmbient(&StadiumAmbient[3], 3);
        StadiumLightHandle = gLights.RemoveLight(StadiumLightHandle);
        StadiumLightHandle = gLights.AddLight(&MainLight);
        JustEnteredArena = true;
        break;
    case ET_ENTER_FRONTEND:
        gLights.RemoveAllLights();
        gLights.SetAmbient(&FEAmbient, -1);
        gLights.SetAmbientLightMap(nullptr, nullptr, nullptr);
        FELightHandle = gLights.AddLight(&FELight);
        mGameControlsLighting = false;
        break;
    default:
        break;
    }
    return 0;
}

void tLightManager::GetLightingEnvironment(LightingEnvironment* environment, bool pregame)
{
    if (environment == nullptr)
        return;
    StadiumLights* record = nullptr;
    // The pregame names are tried first, then the search goes on as for normal play, so a data set
    // without pregame records still yields an environment.
    if (pregame) {
        record = FindStadiumLights("pregame_PS");
        if (record == nullptr)
            record = FindStadiumLights("pregame");
    }
    if (record == nullptr)
        record = FindStadiumLights("default_PS");
    if (record == nullptr) {
        record = FindStadiumLights("default");
        // Brightened in place, once per arena: the record is fresh from the
        // source for every light-map load, so each match starts alike.
        if (record != nullptr && NotScaledYet) {
            // Red gains slightly more than green and blue, which warms the rink. The built-in 110,
            // 110, 110 becomes 133, 128, 128, and the low byte is kept.
            const uint32_t w = record->RinkAmbient;
            record->RinkAmbient = Colour(Brightened(w >> 24, 1.21f), Brightened((w >> 16) & 0xFF, 1.17f),
                                         Brightened((w >> 8) & 0xFF, 1.17f)) |
                                  (w & 0xFF);
            NotScaledYet = false;
        }
    }
    // The other fields keep their earlier contents. SetLightingEnvironment ignores an environment
    // marked invalid, so the lights in place stay as they are.
    if (record == nullptr) {
        environment->Valid = false;
        return;
    }
    environment->Valid = true;
    // The index order is that of IndepLights: rink, bodies, heads, ice.
    environment->Ambient[0] = ColourOf(record->RinkAmbient);
    environment->Ambient[1] = ColourOf(record->PlayersAmbient);
    environment->Ambient[2] = ColourOf(record->HeadsAmbient);
    environment->Ambient[3] = ColourOf(record->IceAmbient);
    // Taken from the red channel after any brightening, with 128 as 1.0; a red of 133 gives about
    // 1.04.
    environment->AmbientScale = static_cast<float>(record->RinkAmbient >> 24) / 128.0f;

    // A colour word of 0 means the record has no such light; the fields in Main then keep their
    // earlier values.
    environment->UseMain = record->mainLight != 0;
    if (environment->UseMain) {
        IndepLight& l = environment->Main;
        l.colour = ColourOf(record->mainLight);
        l.type = record->mainType != 0 ? eLIGHT_DIRECTIONAL : eLIGHT_POINT;
        l.position = bVector3(record->mainPosX, record->mainPosY, record->mainPosZ);
        l.direction = bVector3(record->mainDirX, record->mainDirY, record->mainDirZ);
        // The names cross over here: the record's falloff is the outer radius, where the light
        // ends, and its hotspot is the radius of full intensity, which IndepLight calls fallOff.
        l.range = record->mainFalloff;
        l.fallOff = record->mainHotspot;
        l.influence = Influence(record->mainLightThis);
        l.flareType = static_cast<FlareType>(record->mainFlareType);
        l.castsShadows = record->mainCastShadow != 0 ? 1 : 0;
    }
    environment->UseSecond = record->secondLight != 0;
    if (environment->UseSecond) {
        IndepLight& l = environment->Second;
        l.colour = ColourOf(record->secondLight);
        l.type = record->secondType != 0 ? eLIGHT_DIRECTIONAL : eLIGHT_POINT;
        l.position = bVector3(record->secondPosX, record->secondPosY, record->secondPosZ);
        l.direction = bVector3(record->secondDirX, record->secondDirY, record->secondDirZ);
        l.range = record->secondFalloff;
        l.fallOff = record->secondHotspot;
        // No flare or shadow settings are taken from the record for the second light.
        l.influence = Influence(record->secondLightThis);
    }
}

// Rewrites the four net lights from the game record, returning null and leaving them unchanged
// when there is none. Their influence isn't set here, so InitDefaultLighting must have run first.
GameLights* tLightManager::SetupGameLightsFromPyrodane()
{
    GameLights* record = FindGameLights("default_PS");
    if (record == nullptr)
        record = FindGameLights("default");
    if (record == nullptr)
        return nullptr;
    auto set = [](IndepLight& l, uint32_t colour, float hotSpot, float fallOff, bVector3 pos, uint32_t flare,
                  bVector3 flarePos, float flareSize) {
        l.type = eLIGHT_POINT;
        l.colour = ColourOf(colour);
        l.fallOff = hotSpot;
        l.range = fallOff;
        l.position = pos;
        l.flareColour = ColourOf(flare);
        l.flarePos = flarePos;
        l.flareSize = flareSize;
        l.flareType = FT_LensFlare;
    };
    // The record describes the positive y end. The other end uses the same values with y negated
    // for both light and flare, so 17.4 becomes -17.4.
    const GameLights& r = *record;
    set(GoalLight0, r.goalLight, r.goalHotSpot, r.goalFallOff, bVector3(r.goalPosX, r.goalPosY, r.goalPosZ),
        r.goalFlare, bVector3(r.goalFlarePosX, r.goalFlarePosY, r.goalFlarePosZ), r.goalFlareSize);
    set(GoalLight1, r.goalLight, r.goalHotSpot, r.goalFallOff, bVector3(r.goalPosX, -r.goalPosY, r.goalPosZ),
        r.goalFlare, bVector3(r.goalFlarePosX, -r.goalFlarePosY, r.goalFlarePosZ), r.goalFlareSize);
    set(PeriodLight0, r.periodLight, r.periodHotSpot, r.periodFallOff,
        bVector3(r.periodPosX, r.periodPosY, r.periodPosZ), r.periodFlare,
        bVector3(r.periodFlarePosX, r.periodFlarePosY, r.periodFlarePosZ), r.periodFlareSize);
    set(PeriodLight1, r.periodLight, r.periodHotSpot, r.periodFallOff,
        bVector3(r.periodPosX, -r.periodPosY, r.periodPosZ), r.periodFlare,
        bVector3(r.periodFlarePosX, -r.periodFlarePosY, r.periodFlarePosZ), r.periodFlareSize);
    return record;
}

void tLightManager::SetLightingEnvironment(LightingEnvironment* environment)
{
    if (environment == nullptr || !environment->Valid)
        return;
    // Clears everything, including goal, period and moving lights, before loading the new set.
    // UpdateMovingLights later recycles the records whose handles no longer find a light.
    gLights.RemoveAllLights();
    gLights.SetAmbient(&environment->Ambient[1], 1);
    gLights.SetAmbient(&environment->Ambient[2], 2);
    gLights.SetAmbient(&environment->Ambient[0], 0);
    gLights.SetAmbient(&environment->Ambient[3], 3);
    gLights.useLightMapOnPlayers = environment->LightMapPlayers ? 1 : 0;
    if (environment->UseMain)
        StadiumLightHandle = gLights.AddLight(&environment->Main);
    // This handle isn't kept, so the second light goes away only when all lights are removed.
    if (environment->UseSecond)
        gLights.AddLight(&environment->Second);
}

// Records the start, end and difference of each fading value and rewinds the clock, without
// changing gLights. Both environments must be non-null.
void tLightManager::SetDimmerSwitch(LightingEnvironment* from, LightingEnvironment* to)
{
    currentTime = 0.0f;
    TotalTime = 0.5f;
    auto triple = [](bVector3& start, bVector3& end, bVector3& change, const bVector3& a, const bVector3& b) {
        start = a;
        end = b;
        change = b - a;
    };
    // The fade slots don't follow the ambient index: slots 0, 1, 2 and 3 hold ambients 1, 2, 0 and
    // 3. UpdateDimmerSwitch unpacks them in the same order, so change both together.
    triple(startAmb0, endAmb0, changeAmb0, from->Ambient[1], to->Ambient[1]);
    triple(startAmb1, endAmb1, changeAmb1, from->Ambient[2], to->Ambient[2]);
    triple(startAmb2, endAmb2, changeAmb2, from->Ambient[0], to->Ambient[0]);
    triple(startAmb3, endAmb3, changeAmb3, from->Ambient[3], to->Ambient[3]);
    triple(startMain, endMain, changeMain, from->Main.colour, to->Main.colour);
    triple(startSecond, endSecond, changeSecond, from->Second.colour, to->Second.colour);
    startScale = from->AmbientScale;
    endScale = to->AmbientScale;
    changeScale = endScale - startScale;
}

void tLightManager::UpdateDimmerSwitch(float dt)
{
    currentTime += dt;
    // Positions, types, targets and the use of each light come from the dim set throughout the
    // fade; only colours and the scale are blended. A light present only in the bright set
    // therefore appears when the fade ends.
    LightingEnvironment working = dimEnvironment;
    if (currentTime < 0.0f) {
        if (LastSetting != 1) {
            LastSetting = 1;
            SetLightingEnvironment(&working);
        }
        return;
    }
    if (currentTime <= TotalTime) {
        LastSetting = 3;
        // Runs from 0 to 1 over TotalTime. With the built-in sets, at 0.25 of 0.5 t is 0.5, so the
        // rink's red is 60 + 73 * 0.5 = 96.5 on its way to 133.
        const float t = currentTime / TotalTime;
        auto lerp = [t](const bVector3& start, const bVector3& change) {
            return bVector3(start.x + change.x * t, start.y + change.y * t, start.z + change.z * t);
        };
        working.Ambient[1] = lerp(startAmb0, changeAmb0);
        working.Ambient[2] = lerp(startAmb1, changeAmb1);
        working.Ambient[0] = lerp(startAmb2, changeAmb2);
        working.Ambient[3] = lerp(startAmb3, changeAmb3);
        working.Main.colour = lerp(startMain, changeMain);
        working.Second.colour = lerp(startSecond, changeSecond);
        working.AmbientScale = startScale + changeScale * t;
        SetLightingEnvironment(&working);
        return;
    }
    if (LastSetting != 2) {
        LastSetting = 2;
        LightingEnvironment bright = brightEnvironment;
        SetLightingEnvironment(&bright);
    }
    // Stops UpdateTask from calling this until another event starts a fade.
    DimmerStatus = 0;
}

void tLightManager::UpdateTask(tTask*, float, float dt)
{
    if (pLightManager == nullptr)
        return;
    // The fade runs last because it empties gLights and loads it afresh on each step.
    pLightManager->UpdateNetLightsState();
    pLightManager->UpdateMovingLights();
    if (DimmerStatus == 1)
        pLightManager->UpdateDimmerSwitch(dt);
}

void tLightManager::DrawTask(tTask*, float, float)
{
    gLights.SetupStadiumLighting(false);
}

void tLightManager::UpdateNetLightsState()
{
    const int state = TaskState();
    // WasJustInPause makes this run once on entering the pause. It stays set through other states
    // until play resumes, so the saved values aren't overwritten meanwhile.
    if (state == nTS_USERPAUSE && !WasJustInPause) {
        WasJustInPause = true;
        if (pPositiveNet != nullptr && pNegativeNet != nullptr) {
            prePause_Net0State = pPositiveNet->uGoalLightState;
            prePause_Net1State = pNegativeNet->uGoalLightState;
        }
    } else if (state == nTS_INGAME && WasJustInPause) {
        WasJustInPause = false;
        // Period lights win over a goal light. The goal branches remove before adding, so a light
        // that survived the pause isn't doubled, and they leave the net states as they are.
        if (prePause_Net0State == 2 || prePause_Net1State == 2) {
            PeriodLightsOn();
        } else if (prePause_Net0State == 1) {
            GoalLightHandle = gLights.RemoveLight(GoalLightHandle);
            GoalLightHandle = gLights.AddLight(&GoalLight0);
        } else if (prePause_Net1State == 1) {
            GoalLightHandle = gLights.RemoveLight(GoalLightHandle);
            GoalLightHandle = gLights.AddLight(&GoalLight1);
        } else {
            GoalLightsOff();
            PeriodLightsOff();
        }
    }
    if (tReplayInterface::bInReplay)
        UpdateReplayNetLights(ReplayNet(0), ReplayNet(1));
}

// Compares the replay nets with the states last seen and sends one event per change, rather than
// one per frame. The event handler then does the actual switching.
void tLightManager::UpdateReplayNetLights(tDrawableNet* net0, tDrawableNet* net1)
{
    if (net0 == nullptr || net1 == nullptr)
        return;
    const unsigned s0 = net0->uGoalLightState, s1 = net1->uGoalLightState;
    if (s0 == oldNet0State && s1 == oldNet1State)
        return;
    oldNet0State = s0;
    oldNet1State = s1;
    if (pEventManager == nullptr)
        return;
    tEventType type = ET_NORMAL_LIGHT;
    const tEvent* from = &lastGoalEvent;
    // State 1 on either net asks for the goal light, using the stored goal's team to find the end;
    // state 2 asks for the period lights. Anything else returns to normal lighting.
    if (s0 == 1 || s1 == 1) {
        type = ET_REPLAY_GOAL;
    } else if (s0 == 2 || s1 == 2) {
        type = ET_REPLAY_PERIOD_END;
        from = &lastPeriodEndEvent;
    }
    tEvent* event = pEventManager->MakeEvent(type);
    if (event != nullptr)
        CopyEventFields(event, *from);
}

void tLightManager::UpdateMovingLights()
{
    MovingLight* m = activeMovingLights.GetFirst();
    while (m != nullptr) {
        // Read before the record can be moved to the other list, which would change its links.
        MovingLight* next = activeMovingLights.GetNextOf(m);
        // A record is retired when its light has gone from gLights or it has nothing to follow. If
        // both a player and a puck are set, the player is followed.
        if (gLights.GetLight(m->handle) == nullptr || (m->pPlayer == nullptr && m->pPuck == nullptr)) {
            m->Remove();
            unusedMovingLights.AddTail(m);
        } else if (m->pPlayer != nullptr) {
            // The replay figures are not kept apart from the players yet, so
            // a replay follows the player himself.
            bVector3 at = m->pPlayer->GetJointCentre(eBJI_Spine);
            at.z += 1.0f;
            gLights.MoveLight(m->handle, &at);
        } else {
            // The puck's position is the translation row of its world matrix; the light sits 0.1 m
            // above it.
            bVector3 at(m->pPuck->WorldMatrix.m41, m->pPuck->WorldMatrix.m42, m->pPuck->WorldMatrix.m43 + 0.1f);
            gLights.MoveLight(m->handle, &at);
        }
        m = next;
    }
}

void tLightManager::LoadAmbientLightMap(unsigned int arenaIndex)
{
    std::snprintf(currentLightMapName, sizeof currentLightMapName, "%s", GeometryName(arenaIndex));
    // The 40-character limit keeps the path whole: 16 characters of folders, 40 of name, 4 of
    // extension and the terminator make 61 of the 64 bytes.
    std::snprintf(currentLightMap, sizeof currentLightMap, "stadii\\lightmap\\%.40s.ps2", currentLightMapName);
    theInventory.LoadFile(currentLightMap, "lightmaps", 64);
    // The effects data comes afresh with every arena, so the "default" set
    // is brightened from its authored values each match.
    ReloadLightingData();
    NotScaledYet = true;
    LightMapFileLoadSuccess();
}

// Hands the map to gLights once its texture can be found by name. Without the texture it returns
// early and gLights keeps its current map setting.
void tLightManager::LightMapFileLoadSuccess()
{
    if (tEffectsGetTexture(currentLightMapName) == nullptr)
        return;
    // The box used when the arena lacks either trigger: 82 m by 102 m, slightly off centre.
    bVector3 minimum(-40.0f, -52.0f, 0.0f), maximum(42.0f, 50.0f, 100.0f);
    bVector3 a, b;
    if (FindLightMapBox(currentLightMapName, &a, &b)) {
        // The triggers may mark any two opposite corners. From (42, -52) and (-40, 50), sorting
        // each axis gives a minimum of (-40, -52) and a maximum of (42, 50).
        minimum = bVector3(std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmin(a.z, b.z));
        maximum = bVector3(std::fmax(a.x, b.x), std::fmax(a.y, b.y), std::fmax(a.z, b.z));
    }
    gLights.SetAmbientLightMap(currentLightMapName, &minimum, &maximum);
}

// Flushes what LoadAmbientLightMap loaded under the same tag. It doesn't take the map off gLights;
// leaving the arena and entering the front end do that.
void tLightManager::DumpInventory()
{
    theInventory.FlushInventory("lightmaps");
}

// Takes a world point into the matrix's own space by subtracting the translation and projecting
// onto the three axis rows. This undoes the matrix only if the rows are perpendicular and of unit
// length. For a plain shift of (10, 0, 0), the point (12, 3, 0) becomes (2, 3, 0). The optional
// offset is subtracted in local space.
void tLightManager::Localize(bVector3& out, bVector3& point, bMatrix4x4& m, bVector3* offset)
{
    const float x = point.x - m.m41;
    const float y = point.y - m.m42;
    const float z = point.z - m.m43;
    out = bVector3(x * m.m11 + y * m.m12 + z * m.m13, x * m.m21 + y * m.m22 + z * m.m23,
                   x * m.m31 + y * m.m32 + z * m.m33);
    if (offset != nullptr)
        out = out - *offset;
}

// Like Localize but without the translation, since a direction has no position. The result is
// complete before it is assigned, so out and n may be the same vector.
void tLightManager::LocalizeNormal(bVector3& out, bVector3& n, bMatrix4x4& m)
{
    out = bVector3(n.x * m.m11 + n.y * m.m12 + n.z * m.m13, n.x * m.m21 + n.y * m.m22 + n.z * m.m23,
                   n.x * m.m31 + n.y * m.m32 + n.z * m.m33);
}

void tLightManager::vScaleTo(bVector3& v, float length)
{
    const float n = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // A zero vector has no direction to keep and would divide by zero, so it becomes straight up
    // with length 1, whatever length was asked for.
    if (n == 0.0f) {
        v = bVector3(0.0f, 0.0f, 1.0f);
        return;
    }
    // For (3, 0, 4) and a length of 10, n is 5 and k is 2, giving (6, 0, 8).
    const float k = length / n;
    v = bVector3(v.x * k, v.y * k, v.z * k);
}
