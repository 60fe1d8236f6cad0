// The match settings and the small queries of the match database. How a match
// is set up from the tables is in DBGameSetup.cpp.
#include "Global/src/db/DBGame.h"

#include "Global/src/ai/Game.h"
#include "Global/src/ai/Team.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/db/DBLittleEndian.h"
#include "Global/src/db/DBUsers.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/pad/GlobalPad.h"
#include "Global/src/pad/GlobalPadManager.h"
#include "Global/src/sound/MusicManager.h"
#include "Global/src/sound/SoundSetup.h"
#include "bWare/inc/bFile.h"
#include "bWare/inc/bMemory.h"
#include "bWare/inc/bPrintf.h"
#include "bWare/inc/bStrings.h"

// Keeps one live settings record for the match, with a backup copy and a lent copy beside it, and
// pushes its values into the sound system, the pads and the referee globals. Changes are written
// to the live record first, and the Init methods and ConfigureGamePads then read it, so they must
// run after the change they are meant to apply. The match queries work on the shared game data:
// scores, sides, active users and cup type. The Read and Write functions move the records to and
// from a fixed byte layout, and CheckGameSettings repairs a record whose values are out of range.
cDBGame* cDBGame::mDBGameInstance = nullptr;
tGameData* pGameData = nullptr;

// Until a match's settings choose the referee (InitGameData).

// Cross, square, triangle, circle, L1, R1, L2, R2 in the pad's button word.
const uint32_t gButtonMapping[8] = {0x40, 0x80, 0x10, 0x20, 0x04, 0x08, 0x01, 0x02};

// Row 0 is the layout with the puck, row 1 without it.
const tFEPad gPadMappingArray = {
    {{PAD_PASS, PAD_SHOT, PAD_DEKE, PAD_GUARDPUCK, PAD_DUMP_ALONG_BOARDS, PAD_TURBO, PAD_TAUNT, PAD_CALLCOACH},
     {PAD_SELECTPLAYER, PAD_STICKCHECK, PAD_DEKE, PAD_BODYCHECK, PAD_BLOCKPUCK, PAD_TURBO, PAD_TAUNT, PAD_CALLCOACH}},
    1,
};

