/*
 * Builds the test disc's visual-effects data: an in-memory stream of big-endian records for
 * effects, bolts, groups and lighting sets, and the small textures the effects draw with. Each
 * record is assembled in its own chunk, with strings and lists appended behind the fixed part and
 * reached through offsets from the chunk's start, and is then copied to the output. Groups refer
 * to effects and bolts by their position in the writer, so those must be written before any group
 * that names them. The effects come from nested helpers that each fill some fields of a record,
 * and the textures are painted texel by texel, most of them at twice their final size and then
 * averaged down.
 */
#include "tools/mkdisc/EffectsFiles.h"

#include <cmath>
#include <cstring>

#include "Global/src/lights/LightManager.h"
#include "tools/mkdisc/TextureSamples.h"

using namespace sfxfile;

namespace {

// Stores a word with its high byte first whatever the host's byte order: 0x11223344 becomes 11 22
// 33 44. The four bytes must already exist, since nothing here grows or checks the buffer.
void PutBE(Bytes& b, size_t at, uint32_t w)
{
    b[at] = static_cast<uint8_t>(w >> 24);
    b[at + 1] = static_cast<uint8_t>(w >> 16);
    b[at + 2] = static_cast<uint8_t>(w >> 8);
    b[at + 3] = static_cast<uint8_t>(w);
}

// Grows the buffer first because PutBE only overwrites.
void AppendBE(Bytes& b, uint32_t w)
{
    b.resize(b.size() + 4);
    PutBE(b, b.size() - 4, w);
}

// The float's bit pattern, not its value converted: 0.5f gives 0x3F000000. Float delays can then
// travel in the same word lists as the indices.
uint32_t Bits(float f)
{
    uint32_t w;
    std::memcpy(&w, &f, 4);
    return w;
}

}  // namespace

// Appends a string and returns its offset from the start of the chunk. The alignment comes after
// the string, so that whatever is appended next starts on a word boundary. The caller must have
// sized the chunk for its fixed part beforehand, or the string would land where the record is
// stored later.
uint32_t SfxWriter::Chunk::Text(const std::string& s)
{
    const uint32_t at = static_cast<uint32_t>(data.size());
    PutString(data, s);
    PutAlign(data, 4);
    return at;
}

// Appends a count word followed by the entries and returns the offset of the count, not of the
// first entry. The count is passed separately because an entry spans several words: 16 for a key
// frame, 2 for a group member. An empty list still writes its zero count and gets a real offset.
uint32_t SfxWriter::Chunk::List(const std::vector<uint32_t>& words, uint32_t count)
{
    const uint32_t at = static_cast<uint32_t>(data.size());
    AppendBE(data, count);
    for (uint32_t w : words)
        AppendBE(data, w);
    return at;
}

// Completes a chunk and copies it to the output. The type and name go behind whatever strings and
// lists the caller has appended, and their offsets fill the first two words of the header. The
// record is stored last, so the caller must have put its own offsets into it before calling. The
// chunk needs room for the header and the record from the start, as both are written in place.
void SfxWriter::Put(const std::string& type, const std::string& name, Chunk& chunk, const void* record, int bytes)
{
    const uint32_t typeAt = chunk.Text(type);
    const uint32_t nameAt = chunk.Text(name);
    PutBE(chunk.data, 0, typeAt);
    PutBE(chunk.data, 4, nameAt);
    // The record is swapped as a run of 32-bit words, so its fields must all be 32 bits wide:
    // narrower ones would change places within their word. Bytes beyond the last whole word would
    // be dropped.
    for (int i = 0; i < bytes / 4; ++i) {
        uint32_t w;
        std::memcpy(&w, static_cast<const uint8_t*>(record) + 4 * i, 4);
        PutBE(chunk.data, static_cast<size_t>(RECORD_HEADER_SIZE + 4 * i), w);
    }
    // The tag and the size stand outside the chunk: the size counts the chunk's data without these
    // 8 bytes, and the offsets inside it don't include them either.
    AppendBE(out, CHUNK_RECORD);
    AppendBE(out, static_cast<uint32_t>(chunk.data.size()));
    PutBytes(out, chunk.data.data(), chunk.data.size());
}

// Writes the table of version names: a count, one offset per name, then the strings.
void SfxWriter::Versions(const std::vector<std::string>& names)
{
    Chunk chunk;
    // The whole table is reserved before the first string is appended, so that the strings fall
    // behind it. With three names the table takes 16 bytes and the first string starts at offset
    // 16.
    chunk.data.resize(4 + 4 * names.size());
    PutBE(chunk.data, 0, static_cast<uint32_t>(names.size()));
    // Text may move the chunk's storage as it grows, but PutBE gets the vector itself and indexes
    // it after Text has returned, so the offset is stored in the new storage.
    for (size_t i = 0; i < names.size(); ++i)
        PutBE(chunk.data, 4 + 4 * i, chunk.Text(names[i]));
    AppendBE(out, CHUNK_VERSION);
    AppendBE(out, static_cast<uint32_t>(chunk.data.size()));
    PutBytes(out, chunk.data.data(), chunk.data.size());
}

// Writes an effect with its key frames and makes its name available to later groups. The record is
// taken by value because its texture, key list and key count are filled in here; what the caller
// set in them is replaced, and the caller can go on using its own copy.
void SfxWriter::Effect(const std::string& name, EffectRecord r, const std::string& texture,
                       const std::vector<sfx_KeyFrame>& keys)
{
    Chunk chunk;
    chunk.data.resize(RECORD_HEADER_SIZE + sizeof r);
    // Zero can stand for no texture because offset 0 lies in the header, where no string can
    // start.
    r.texture = texture.empty() ? 0 : chunk.Text(texture);
    // Each key takes 16 words in the file, whatever its own size, and words it doesn't cover stay
    // zero. A key frame larger than 64 bytes would run into the next key, and past the end of the
    // vector for the last one.
    std::vector<uint32_t> words(keys.size() * 16);
    for (size_t i = 0; i < keys.size(); ++i)
        std::memcpy(&words[16 * i], &keys[i], sizeof(sfx_KeyFrame));
    r.Key = chunk.List(words, static_cast<uint32_t>(keys.size()));
    r.numKeyFrames = static_cast<int32_t>(keys.size());
    Put(kTypeNames[TYPE_EFFECT], name, chunk, &r, sizeof r);
    // The position in this list is the index that groups store, so it must grow by one for each
    // effect record, in the order of writing.
    effects.push_back(name);
}

