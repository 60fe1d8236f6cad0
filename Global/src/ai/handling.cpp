/*
 * Defines the storage and starting values for the tuning globals that handling.h declares. Most
 * are plain constants, but five start at zero and are worked out from others by
 * InitHandlingValues. A static initialiser at the end of the file makes that call once during
 * program start-up. Nothing watches the source values, so a change to one reaches its derived
 * value only when InitHandlingValues is called again.
 */
#include "Global/src/ai/handling.h"

float tweakAcceleration = 5.5f;
float tweakDeceleration = 7.5f;
float tweakCoastDeceleration = 1.82f;
float tweakStumbleDeceleration = 9.1f;
float tweakHittingDeceleration = 36.76f;
float tweakMinHittingSpeed = 1.09f;
float tweakSlideDeceleration = 4.36f;
// Entry lies 1.5 m/s above exit, so a speed wavering around one of the two figures does not cross
// both. Keep the entry speed the higher when tuning.
float tweakEnterInlineSpeed = 6.0f;
float tweakExitInlineSpeed = 4.5f;
float gSpeedHighBound = 8.19f;
float gSpeedLowBound = 4.64f;
float gStopNearBoardsDist = 3.0f;
float g_fTurnSeekPercentUpperBound = 0.005f;
float g_fTurnSeekPercentLowerBound = 0.004f;
float g_fTurnBodySeekPercentUpperBound = 0.005f;
float g_fTurnBodySeekPercentLowerBound = 0.004f;
// The lower bounds of the steps are the larger ones: a poor skater snaps
// round in bigger steps while a good one carves.
int g_nTurnMaxStepUpperBound = 115;
int g_nTurnMaxStepLowerBound = 120;
int g_nTurnBodyMaxStepUpperBound = 115;
int g_nTurnBodyMaxStepLowerBound = 120;
float g_fPuckCarrierTurnSeekPercentUpperBound = 0.004f;
float g_fPuckCarrierTurnSeekPercentLowerBound = 0.003f;
float g_fPuckCarrierTurnBodySeekPercentUpperBound = 0.004f;
float g_fPuckCarrierTurnBodySeekPercentLowerBound = 0.003f;
int g_nPuckCarrierTurnMaxStepUpperBound = 115;
int g_nPuckCarrierTurnMaxStepLowerBound = 120;
int g_nPuckCarrierTurnBodyMaxStepUpperBound = 115;
int g_nPuckCarrierTurnBodyMaxStepLowerBound = 120;
// Zero is only a placeholder until InitHandlingValues runs. Static initialisers in other source
// files have no fixed order against this one, so they must not rely on a derived value.
float g_fTuneStandStillAccel = 0.0f;

// At the two rates below, a full 100 drains in about 2.2 seconds (100 / 45) and refills in about
// 2.9 (100 / 35).
float gMaxTurbo = 100.0f;
float gTurboGainPerSecond = 35.0f;
float gTurboLossPerSecond = 45.0f;
float gTurboAdjust = 3.64f;
float gTurboBurstAdjust = 3.64f;
float gTurboBurstDuration = 0.33f;
float gTurboRequiredForBurst = 15.0f;
float gTurboAcceleration = 10.0f;
float gTurboDeceleration = 2.5f;
float gfMinComputerTurboTime = 0.5f;
float gTurboRequiredForBigShot = 0.0f;
float gTurboRequiredForBigCheck = 0.0f;

// Starting from 35 and adding 25 per fight gives 60, 85 and then 110, and the last is beyond this
// maximum of 99. Weigh the three figures together when changing one.
int gPlayerStressMax = 99;
int gPlayerStressFightThreshold = 35;
int gFightThresholdAddedPerFight = 25;
int gStressReliefFromFight = 25;
int gStressAggressionMultiplier = 2;
int gAddedStressForGoalieChecked = 5;
int gAddedStressForBigCheckReceived = 5;
int gAddedStressForSmallCheckReceived = 3;
int gAddedStressForInterference = 3;
int gAddedStressForGoalAllowed = 2;
int gReducedStressForGoalScored = 1;

// The three levels must stay in ascending order. The additive 300 further down is used up in three
// seconds at a loss of 100 per second.
float gfLevel1HitIntensity = 1100.0f;
float gfLevel2HitIntensity = 1450.0f;
float gfLevel3HitIntensity = 2000.0f;
float gfAdditiveHitIntensity = 300.0f;
float gfAdditiveHitLossPerSecond = 100.0f;
float gfStumbleIntensity = 0.0f;
int g_nHitLevel1FatigueAmount = 3;
int g_nHitLevel2FatigueAmount = 6;
int g_nHitLevel3FatigueAmount = 10;
int g_nHitIntoBoardsFatigueAmount = 9;
int g_nHitThroughGlassFatigueAmount = 10;
int g_nSlashFatigueAmount = 9;
float gOverBoardsMass = 10000.0f;
float gCheckMass = 300.0f;
float gDekeMass = 400.0f;
float gfFaceoffInfractionImunityTimer = 1.0f;

float gPassSpeedHighBound = 22.5f;
float gPassSpeedLowBound = 15.0f;
float gPassTolerance = 0.5f;
float gReceivePassBailoutVelocity = 1.5f;
float gBlockPassPossessionTime = 3.0f;
float gIngnoreOpponentPassRadius = 1.0f;
float gfBlockPassReactionTime = 0.15f;
float gfMinBlockPassMe2TargetDist = 2.0f;
float gfHitPassReceiverReactionTime = 0.25f;
float fLooseTolerance = 1.0f;