// The tuning a reset gives.
const tAdvancedSettings gDefaultAdvancedSettings = {
    .controllerLatency = 0,
    .onFireEffect = 1,
    .onFireTrigger = 0,
    .staminaAffect = 0,
    .playerSpeed = 0,
    .turboSpeed = 1.0f,
    .speedBurstLength = 0,
    .speedBurstPctg = 0,
    .openShotBonus = 1.0f,
    .unused_hotSpotBonus = 0.0f,
    .aggression = 0,
    .hittingPower = 1.0f,
    .fallRecovery = 0,
    .stamina = 0,
    .afterWhistleTime = 3.0f,
    .catchUpLogic = 0,
    .aiLearning = 0,
    .shotBlocking = 0,
    .passBlocking = 0,
    .pokeCheckFrequency = 0.0f,
    .hittingFrequency = 0.0f,
    .dekeFrequency = 0.0f,
    .guardPuckFrequency = 0.0f,
    .shooting = 0,
    .checking = 0,
    .passing = 0,
    .skating = 0,
    .p_toughness = 0,
    .agility = 0,
    .rebound = 0,
    .recovery = 0,
    .puckControl = 0,
    .g_toughness = 0,
    .unused_shotSpeed = 1.0f,
    .shotAccuracy = 5.0f,
    .unused_passSpeed = 1.0f,
    .passAccuracy = 1.0f,
    .passInterceptions = 0.0f,
    .puckCollisions = 1.0f,
    .puckRetention = 1.0f,
    .puckOutOfPlay = 1,
    .shotTargeting = 0,
    .losingFightsOutForGame = 1,
    .losingFightsPenalty = 1,
    .noFakeShot = 0,
    .noOneTimers = 0,
    .fightingDifficulty = 2,
    .fightHealth = 100,
    .punchDamage = 1.0f,
    .blockDamage = 1.0f,
    .fightLength = 3,
    .maxFightsPerGame = 2,
    .g_fatigue = 1.0f,
    .g_rebounds = 1.0f,
    .g_fatigueBonusTime = 0.0f,
    .g_fatigueBonusShots = 3.0f,
    .g_fatigueBonusAttribute = 0.0f,
    .g_fatigueBonusOneTimer = 1.2f,
    .bigHeadPlayer = 0,
    .breakAwayBonus = 2.0f,
    .bigHeadTeam = 0,
    .fakeShotBonus = 2.0f,
    .puckEffect = 3,
    .puckGlow = 0,
    .puckSize = 0,
    .netRipple = 0,
    .crowd = 1,
    .snow = 0,
    .rain = 0,
    .puckShadow = 1,
    .puckElasticity = 0,
    .puckFriction = 0,
    .puckWeight = 0,
    .bulldozerPuck = 0,
    .gravity = 0,
    .boardGive = 0,
    .dominoEffect = 0,
    .glassBrittle = 0,
    .staminaLostDuringFights = 0,
};
// The lowest value of each field.
const tAdvancedSettings gMinSettings = {
    .controllerLatency = 0,
    .onFireEffect = 0,
    .onFireTrigger = 0,
    .staminaAffect = 0,
    .playerSpeed = 0,
    .turboSpeed = 0.0f,
    .speedBurstLength = 0,
    .speedBurstPctg = 0,
    .openShotBonus = 0.0f,
    .unused_hotSpotBonus = 0.0f,
    .aggression = 0,
    .hittingPower = 0.0f,
    .fallRecovery = 0,
    .stamina = 0,
    .afterWhistleTime = 1.0f,
    .catchUpLogic = 0,
    .aiLearning = 0,
    .shotBlocking = 0,
    .passBlocking = 0,
    .pokeCheckFrequency = -1.0f,
    .hittingFrequency = -1.0f,
    .dekeFrequency = -1.0f,
    .guardPuckFrequency = -1.0f,
    .shooting = -50,
    .checking = -50,
    .passing = -50,
    .skating = -50,
    .p_toughness = 0,
    .agility = 0,
    .rebound = 0,
    .recovery = 0,
    .puckControl = 0,
    .g_toughness = 0,
    .unused_shotSpeed = 0.5f,
    .shotAccuracy = 1.0f,
    .unused_passSpeed = 0.5f,
    .passAccuracy = 0.0f,
    .passInterceptions = 0.0f,
    .puckCollisions = 0.5f,
    .puckRetention = 0.0f,
    .puckOutOfPlay = 0,
    .shotTargeting = 0,
    .losingFightsOutForGame = 0,
    .losingFightsPenalty = 0,
    .noFakeShot = 0,
    .noOneTimers = 0,
    .fightingDifficulty = 0,
    .fightHealth = 1,
    .punchDamage = 0.2f,
    .blockDamage = 0.0f,
    .fightLength = 0,
    .maxFightsPerGame = 1,
    .g_fatigue = 0.0f,
    .g_rebounds = 0.0f,
    .g_fatigueBonusTime = 0.0f,
    .g_fatigueBonusShots = 0.0f,
    .g_fatigueBonusAttribute = 0.0f,
    .g_fatigueBonusOneTimer = 0.0f,
    .bigHeadPlayer = 0,
    .breakAwayBonus = 0.0f,
    .bigHeadTeam = 0,
    .fakeShotBonus = 0.0f,
    .puckEffect = 0,
    .puckGlow = 0,
    .puckSize = 0,
    .netRipple = 0,
    .crowd = 0,
    .snow = 0,
    .rain = 0,
    .puckShadow = 0,
    .puckElasticity = 0,
    .puckFriction = 0,
    .puckWeight = 0,
    .bulldozerPuck = 0,
    .gravity = 0,
    .boardGive = 0,
    .dominoEffect = 0,
    .glassBrittle = 0,
    .staminaLostDuringFights = 0,
};
// The highest value of each field.
const tAdvancedSettings gMaxSettings = {
    .controllerLatency = 59,
    .onFireEffect = 1,
    .onFireTrigger = 10,
    .staminaAffect = 10,
    .playerSpeed = 10,
    .turboSpeed = 2.0f,
    .speedBurstLength = 10,
    .speedBurstPctg = 10,
    .openShotBonus = 3.0f,
    .unused_hotSpotBonus = 2.0f,
    .aggression = 10,
    .hittingPower = 2.0f,
    .fallRecovery = 10,
    .stamina = 10,
    .afterWhistleTime = 8.0f,
    .catchUpLogic = 1,
    .aiLearning = 1,
    .shotBlocking = 10,
    .passBlocking = 10,
    .pokeCheckFrequency = 1.0f,
    .hittingFrequency = 1.0f,
    .dekeFrequency = 1.0f,
    .guardPuckFrequency = 1.0f,
    .shooting = 50,
    .checking = 50,
    .passing = 50,
    .skating = 50,
    .p_toughness = 10,
    .agility = 10,
    .rebound = 10,
    .recovery = 10,
    .puckControl = 10,
    .g_toughness = 10,
    .unused_shotSpeed = 1.5f,
    .shotAccuracy = 5.0f,
    .unused_passSpeed = 1.5f,
    .passAccuracy = 1.0f,
    .passInterceptions = 1.0f,
    .puckCollisions = 3.0f,
    .puckRetention = 1.0f,
    .puckOutOfPlay = 1,
    .shotTargeting = 1,
    .losingFightsOutForGame = 1,
    .losingFightsPenalty = 1,
    .noFakeShot = 1,
    .noOneTimers = 1,
    .fightingDifficulty = 4,
    .fightHealth = 100,
    .punchDamage = 2.0f,
    .blockDamage = 2.0f,
    .fightLength = 5,
    .maxFightsPerGame = 4,
    .g_fatigue = 2.0f,
    .g_rebounds = 2.0f,
    .g_fatigueBonusTime = 2.0f,
    .g_fatigueBonusShots = 3.0f,
    .g_fatigueBonusAttribute = 2.0f,
    .g_fatigueBonusOneTimer = 4.0f,
    .bigHeadPlayer = 2,
    .breakAwayBonus = 2.0f,
    .bigHeadTeam = 2,
    .fakeShotBonus = 4.0f,
    .puckEffect = 3,
    .puckGlow = 4,
    .puckSize = 10,
    .netRipple = 10,
    .crowd = 1,
    .snow = 1,
    .rain = 1,
    .puckShadow = 1,
    .puckElasticity = 10,
    .puckFriction = 10,
    .puckWeight = 10,
    .bulldozerPuck = 1,
    .gravity = 10,
    .boardGive = 10,
    .dominoEffect = 1,
    .glassBrittle = 10,
    .staminaLostDuringFights = 10,
};
// The step by which the option screens move each field.
const tAdvancedSettings gSettingGradient = {
    .controllerLatency = 1,
    .onFireEffect = 1,
    .onFireTrigger = 1,
    .staminaAffect = 1,
    .playerSpeed = 1,
    .turboSpeed = 0.1f,
    .speedBurstLength = 1,
    .speedBurstPctg = 1,
    .openShotBonus = 0.1f,
    .unused_hotSpotBonus = 0.1f,
    .aggression = 1,
    .hittingPower = 0.1f,
    .fallRecovery = 1,
    .stamina = 1,
    .afterWhistleTime = 1.0f,
    .catchUpLogic = 1,
    .aiLearning = 1,
    .shotBlocking = 1,
    .passBlocking = 1,
    .pokeCheckFrequency = 0.1f,
    .hittingFrequency = 0.1f,
    .dekeFrequency = 0.1f,
    .guardPuckFrequency = 0.1f,
    .shooting = 1,
    .checking = 1,
    .passing = 1,
    .skating = 1,
    .p_toughness = 1,
    .agility = 1,
    .rebound = 1,
    .recovery = 1,
    .puckControl = 1,
    .g_toughness = 1,
    .unused_shotSpeed = 0.1f,
    .shotAccuracy = 0.4f,
    .unused_passSpeed = 0.1f,
    .passAccuracy = 0.1f,
    .passInterceptions = 0.1f,
    .puckCollisions = 0.25f,
    .puckRetention = 0.1f,
    .puckOutOfPlay = 1,
    .shotTargeting = 1,
    .losingFightsOutForGame = 1,
    .losingFightsPenalty = 1,
    .noFakeShot = 1,
    .noOneTimers = 1,
    .fightingDifficulty = 1,
    .fightHealth = 1,
    .punchDamage = 0.1f,
    .blockDamage = 0.1f,
    .fightLength = 1,
    .maxFightsPerGame = 1,
    .g_fatigue = 0.1f,
    .g_rebounds = 0.1f,
    .g_fatigueBonusTime = 0.1f,
    .g_fatigueBonusShots = 0.1f,
    .g_fatigueBonusAttribute = 0.1f,
    .g_fatigueBonusOneTimer = 0.1f,
    .bigHeadPlayer = 1,
    .breakAwayBonus = 0.1f,
    .bigHeadTeam = 1,
    .fakeShotBonus = 0.1f,
    .puckEffect = 1,
    .puckGlow = 1,
    .puckSize = 1,
    .netRipple = 1,
    .crowd = 1,
    .snow = 1,
    .rain = 1,
    .puckShadow = 1,
    .puckElasticity = 1,
    .puckFriction = 1,
    .puckWeight = 1,
    .bulldozerPuck = 1,
    .gravity = 1,
    .boardGive = 1,
    .dominoEffect = 1,
    .glassBrittle = 1,
    .staminaLostDuringFights = 1,
};


