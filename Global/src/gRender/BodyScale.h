// Body-size scaling of people: height gives one overall body scale, height
// and weight a build class (which picks animation variants) and a bulk
// factor, and the body sliders of created players shape single joints. The
// per-joint results are the tJointScale records the skeleton update applies
// (kind 1: the joint's own axes; kind 2: passed on to its children). The
// same records enlarge heads for the big-head options and shape the bodies
// under fantasy heads. The operations on the drawable (CalcScaleFactors,
// SetJointScaleValues, SetScaleOff, SetScaleOn) are its members; the helpers
// here hold the sums so that they can be checked on their own.
#pragma once

#include <cstdint>

#include "Global/src/db/DBPlayers.h"
#include "bWare/inc/bVector.h"

class tDrawableBiped;

constexpr int NUM_BODY_SLIDERS = 28;
constexpr int NUM_FANTASY_HEAD_SCALES = 32;
// Created players, whose sliders and face shapes apply, are the uids from the
// first created slot up; stock players lie below.
constexpr unsigned FIRST_CREATED_PLAYER_UID = CREATED_PLAYER_UID;

extern float rAverageHeight;            // centimetres drawn at scale 1
extern float rAverageWeight;            // pounds that go with that height
extern float rPlayerScaleFactor;
extern float rPlayerScaleExaggeration;  // how strongly height differences show
extern float rPlayerBulkExaggeration;   // how strongly bulk differences show
extern float rBigHeadScaleFactor;
extern float rHugeHeadScaleFactor;

extern const float jointScaleMin[NUM_BODY_SLIDERS];
extern const float jointScaleMax[NUM_BODY_SLIDERS];
// By fantasy head number; heads past the table keep their bodies' size.
extern const float gFantasyHeadNormalScale[NUM_FANTASY_HEAD_SCALES];

// The factor body slider k gives for its signed value: -128 the slider's
// minimum, 0 exactly 1, 127 its maximum.
float BodySliderFactor(int slider, int8_t value);
// gFantasyHeadNormalScale of the head, 1 for a head the table does not hold.
float FantasyHeadNormalScale(int head);
// 1 large, 2 small, 0 normal, from height times weight.
int16_t BodyTypeOf(int heightCm, int weightLbs);
// The overall scale of a skater of this height.
float HeightScaleFactor(int heightCm);
// The factor on the y and z axes of the body's joints for this build.
float BulkScaleFactor(int heightCm, int weightLbs);
// The head enlargement the big-head settings (0 normal, 1 big, 2 huge) give
// a person controlled by this user (-1 for nobody); 1 for none.
float BigHeadScaleFactor(int bigHeadTeam, int bigHeadPlayer, int userNumber);

// The big-head rule around one skeleton update: enlarges the biped's head
// record by the match's settings (none while no game store exists) and
// returns the scale it held, which RestoreHeadScale writes back right after
// the update, so that the enlargement never accumulates.
bVector3 ApplyBigHeadRule(tDrawableBiped* biped);
// The same with the settings given.
bVector3 ApplyBigHeadRule(tDrawableBiped* biped, int bigHeadTeam, int bigHeadPlayer);
void RestoreHeadScale(tDrawableBiped* biped, const bVector3& saved);
