// Steering a player: where he aims, how he goes round people and nets,
// staying onside and how fast he turns.

#include "Global/src/ai/player.h"

void tPlayer::dStayInRing()
{
}

int tPlayer::GetTurnMaxStep() { return tPerson::GetTurnMaxStep(); }
int tPlayer::GetTurnBodyMaxStep() { return tPerson::GetTurnBodyMaxStep(); }
float tPlayer::GetTurnSeekPercent() { return tPerson::GetTurnSeekPercent(); }
float tPlayer::GetTurnBodySeekPercent() { return tPerson::GetTurnBodySeekPercent(); }
void tPlayer::AvoidNetToDest(const bVector2&) {}
unsigned short tPlayer::GetAngleToNet() { return 0; }
