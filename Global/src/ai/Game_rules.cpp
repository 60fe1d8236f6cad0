// The match's rules called from the play flow: offside and icing in play,
// penalties at the whistle and injuries. Until their own code arrives they
// call nothing, and play only stops for goals, the clock and the players'
// own stoppages.
#include "Global/src/ai/Game.h"

void tNormalGame::CheckRules() {}
void tNormalGame::CheckForPenalties() {}
void tNormalGame::ProcessPenalties() {}
void tNormalGame::ProcessInjuries() {}