// While the settings are lent to a match, the live record holds that match's values, so the
// player's own come from mOwnSettings instead. A caller that saves the result therefore does not
// store the match's rules as the player's choice.
void cDBGame::GetSettings(tGameSettings* out) const
{
    *out = mbSettingsLent ? mOwnSettings : *mGameSettings;
    // The account is the one last logged in with, whatever the match.
    bMemCpy(out->userName, mGameSettings->userName, sizeof(out->userName));
    // Both login fields come from the live record even while it is lent, so a login made during
    // the match is in the result.
    bMemCpy(out->password, mGameSettings->password, sizeof(out->password));
}

// Replaces the whole live record, login fields included, unlike RestoreSettings, which keeps them.
// mOwnSettings is not touched, so values put while the settings are lent are mostly replaced again
// by TakeBackOwnSettings.
void cDBGame::PutSettings(const tGameSettings* in)
{
    *mGameSettings = *in;
    // Both calls read the live record, so they must come after the copy above.
    InitSoundSettings();
    InitGameData();
}

// There is one backup slot: a second call replaces the first copy, and Restore leaves the copy in
// place, so it can be restored more than once.
void cDBGame::Backup()
{
    *mBackupGameSettings = *mGameSettings;
}

void cDBGame::Restore(bool all)
{
    // Passing all as true also brings back the sound fields from the backup. The record alone
    // changes here; no volume event is sent until InitSoundSettings runs.
    RestoreSettings(*mBackupGameSettings, all);
}

// Sets the player's record aside so that a match can change the live one freely. It is paired with
// TakeBackOwnSettings, and GetSettings looks at the same flag in between.
void cDBGame::LendSettingsToMatch()
{
    // A second call before the settings are taken back must not copy again: the live record may
    // already hold the match's rules, and they would replace the player's own.
    if (mbSettingsLent)
        return;
    mOwnSettings = *mGameSettings;
    mbSettingsLent = true;
}

// Ends the loan. The match's rules go, but a sound mix or login changed during the match stays:
// with musicVolume lowered from 13 to 5 in play and a different periodLength, the volume remains 5
// while the period length returns to the player's.
void cDBGame::TakeBackOwnSettings()
{
    // Without a loan mOwnSettings holds nothing current, so copying it back would overwrite good
    // settings with old ones.
    if (!mbSettingsLent)
        return;
    mbSettingsLent = false;
    RestoreSettings(mOwnSettings, false);
}

// Shared by Restore and TakeBackOwnSettings. It overwrites the complete record and then puts back
// the fields that must survive, so a field added to the record is restored by default and needs a
// line here only if it should stay as it is.
void cDBGame::RestoreSettings(const tGameSettings& from, bool all)
{
    // The online account and, unless everything is asked for, the sound
    // mix stay as the player last set them.
    tGameSettings kept = *mGameSettings;
    *mGameSettings = from;
    bMemCpy(mGameSettings->userName, kept.userName, sizeof(kept.userName));
    bMemCpy(mGameSettings->password, kept.password, sizeof(kept.password));
    // The eight sound fields stay as a group, so the record keeps matching the mix the player last
    // chose.
    if (!all) {
        mGameSettings->speakerSetting = kept.speakerSetting;
        mGameSettings->sfxVolume = kept.sfxVolume;
        mGameSettings->musicVolume = kept.musicVolume;
        mGameSettings->musicSetting = kept.musicSetting;
        mGameSettings->crowdVolume = kept.crowdVolume;
        mGameSettings->announcerVolume = kept.announcerVolume;
        mGameSettings->broadcastVolume = kept.broadcastVolume;
        mGameSettings->broadcastSetting = kept.broadcastSetting;
    }
}

namespace {
// Copies at most 31 characters and always ends the field; a caller that
// passes more gets a shortened name rather than a field without its end.
void CopyLoginField(char (&field)[32], const char* text)
{
    // Clearing the whole field first gives a null text an empty result and leaves no rest of a
    // longer earlier text behind the new one, which matters because WriteGameSettings stores the
    // full field. The text must not point into the field itself, since it would be wiped before
    // the copy.
    bMemSet(field, 0, sizeof(field));
    if (text != nullptr)
        bStrNCpy(field, text, static_cast<int>(sizeof(field)) - 1);
}
}  // namespace

// Changes the live record alone. The backup and lent copies need no update, because
// RestoreSettings and GetSettings both take the login from the live record.
void cDBGame::SetLoginSettings(const char* userName, const char* password)
{
    CopyLoginField(mGameSettings->userName, userName);
    CopyLoginField(mGameSettings->password, password);
}

// Turns a referee type into the global infraction amounts. Types 1 and 2 have their own rows, and
// any other number gets the values set at the top, so an unexpected type from a save still gives a
// complete preset.
void cDBGame::ApplyRefereePreset(unsigned refereeType, bool withCheckFromBehind)
{
    // These are the values for type 0. Type 2 replaces all five, while type 1 replaces four and
    // leaves fromBehind at 0.
    float interference = 50.0f, pass = 60.0f, loosePuck = 10.0f, fromBehind = 0.0f, meterLoss = 1.0f;
    if (refereeType == 2) {
        interference = 80.0f;
        pass = 100.0f;
        loosePuck = 20.0f;
        fromBehind = 10.0f;
        meterLoss = 0.5f;
    } else if (refereeType == 1) {
        interference = 65.0f;
        pass = 80.0f;
        loosePuck = 15.0f;
        meterLoss = 0.75f;
    }
    g_fInfractionAmountInterference = interference;
    g_fInfractionAmountPassInterference = pass;
    g_fInfractionAmountLoosePuckInterference = loosePuck;
    // InitGameData passes true and sets this amount too. SetDefaultGameSettings passes false, so a
    // reset leaves the amount from the last full preset in force.
    if (withCheckFromBehind)
        g_fInfracitonAmountCheckFromBehind = fromBehind;
    g_fInfractionMeterLossPerSecond = meterLoss;
    // The same for each referee type.
    g_fCleanCheckTime = 1.0f;
}

