// The driver's set-up, its per-frame update and the voices: which channels
// a sound plays on, at what rate, volume and direction, and the commands
// that start, steer and stop it.
#include "bSound/src/Psx2/bDriverPS2.h"

#include <cstdarg>
#include <cstring>

#include "bSound/src/Psx2/bDriverLowPS2.h"
#include "bSound/src/Psx2/bDriverPS2Internal.h"
#include "bWare/inc/bFile.h"
#include "bWare/inc/bMemory.h"
#include "bWare/inc/bPlatformFile.h"
#include "bWare/inc/bPrintf.h"

namespace {

// The driver's built-in defaults, replaced by bSnd_Initialize.
constexpr uint16_t kDefaultPatches = 256;
constexpr uint8_t kDefaultRegions = 50;
constexpr uint8_t kDefaultEffects = 16;
constexpr uint8_t kDefaultMono = 1;
constexpr uint8_t kDefaultStereo = 1;
constexpr uint32_t kDefaultStreamBuffer = 0x8000;

constexpr int kVolumeGlide = 6;  // long enough to hide the step, short enough to follow a moving source
constexpr int kStreamAttack = 26;
constexpr int kStreamRelease = 10;
constexpr int kDefaultStreamRate = 22050;
constexpr uint16_t kFullVolume = 0x3FFF;
constexpr int kMonoStreamHeader = 48;  // mono stream files start with a header the module skips

} // namespace

// These sizes hold the built-in defaults until bSnd_Initialize has accepted a configuration. They
// are plain globals, so changing one later would not resize the tables or the sound memory regions
// laid out from them.
uint16_t BSND_MAX_PATCHES = kDefaultPatches;
uint8_t BSND_MAX_REGIONS = kDefaultRegions;
uint8_t BSND_MAX_EFFECT_PATCHES = kDefaultEffects;
uint8_t BSND_MAX_STREAMS_MONO = kDefaultMono;
uint8_t BSND_MAX_STREAMS_STEREO = kDefaultStereo;
uint32_t BSND_STREAM_BUFFER_SIZE = kDefaultStreamBuffer;
// A stereo stream counts once here although it occupies two stream channels, so this is not the
// figure to use for stream channel or file slot ranges. Those use mono plus twice stereo.
uint8_t BSND_MAX_STREAMS = kDefaultMono + kDefaultStereo;
uint32_t BSND_BWARE_EE_BUFFER_SIZE = 2 * kDefaultStreamBuffer;
// Kept equal to the number of effect patches, which is one past the last index of the effect
// table.
uint8_t BSND_EFFECT_FREE = kDefaultEffects;
// While nonzero, bSnd_DriverUpdate serves the module's requests for file data. At zero it merely
// asks for the module's status.
int8_t BWARE_LOADING;
int PrintLowLevelSoundDebugging;

bSndDriver bSndDrv;

// Entries 0..224 are 16383 cos(i pi / 512); the tail falls faster so that a
// hard-panned sound is really gone from the far side.
const uint16_t bSnd_nArraydBPanTable[256] = {
    16383, 16382, 16381, 16380, 16378, 16375, 16371, 16367, 16363, 16358, 16352, 16345,
    16338, 16330, 16322, 16313, 16304, 16293, 16283, 16271, 16259, 16247, 16233, 16220,
    16205, 16190, 16174, 16158, 16141, 16124, 16106, 16087, 16068, 16048, 16027, 16006,
    15984, 15962, 15939, 15916, 15892, 15867, 15841, 15816, 15789, 15762, 15734, 15706,
    15677, 15648, 15618, 15587, 15556, 15524, 15491, 15458, 15425, 15391, 15356, 15321,
    15285, 15248, 15211, 15174, 15135, 15097, 15057, 15017, 14977, 14936, 14894, 14852,
    14810, 14766, 14722, 14678, 14633, 14588, 14542, 14495, 14448, 14400, 14352, 14303,
    14254, 14204, 14154, 14103, 14052, 14000, 13947, 13894, 13841, 13787, 13732, 13677,
    13621, 13565, 13509, 13452, 13394, 13336, 13277, 13218, 13158, 13098, 13038, 12977,
    12915, 12853, 12790, 12727, 12664, 12600, 12535, 12470, 12405, 12339, 12273, 12206,
    12139, 12071, 12003, 11934, 11865, 11795, 11725, 11655, 11584, 11513, 11441, 11369,
    11296, 11223, 11150, 11076, 11002, 10927, 10852, 10776, 10700, 10624, 10547, 10470,
    10393, 10315, 10237, 10158, 10079, 9999, 9920, 9839, 9759, 9678, 9597, 9515,
    9433, 9351, 9268, 9185, 9101, 9018, 8934, 8849, 8764, 8679, 8594, 8508,
    8422, 8336, 8249, 8162, 8075, 7987, 7899, 7811, 7722, 7634, 7545, 7455,
    7365, 7276, 7185, 7095, 7004, 6913, 6822, 6730, 6639, 6547, 6454, 6362,
    6269, 6176, 6083, 5989, 5896, 5802, 5708, 5613, 5519, 5424, 5329, 5234,
    5139, 5043, 4947, 4851, 4755, 4659, 4562, 4466, 4369, 4272, 4175, 4078,
    3980, 3883, 3785, 3687, 3589, 3491, 3393, 3294, 3196, 2726, 2639, 2551,
    2464, 2090, 2013, 1936, 1859, 1344, 1286, 1228, 1169, 838, 794, 750,
    705, 333, 311, 289, 266, 123, 112, 100, 89, 39, 33, 28,
    22, 8, 5, 2,
};

