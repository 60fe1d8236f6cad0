/*
 * Drives the options menus: each row is known by an id, an index into kValueNames, that ties a
 * screen object to a field of the game settings. Opening a menu builds widgets for the rows its
 * package contains, and later messages step a widget and pass its value to OnSetOptionData, which
 * stores it and passes it on to sound, camera or rule globals. Edits land directly in the live
 * settings, so cancelling copies back the backup taken on opening. A game type is different: it
 * waits in g_GameTypeSelectionTobeAccepted until the message overlay is answered. Changes reach
 * UpdateMenuItems through g_bIsGameTypeChanged.
 */
#include "Global/src/fe/overlays/PKGameOptions.h"

#include <cstring>
#include <initializer_list>

#include "Global/src/FEng/FEHash.h"
#include "Global/src/FEng/FEObject.h"
#include "Global/src/FEng/FEPackage.h"
#include "Global/src/FEng/FEString.h"
#include "Global/src/FEng/FEngine.h"
#include "Global/src/ai/Game.h"
#include "Global/src/ai/Team.h"
#include "Global/src/camera/BaseCameraController.h"
#include "Global/src/camera/CameraManager.h"
#include "Global/src/db/DBFEHelpers.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/fe/FEStrings.h"
#include "Global/src/fe/PKManager.h"
#include "Global/src/fe/overlay/PKSaveSettings.h"
#include "Global/src/fe/overlays/OLHud.h"
#include "Global/src/fe/overlays/PKPauseMenuNew.h"
#include "Global/src/fe/overlays/PKStatsSupport.h"
#include "Global/src/sound/MusicManager.h"
#include "Global/src/sound/SFXManager.h"
#include "bWare/inc/bPrintf.h"
#include "bWare/inc/bStrings.h"
#include "psx2/src/dunmarnet/NetPadManager.h"

// Set by any option change except the skill level, not just by a new game type. UpdateMenuItems in
// the game options menu clears it after initializing the option list again, and while it is set a
// confirmed game type is not applied.
uint8_t g_bIsGameTypeChanged = 0;
// The game type picked but not yet confirmed, or -1 for none once a menu has been constructed. It
// is signed so that -1 stays distinct from 0, which is the default game type.
int8_t g_GameTypeSelectionTobeAccepted = 0;
// Set while the question about switching the game type is up. It stops ChangeGameType from raising
// the question twice and lets the overlay's pad messages count as answers to it.
uint8_t g_bWarningOverlayDisplayed = 0;

namespace {

// The position in this list is the option id used by every switch and table below, so an entry
// inserted in the middle would shift the meaning of all later ids. The strings are also the object
// names looked up in the menu packages.
const char* const kValueNames[NUM_GAME_OPTIONS] = {
    "game_speed_value", "skill_level_value", "gametype_value", "penalties_value", "fighting_options_value",
    "tie_breaker_value", "mercy_rule_value", "camtype_value", "camzoom_value", "scoreovl_value",
    "turbometers_value", "shotspeed_value", "indicators_value", "hotspot_value", "musicvol_value",
    "sfxvol_value", "crowdvol_value", "broadcastvol_value", "rink_announcervol_value", "broadcastset_value",
    "musicset_value", "puckoutofplay_value", "bulldozerpuck_value", "passinterception_value",
    "postwhistletime_value", "passing_speed_value", "passing_accuracy_value", "puck_collisions_value",
    "puck_retention_value", "shot_accuracy_value", "shot_speed_value", "catchup_value", "stickcheck_value",
    "bodycheck_value", "deke_value", "guardpuck_value", "goaliefatigue_value", "possessionbonus_value",
    "shotbonus_value", "attributebonus_value", "onetimerbonus_value", "openshotbonus_value",
    "hotspotbonus_value", "breakawaybonus_value", "plshooting_value", "plchecking_value", "plpassing_value",
    "plspeed_value", "fightdiff_value", "fightlength_value", "maxfights_value", "playerhead_value",
    "teamhead_value", "pucksize_value", "puckshadow_value", "puckeffect_value", "puckglow_value",
    "showcrowd_value", "onfire_effect_value", "rules_value", "auto_aiming_value", "line_changes_value",
    "period_length_value", "clock_type_value", "referee_type_value",
};

}  // namespace

// Hashes of kValueNames in the same order. Step compares an object's NameHash with them to turn a
// screen object back into an id.
unsigned OPTION_IDS[NUM_GAME_OPTIONS];

