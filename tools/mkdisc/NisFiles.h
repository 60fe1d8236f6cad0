// The test disc's cinematic database.
#pragma once

#include "tools/mkdisc/mkdisc.h"

// The bytes of "nis\nis.bin": 560-byte records for every kind a request can
// be refined to, goal records for every zone, fight records for every zone a
// fight is filmed in with and without a goalie in the first role, several
// records for some kinds.
Bytes MakeNisDatabase();
void AddNisFiles(DiscBuilder& disc);
