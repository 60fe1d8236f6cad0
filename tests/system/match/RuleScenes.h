// Situations of the rulebook played in a whole match on the test disc: a
// human's pad plays a side's skater, the people and the puck are staged in
// live play, and the match's own rules, referee and monitor take it from
// there. The whole-match tests check what came of each, and the match
// driver program plays each in a process of its own, so that two runs can
// be compared to the bit.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "bWare/inc/bVector.h"
#include "tests/system/match/MatchDriver.h"

enum eRuleScene {
    // A carrier brings the puck over the blue line behind a team-mate.
    RS_CARRIED_OFFSIDE,
    // A dump over the blue line behind a team-mate who stays in the zone.
    RS_DELAYED_OFFSIDE,
    // A clearance from the defending half is taken by a defender before it
    // crosses the far goal line.
    RS_ICING_CANCELLED,
    // A clearance from the defending half crosses the far goal line and a
    // defender takes it there.
    RS_ICING_WHISTLED,
    // Checks on players without the puck fill the referee's meter; the
    // penalty waits for the offending side to take the puck, is served from
    // the faceoff and runs out.
    RS_METER_PENALTY,
    // A goalie catches a long shot and holds on to it.
    RS_SMOTHERED_PUCK,
    // A human's check turns into a fight, fought to its winner
    // (tests/system/match/FightScene.h).
    RS_FIGHT,
    RS_NUM_RULE_SCENES
};

// The scene's name on the driver program's command line ("offside",
// "offside-delayed", "icing-cancelled", "icing", "penalty", "smother",
// "fight").
const char* RuleSceneName(eRuleScene scene);
// The scene of that name; false for none.
bool RuleSceneByName(const std::string& name, eRuleScene* scene);

// What a scene's checks need to know of how it went. Frames are the
// driver's; -1 where it never happened.
struct tRuleSceneRun {
    long stagedFrame = -1;   // the situation was staged
    long releaseFrame = -1;  // the human's dump or shot left his stick
    long looseFrame = -1;    // the loose puck was put down for the penalty's whistle
    long crossFrame = -1;    // the puck crossed the scene's line (blue line, goal line)
    long whistleFrame = -1;  // the whistle the scene was waiting for
    float puckAtWhistle[2] = {0.0f, 0.0f};
    // The match's time runs at the game speed's rate in live play: its
    // seconds to one of the frame's.
    float playTimeScale = 0.0f;
    long dropFrame = -1;  // the faceoff after it
    int humanRoster = -1;  // the home player pad 0 drove when staged
    int otherRoster = -1;  // the scene's other player: team-mate, defender, the last one checked
    // From the staging on, at each change and with its frame: the puck's
    // icing flag (tIcingFlag), the match's delayed offside
    // (eDelayedOffsideFlag), and the heads-up display's main bar message
    // (eMainBarMessage).
    std::vector<std::pair<long, int>> icingFlags, delayedOffside, mainBar;
    // The penalty's power play, a second into the live play after its
    // faceoff: players on the ice by side, active penalties in home's box,
    // the sides' fire.
    int servingOnIce[2] = {0, 0};
    int servingInBox = 0;
    bool servingOffenderOnIce = false;  // the offender among the side's players on the ice
    float servingMeter = -1.0f;         // home's infraction meter
    // Home's infraction meter as each of the penalty scene's checks landed.
    std::vector<float> meterAtHits;
    bool servingOnFire[2] = {false, false};
};

// Enters the scene's match (the pads, the rules it needs) and plays it from
// the first live play of the period (the sides change ends every period)
// through the staged situation to its end: the faceoff after the whistle,
// some seconds of play for the cancelled icing, a second after the
// penalty's expiry. False when it got stuck, with *why saying where.
bool PlayRuleScene(cMatchDriver& driver, eRuleScene scene, tRuleSceneRun* run, std::string* why, int period = 1);

// Every skater of both sides that the scene does not name stands out of
// its way, in a column 10 m out on the side of x that boardsSide gives.
void ClearTheRest(std::vector<tStagedPlayer>* staged, float boardsSide);
// A hand that skates the player at the target and, once he is within
// `reach` of it, presses the button for two frames.
tPadHand Closing(tPlayer* player, std::function<bVector2()> target, float reach, uint16_t button);
// The events of that type the driver saw from the frame on.
std::vector<tSeenEvent> EventsSince(const cMatchDriver& driver, tEventType type, long frame);
