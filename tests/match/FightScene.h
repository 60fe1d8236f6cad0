// A fight in a whole match on the test disc: the human's check on an away
// carrier turns into a fight (every fight allowed), and the human fights it
// through the prompts of its exchanges to its winner and the faceoff after.
#pragma once

#include <string>

#include "tests/match/RuleScenes.h"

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
