// The test disc's sound: sample banks (".msh" header, ".msb" body of ADPCM
// sample data), each region's extra sample information (".mse"), the group
// file "sound\groups.msg" and the music cartridge "sound\A_Music.jbc". The
// writers take the game's own records; the sounds are short triangle tones
// that tests can regenerate and compare with what the mixer plays.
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

// The test disc's regions, groups and cartridge.
constexpr const char* kSoundFolder = "sound\\";
constexpr const char* kSoundCommonRegion = "Common";
constexpr const char* kSoundSecondRegion = "FE_Generic";
constexpr const char* kSoundGroupFile = "sound\\groups.msg";
constexpr const char* kSoundMusicCartridge = "sound\\A_Music.jbc";

// Sound events of the test regions' samples and groups.
enum {
    SOUND_TEST_EVENT_TONE = 1,        // "Tone440"
    SOUND_TEST_EVENT_LOOP = 2,        // "ToneLoop"
    SOUND_TEST_EVENT_STEREO = 3,      // "ToneStereo"
    SOUND_TEST_EVENT_POSITIONED = 4,  // "TonePositioned"
    SOUND_TEST_EVENT_INTENSITY = 5,   // "ToneLoud" (10..20 only) and "ToneSoft" (always)
    SOUND_TEST_EVENT_CROWD = 6,       // "ToneCrowd", of the crowd's category
    SOUND_TEST_GROUP_ROTATE = 100,    // group 0: RotateA..C, mode 0
    SOUND_TEST_GROUP_IN_ORDER = 101,  // group 1: OrderA, OrderB (Common), OrderC, OrderD (FE_Generic), mode 1, 5..50
    SOUND_TEST_GROUP_EMPTY = 102,     // group 2: no members
};

std::vector<SoundBankSound> SoundTestRegion(const std::string& region);
std::vector<BSOUND_SAMPLE_DATA_EX> SoundTestSampleInfo(const std::string& region);
std::vector<BSOUND_GROUP_DATA> SoundTestGroups();
Cartridge SoundTestCartridge();

// A stereo cartridge's data: each channel's ADPCM in blocks of this many
// bytes, left then right. The game's stream buffers are 0x10000 bytes and a
// stereo stream reads half of one per channel at a time.
constexpr size_t kCartridgeTrackBytes = 0x8000;

void AddSoundFiles(DiscBuilder& disc);