namespace {

bSndDriver& D = bSndDrv;

int StereoCount() { return BSND_MAX_STREAMS_STEREO; }
int MonoCount() { return BSND_MAX_STREAMS_MONO; }

void ClearVoiceRecord(SOUND_VOICE_INFO& v)
{
    std::memset(&v, 0, sizeof(v));
    // Zero is a real stream channel, so a voice without a stream has to be marked with a negative
    // value. bSnd_GetIsVoiceQueued relies on that sign.
    v.StreamChannel = -1;
}

// The upper four bits of LoopChannel hold the channel count less one, and bit 0 holds the loop
// flag. A looping stereo voice stores 1 * 16 + 1 = 17, and 17 >> 4 gives 1, so two channels. A
// cleared record reads as one channel. The mask also removes sign bits when the stored byte is
// negative.
int VoiceChannels(const SOUND_VOICE_INFO& v) { return 1 + ((v.LoopChannel >> 4) & 0xF); }

// A voice id names its first channel; the voice's channels must all exist.
bool VoiceInRange(uint16_t voice)
{
    // The first test must stay on the left, because it guards the array read in the second. A
    // two-channel record on channel 47 is refused, since 47 + 2 exceeds 48.
    return voice < SOUND_NUM_CHANNELS && voice + VoiceChannels(D.m_aVoice[voice]) <= SOUND_NUM_CHANNELS;
}

// Pan runs from -127 (left) to 127 (right) and selects table entry 0 to 254, with the right side
// reading the table mirrored. At volume 0x3FFF the centre uses entry 127 (11655) and gives 11654
// on both sides. Full left gives 16382 on the left and 4 on the right.
int PanLeft(uint16_t volume, int pan) { return (volume * bSnd_nArraydBPanTable[127 + pan]) >> 14; }
int PanRight(uint16_t volume, int pan) { return (volume * bSnd_nArraydBPanTable[127 - pan]) >> 14; }

// Channels for a voice: the caller's, or a free run from channel 0 up.
// Returns the first channel or a failure code.
int TakeChannels(uint16_t channel, int channels, const char* bank, const char* patch)
{
    int first = channel;
    if (channel == BSND_CHOOSE_CHANNEL) {
        first = SOUND_FindFreeSPUChannels(0, 47, channels, false, D.m_aLockedChannels);
        if (first < 0)
            return BSND_ERR_NO_PATCH_OR_CHANNEL;
    }
    // This matters for a channel named by the caller: a stereo sound asked for on channel 47 would
    // need channel 48, which does not exist.
    if (first + channels - 1 > 47) {
        bSnd_Low_Level_Printf("bSound Error : Stereo channel out of range %d [%s][%s]\n", first + channels - 1, bank,
                              patch);
        return BSND_ERR_NO_STREAM;
    }
    // Callers tell a channel from a failure by comparing with BSND_ERR_NO_STREAM, so the failure
    // codes returned here must not be smaller than that one.
    return first;
}

uint16_t PlayPatch(const char* bank, const char* patch, int hertz, uint16_t volume, uint16_t azimuth,
                   uint32_t offset, uint16_t channel)
{
    const uint16_t id = bSnd_GetPatchID(bank, patch);
    if (id == BSND_ERR_PATCH_NOT_FOUND)
        return BSND_ERR_NO_PATCH_OR_CHANNEL;
    const SOUND_PATCH_INFO& p = D.m_aPatch[id];
    const int channels = 1 + ((p.LoopChannel >> 4) & 0xF);
    // The entries of a sound lie below the one found; a header that says
    // otherwise has no sound to play here.
    if (id < channels - 1)
        return BSND_ERR_NO_PATCH_OR_CHANNEL;
    // This is a warning and the sound still plays. With two channels the direction has no effect
    // on the levels, because the channels are placed hard left and hard right below.
    if (channels > 1 && azimuth != 0)
        bSnd_Low_Level_Printf("bSound Warning : Should only do prologic with mono-voices (channels = %d) [%s][%s] !\n",
                              channels, bank, patch);
    const int first = TakeChannels(channel, channels, bank, patch);
    if (first >= BSND_ERR_NO_STREAM)
        return static_cast<uint16_t>(first);
    const uint32_t rate = hertz == BSND_PATCH_PITCH ? p.Pitch : static_cast<uint32_t>(hertz);
    const uint32_t pitchWord = SOUND_HzToSPU(rate);
    // An envelope word of zero means the patch brings none of its own, so the driver's default is
    // used.
    const uint32_t envelope = p.ADSR ? p.ADSR : BSND_DEFAULT_ADSR;
    const int loop = p.LoopChannel & 1;
    for (int t = 0; t < channels; ++t) {
        const int ch = first + t;
        const uint16_t vol = volume == BSND_PATCH_VOLUME ? p.Volume : volume;
        // The first channel of a pair goes fully left and the second fully right. Other channel
        // counts take the pan that the azimuth folds to.
        const int pan = channels == 2 ? (t == 0 ? -127 : 127) : bSnd_AzimuthToPan(azimuth);
        const int left = PanLeft(vol, pan);
        const int right = PanRight(vol, pan);
        SOUND_VOICE_INFO& v = D.m_aVoice[ch];
        ClearVoiceRecord(v);
        // The record keeps the rate in hertz, not the converted pitch word, so that
        // bSnd_VoiceResume can convert it again after a pause has set the channel's pitch to 0.
        v.Pitch = rate;
        v.Volume = vol;
        v.ProVolL = left;
        v.ProVolR = right;
        v.EffectVolume = p.EffectVolume;
        v.Pan = static_cast<int8_t>(pan);
        v.ADSR = envelope;
        // A nonzero azimuth takes precedence over the loop flag here; the flag itself survives in
        // LoopChannel. For the other case the flag is added to the one-shot type, which relies on
        // the looping type being the next value.
        v.Type = static_cast<uint16_t>(azimuth ? int(BSND_VOICE_DIRECTED) : BSND_VOICE_ONESHOT + loop);
        v.LoopChannel = static_cast<int8_t>((channels - 1) * 16 + loop);
        bSnd_CopyName(v.Bank, bank, BSND_NAME_SIZE);
        bSnd_CopyName(v.Patch, patch, SOUND_PATCH_NAME_SIZE);
        v.Azimuth = azimuth;
        // Channel t plays entry id - t, so the second channel of a stereo sound uses the entry
        // just below the one found. The attack comes from bits 24 to 30 of the envelope word and
        // the release from bits 0 to 4. The command is merely queued here; unlike a stream start,
        // a patch waits for the next flush.
        SOUND_PlaySFX(id - t, ch, left, right, pitchWord, (envelope >> 24) & 0x7F, envelope & 0x1F, 0, offset);
        // The effect is switched off explicitly as well, because the channel may still have it on
        // from the sound that used it before.
        if (p.EffectVolume)
            SOUND_SetChannelEffectOn(ch);
        else
            SOUND_SetChannelEffectOff(ch);
    }
    return static_cast<uint16_t>(first);
}

// A free stream: stereo streams on the even channels 0 .. 2S - 2, mono
// streams on 2S .. 2S + M - 1. -1 when none.
int FindFreeStream(bool stereo)
{
    // With one stereo and one mono stream, the stereo search looks at channel 0 and the mono
    // search at channel 2. Channel 1 is the second half of the stereo pair and is not tested, so a
    // pair is judged by its even channel alone.
    const int first = stereo ? 0 : 2 * StereoCount();
    const int end = stereo ? 2 * StereoCount() : 2 * StereoCount() + MonoCount();
    // A stream that is still stopping may be taken, because both callers queue a stop for the
    // channel ahead of the new start.
    for (int s = first; s < end && s < SOUND_NUM_STREAMS; s += stereo ? 2 : 1)
        if (SOUND_STREAM_STATUS[s] == SOUND_STREAM_FREE || SOUND_STREAM_STATUS[s] == SOUND_STREAM_STOPPING)
            return s;
    bSnd_Low_Level_Printf(stereo ? "bSound Error : SOUND_FindFreeStream - Stereo - No Spare streams free !\n"
                                 : "bSound Error : SOUND_FindFreeStream - Mono - No Spare streams free !\n");
    return -1;
}

void FillStreamRecord(SOUND_VOICE_INFO& v, uint32_t rate, uint16_t volume, int pan, int channels, const char* bank,
                      const char* patch, int stream)
{
    ClearVoiceRecord(v);
    v.Pitch = rate;
    v.Volume = volume;
    v.Pan = static_cast<int8_t>(pan);
    v.ADSR = BSND_DEFAULT_ADSR;
    v.Type = BSND_VOICE_STREAM;
    v.LoopChannel = static_cast<int8_t>((channels - 1) * 16);
    bSnd_CopyName(v.Bank, bank, BSND_NAME_SIZE);
    bSnd_CopyName(v.Patch, patch, SOUND_PATCH_NAME_SIZE);
    v.StreamChannel = static_cast<int8_t>(stream);
    // The direction is derived back from the pan so the two agree: -127 becomes 0xC000 and 127
    // becomes 0x4000. A direction behind the listener is therefore recorded as its mirror image in
    // front.
    v.Azimuth = bSnd_PanToAzimuth(static_cast<int8_t>(pan));
}

// Resetting the count is enough, since entries at or beyond it are not read and AppendChain clears
// each one before filling it.
void DropChain() { D.m_lNumChainPatches = 0; }

// Appends a play to the chain list; a ninth entry empties the list first.
void AppendChain(const char* file, int hertz, uint16_t volume, uint32_t offset, uint32_t size)
{
    if (D.m_lNumChainPatches >= SOUND_MAX_CHAIN) {
        bSnd_Low_Level_Printf("bSound Error : Reached maximum number of chained streams %d (%d max).  Dropping all "
                              "chained streams.\n",
                              D.m_lNumChainPatches, SOUND_MAX_CHAIN);
        // The new play is still stored afterwards, so it becomes the first and sole entry of a
        // fresh list.
        DropChain();
    }
    SOUND_PATCH_INFO& e = D.m_aChain[D.m_lNumChainPatches++];
    std::memset(&e, 0, sizeof(e));
    bSnd_CopyName(e.Name, file, SOUND_PATCH_NAME_SIZE);
    e.Pitch = static_cast<uint16_t>(hertz == BSND_PATCH_PITCH ? kDefaultStreamRate : hertz);
    e.Volume = volume == BSND_PATCH_VOLUME ? kFullVolume : volume;
    e.Offset = offset;
    // Chain entries borrow the patch record, and its Reserved field carries the number of bytes to
    // play. PlayChain reads it back from there.
    e.Reserved = size;
}

// Starts the chain list as one gapless run of mono stream files.
uint16_t PlayChain(uint16_t channel)
{
    // The last entry is the stream play that triggered the chain, and its volume and rate apply to
    // the whole run. Values given with the earlier entries are stored but not used. The list must
    // hold at least one entry, which PlayStream ensures by appending first.
    const SOUND_PATCH_INFO& last = D.m_aChain[D.m_lNumChainPatches - 1];
    const uint16_t volume = last.Volume;
    const uint32_t rate = last.Pitch;
    const int stream = FindFreeStream(false);
    if (stream < 0) {
        bSnd_Low_Level_Printf("bSound Error : Play Stream error - no free streams [%s]\n", D.m_aChain[0].Name);
        DropChain();
        return BSND_ERR_NO_PATCH_OR_CHANNEL;
    }
    int ch = channel;
    if (channel == BSND_CHOOSE_CHANNEL)
        ch = SOUND_FindFreeSPUChannels(0, 47, 1, false, D.m_aLockedChannels);
    if (ch < 0 || ch > 47) {
        DropChain();
        return BSND_ERR_NO_PATCH_OR_CHANNEL;
    }
    // Chain files use the slots after those of the ordinary streams, so registering them cannot
    // overwrite a stream's own slot. With one stereo and one mono stream they are slots 3 to 10,
    // the eight extra ones bSnd_Initialize allows for.
    const int firstSlot = 2 * StereoCount() + MonoCount();
    SOUND_CHAIN_INFO info[SOUND_MAX_CHAIN];
    for (int k = 0; k < D.m_lNumChainPatches; ++k) {
        const SOUND_PATCH_INFO& e = D.m_aChain[k];
        bSnd_SPrintfPath(D.m_TempPath, D.m_LoadPath, e.Name);
        bSnd_RegisterFile(firstSlot + k, D.m_TempPath, kMonoStreamHeader);
        info[k] = SOUND_CHAIN_INFO{static_cast<uint16_t>(firstSlot + k), e.Offset, e.Reserved};
    }
    const int level = PanLeft(volume, 0);
    // Only the first file needs this command, because the offsets and sizes of the following ones
    // travel in the chain command.
    if (D.m_aChain[0].Offset)
        SOUND_SetFileOffsetAndPlaySize(firstSlot, D.m_aChain[0].Offset, D.m_aChain[0].Reserved);
    SOUND_StopStream(stream);
    if (D.m_streamQueue)
        SOUND_StreamDisableKeyOn(stream);
    SOUND_PlayStream(firstSlot, stream, ch, level, level, SOUND_HzToSPU(rate), 1, kStreamAttack, kStreamRelease);
    // The first file was started by the play command, so the chain command gets the list from its
    // second entry and a count one smaller.
    SOUND_ChainStreams(stream, D.m_lNumChainPatches - 1, info + 1);
    SOUND_SetChannelEffectOff(ch);
    FillStreamRecord(D.m_aVoice[ch], rate, volume, 0, 1, "_CHAIN", D.m_aChain[0].Name, stream);
    // The name passed to the voice record comes from the list, and the chain command has been
    // built from it, so the list is dropped after both.
    DropChain();
    D.m_streamQueue = 0;
    FlushIOPCommand(0);
    return static_cast<uint16_t>(ch);
}

uint16_t PlayStream(const char* bank, const char* file, int hertz, uint16_t volume, uint16_t azimuth,
                    uint32_t offset, uint32_t size, uint16_t channel)
{
    // Pending chain entries turn this play into the end of the chain. It is appended and the whole
    // run starts, as a centred mono stream whatever the bank name or azimuth of this call says.
    if (D.m_lNumChainPatches > 0) {
        AppendChain(file, hertz, volume, offset, size);
        return PlayChain(channel);
    }
    const uint32_t rate = hertz == BSND_PATCH_PITCH ? kDefaultStreamRate : static_cast<uint32_t>(hertz);
    const uint16_t vol = volume == BSND_PATCH_VOLUME ? kFullVolume : volume;
    // The prefix "_STREAM" is seven characters long, so index 7 is the character after it. For the
    // bare name this is the terminator, which reads as mono.
    const bool stereo = bank[7] == 'S';
    const int channels = stereo ? 2 : 1;
    const int stream = FindFreeStream(stereo);
    if (stream < 0)
        return BSND_ERR_NO_STREAM;
    const int first = TakeChannels(channel, channels, bank, file);
    if (first >= BSND_ERR_NO_STREAM)
        return static_cast<uint16_t>(first);
    for (int t = 0; t < channels; ++t) {
        const int pan = stereo ? (t == 0 ? -127 : 127) : bSnd_AzimuthToPan(azimuth);
        FillStreamRecord(D.m_aVoice[first + t], rate, vol, pan, channels, bank, file, stream + t);
    }

    if (bSnd_StartsWith(file, "_MOVIE")) {
        // The module asks for a movie's sound like any stream; the slot
        // only carries its size.
        bSnd_RegisterFile(stream, file, size);
    } else {
        bSnd_SPrintfPath(D.m_TempPath, D.m_LoadPath, file);
        // An explicit offset replaces the header skip, so for a mono file it has to count from the
        // start of the file, header included.
        bSnd_RegisterFile(stream, D.m_TempPath, offset ? offset : (stereo ? 0 : kMonoStreamHeader));
        if (offset)
            SOUND_SetFileOffsetAndPlaySize(stream, offset, size);
    }

    const uint32_t pitchWord = SOUND_HzToSPU(rate);
    if (!stereo) {
        const int level = PanLeft(vol, 0);
        SOUND_StopStream(stream);
        SOUND_PlayStream(stream, stream, first, level, level, pitchWord, 1, kStreamAttack, kStreamRelease);
    } else {
        SOUND_StopStream(stream);
        SOUND_StopStream(stream + 1);
        SOUND_PlayStream(stream, stream, first, PanLeft(vol, -127), PanRight(vol, -127), pitchWord, 1, kStreamAttack,
                         kStreamRelease);
        // The pair is linked after the parent's play command: the even stream becomes track 0 and
        // the odd one track 1. bSnd_Initialize gave the even stream a double buffer, and the child
        // takes its second half. For stream 0 with a buffer size of 0x8000, the child starts
        // 0x8000 above the stream base.
        SOUND_SetStreamParent_Int(stream, 0, BSND_STREAM_BUFFER_SIZE / 2);
        SOUND_SetStreamChild_Int(stream + 1, stream, first + 1, 1, PanLeft(vol, 127), PanRight(vol, 127),
                                 BSND_SPU_STREAM_BASE + BSND_STREAM_BUFFER_SIZE * (stream + 1));
    }
    if (D.m_streamQueue) {
        SOUND_StreamDisableKeyOn(stream);
        // The request is used up here, so it applies to this one stream.
        D.m_streamQueue = 0;
    }
    // Mode 0 waits for the module's reply, so starting a stream can block the caller, unlike
    // starting a patch.
    FlushIOPCommand(0);
    return static_cast<uint16_t>(first);
}

uint16_t Play(const char* bank, const char* patch, int hertz, uint16_t volume, uint16_t azimuth, uint32_t offset,
              uint32_t size, uint16_t channel)
{
    if (!bank || !patch || D.m_State != 1)
        return BSND_ERR_NO_PATCH_OR_CHANNEL;
    // The marker for a free choice is the largest value accepted. Values below it that are not
    // usable channels are caught later, when the channels are taken.
    if (channel > BSND_CHOOSE_CHANNEL)
        return BSND_ERR_NO_STREAM;
    // Nothing starts yet. The entry waits for the next "_STREAM" play, and the value returned is
    // the caller's own channel argument, not the id of a running voice.
    if (bSnd_StartsWith(bank, "_CHAIN")) {
        AppendChain(patch, hertz, volume, offset, size);
        return channel;
    }
    if (bSnd_StartsWith(bank, "_STREAM"))
        return PlayStream(bank, patch, hertz, volume, azimuth, offset, size, channel);
    return PlayPatch(bank, patch, hertz, volume, azimuth, offset, channel);
}

void SendVoiceVolume(int ch, uint16_t volume, int pan)
{
    SOUND_VOICE_INFO& v = D.m_aVoice[ch];
    // The levels are stored and sent, but the unpanned volume is left alone, so a caller that
    // changes the volume must store it itself. The mask keeps each level within 15 bits.
    v.ProVolL = PanLeft(volume, pan) & 0x7FFF;
    v.ProVolR = PanRight(volume, pan) & 0x7FFF;
    SOUND_SetSmoothChannelVolume(ch, v.ProVolL, v.ProVolR, kVolumeGlide);
}

// A mono voice turned towards a direction: its pan follows, at its volume.
void PanTowards(int ch, uint16_t azimuth)
{
    SOUND_VOICE_INFO& v = D.m_aVoice[ch];
    v.Azimuth = azimuth;
    v.Pan = static_cast<int8_t>(bSnd_AzimuthToPan(azimuth));
    SendVoiceVolume(ch, v.Volume, v.Pan);
}

} // namespace

