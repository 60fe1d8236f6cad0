// The commentary's sentence catalogue: one named entry per sentence of the
// broadcast speech files, its id the sentence's index in the speech header.
// Only the entries the game names so far are listed.
#pragma once

#include "bSound/src/bSpeechGame.h"

class cGameSentence2 : public cGameSentence {
public:
    // The part positions are -1 for none; the entry is its own static
    // sentence.
    cGameSentence2(unsigned id, int type, int giverPart, int receiverPart, int varyAPart, int varyBPart,
                   int namePart, int intensity, const char* name);
    cGameSentence2(const cGameSentence2&) = delete;
    cGameSentence2& operator=(const cGameSentence2&) = delete;
};

// Topic bits of the catalogue.
constexpr int SENTENCE_GENERAL = 0x1;  // general and colour remarks

// Team sentences, queued with the side whose name the giver part speaks.
extern cGameSentence2 KillingTime_TeamPenaltyKillN;
extern cGameSentence2 Powerplay_TeamEndingN;
