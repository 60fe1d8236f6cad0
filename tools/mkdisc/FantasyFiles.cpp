// The fantasy arenas' character packs "player/characters/*.pck".
#include "tools/mkdisc/mkdisc.h"

void AddFantasyFiles(DiscBuilder&) {}
