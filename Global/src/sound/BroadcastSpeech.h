// The television commentator: the sentence queue of cBroadcastBase, and one
// goal call kept ready in the sound driver so that it can start the instant
// a goal is scored.
#pragma once

#include <cstdint>

#include "Global/src/sound/BroadcastBase.h"

class tEvent;

class cBroadcastSpeaker : public cBroadcastBase {
public:
    // The data pack the goal call streams from.
    static constexpr const char* GOAL_CALL_DATA_PACK = "sound\\BaSpeech.dat";

    // Keeps a goal call queued, then runs the commentary.
    void DoUpdate(float frameTime) override;
    // Queues the next reading of GoalX on the player voices' speech sample.
    void QueueNextGoalX();
    void ResetFrequencyTimers();
    void QueueCommentTest() {}

    uint32_t m_goalSpeechOffset = 0;  // data-pack position of the goal call now waiting
    tEvent* m_pReplayEvent = nullptr;
    uint8_t m_bReplaySpeechReady = 0;
};

// Which reading of the goal call comes next.
extern int VariedPartElement;
