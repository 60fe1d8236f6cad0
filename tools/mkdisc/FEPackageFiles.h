// The test disc's screen packages and the localised texts they look up.
#pragma once

#include <string>
#include <utility>
#include <vector>

// Appends (key name, English text) of every localised text the disc's
// packages look up; the locale file gives each under FEHashUpper of its key.
void AppendFEPackageTexts(std::vector<std::pair<std::string, std::string>>& keyAndText);