// Works like Effect but has no keys. Bolts are numbered in a list of their own, so the first bolt
// is index 0 however many effects precede it.
void SfxWriter::Bolt(const std::string& name, BoltRecord r, const std::string& texture)
{
    Chunk chunk;
    chunk.data.resize(RECORD_HEADER_SIZE + sizeof r);
    r.texture = texture.empty() ? 0 : chunk.Text(texture);
    Put(kTypeNames[TYPE_BOLT], name, chunk, &r, sizeof r);
    bolts.push_back(name);
}

// Finds the position by a linear search. If two records share a name the first one is found, so
// the second can't be reached from a group.
int SfxWriter::IndexOf(const std::vector<std::string>& names, const std::string& name) const
{
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name)
            return static_cast<int>(i);
    return 0x7FFFFFFF;  // names no record
}

// Writes a group as two lists of pairs, a delay and an index, one for effects and one for bolts.
// The names are looked up at once, so a member that has not been written yet gets the index that
// names no record, without an error. In the global file SFX_GAME_INTRO has the effect list 2, 0,
// 28, 0x3F000000, 29: a count of two, then intro_fountain at 0.0 and intro_burst at 0.5.
void SfxWriter::Group(const std::string& name, eGroupAction action,
                      const std::vector<std::pair<float, std::string>>& entries, const std::vector<std::string>& boltNames)
{
    Chunk chunk;
    GroupRecord r{};
    chunk.data.resize(RECORD_HEADER_SIZE + sizeof r);
    r.effectsAction = action;
    // Only the effects' action is the caller's choice; bolts start together, which goes with the
    // zero delays below.
    r.boltsAction = SIMULTANEOUS;
    std::vector<uint32_t> words;
    for (const auto& [delay, effect] : entries) {
        words.push_back(Bits(delay));
        words.push_back(static_cast<uint32_t>(IndexOf(effects, effect)));
    }
    r.effectList = chunk.List(words, static_cast<uint32_t>(entries.size()));
    r.numEffects = static_cast<int32_t>(entries.size());
    words.clear();
    for (const std::string& bolt : boltNames) {
        // A zero word is also the bit pattern of 0.0f, so this is a delay of nothing in the same
        // format as the effects' delays.
        words.push_back(0);
        words.push_back(static_cast<uint32_t>(IndexOf(bolts, bolt)));
    }
    r.boltList = chunk.List(words, static_cast<uint32_t>(boltNames.size()));
    r.numBolts = static_cast<int32_t>(boltNames.size());
    Put(kTypeNames[TYPE_GROUP], name, chunk, &r, sizeof r);
}

// Writes a record that needs no strings or lists of its own, under a type given by name. It is
// copied as it stands, so it must consist of 32-bit fields and must not hold pointers.
void SfxWriter::Words(const std::string& type, const std::string& name, const void* record, int bytes)
{
    Chunk chunk;
    chunk.data.resize(RECORD_HEADER_SIZE + static_cast<size_t>(bytes));
    Put(type, name, chunk, record, bytes);
}

// Starts from a zeroed key, so that fields without a parameter reach the file as zero.
sfx_KeyFrame SfxKey(float duration, uint32_t colour, float velocity, float velocityVar, float rotation,
                    float rotationVar, float scale, float scaleVar)
{
    sfx_KeyFrame k{};
    k.Duration = duration;
    k.Colour = colour;
    k.Velocity = velocity;
    k.VelocityVar = velocityVar;
    k.Rotation = rotation;
    k.RotationVar = rotationVar;
    k.Scale = scale;
    k.ScaleVar = scaleVar;
    return k;
}

