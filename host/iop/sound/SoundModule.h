// The sound module of the I/O processor (module file SDRDRV.IRX), in-process.
// Loading its module file starts it: it registers server 0x12345, which
// takes the sound driver's 8192-byte command blocks and answers each with a
// 2048-byte status reply at once. It owns 48 stream channels, the 48 voices
// of the sound processor, the 2 MB of sound memory and a share of the I/O
// processor's memory for its stream buffers.
//
// Time: the module's clock moves one field of output samples per vertical
// blank (eeDeliverVBlanks calls sndModuleOnField), never with the audio
// device, so what the game reads back depends only on the frames it ran. In a
// window each field is queued to SDL2 audio; headless nothing is output and
// tests read the mixer.
#pragma once

#include <cstdint>
#include <vector>

constexpr unsigned int SND_SERVER_ID = 0x12345;
constexpr int SND_VOICES = 48;
constexpr int SND_STREAMS = 48;
constexpr uint32_t SND_MEMORY_BYTES = 2u * 1024u * 1024u;
constexpr int SND_OUTPUT_RATE = 48000;
constexpr int SND_COMMAND_BYTES = 8192;
constexpr int SND_REPLY_BYTES = 2048;

// The CD bits of the reply (word 6N+58): set only by tests.
enum : uint32_t {
    SND_CD_ERROR = 0x1,
    SND_CD_INTERNAL_ERROR = 0x2,
    SND_CD_NOT_READY = 0x4,
};

// The module's start, as registered for SDRDRV.IRX: registers the server and
// resets the module to its power-on state.
int sndModuleStart();
bool sndModuleRunning();
// Advances the module's clock by one field (800.8 samples in NTSC, the
// fraction carried so that 5 fields make 4004; 960 in PAL): plays the voices, moves the
// streams on and posts their data requests, and (in a window) queues the
// field's samples to the audio device.
void sndModuleOnField();
// Stops the module and forgets everything it held (tests; iopReset too).
void sndModuleReset();

// The sound processor's block-transfer input (the movie player's sound):
// plays `bytes` of I/O processor memory at `iopAddress` from `position`, in
// a loop or once; false when the range is not I/O processor memory.
bool sndStartBlockInput(uint32_t iopAddress, uint32_t bytes, uint32_t position, bool loop);
// Stops it; returns the position it had reached.
uint32_t sndStopBlockInput();
// The byte of the ring it plays next (0 when stopped).
uint32_t sndBlockInputPosition();
// 0 .. 0x7FFF.
void sndSetBlockInputVolume(int left, int right);

// ---- Test hooks ----

// Sets the CD bits the next replies carry (0 clears them).
void sndSetCdBits(uint32_t bits);
// Mixes `frames` output frames at once without moving the field clock;
// `out` receives 2 * frames interleaved left/right samples.
void sndMix(int16_t* out, int frames);
// While capturing, every field mixed is appended to the capture.
void sndSetCapture(bool on);
std::vector<int16_t> sndTakeCapture();

// What a voice is doing, for tests.
struct SndVoiceState {
    bool keyOn = false;       // started and not yet released
    bool sounding = false;    // envelope above 0
    uint32_t address = 0;     // sound-memory byte address of the frame playing
    uint32_t loopAddress = 0; // where a loop goes back to
    uint16_t pitch = 0;       // pitch word, 4096 = 48 kHz
    uint16_t volumeLeft = 0, volumeRight = 0;
    uint32_t envelope = 0;    // 0 .. 0x7FFF
    bool effect = false;
};
SndVoiceState sndVoiceState(int channel);
// Sound memory, read and written directly (SND_MEMORY_BYTES bytes).
uint8_t* sndMemory();
// The address a patch was placed at (SOUND_PatchSFX), or 0xFFFFFFFF.
uint32_t sndPatchAddress(int patch);