float gShotSpeedHighBound = 30.0f;
float gShotSpeedLowBound = 20.0f;
float gShotSmokingSpeed = 0.0f;
float gMaxSlapShotWindupTime = 0.7f;
float gMaxSlapShotPowerBoostPercent = 1.0f;
float gMaxOneTimerPowerBoostPercent = 0.6f;

float gMaxPokeCheckRange = 5.5f;
float gMaxLungeRadius = 2.7f;
float gMinCheckingSpeed = 2.5f;
float gfReactionTime = 0.25f;
// In these low and high difficulty pairs the low figure is the larger: times shrink as difficulty
// rises, here from 2.5 seconds to 0.1.
float g_fDekeReactionTimeLowDifficulty = 2.5f;
float g_fDekeReactionTimeHighDifficulty = 0.1f;
float g_fDekeResetTimeLowDifficulty = 5.0f;
float g_fDekeResetTimeHighDifficulty = 0.75f;
float g_fBodyDekeMinDistance = 2.0f;
float g_fStickDekeMinDistance = 2.3f;
float g_fTargetPredictTime = 0.2f;
float g_fMinGuardPuckSpeed = 4.0f;
float gReachForMinPuckDist = 1.1f;
float gReachForMaxPuckDist = 2.5f;
float gReachForPuckClosingSpeed = 30.0f;
float gReachForPuckResetTime = 0.2f;
float gBlockShotResetTime = 0.75f;
int gBlockShotDifficultySkew = 0;
float gSelectToGoalieTime = 0.45f;

float gPokeDisablePickupMaxTime = 1.0f;
float gShotDisablePickupMaxTime = 0.4f;
float gPickupDifficultyModifier = 0.2f;

int gDifficultyLevelMax = 20;
// The bases should stay within 0 to gDifficultyLevelMax; the last one equals it. Base 12 sits
// exactly on two of the gates below, so moving either by one level changes which side of the gate
// that base falls on.
int gDifficultyLevelBase[4] = {4, 8, 12, 20};
unsigned int gDifficultyLevelAllowBlockPass = 12;
unsigned int gDifficultyLevelAllowReachForPuck = 12;
unsigned int gDifficultyLevelAllowBlockShot = 11;
unsigned int gDifficultyLevelReduceUsersAI = 15;

// The four distances shrink as pressure grows, from 12 m down to 3.4 m. Keep them in descending
// order so that the bands do not overlap.
float P_SLIGHT_DIST = 12.0f;
float P_LOW_DIST = 8.0f;
float P_MED_DIST = 5.5f;
float P_HIGH_DIST = 3.4f;
float gClosingSpeedPressureMultiplier = 0.28f;
float gBreakAwayFreeRadius = 2.0f;
float gBreakawayDuration = 5.0f;

float gfPunchProbability[5] = {0.325f, 0.275f, 0.23f, 0.14f, 0.115f};
int gnFightDelay[5] = {50, 50, 50, 70, 80};
float gFighterDistanceApart = 0.55f;
float gFightTimeout = 1000.0f;
float gMaxHealthRegen = 0.6f;
float gMinHealthRegen = 0.3f;
float gLightPunch1Damage = 4.2f;
float gLightPunch3Damage = 7.0f;
float gHeavyPunch2Damage = 9.0f;
float gGrabDamage = 16.0f;
float gBlockedLightPunchDamage = 1.0f;
float gMajorPunchDamage = 0.0f;
float gHeadHeightAdjust = 0.15f;
float gFistHeadConnectDist = 0.33f;
float gFistBodyConnectDist = 0.8f;
int gnFightGroup0 = 50;
int gnFightGroup1 = 79;
int gnFightNonGroupFreq = 25;
float gfFight_SpinTime = 0.1f;
float gfFight_TotalSpinTime = 1.0f;
unsigned char gbFight_AIFights = 1;
float gfFight_FighterHealth = 3.0f;
int gAlwaysFight = 0;

// Reads only source values and writes only derived ones, so it can be repeated at will and its
// lines can stand in any order. A value set by hand in one of the five is overwritten by the next
// call.
void InitHandlingValues()
{
    // With the starting figures this is 2.5 x 5.5 = 13.75 m/s^2.
    g_fTuneStandStillAccel = 2.5f * tweakAcceleration;
    // Gives 27.9 m/s from the upper shot speed of 30, so a change to that bound moves this
    // threshold with it.
    gShotSmokingSpeed = 0.93f * gShotSpeedHighBound;
    // Both turbo requirements come to 50 of 100. They are separate values, so one can be retuned
    // without the other.
    gTurboRequiredForBigShot = gMaxTurbo / 2.0f;
    gTurboRequiredForBigCheck = gMaxTurbo / 2.0f;
    // Gives 6.9, just under the 7.0 it is taken from.
    gMajorPunchDamage = gLightPunch3Damage - 0.1f;
}

namespace {

// The derived values must hold before any match starts; the sources above
// are constant-initialised, so they are all in place when this runs.
[[maybe_unused]] const bool sHandlingReady = (InitHandlingValues(), true);

}  // namespace
