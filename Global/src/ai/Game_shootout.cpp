// The shootout: five shooters a side, one attempt each a level. Until it is
// staged a shootout step does nothing.
#include "Global/src/ai/Game.h"

void tNormalGame::PSS_Shootout() {}
