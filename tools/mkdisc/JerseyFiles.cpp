// The jersey archive "jerseys/jerseys.cmn": default items and each league
// team's home and away sets.
#include "tools/mkdisc/mkdisc.h"

void AddJerseyFiles(DiscBuilder&) {}
