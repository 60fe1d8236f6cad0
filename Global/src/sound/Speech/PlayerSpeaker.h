// The players' own voices on the ice. Their speech sample also holds the
// commentator's goal call, loaded ahead so that it starts the instant a
// goal is scored.
#pragma once

#include "bSound/src/bSpeechGame.h"

class bSpeechSample;

class cPlayerSpeaker : public cGameSpeaker {
public:
    // Makes the speech sample.
    cPlayerSpeaker();
    ~cPlayerSpeaker() override;

    // Ends what the speech sample holds or plays.
    void Stop() override;
    // Stops, then closes the speech data file.
    void CloseFP();

    bSpeechSample* m_pSpeechSample = nullptr;  // owned
};

// The player voices; the game makes none.
extern cPlayerSpeaker* g_pPlayerTalk;
