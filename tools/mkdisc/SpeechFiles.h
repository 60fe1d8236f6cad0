// Speech databases: a header file of sentence, part and element tables and
// the data pack of recorded elements it describes, written from a small
// description. The test disc carries an English test pack,
// "sound\BaSpeech.hdr" with "sound\BaSpeech.dat", whose elements are
// triangle tones of distinct periods so that tests can tell them apart.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bSound/src/bSpeech.h"
#include "tools/mkdisc/mkdisc.h"

struct SpeechElement {
    Bytes sound;       // the playable bytes (mono ADPCM)
    Bytes dataHeader;  // packs with a 2048-byte data header: its contents, zero-padded
    // Packs without one: enhanced data written in front of the element
    // header, zero-padded to 16 bytes (the caller's data offset skips it).
    Bytes enhanced;
    bool absent = false;  // a record of size 0, no data
};

struct SpeechPart {
    std::vector<SpeechElement> elements;
    int cacheList = -1;  // >= 0: a cached part whose elements are in that cache list's order
};

struct SpeechSentence {
    std::vector<int16_t> parts;
    uint32_t activeTime = 0;
    uint8_t priority = 0;
    uint8_t usage = 0;
};

struct SpeechPack {
    std::string info = "krexpro speech";
    bool use2kDataHeader = false;
    std::vector<SpeechSentence> sentences;
    std::vector<SpeechPart> parts;
    // Cache list k: the element number that each cached position holds.
    std::vector<std::vector<uint16_t>> cacheLists;
    Bytes cacheBlock;
    std::vector<std::vector<uint16_t>> qlookups;
    std::vector<tEnhancedDataHash> enhancedData;
};

struct SpeechFiles {
    Bytes header;
    Bytes dataPack;
    std::vector<std::vector<tPartElement>> elements;  // per part, the records written
    std::vector<std::vector<uint32_t>> enhancedBytes;  // per part, the padded enhanced data in front
    tSpeechHeader record;                              // the header record written
};

// The element header and the closing bytes around an element's sound.
constexpr uint32_t SPEECH_ELEMENT_TRAILER_SIZE = SPEECH_ELEMENT_OVERHEAD - SPEECH_ELEMENT_HEADER_SIZE;
// The data pack begins with this many bytes of nothing, so that no element
// lies at position 0.
constexpr uint32_t SPEECH_PACK_LEAD = 2048;

SpeechFiles WriteSpeechFiles(const SpeechPack& pack);

// The test disc's pack.
constexpr const char* kSpeechTestHeader = "sound\\BaSpeech.hdr";
constexpr const char* kSpeechTestDataPack = "sound\\BaSpeech.dat";
// Its parts: a name (8 players), a shot (3 readings), a goal (3 readings) and
// the goal call (4 readings). Its sentences: the goal call alone; name and
// shot; name and goal; shot, name and goal.
enum {
    SPEECH_TEST_PART_NAME = 0,
    SPEECH_TEST_PART_SHOT = 1,
    SPEECH_TEST_PART_GOAL = 2,
    SPEECH_TEST_PART_GOALCALL = 3,
};
SpeechPack SpeechTestPack();
// The tone period (in samples) of an element of the test pack.
uint32_t SpeechTestTonePeriod(int part, int element);

void AddSpeechFiles(DiscBuilder& disc);
