// The save figures, until the goalie's tuning file holds them: weak, so that
// the tuning file's own definitions take their place.
#include "Global/src/ai/goalie.h"

#define KREX_WEAK __attribute__((weak))
KREX_WEAK float gGDistanceFromShooter = 0.3f;
KREX_WEAK float gGMinDistanceFromGoaline = 0.5f;
KREX_WEAK float gGUpdateDesiredXYDist = 0.2f;
KREX_WEAK float gGDistanceFromIdeal = 0.25f;
KREX_WEAK float gGPuckLookAhead = 1.0f / 120.0f;
KREX_WEAK float gGPlayerLookAhead = 0.07f;
KREX_WEAK float gGoalLineDelta = 0.15f;
KREX_WEAK float gGPuckNearNetDistance = 2.5f;
KREX_WEAK float gGDistanceToPostForExtremeSave = 1.0f;
KREX_WEAK float gGDistanceToPostForFarSave = 0.8f;
KREX_WEAK float gGForceMediumSaveDistance = 23.831f;
KREX_WEAK float gGMinSaveDelayTime = 1.0f / 30.0f;
KREX_WEAK float gGMaxShooterDistanceForExtremeSave = 8.5f;
KREX_WEAK float gfMaxShotFatigueForMiddleSave = 10.0f;
KREX_WEAK float gfMinTotalFatigueForMiddleSave = 90.0f;
KREX_WEAK float gGMinFatigueForOnSideSave = 0.7f * 100.0f;
KREX_WEAK int gDebugSave = 0;
KREX_WEAK int gDebugSaveState = 0;