namespace {

// A finite life, stored in the same field as the half second or so of a burst, not a flag that
// this code treats specially.
constexpr float kForever = 99.9f;

// The base of the effect records. Fields not set here are zero, so an effect has no spread,
// gravity, area, glow or emit distance until a helper or the caller adds them. The size variation
// follows the size, 0.02 for a size of 0.05; effects that must keep an exact size clear it
// afterwards.
EffectRecord Emitter(SFX_FLOW flow, SFX_TARGET target, uint32_t amount, float life, SFX_RENDER_MODE mode,
                     SFX_BLEND_MODE blend, float size)
{
    EffectRecord r{};
    r.rMode = mode;
    r.tMode = target;
    r.flow = flow;
    r.replay = PLAY_DEFAULT;
    r.emitterLife = life;
    r.amount = amount;
    r.size = size;
    r.sizeVar = size * 0.4f;
    r.overLay = blend;
    r.tRows = r.tColumns = 1;
    r.animRate = 0.1f;
    r.KeyAction = sfx_PLAY_ONCE;
    return r;
}

// Sets the cells of an animated texture. They must match how the texture is painted: 2 x 2 for
// fire and 4 x 4 for smoke. The other effect textures are single pictures and keep the 1 x 1 from
// Emitter.
EffectRecord Grid(EffectRecord r, uint32_t rows, uint32_t columns, float rate)
{
    r.tRows = rows;
    r.tColumns = columns;
    r.animRate = rate;
    return r;
}

// Grid, Spray and Glowing each take a copy and return it changed, so they can be nested around
// Emitter. They set different fields, which makes the order of nesting irrelevant. Leaving out the
// area sets it back to zero.
EffectRecord Spray(EffectRecord r, float spread, float gravity, float area = 0.0f)
{
    r.Spread = spread;
    r.Gravity = gravity;
    r.area = area;
    return r;
}

EffectRecord Glowing(EffectRecord r, uint32_t colour, float radius)
{
    r.Glow = colour;
    r.GlowRadius = radius;
    return r;
}

// The common look of the bolts; callers change single fields of the result where a bolt differs.
// One row of four columns matches the four frames that BoltPixels paints side by side.
BoltRecord BoltBetween(SFX_TARGET from, SFX_TARGET to, float life, uint32_t links, uint32_t top, uint32_t bottom)
{
    BoltRecord b{};
    b.rMode = BILLBOARD_SFX;
    b.From = from;
    b.To = to;
    b.Appearance = sfx_POW;
    b.overLay = ADDITIVE_ALPHA;
    b.tRows = 1;
    b.tColumns = 4;
    b.animRate = 0.05f;
    b.Life = life;
    b.Links = links;
    b.Scroll = 3.0f;
    b.Shake = 6.0f;
    b.TopColour = top;
    b.BotColour = bottom;
    b.TopWidth = 0.25f;
    b.BotWidth = 0.08f;
    b.TopSpread = 0.15f;
    b.BotSpread = 0.5f;
    return b;
}

// The records name the textures with an extension, while WriteEffectTextures writes them without
// it. Renaming a texture means changing both places.
const char* const kFire = "fire.tga";
const char* const kSpark = "spark.tga";
const char* const kSmoke = "smoke.tga";
const char* const kRing = "ring.tga";
const char* const kShadow = "fxshadow.tga";
const char* const kBolt = "bolt.tga";

// These effects take the first indices of the global file, shot_sparks being 0. Inserting one
// shifts the indices after it, which does no harm as long as groups keep looking them up by name.
void PuckEffects(SfxWriter& w)
{
    w.Effect("shot_sparks", Spray(Emitter(SFX_BURST, SFX_PUCK, 20, 0.5f, BILLBOARD_SFX, ADDITIVE_ALPHA, 0.06f), 120.0f, 4.0f),
             kSpark, {SfxKey(0.25f, 0xFFFFC0FF, 3.0f, 2.0f, 180.0f, 90.0f, -0.05f), SfxKey(0.25f, 0xFF800000, 1.0f, 0.5f)});
    w.Effect("onetimer_sparks",
             Spray(Emitter(SFX_BURST, SFX_PUCK, 36, 0.5f, BILLBOARD_SFX, ADDITIVE_COLOUR, 0.07f), 160.0f, 3.0f), kSpark,
             {SfxKey(0.3f, 0xC0E0FFFF, 4.0f, 2.0f, 90.0f, 90.0f), SfxKey(0.3f, 0x4060FF00, 1.0f)});
    w.Effect("slapshot_smoke",
             Grid(Spray(Emitter(SFX_FOUNTAIN, SFX_PUCK, 12, 0.6f, BILLBOARD_SFX, PUNCH_ALPHA, 0.15f), 60.0f, -0.5f), 4, 4, 0.08f),
             kSmoke, {SfxKey(0.5f, 0xE0E0E0C0, 0.6f, 0.3f, 40.0f, 40.0f, 0.4f), SfxKey(0.5f, 0x80808000, 0.2f)});
    w.Effect("puck_fire",
             Glowing(Grid(Spray(Emitter(SFX_FOUNTAIN, SFX_PUCK, 30, kForever, BILLBOARD_SFX, ADDITIVE_COLOUR, 0.12f),
                                40.0f, -1.0f), 2, 2, 0.08f),
                     0xFF802000, 3.0f),
             kFire, {SfxKey(0.2f, 0xFFE080FF, 1.0f, 0.5f, 0.0f, 180.0f, 0.2f), SfxKey(0.3f, 0xFF400040, 0.5f, 0.2f, 0.0f, 0.0f, -0.3f)});
    w.Effect("impact_sparks", Spray(Emitter(SFX_BURST, SFX_PUCK, 16, 0.4f, BILLBOARD_SFX, ADDITIVE_ALPHA, 0.05f), 180.0f, 6.0f),
             kSpark, {SfxKey(0.3f, 0xFFFF80FF, 3.0f, 1.0f), SfxKey(0.2f, 0xFF400000)});
    static const std::pair<const char*, uint32_t> kTrails[] = {{"trail_white", 0xFFFFFFC0}, {"trail_green", 0x40FF40C0},
                                                               {"trail_yellow", 0xFFFF40C0}, {"trail_red", 0xFF4040C0},
                                                               {"trail_blue", 0x4080FFC0}};
    // The trails differ only in name and in the colour of their single key.
    for (const auto& [name, colour] : kTrails) {
        EffectRecord r = Emitter(SFX_FOUNTAIN, SFX_PUCK, 30, kForever, BILLBOARD_SFX, ADDITIVE_ALPHA, 0.05f);
        r.emitDist = 0.2f;
        r.lock = 0;
        w.Effect(name, r, kSpark, {SfxKey(0.5f, colour, 0.0f, 0.0f, 0.0f, 0.0f, -0.08f)});
    }
    w.Effect("puck_blur", Emitter(SFX_FOUNTAIN, SFX_PUCK, 10, 0.8f, PIVOTELOCKED_SFX, PUNCH, 0.06f), kSpark,
             {SfxKey(0.15f, 0xFFFFFF80), SfxKey(0.1f, 0xFFFFFF00)});
    EffectRecord streak = Emitter(SFX_FOUNTAIN, SFX_PUCK, 20, 1.0f, DIRECTIONAL_SFX, ADDITIVE_COLOUR, 0.05f);
    streak.emitDist = 0.15f;
    w.Effect("shot_streak", streak, kSpark, {SfxKey(0.4f, 0xFFD080FF), SfxKey(0.2f, 0xFF600000)});
    streak = Emitter(SFX_FOUNTAIN, SFX_PUCK, 20, 1.0f, GROUNDER_SFX, SUBTRACTIVE_COLOUR, 0.05f);
    // The record was replaced by a fresh one from Emitter, so the distance set for the previous
    // streak is gone and has to be set again.
    streak.emitDist = 0.2f;
    w.Effect("pass_streak", streak, kShadow, {SfxKey(0.5f, 0x606060FF), SfxKey(0.3f, 0x20202000)});
    static const std::pair<const char*, uint32_t> kGlows[] = {{"glow_green", 0x40FF4000}, {"glow_yellow", 0xFFFF4000},
                                                              {"glow_red", 0xFF404000}, {"glow_blue", 0x4080FF00}};
    for (const auto& [name, colour] : kGlows)
        w.Effect(name, Glowing(Emitter(SFX_FOUNTAIN_LOCK_FOREVER, SFX_PUCK, 2, kForever, BILLBOARD_SFX, BLEND_COLOUR, 0.1f),
                               colour, 2.5f),
                 kSpark, {SfxKey(1.0f, 0xFFFFFFFF)});
    w.Effect("puck_shadow", Emitter(SFX_FOUNTAIN, SFX_PUCK, 1, kForever, GROUNDER_SFX, SUBTRACTIVE_ALPHA, 0.09f),
             kShadow, {SfxKey(10.0f, 0x00000060)});
    EffectRecord pulse = Emitter(SFX_FOUNTAIN, SFX_PUCK, 1, kForever, GROUNDER_SFX, SUBTRACTIVE_ALPHA, 0.09f);
    // Without this each pulse could differ by up to the default variation of 40 percent. The
    // looped keys have equal durations and opposite scales, 0.2 and -0.2, so that they mirror each
    // other.
    pulse.sizeVar = 0.0f;
    pulse.KeyAction = sfx_LOOP;
    w.Effect("puck_pulse", pulse, kShadow,
             {SfxKey(0.3f, 0x00000070, 0.0f, 0.0f, 0.0f, 0.0f, 0.2f), SfxKey(0.3f, 0x00000030, 0.0f, 0.0f, 0.0f, 0.0f, -0.2f)});
}

void PlayerEffects(SfxWriter& w)
{
    EffectRecord sweat = Spray(Emitter(SFX_BURST, SFX_HEAD, 12, 0.5f, BILLBOARD_SFX, BLEND_ALPHA, 0.03f), 90.0f, 9.8f);
    sweat.replay = PLAY_DEFAULT_EXCEPT_REPLAY;
    w.Effect("sweat", sweat, kSpark, {SfxKey(0.5f, 0xC0E0FFFF, 2.0f, 1.0f), SfxKey(0.2f, 0xC0E0FF00)});
    EffectRecord feet = Grid(Spray(Emitter(SFX_FOUNTAIN, SFX_FEET, 40, kForever, BILLBOARD_SFX, ADDITIVE_COLOUR, 0.1f),
                                   30.0f, -1.5f, 0.1f), 2, 2, 0.08f);
    feet.lock = 1;
    w.Effect("feet_fire", feet, kFire, {SfxKey(0.25f, 0xFFD060FF, 0.8f, 0.4f, 0.0f, 120.0f, 0.1f), SfxKey(0.25f, 0xFF300000)});
    EffectRecord body = Grid(Spray(Emitter(SFX_MOTION_ACTIVATED, SFX_BODY, 30, kForever, BILLBOARD_SFX, ADDITIVE_COLOUR,
                                           0.15f), 30.0f, -0.5f), 2, 2, 0.1f);
    body.emitDist = 0.3f;
    w.Effect("body_fire", body, kFire, {SfxKey(0.6f, 0xFFC040FF, 0.2f, 0.1f, 0.0f, 90.0f), SfxKey(0.6f, 0xFF200000)});
    w.Effect("head_smoke",
             Grid(Spray(Emitter(SFX_FOUNTAIN, SFX_HEAD, 20, kForever, BILLBOARD_SFX, BLEND_COLOUR, 0.12f), 25.0f, -0.6f),
                  4, 4, 0.12f),
             kSmoke, {SfxKey(0.8f, 0x808080A0, 0.3f, 0.1f, 20.0f, 20.0f, 0.2f), SfxKey(0.8f, 0x40404000)});
    EffectRecord fizzle = Grid(Spray(Emitter(SFX_BURST, SFX_BODY, 20, 0.5f, BILLBOARD_SFX, BLEND_COLOUR, 0.15f), 180.0f, -0.5f),
                               4, 4, 0.1f);
    fizzle.replay = PLAY_DEFAULT_EXCEPT_NIS;
    w.Effect("fizzle", fizzle, kSmoke, {SfxKey(0.6f, 0xA0A0A0C0, 1.0f, 0.5f), SfxKey(0.6f, 0x40404000)});
    w.Effect("hand_sparks", Spray(Emitter(SFX_BURST, SFX_HANDS, 20, 0.4f, BILLBOARD_SFX, ADDITIVE_ALPHA, 0.05f), 180.0f, 2.0f),
             kSpark, {SfxKey(0.3f, 0xC0C0FFFF, 2.0f, 1.0f), SfxKey(0.2f, 0x4040FF00)});
}

// Both effects files use this set, so it must not depend on effects written by the other
// functions. Its indices differ between them: torch is 32 in the global file and 7 in the arena
// script file.
void ArenaEffects(SfxWriter& w)
{
    w.Effect("goal_burst", Spray(Emitter(SFX_BURST, SFX_NET, 80, 0.5f, BILLBOARD_SFX, ADDITIVE_ALPHA, 0.12f), 70.0f, 6.0f, 1.0f),
             kSpark,
             {SfxKey(0.4f, 0xFFFF60FF, 7.0f, 3.0f, 0.0f, 360.0f), SfxKey(0.6f, 0xFF4020FF, 3.0f, 1.0f), SfxKey(0.5f, 0x80000000)});
    w.Effect("crowd_flash", Emitter(SFX_BURST, SFX_CROWD, 6, 0.3f, BILLBOARD_SFX, ROBO_BLEND, 0.3f), kSpark,
             {SfxKey(0.3f, 0xFFFFFFFF), SfxKey(0.2f, 0xFFFFFF00)});
    w.Effect("goal_ring", Emitter(SFX_BURST, SFX_TRIGGER, 1, 0.5f, GROUNDBOARD_SFX, ADDITIVE_ALPHA, 0.6f), kRing,
             {SfxKey(0.5f, 0xFFFF00FF, 0.0f, 0.0f, 90.0f, 0.0f, 2.0f)});
    w.Effect("intro_fountain",
             Grid(Spray(Emitter(SFX_FOUNTAIN, SFX_AREANA, 150, 6.5f, BILLBOARD_SFX, BLEND_COLOUR, 0.25f), 35.0f, 4.0f, 2.0f),
                  4, 4, 0.1f),
             kSmoke,
             {SfxKey(0.8f, 0xFFD040FF, 9.0f, 2.0f, 90.0f, 60.0f, 0.2f), SfxKey(1.2f, 0xC0200080, 4.0f, 1.0f, 45.0f, 0.0f, 0.4f),
              SfxKey(0.6f, 0x40404000)});
    w.Effect("intro_burst", Spray(Emitter(SFX_BURST, SFX_AREANA, 60, 0.5f, BILLBOARD_SFX, ADDITIVE_ALPHA, 0.1f), 180.0f, 3.0f, 1.0f),
             kSpark, {SfxKey(0.6f, 0xFFFFFFFF, 6.0f, 2.0f), SfxKey(0.6f, 0x2080FF00, 2.0f)});
    static const std::pair<const char*, uint32_t> kSpots[] = {{"hotspot_home", 0xFF3030}, {"hotspot_away", 0x3060FF}};
    for (const auto& [name, rgb] : kSpots) {
        EffectRecord spot = Emitter(SFX_FOUNTAIN, SFX_TRIGGER, 1, kForever, GROUNDBOARD_SFX, ADDITIVE_ALPHA, 1.2f);
        spot.sizeVar = 0.0f;
        spot.KeyAction = sfx_LOOP;
        // The table holds plain 24-bit colours; the shift makes room for the low byte, which
        // alternates between 0x80 and 0x30 as the keys loop. The home colour 0xFF3030 gives
        // 0xFF303080 and 0xFF303030.
        w.Effect(name, spot, kRing,
                 {SfxKey(1.0f, rgb << 8 | 0x80, 0.0f, 0.0f, 30.0f), SfxKey(1.0f, rgb << 8 | 0x30, 0.0f, 0.0f, 30.0f)});
    }
    w.Effect("torch",
             Glowing(Grid(Spray(Emitter(SFX_FOUNTAIN, SFX_TRIGGER, 40, kForever, BILLBOARD_SFX, ADDITIVE_COLOUR, 0.25f),
                                15.0f, -1.5f, 0.3f), 2, 2, 0.08f),
                     0xFF902000, 4.0f),
             kFire, {SfxKey(0.4f, 0xFFD060FF, 1.5f, 0.5f, 0.0f, 90.0f, 0.1f), SfxKey(0.5f, 0xFF200000, 0.5f, 0.0f, 0.0f, 0.0f, -0.2f)});
    w.Effect("flash_a", Emitter(SFX_BURST, SFX_TRIGGER, 1, 0.2f, BILLBOARD_SFX, ADDITIVE_ALPHA, 0.8f), kSpark,
             {SfxKey(0.2f, 0xFFFFFFFF)});
    w.Effect("flash_b", Emitter(SFX_BURST, SFX_TRIGGER, 1, 0.2f, BILLBOARD_SFX, ADDITIVE_ALPHA, 0.5f), kSpark,
             {SfxKey(0.2f, 0x80C0FFFF)});
    w.Effect("glass_red", Spray(Emitter(SFX_BURST, SFX_TRIGGER, 20, 0.4f, BILLBOARD_SFX, ADDITIVE_ALPHA, 0.05f), 180.0f, 5.0f),
             kSpark, {SfxKey(0.5f, 0xFF4040FF, 2.0f), SfxKey(0.2f, 0xFF000000)});
    w.Effect("glass_blue", Spray(Emitter(SFX_BURST, SFX_TRIGGER, 20, 0.4f, BILLBOARD_SFX, ADDITIVE_ALPHA, 0.05f), 180.0f, 5.0f),
             kSpark, {SfxKey(0.5f, 0x4040FFFF, 2.0f), SfxKey(0.2f, 0x0000FF00)});

    w.Bolt("goal_bolt", BoltBetween(SFX_NET, SFX_JUMBOTRON, 1.5f, 8, 0xFFFFFFFF, 0x4080FF80), kBolt);
    w.Bolt("intro_bolt", BoltBetween(SFX_JUMBOTRON, SFX_AREANA, 2.5f, 10, 0xFFE080FF, 0xFF400080), kBolt);
    w.Bolt("strike_bolt", BoltBetween(SFX_JUMBOTRON, SFX_PUCK, 0.8f, 12, 0xE0E0FFFF, 0x8080FFFF), kBolt);
    BoltRecord hands = BoltBetween(SFX_HANDS, SFX_WAYABOVE_PLAYER, 1.0f, 6, 0xC0C0FFFF, 0x6060FF80);
    hands.Scroll = -2.0f;
    w.Bolt("hands_bolt", hands, kBolt);
    // The longest life of the bolts, for the group that runs until it is removed. With no scroll
    // and another render mode it departs from the common look.
    BoltRecord arc = BoltBetween(SFX_JUMBOTRON, SFX_NET, 100.0f, 6, 0x80FF80FF, 0x20FF2080);
    arc.Scroll = 0.0f;
    arc.rMode = GROUNDER_SFX;
    w.Bolt("endless_arc", arc, kBolt);
}

// Names members from all three effect functions, so it can follow only when all of them have
// written to the same writer. Several groups may share one effect, since a group stores just its
// index.
void Groups(SfxWriter& w)
{
    using E = std::vector<std::pair<float, std::string>>;
    w.Group("SFX_SHOT", SIMULTANEOUS, E{{0.0f, "shot_sparks"}});
    w.Group("SFX_SLAPSHOT", SIMULTANEOUS, E{{0.0f, "shot_sparks"}, {0.0f, "slapshot_smoke"}});
    w.Group("SFX_SUPER_SLAPSHOT", SIMULTANEOUS, E{{0.0f, "onetimer_sparks"}, {0.0f, "slapshot_smoke"}});
    w.Group("SFX_ONETIMER", SIMULTANEOUS, E{{0.0f, "onetimer_sparks"}});
    w.Group("SFX_PUCKACTIVE", SIMULTANEOUS, E{{0.0f, "puck_shadow"}});
    w.Group("SFX_PUCKKNOCKEDLOOSE", SIMULTANEOUS, E{{0.0f, "puck_pulse"}});
    w.Group("SFX_PUCKIMPACT", SIMULTANEOUS, E{{0.0f, "impact_sparks"}});
    w.Group("SFX_GOAL_LOCATION", SEQUENTIAL, E{{0.0f, "goal_ring"}, {0.2f, "flash_a"}});
    w.Group("SFX_GOAL", SIMULTANEOUS, E{{0.0f, "goal_burst"}, {0.0f, "crowd_flash"}}, {"goal_bolt"});
    w.Group("SFX_GAME_INTRO", SIMULTANEOUS, E{{0.0f, "intro_fountain"}, {0.5f, "intro_burst"}}, {"intro_bolt"});
    w.Group("MINIGAME_INTRO_KOTR", SIMULTANEOUS, E{{0.0f, "intro_fountain"}, {0.5f, "intro_burst"}});
    // A group of bolts alone: its effect list is still written, with a count of zero.
    w.Group("SFX_LIGHTNING_STRIKE", SIMULTANEOUS, E{}, {"strike_bolt"});
    w.Group("SFX_PLAYER_SMOKE", SIMULTANEOUS, E{{0.0f, "head_smoke"}});
    w.Group("SFX_HOME_HOTSPOT", SIMULTANEOUS, E{{0.0f, "hotspot_home"}});
    w.Group("SFX_AWAY_HOTSPOT", SIMULTANEOUS, E{{0.0f, "hotspot_away"}});
    w.Group("SFX_PUCK_STREAK", SIMULTANEOUS, E{{0.0f, "shot_streak"}});
    w.Group("SFX_PUCK_SHOT_STREAK", SIMULTANEOUS, E{{0.0f, "shot_streak"}});
    w.Group("SFX_PUCK_PASS_STREAK", SIMULTANEOUS, E{{0.0f, "pass_streak"}});
    w.Group("SFX_PUCK_TRAIL", SIMULTANEOUS, E{{0.0f, "trail_white"}});
    w.Group("SFX_PUCK_BLUR", SIMULTANEOUS, E{{0.0f, "puck_blur"}});
    w.Group("SFX_PUCK_GLOW_GREEN", SIMULTANEOUS, E{{0.0f, "glow_green"}});
    w.Group("SFX_PUCK_GLOW_YELLOW", SIMULTANEOUS, E{{0.0f, "glow_yellow"}});
    w.Group("SFX_PUCK_GLOW_RED", SIMULTANEOUS, E{{0.0f, "glow_red"}});
    w.Group("SFX_PUCK_GLOW_BLUE", SIMULTANEOUS, E{{0.0f, "glow_blue"}});
    w.Group("SFX_PUCK_FIRE", SIMULTANEOUS, E{{0.0f, "puck_fire"}});
    w.Group("SFX_PUCK_EXPLOSION", SIMULTANEOUS, E{{0.0f, "impact_sparks"}, {0.0f, "onetimer_sparks"}});
    w.Group("SFX_PLAYER_SHOCK", SIMULTANEOUS, E{{0.0f, "hand_sparks"}}, {"hands_bolt"});
    // Builds the same five groups for each side, such as SFX_HOME_PLAYER_FIRE. Both sides share
    // the effects, so a change to body_fire shows on both.
    for (const char* side : {"HOME", "AWAY"}) {
        const std::string s = side;
        w.Group("SFX_" + s + "_PLAYER_FIRE", SIMULTANEOUS, E{{0.0f, "body_fire"}});
        w.Group("SFX_" + s + "_PLAYER_FIRE_FIZZLE", SIMULTANEOUS, E{{0.0f, "fizzle"}});
        w.Group("SFX_" + s + "_TEAM_FIRE", SIMULTANEOUS, E{{0.0f, "body_fire"}});
        w.Group("SFX_" + s + "_TEAM_FIRE_FIZZLE", SIMULTANEOUS, E{{0.0f, "fizzle"}});
        w.Group("SFX_" + s + "_FIRE_FIGHT", SIMULTANEOUS, E{{0.0f, "feet_fire"}});
    }
    w.Group("SFX_PLAYER_LIGHTENING_STRICK", SIMULTANEOUS, E{{0.0f, "hand_sparks"}}, {"hands_bolt"});
    // The cinematics' lightning flickers until it is removed.
    w.Group("SFX_NIS_LIGHTENING_STRICK", SEQUENTIAL_LOOP, E{{0.0f, "flash_a"}, {0.1f, "flash_b"}}, {"endless_arc"});
    w.Group("SFX_BREAKGLASS_RED", SIMULTANEOUS, E{{0.0f, "glass_red"}});
    w.Group("SFX_BREAKGLASS_BLUE", SIMULTANEOUS, E{{0.0f, "glass_blue"}});
    w.Group("SFX_FIGHTFIRE_HOME", SIMULTANEOUS, E{{0.0f, "feet_fire"}});
    w.Group("SFX_FIGHTFIRE_AWAY", SIMULTANEOUS, E{{0.0f, "feet_fire"}});
    static const char* const kTrailGroups[][2] = {{"SFX_PUCK_TRAIL_BLUE", "trail_blue"},
                                                  {"SFX_PUCK_TRAIL_YELLOW", "trail_yellow"},
                                                  {"SFX_PUCK_TRAIL_RED", "trail_red"},
                                                  {"SFX_PUCK_TRAIL_GREEN", "trail_green"}};
    for (const auto& g : kTrailGroups)
        w.Group(g[0], SIMULTANEOUS, E{{0.0f, g[1]}});
    w.Group("SFX_SWEAT_SPRAY", SIMULTANEOUS, E{{0.0f, "sweat"}});
    // The arena's trigger "effect__TORCH001" starts this one.
    w.Group("TORCH", SIMULTANEOUS, E{{0.0f, "torch"}});
}

// Texels of a size x size texture, 32-bit, alpha 0x80 fully opaque.
struct Texels {
    int size;
    Bytes b;
    // Starts fully transparent black, four bytes per texel.
    explicit Texels(int n) : size(n), b(static_cast<size_t>(n) * n * 4, 0) {}
    // Alpha is clamped to 0..1 and scaled to 0..128, so 0.5 gives 64 and callers may pass more
    // than 1. The colours are not clamped: 256 would wrap to 0, so callers must stay within
    // 0..255. The coordinates are not checked.
    void Put(int x, int y, int r, int g, int bl, float alpha)
    {
        const uint32_t a = static_cast<uint32_t>(std::fmin(1.0f, std::fmax(0.0f, alpha)) * 128.0f);
        const uint32_t v = uint32_t(r & 255) | uint32_t(g & 255) << 8 | uint32_t(bl & 255) << 16 | a << 24;
        const size_t at = 4 * (static_cast<size_t>(y) * size + x);
        for (int i = 0; i < 4; ++i)
            b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    }
};

// A soft round blob at (cx, cy) of radius r inside a cell.
float Blob(float x, float y, float cx, float cy, float r)
{
    // The distance as a fraction of the radius. Squaring what is left makes the edge soft: the
    // value is 1 at the centre, 0.25 at half the radius and 0 from the radius outwards. The radius
    // must not be zero.
    const float d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy)) / r;
    return d >= 1.0f ? 0.0f : (1.0f - d) * (1.0f - d);
}

