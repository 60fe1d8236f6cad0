// A fight in a whole match on the test disc: the human's check on an away
// carrier turns into a fight (every fight allowed), and the human fights it
// through the prompts of its exchanges to its winner and the faceoff after.
#pragma once

#include <string>

#include "tests/system/match/RuleScenes.h"

// Where the fighters stood at the start of a tug of war, as the last fight
// scene saw them: the first exchange's (after the fight's opening scene) and
// the second's (after the first punch's scene).
struct tFightSceneStance {
    bool seen = false;
    float spot[2] = {0.0f, 0.0f};  // the fight manager's fight spot
    float at[2][2] = {};           // each fighter's (x, y), home first
    unsigned short facing[2] = {0, 0};
};
const tFightSceneStance& LastFightStance(int exchange);

// The button indexes the fight's prompt shows (0 to 3), as the pad's
// buttons a human presses for them: light punch, heavy punch, block, grab.
unsigned FightPromptButton(int index);

// Plays the fight from live play: pad 0's skater closes on an away skater
// carrying the puck and checks him; the fight's whistle, its opening scene,
// its exchanges (the human pressing each prompt's button every other frame)
// and its punches follow, to the result and the faceoff after it. Fills the
// run's staging, whistle and drop frames and the two rosters (the human's,
// the carrier's). False when it got stuck, with *why saying where.
bool PlayFight(cMatchDriver& driver, tRuleSceneRun& run, std::string* why);