// Sets the rule fields of any settings record, not just the live one. Fields it does not name keep
// their contents, so a caller that wants a fully known record must clear it first, as
// SetDefaultGameSettings does.
void SetDefaultMatchRules(tGameSettings* s)
{
    s->gameType = 0;
    s->energy = 0;
    s->mercyRule = 0;
    s->mercyGoals = 0;
    s->tieBreaker = 0;
    s->waysToWin = 0;
    s->homeCoaching = 0;
    s->awayCoaching = 0;
    s->faceoffs = 0;
    s->shotAimingHome = 1;
    s->shotAimingAway = 1;
    s->lineChangeHome = 1;
    s->lineChangeAway = 1;
    s->fatigue = 1;
    s->clockType = 0;
    s->refereeType = 0;
    s->goalieControl[0] = 1;
    s->goalieControl[1] = 1;
    // Copies the whole tuning block, so earlier tuning does not survive a rule reset.
    s->advanced = gDefaultAdvancedSettings;
    s->advanced.fightingDifficulty = 2;
    s->cheatMask = 0;
}

// Rebuilds the live record from zero: what must survive is copied to kept, the record is cleared,
// and then the defaults are filled in. A field without a line here or in SetDefaultMatchRules ends
// as 0. The referee and rule globals are updated on the way, but the new volumes are not sent;
// InitSoundSettings does that.
bool cDBGame::SetDefaultGameSettings(bool resetJukebox)
{
    tGameSettings* s = mGameSettings;
    // Taken before the clearing, because the login, the period length and the song switches are
    // read from it further down.
    tGameSettings kept = *s;
    bMemSet(s, 0, sizeof(*s));
    bMemCpy(s->userName, kept.userName, sizeof(kept.userName));
    bMemCpy(s->password, kept.password, sizeof(kept.password));

    // Must follow the clearing, which would otherwise wipe the rules again.
    SetDefaultMatchRules(s);

    s->camera = 2;
    s->cameraZoom = 4;
    s->autoReplay = 1;
    s->showScoreOverlay = 1;
    s->showTurboMeters = 1;
    s->indicator = 1;
    s->showShotSpeed = 1;
    s->showHotSpot = 0;

    // A reset from the pause menu must not change the length of the match
    // being played.
    if (pFEManager != nullptr && pFEManager->mContext == eFE_IN_GAME)
        s->periodLength = kept.periodLength;
    else
        s->periodLength = 3;

    s->skillLevel = 0;
    s->speed = 10;
    s->penalties = 0;
    s->fighting = 1;
    s->ruleSet = 4;
    s->offsides = 0;
    s->icing = 1;
    s->twoLinesPass = 0;
    // The three rule globals are flags derived from the fields just set: with offsides 0, icing 1
    // and twoLinesPass 0 they become 0, 1 and 0. Any field value other than 1 counts as off.
    g_nOffsides = s->offsides == 1 ? 1 : 0;
    g_nIcing = s->icing == 1 ? 1 : 0;
    g_nTwoLinePass = s->twoLinesPass == 1 ? 1 : 0;

    // The record was cleared, so the first branch gives exactly 0xF, the switches of songs 0 to 3
    // on and the rest off. The second branch keeps the player's switches, but numSongs is still
    // set to 2 below.
    if (resetJukebox)
        s->jukebox.songStatus |= 0xF;
    else
        s->jukebox.songStatus = kept.jukebox.songStatus;

    // Type 0 matches the refereeType that SetDefaultMatchRules has just stored, so record and
    // globals agree.
    ApplyRefereePreset(0, false);

    s->speakerSetting = 2;
    // Volumes run from 0 to 20, the range CheckGameSettings enforces, so 15 is sent as an
    // intensity of 0.75 and 13 as 0.65.
    s->sfxVolume = 15;
    s->musicVolume = 13;
    s->crowdVolume = 13;
    s->announcerVolume = 0;
    s->broadcastVolume = 0;
    s->broadcastSetting = 0;
    s->musicSetting = 1;
    s->jukebox.numSongs = 2;

    // Each of the eight pads gets the standard layout, but its rumble flag comes from the pad's
    // present switch rather than from the table, so a reset does not turn vibration back on for a
    // player who switched it off.
    for (int pad = 0; pad < 8; ++pad) {
        s->padMappingArray[pad] = gPadMappingArray;
        s->padMappingArray[pad].rumble = PadForceFeedbackOn(pad) ? 1 : 0;
    }
    return true;
}

// Sends the volumes of the live record as events and then applies the jukebox. Without an event
// manager the volumes are skipped, but the jukebox step still runs, since it depends on the music
// manager instead.
void cDBGame::InitSoundSettings()
{
    if (pEventManager != nullptr) {
        const tGameSettings* s = mGameSettings;
        // One event to send. hasSubType2 tells whether subType2 is to be written at all, so that
        // events without a second type keep whatever MakeEvent put there.
        struct Volume {
            int subType;
            bool hasSubType2;
            int subType2;
            uint8_t volume;
        };
        // Six events from five volumes: the crowd volume goes out twice, under second types -1 and
        // 2, and both must carry the same level. The broadcast entry takes its second type from
        // broadcastSetting.
        const Volume volumes[6] = {
            {2, false, 0, s->musicVolume},
            {0, false, 0, s->sfxVolume},
            {3, true, -1, s->crowdVolume},
            {3, true, 2, s->crowdVolume},
            {5, true, s->broadcastSetting, s->broadcastVolume},
            {4, false, 0, s->announcerVolume},
        };
        for (const Volume& v : volumes) {
            tEvent* event = pEventManager->MakeEvent(ET_SET_VOLUME);
            // An event that could not be made costs just that one volume; the loop goes on with
            // the others.
            if (event == nullptr)
                continue;
            event->SubType = v.subType;
            if (v.hasSubType2)
                event->SubType2 = v.subType2;
            // Scales 0 to 20 into 0.0 to 1.0. The cast to float comes before the division, which
            // would otherwise drop the fraction.
            event->Intensity = static_cast<float>(v.volume) / 20.0f;
        }
    }
    InitJukeBox();
}

