// The crease and butterfly tuning the movement machines read, until the
// goalie's tuning table holds it.
#include "Global/src/ai/goalie.h"

float gGoalieCreaseTolerance = 0.04f;
float gGNearDistance = 0.23f;
float gGMedDistance = 0.88f;
float gGFarDistance = 1.2f;
float gGStepResetTime = 0.25f;
float gMaxPostDistForNearStep = 0.1f;
float gMaxPostDistForFarStep = 1.55f;
float gGNearButterflyDistance = 0.1f;
unsigned short gExitButterflyAngle = 16384;
float gGoalieAnimLocoSpeed = 1.0f;
