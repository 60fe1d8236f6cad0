// A side's penalty box: the penalties it is serving and the seats its
// penalized players sit on.
#pragma once

#include "Global/src/db/DBSummary.h"
#include "bWare/inc/bVector.h"

class tClock;
class tPlayer;

struct tPenaltyBoxEntry {
    tPlayer* pPlayer = nullptr;  // null until he has been moved there
    int nRosterNumber = -1;
    tClock* pPenaltyClock = nullptr;  // counts up to the penalty's length
    bVector3 v3Location{0.0f, 0.0f, 0.0f};  // his seat in the box
    ePenaltyReason ePenaltyType = ePR_NUM_PENALTY_REASONS;  // none yet
};
