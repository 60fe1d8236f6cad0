// The arenas' scripts and event lists on the test disc.
#pragma once

#include <string>

constexpr const char* kArenaScriptFolder = "stadii/ascripts/";
constexpr const char* kArenaEventListFile = "eventtype.lst";
constexpr const char* kArenaSoundEventListFile = "soundevent.lst";

// The event list of one enumeration: its declaration as the header holds it,
// under a comment. False when the header declares no such enumeration.
bool ArenaEventList(const std::string& header, const std::string& enumName, std::string* list);