void bSnd_SPrintfPath(char* dst, const char* path, const char* name)
{
    // The parts are joined without a separator, so the path must end in its own, as "cdrom0:"
    // does. The destination must have room for BSND_PATH_SIZE characters.
    bSNPrintf(dst, BSND_PATH_SIZE, "%s%s", path, name);
}

bool bSnd_StartsWith(const char* s, const char* prefix)
{
    return std::strncmp(s, prefix, std::strlen(prefix)) == 0;
}

void bSnd_CopyName(char* dst, const char* src, int size)
{
    // At most size - 1 characters are copied and the rest of the field is zeroed, so the result is
    // terminated and holds no remains of an older name. A null source gives an empty name.
    int i = 0;
    for (; src && i < size - 1 && src[i]; ++i)
        dst[i] = src[i];
    std::memset(dst + i, 0, size - i);
}

uint16_t bSnd_PanToAzimuth(int8_t pan)
{
    // Right pans map to 0 through 0x4000, and left pans count down from a full turn to 0xC000 at
    // -127. Pan 64 gives 16384 * 64 / 127 = 8256 after truncation. The smallest left step, -1,
    // gives 65406, so the result stays within 16 bits.
    if (pan >= 0)
        return static_cast<uint16_t>(16384.0f * pan / 127.0f);
    return static_cast<uint16_t>(65536.0f - 16384.0f * (pan / -127.0f));
}

