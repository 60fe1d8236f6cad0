// A speech header file: arbitrary bytes checked against a data pack whose
// size the first four bytes give, and, when accepted, every sentence
// resolved with a spread of element choices, its parts counted and named.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "bSound/src/bSpeech.h"

namespace {
volatile uint32_t gTouched;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4 || size > (1u << 18))
        return 0;
    uint32_t dataPackSize;
    std::memcpy(&dataPackSize, data, 4);
    cBaseSpeaker speaker;
    if (!speaker.OpenFromMemory(data + 4, size - 4, dataPackSize, "fuzz.hdr"))
        return 0;
    cPartIndex index(4);
    const unsigned sentences = speaker.NumSentences();
    for (unsigned id = 0; id < sentences + 1 && id < 4096; ++id) {
        const int parts = speaker.GetNumParts(id);
        for (int p = 0; p <= parts && p < 64; ++p)
            gTouched = gTouched + static_cast<uint32_t>(speaker.GetNumPartElements(speaker.GetPartId(id, p)));
        for (uint32_t choice : {0u, 1u, 2u, 0xFFFFu, 0xFFFFFFFFu}) {
            index.Num = static_cast<uint32_t>(parts) <= index.MaxNum ? static_cast<uint32_t>(parts) : 0;
            for (uint32_t i = 0; i < index.MaxNum; ++i)
                index.Index[i] = choice + i;
            if (speaker.GetParts(id, index) == 0) {
                for (uint32_t i = 0; i < index.Num; ++i)
                    gTouched = gTouched + index.Part[i]->Offset + index.Part[i]->Size;
                // No sample is made: playing checks and gives up quietly.
                speaker.Play(index, 1.0f);
            }
        }
    }
    return 0;
}