// Four flame frames in a 2 x 2 grid, each licking higher.
Bytes FirePixels()
{
    Texels t(64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // Cells are numbered row by row, so the texel at x 40, y 10 belongs to cell 1 and the
            // one at x 40, y 40 to cell 3.
            const int cell = (y / 32) * 2 + x / 32;
            const float fx = static_cast<float>(x % 32) + 0.5f, fy = static_cast<float>(y % 32) + 0.5f;
            // The row within the cell where the flame's point lies: 6 in the first cell, 15 in the
            // last.
            const float tip = 6.0f + 3.0f * static_cast<float>(cell);
            // The half width grows evenly from nothing at the tip to 11 at row 30. It reaches
            // about 12 in the cell's last row, short of the 16 that would touch the neighbouring
            // cell.
            const float width = 11.0f * std::fmax(0.0f, (fy - tip) / (30.0f - tip));
            // Rows up to the tip have no width, and testing for it avoids a division by zero.
            // Elsewhere the alpha falls from the middle column to the flame's edge.
            const float a = width > 0.0f ? std::fmax(0.0f, 1.0f - std::fabs(fx - 16.0f) / width) : 0.0f;
            const int g = static_cast<int>(80.0f + 170.0f * a);
            t.Put(x, y, 255, g, static_cast<int>(60.0f * a), a);
        }
    return t.b;
}