namespace {

// Its constructor fills OPTION_IDS during static initialization. kValueNames is constant data and
// therefore ready by then, but a static initializer in another source file could still see zeros
// in OPTION_IDS.
struct tOptionIdsInit {
    tOptionIdsInit()
    {
        for (int id = 0; id < NUM_GAME_OPTIONS; ++id)
            OPTION_IDS[id] = FEHashUpper(kValueNames[id]);
    }
} sOptionIdsInit;

enum eKind { eSELECTOR, eBOOLEAN, eCOUNTER, eSLIDER };

// A float tuning value shown x100 or an int one, with its slider's range
// from the tuning tables.
struct tAdvancedField {
    // One row of kAdvanced. Exactly one of the two member pointers is set, and asFloat being
    // non-null is what decides how the value is converted.
    int id;
    float tAdvancedSettings::*asFloat;
    int32_t tAdvancedSettings::*asInt;
};

// Covers ids 21 to 58 without a gap. The id makes the pairing, not the field's name: id 30,
// shot_speed_value, works on hittingPower, and id 42, hotspotbonus_value, on g_rebounds.
const tAdvancedField kAdvanced[] = {
    {21, nullptr, &tAdvancedSettings::puckOutOfPlay},
    {22, nullptr, &tAdvancedSettings::bulldozerPuck},
    {23, &tAdvancedSettings::passInterceptions, nullptr},
    {24, &tAdvancedSettings::afterWhistleTime, nullptr},
    {25, &tAdvancedSettings::turboSpeed, nullptr},
    {26, &tAdvancedSettings::passAccuracy, nullptr},
    {27, &tAdvancedSettings::puckCollisions, nullptr},
    {28, &tAdvancedSettings::puckRetention, nullptr},
    {29, &tAdvancedSettings::shotAccuracy, nullptr},
    {30, &tAdvancedSettings::hittingPower, nullptr},
    {31, nullptr, &tAdvancedSettings::catchUpLogic},
    {32, &tAdvancedSettings::pokeCheckFrequency, nullptr},
    {33, &tAdvancedSettings::hittingFrequency, nullptr},
    {34, &tAdvancedSettings::dekeFrequency, nullptr},
    {35, &tAdvancedSettings::guardPuckFrequency, nullptr},
    {36, &tAdvancedSettings::g_fatigue, nullptr},
    {37, &tAdvancedSettings::g_fatigueBonusTime, nullptr},
    {38, &tAdvancedSettings::g_fatigueBonusShots, nullptr},
    {39, &tAdvancedSettings::g_fatigueBonusAttribute, nullptr},
    {40, &tAdvancedSettings::g_fatigueBonusOneTimer, nullptr},
    {41, &tAdvancedSettings::openShotBonus, nullptr},
    {42, &tAdvancedSettings::g_rebounds, nullptr},
    {43, &tAdvancedSettings::breakAwayBonus, nullptr},
    {44, nullptr, &tAdvancedSettings::shooting},
    {45, nullptr, &tAdvancedSettings::checking},
    {46, nullptr, &tAdvancedSettings::passing},
    {47, nullptr, &tAdvancedSettings::skating},
    {48, nullptr, &tAdvancedSettings::fightingDifficulty},
    {49, nullptr, &tAdvancedSettings::fightLength},
    {50, nullptr, &tAdvancedSettings::maxFightsPerGame},
    {51, nullptr, &tAdvancedSettings::bigHeadPlayer},
    {52, nullptr, &tAdvancedSettings::bigHeadTeam},
    {53, nullptr, &tAdvancedSettings::puckSize},
    {54, nullptr, &tAdvancedSettings::puckShadow},
    {55, nullptr, &tAdvancedSettings::puckEffect},
    {56, nullptr, &tAdvancedSettings::puckGlow},
    {57, nullptr, &tAdvancedSettings::crowd},
    {58, nullptr, &tAdvancedSettings::onFireEffect},
};

// Null means the id is no tuning value. The getter, the setter and CreateOption all use that
// answer to choose between the tuning path and the plain one.
const tAdvancedField* AdvancedField(int id)
{
    for (const tAdvancedField& f : kAdvanced)
        if (f.id == id)
            return &f;
    return nullptr;
}

// Float settings travel x100, truncated.
int ToOption(float v)
{
    // The cast cuts toward zero, so digits past the second decimal are lost: 0.75 becomes 75 and
    // returns as 0.75, while 0.125 becomes 12 and would be stored back as 0.12.
    return static_cast<int>(v * 100.0f);
}

// Reads the same field from whichever table is passed: the current settings, the minimum, the
// maximum or the step table. A slider's value and its limits therefore share one unit.
int TableValue(const tAdvancedSettings& table, const tAdvancedField& f)
{
    return f.asFloat != nullptr ? ToOption(table.*f.asFloat) : table.*f.asInt;
}

// Aggregate initialization sets unnamed labels to null, so a list shorter than 21 ends in a null
// entry. The longest list, the 20 period lengths, still has room for that end mark.
struct tOptionDef {
    eKind kind;
    const char* object;  // the text object or the slider's image
    const char* labels[21];
    int min, max, step;  // sliders off the tables carry their own range
};

const char* const kPeriodLabels[] = {"1 Minute",   "2 Minutes",  "3 Minutes",  "4 Minutes",  "5 Minutes",
                                     "6 Minutes",  "7 Minutes",  "8 Minutes",  "9 Minutes",  "10 Minutes",
                                     "11 Minutes", "12 Minutes", "13 Minutes", "14 Minutes", "15 Minutes",
                                     "16 Minutes", "17 Minutes", "18 Minutes", "19 Minutes", "20 Minutes",
                                     nullptr};

// The widget of every id; sliders of ids with a tuning field take their
// range from the tables.
tOptionDef Definition(int id)
{
    // For ids in kAdvanced the min and max of 0 are placeholders that CreateOption overwrites. A
    // step of 0 is replaced as well, but a non-zero one stays: 10 on a float field moves it by
    // 0.10. Ids 61 and 62 have no labels here because CreateOption supplies them.
    switch (id) {
    case 0: return {eSLIDER, "imgGameSpeed", {}, 0, 20, 1};
    case 1: return {eSELECTOR, "txtSkillLevel", {str_ROOKIE, str_PRO, str_ALL_STAR, str_LEGEND}, 0, 0, 0};
    case 2: return {eSELECTOR, "txtGameType", {str_DEFAULT, str_ARCADE, str_SIMULATION, str_CUSTOM}, 0, 0, 0};
    case 3: return {eBOOLEAN, "txtPenalties", {str_OFF, str_ON}, 0, 0, 0};
    case 4: return {eBOOLEAN, "txtFighting", {str_OFF, str_ON}, 0, 0, 0};
    case 5: return {eSELECTOR, "txtTieBreaker", {str_SUDDEN_DEATH, str_SHOOTOUT, str_CHOOSE_IN_GAME}, 0, 0, 0};
    case 6: return {eCOUNTER, "txtMercyRule", {str_OFF}, 0, 11, 0};
    case 7: return {eSELECTOR, "camtype_text", {str_CAMERA_ICE, str_CAMERA_SIDE, str_CAMERA_OVERHEAD}, 0, 0, 0};
    case 8: return {eSLIDER, "camzoom_slider", {}, 0, 4, 1};
    case 9: return {eBOOLEAN, "scoreovl_text", {str_OFF, str_ON}, 0, 0, 0};
    case 10: return {eBOOLEAN, "turbometers_text", {str_HIDE, str_SHOW}, 0, 0, 0};
    case 11: return {eBOOLEAN, "shotspeed_text", {str_HIDE, str_SHOW}, 0, 0, 0};
    case 12:
        return {eSELECTOR,
                "indicators_text",
                {str_PLAYER_INDICATOR_NONE, str_PLAYER_INDICATOR_NAME, str_PLAYER_INDICATOR_NUMBER,
                 str_PLAYER_INDICATOR_USER},
                0, 0, 0};
    case 13: return {eBOOLEAN, "hotspot_text", {str_HIDE, str_SHOW}, 0, 0, 0};
    case 14: return {eSLIDER, "musicvol_slider", {}, 0, 20, 1};
    case 15: return {eSLIDER, "sfxvol_slider", {}, 0, 20, 1};
    case 16: return {eSLIDER, "crowdvol_slider", {}, 0, 20, 1};
    case 17: return {eSLIDER, "broadcastvol_slider", {}, 0, 20, 1};
    case 18: return {eSLIDER, "announcervol_slider", {}, 0, 20, 1};
    case 19: return {eBOOLEAN, "broadcastset_text", {str_OFF, str_ON}, 0, 0, 0};
    case 20: return {eSELECTOR, "musicset_text", {str_MUSIC_NORMAL, str_MUSIC_SOUNDTRACK}, 0, 0, 0};
    case 21: return {eBOOLEAN, "puckoutofplay_text", {str_OFF, str_ON}, 0, 0, 0};
    case 22: return {eBOOLEAN, "bulldozerpuck_text", {str_OFF, str_ON}, 0, 0, 0};
    case 23: return {eSLIDER, "pass_int_slider", {}, 0, 0, 10};
    case 24: return {eSLIDER, "postwhistle_slider", {}, 0, 0, 0};
    case 25: return {eSLIDER, "pass_speed_slider", {}, 0, 0, 10};
    case 26: return {eSLIDER, "pass_accuracy_slider", {}, 0, 0, 10};
    case 27: return {eSLIDER, "puck_collisions_slider", {}, 0, 0, 25};
    case 28: return {eSLIDER, "puck_retention_slider", {}, 0, 0, 10};
    case 29: return {eSLIDER, "shot_accuracy_slider", {}, 0, 0, 40};
    case 30: return {eSLIDER, "shot_speed_slider", {}, 0, 0, 10};
    case 31: return {eBOOLEAN, "catchup_text", {str_OFF, str_ON}, 0, 0, 0};
    case 32: return {eSLIDER, "stickcheck_slider", {}, 0, 0, 0};
    case 33: return {eSLIDER, "bodycheck_slider", {}, 0, 0, 0};
    case 34: return {eSLIDER, "deke_slider", {}, 0, 0, 0};
    case 35: return {eSLIDER, "guardpuck_slider", {}, 0, 0, 0};
    case 36: return {eSLIDER, "gfatigue_slider", {}, 0, 0, 0};
    case 37: return {eSLIDER, "gpossbonus_slider", {}, 0, 0, 0};
    case 38: return {eSLIDER, "gshotbonus_slider", {}, 0, 0, 0};
    case 39: return {eSLIDER, "gattrbonus_slider", {}, 0, 0, 0};
    case 40: return {eSLIDER, "gonetimer_slider", {}, 0, 0, 0};
    case 41: return {eSLIDER, "gopenshot_slider", {}, 0, 0, 0};
    case 42: return {eSLIDER, "ghotspot_slider", {}, 0, 0, 0};
    case 43: return {eSLIDER, "gbreakaway_slider", {}, 0, 0, 0};
    case 44: return {eSLIDER, "plshooting_slider", {}, 0, 0, 0};
    case 45: return {eSLIDER, "plchecking_slider", {}, 0, 0, 0};
    case 46: return {eSLIDER, "plpassing_slider", {}, 0, 0, 0};
    case 47: return {eSLIDER, "plspeed_slider", {}, 0, 0, 0};
    case 48: return {eSLIDER, "fightdiff_slider", {}, 0, 0, 0};
    case 49: return {eSLIDER, "fightlength_slider", {}, 0, 0, 0};
    case 50: return {eSLIDER, "maxfights_slider", {}, 0, 0, 0};
    case 51: return {eSELECTOR, "playerhead_text", {str_NORMAL, str_BIGHEAD, str_HUGEHEAD}, 0, 0, 0};
    case 52: return {eSELECTOR, "teamhead_text", {str_NORMAL, str_BIGHEAD, str_HUGEHEAD}, 0, 0, 0};
    case 53: return {eSLIDER, "pucksize_slider", {}, 0, 0, 0};
    case 54: return {eBOOLEAN, "puckshadow_text", {str_OFF, str_ON}, 0, 0, 0};
    case 55: return {eSELECTOR, "puckeffect_text", {str_OFF, str_PUCKSTREAK, str_PUCKTRAIL, str_PUCKBLUR}, 0, 0, 0};
    case 56:
        return {eSELECTOR, "puckglow_text", {str_OFF, str_GREEN, str_YELLOW, str_RED, str_BLUE}, 0, 0, 0};
    case 57: return {eBOOLEAN, "showcrowd_text", {str_OFF, str_ON}, 0, 0, 0};
    case 58: return {eBOOLEAN, "onFireEffect_text", {str_OFF, str_ON}, 0, 0, 0};
    case 59:
        return {eSELECTOR, "txtRules", {str_RULES1, str_RULES2, str_RULES3, str_RULES4, str_RULES5, str_RULES6},
                0, 0, 0};
    case 60: return {eBOOLEAN, "txtAutoAim", {str_OFF, str_ON}, 0, 0, 0};
    case 61: return {eSELECTOR, "txtLineChangeRule", {}, 0, 0, 0};
    case 62: return {eSELECTOR, "txperiod_lengthRule", {}, 0, 0, 0};
    case 63: return {eSELECTOR, "txtclock_typeRule", {"Real Time", "Accel. Time"}, 0, 0, 0};
    case 64: return {eSELECTOR, "txtref_typeRule", {"Lenient", "Average", "Strict"}, 0, 0, 0};
    default: return {eSELECTOR, nullptr, {}, 0, 0, 0};
    }
}

// Null while there is no game database, so callers test the result before using it.
tGameSettings* Settings()
{
    cDBGame* db = cDBGame::mDBGameInstance;
    return db != nullptr ? db->GetGameSettings() : nullptr;
}

bool InGame()
{
    // Tests one bit, so other context bits may be set beside it.
    return pFEManager != nullptr && (pFEManager->mContext & eFE_IN_GAME) != 0;
}

bool InArea(eFE_AREAS area)
{
    return pFEManager != nullptr && pFEManager->mFEArea == area;
}

// The side of the pad that paused, eNO_SIDES when nobody did.
int PausingSide()
{
    // Indices of 8 and above mean that no pad paused. They are turned away here before they can
    // index mPadSides.
    if (g_iPausedPadIndex >= 8)
        return eNO_SIDES;
    return cPKPauseMenuNew::mPadSides[g_iPausedPadIndex];
}

bool PausedByNobody()
{
    return g_iPausedPadIndex >= 8;
}

void PostVolume(int channel, bool withSubType2, int subType2, float intensity)
{
    if (pEventManager == nullptr)
        return;
    tEvent* e = pEventManager->MakeEvent(ET_SET_VOLUME);
    if (e == nullptr)
        return;
    // Without withSubType2 the event keeps the SubType2 that MakeEvent gave it, which lets a
    // caller leave out the sub-channel instead of sending a 0 that could be taken for one.
    e->SubType = channel;
    if (withSubType2)
        e->SubType2 = subType2;
    e->Intensity = intensity;
}

void PostCameraZoom(int zoom)
{
    if (pEventManager == nullptr)
        return;
    if (tEvent* e = pEventManager->MakeEvent(ET_CAMERA_ZOOM))
        e->SubType = zoom;
}

void SelectCamera(int camera)
{
    // The camera row offers choices 0 to 2, which all use the gameplay controller. Only the value
    // 3 selects the debug one.
    tCameraManager::FESelectController(camera == 3 ? eCT_DEBUG : eCT_GAMEPLAY, camera, -1);
}

// An object of a loaded package, never one of the same name elsewhere.
FEObject* InPackage(const char* package, const char* name)
{
    // A missing manager, package, object or name gives null, so callers need a single test on the
    // result.
    cPKManager* pk = cPKManager::mpPKManagerInstance;
    FEPackage* fe = pk != nullptr && package != nullptr ? pk->FindFEPackage(package) : nullptr;
    return fe != nullptr && name != nullptr ? fe->FindObjectByName(name) : nullptr;
}

// A button made unselectable, or selectable again with its authored look.
void SetSelectable(FEObject* obj, bool selectable, const char* disabledScript, const char* enabledScript)
{
    if (obj == nullptr)
        return;
    if (selectable) {
        // Enabling assigns the flags outright and drops any others the object had, while disabling
        // adds one bit and keeps the rest. Use the single-bit form, as the cheats menu does, where
        // other flags must survive.
        obj->Flags = FE_OBJ_FLAG_BUTTON;
        obj->SetScript(FEHashUpper(enabledScript));
    } else {
        obj->Flags |= FE_OBJ_FLAG_BUTTON_DISABLED;
        obj->SetScript(FEHashUpper(disabledScript));
    }
}

void SetSelectableIn(const char* package, const char* object, bool selectable)
{
    // The button may belong to a menu other than the one being used. If that menu isn't loaded
    // nothing happens here, and its constructor sets the button from the settings instead.
    cPKManager* pk = cPKManager::mpPKManagerInstance;
    if (pk == nullptr || pk->FindFEPackage(package) == nullptr)
        return;
    SetSelectable(InPackage(package, object), selectable, "unselectable", "Init");
}

void Queue(const char* message)
{
    // Sent with no object and no package. The message is dropped when there is no engine.
    if (FEngine* engine = statsui::Engine())
        engine->QueueMessage(FEHashUpper(message), nullptr, nullptr, nullptr, 0);
}

void Disable(const char* package, const char* object, const char* script)
{
    FEObject* obj = InPackage(package, object);
    if (obj == nullptr)
        return;
    // A null script leaves the look alone. Callers that pass null queue a matching message for the
    // package instead.
    obj->Flags |= FE_OBJ_FLAG_BUTTON_DISABLED;
    if (script != nullptr)
        obj->SetScript(FEHashUpper(script));
}

void NormalMusicOutsideMatch()
{
    cKrexMusicManager* music = g_pMusicManager;
    if (music == nullptr)
        return;
    // The mode changes in a match too. Only the front-end stream is held back there.
    music->SetMusicMode(eMM_NORMAL);
    if (!InGame())
        music->PlayFrontEndStream();
}

void StopAllMusic()
{
    if (cKrexMusicManager* music = g_pMusicManager) {
        music->StopMusic();
        music->StopSoundtrack();
    }
}

void ApplyRuleSwitches(const tGameSettings& s)
{
    // The globals are separate from the settings, so this must run after any change to the three
    // fields, including one made by cancelling or by a new game type. Only the exact value 1 turns
    // a rule on.
    g_nOffsides = s.offsides == 1 ? 1 : 0;
    g_nIcing = s.icing == 1 ? 1 : 0;
    g_nTwoLinePass = s.twoLinesPass == 1 ? 1 : 0;
}

// Zero stops the soundtrack and returns to normal music. Any other value starts the next tune that
// is switched on. When no tune is on, the mode falls back to normal but the setting keeps its
// value, and that mismatch is what ForceSelectSoundtrack looks for.
void SetMusicSetting(tGameSettings* s, int value)
{
    s->musicSetting = static_cast<uint8_t>(value);
    cKrexMusicManager* music = g_pMusicManager;
    if (value == 0) {
        StopAllMusic();
        NormalMusicOutsideMatch();
    } else if (music != nullptr) {
        const unsigned tune = music->FE_GetNextTuneOn(0);
        if (music->FE_GetTuneOn(0, tune)) {
            music->FE_Start(0, tune);
            music->SetMusicMode(eMM_SOUNDTRACK);
        } else {
            StopAllMusic();
            music->SetMusicMode(eMM_NORMAL);
        }
    }
    cPKManager* pk = cPKManager::mpPKManagerInstance;
    // From here on only the soundtrack row of the sound menu is adjusted, so the setting works
    // without that menu loaded.
    if (pk == nullptr || pk->FindFEPackage("sound_options_menu.fng") == nullptr)
        return;
    FEObject* soundtrack = InPackage("sound_options_menu.fng", "sountrack_value");
    if (value == 0) {
        if (soundtrack != nullptr) {
            soundtrack->Flags |= FE_OBJ_FLAG_BUTTON_DISABLED;
            soundtrack->SetScript(FEHashUpper("hide"));
        }
        if (!InGame())
            NormalMusicOutsideMatch();
    } else if (soundtrack != nullptr) {
        soundtrack->Flags = FE_OBJ_FLAG_BUTTON;
        soundtrack->SetScript(FEHashUpper("show"));
    }
}

// The settings hold 0 for Off, 1 for Auto and 2 for Manual. The franchise list has no Off and
// starts at Auto, so its choice is raised by one: Manual is entry 1 there and is stored as 2.
// OnGetOptionData takes the one off again. Automatic changes are on exactly when the stored value
// is 1.
void SetLineChanges(tGameSettings* s, int value)
{
    if (InArea(eFE_FRANCHISE))
        ++value;
    const uint8_t v = static_cast<uint8_t>(value);
    // Outside a match both sides get the same value. In a match only the pausing side changes,
    // unless the other side has no human.
    if (!InGame()) {
        s->lineChangeHome = v;
        s->lineChangeAway = v;
        g_bHomeAutoLineChanges = value == 1;
        g_bAwayAutoLineChanges = value == 1;
    } else {
        const bool home = PausingSide() == eHOME;
        (home ? s->lineChangeHome : s->lineChangeAway) = v;
        (home ? g_bHomeAutoLineChanges : g_bAwayAutoLineChanges) = value == 1;
        // A side nobody plays follows the one that changed it.
        if (!SideHasHuman(home ? pAway : pHome)) {
            (home ? s->lineChangeAway : s->lineChangeHome) = v;
            (home ? g_bAwayAutoLineChanges : g_bHomeAutoLineChanges) = value == 1;
        }
    }
    // Fatigue needs line changes on both sides, so one side on Off turns it off for both.
    s->fatigue = s->lineChangeHome != 0 && s->lineChangeAway != 0 ? 1 : 0;
}

// The camera of the settings shown behind the menu in a match.
void ShowCamera(const tGameSettings& s)
{
    // The settings are read rather than altered, so this can be repeated whenever the menu's own
    // camera controller is on top.
    SelectCamera(s.camera);
    PostCameraZoom(s.cameraZoom);
}

}  // namespace