// Applies the music mode and the saved song switches. It may be called before the sound system is
// up, in which case it does nothing and has to be called again later to take effect.
void cDBGame::InitJukeBox()
{
    // The tunes are switched in the music manager, which only exists once the
    // sound system has started; until then there is nothing to tell.
    cKrexMusicManager* music = g_pMusicManager;
    if (music == nullptr)
        return;
    const tGameSettings* s = mGameSettings;
    g_soundSetup.SetMusicModeFromSettings(s->musicSetting);

    // The jukebox screen saves one bit per song of its list, which runs
    // through the front-end categories in order; the record holds one word,
    // so songs past its 32 bits have nothing saved and keep their switch.
    const uint32_t savedBits = 32;
    const uint32_t numCategories = music->FE_GetNumCategories();
    // The limit of 32 also keeps the shift below valid, as shifting a 32-bit value by 32 is
    // undefined.
    for (uint32_t song = 0; song < s->jukebox.numSongs && song < savedBits; ++song) {
        uint32_t tune = song;
        uint32_t category = 0;
        // Turns the running song number into a category and a tune inside it by taking off the
        // size of each category passed. With categories of 3 and 5 tunes, song 4 is not below 3,
        // so 3 is taken off and it becomes tune 1 of category 1. A category without tunes is
        // passed over, because no number is below 0.
        while (category < numCategories && tune >= music->FE_GetNumTunes(category))
            tune -= music->FE_GetNumTunes(category++);
        if (category >= numCategories)
            break;  // beyond the last front-end category
        if (s->jukebox.songStatus & (1u << song))
            music->FE_SetTuneOn(category, tune);
        else
            music->FE_SetTuneOff(category, tune);
    }
}

// A missing manager or pad counts as on, so the defaults enable rumble for pads that are not there
// yet. The index is not checked and must be from 0 to 7.
bool cDBGame::PadForceFeedbackOn(int pad)
{
    if (pPadManager == nullptr || pPadManager->m_aPads[pad] == nullptr)
        return true;
    return pPadManager->m_aPads[pad]->m_IsForceFeedBackOn != 0;
}

// Gives each pad that has chosen a side its button layout and rumble flag, from the user's profile
// if one is in use and otherwise from the live settings. It needs the sides, the active users and
// their profile numbers to be set beforehand.
void cDBGame::ConfigureGamePads()
{
    if (pPadManager == nullptr)
        return;
    for (int pad = 0; pad < 8; ++pad) {
        // A pad without a side keeps its previous mapping and rumble flag.
        if (mGameData->padSides[pad] == eNO_SIDES)
            continue;
        tGlobalPad* globalPad = pPadManager->m_aPads[pad];
        if (globalPad == nullptr)
            continue;

        // The settings' layout is the fallback; the profile lookup below replaces the pointer when
        // it finds a usable profile.
        const tFEPad* mapping = &mGameSettings->padMappingArray[pad];
        uint32_t userIndex = mUsersGameStats[pad].userIndex;
        // The number 255 marks an active user who plays without a profile.
        if (IsUserActive(pad) && userIndex != 255) {
            // A profile index beyond the user table (a damaged save) keeps
            // the settings' layout rather than reading past the table.
            cDBUsers* users = cDBUsers::mDBUsersInstance;
            if (users != nullptr && userIndex < static_cast<uint32_t>(cDBUsers::MAX_USERS))
                mapping = &users->GetUser(static_cast<int>(userIndex))->padMappingArray;
        }

        globalPad->m_IsForceFeedBackOn = mapping->rumble > 0 ? 1 : 0;
        // The saved layout lists an action for each button, while the pad wants a button for each
        // action, so the loop inverts the table: PAD_PASS at position 0 stores 0x40 under
        // PAD_PASS. Both rows fill the same table, so an action found twice ends with the button
        // met last, row 1 after row 0. Actions missing from the layout keep their former button.
        for (int row = 0; row < 2; ++row) {
            for (int button = 0; button < 8; ++button) {
                // The layout comes from a save or a profile: an action number
                // outside the action table is ignored.
                uint32_t action = mapping->padMapping[row][button];
                if (action < PAD_NUM_ACTIONS)
                    globalPad->m_aRemap[action] = gButtonMapping[button];
            }
        }
    }
}

// Applies the referee of the live settings in full, including the check-from-behind amount. It has
// to run again whenever refereeType changes, as PutSettings does.
void cDBGame::InitGameData()
{
    ApplyRefereePreset(mGameSettings->refereeType, true);
}

// Returns a pointer into the database's own blocks, so writes through it change the statistics.
// The period being played has a separate block, and other periods come from the stored ones. The
// side is not checked and must be a valid index.
tTeamPeriodStats* cDBGame::GetTeamPeriodStats(int side, int period)
{
    if (period == mGameData->period)
        return &mTeamsCurPeriodStats[side];
    // All overtime periods share the fourth block; a period outside the four
    // blocks reads the nearest one rather than memory beyond them.
    int index = period - 1;
    // Periods count from 1, so period 2 reads block 1. Period 6 gives index 5 and is cut to 3, and
    // period 0 gives -1 and is raised to 0.
    if (index > 3)
        index = 3;
    if (index < 0)
        index = 0;
    return &mTeamsPeriodsStats[side][index];
}

// The active users are bits of one word: a value of 5 means slots 0 and 2. A negative slot is
// answered with 0 before the shift, which would be undefined for it.
int cDBGame::IsUserActive(int slot) const
{
    if (slot < 0)
        return 0;
    return (mGameData->usersActive & (1 << slot)) != 0 ? 1 : 0;
}

// Gives 1 for a win, 0 for a loss, 2 for equal scores and 3 for a slot on neither side, so the
// result must not be used as a plain true or false. It compares the present score and does not ask
// whether the match is over.
int cDBGame::DidUserWin(int slot) const
{
    int side = mGameData->padSides[slot];
    if (side != eHOME && side != eAWAY)
        return 3;
    int own = mGameData->score[side];
    // Flipping the lowest bit turns one side's number into the other's, which is why slots without
    // a side are sent away first.
    int other = mGameData->score[side ^ 1];
    if (own > other)
        return 1;
    if (own < other)
        return 0;
    return 2;
}