Bytes SparkPixels()
{
    Texels t(32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const float dx = std::fabs(x + 0.5f - 16.0f), dy = std::fabs(y + 0.5f - 16.0f);
            // Two crossed bars, each fading over 15 texels along its length and 2.5 across. The
            // larger of the two is taken rather than the sum, so the crossing doesn't grow
            // brighter than either bar.
            const float star = std::fmax(std::fmax(0.0f, 1.0f - dx / 2.5f) * std::fmax(0.0f, 1.0f - dy / 15.0f),
                                         std::fmax(0.0f, 1.0f - dy / 2.5f) * std::fmax(0.0f, 1.0f - dx / 15.0f));
            // A round core fills the angles between the bars. At the texels next to the centre the
            // star gives about 0.77 and the core about 0.83, so the core wins and the stored alpha
            // is 106.
            const float a = std::fmax(star, Blob(x + 0.5f, y + 0.5f, 16.0f, 16.0f, 8.0f));
            t.Put(x, y, 255, 255, 255, a);
        }
    return t.b;
}

// Sixteen puffs in a 4 x 4 grid, each a little larger, so that the grid's
// frames show which cell is drawn.
// The texture at half its size, each texel the mean of four: the effects'
// textures are drawn from larger ones so that, small as they are, the
// scene's textures still fit video memory beside the start-up set.
Bytes Halve(const Bytes& source, int size)
{
    // The size must be even, as an odd one would lose its last row and column.
    const int half = size / 2;
    Bytes out(static_cast<size_t>(half) * half * 4, 0);
    for (int y = 0; y < half; ++y)
        for (int x = 0; x < half; ++x)
            for (int c = 0; c < 4; ++c) {
                int sum = 0;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx)
                        sum += source[4 * ((static_cast<size_t>(2 * y + dy) * size) + 2 * x + dx) + c];
                // Adding 2 rounds to the nearest value instead of down. Alphas of 128, 128, 0 and
                // 0 give 64, and four of 128 give 128 again, so opaque texels stay exactly opaque.
                // Colours are averaged without regard to alpha, so transparent texels count too.
                out[4 * (static_cast<size_t>(y) * half + x) + c] = static_cast<uint8_t>((sum + 2) / 4);
            }
    return out;
}

