// What the monitor's files share: finding the players a match event names,
// and small rink questions.
#pragma once

#include "Global/src/eventman/EventTypes.h"
#include "Global/src/sound/Sound.h"
#include "bWare/inc/bVector.h"

class tEvent;
class tNet;
class tPlayer;
class tTeam;

namespace gamemonitor {

// The player a match event names by a roster number in the low byte, looked
// up on the given side. Words outside 16 bits or negative name nobody.
tPlayer* OnSide(int word, int side);
// The same for a word whose bits 8 to 15 say the side (non-zero: away);
// used where one event names players of both sides.
tPlayer* Flagged(int word);

// The spoken-name id a play-by-play event carries; -1 for nobody.
int NameId(const tPlayer* p);
bool PlaysGoal(const tPlayer* p);
// 0 home, 1 away.
int SideNumber(const tPlayer* p);
tTeam* TeamOf(const tPlayer* p);
// The attacking direction of a side (+1 when unknown).
int Direction(int side);

bVector3 PositionOf(const tPlayer* p);
float PuckSpeed();
// Squared distance in x and y from the player to the net.
float SquaredDistanceTo(const tPlayer* p, const tNet* net);
float SquaredDistanceXY(const bVector3& a, const bVector3& b);

// Null-safe: without a sound-effect manager nothing plays.
void PlayEffect(tSoundEventType type, const bVector3& at, unsigned int value);

}  // namespace gamemonitor
