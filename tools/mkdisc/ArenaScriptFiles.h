// The arenas' scripts and event lists on the test disc.
#pragma once

#include <string>
#include <vector>

#include "Global/src/arenascript/AnimationData.h"
#include "tools/mkdisc/mkdisc.h"

constexpr const char* kArenaScriptFolder = "stadii/ascripts/";
constexpr const char* kArenaEventListFile = "eventtype.lst";
constexpr const char* kArenaSoundEventListFile = "soundevent.lst";

// The event list of one enumeration: its declaration as the header holds it,
// under a comment. False when the header declares no such enumeration.
bool ArenaEventList(const std::string& header, const std::string& enumName, std::string* list);

// A script's props: the league rinks' banner, doors and torches and the
// spinning sign, as geometry and as key-frame tracks.
Bytes ArenaPropGeometry(bool league, bool sign);
Bytes ArenaPropAnimations(bool league, bool sign);
// Every script's ".sld" and ".ani", the league rinks' ".sfx" and the sound
// regions the scripts name.
void AddArenaPropFiles(DiscBuilder& disc);

// One track of a key-frame file: its object's name and its keys.
struct ArenaAniTrack {
    std::string name;
    std::vector<tExportedVector> pos, scale;
    std::vector<tExportedQuat> rot;
};
// A key-frame file of one animation container holding the tracks.
Bytes ArenaAniFile(const std::vector<ArenaAniTrack>& tracks);
