// The players' handling: every tuning value of skating, turbo, stress, hits,
// passing, shooting, checking, pickups, difficulty, pressure and fights, as
// plain globals read at the point of use. Distances are metres, times
// seconds, speeds m/s, accelerations m/s^2; angle steps are 16-bit angle
// units per millisecond.
#pragma once

// Movement and turning. A player's skating rating places his value between
// the upper and lower bound; the person defaults take the upper bounds.
extern float tweakAcceleration;
extern float tweakDeceleration;
extern float tweakCoastDeceleration;
extern float tweakStumbleDeceleration;
extern float tweakHittingDeceleration;
extern float tweakMinHittingSpeed;
extern float tweakSlideDeceleration;
extern float tweakEnterInlineSpeed;
extern float tweakExitInlineSpeed;
extern float gSpeedHighBound;
extern float gSpeedLowBound;
extern float gStopNearBoardsDist;
extern float g_fTurnSeekPercentUpperBound;
extern float g_fTurnSeekPercentLowerBound;
extern float g_fTurnBodySeekPercentUpperBound;
extern float g_fTurnBodySeekPercentLowerBound;
extern int g_nTurnMaxStepUpperBound;
extern int g_nTurnMaxStepLowerBound;
extern int g_nTurnBodyMaxStepUpperBound;
extern int g_nTurnBodyMaxStepLowerBound;
extern float g_fPuckCarrierTurnSeekPercentUpperBound;
extern float g_fPuckCarrierTurnSeekPercentLowerBound;
extern float g_fPuckCarrierTurnBodySeekPercentUpperBound;
extern float g_fPuckCarrierTurnBodySeekPercentLowerBound;
extern int g_nPuckCarrierTurnMaxStepUpperBound;
extern int g_nPuckCarrierTurnMaxStepLowerBound;
extern int g_nPuckCarrierTurnBodyMaxStepUpperBound;
extern int g_nPuckCarrierTurnBodyMaxStepLowerBound;
// A skater below half his top speed pushes off harder than this: derived,
// 2.5 x tweakAcceleration.
extern float g_fTuneStandStillAccel;

// Turbo.
extern float gMaxTurbo;
extern float gTurboGainPerSecond;
extern float gTurboLossPerSecond;
extern float gTurboAdjust;
extern float gTurboBurstAdjust;
extern float gTurboBurstDuration;
extern float gTurboRequiredForBurst;
extern float gTurboAcceleration;
extern float gTurboDeceleration;
extern float gfMinComputerTurboTime;
extern float gTurboRequiredForBigShot;   // derived: half of gMaxTurbo
extern float gTurboRequiredForBigCheck;  // derived: half of gMaxTurbo

// Stress. gStressAggressionMultiplier is the one value play changes: the
// sides set it when they claim their pads.
extern int gPlayerStressMax;
extern int gPlayerStressFightThreshold;
extern int gFightThresholdAddedPerFight;
extern int gStressReliefFromFight;
extern int gStressAggressionMultiplier;
extern int gAddedStressForGoalieChecked;
extern int gAddedStressForBigCheckReceived;
extern int gAddedStressForSmallCheckReceived;
extern int gAddedStressForInterference;
extern int gAddedStressForGoalAllowed;
extern int gReducedStressForGoalScored;

// Hits, fatigue and falls.
extern float gfLevel1HitIntensity;
extern float gfLevel2HitIntensity;
extern float gfLevel3HitIntensity;
extern float gfAdditiveHitIntensity;
extern float gfAdditiveHitLossPerSecond;
extern float gfStumbleIntensity;
extern int g_nHitLevel1FatigueAmount;
extern int g_nHitLevel2FatigueAmount;
extern int g_nHitLevel3FatigueAmount;
extern int g_nHitIntoBoardsFatigueAmount;
extern int g_nHitThroughGlassFatigueAmount;
extern int g_nSlashFatigueAmount;
extern float gOverBoardsMass;
extern float gCheckMass;
extern float gDekeMass;
extern float gfFaceoffInfractionImunityTimer;