Bytes SmokePixels()
{
    Texels t(64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const int cell = (y / 16) * 4 + x / 16;
            const float fx = static_cast<float>(x % 16) + 0.5f, fy = static_cast<float>(y % 16) + 0.5f;
            // Grows from 3 to 7.5 over the sixteen cells. That keeps the largest puff inside its
            // 16-texel cell, where a radius above 8 would bleed into the next frame.
            const float r = 3.0f + static_cast<float>(cell) * 0.3f;
            // A weaker, smaller blob off the centre makes the puff uneven. At its largest its
            // radius is 5.25, which around column 5.5 still stays just inside the cell.
            const float a = std::fmax(Blob(fx, fy, 8.0f, 8.0f, r), 0.6f * Blob(fx, fy, 5.5f, 9.5f, r * 0.7f));
            // Runs from 150 to 240, within the range that Put stores without wrapping.
            const int shade = 150 + 6 * cell;
            t.Put(x, y, shade, shade, shade, a);
        }
    return t.b;
}

Bytes RingPixels()
{
    Texels t(64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const float d = std::sqrt((x + 0.5f - 32.0f) * (x + 0.5f - 32.0f) + (y + 0.5f - 32.0f) * (y + 0.5f - 32.0f));
            // Opaque at a distance of 24 from the centre and fading to nothing 5 texels to either
            // side. The ring therefore ends at 29, before the border of the texture.
            t.Put(x, y, 255, 255, 255, std::fmax(0.0f, 1.0f - std::fabs(d - 24.0f) / 5.0f));
        }
    return t.b;
}