namespace {
// Equal scores count as a home lead.
int LeadingSide(const tGameData* data)
{
    return data->score[eHOME] < data->score[eAWAY] ? eAWAY : eHOME;
}
}  // namespace

// Judges by the present score and does not test whether the match has ended, so the caller must
// ask at the right moment. The bool argument has no effect.
bool cDBGame::IsDunmarCupWon(bool) const
{
    const tGameData* data = mGameData;
    int leader = LeadingSide(data);
    // A possibleWinner of 2 lets either side take the cup; any other value is the number of the
    // one side that can, and that side must be leading.
    bool winnerPossible = data->possibleWinner == 2 || data->possibleWinner == static_cast<uint32_t>(leader);
    if (data->gameType == eDUNMAR_CUP_GAME)
        return winnerPossible;
    // When just one side can win, the leader's team number decides between the two cups: 30 and
    // above is answered here, below 30 by IsVelmontCupWon.
    if (data->gameType == eVELMONT_CUP_GAME)
        return data->possibleWinner == 2 ||
               (data->possibleWinner == static_cast<uint32_t>(leader) && mGameTeams[leader] >= 30);
    return false;
}

// True only in a Velmont game whose leader may win and has a team number below 30. Like the Dunmar
// query, it reads the present score and ignores its argument.
bool cDBGame::IsVelmontCupWon(bool) const
{
    const tGameData* data = mGameData;
    if (data->gameType != eVELMONT_CUP_GAME)
        return false;
    int leader = LeadingSide(data);
    bool winnerPossible = data->possibleWinner == 2 || data->possibleWinner == static_cast<uint32_t>(leader);
    return winnerPossible && mGameTeams[leader] < 30;
}

// Both values belong together, since the cup queries read them as a pair: possibleWinner is a side
// number, or 2 when either side can win.
void cDBGame::SetGameType(eGAME_TYPE type, unsigned possibleWinner)
{
    mGameData->gameType = type;
    mGameData->possibleWinner = possibleWinner;
}

void cDBGame::ResetAllLockStates()
{
    for (int pad = 0; pad < 8; ++pad)
        mGameData->padLocked[pad] = 0;
}

// Fills the turbo of every user slot, active or not, so a user who joins later also starts at 100.
void cDBGame::ResetUserTurbo()
{
    for (int slot = 0; slot < NUM_USERS; ++slot)
        mGameData->turbo[slot] = 100.0f;
}

// The order of the reads is the stored layout: 28 bytes, with the two pass counts at offset 8 and
// the possession time at offset 20. WriteTeamGameStats must list the same fields in the same order
// and widths, and the input must hold all 28 bytes.
void ReadTeamGameStats(const uint8_t* in, tTeamGameStats* out)
{
    cDBByteReader r(in);
    out->shots = r.U8();
    out->goals = r.U8();
    out->assists = r.U8();
    out->dummy = r.U8();
    out->oneTimerGoals = r.U8();
    out->oneTimers = r.U8();
    out->faceoffsAttempted = r.U8();
    out->faceoffsSucceeded = r.U8();
    out->passesAttempted = r.U16();
    out->passesSucceeded = r.U16();
    out->hits = r.U8();
    out->steals = r.U8();
    out->pims = r.U8();
    out->goalsAgainst = r.U8();
    out->ppGoals = r.U8();
    out->ppChances = r.U8();
    out->shGoals = r.U8();
    out->shChances = r.U8();
    out->possessionTime = r.F32();
    out->breakawayAttempts = r.U8();
    out->breakawayGoals = r.U8();
    out->fightsWon = r.U8();
    out->fightsTotal = r.U8();
}

// The mirror of ReadTeamGameStats; a change to one without the other shifts every field after it.
// The output needs room for 28 bytes.
void WriteTeamGameStats(const tTeamGameStats& in, uint8_t* out)
{
    cDBByteWriter w(out);
    w.U8(in.shots);
    w.U8(in.goals);
    w.U8(in.assists);
    w.U8(in.dummy);
    w.U8(in.oneTimerGoals);
    w.U8(in.oneTimers);
    w.U8(in.faceoffsAttempted);
    w.U8(in.faceoffsSucceeded);
    w.U16(in.passesAttempted);
    w.U16(in.passesSucceeded);
    w.U8(in.hits);
    w.U8(in.steals);
    w.U8(in.pims);
    w.U8(in.goalsAgainst);
    w.U8(in.ppGoals);
    w.U8(in.ppChances);
    w.U8(in.shGoals);
    w.U8(in.shChances);
    w.F32(in.possessionTime);
    w.U8(in.breakawayAttempts);
    w.U8(in.breakawayGoals);
    w.U8(in.fightsWon);
    w.U8(in.fightsTotal);
}

namespace {
constexpr int ADVANCED_FIELDS = static_cast<int>(sizeof(tAdvancedSettings) / 4);
// Field numbers are used as offsets here, in IsFloatField and in CheckGameSettings, and the block
// takes 316 bytes in a save. A field added or removed stops the build at this point, so that the
// float list, the limit tables and the save size can be brought into line.
static_assert(ADVANCED_FIELDS == 79, "the tuning block holds 79 four-byte fields");

// Every field of the tuning block is a 32-bit integer or float; each is
// moved as its four little-endian bytes.
void ReadAdvanced(cDBByteReader& r, tAdvancedSettings* out)
{
    uint8_t* fields = reinterpret_cast<uint8_t*>(out);
    for (int i = 0; i < ADVANCED_FIELDS; ++i) {
        uint32_t v = r.U32();
        // Copying the four bytes keeps the bit pattern whether the field is an integer or a float;
        // assigning the number to a float field would convert its value instead.
        bMemCpy(fields + 4 * i, &v, 4);
    }
}

void WriteAdvanced(cDBByteWriter& w, const tAdvancedSettings& in)
{
    const uint8_t* fields = reinterpret_cast<const uint8_t*>(&in);
    for (int i = 0; i < ADVANCED_FIELDS; ++i) {
        uint32_t v;
        bMemCpy(&v, fields + 4 * i, 4);
        w.U32(v);
    }
}

// A pad takes 68 bytes: two rows of eight actions and the rumble word. The action numbers are
// taken as they come; CheckGameSettings and ConfigureGamePads deal with those out of range.
void ReadPad(cDBByteReader& r, tFEPad* out)
{
    for (int row = 0; row < 2; ++row)
        for (int k = 0; k < 8; ++k)
            out->padMapping[row][k] = r.U32();
    out->rumble = r.U32();
}

void WritePad(cDBByteWriter& w, const tFEPad& in)
{
    for (int row = 0; row < 2; ++row)
        for (int k = 0; k < 8; ++k)
            w.U32(in.padMapping[row][k]);
    w.U32(in.rumble);
}
}  // namespace