const char* GameOptionValueName(int id)
{
    return id >= 0 && id < NUM_GAME_OPTIONS ? kValueNames[id] : nullptr;
}

// The reading callback of the option list. It returns the widget's unit, not always the stored
// one: floats come back multiplied by 100, the period length less one, and franchise line changes
// less one. Missing settings and unknown ids read as 0.
int OnGetOptionData(int id)
{
    tGameSettings* s = Settings();
    if (s == nullptr || id < 0 || id >= NUM_GAME_OPTIONS)
        return 0;
    if (const tAdvancedField* f = AdvancedField(id))
        return TableValue(s->advanced, *f);
    switch (id) {
    case 0: return s->speed;
    case 1: return s->skillLevel;
    // A game type chosen but not yet confirmed is what the menu shows.
    case 2: return g_GameTypeSelectionTobeAccepted >= 0 ? g_GameTypeSelectionTobeAccepted : s->gameType;
    case 3: return s->penalties;
    case 4: return s->fighting;
    case 5: return s->tieBreaker;
    case 6: return s->mercyGoals;
    case 7: return s->camera;
    case 8: return s->cameraZoom;
    case 9: return s->showScoreOverlay;
    case 10: return s->showTurboMeters;
    case 11: return s->showShotSpeed;
    case 12: return s->indicator;
    case 13: return s->showHotSpot;
    case 14: return s->musicVolume;
    case 15: return s->sfxVolume;
    case 16: return s->crowdVolume;
    case 17: return s->broadcastVolume;
    case 18: return s->announcerVolume;
    case 19: return s->broadcastSetting;
    case 20: return s->musicSetting;
    case 59: return s->ruleSet;
    case 60:
        if (PausedByNobody()) {
            // Reading has an effect here: with nobody paused, the away side takes the home value,
            // so the one row shown stands for both sides, as it does when it is set.
            s->shotAimingAway = s->shotAimingHome;
            return s->shotAimingHome;
        }
        return PausingSide() == eHOME ? s->shotAimingHome : s->shotAimingAway;
    case 61: {
        // With nobody paused the home side's value is shown.
        const int v = !PausedByNobody() && PausingSide() != eHOME ? s->lineChangeAway : s->lineChangeHome;
        return InArea(eFE_FRANCHISE) ? v - 1 : v;
    }
    // Turns minutes into a list index: a length of 5 gives 4, the entry "5 Minutes". The setter
    // adds the one back.
    case 62: return s->periodLength - 1;
    case 63: return s->clockType;
    case 64: return s->refereeType;
    default: return 0;
    }
}

