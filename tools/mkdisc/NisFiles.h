// The test disc's cinematic database and pack.
#pragma once

#include "tools/mkdisc/mkdisc.h"

// The bytes of "nis\nis.bin": 560-byte records for every kind a request can
// be refined to, goal records for every zone, fight records for every zone a
// fight is filmed in with and without a goalie in the first role, several
// records for some kinds. The faceoff records (the intro's and one for
// every faceoff zone) cast both sides' six and the referee, each skating
// onto his spot around the zone's dot.
Bytes MakeNisDatabase();
// The bytes of "nis\nis.pck": one stored item for every record, by its
// hash. Every item holds the animations of the record's roles and the
// cameras "camera01" and "camera02" (of equal keys), some a camera for the
// outdoor venues ("fantasy") or for one arena (its lower-cased name); every
// camera looks at the play, a faceoff line-up's dot or centre ice. Every
// item is laid out in whole blocks, at least the static block and D0 that a
// stream's first read takes: most hold everything in the static block and
// leave D0 empty; the item of kNisStreamingRecord (the intro the first
// match plays) has, after them, one dynamic block per further key block of
// its streamed roles, and a tail of kNisStreamingTail bytes.
Bytes MakeNisPack();
void AddNisFiles(DiscBuilder& disc);

constexpr int kNisStreamingRecord = 1;
constexpr int kNisStreamedKeyBlocks = 3;
constexpr int kNisStreamingTail = 0x100;