Bytes ShadowPixels()
{
    Texels t(32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            t.Put(x, y, 255, 255, 255, 2.0f * Blob(x + 0.5f, y + 0.5f, 16.0f, 16.0f, 16.0f));
    return t.b;
}

// Four frames side by side of a bright core fading to its edges.
Bytes BoltPixels()
{
    Texels t(64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const int frame = x / 16;
            const float across = std::fabs(static_cast<float>(x % 16) + 0.5f - 8.0f) / 8.0f;
            // Each frame starts the wave 16 rows further on, so stepping through the frames moves
            // the bright stretches along the bolt. The wave stays within 0..1, which keeps the red
            // below at 255 or less.
            const float wave = 0.5f + 0.5f * std::sin(static_cast<float>(y + 16 * frame) * 0.4f);
            t.Put(x, y, 200 + static_cast<int>(55.0f * wave), 220, 255, std::fmax(0.0f, 1.0f - across) * (0.6f + 0.4f * wave));
        }
    return t.b;
}

}  // namespace

// The order matters: all effects and bolts come before the groups, which look up their indices
// while being written.
Bytes GlobalEffectsFile()
{
    SfxWriter w;
    w.Versions(std::vector<std::string>(std::begin(kVersionNames), std::end(kVersionNames)));
    PuckEffects(w);
    PlayerEffects(w);
    ArenaEffects(w);
    Groups(w);
    // The arena's lighting sets, as the light manager has them built in.
    for (int i = 0; i < gBuiltInLightingData.numStadiumLights; ++i)
        w.Words("StadiumLights", gBuiltInLightingData.stadiumNames[i], &gBuiltInLightingData.stadiumLights[i],
                sizeof(StadiumLights));
    for (int i = 0; i < gBuiltInLightingData.numGameLights; ++i)
        w.Words("GameLights", gBuiltInLightingData.gameNames[i], &gBuiltInLightingData.gameLights[i],
                sizeof(GameLights));
    return w.Finish();
}

