// The jersey archive "jerseys/jerseys.cmn": the default items and each
// league team's home and away sets, keyed by the jersey loader's name hash.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/mkdisc/mkdisc.h"

constexpr const char* kJerseyArchivePath = "jerseys/jerseys.cmn";

// Palette entries of the lettering fonts; the backs are stamped with the
// numbers font's palette, so the letters use the same entries.
enum : uint8_t {
    kLetterClear = 0,     // transparent: the jersey shows through
    kLetterFill = 1,
    kLetterOutline = 2,
};

// The fonts' character runs and sizes.
constexpr int kNumbersFirst = '0';
constexpr int kNumbersCount = 10;
constexpr int kLettersFirst = ' ';
constexpr int kLettersCount = 'Z' - ' ' + 1;
// What a character of the letters font that is not a letter advances: the
// gap the back stamping leaves, so that a name's measured width matches.
constexpr int kLetterGapAdvance = 4;

// A team's colours as 0xBBGGRR.
struct JerseyColours {
    uint32_t primary;
    uint32_t secondary;
};
JerseyColours TeamJerseyColours(unsigned team);

// The item names of one set ("LOGO005", "H"), or of the defaults.
std::vector<std::string> JerseySetItemNames(const std::string& team, const std::string& jersey);
std::vector<std::string> JerseyDefaultItemNames();

// The archive's bytes.
Bytes JerseyArchive();
// One item as the archive holds it (expanded); empty when the name is not
// one of the archive's.
Bytes JerseyItem(const std::string& name);
