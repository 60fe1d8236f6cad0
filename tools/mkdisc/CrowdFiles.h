// The test disc's crowd: the spectator models (a seated figure, high and
// medium detail, in each of the 25 animations), the arenas' crowd placement
// files, the generic spectator textures and the teams' fan jerseys.
#pragma once

#include <string>

#include "tools/mkdisc/mkdisc.h"

// A spectator model file: "models/h<anim>.bin" (high) or "models/l<anim>.bin".
Bytes CrowdModelFile(bool high, unsigned anim);
// The frames each animation of the test disc holds (the same at both levels).
unsigned CrowdModelFrames(unsigned anim);
// The positions of one frame: 20 at high detail (arms their own strip), 12
// at medium.
unsigned CrowdModelPositions(bool high);

// "stadii/crd_file/<name>.crd" for an arena with stands: one crowd seat
// chunk, a spectator on every seat, with the model table.
Bytes CrowdPlacementFile(const std::string& arena);
// The seats the test disc fills: 0.8 m apart along every other row.
constexpr float kCrowdSeatSpacing = 0.8f;
constexpr int kCrowdRowStep = 2;

// "fan<n>" (n 1-22) and a team's "<abbr>_h" / "<abbr>_a": 32 x 32 spectator
// textures, the head in the top quarter, the shirt down to row 22, then
// trousers.
Bytes CrowdTextureFile(const std::string& name);

void AddCrowdFiles(DiscBuilder& disc);