// Holds the arena effects alone and therefore needs its own short list of groups: Groups also
// names puck and player effects, which would find no record in this writer.
Bytes ArenaScriptEffectsFile()
{
    SfxWriter w;
    w.Versions(std::vector<std::string>(std::begin(kVersionNames), std::end(kVersionNames)));
    ArenaEffects(w);
    using E = std::vector<std::pair<float, std::string>>;
    w.Group("torch_fire", SIMULTANEOUS, E{{0.0f, "torch"}});
    w.Group("glass_shake", SIMULTANEOUS, E{{0.0f, "glass_red"}, {0.0f, "glass_blue"}});
    w.Group("Light_Flash", SEQUENTIAL, E{{0.0f, "flash_a"}, {0.1f, "flash_b"}});
    return w.Finish();
}

// Each header must state the size of the pixels after halving, while Halve takes the size before
// it. The shadow is painted at its final 32 x 32 and goes in as it is. Halving keeps the cells
// aligned because they are an even number of texels wide: 32 becomes 16 for fire, and 16 becomes 8
// for smoke and bolts.
void WriteEffectTextures(ChunkWriter& w)
{
    WritePS2Texture(w, "fire", SampleTextureHeader(PSMCT32, 32, 32), Halve(FirePixels(), 64));
    WritePS2Texture(w, "spark", SampleTextureHeader(PSMCT32, 16, 16), Halve(SparkPixels(), 32));
    WritePS2Texture(w, "smoke", SampleTextureHeader(PSMCT32, 32, 32), Halve(SmokePixels(), 64));
    WritePS2Texture(w, "ring", SampleTextureHeader(PSMCT32, 32, 32), Halve(RingPixels(), 64));
    WritePS2Texture(w, "fxshadow", SampleTextureHeader(PSMCT32, 32, 32), ShadowPixels());
    WritePS2Texture(w, "bolt", SampleTextureHeader(PSMCT32, 32, 32), Halve(BoltPixels(), 64));
}

// Adds the global file only; the arena script file and the textures are left for callers to place,
// the textures into a chunk file that the caller has begun.
void AddEffectsFiles(DiscBuilder& disc)
{
    disc.Add("stadii/global.sfx", GlobalEffectsFile());
}