int bSnd_AzimuthToPan(uint16_t a)
{
    // The circle is folded into left and right: 0 and 0x8000 are centred, 0x4000 is full right and
    // 0xC000 full left. Front and back sound alike, as 0x2000 and 0x6000 both give 63. Division
    // truncates towards the centre, so a pan of 64 turned into azimuth 8256 comes back as 63.
    if (a <= 0x4000)
        return 127 * a / 16384;
    if (a < 0x8000)
        return 127 * (0x8000 - a) / 16384;
    if (a < 0xC000)
        return -127 * (a - 0x8000) / 16384;
    return -127 * (0x10000 - a) / 16384;
}

int bSnd_Initialize(int maxPatches, int maxRegions, int maxEffects, int numMonoStreams, int numStereoStreams,
                    uint32_t streamBufSize)
{
    // A second call reports success but ignores its arguments, so the first configuration stays in
    // force.
    if (D.m_State == 1) {
        bSnd_Low_Level_Printf("bSound Error : Driver already initialized.\n");
        return 1;
    }
    // Every stream channel must be one the module has, and every table
    // must be countable in its field.
    if (numMonoStreams < 0 || numStereoStreams < 0 || numMonoStreams + 2 * numStereoStreams >= SOUND_NUM_STREAMS ||
        maxPatches <= 0 || maxPatches > 0xFFFA || maxRegions <= 0 || maxRegions > 255 || maxEffects < 0 ||
        maxEffects > 255 || streamBufSize == 0 ||
        BSND_SPU_STREAM_BASE + uint64_t(streamBufSize) * (numMonoStreams + 2 * numStereoStreams) > BSND_SPU_END) {
        // Refused before any global is changed or memory taken, so the caller may try again with
        // other numbers. The buffer total above is computed in 64 bits so that a huge size cannot
        // wrap round and pass the limit.
        bSnd_Low_Level_Printf("bSound Error : Driver configuration out of range.\n");
        return 0;
    }
    BSND_MAX_PATCHES = static_cast<uint16_t>(maxPatches);
    BSND_MAX_REGIONS = static_cast<uint8_t>(maxRegions);
    BSND_MAX_EFFECT_PATCHES = static_cast<uint8_t>(maxEffects);
    BSND_EFFECT_FREE = BSND_MAX_EFFECT_PATCHES;
    BSND_MAX_STREAMS_MONO = static_cast<uint8_t>(numMonoStreams);
    BSND_MAX_STREAMS_STEREO = static_cast<uint8_t>(numStereoStreams);
    BSND_STREAM_BUFFER_SIZE = streamBufSize;
    BSND_MAX_STREAMS = static_cast<uint8_t>(numMonoStreams + numStereoStreams);
    BSND_BWARE_EE_BUFFER_SIZE = 2 * streamBufSize;
    BWARE_LOADING = 1;

    bSnd_SetStereo();

    bSnd_CopyName(D.m_DefaultLoadPath, bIsThereACDInTheDrive() ? "cdrom0:" : "host0:", BSND_PATH_SIZE);
    bSnd_CopyName(D.m_LoadPath, D.m_DefaultLoadPath, BSND_PATH_SIZE);

    const int M = numMonoStreams;
    const int S = numStereoStreams;
    // One slot for each stream channel and eight for the files of a chain. With one mono and one
    // stereo stream that makes 1 + 2 + 8 = 11.
    const int slots = M + 2 * S + 8;
    // All tables share one allocation, so this sum must match the carving below term by term. The
    // final term is slack for the alignment of the file records.
    const size_t bytes = BSND_BWARE_EE_BUFFER_SIZE + sizeof(SOUND_REGION_INFO) * maxRegions +
                         sizeof(SOUND_PATCH_INFO) * maxPatches + sizeof(SOUND_EFFECT_INFO) * maxEffects +
                         sizeof(SOUND_FILE_EXT_INFO) * slots + alignof(SOUND_FILE_EXT_INFO);
    uint8_t* block = static_cast<uint8_t*>(bMalloc(static_cast<int>(bytes), 64));
    std::memset(block, 0, bytes);
    D.m_pBlock = block;
    // The staging buffer comes first so that it has the 64-byte alignment of the block itself.
    D.m_bWareEEBuffer = block;
    block += BSND_BWARE_EE_BUFFER_SIZE;
    D.m_aRegion = reinterpret_cast<SOUND_REGION_INFO*>(block);
    block += sizeof(SOUND_REGION_INFO) * maxRegions;
    D.m_aPatch = reinterpret_cast<SOUND_PATCH_INFO*>(block);
    block += sizeof(SOUND_PATCH_INFO) * maxPatches;
    D.m_aEffect = reinterpret_cast<SOUND_EFFECT_INFO*>(block);
    block += sizeof(SOUND_EFFECT_INFO) * maxEffects;
    // The file records hold a pointer: align them for it.
    const uintptr_t align = alignof(SOUND_FILE_EXT_INFO);
    // Rounds up to the next multiple of the alignment, which must be a power of two. With an
    // alignment of 8, 0x1005 becomes 0x1008, and an address already aligned stays put.
    block = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(block) + align - 1) & ~(align - 1));
    D.m_OpenFileList = reinterpret_cast<SOUND_FILE_EXT_INFO*>(block);
    bSnd_ClearBanks();
    bSnd_ClearFiles();
    for (SOUND_VOICE_INFO& v : D.m_aVoice)
        ClearVoiceRecord(v);
    std::memset(D.m_aLockedChannels, 0, sizeof(D.m_aLockedChannels));
    DropChain();
    D.m_streamQueue = 0;

    // A failed connection is reported but does not end the set-up, so a return value of 1 does not
    // prove that the module answered.
    if (!SOUND_InitIOP())
        bSnd_Low_Level_Printf("bSound Multistream Error: Can't init IOP\n");
    SOUND_InitSPU();
    if (bIsThereACDInTheDrive())
        SOUND_InitCD(3);
    FlushIOPCommand(0);

    SOUND_InitStreamData(1, 0, 0);
    SOUND_AllocateFileMemory(slots);
    SOUND_AllocateSpotFXMemory(maxPatches);

    // Sound memory is laid out as stereo pairs, then mono buffers, then banks. With one of each
    // and B = 0x8000, stream 0 gets 0x10000 bytes at the base, stream 2 gets 0x8000 bytes at base
    // + 0x10000, and banks begin at base + 0x18000. PlayStream and FindFreeStream depend on this
    // numbering.
    const uint32_t B = streamBufSize;
    for (int i = 0; i < S; ++i)
        SOUND_AllocateStreamBuffer(2 * i, BSND_SPU_STREAM_BASE + i * 2 * B, 2 * B);
    for (int j = 0; j < M; ++j)
        SOUND_AllocateStreamBuffer(2 * S + j, BSND_SPU_STREAM_BASE + 2 * S * B + j * B, B);
    D.m_lBaseSFXSPUMem = BSND_SPU_STREAM_BASE + B * (M + 2 * S);
    SOUND_SetSPUWriteAddress(D.m_lBaseSFXSPUMem);

    SOUND_SetMaxStreamLimit(M + 2 * S);
    FlushIOPCommand(0);
    // Set last, because plays and the frame update refuse to work until this is 1.
    D.m_State = 1;
    return 1;
}