// The writing counterpart of OnGetOptionData, and it must undo exactly the same conversions.
// Besides storing the value, it passes it on to whatever already runs on it, such as sound
// channels, the camera, rule globals or buttons of other loaded menus.
void OnSetOptionData(int id, int value)
{
    tGameSettings* s = Settings();
    if (s == nullptr || id < 0 || id >= NUM_GAME_OPTIONS)
        return;
    // Any change other than skill level or game type makes the game type 3, the custom one, even a
    // volume or the camera. The flag then has the game options menu show it.
    if (id != 1 && id != 2) {
        s->gameType = 3;
        g_bIsGameTypeChanged = 1;
    }
    const uint8_t byte = static_cast<uint8_t>(value);
    // Tuning ids end here, so ids 21 to 58 have no case in the switch below. Float fields are
    // divided by 100, which makes a slider at 75 store 0.75.
    if (const tAdvancedField* f = AdvancedField(id)) {
        if (f->asFloat != nullptr)
            s->advanced.*f->asFloat = static_cast<float>(value) / 100.0f;
        else
            s->advanced.*f->asInt = value;
        return;
    }
    switch (id) {
    case 0: s->speed = byte; break;
    case 1:
        s->skillLevel = byte;
        // The skill level overwrites the fight difficulty that option 48 sets by hand: levels 0 to
        // 3 give 1 to 4.
        s->advanced.fightingDifficulty = value + 1;
        break;
    case 2: {
        // Read before the selection changes, because it tells which way the player was going.
        int shown = OnGetOptionData(2);
        int selection = value;
        // "Custom" is what other changes make, never a choice.
        if (value == 3)
            selection = shown == 0 ? 2 : 0;
        g_GameTypeSelectionTobeAccepted = static_cast<int8_t>(selection);
        g_bIsGameTypeChanged = 1;
        break;
    }
    case 3: s->penalties = byte; break;
    case 4:
        s->fighting = byte;
        // The fighting submenu can be entered only while fighting is on. The constructor applies
        // the same rule when the menu is made later.
        SetSelectableIn("options_sub_menu.fng", "fighting_button", value != 0);
        break;
    case 5: s->tieBreaker = byte; break;
    case 6:
        s->mercyGoals = byte;
        // The flag is derived from the goal count, where 0 means off, so the two must be written
        // together.
        s->mercyRule = value != 0 ? 1 : 0;
        break;
    case 7:
        s->camera = static_cast<uint16_t>(value);
        // Outside a match the choice is only stored, and the camera of the running game is not
        // touched.
        if (InGame())
            SelectCamera(value);
        break;
    case 8:
        s->cameraZoom = static_cast<uint16_t>(value);
        if (InGame())
            PostCameraZoom(value);
        break;
    case 9: s->showScoreOverlay = byte; break;
    case 10: s->showTurboMeters = byte; break;
    case 11: s->showShotSpeed = byte; break;
    case 12: s->indicator = byte; break;
    case 13: s->showHotSpot = byte; break;
    case 14:
        s->musicVolume = byte;
        // Volumes run from 0 to 20 in the settings and from 0 to 1 in the event, so 10 is sent as
        // 0.5. The four volume cases below scale in the same way.
        PostVolume(2, false, 0, value / 20.0f);
        break;
    case 15:
        s->sfxVolume = byte;
        PostVolume(0, false, 0, value / 20.0f);
        break;
    case 16:
        s->crowdVolume = byte;
        PostVolume(3, true, -1, value / 20.0f);
        PostVolume(3, true, 2, value / 20.0f);
        break;
    case 17:
        s->broadcastVolume = byte;
        PostVolume(5, true, 1, value / 20.0f);
        break;
    case 18:
        s->announcerVolume = byte;
        PostVolume(4, false, 0, value / 20.0f);
        break;
    case 19:
        s->broadcastSetting = byte;
        // The on or off value itself travels as SubType2 here, unlike the volume case, which sends
        // a fixed 1 there.
        PostVolume(5, true, value, -1.0f);
        // The broadcast volume row can be reached only while the broadcast is on.
        SetSelectableIn("sound_options_menu.fng", "broadcastvol_value", value != 0);
        break;
    case 20: SetMusicSetting(s, value); break;
    case 59: {
        // Columns are offsides, icing and two-line pass, in the order they are read below. Rule
        // set 1, for example, is {1, 0, 1}: offsides and two-line pass on, icing off.
        static const uint8_t kRules[6][3] = {{0, 0, 0}, {1, 0, 1}, {1, 1, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 1}};
        if (value >= 0 && value < 6) {
            s->offsides = kRules[value][0];
            s->icing = kRules[value][1];
            s->twoLinesPass = kRules[value][2];
        }
        // Runs after the three fields are written, since it copies them to the globals.
        ApplyRuleSwitches(*s);
        s->ruleSet = byte;
        break;
    }
    case 60:
        if (PausedByNobody()) {
            s->shotAimingHome = byte;
            s->shotAimingAway = byte;
        } else if (PausingSide() == eHOME) {
            s->shotAimingHome = byte;
        } else {
            s->shotAimingAway = byte;
        }
        break;
    case 61: SetLineChanges(s, value); break;
    case 62: s->periodLength = static_cast<uint8_t>(value + 1); break;
    case 63: s->clockType = byte; break;
    case 64:
        s->refereeType = byte;
        // Runs after the new type is stored, so the game data is set up with it in place.
        if (cDBGame* db = cDBGame::mDBGameInstance)
            db->InitGameData();
        break;
    default: break;
    }
}