// Passing and receiving.
extern float gPassSpeedHighBound;
extern float gPassSpeedLowBound;
extern float gPassTolerance;
extern float gReceivePassBailoutVelocity;
extern float gBlockPassPossessionTime;
extern float gIngnoreOpponentPassRadius;
extern float gfBlockPassReactionTime;
extern float gfMinBlockPassMe2TargetDist;
extern float gfHitPassReceiverReactionTime;
extern float fLooseTolerance;

// Shooting.
extern float gShotSpeedHighBound;
extern float gShotSpeedLowBound;
extern float gShotSmokingSpeed;  // derived: 0.93 x gShotSpeedHighBound
extern float gMaxSlapShotWindupTime;
extern float gMaxSlapShotPowerBoostPercent;
extern float gMaxOneTimerPowerBoostPercent;

// Checking, poking, dekes and reaching.
extern float gMaxPokeCheckRange;
extern float gMaxLungeRadius;
extern float gMinCheckingSpeed;
extern float gfReactionTime;
extern float g_fDekeReactionTimeLowDifficulty;
extern float g_fDekeReactionTimeHighDifficulty;
extern float g_fDekeResetTimeLowDifficulty;
extern float g_fDekeResetTimeHighDifficulty;
extern float g_fBodyDekeMinDistance;
extern float g_fStickDekeMinDistance;
extern float g_fTargetPredictTime;
extern float g_fMinGuardPuckSpeed;
extern float gReachForMinPuckDist;
extern float gReachForMaxPuckDist;
extern float gReachForPuckClosingSpeed;
extern float gReachForPuckResetTime;
extern float gBlockShotResetTime;
extern int gBlockShotDifficultySkew;
extern float gSelectToGoalieTime;

// Puck pickup.
extern float gPokeDisablePickupMaxTime;
extern float gShotDisablePickupMaxTime;
extern float gPickupDifficultyModifier;

// Difficulty gates, on the side's level 0 to gDifficultyLevelMax.
extern int gDifficultyLevelMax;
extern int gDifficultyLevelBase[4];
extern unsigned int gDifficultyLevelAllowBlockPass;
extern unsigned int gDifficultyLevelAllowReachForPuck;
extern unsigned int gDifficultyLevelAllowBlockShot;
extern unsigned int gDifficultyLevelReduceUsersAI;

// Pressure and situation.
extern float P_SLIGHT_DIST;
extern float P_LOW_DIST;
extern float P_MED_DIST;
extern float P_HIGH_DIST;
extern float gClosingSpeedPressureMultiplier;
extern float gBreakAwayFreeRadius;
extern float gBreakawayDuration;

// Fights: read by the match's fight code.
extern float gfPunchProbability[5];
extern int gnFightDelay[5];
extern float gFighterDistanceApart;
extern float gFightTimeout;
extern float gMaxHealthRegen;
extern float gMinHealthRegen;
extern float gLightPunch1Damage;
extern float gLightPunch3Damage;
extern float gHeavyPunch2Damage;
extern float gGrabDamage;
extern float gBlockedLightPunchDamage;
extern float gMajorPunchDamage;  // derived: gLightPunch3Damage - 0.1
extern float gHeadHeightAdjust;
extern float gFistHeadConnectDist;
extern float gFistBodyConnectDist;
extern int gnFightGroup0;
extern int gnFightGroup1;
extern int gnFightNonGroupFreq;
extern float gfFight_SpinTime;
extern float gfFight_TotalSpinTime;
extern unsigned char gbFight_AIFights;
extern float gfFight_FighterHealth;
extern int gAlwaysFight;

// Computes the derived values from the ones they depend on. It has already
// run once before main; a tuning change to a source value calls it again.
void InitHandlingValues();