int bSnd_DriverUpdate()
{
    if (D.m_State != 1)
        return 0;
    if (BWARE_LOADING) {
        // A request already running is finished before a new one is started. Until m_bDoneLoad is
        // set there is nothing to check, so the frame ends here. Each return of 1 in this block
        // also puts off the bank load and the disc error check.
        if (bSnd_RequestInProgress()) {
            if (!D.m_bDoneLoad)
                return 1;
            EXTERNAL_CheckLoadData();
            if (bSnd_RequestInProgress())
                return 1;
        } else if (bSnd_RequestWaiting()) {
            EXTERNAL_StartLoadData();
            if (bSnd_RequestInProgress())
                return 1;
        }
    } else {
        SOUND_GetStatus(SOUND_IOP_REQUEST_LOAD, 0);
    }
    // Bank loading gets its turn after the module's data requests, so playing streams are not
    // starved by a bank.
    if (D.m_Bank.State == 1) {
        CheckBankLoad(D.m_Bank.Blocking != 0);
        return 1;
    }
    // Reached when no load is in progress, which is also the one case where an initialized driver
    // returns 0.
    SOUND_HandleCDErrors();
    return 0;
}

int bSnd_Flush(bool blocking)
{
    // The result is 1 even if the previous call to the module is still running. In that case the
    // commands stay queued for a later flush.
    FlushIOPCommand(blocking ? 0 : 1);
    return 1;
}

