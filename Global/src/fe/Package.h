// The base of every front-end screen and in-game overlay, and the record the
// screens hand each other their work through.
#pragma once

#include <cstddef>
#include <cstdint>

// The screens' shared record, as far as the match touches it.
struct tScratchData {
    uint32_t teamIndex;
    uint32_t matchupIndex;
    uint32_t gameIndex;
    uint32_t index;
    uint8_t flag;
    uint8_t resetSidesFlag;
    uint8_t mGoaliePulled[2];  // a side's goalie was pulled from the pause menu
};
static_assert(offsetof(tScratchData, mGoaliePulled) == 18, "the pulled-goalie marks are bytes 18 and 19");

class cPackage {
public:
    static tScratchData mScratchData;
};
