/*
 * Turns in-memory descriptions of sounds, groups and tunes into the bytes of sample banks, sample
 * information, a group file and music cartridges, and adds them to the disc. AddSoundFiles drives
 * the work: for each region it gathers a list of sounds and a list of records, and AddRegion
 * writes both. The two lists run in parallel, one record for each sound in the same order, and a
 * record names its group by the group's position in the group file. The writers keep no state
 * between calls, so what a maintainer must preserve is the order within those lists.
 */
#include "tools/mkdisc/SoundFiles.h"

#include <algorithm>
#include <cstring>

#include "bSound/src/Psx2/bSoundBankHeader.h"
#include "host/iop/sound/Adpcm.h"

namespace {

// Well inside the 16-bit sample range, which SoundTestTone relies on when it narrows its result.
constexpr int kTonePeak = 12000;
// Whole ADPCM frames, so that a looping tone loops on a frame boundary.
constexpr uint32_t kToneSamples = 28 * 150;

// Writes a field of exactly size bytes. Copying at most size - 1 of them into a zeroed buffer
// leaves at least one zero at the end, so a longer name is cut short; size must be at least 1.
void PutName(Bytes& b, const std::string& name, size_t size)
{
    Bytes field(size, 0);
    std::memcpy(field.data(), name.data(), std::min(name.size(), size - 1));
    PutBytes(b, field.data(), field.size());
}

// Ranges are left at zero by the value initialisation; a caller that sets a flag needing a range
// fills it in afterwards, as SoundTestSampleInfo does.
BSOUND_SAMPLE_DATA_EX Record(uint32_t event, uint32_t group, uint32_t flags, uint16_t category)
{
    BSOUND_SAMPLE_DATA_EX r{};
    r.nEvent = event;
    r.nGroup = group;
    r.nFlags = flags;
    r.nVolCurve = BSOUND_NO_VOLUME_CURVE;
    r.nCategoryTmp = category;
    return r;
}

// The struct starts zeroed and strncpy stops one byte short of the name field, so the name stays
// terminated even when it is cut.
BSOUND_GROUP_DATA Group(const char* name, uint32_t event, uint32_t mode, uint32_t flags, uint32_t lo, uint32_t hi)
{
    BSOUND_GROUP_DATA g{};
    std::strncpy(g.szGroupName, name, sizeof g.szGroupName - 1);
    g.uEventID = event;
    g.uMode = mode;
    g.uFlags = flags;
    g.uIntRange0 = lo;
    g.uIntRange1 = hi;
    g.fScaleVol = 1.0f;
    return g;
}

// A single-channel sound at the default rate and volume. The period sets the pitch: 48 samples at
// 24000 Hz make 500 cycles a second.
SoundBankSound Mono(const char* name, uint32_t period, bool loop = false)
{
    SoundBankSound s;
    s.name = name;
    s.channels.push_back(SoundTestTone(period, kToneSamples, kTonePeak));
    s.loop = loop;
    return s;
}

// A stereo tune: a different tone on each side, interleaved as the stream
// reads it.
Bytes StereoTune(uint32_t leftPeriod, uint32_t rightPeriod, uint32_t samples)
{
    // Both sides get the same sample count, so the two encoded tracks that are interleaved come
    // from equally long input.
    const std::vector<int16_t> left = SoundTestTone(leftPeriod, samples, kTonePeak);
    const std::vector<int16_t> right = SoundTestTone(rightPeriod, samples, kTonePeak);
    return adpcmInterleaveStereo(adpcmEncode(left.data(), left.size(), AdpcmLoop{}),
                                 adpcmEncode(right.data(), right.size(), AdpcmLoop{}), kCartridgeTrackBytes);
}

} // namespace