uint16_t bSnd_VoicePlay(const char* bank, const char* patch, int hertz, uint16_t volume, uint16_t azimuth,
                        uint32_t offset, uint32_t size, uint16_t channel)
{
    return Play(bank, patch, hertz, volume, azimuth, offset, size, channel);
}

uint16_t bSnd_VoicePlay(const char* bank, const char* patch, int hertz, uint16_t volume, int8_t pan,
                        uint32_t offset, uint32_t size, uint16_t channel)
{
    // The type of the fifth argument alone separates this overload from the azimuth one, so a
    // plain int there is ambiguous and has to be cast.
    return Play(bank, patch, hertz, volume, bSnd_PanToAzimuth(pan), offset, size, channel);
}

uint16_t bSnd_VoicePlay(const char* bank, const char* patch, int hertz, uint16_t volume, int8_t pan,
                        uint32_t offset, uint32_t size)
{
    return Play(bank, patch, hertz, volume, bSnd_PanToAzimuth(pan), offset, size, BSND_CHOOSE_CHANNEL);
}

uint16_t bSnd_VoiceQueue(const char* bank, const char* patch, int hertz, uint16_t volume, uint16_t azimuth,
                         uint32_t offset, uint32_t size, uint16_t channel)
{
    // PlayStream and PlayChain read this flag and disable the stream's key-on when it is set.
    D.m_streamQueue = 1;
    const uint16_t result = Play(bank, patch, hertz, volume, azimuth, offset, size, channel);
    // A patch, a chain entry or a failure must not leave the flag for the
    // next play.
    D.m_streamQueue = 0;
    return result;
}