cPKGameOptions::cPKGameOptions(const char* packageName)
    : cPackage(packageName, 0xFFFFFFFFu), m_bPreviousPenaltyState(0), m_SliderButtonRepeat(0),
      m_TimeSinceLastButton(0.0f), m_OptionList(OnGetOptionData, OnSetOptionData), m_BackupSettings()
{
    g_bIsGameTypeChanged = 0;
    g_bWarningOverlayDisplayed = 0;
    // Drops a selection left over from elsewhere, so the row starts from the stored game type.
    g_GameTypeSelectionTobeAccepted = -1;
    tGameSettings* s = Settings();
    if (s != nullptr) {
        m_bPreviousPenaltyState = static_cast<int8_t>(s->penalties);
        // A first backup, so that a cancel before the menu is opened has something to restore.
        // Open takes it again.
        m_BackupSettings = *s;
    }

    static const char* const kSubMenus[] = {
        "game_options_menu.fng",      "display_options_menu.fng", "sound_options_menu.fng",
        "ai_menu_options.fng",        "coaching_strategies_menu.fng", "fighting_options_menu.fng",
        "gameplay_options_menu.fng",  "goalie_options_menu.fng",  "player_attributes_options_menu.fng",
        "visuals_options_menu.fng",
    };
    bool subMenu = false;
    // Ten of the menus lie over a hub screen. For those, the hub's accept button and its text are
    // hidden until the destructor brings them back.
    for (const char* m : kSubMenus)
        subMenu = subMenu || IsMenu(m);
    cPKManager* pk = cPKManager::mpPKManagerInstance;
    if (subMenu && pk != nullptr) {
        static const char* const kHubs[] = {"main_options.fng", "season_options.fng", "franchise_options.fng",
                                            "playoff_options.fng"};
        for (const char* hub : kHubs) {
            if (pk->FindFEPackage(hub) == nullptr)
                continue;
            // The name is kept rather than a package pointer, because the hub may be gone by the
            // time the destructor looks for it. The search stops at the first hub loaded.
            bSNPrintf(mHubName, sizeof mHubName, "%s", hub);
            if (FEObject* o = InPackage(hub, "ACCEPT_BUTTON"))
                o->SetScript(FEHashUpper("HIDE"));
            if (FEObject* o = InPackage(hub, "ACCEPT button text"))
                o->SetScript(FEHashUpper("HIDDEN"));
            mbHubHidden = true;
            break;
        }
    }

    SetButtonSound(ePKS_UP, ET_SE_MENU_GEN_TOGGLE_MED);
    SetButtonSound(ePKS_DOWN, ET_SE_MENU_GEN_TOGGLE_MED);
    SetButtonSound(ePKS_LEFT, ET_SE_MENU_GEN_TOGGLE_LR);
    SetButtonSound(ePKS_RIGHT, ET_SE_MENU_GEN_TOGGLE_LR);
    SetButtonSound(ePKS_BUTTON0, ET_SE_MENU_FRA_SORT);

    const char* own = GetName();
    const bool pickUp = InArea(eFE_PICKUP_AND_PLAY);
    if (IsMenu("game_options_menu.fng")) {
        // Compares the whole context, where InGame() tests one bit, so another bit beside
        // eFE_IN_GAME keeps these rows open. The clock type and period length are locked during a
        // match.
        if (pFEManager != nullptr && pFEManager->mContext == eFE_IN_GAME) {
            Disable(own, "clock_type_value", nullptr);
            Disable(own, "period_length_value", nullptr);
            Queue("Disabled_Clock_Type_MenuItem");
            Queue("Disabled_Period_Length_MenuItem");
            // In a match SetLineChanges works on the side that paused, so the row is locked when
            // there is no such side.
            if (PausingSide() == eNO_SIDES || cOLHud::mIsLineChangesHidden) {
                Disable(own, "line_changes_value", nullptr);
                Queue("Disabled_LineChange_MenuItem");
            }
        }
        // The referee type has no use without penalties. This sets the starting state, and
        // UpdateMenuItems follows later changes of the penalties row.
        if (s != nullptr && s->penalties == 0) {
            Disable(own, "referee_type_value", nullptr);
            Queue("Disabled_Ref_Type_MenuItem");
        }
        if (pickUp) {
            for (const char* o : {"fighting_options_value", "rules_value", "penalties_value", "line_changes_value",
                                  "referee_type_value", "gametype_value"})
                Disable(own, o, "unselectable");
            for (const char* m : {"Disabled_Rules_MenuItem", "Disabled_Penalties_MenuItem",
                                  "Disabled_Fighting_MenuItem", "Disabled_LineChange_MenuItem",
                                  "Disabled_Ref_Type_MenuItem"})
                Queue(m);
        }
    } else if (IsMenu("gameplay_options_menu.fng")) {
        if (pickUp) {
            Disable(own, "puckoutofplay_value", nullptr);
            Queue("Disabled_puck_out_of_play_MenuItem");
        }
    } else if (IsMenu("sound_options_menu.fng")) {
        if (!InGame())
            Queue("season options position");
        if (pickUp) {
            for (const char* o : {"broadcastset_value", "broadcastvol_value", "rink_announcervol_value"})
                Disable(own, o, nullptr);
            for (const char* m :
                 {"Disabled_Broadcastset_MenuItem", "Disabled_Broadcastvol_MenuItem", "Disable_announcervol_MenuItem"})
                Queue(m);
        } else if (s != nullptr) {
            SetSelectable(InPackage(own, "broadcastvol_value"), s->broadcastSetting != 0, "unselectable",
                          "Init");
        }
        cKrexMusicManager* music = g_pMusicManager;
        FEObject* soundtrack = InPackage(own, "sountrack_value");
        bool playing = false;
        bool licensed = false;
        if (music != nullptr) {
            playing = music->IsSoundtrackPlaying();
            licensed = music->IsLicensedPlaying();
        }
        // The soundtrack row is shown only if the setting, the music mode and what is playing
        // agree. With the setting on but the mode normal, it is hidden. While a soundtrack plays
        // it must be a licensed one; when none is playing, that test passes.
        const bool shown = s != nullptr && s->musicSetting != 0 && music != nullptr &&
                           music->GetMusicMode() == eMM_SOUNDTRACK && (!playing || licensed);
        if (shown) {
            if (soundtrack != nullptr) {
                soundtrack->Flags = FE_OBJ_FLAG_BUTTON;
                soundtrack->SetScript(FEHashUpper("immediate_show"));
            }
        } else {
            if (soundtrack != nullptr) {
                soundtrack->Flags |= FE_OBJ_FLAG_BUTTON_DISABLED;
                soundtrack->SetScript(FEHashUpper("immediate_hide"));
            }
            // A setting that the music doesn't bear out is reset to normal. This happens before
            // Open takes its backup, so cancelling keeps the reset.
            if (s != nullptr)
                s->musicSetting = 0;
            if (!playing && !InGame())
                NormalMusicOutsideMatch();
        }
    } else if (IsMenu("options_sub_menu.fng")) {
        if (s != nullptr && s->fighting == 0)
            Disable(own, "fighting_button", "unselectable");
        Disable(own, "sound_options_button", "UNSELECTABLE");
    } else if (IsMenu("advanceoptions.fng")) {
        // Without settings the button stays selectable.
        SetSelectable(InPackage(own, "fighting_button"), s == nullptr || s->fighting != 0, "unselectable",
                      "Init");
    } else if (IsMenu("visuals_options_menu.fng")) {
        Queue(s != nullptr && s->cheatMask != 0 ? "SOME CHEATS" : "NO CHEATS");
    } else if (IsMenu("cheats_menu.fng")) {
        if (!InGame())
            Queue("season options position");
        // Bit n of cheatMask unlocks the n-th id listed here, so the order must follow the mask. A
        // mask of 5 has bits 0 and 2 set and unlocks ids 51 and 53. Id 55 sits between them in the
        // option list but has no bit.
        static const int kCheatIds[5] = {51, 52, 53, 54, 56};
        FEObject* lowest = nullptr;
        for (int bit = 0; bit < 5; ++bit) {
            FEObject* item = InPackage(own, kValueNames[kCheatIds[bit]]);
            if (item == nullptr)
                continue;
            if (s != nullptr && (s->cheatMask >> bit) & 1u) {
                // Clears one bit and leaves the other flags and the script as they are.
                item->Flags &= ~static_cast<unsigned>(FE_OBJ_FLAG_BUTTON_DISABLED);
                if (lowest == nullptr)
                    lowest = item;
            } else {
                item->Flags |= FE_OBJ_FLAG_BUTTON_DISABLED;
                item->SetScript(FEHashUpper("disabled"));
            }
        }
        // The cursor goes to the unlocked row with the lowest bit. With none unlocked it is put on
        // the row of id 56.
        if (lowest == nullptr)
            lowest = InPackage(own, kValueNames[56]);
        FEngine* engine = statsui::Engine();
        FEPackage* fe = pk != nullptr ? pk->FindFEPackage(own) : nullptr;
        if (lowest != nullptr && engine != nullptr && fe != nullptr)
            fe->SetCurrentButton(engine, lowest, true);
    }
}