// Reads the record field by field rather than copying it whole, so the stored form does not depend
// on the compiler's layout or byte order. Values are not judged here, so a record from a save
// should go through CheckGameSettings before use.
void ReadGameSettings(const uint8_t* in, tGameSettings* out)
{
    cDBByteReader r(in);
    out->skillLevel = r.U8();
    out->gameType = r.U8();
    out->speed = r.U8();
    out->tradeLogic = r.U8();
    out->dummy = r.U8();
    out->penalties = r.U8();
    out->fighting = r.U8();
    out->energy = r.U8();
    out->mercyRule = r.U8();
    out->mercyGoals = r.U8();
    out->tieBreaker = r.U8();
    out->waysToWin = r.U8();
    out->homeCoaching = r.U8();
    out->awayCoaching = r.U8();
    out->faceoffs = r.U16();
    out->camera = r.U16();
    out->cameraZoom = r.U16();
    out->showScoreOverlay = r.U8();
    out->showTurboMeters = r.U8();
    out->autoReplay = r.U8();
    out->showShotMeter = r.U8();
    out->showHotSpot = r.U8();
    out->showShotSpeed = r.U8();
    out->puckShadow = r.U8();
    out->shotTarget = r.U8();
    out->puckStreak = r.U8();
    out->indicator = r.U8();
    out->offsides = r.U8();
    out->icing = r.U8();
    out->twoLinesPass = r.U8();
    out->ruleSet = r.U8();
    out->shotAimingHome = r.U8();
    out->shotAimingAway = r.U8();
    out->lineChangeHome = r.U8();
    out->lineChangeAway = r.U8();
    out->fatigue = r.U8();
    out->periodLength = r.U8();
    out->clockType = r.U8();
    out->refereeType = r.U8();
    out->speakerSetting = r.U8();
    out->sfxVolume = r.U8();
    out->musicVolume = r.U8();
    out->musicSetting = r.U8();
    out->crowdVolume = r.U8();
    out->announcerVolume = r.U8();
    out->broadcastVolume = r.U8();
    out->broadcastSetting = r.U8();
    // The two padding bytes are part of the stored layout: they bring goalieControl to offset 52,
    // a multiple of four. Leaving them out would shift all that follows.
    out->padding[0] = r.U8();
    out->padding[1] = r.U8();
    out->goalieControl[0] = r.U32();
    out->goalieControl[1] = r.U32();
    out->jukebox.numSongs = r.U32();
    out->jukebox.songStatus = r.U32();
    for (tFEPad& pad : out->padMappingArray)
        ReadPad(r, &pad);
    ReadAdvanced(r, &out->advanced);
    // Both login fields are read at full size, with no promise of an ending zero;
    // CheckGameSettings puts one in where it is missing.
    r.Bytes(out->userName, sizeof(out->userName));
    r.Bytes(out->password, sizeof(out->password));
    out->cheatMask = r.U32();
}

// Must match ReadGameSettings field for field, in order and width, padding bytes included. The
// caller provides a buffer large enough for the whole image, as nothing here checks its size.
void WriteGameSettings(const tGameSettings& in, uint8_t* out)
{
    cDBByteWriter w(out);
    w.U8(in.skillLevel);
    w.U8(in.gameType);
    w.U8(in.speed);
    w.U8(in.tradeLogic);
    w.U8(in.dummy);
    w.U8(in.penalties);
    w.U8(in.fighting);
    w.U8(in.energy);
    w.U8(in.mercyRule);
    w.U8(in.mercyGoals);
    w.U8(in.tieBreaker);
    w.U8(in.waysToWin);
    w.U8(in.homeCoaching);
    w.U8(in.awayCoaching);
    w.U16(in.faceoffs);
    w.U16(in.camera);
    w.U16(in.cameraZoom);
    w.U8(in.showScoreOverlay);
    w.U8(in.showTurboMeters);
    w.U8(in.autoReplay);
    w.U8(in.showShotMeter);
    w.U8(in.showHotSpot);
    w.U8(in.showShotSpeed);
    w.U8(in.puckShadow);
    w.U8(in.shotTarget);
    w.U8(in.puckStreak);
    w.U8(in.indicator);
    w.U8(in.offsides);
    w.U8(in.icing);
    w.U8(in.twoLinesPass);
    w.U8(in.ruleSet);
    w.U8(in.shotAimingHome);
    w.U8(in.shotAimingAway);
    w.U8(in.lineChangeHome);
    w.U8(in.lineChangeAway);
    w.U8(in.fatigue);
    w.U8(in.periodLength);
    w.U8(in.clockType);
    w.U8(in.refereeType);
    w.U8(in.speakerSetting);
    w.U8(in.sfxVolume);
    w.U8(in.musicVolume);
    w.U8(in.musicSetting);
    w.U8(in.crowdVolume);
    w.U8(in.announcerVolume);
    w.U8(in.broadcastVolume);
    w.U8(in.broadcastSetting);
    w.U8(in.padding[0]);
    w.U8(in.padding[1]);
    w.U32(in.goalieControl[0]);
    w.U32(in.goalieControl[1]);
    w.U32(in.jukebox.numSongs);
    w.U32(in.jukebox.songStatus);
    for (const tFEPad& pad : in.padMappingArray)
        WritePad(w, pad);
    WriteAdvanced(w, in.advanced);
    w.Bytes(in.userName, sizeof(in.userName));
    w.Bytes(in.password, sizeof(in.password));
    w.U32(in.cheatMask);
}