void bSnd_VoiceStop(uint16_t voiceID)
{
    if (!VoiceInRange(voiceID))
        return;
    const SOUND_VOICE_INFO& first = D.m_aVoice[voiceID];
    // The count is copied before the loops, because clearing the first record also wipes the
    // LoopChannel field it is read from.
    const int channels = VoiceChannels(first);
    switch (first.Type) {
    case BSND_VOICE_ONESHOT:
    case BSND_VOICE_LOOPING:
    case BSND_VOICE_DIRECTED:
        for (int ch = voiceID; ch < voiceID + channels; ++ch) {
            SOUND_StopSound(ch);
            ClearVoiceRecord(D.m_aVoice[ch]);
        }
        break;
    case BSND_VOICE_STREAM:
        // Runs from the last channel down, so the child of a stereo pair is stopped before its
        // parent. The stream number must be read before the record is cleared.
        for (int ch = voiceID + channels - 1; ch >= voiceID; --ch) {
            SOUND_StopStream(D.m_aVoice[ch].StreamChannel);
            SOUND_StopSound(ch);
            ClearVoiceRecord(D.m_aVoice[ch]);
        }
        break;
    default:
        break;
    }
}

void bSnd_VoicePause(uint16_t voiceID)
{
    if (!VoiceInRange(voiceID))
        return;
    // The pause is noted on the first channel only, which is where the resume and pitch functions
    // look. The stored rate is left untouched while the channels get pitch 0.
    D.m_aVoice[voiceID].Paused = 1;
    for (int t = 0; t < VoiceChannels(D.m_aVoice[voiceID]); ++t)
        SOUND_SetChannelPitch(voiceID + t, 0);
}

void bSnd_VoiceResume(uint16_t voiceID)
{
    if (!VoiceInRange(voiceID))
        return;
    SOUND_VOICE_INFO& first = D.m_aVoice[voiceID];
    first.Paused = 0;
    // The first channel's rate is used for the whole voice, so the two sides of a stereo sound
    // resume at the same speed.
    const uint32_t rate = first.Pitch;
    for (int t = 0; t < VoiceChannels(first); ++t) {
        SOUND_SetChannelPitch(voiceID + t, SOUND_HzToSPU(rate));
        D.m_aVoice[voiceID + t].Pitch = rate;
    }
}

void bSnd_SetVoicePitch(uint16_t voice, int hertz)
{
    if (!VoiceInRange(voice) || hertz < 0)
        return;
    // A paused voice keeps its silence: the new rate is stored and sent
    // when it resumes.
    const bool paused = D.m_aVoice[voice].Paused != 0;
    for (int t = 0; t < VoiceChannels(D.m_aVoice[voice]); ++t) {
        if (!paused)
            SOUND_SetChannelPitch(voice + t, SOUND_HzToSPU(hertz));
        D.m_aVoice[voice + t].Pitch = static_cast<uint32_t>(hertz);
    }
}

void bSnd_SetVoiceVolume(uint16_t voice, uint16_t volume)
{
    if (!VoiceInRange(voice))
        return;
    for (int t = 0; t < VoiceChannels(D.m_aVoice[voice]); ++t) {
        SOUND_VOICE_INFO& v = D.m_aVoice[voice + t];
        // Each channel keeps its own pan, so a stereo pair stays hard left and right while its
        // level changes.
        SendVoiceVolume(voice + t, volume, v.Pan);
        v.Volume = volume;
    }
}

// Returns the volume before panning, as last set on that channel. An id that is not a channel,
// such as a failure code from a play, gives 0.
uint16_t bSnd_GetVoiceVolume(uint16_t voice) { return voice < SOUND_NUM_CHANNELS ? D.m_aVoice[voice].Volume : 0; }