cPKGameOptions::~cPKGameOptions()
{
    m_OptionList.RemoveAllOptions();
    // Covers a menu destroyed without being closed. Close clears the flag, so the controller is
    // popped once for its push.
    if (mbCameraPushed)
        tCameraManager::PopCameraController();
    cPKManager* pk = cPKManager::mpPKManagerInstance;
    if (mbHubHidden && pk != nullptr && pk->FindFEPackage(mHubName) != nullptr) {
        if (FEObject* o = InPackage(mHubName, "ACCEPT_BUTTON"))
            o->SetScript(FEHashUpper("APPEAR"));
        if (FEObject* o = InPackage(mHubName, "ACCEPT button text"))
            o->SetScript(FEHashUpper("APPEAR"));
    }
    // A game type chosen and never confirmed is dropped with the menu.
    g_GameTypeSelectionTobeAccepted = -1;
}

bool cPKGameOptions::IsMenu(const char* name) const
{
    // Ignores case, whereas NotificationMessage compares package names exactly.
    return bStrICmp(GetName(), name) == 0;
}

void cPKGameOptions::Service(float deltaTime)
{
    cPackage::Service(deltaTime);
    // Step resets this on a press and reads it to tell quick repeats from separate presses.
    m_TimeSinceLastButton += deltaTime;
    // Checked on each service while open, because a change in one row can lock another that the
    // cursor is on.
    if (mbOpen)
        SkipLockedCurrent();
}

