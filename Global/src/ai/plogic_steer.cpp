// Steering a player: where he aims, how he goes round people and nets,
// staying onside and how fast he turns.

#include "Global/src/ai/player.h"

void tPlayer::dStayInRing()
{
}