// Computes each sample from its position in the period, so the same arguments give the same tone
// again. With period 48 and peak 12000, half is 24: sample 0 is -12000, sample 12 is 0, sample 24
// is 12000 and sample 36 is 0 again. The period must not be zero, because it is the divisor of the
// remainder.
std::vector<int16_t> SoundTestTone(uint32_t period, uint32_t count, int peak)
{
    std::vector<int16_t> out(count);
    const int64_t half = period / 2;
    for (uint32_t i = 0; i < count; ++i) {
        const int64_t phase = i % period;
        // Rises from -peak to +peak over the first half, falls back over the second.
        const int64_t rise = phase < half ? phase : period - phase;
        // The product is 64-bit because rise is, so a long period cannot overflow it. A period of
        // 1 makes half zero; dividing by 1 instead gives a constant +peak.
        out[i] = static_cast<int16_t>(-peak + 2 * peak * rise / (half ? half : 1));
    }
    return out;
}

// Writes one record for each channel, not for each sound, so a stereo sound takes two neighbouring
// records with the same name. Each channel is encoded separately and appended to the body.
SoundBankFiles WriteSoundBank(const std::vector<SoundBankSound>& sounds, uint32_t pad)
{
    SoundBankFiles files;
    std::vector<SOUND_PATCH_INFO> records;
    for (const SoundBankSound& s : sounds) {
        const size_t n = s.channels.size();
        for (size_t t = 0; t < n; ++t) {
            // Record t holds channel n - 1 - t: the last record is the left.
            const std::vector<int16_t>& samples = s.channels[n - 1 - t];
            AdpcmLoop loop;
            loop.loop = s.loop;
            const Bytes data = adpcmEncode(samples.data(), samples.size(), loop);
            SOUND_PATCH_INFO r{};
            std::strncpy(r.Name, s.name.c_str(), SOUND_PATCH_NAME_SIZE - 1);
            // The record's number within its sound goes in the high four bits and the loop flag in
            // bit 0. A looping stereo sound gives 0x01 for its right channel and then 0x11 for its
            // left.
            r.LoopChannel = static_cast<uint8_t>(t << 4 | (s.loop ? 1 : 0));
            r.Pitch = s.rate;
            r.Volume = s.volume;
            r.EffectVolume = s.effectVolume;
            // Taken before this channel's data is appended, so it is the position in the body
            // where that data begins.
            r.Offset = static_cast<uint32_t>(files.body.size());
            r.ADSR = s.adsr;
            records.push_back(r);
            files.body.insert(files.body.end(), data.begin(), data.end());
        }
    }
    files.header = bSnd_WriteBankHeader(records.data(), static_cast<int>(records.size()), pad);
    return files;
}

// Writes the fields one by one, so the file's layout follows the order of these calls and not the
// struct's padding. No count is written: an empty list gives an empty file.
Bytes WriteSampleInfo(const std::vector<BSOUND_SAMPLE_DATA_EX>& records)
{
    Bytes b;
    for (const BSOUND_SAMPLE_DATA_EX& r : records) {
        PutU32(b, r.nEvent);
        PutU32(b, r.nGroup);
        PutU32(b, r.nFlags);
        PutU16(b, r.nVolCurve);
        PutU16(b, r.nCategoryTmp);
        PutU32(b, r.uIntRange0);
        PutU32(b, r.uIntRange1);
        PutF32(b, r.fVolRange0);
        PutF32(b, r.fVolRange1);
        PutF32(b, r.fEnvRange0);
        PutF32(b, r.fEnvRange1);
    }
    return b;
}

// A group has no number of its own in the file; its place in this list is what a sample record's
// nGroup refers to. Inserting a group in the middle would therefore change the meaning of existing
// records.
Bytes WriteGroupFile(const std::vector<BSOUND_GROUP_DATA>& groups)
{
    Bytes b;
    for (const BSOUND_GROUP_DATA& g : groups) {
        PutBytes(b, g.szGroupName, sizeof g.szGroupName);
        PutU32(b, g.uEventID);
        PutU32(b, g.uMode);
        PutU32(b, g.uFlags);
        PutU32(b, g.uIntRange0);
        PutU32(b, g.uIntRange1);
        PutF32(b, g.fScaleVol);
        PutU32(b, g.uReserved0);
        PutU32(b, g.uReserved1);
    }
    return b;
}

