// The heads-up display's line-change panels, their marker and the coach
// menus, added to the display's package by its builder.
#pragma once

#include <cstdint>

class FEPackageBuilder;

// Object ids the line-change objects take, from the first one given on.
constexpr uint32_t HUD_LINE_CHANGE_GUIDS = 64;

// Adds both sides' forward and defence panels ("HOME OFF LINE CHANGE" ...),
// their line texts and energy bars, the markers and the coach menus with
// every script the display plays on them. The package must hold the type
// sizes of images, texts and groups; `font` and `image` are its resource
// indices of the text font and a plain panel image.
void AddHudLineChangeObjects(FEPackageBuilder& b, uint32_t font, uint32_t image, uint32_t firstGuid);
