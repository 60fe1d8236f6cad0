// Goalie tuning: the figures the goalie's decisions, machines, saves and
// fatigue read at use. Data only.
#include "Global/src/ai/goalie.h"

// The crease: 2.5 m out, inside a wedge 22.5 degrees off the goal line at
// each post. He counts as out of it a quarter metre beyond, and backs into
// it only from closer than 1.5 m beyond.
float gGInFrontOfNetDistance = 2.5f;
unsigned short gGInFrontOfNetAngle = 4096;
float gOutOfNetRange = 2.5f + 0.25f;
float gBackwardsSkateDistance = 2.5f + 1.5f;
unsigned short gGoalieFacingClampAngle = 8192;
float gGMaxPuckLookAhead = 0.75f;
float gGLooseTolerance = 0.12f;

float gfGoalieMaxFatigueToSmother = 35.0f;
float gFatigueLevelMax = 100.0f;
float gfMaxFatigueBonus = 100.0f;
// The blue line: beyond it the puck is in a side's attacking zone.
float gFatigueHostileZone = 7.37f;
float gFatigueFriendlyInsideZone = 2.0f;
float gFatigueFriendlyOutsideZone = 10.0f;
float gFatigueHostileInsideZone = -3.0f;
float gFatigueHostileOutsideZone = 2.0f;
float gFatigueLoosePuckInsideZone = 3.0f;
float gFatigueLoosePuckOutsideZone = 3.0f;
bool gbFatigueFullRecover = false;

int gGoalieLogic = 1;

float gGoalieCreaseTolerance = 0.04f;
float gGNearDistance = 0.23f;
float gGMedDistance = 0.88f;
float gGFarDistance = 1.2f;
float gGStepResetTime = 0.25f;
float gMaxPostDistForNearStep = 0.1f;
float gMaxPostDistForFarStep = 1.55f;
float gGNearButterflyDistance = 0.1f;
float gGMedButterflyDistance = 0.5f;
unsigned short gExitButterflyAngle = 16384;
float gGoalieAnimLocoSpeed = 1.0f;

float gGDistanceFromShooter = 0.3f;
float gGMinDistanceFromGoaline = 0.5f;
float gGUpdateDesiredXYDist = 0.2f;
float gGDistanceFromIdeal = 0.25f;
float gGPuckLookAhead = 1.0f / 120.0f;
float gGPlayerLookAhead = 0.07f;
float gGoalLineDelta = 0.15f;
float gGPuckNearNetDistance = 2.5f;

float gGDistanceToPostForExtremeSave = 1.0f;
float gGDistanceToPostForFarSave = 0.8f;
// The goal line: a shot from behind it never needs more than a medium save.
float gGForceMediumSaveDistance = 23.831f;
float gGMinSaveDelayTime = 1.0f / 30.0f;
float gGMaxShooterDistanceForExtremeSave = 8.5f;
float gfMaxShotFatigueForMiddleSave = 10.0f;
float gfMinTotalFatigueForMiddleSave = 90.0f;
float gGMinFatigueForOnSideSave = 0.7f * 100.0f;
int gDebugSave = 0;
int gDebugSaveState = 0;

float gfFatiguePercOnSave = 0.75f;
float gfFatiguePercOnShot = 1.0f - 0.75f;