// Restores the unlock bits, the tracker bytes and the games played and won per team. The loops run
// over the arrays themselves, so a changed array size changes the stored layout too.
void ReadGlobalSettings(const uint8_t* in, tGlobalSettings* out)
{
    cDBByteReader r(in);
    for (uint32_t& bits : out->unlockables.unlockBits)
        bits = r.U32();
    r.Bytes(out->unlockables.tracker, sizeof(out->unlockables.tracker));
    for (uint32_t& n : out->gamesPlayedAsTeam)
        n = r.U32();
    for (uint32_t& n : out->gamesWonAsTeam)
        n = r.U32();
}

// Writes the groups in the order ReadGlobalSettings expects them: unlock bits, tracker, games
// played, games won.
void WriteGlobalSettings(const tGlobalSettings& in, uint8_t* out)
{
    cDBByteWriter w(out);
    for (uint32_t bits : in.unlockables.unlockBits)
        w.U32(bits);
    w.Bytes(in.unlockables.tracker, sizeof(in.unlockables.tracker));
    for (uint32_t n : in.gamesPlayedAsTeam)
        w.U32(n);
    for (uint32_t n : in.gamesWonAsTeam)
        w.U32(n);
}

namespace {
// The fields of the tuning block that are floats, by field number.
bool IsFloatField(int field)
{
    // Numbers count the fields of tAdvancedSettings from 0, so turboSpeed is 5 and fakeShotBonus
    // is 61. The list has to follow any reordering of the block. Treating a float as an integer
    // would clamp wrongly: the bits of -0.5 compare as a smaller signed integer than those of
    // -1.0, so a valid pokeCheckFrequency of -0.5 would be replaced by -1.0.
    static const uint8_t floats[] = {5,  8,  9,  11, 14, 19, 20, 21, 22, 33, 34, 35, 36, 37, 38, 39,
                                     48, 49, 52, 53, 54, 55, 56, 57, 59, 61};
    for (uint8_t f : floats)
        if (f == field)
            return true;
    return false;
}

// Reports one problem and clears the flag. Nothing sets the flag again, so a single report is
// enough to make the whole check return false.
void ReportSettings(const char* fileName, const char* what, bool* ok)
{
    bReportDataError(fileName, what);
    *ok = false;
}
}  // namespace

// Repairs the record in place and reports each kind of damage under the given file name. A false
// result means that something was changed, not that the record is unusable: the checked fields are
// within their limits either way. The checks are independent, so one bad field does not hide
// another.
bool CheckGameSettings(tGameSettings* s, const char* fileName)
{
    bool ok = true;
    char what[96];

    // The song switches are one 32-bit word.
    if (s->jukebox.numSongs > 32) {
        bSNPrintf(what, sizeof(what), "settings: %u songs, at most 32", s->jukebox.numSongs);
        ReportSettings(fileName, what, &ok);
        s->jukebox.numSongs = 32;
    }

    for (int pad = 0; pad < 8; ++pad) {
        for (int row = 0; row < 2; ++row) {
            for (int k = 0; k < 8; ++k) {
                // A reference, so the repair below writes straight into the record.
                uint32_t& action = s->padMappingArray[pad].padMapping[row][k];
                if (action < PAD_NUM_ACTIONS)
                    continue;
                bSNPrintf(what, sizeof(what), "settings: pad %d button %d gives action %u", pad, k, action);
                ReportSettings(fileName, what, &ok);
                // Takes the standard action for the same row and button, leaving the rest of the
                // player's layout alone.
                action = gPadMappingArray.padMapping[row][k];
            }
        }
    }

    uint8_t* volumes[] = {&s->sfxVolume, &s->musicVolume, &s->crowdVolume, &s->announcerVolume, &s->broadcastVolume};
    for (uint8_t* v : volumes) {
        // 20 is the divisor InitSoundSettings uses, so a larger volume would be sent as an
        // intensity above 1.0.
        if (*v > 20) {
            ReportSettings(fileName, "settings: volume above 20", &ok);
            *v = 20;
        }
    }
    if (s->speed > 20) {
        ReportSettings(fileName, "settings: game speed above 20", &ok);
        s->speed = 20;
    }

    // The record and the two limit tables have the same type, so one field number reaches a value
    // and both its bounds at the same byte offset.
    uint8_t* fields = reinterpret_cast<uint8_t*>(&s->advanced);
    const uint8_t* lows = reinterpret_cast<const uint8_t*>(&gMinSettings);
    const uint8_t* highs = reinterpret_cast<const uint8_t*>(&gMaxSettings);
    for (int i = 0; i < ADVANCED_FIELDS; ++i) {
        bool clamped = false;
        if (IsFloatField(i)) {
            float v, lo, hi;
            bMemCpy(&v, fields + 4 * i, 4);
            bMemCpy(&lo, lows + 4 * i, 4);
            bMemCpy(&hi, highs + 4 * i, 4);
            // A NaN compares false both ways: it takes the lower bound.
            if (!(v >= lo)) {
                v = lo;
                clamped = true;
            } else if (v > hi) {
                v = hi;
                clamped = true;
            }
            bMemCpy(fields + 4 * i, &v, 4);
        } else {
            // Integer fields are compared as signed numbers, which the range of -50 to 50 for
            // shooting and its neighbours needs. A fightHealth of 0 becomes 1, and a
            // controllerLatency of 75 becomes 59.
            int32_t v, lo, hi;
            bMemCpy(&v, fields + 4 * i, 4);
            bMemCpy(&lo, lows + 4 * i, 4);
            bMemCpy(&hi, highs + 4 * i, 4);
            if (v < lo || v > hi) {
                v = v < lo ? lo : hi;
                clamped = true;
            }
            bMemCpy(fields + 4 * i, &v, 4);
        }
        // The report gives the field's number, counted as in IsFloatField, not its name.
        if (clamped) {
            bSNPrintf(what, sizeof(what), "settings: tuning field %d out of its range", i);
            ReportSettings(fileName, what, &ok);
        }
    }

    // The login fields are text the online screens show and send: each must
    // end inside its field.
    if (s->userName[sizeof(s->userName) - 1] != 0 || s->password[sizeof(s->password) - 1] != 0) {
        ReportSettings(fileName, "settings: login text without its end", &ok);
        // Ending both fields is harmless when just one was bad, since the last byte of the other
        // is already 0. A text that filled its field loses its last character.
        s->userName[sizeof(s->userName) - 1] = 0;
        s->password[sizeof(s->password) - 1] = 0;
    }
    return ok;
}
