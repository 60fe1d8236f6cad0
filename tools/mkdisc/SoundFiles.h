// The test disc's sound: sample banks (".msh" header, ".msb" body of ADPCM
// sample data), each region's extra sample information (".mse"), the group
// file "sound\groups.msg" and the music cartridge "sound\A_Music.jbc". The
// writers take the game's own records. The sounds are synthetic: triangle
// tones, noise bursts and filtered-noise beds, each of its own pitch, so
// that tests can regenerate them or tell them apart in what the mixer plays.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bSound/src/Psx2/bJukebox.h"
#include "bSound/src/Psx2/bSoundData.h"
#include "tools/mkdisc/mkdisc.h"

// One sound of a bank: one channel, or two (left first).
struct SoundBankSound {
    std::string name;
    std::vector<std::vector<int16_t>> channels;
    uint16_t rate = 24000;  // Hz
    uint16_t volume = 0x3FFF;
    bool loop = false;
    uint16_t effectVolume = 0;
    uint32_t adsr = 0;  // 0: the driver's default envelope
};

struct SoundBankFiles {
    Bytes header;  // ".msh"
    Bytes body;    // ".msb"
};

// The bank of the sounds in order, with pad bytes at the end of the header.
// The driver plays a two-channel sound's last record on the left, so the
// left channel is written as the sound's last record.
SoundBankFiles WriteSoundBank(const std::vector<SoundBankSound>& sounds, uint32_t pad);
Bytes WriteSampleInfo(const std::vector<BSOUND_SAMPLE_DATA_EX>& records);
Bytes WriteGroupFile(const std::vector<BSOUND_GROUP_DATA>& groups);

struct CartridgeTune {
    std::string name;
    Bytes sync;   // synchronisation data before the sound (may be empty)
    Bytes sound;  // the bytes that are streamed
};
struct CartridgeCategory {
    std::string name;
    std::vector<int> tunes;  // indexes into Cartridge::tunes; a tune may be in several
};
struct Cartridge {
    uint32_t sampleRate = 24000;
    uint32_t channels = 2;
    std::vector<CartridgeTune> tunes;
    std::vector<CartridgeCategory> categories;
};
// Each tune's data starts on a 2048-byte boundary of the file.
Bytes WriteCartridge(const Cartridge& cartridge);

// A triangle tone of the period (in samples) and peak, count samples long.
std::vector<int16_t> SoundTestTone(uint32_t period, uint32_t count, int peak);

// The game's folder, group file and music cartridge.
constexpr const char* kSoundFolder = "sound\\";
constexpr const char* kSoundGroupFile = "sound\\groups.msg";
constexpr const char* kSoundMusicCartridge = "sound\\A_Music.jbc";
constexpr const char* kSoundCommonRegion = "Common";

// The sound library's own test data, kept apart from everything the game
// loads: two regions of triangle tones and a cartridge of two categories.
// Their events lie above every game sound event, so no game call can play
// them, and their groups are the group file's first three.
constexpr const char* kSoundTestRegion = "LibraryTest";
constexpr const char* kSoundTestSecondRegion = "LibraryTest2";
constexpr const char* kSoundTestCartridge = "sound\\LibraryTest.jbc";

enum {
    SOUND_TEST_EVENT_TONE = 901,        // "Tone440"
    SOUND_TEST_EVENT_LOOP = 902,        // "ToneLoop"
    SOUND_TEST_EVENT_STEREO = 903,      // "ToneStereo"
    SOUND_TEST_EVENT_POSITIONED = 904,  // "TonePositioned"
    SOUND_TEST_EVENT_INTENSITY = 905,   // "ToneLoud" (10..20 only) and "ToneSoft" (always)
    SOUND_TEST_EVENT_CROWD = 906,       // "ToneCrowd", of the crowd's category
    SOUND_TEST_GROUP_ROTATE = 910,      // group 0: RotateA..C, mode 0
    SOUND_TEST_GROUP_IN_ORDER = 911,    // group 1: OrderA, OrderB (LibraryTest), OrderC, OrderD (LibraryTest2), mode 1, 5..50
    SOUND_TEST_GROUP_EMPTY = 912,       // group 2: no members
};

std::vector<SoundBankSound> SoundTestRegion(const std::string& region);
std::vector<BSOUND_SAMPLE_DATA_EX> SoundTestSampleInfo(const std::string& region);
std::vector<BSOUND_GROUP_DATA> SoundTestGroups();
Cartridge SoundTestCartridge();

// The game's sound data (GameSoundFiles.cpp).
//
// Every sound of a game region with its sample information. A sample that
// no event plays directly (one the game finds by name, or a group member)
// carries kSoundNoEvent, which no game call ever names.
constexpr uint32_t kSoundNoEvent = 0xFFFFFFFF;
struct GameSound {
    SoundBankSound sound;
    BSOUND_SAMPLE_DATA_EX record;
};
// The regions the game loads, in the order the disc lists them.
std::vector<std::string> GameSoundRegionNames();
// A region's sounds in bank order (empty for a name the game does not load).
std::vector<GameSound> GameSoundRegion(const std::string& region);
// The whole group file: the library's test groups, then the game's.
std::vector<BSOUND_GROUP_DATA> SoundGroups();
// The index of the game's first group in the group file.
constexpr uint32_t kSoundFirstGameGroup = 3;

// The music cartridge: every category the music manager names.
Cartridge GameMusicCartridge();
// The crowd cartridges by path ("sound\\lrgCrowd.jbc" and the outdoor three).
std::vector<std::string> GameCrowdCartridgeNames();
Cartridge GameCrowdCartridge(const std::string& path);
// The league teams' abbreviations that the league crowd's goal songs are
// named by, one tune each, in team order without repeats.
std::vector<std::string> GoalSongAbbreviations();

// A stereo cartridge's data: each channel's ADPCM in blocks of this many
// bytes, left then right. The game's stream buffers are 0x10000 bytes and a
// stereo stream reads half of one per channel at a time.
constexpr size_t kCartridgeTrackBytes = 0x8000;

// The file paths below the data root of a region's bank and information.
std::string SoundRegionPath(const std::string& region, const char* extension);

void AddSoundFiles(DiscBuilder& disc);