// Lays out the tune data first, because the directory needs each tune's final offset, then writes
// the header and directory and joins the data on behind them.
Bytes WriteCartridge(const Cartridge& cartridge)
{
    // Counts a tune once for every category that lists it, since each listing gets its own entry.
    // The test cartridge has four tunes but five entries.
    uint32_t directoryBytes = 0;
    for (const CartridgeCategory& c : cartridge.categories)
        directoryBytes += sizeof(tCategoryHeaderEntry) + c.tunes.size() * sizeof(tTuneHeaderEntry);

    // The tunes' data after the directory, each from a sector boundary.
    std::vector<uint32_t> offsets;
    Bytes data;
    const uint32_t dataStart = sizeof(tFormHeaderEntry) + directoryBytes;
    // Rounds up to the next multiple of the alignment, which must be a power of two for the mask
    // to work. With 2048, 2100 becomes 4096 and 2048 stays as it is.
    uint32_t at = (dataStart + JUKEBOX_SYNC_ALIGN - 1) & ~(JUKEBOX_SYNC_ALIGN - 1);
    data.resize(at - dataStart);
    for (const CartridgeTune& t : cartridge.tunes) {
        // Kept in the order of cartridge.tunes, so a category's tune index also finds the offset.
        // It is the start of the synchronisation data, not of the sound.
        offsets.push_back(at);
        Bytes block = t.sync;
        block.resize(JukeboxSyncPad(static_cast<uint32_t>(t.sync.size())), 0);
        block.resize(block.size() + JUKEBOX_SOUND_HEADER_SIZE, 0);  // the skipped sound-data header
        block.insert(block.end(), t.sound.begin(), t.sound.end());
        PutBytes(data, block.data(), block.size());
        // Here data starts at dataStart, not at the start of the file, so dataStart is added to
        // get a file position and taken off again for the resize. The padding also follows the
        // last tune, so the file ends on a boundary.
        at = dataStart + static_cast<uint32_t>(data.size());
        at = (at + JUKEBOX_SYNC_ALIGN - 1) & ~(JUKEBOX_SYNC_ALIGN - 1);
        data.resize(at - dataStart, 0);
    }

    Bytes b;
    // These eight words must fill exactly sizeof(tFormHeaderEntry), and the entries below exactly
    // directoryBytes: the offsets were worked out from those sizes, and a difference would shift
    // every tune.
    PutU32(b, 0);  // form type, not read
    PutU32(b, cartridge.channels);
    PutU32(b, cartridge.sampleRate);
    PutU32(b, static_cast<uint32_t>(cartridge.categories.size()));
    PutU32(b, directoryBytes);
    PutU32(b, 0);
    PutU32(b, 0);
    PutU32(b, 0);
    for (const CartridgeCategory& c : cartridge.categories) {
        PutU32(b, static_cast<uint32_t>(c.tunes.size()));
        PutName(b, c.name, JUKEBOX_CATEGORY_NAME_SIZE);
        for (int index : c.tunes) {
            // The index is not checked, so it must lie within cartridge.tunes.
            const CartridgeTune& t = cartridge.tunes[index];
            PutU32(b, offsets[index]);
            // Both sizes are the unpadded ones; the padding after the synchronisation data and the
            // skipped header are not counted in them. A tune in two categories gets two entries
            // with the same offset, and its data is stored once.
            PutU32(b, static_cast<uint32_t>(t.sound.size()));
            PutU32(b, static_cast<uint32_t>(t.sync.size()));
            PutName(b, t.name, JUKEBOX_TUNE_NAME_SIZE);
        }
    }
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

// The order here must match SoundTestSampleInfo, which describes the same sounds by position. An
// unknown region gives an empty list.
std::vector<SoundBankSound> SoundTestRegion(const std::string& region)
{
    std::vector<SoundBankSound> sounds;
    if (region == kSoundTestRegion) {
        sounds.push_back(Mono("Tone440", 48));
        sounds.push_back(Mono("ToneLoop", 32, true));
        SoundBankSound stereo;
        stereo.name = "ToneStereo";
        // Left has period 48 and right 96, an octave lower, so exchanged sides can be heard.
        stereo.channels.push_back(SoundTestTone(48, kToneSamples, kTonePeak));
        stereo.channels.push_back(SoundTestTone(96, kToneSamples, kTonePeak));
        sounds.push_back(stereo);
        sounds.push_back(Mono("TonePositioned", 40));
        sounds.push_back(Mono("ToneLoud", 60));
        SoundBankSound soft = Mono("ToneSoft", 60);
        // About half of the default 0x3FFF. ToneLoud has the same period, so the two differ in
        // level and not in pitch.
        soft.volume = 0x2000;
        sounds.push_back(soft);
        for (const char* name : {"RotateA", "RotateB", "RotateC", "OrderA", "OrderB"})
            sounds.push_back(Mono(name, 36));
    } else if (region == kSoundTestSecondRegion) {
        for (const char* name : {"OrderC", "OrderD"})
            sounds.push_back(Mono(name, 36));
        sounds.push_back(Mono("ToneCrowd", 52));
    }
    return sounds;
}

// One record for each sound of SoundTestRegion, so the stereo sound has one here although it has
// two in the bank.
std::vector<BSOUND_SAMPLE_DATA_EX> SoundTestSampleInfo(const std::string& region)
{
    std::vector<BSOUND_SAMPLE_DATA_EX> records;
    if (region == kSoundTestRegion) {
        records.push_back(Record(SOUND_TEST_EVENT_TONE, BSOUND_NO_GROUP, 0, CT_SFX));
        records.push_back(Record(SOUND_TEST_EVENT_LOOP, BSOUND_NO_GROUP, 0, CT_SFX));
        records.push_back(Record(SOUND_TEST_EVENT_STEREO, BSOUND_NO_GROUP, 0, CT_SFX));
        BSOUND_SAMPLE_DATA_EX positioned = Record(SOUND_TEST_EVENT_POSITIONED, BSOUND_NO_GROUP,
                                                  BSOUND_FLAG_POSITIONED, CT_SFX);
        positioned.fEnvRange0 = 2.0f;
        positioned.fEnvRange1 = 20.0f;
        records.push_back(positioned);
        // The next two records share an event: this one carries an intensity range of 10 to 20
        // with volumes from 0.25 to 1, and the one after it has no range.
        BSOUND_SAMPLE_DATA_EX loud = Record(SOUND_TEST_EVENT_INTENSITY, BSOUND_NO_GROUP,
                                            BSOUND_FLAG_INTENSITY_RANGE, CT_SFX);
        loud.nVolCurve = 0;
        loud.uIntRange0 = 10;
        loud.uIntRange1 = 20;
        loud.fVolRange0 = 0.25f;
        loud.fVolRange1 = 1.0f;
        records.push_back(loud);
        records.push_back(Record(SOUND_TEST_EVENT_INTENSITY, BSOUND_NO_GROUP, 0, CT_SFX));
        // Group members carry event 0 and a group index: three for group 0 (RotateA to RotateC),
        // then two for group 1 (OrderA and OrderB).
        for (int i = 0; i < 3; ++i)
            records.push_back(Record(0, 0, 0, CT_SFX));
        for (int i = 0; i < 2; ++i)
            records.push_back(Record(0, 1, 0, CT_SFX));
    } else if (region == kSoundTestSecondRegion) {
        // OrderC and OrderD continue group 1 from the first region, so that group has members in
        // two banks.
        for (int i = 0; i < 2; ++i)
            records.push_back(Record(0, 1, 0, CT_SFX));
        records.push_back(Record(SOUND_TEST_EVENT_CROWD, BSOUND_NO_GROUP, 0, CT_CROWD));
    }
    return records;
}

std::vector<BSOUND_GROUP_DATA> SoundTestGroups()
{
    // The positions 0, 1 and 2 are the group indexes used by the sample records, and
    // kSoundFirstGameGroup counts on there being three.
    return {
        Group("Rotate", SOUND_TEST_GROUP_ROTATE, BSOUND_GROUP_ROTATE, 0, 0, 0),
        Group("InOrder", SOUND_TEST_GROUP_IN_ORDER, BSOUND_GROUP_IN_ORDER, BSOUND_FLAG_INTENSITY_RANGE, 5, 50),
        Group("Empty", SOUND_TEST_GROUP_EMPTY, BSOUND_GROUP_IN_ORDER_REGIONS_BACKWARDS, 0, 0, 0),
    };
}

Cartridge SoundTestCartridge()
{
    Cartridge c;
    // Short tunes: long enough to cross a stream buffer's halves, short
    // enough to end within a test.
    const uint32_t samples = 28 * 1200;
    // The tunes cover no synchronisation data, an amount that is not a multiple of 2048, and
    // exactly 2048 bytes.
    Bytes sync100(100, 0x5A);
    Bytes sync2048(2048, 0xA5);
    c.tunes.push_back({"Anthem", {}, StereoTune(48, 96, samples)});
    c.tunes.push_back({"Organ", sync100, StereoTune(40, 80, samples)});
    c.tunes.push_back({"Charge", sync2048, StereoTune(60, 30, samples)});
    c.tunes.push_back({"Horns", {}, StereoTune(36, 72, samples)});
    c.categories.push_back({"Menu", {0, 1, 2}});
    // Tune 0 is listed in both categories, which exercises two directory entries that point at one
    // block of data.
    c.categories.push_back({"Arena", {3, 0}});
    return c;
}

// The extension includes its dot, and the path already uses forward slashes, so it does not pass
// through DiscPath.
std::string SoundRegionPath(const std::string& region, const char* extension)
{
    return std::string("sound/") + region + extension;
}

namespace {

// The disc path of a game path written with the game's back-slashes.
std::string DiscPath(const std::string& gamePath)
{
    std::string path = gamePath;
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// Expects sounds and records to be of equal length and in the same order; nothing here checks it.
void AddRegion(DiscBuilder& disc, const std::string& region, const std::vector<SoundBankSound>& sounds,
               const std::vector<BSOUND_SAMPLE_DATA_EX>& records)
{
    const SoundBankFiles bank = WriteSoundBank(sounds, 4);
    disc.Add(SoundRegionPath(region, ".msh"), bank.header);
    disc.Add(SoundRegionPath(region, ".msb"), bank.body);
    disc.Add(SoundRegionPath(region, ".mse"), WriteSampleInfo(records));
}

} // namespace

void AddSoundFiles(DiscBuilder& disc)
{
    for (const char* region : {kSoundTestRegion, kSoundTestSecondRegion})
        AddRegion(disc, region, SoundTestRegion(region), SoundTestSampleInfo(region));
    for (const std::string& region : GameSoundRegionNames()) {
        std::vector<SoundBankSound> sounds;
        std::vector<BSOUND_SAMPLE_DATA_EX> records;
        // Splitting each entry into both lists in one step keeps them parallel. The sound is moved
        // out, which is fine because the vector is a temporary that lives just as long as the
        // loop.
        for (GameSound& s : GameSoundRegion(region)) {
            sounds.push_back(std::move(s.sound));
            records.push_back(s.record);
        }
        AddRegion(disc, region, sounds, records);
    }
    // One group file serves all regions, test and game alike, so group indexes are shared between
    // them.
    disc.Add(DiscPath(kSoundGroupFile), WriteGroupFile(SoundGroups()));
    disc.Add(DiscPath(kSoundTestCartridge), WriteCartridge(SoundTestCartridge()));
    disc.Add(DiscPath(kSoundMusicCartridge), WriteCartridge(GameMusicCartridge()));
    for (const std::string& path : GameCrowdCartridgeNames())
        disc.Add(DiscPath(path), WriteCartridge(GameCrowdCartridge(path)));
}
