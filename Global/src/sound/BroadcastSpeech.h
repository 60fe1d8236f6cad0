// The television commentator: the queue of cBroadcastBase and, with the
// speech, the goal call kept ready in the sound driver.
#pragma once

#include "Global/src/sound/BroadcastBase.h"

class cBroadcastSpeaker : public cBroadcastBase {};
