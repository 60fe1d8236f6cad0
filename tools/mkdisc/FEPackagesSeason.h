// The season screens' package shapes that the franchise, draft and trade
// screens are made of too.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/mkdisc/FEPackageBuilder.h"
#include "tools/mkdisc/mkdisc.h"

namespace seasonpkg {

struct FieldAt {
    const char* name;
    float y;
};

// The screen's own backdrop over whatever lies below it.
void Backdrop(FEPackageBuilder& b, uint32_t resource);
// A hub: its title, a menu of entries opening on the first, lines the
// screen fills in below it and a help line; the pads and the accepted
// entries go to the game.
Bytes Hub(const char* name, const char* titleKey, const std::vector<const char*>& entries,
          const std::vector<FieldAt>& fields, const char* helpKey);
// The card's saves of a kind, eight lines and a status; every pad goes to
// the game.
Bytes SaveList(const char* name, const char* titleKey);

}  // namespace seasonpkg