bool cPKGameOptions::HasCameraOption()
{
    // Looks in the built list, so the answer is right only after Open has added the rows.
    return m_OptionList.FindOption(7) != nullptr;
}

// Builds the widget for one id from its definition, and Open hands it to the option list. A text
// object that is missing or of another type is passed on as null.
cOBOption* cPKGameOptions::CreateOption(int id)
{
    if (id < 0 || id >= NUM_GAME_OPTIONS)
        return nullptr;
    const char* own = GetName();
    tOptionDef def = Definition(id);
    if (def.kind == eSLIDER) {
        // Sliders without a tuning field, such as the volumes and the camera zoom, keep the range
        // from Definition. For the others the limits come from the tables, and so does the step
        // when it is 0.
        if (const tAdvancedField* f = AdvancedField(id)) {
            def.min = TableValue(gMinSettings, *f);
            def.max = TableValue(gMaxSettings, *f);
            if (def.step == 0)
                def.step = TableValue(gSettingGradient, *f);
        }
        return new cOBOptionSlider(id, own, def.object, def.min, def.max, def.step);
    }
    FEObject* obj = InPackage(own, def.object);
    FEString* text = obj != nullptr && obj->Type == FE_String ? static_cast<FEString*>(obj) : nullptr;
    switch (def.kind) {
    case eBOOLEAN: return new cOBOptionBoolean(id, text, def.labels[0], def.labels[1]);
    case eCOUNTER: return new cOBCounter(id, text, def.max, 0, def.labels[0]);
    default: break;
    }
    if (id == 62)
        return new cOBOptionStringSelector(id, text, kPeriodLabels);
    // The franchise list leaves out Off, which shifts its entries by one. SetLineChanges and
    // OnGetOptionData make up for that using the same area test.
    if (id == 61) {
        static const char* const kFranchise[] = {"Auto", "Manual", nullptr};
        static const char* const kOther[] = {"Off", "Auto", "Manual", nullptr};
        return new cOBOptionStringSelector(id, text, InArea(eFE_FRANCHISE) ? kFranchise : kOther);
    }
    return new cOBOptionStringSelector(id, text, def.labels);
}

void cPKGameOptions::Open()
{
    tGameSettings* s = Settings();
    if (s == nullptr)
        return;
    // What GameOptionsCancel restores. It is taken before any row can be changed.
    m_BackupSettings = *s;
    m_OptionList.RemoveAllOptions();
    // Only this menu's own objects count: the general search would find
    // other menus' rows.
    cPKManager* pk = cPKManager::mpPKManagerInstance;
    FEPackage* own = pk != nullptr ? pk->FindFEPackage(GetName()) : nullptr;
    // Rows are found by asking for each option's object, so one class serves every menu and the
    // list follows id order, not screen order. If the list is full, the remaining ids are left
    // out.
    for (int id = 0; id < NUM_GAME_OPTIONS && own != nullptr; ++id) {
        if (own->FindObjectByName(kValueNames[id]) == nullptr)
            continue;
        if (m_OptionList.m_NumOptions >= cOBOptionList::MAX_OPTIONS)
            break;
        m_OptionList.AddOption(CreateOption(id));
    }
    m_OptionList.InitializeOptions();
    SkipLockedCurrent();
    // In a match a menu with the camera row gets its own controller, which lets camera changes be
    // seen at once. Close or the destructor must pop it.
    if (HasCameraOption() && InGame()) {
        tCameraManager::PushCameraController();
        mbCameraPushed = true;
        ShowCamera(*s);
        m_OptionList.InitializeOptions();
    }
    // Set last. It lets Service check the cursor and lets GameOptionsClose do its work.
    mbOpen = true;
}

// A menu opens on its first row; when that row is locked here, on the
// first one that is not.
void cPKGameOptions::SkipLockedCurrent()
{
    cPKManager* pk = cPKManager::mpPKManagerInstance;
    FEPackage* fe = pk != nullptr ? pk->FindFEPackage(GetName()) : nullptr;
    FEngine* engine = statsui::Engine();
    // Returns early while the cursor is on a usable row, so it can run every service without
    // moving the player's choice. A missing current button counts as locked. When all buttons are
    // locked, the cursor stays put.
    if (fe == nullptr || engine == nullptr || (fe->pCurrentButton != nullptr && !fe->pCurrentButton->IsButtonDisabled()))
        return;
    for (unsigned i = 0; i < fe->ButtonMap.Count; ++i) {
        FEObject* b = fe->ButtonMap.GetButton(i);
        if (b != nullptr && !b->IsButtonDisabled()) {
            fe->SetCurrentButton(engine, b, true);
            return;
        }
    }
}

void cPKGameOptions::Close()
{
    // Clearing the flag keeps the destructor from popping a second controller.
    if (mbCameraPushed) {
        tCameraManager::PopCameraController();
        mbCameraPushed = false;
    }
    m_OptionList.RemoveAllOptions();
    mbOpen = false;
    // What was kept goes to the card at once.
    SaveSettingsIfChanged();
}

// Turns one press into one or more steps of an option. The sign of m_SliderButtonRepeat is the
// direction and its size the number of steps, which grows to 10 while presses keep coming.
void cPKGameOptions::Step(FEObject* valueObject, bool increment)
{
    // A locked row keeps its value whatever reaches it.
    if (valueObject == nullptr || valueObject->IsButtonDisabled())
        return;
    if (increment) {
        // A change of direction or a gap of more than 0.3 seconds starts again at one step. Four
        // quick presses give 1, 2, 3 and 4 steps, ten in all. The counter belongs to the menu, not
        // to a row, so a quick move to another row keeps the pace.
        if (m_SliderButtonRepeat < 0 || m_TimeSinceLastButton > 0.3f)
            m_SliderButtonRepeat = 1;
        else if (m_SliderButtonRepeat < 10)
            ++m_SliderButtonRepeat;
    } else {
        if (m_SliderButtonRepeat > 0 || m_TimeSinceLastButton > 0.3f)
            m_SliderButtonRepeat = -1;
        else if (m_SliderButtonRepeat > -10)
            --m_SliderButtonRepeat;
    }
    m_TimeSinceLastButton = 0.0f;
    // An object that matches no option leaves -1 here. Options of other menus do have an id, but
    // they are not in this list, so the null test below ends the call.
    int id = -1;
    for (int i = 0; i < NUM_GAME_OPTIONS; ++i)
        if (OPTION_IDS[i] == valueObject->NameHash) {
            id = i;
            break;
        }
    cOBOption* option = m_OptionList.FindOption(id);
    if (option == nullptr)
        return;
    // A remote player of an online match leaves this console's sound alone.
    if (id >= 14 && id <= 20 && cNetPadManager::m_bConnected && g_iPausedPadIndex >= 4)
        return;
    const int steps = m_SliderButtonRepeat < 0 ? -m_SliderButtonRepeat : m_SliderButtonRepeat;
    for (int i = 0; i < steps; ++i) {
        // The setter runs after each step that changed something. At the end of a range Inc or Dec
        // changes nothing, so pushing against the limit does not turn the game type to custom.
        const bool changed = increment ? option->Inc() : option->Dec();
        if (changed)
            OnSetOptionData(id, option->GetCurrentValue());
        // Options that don't accelerate, whatever the repeat count, move one step per press.
        if (!option->CanAccelerate())
            break;
    }
}

