#include "Global/src/ai/player.h"

// The fighters' side of a fight is not staged yet: a fighter stays as he is.
void tPlayer::InitiateFight(tPlayer*) {}
void tPlayer::InitiatePunched(tPlayer*, bool, bool) {}
bool tPlayer::IsPunching(bool) const
{
    return false;
}
void tPlayer::dFighting() {}
void tPlayer::smFighting() {}
void tPlayer::Joy_Fighting() {}
