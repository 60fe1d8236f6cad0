// Effects files made by hand for the tests, word by word from the format's
// tables (big-endian words, offsets from the chunk's data), so that the
// loader and the disc's writer cannot share a mistake.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Global/src/effects/EffectsData.h"
#include "Global/src/effects/PyrodaneLoader.h"

namespace fxtest {

using Bytes = std::vector<uint8_t>;

inline void Word(Bytes& b, uint32_t w)
{
    for (int s = 24; s >= 0; s -= 8)
        b.push_back(static_cast<uint8_t>(w >> s));
}

inline uint32_t F(float f)
{
    uint32_t w;
    std::memcpy(&w, &f, 4);
    return w;
}

// One chunk's data: words at fixed places, then texts and lists appended.
struct ChunkData {
    Bytes b;
    explicit ChunkData(size_t words) : b(4 * words, 0) {}
    void Set(size_t word, uint32_t w)
    {
        for (int i = 0; i < 4; ++i)
            b[4 * word + i] = static_cast<uint8_t>(w >> (24 - 8 * i));
    }
    uint32_t Text(const std::string& s)
    {
        const uint32_t at = static_cast<uint32_t>(b.size());
        b.insert(b.end(), s.begin(), s.end());
        b.push_back(0);
        while (b.size() % 4)
            b.push_back(0);
        return at;
    }
    uint32_t List(const std::vector<uint32_t>& words, uint32_t count)
    {
        const uint32_t at = static_cast<uint32_t>(b.size());
        Word(b, count);
        for (uint32_t w : words)
            Word(b, w);
        return at;
    }
};

struct File {
    Bytes b;

    void Chunk(uint32_t id, const Bytes& data)
    {
        Word(b, id);
        Word(b, static_cast<uint32_t>(data.size()));
        b.insert(b.end(), data.begin(), data.end());
    }
    // A record chunk: 2 header words and `words` record words from `record`.
    ChunkData Record(const std::string& type, const std::string& name, const std::vector<uint32_t>& record)
    {
        ChunkData d(2 + record.size());
        d.Set(0, d.Text(type));
        d.Set(1, d.Text(name));
        for (size_t i = 0; i < record.size(); ++i)
            d.Set(2 + i, record[i]);
        return d;
    }
    // An sfx_Effect: 26 words; amount, flow and target given, one key frame
    // of `duration` and `colour`, no texture.
    void Effect(const std::string& name, uint32_t amount, uint32_t flow = 1, uint32_t target = 2,
                float duration = 1.0f, uint32_t colour = 0xFFFFFFFF)
    {
        std::vector<uint32_t> r(26, 0);
        r[1] = target;
        r[3] = flow;
        r[7] = F(1.0f);  // emitterLife
        r[9] = amount;
        r[12] = F(0.1f);  // size
        r[18] = r[19] = 1;  // tRows, tColumns
        r[25] = 1;          // numKeyFrames
        ChunkData d = Record("sfx_Effect", name, r);
        std::vector<uint32_t> key(16, 0);
        key[0] = F(duration);
        key[1] = colour;
        d.Set(2 + 24, d.List(key, 1));  // Key
        Chunk(0x42534658, d.b);
    }
    // An EffectGroup of effect indices (within this file) and bolt indices.
    void Group(const std::string& name, uint32_t action, const std::vector<uint32_t>& effects,
               const std::vector<uint32_t>& bolts = {}, int32_t claimedEffects = -1)
    {
        std::vector<uint32_t> r(7, 0);
        r[1] = action;
        r[3] = static_cast<uint32_t>(claimedEffects >= 0 ? claimedEffects : static_cast<int32_t>(effects.size()));
        r[6] = static_cast<uint32_t>(bolts.size());
        ChunkData d = Record("EffectGroup", name, r);
        std::vector<uint32_t> e, bl;
        for (uint32_t i : effects) {
            e.push_back(F(0.25f));
            e.push_back(i);
        }
        for (uint32_t i : bolts) {
            bl.push_back(0);
            bl.push_back(i);
        }
        d.Set(2 + 2, d.List(e, static_cast<uint32_t>(effects.size())));
        d.Set(2 + 5, d.List(bl, static_cast<uint32_t>(bolts.size())));
        Chunk(0x42534658, d.b);
    }
    // An sfx_Bolt of 35 words between two targets.
    void Bolt(const std::string& name, uint32_t from, uint32_t to, float life, uint32_t links, float scroll,
              float shake)
    {
        std::vector<uint32_t> r(35, 0);
        r[1] = from;
        r[2] = to;
        r[6] = 2;  // ADDITIVE_ALPHA
        r[8] = 1;
        r[9] = 4;
        r[10] = F(0.1f);
        r[11] = F(life);
        r[12] = links;
        r[13] = F(scroll);
        r[14] = F(shake);
        r[15] = 0xFFFFFFFF;
        r[22] = 0x000000FF;
        Chunk(0x42534658, Record("sfx_Bolt", name, r).b);
    }
    void Versions(const std::vector<std::string>& names)
    {
        ChunkData d(1 + names.size());
        d.Set(0, static_cast<uint32_t>(names.size()));
        for (size_t i = 0; i < names.size(); ++i)
            d.Set(1 + i, d.Text(names[i]));
        Chunk(0x56534658, d.b);
    }
};

// Loads a file; every file stays registered until Clear.
inline int Load(const File& f, const char* name = "fixture.sfx")
{
    return PyrodaneLoader(f.b.data(), static_cast<int>(f.b.size()), name);
}

inline void Clear()
{
    PyrodaneRemoveAll();
}

// Records made in memory, for the effects themselves.
inline sfx_KeyFrame Key(float duration, uint32_t colour = 0xFFFFFFFF, float velocity = 0.0f, float velocityVar = 0.0f,
                        float rotation = 0.0f, float scale = 0.0f)
{
    sfx_KeyFrame k{};
    k.Duration = duration;
    k.Colour = colour;
    k.Velocity = velocity;
    k.VelocityVar = velocityVar;
    k.Rotation = rotation;
    k.RotationVar = rotation;
    k.Scale = scale;
    return k;
}

// An emitter placed by its script object (or where it was started), with
// its key frames in `keys`.
inline sfx_Effect Record(SFX_FLOW flow, uint32_t amount, float life, std::vector<sfx_KeyFrame>& keys,
                         const char* texture = nullptr)
{
    sfx_Effect fx{};
    fx.rMode = BILLBOARD_SFX;
    fx.tMode = SFX_TRIGGER;
    fx.flow = flow;
    fx.emitterLife = life;
    fx.amount = amount;
    fx.size = 0.1f;
    fx.overLay = ADDITIVE_ALPHA;
    fx.texture = texture;
    fx.tRows = fx.tColumns = 1;
    fx.animRate = 0.1f;
    fx.Key = keys.data();
    fx.numKeyFrames = static_cast<int>(keys.size());
    return fx;
}

}  // namespace fxtest