void bSnd_SetVoiceAzimuth(uint16_t voice, uint16_t azimuth)
{
    if (!VoiceInRange(voice))
        return;
    SOUND_VOICE_INFO& v = D.m_aVoice[voice];
    if (VoiceChannels(v) > 1) {
        bSnd_Low_Level_Printf("bSound Warning : Trying to set azimuth on non-mono voice [%s] [%s] - ignoring "
                              "SetVoiceAzimuth()\n",
                              v.Bank, v.Patch);
        return;
    }
    PanTowards(voice, azimuth);
}

int bSnd_GetIsChannelBusy(int channel)
{
    if (channel < 0 || channel >= SOUND_NUM_CHANNELS) {
        bSnd_Low_Level_Printf("bSound Error : Channel out of range on GetIsChannelBusy [%d]\n", channel);
        // An invalid channel is reported as busy, so that a caller looking for a free one does not
        // pick it.
        return 1;
    }
    // A driver reservation counts as busy too, since its key status is nonzero. Both arrays are
    // mirrors of the module's reply, so the answer may lag behind the hardware.
    return SOUND_SPUKeyStatus[channel] != 0 || SOUND_SPU2StreamRef[channel] != 0xFF;
}

int bSnd_GetIsVoiceQueued(uint16_t voiceID)
{
    if (voiceID >= SOUND_NUM_CHANNELS || D.m_aVoice[voiceID].StreamChannel < 0)
        return 0;
    SOUND_STREAM_INFO info{};
    SOUND_GetStreamInfo(D.m_aVoice[voiceID].StreamChannel, &info);
    return info.Active != 0;
}

uint16_t bSnd_LockChannels(int numChannels)
{
    // Searches from the top channel down, whereas voices are placed from channel 0 up, which keeps
    // locked channels apart from the ones in ordinary use. The lock affects the automatic search
    // only: a play that names a locked channel still uses it.
    const int first = SOUND_FindFreeSPUChannels(47, 0, numChannels, false, D.m_aLockedChannels);
    if (first < 0)
        return BSND_ERR_NO_STREAM;
    for (int ch = first; ch < first + numChannels; ++ch)
        D.m_aLockedChannels[ch] = 1;
    return static_cast<uint16_t>(first);
}

void bSnd_UnlockChannels(uint16_t channel, int numChannels)
{
    // The upper bound makes a failure code from bSnd_LockChannels harmless here, as the loop then
    // does not run.
    for (int ch = channel; ch < channel + numChannels && ch < SOUND_NUM_CHANNELS; ++ch)
        D.m_aLockedChannels[ch] = 0;
}

void bSnd_SetStereo()
{
    D.m_nChannels = 2;
    for (int ch = 0; ch < SOUND_NUM_CHANNELS; ++ch) {
        if (!bSnd_GetIsChannelBusy(ch))
            continue;
        SOUND_VOICE_INFO& v = D.m_aVoice[ch];
        // Both channels of a stereo voice carry the channel count in their records, so each is
        // skipped and keeps its hard left or right place.
        if (VoiceChannels(v) > 1) {
            bSnd_Low_Level_Printf("bSound Warning : Attempting to VolPan non-mono sample [%s] [%s] - ignoring "
                                  "bSnd_SetVoiceVolumePan()\n",
                                  v.Bank, v.Patch);
            continue;
        }
        PanTowards(ch, v.Azimuth);
    }
}

void bSnd_Low_Level_Printf(const char* fmt, ...)
{
    if (!PrintLowLevelSoundDebugging)
        return;
    char buffer[256];
    va_list args;
    va_start(args, fmt);
    bVSNPrintf(buffer, sizeof(buffer), fmt, args);
    va_end(args);
}

void bSnd_Debug_PrintVoiceAlloc()
{
    for (int ch = 0; ch < SOUND_NUM_CHANNELS; ++ch) {
        const SOUND_VOICE_INFO& v = D.m_aVoice[ch];
        bSnd_Low_Level_Printf("%2d: type %d key %d stream %d lock %d [%s][%s]\n", ch, v.Type, SOUND_SPUKeyStatus[ch],
                              v.StreamChannel, D.m_aLockedChannels[ch], v.Bank, v.Patch);
    }
}

void bSnd_Debug_PrintMemoryMap()
{
    bSnd_Low_Level_Printf("banks from 0x%08x, top 0x%08x\n", D.m_lBaseSFXSPUMem, SOUND_SPU_ADDR);
    for (int r = 0; r < D.m_lNumRegionsLoaded; ++r) {
        const SOUND_REGION_INFO& region = D.m_aRegion[r];
        // The precision in %.16s stops after 16 characters, so a name that fills its field without
        // a terminator is not read beyond them.
        bSnd_Low_Level_Printf("%2d: %.16s patches %d-%d at 0x%08x\n", r, region.Name, region.StartPatch,
                              region.EndPatch, D.m_aPatch[region.StartPatch].Offset);
    }
}

void bSnd_ResetForTests()
{
    if (D.m_pBlock) {
        // The file records live inside the block, so they must be cleared before it is freed.
        bSnd_ClearFiles();
        bFree(D.m_pBlock);
    }
    // This also clears the block pointer, so a second reset does not free the memory again, and
    // sets the state back so that bSnd_Initialize will run in full.
    std::memset(&D, 0, sizeof(D));
    BSND_MAX_PATCHES = kDefaultPatches;
    BSND_MAX_REGIONS = kDefaultRegions;
    BSND_MAX_EFFECT_PATCHES = kDefaultEffects;
    BSND_MAX_STREAMS_MONO = kDefaultMono;
    BSND_MAX_STREAMS_STEREO = kDefaultStereo;
    BSND_STREAM_BUFFER_SIZE = kDefaultStreamBuffer;
    BSND_MAX_STREAMS = kDefaultMono + kDefaultStereo;
    BSND_BWARE_EE_BUFFER_SIZE = 2 * kDefaultStreamBuffer;
    BSND_EFFECT_FREE = kDefaultEffects;
    BWARE_LOADING = 0;
    SOUND_ResetForTests();
}