// Brings the game options menu up to date after a message: the values if an option changed, and
// the lock on the referee type.
void cPKGameOptions::UpdateMenuItems()
{
    if (!IsMenu("game_options_menu.fng"))
        return;
    if (g_bIsGameTypeChanged) {
        // Done after the message has been handled, not inside the setter, so the list isn't
        // initialized again while Step is still working with one of its options.
        m_OptionList.InitializeOptions();
        g_bIsGameTypeChanged = 0;
    }
    tGameSettings* s = Settings();
    if (s == nullptr)
        return;
    const int8_t penalties = static_cast<int8_t>(s->penalties);
    // Acts only when the penalties differ from those last seen, so the message is queued once per
    // change. Since it reads the settings, it also catches a change made by a cancel or a new game
    // type.
    if (penalties == 1 && m_bPreviousPenaltyState != 1) {
        if (FEObject* o = InPackage(GetName(), "referee_type_value"))
            o->Flags &= ~static_cast<unsigned>(FE_OBJ_FLAG_BUTTON_DISABLED);
        Queue("Enabled_Ref_Type_MenuItem");
    } else if (penalties == 0 && m_bPreviousPenaltyState != 0) {
        if (FEObject* o = InPackage(GetName(), "referee_type_value"))
            o->Flags |= FE_OBJ_FLAG_BUTTON_DISABLED;
        Queue("Disabled_Ref_Type_MenuItem");
    }
    m_bPreviousPenaltyState = penalties;
}

void cPKGameOptions::ForceSelectSoundtrack()
{
    cOBOption* music = m_OptionList.FindOption(20);
    cKrexMusicManager* manager = g_pMusicManager;
    // The row says soundtrack while the music plays in normal mode, which is what SetMusicSetting
    // leaves when no tune is switched on. The cursor is moved to the row, and the option is then
    // stepped once and applied.
    if (music == nullptr || manager == nullptr || music->GetCurrentValue() != 1 ||
        manager->GetMusicMode() != eMM_NORMAL)
        return;
    cPKManager* pk = cPKManager::mpPKManagerInstance;
    FEPackage* fe = pk != nullptr ? pk->FindFEPackage(GetName()) : nullptr;
    FEObject* item = InPackage(GetName(), "musicset_value");
    if (fe != nullptr && item != nullptr && statsui::Engine() != nullptr)
        fe->SetCurrentButton(statsui::Engine(), item, true);
    if (music->Inc())
        OnSetOptionData(20, music->GetCurrentValue());
}

void cPKGameOptions::NotificationMessage(unsigned Message, FEObject* pObject, unsigned Param1, FEPackage* pPackage)
{
    (void)Param1;
    // A message without a package counts as meant for this menu. The open, close, cancel, step,
    // jukebox and back-sound messages require this, while the game type question and its answers
    // are taken from any package.
    const bool forThis = pPackage == nullptr || (pPackage->GetName() != nullptr && std::strcmp(pPackage->GetName(), GetName()) == 0);
    tGameSettings* s = Settings();
    if (Message == FEHashUpper("force_select_sound_track")) {
        if (s == nullptr)
            return;
        ForceSelectSoundtrack();
    } else if (Message == FEHashUpper("GameOptionsOpen")) {
        if (forThis)
            Open();
    } else if (Message == FEHashUpper("GameOptionsClose")) {
        if (forThis && mbOpen)
            Close();
    } else if (Message == FEHashUpper("GameOptionsCancel")) {
        if (forThis && s != nullptr) {
            *s = m_BackupSettings;
            // Copying the settings back doesn't reach the rule globals, so they are set again
            // here.
            ApplyRuleSwitches(*s);
            g_GameTypeSelectionTobeAccepted = -1;
            m_OptionList.InitializeOptions();
        }
    } else if (Message == FEHashUpper("IncGameOption") || Message == FEHashUpper("DecGameOption")) {
        if (forThis)
            Step(pObject, Message == FEHashUpper("IncGameOption"));
    } else if (Message == FEHashUpper("ChangeGameType")) {
        if (!g_bWarningOverlayDisplayed) {
            const char* text = nullptr;
            // Custom has no text here, and neither does -1, so no question is asked for them.
            switch (g_GameTypeSelectionTobeAccepted) {
            case 1: text = str_SWITCH_TO_ARCADE; break;
            case 2: text = str_SWITCH_TO_SIMULATION; break;
            case 0: text = str_SWITCH_TO_DEFAULT; break;
            default: break;
            }
            // Nothing chosen, or the game type already is the one shown.
            if (text != nullptr && (s == nullptr || s->gameType != g_GameTypeSelectionTobeAccepted)) {
                DisableInputs(true);
                Queue("Show Message Overlay");
                SetOverlayMessage(eOverlay_1A, text);
                g_bWarningOverlayDisplayed = 1;
            }
        }
    } else if (Message == FEHashUpper("Yes_Selected") ||
               (Message == FEHashUpper("OVERLAY_PAD_ACCEPT") && g_bWarningOverlayDisplayed)) {
        // The setter raised g_bIsGameTypeChanged when the type was picked, but UpdateMenuItems
        // cleared it at the end of that same message. The selection is set to -1 below, so a
        // repeated answer does nothing.
        if (!g_bIsGameTypeChanged && s != nullptr && g_GameTypeSelectionTobeAccepted >= 0) {
            cDBGame* db = cDBGame::mDBGameInstance;
            const int selection = g_GameTypeSelectionTobeAccepted;
            s->gameType = static_cast<uint8_t>(selection);
            if (db != nullptr && (selection == 1 || selection == 2)) {
                db->SetDefaultGameSettings(false);
                // Set again after the defaults are loaded, so the confirmed type stands whatever
                // they contain. The arcade or simulation settings then go on top, an order that
                // must hold or the defaults would overwrite them.
                s->gameType = static_cast<uint8_t>(selection);
                if (selection == 1)
                    SetArcadeSettings(s);
                else
                    SetSimulationSettings(s);
                if (InArea(eFE_FRANCHISE)) {
                    // Both sides go to Auto, as the franchise list has no entry for Off: a stored
                    // 0 would read back as -1.
                    s->lineChangeHome = 1;
                    s->lineChangeAway = 1;
                }
            } else if (db != nullptr && selection == 0) {
                db->SetDefaultGameSettings(false);
            }
            // Runs after the new settings are complete, so the game data isn't set up from a
            // half-changed set.
            if (db != nullptr)
                db->InitGameData();
            // The new settings may have switched the soundtrack off, so the music is brought into
            // line with them.
            if (s->musicSetting == 0) {
                StopAllMusic();
                NormalMusicOutsideMatch();
            }
            ApplyRuleSwitches(*s);
            g_GameTypeSelectionTobeAccepted = -1;
            // Makes the UpdateMenuItems call at the end show the new values in all rows.
            g_bIsGameTypeChanged = 1;
            g_bWarningOverlayDisplayed = 0;
        }
    } else if (Message == FEHashUpper("Overlay_Pad_Back")) {
        // The pending selection is dropped only if the question was up, so a back press from
        // another overlay doesn't discard it.
        if (g_bWarningOverlayDisplayed) {
            // Declined: the menu shows the game type that stands.
            g_GameTypeSelectionTobeAccepted = -1;
            g_bIsGameTypeChanged = 1;
        }
        g_bWarningOverlayDisplayed = 0;
    } else if (Message == FEHashUpper("LAUNCH JUKEBOX")) {
        if (forThis)
            Queue(InGame() ? "ev_launch_jukebox_screen" : "ev_launch_jukebox_screen_fe");
    } else if (Message == FEHashUpper("BackSoundFX")) {
        if (forThis && pSndFX != nullptr)
            pSndFX->Play_FE_SFX(ET_SE_MENU_GEN_BACK, 0);
    }
    // Runs after every message that gets this far, whichever branch took it and whichever package
    // sent it.
    UpdateMenuItems();
}
