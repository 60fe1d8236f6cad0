// The arena scripts' props on the test disc: per script a geometry file
// (".sld") of the props it names, a key-frame file (".ani") of their tracks,
// and for the scripts that name them an effects file (".sfx") and a sound
// region of their samples.
//
// Rink coordinates are metres, x across, y along the rink, z up; the ends'
// boards stand at y = +-27.4.
#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Global/src/arenascript/AnimationData.h"
#include "tools/mkdisc/ArenaScriptFiles.h"
#include "tools/mkdisc/EffectsFiles.h"
#include "tools/mkdisc/JumbotronFiles.h"
#include "tools/mkdisc/ModelFiles.h"
#include "tools/mkdisc/SoundFiles.h"
#include "tools/mkdisc/mkdisc.h"

namespace {

// The arena's own material: script props take their textures from the
// arena's geometry.
const char* const kPropMaterial = "boards";

SLDVector P(float x, float y, float z)
{
    SLDVector v;
    v.x = x;
    v.y = y;
    v.z = z;
    v.w = 0;
    return v;
}

SLDClusterDesc Coloured(SLDClusterDesc c, uint8_t r, uint8_t g, uint8_t b)
{
    for (SLDVector& v : c.stq) {
        v.x = std::bit_cast<float>(SLDPackColourInto(v.x, r));
        v.y = std::bit_cast<float>(SLDPackColourInto(v.y, g));
        v.z = std::bit_cast<float>(SLDPackColourInto(v.z, b));
    }
    return c;
}

SLDObjectDesc Prop(const std::string& name, std::vector<SLDClusterDesc> clusters)
{
    SLDObjectDesc o;
    o.name = name;
    o.clusters = std::move(clusters);
    return o;
}

// The banner: a drum 8 m wide hanging over centre ice with its cloth below
// it. Raised, all of it is above 5 m, where the overhead game camera leaves
// it out: it hangs over the introductions and line-ups, not over the play.
SLDObjectDesc Banner()
{
    return Prop("banner", {Coloured(TubeCluster(0, {P(-4, 0, 8.2f), P(4, 0, 8.2f)}, 0.5f, 12), 200, 40, 40),
                           Coloured(TubeCluster(0, {P(-3, 0, 7.8f), P(-3, 0, 5.6f), P(3, 0, 5.6f), P(3, 0, 7.8f)},
                                                0.2f, 8),
                                    230, 230, 230)});
}

// A door frame behind the end boards, its hinge at x = 1.5.
SLDObjectDesc Door(const std::string& name, float y)
{
    return Prop(name, {Coloured(TubeCluster(0, {P(1.5f, y, 0), P(1.5f, y, 2.4f), P(-0.5f, y, 2.4f), P(-0.5f, y, 0)},
                                            0.12f, 6),
                                90, 60, 30)});
}

// A torch beside the door: a post and its bowl.
SLDObjectDesc Torch(const std::string& name, float y)
{
    return Prop(name, {Coloured(TubeCluster(0, {P(3.5f, y, 0), P(3.5f, y, 3)}, 0.1f, 6), 60, 60, 60),
                       Coloured(TubeCluster(0, {P(3.5f, y, 3), P(3.5f, y, 3.4f)}, 0.35f, 8), 250, 150, 30)});
}

// The rink's sign: a ring spinning about its centre high over the blue line.
SLDObjectDesc Sign()
{
    std::vector<SLDVector> ring;
    for (int i = 0; i <= 12; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / 12.0f;
        ring.push_back(P(1.5f * std::cos(a), -8 + 1.5f * std::sin(a), 11));
    }
    return Prop("sign", {Coloured(TubeCluster(0, ring, 0.2f, 6), 40, 90, 220)});
}

// ---- Key-frame file ---------------------------------------------------

Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

void Put32(Bytes& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void PutFloat(Bytes& b, float f)
{
    Put32(b, std::bit_cast<uint32_t>(f));
}

Bytes Chunk(uint32_t id, const Bytes& data)
{
    Bytes b;
    Put32(b, id);
    Put32(b, static_cast<uint32_t>(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

tExportedQuat AboutZ(float time, float degrees)
{
    const float half = degrees * 3.14159265f / 360.0f;
    return {time, 0.0f, 0.0f, std::sin(half), std::cos(half)};
}

using Track = ArenaAniTrack;

}  // namespace

Bytes ArenaAniFile(const std::vector<ArenaAniTrack>& tracks)
{
    Bytes list, posKeys, rotKeys, scaleKeys;
    uint32_t np = 0, nr = 0, ns = 0;
    for (const Track& t : tracks) {
        Bytes name(t.name.begin(), t.name.end());
        name.push_back(0);
        while (name.size() % 4 != 0)
            name.push_back(0);
        list = list + Chunk(anichunk::kName, name);
        Bytes info;
        for (uint32_t v : {0u, 0u, np, static_cast<uint32_t>(t.pos.size()), nr, static_cast<uint32_t>(t.rot.size()), ns,
                           static_cast<uint32_t>(t.scale.size())})
            Put32(info, v);
        list = list + Chunk(anichunk::kInfo, info);
        for (const tExportedVector& k : t.pos)
            for (float f : {k.time, k.x, k.y, k.z})
                PutFloat(posKeys, f);
        for (const tExportedQuat& k : t.rot)
            for (float f : {k.time, k.x, k.y, k.z, k.w})
                PutFloat(rotKeys, f);
        for (const tExportedVector& k : t.scale)
            for (float f : {k.time, k.x, k.y, k.z})
                PutFloat(scaleKeys, f);
        np += static_cast<uint32_t>(t.pos.size());
        nr += static_cast<uint32_t>(t.rot.size());
        ns += static_cast<uint32_t>(t.scale.size());
    }
    auto keys = [](uint32_t count, const Bytes& data) {
        Bytes b;
        Put32(b, count);
        b.insert(b.end(), data.begin(), data.end());
        return b;
    };
    Bytes count;
    Put32(count, static_cast<uint32_t>(tracks.size()));
    const Bytes desc = Chunk(anichunk::kObjectCount, count) + Chunk(anichunk::kObjectList, list);
    const Bytes anim = Chunk(anichunk::kDescription, desc) + Chunk(anichunk::kPositions, keys(np, posKeys)) +
                       Chunk(anichunk::kRotations, keys(nr, rotKeys)) + Chunk(anichunk::kScales, keys(ns, scaleKeys));
    return Chunk(anichunk::kAnimation, anim);
}

namespace {

const tExportedVector kUnit = {0.0f, 1.0f, 1.0f, 1.0f};

// Lowered 3.4 m over two seconds (frames 0-60), raised again by frame 120.
Track BannerTrack()
{
    return {"banner", {{0, 0, 0, 0}, {2, 0, 0, -3400}, {4, 0, 0, 0}}, {kUnit}, {AboutZ(0, 0)}};
}

// Swings 100 degrees about its hinge in a second, holds, and closes by 3 s.
Track DoorTrack(const std::string& name, float y)
{
    const float sign = y > 0 ? 1.0f : -1.0f;
    return {name,
            {{0, 1500, y * 1000, 0}},
            {kUnit},
            {AboutZ(0, 0), AboutZ(1, 100 * sign), AboutZ(2, 100 * sign), AboutZ(3, 0)}};
}

// Hidden by its scale at rest; lit a fifth of a second in, out at 4 s.
Track TorchTrack(const std::string& name)
{
    return {name,
            {{0, 0, 0, 0}},
            {{0, 0.01f, 0.01f, 0.01f}, {0.2f, 1, 1, 1}, {3.6f, 1, 1, 1}, {4, 0.01f, 0.01f, 0.01f}},
            {AboutZ(0, 0)}};
}

// One turn a second about the ring's centre.
Track SignTrack()
{
    return {"sign",
            {{0, 0, -8000, 0}},
            {kUnit},
            {AboutZ(0, 0), AboutZ(1.0f / 3, 120), AboutZ(2.0f / 3, 240), AboutZ(1, 360)}};
}

constexpr float kNorthEnd = 28.4f;
constexpr float kSouthEnd = -28.4f;

struct ScriptProps {
    const char* name;  // the script's geometry and animation file name
    bool league;       // the banner, the doors and the torches
    bool sign;
};

const ScriptProps kScripts[] = {
    {"rink_1", true, false},  {"rink_2", true, false},  {"rink_3", true, true},    {"rink_4", true, true},
    {"rink_gen", true, true}, {"f_park", false, true},  {"f_pond", false, true},   {"f_roller", false, true},
};

// The scripts' samples: a short tone each.
void AddScriptSoundRegion(DiscBuilder& disc, const std::string& region)
{
    struct Sample {
        const char* name;
        uint32_t period;
        bool loop;
    } const kSamples[] = {{"Horn_Goal", 60, false}, {"horn", 44, false}, {"crowd_clap", 30, false},
                          {"crowd_loop", 90, true}};
    std::vector<SoundBankSound> sounds;
    std::vector<BSOUND_SAMPLE_DATA_EX> records;
    for (const Sample& s : kSamples) {
        SoundBankSound sound;
        sound.name = s.name;
        sound.channels.push_back(SoundTestTone(s.period, 28 * 200, 6000));
        sound.loop = s.loop;
        sounds.push_back(sound);
        BSOUND_SAMPLE_DATA_EX r{};
        r.nGroup = BSOUND_NO_GROUP;
        r.nVolCurve = BSOUND_NO_VOLUME_CURVE;
        r.nCategoryTmp = CT_SFX;
        records.push_back(r);
    }
    const SoundBankFiles bank = WriteSoundBank(sounds, 4);
    disc.Add(SoundRegionPath(region, ".msh"), bank.header);
    disc.Add(SoundRegionPath(region, ".msb"), bank.body);
    disc.Add(SoundRegionPath(region, ".mse"), WriteSampleInfo(records));
}

}  // namespace

Bytes ArenaPropGeometry(bool league, bool sign)
{
    SLDBlockDesc block;
    block.textures = {kPropMaterial};
    if (league) {
        block.objects.push_back(Banner());
        block.objects.push_back(Door("door_n", kNorthEnd));
        block.objects.push_back(Door("door_s", kSouthEnd));
        block.objects.push_back(Torch("torch_n", kNorthEnd));
        block.objects.push_back(Torch("torch_s", kSouthEnd));
        AddJumbotronBoard(block);
    }
    if (sign)
        block.objects.push_back(Sign());
    return WriteSLDBlock(block);
}

Bytes ArenaPropAnimations(bool league, bool sign)
{
    std::vector<Track> tracks;
    if (league) {
        tracks.push_back(BannerTrack());
        tracks.push_back(DoorTrack("door_n", kNorthEnd));
        tracks.push_back(DoorTrack("door_s", kSouthEnd));
        tracks.push_back(TorchTrack("torch_n"));
        tracks.push_back(TorchTrack("torch_s"));
    }
    if (sign)
        tracks.push_back(SignTrack());
    return ArenaAniFile(tracks);
}

void AddArenaPropFiles(DiscBuilder& disc)
{
    for (const ScriptProps& s : kScripts) {
        disc.Add(std::string(kArenaScriptFolder) + s.name + ".sld", ArenaPropGeometry(s.league, s.sign));
        disc.Add(std::string(kArenaScriptFolder) + s.name + ".ani", ArenaPropAnimations(s.league, s.sign));
        if (s.league)
            disc.Add(std::string(kArenaScriptFolder) + s.name + ".sfx", ArenaScriptEffectsFile());
    }
    for (const char* region : {"rink_1", "rink_2"})
        AddScriptSoundRegion(disc, region);
    AddJumbotronFiles(disc);
}
