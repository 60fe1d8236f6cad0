// The game's sound data on the test disc: the regions the sound object
// loads, the sample information that binds their sounds to the game's sound
// events, the group file's game groups, the music cartridge and the four
// crowd cartridges. Every sound is synthetic and made here: a triangle tone
// of its own pitch under an envelope of its kind, with noise seeded by its
// name, so no two sounds of the disc are alike and a test can tell which one
// the mixer plays.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>

#include "Global/src/sound/SFXManager.h"
#include "host/iop/sound/Adpcm.h"
#include "tools/mkdisc/League.h"
#include "tools/mkdisc/SoundFiles.h"

namespace {

// The disc's samples and groups answer the game's own sound events.
using SoundEvent = tSoundEventType;

// Effects are short and at a modest rate: sound memory holds the start-up
// regions and a whole arena's at once.
constexpr uint16_t kEffectRate = 11025;
constexpr int kEffectPeak = 14000;
constexpr int kCrowdPeak = 9000;
constexpr uint32_t kMusicRate = 16000;
constexpr uint32_t kCrowdStreamRate = 12000;
// A stereo tune fills one block of each channel: a cartridge's tune takes a
// whole pair of blocks whatever its length, so the block is used.
constexpr uint32_t kTuneSamples = kCartridgeTrackBytes / 16 * 28;
// The crowd's bed plays under a whole period and starts again only once it
// has ended, after its first data have come from the disc again: a few
// fields of silence. Like a recorded bed it outlasts a period of the test
// disc's matches (about 75 s with 1-minute periods), so that it never
// breaks off in one: twenty block pairs, 96 s.
constexpr uint32_t kCrowdBedBlocks = 20;

// Positioned contacts: full volume near the listener, fading out beyond the
// far end of the rink.
constexpr float kNearDistance = 25.0f;
constexpr float kFarDistance = 120.0f;

// The game's groups, after the library's three test groups.
enum GameGroup : uint32_t {
    kGroupStickOnStick = kSoundFirstGameGroup,
    kGroupBodyOnBoards,
    kGroupPunchLanded,
    kGroupMenuCursor,
};

enum class Shape {
    Click,   // a sharp crack: high noise and tone, gone in tens of milliseconds
    Thud,    // a dull knock: low noise and a low tone
    Ring,    // a struck metal or bell: the tone rings on
    Whoosh,  // air: filtered noise swelling and falling
    Held,    // a whistle, horn or siren: the tone held with short edges
    Bed,     // a crowd bed: filtered noise with a murmur, loops seamlessly
    Groan,   // a crowd one-shot: filtered noise under a falling tone
};

uint32_t NameSeed(const std::string& name)
{
    uint32_t h = 2166136261u;
    for (char c : name)
        h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
    return h ? h : 1;
}

class Noise {
public:
    explicit Noise(uint32_t seed) : state(seed) {}
    // Uniform in [-1, 1).
    float Next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<float>(state >> 8) / 8388608.0f - 1.0f;
    }

private:
    uint32_t state;
};

float Triangle(uint32_t i, float period)
{
    const float phase = std::fmod(static_cast<float>(i), period) / period;
    return phase < 0.5f ? 4.0f * phase - 1.0f : 3.0f - 4.0f * phase;
}

// Whole ADPCM frames, so that a loop turns on a frame boundary.
uint32_t SamplesOf(uint32_t ms, uint32_t rate)
{
    const uint32_t n = rate * ms / 1000;
    return std::max<uint32_t>(28, (n + 27) / 28 * 28);
}

int16_t Clamp16(float v)
{
    return static_cast<int16_t>(std::lround(std::clamp(v, -32767.0f, 32767.0f)));
}

std::vector<int16_t> Synthesize(Shape shape, float period, uint32_t ms, const std::string& name, int peak,
                                uint32_t rate)
{
    const uint32_t count = SamplesOf(ms, rate);
    // A bed is made longer and its end faded over its start, so it loops
    // without a click.
    const uint32_t blend = shape == Shape::Bed ? count / 4 : 0;
    std::vector<float> raw(count + blend);
    Noise noise(NameSeed(name));
    float low = 0.0f, last = 0.0f;
    const float seconds = static_cast<float>(count) / static_cast<float>(rate);
    for (uint32_t i = 0; i < raw.size(); ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(rate);
        const float n = noise.Next();
        const float tone = Triangle(i, period);
        float v = 0.0f;
        switch (shape) {
        case Shape::Click: {
            const float high = n - last;
            last = n;
            v = std::exp(-t / 0.015f) * (0.5f * high + 0.5f * tone);
            break;
        }
        case Shape::Thud:
            low += 0.08f * (n - low);
            v = std::exp(-t / 0.06f) * (1.4f * low + 0.6f * tone);
            break;
        case Shape::Ring:
            v = std::exp(-t / (seconds / 3.0f)) * (0.9f * tone + (t < 0.01f ? 0.3f * n : 0.0f));
            break;
        case Shape::Whoosh:
            low += 0.25f * (n - low);
            v = std::sin(3.14159265f * t / seconds) * (1.3f * low + 0.15f * tone);
            break;
        case Shape::Held: {
            const float edge = std::min({1.0f, t / 0.01f, (seconds - t) / 0.03f});
            v = std::max(0.0f, edge) * 0.9f * tone;
            break;
        }
        case Shape::Bed:
            low += 0.06f * (n - low);
            v = 2.2f * low + 0.2f * tone * (0.6f + 0.4f * std::sin(6.2831853f * 1.7f * t));
            break;
        case Shape::Groan: {
            low += 0.06f * (n - low);
            const float env = std::sin(3.14159265f * t / seconds);
            v = env * (1.8f * low + 0.4f * Triangle(i, period * (1.0f + 0.5f * t / seconds)));
            break;
        }
        }
        raw[i] = v * static_cast<float>(peak);
    }
    std::vector<int16_t> out(count);
    for (uint32_t i = 0; i < count; ++i) {
        float v = raw[i];
        if (i < blend) {
            const float w = static_cast<float>(i) / static_cast<float>(blend);
            v = raw[i] * w + raw[count + i] * (1.0f - w);
        }
        out[i] = Clamp16(v);
    }
    return out;
}

BSOUND_SAMPLE_DATA_EX Unbound()
{
    BSOUND_SAMPLE_DATA_EX r{};
    r.nEvent = kSoundNoEvent;
    r.nGroup = BSOUND_NO_GROUP;
    r.nFlags = 0;
    r.nVolCurve = BSOUND_NO_VOLUME_CURVE;
    r.nCategoryTmp = CT_SFX;
    return r;
}

// A region's sounds as they are added, with the record of each set up by
// the chained calls.
class Region {
public:
    explicit Region(uint16_t rate = kEffectRate, int peak = kEffectPeak) : rate(rate), peak(peak) {}

    Region& Add(const char* name, Shape shape, float period, uint32_t ms)
    {
        GameSound s;
        s.sound.name = name;
        s.sound.rate = rate;
        s.sound.loop = shape == Shape::Bed;
        s.sound.channels.push_back(Synthesize(shape, period, ms, name, peak, rate));
        s.record = Unbound();
        sounds.push_back(std::move(s));
        return *this;
    }
    Region& Loop()
    {
        Last().sound.loop = true;
        return *this;
    }
    Region& Event(SoundEvent event)
    {
        Last().record.nEvent = event;
        return *this;
    }
    // Plays only for intensities lo..hi, its volume going from v0 to v1
    // across them.
    Region& Window(uint32_t lo, uint32_t hi, float v0, float v1)
    {
        BSOUND_SAMPLE_DATA_EX& r = Last().record;
        r.nFlags |= BSOUND_FLAG_INTENSITY_RANGE;
        r.nVolCurve = 0;
        r.uIntRange0 = lo;
        r.uIntRange1 = hi;
        r.fVolRange0 = v0;
        r.fVolRange1 = v1;
        return *this;
    }
    // Plays only from intensity lo up, at full volume.
    Region& From(uint32_t lo)
    {
        BSOUND_SAMPLE_DATA_EX& r = Last().record;
        r.nFlags |= BSOUND_FLAG_INTENSITY_RANGE;
        r.nVolCurve = BSOUND_NO_VOLUME_CURVE;
        r.uIntRange0 = lo;
        r.uIntRange1 = 0xFFFFFFFF;
        return *this;
    }
    Region& OnIce()
    {
        BSOUND_SAMPLE_DATA_EX& r = Last().record;
        r.nFlags |= BSOUND_FLAG_POSITIONED;
        r.fEnvRange0 = kNearDistance;
        r.fEnvRange1 = kFarDistance;
        return *this;
    }
    Region& Member(GameGroup group)
    {
        Last().record.nGroup = group;
        return *this;
    }
    Region& Category(tCategoryType category)
    {
        Last().record.nCategoryTmp = static_cast<uint16_t>(category);
        return *this;
    }

    // A contact that sounds soft below `hard` and hard from it up: two
    // sounds, the soft one rising in volume across its window.
    Region& Contact(const char* soft, const char* hardName, Shape shape, float period, uint32_t ms,
                    SoundEvent event, uint32_t lo, uint32_t hard, float v0, float v1)
    {
        Add(soft, shape, period, ms).Event(event).Window(lo, hard - 1, v0, v1).OnIce();
        Add(hardName, shape, period * 0.8f, ms + ms / 2).Event(event).From(hard).OnIce();
        return *this;
    }

    std::vector<GameSound> sounds;

private:
    GameSound& Last() { return sounds.back(); }
    uint16_t rate;
    int peak;
};

// Intensity scales of the callers: puck contacts carry the puck's impulse
// (a few units for a pass, ten and more for a shot); bodies carry theirs
// (hundreds for a check); shots carry 127 when on fire or in turbo.
constexpr uint32_t kPuckHard = 7;
constexpr uint32_t kBoardsHard = 8;  // the boards' intensity is at least 5
constexpr uint32_t kIceHard = 10;    // the ice sounds only from 5
constexpr uint32_t kBodyHard = 400;
constexpr uint32_t kLoudShot = 127;

std::vector<GameSound> ArenaCommon()
{
    Region r;
    // Found by name by the puck-travel sound.
    r.Add("pucktravel_02", Shape::Whoosh, 41, 600).Loop().OnIce();
    r.Add("puckonfire_04", Shape::Whoosh, 29, 600).Loop().OnIce();
    r.Add("puckboards1", Shape::Bed, 23, 400).OnIce();
    r.Add("puckboards2", Shape::Bed, 25, 400).OnIce();
    r.Add("puckboards3", Shape::Bed, 27, 400).OnIce();
    r.Add("puckboards4", Shape::Bed, 31, 400).OnIce();

    // The puck on the rink.
    r.Add("NetHitBoards", Shape::Thud, 140, 250).Event(ET_SE_NETHITBOARDS).OnIce();
    r.Contact("PuckBoardsLowSoft", "PuckBoardsLowHard", Shape::Thud, 90, 180, ET_SE_PUCKHITBOARDS_LOW, 0,
              kBoardsHard, 0.5f, 0.85f);
    r.Contact("PuckBoardsHighSoft", "PuckBoardsHighHard", Shape::Thud, 70, 180, ET_SE_PUCKHITBOARDS_HIGH, 0,
              kBoardsHard, 0.5f, 0.85f);
    r.Contact("PuckGlassSoft", "PuckGlassHard", Shape::Ring, 18, 200, ET_SE_PUCKHITGLASS, 0, kPuckHard, 0.4f,
              0.85f);
    r.Contact("PuckIceSoft", "PuckIceHard", Shape::Click, 36, 80, ET_SE_PUCKHITICE, 5, kIceHard, 0.4f, 0.8f);
    r.Add("PuckNet", Shape::Thud, 160, 200).Event(ET_SE_PUCKHITNET).OnIce();
    r.Add("PuckPost", Shape::Ring, 12, 500).Event(ET_SE_ANIM_PUCK_HIT_POST).From(4).OnIce();
    r.Add("PuckPostSoft", Shape::Ring, 14, 300).Event(ET_SE_ANIM_PUCK_HIT_POST_SOFT).From(4).OnIce();
    r.Add("PuckTarget", Shape::Ring, 16, 400).Event(ET_SE_PUCKHITTARGET).OnIce();
    r.Add("PuckWaterBottle", Shape::Thud, 60, 150).Event(ET_SE_PUCKHITWATERBOTTLE).OnIce();
    r.Add("PuckDropped", Shape::Click, 52, 120).Event(ET_SE_PUCK_DROPPED);
    r.Add("GlassBreak", Shape::Click, 9, 700).Event(ET_SE_GLASS_BREAK).OnIce();

    // The puck on people.
    r.Contact("PuckPlayerPadSoft", "PuckPlayerPadHard", Shape::Thud, 100, 150, ET_SE_ANIM_PUCKHITPLAYERPAD, 0,
              kPuckHard, 0.45f, 0.85f);
    r.Contact("PuckGoaliePadSoft", "PuckGoaliePadHard", Shape::Thud, 110, 160, ET_SE_PUCKHITGOALIEPAD, 0,
              kPuckHard, 0.45f, 0.85f);
    r.Contact("PuckGloveSoft", "PuckGloveHard", Shape::Thud, 120, 140, ET_SE_PUCKHITGOALIEGLOVE, 0, kPuckHard,
              0.45f, 0.85f);
    r.Add("PuckBlocker", Shape::Thud, 96, 150).Event(ET_SE_PUCKHITGOALIEBLOCKER).OnIce();
    r.Add("PuckChest", Shape::Thud, 130, 170).Event(ET_SE_PUCKHITGOALIECHEST).OnIce();
    r.Add("PuckGoalieStick", Shape::Click, 44, 120).Event(ET_SE_PUCKHITGOALIESTICK).OnIce();
    r.Add("PuckMask", Shape::Ring, 20, 300).Event(ET_SE_PUCKHITGOALIEMASK).OnIce();
    r.Contact("PuckStickSoft", "PuckStickHard", Shape::Click, 48, 100, ET_SE_PUCKHITPLAYERSTICK, 0, kPuckHard,
              0.4f, 0.8f);
    r.Add("BlockShot", Shape::Thud, 84, 180).Event(ET_SE_BLOCK_SHOT).OnIce();
    r.Add("BlockPass", Shape::Click, 56, 120).Event(ET_SE_BLOCK_PASS).OnIce();
    r.Add("PuckHitSkate", Shape::Click, 40, 90).Event(ET_SE_ANIM_PUCK_HIT_SKATE).OnIce();
    r.Add("PuckHitGlove", Shape::Thud, 104, 120).Event(ET_SE_ANIM_PUCK_HIT_GLOVE).OnIce();
    r.Add("GuardPuck", Shape::Click, 60, 100).Event(ET_SE_GUARD_PUCK).OnIce();

    // Sticks and shots.
    r.Add("SlapShot", Shape::Click, 33, 160).Event(ET_SE_ANIM_SLAPSHOT).Window(0, kLoudShot - 1, 0.85f, 0.85f).OnIce();
    r.Add("SlapShotLoud", Shape::Click, 26, 240).Event(ET_SE_ANIM_SLAPSHOT).From(kLoudShot).OnIce();
    r.Add("WristShot", Shape::Click, 46, 120).Event(ET_SE_ANIM_WRISTSHOT).Window(0, kLoudShot - 1, 0.8f, 0.8f).OnIce();
    r.Add("WristShotLoud", Shape::Click, 38, 180).Event(ET_SE_ANIM_WRISTSHOT).From(kLoudShot).OnIce();
    r.Add("Backhand", Shape::Click, 50, 120).Event(ET_SE_BACKHANDSHOT).OnIce();
    r.Add("OneTimer", Shape::Click, 30, 160).Event(ET_SE_ONETIMERSHOT).Window(0, kLoudShot - 1, 0.85f, 0.85f).OnIce();
    r.Add("OneTimerLoud", Shape::Click, 24, 240).Event(ET_SE_ONETIMERSHOT).From(kLoudShot).OnIce();
    r.Add("HotSpotShot", Shape::Ring, 22, 300).Event(ET_SE_HOTSPOTSHOT).OnIce();
    r.Add("Deflection", Shape::Click, 58, 90).Event(ET_SE_ANIM_DEFLECTION).OnIce();
    r.Add("PassReleased", Shape::Click, 64, 90).Event(ET_SE_PASSRELEASED).OnIce();
    r.Add("PassCompleted", Shape::Click, 68, 90).Event(ET_SE_PASSCOMPLETED).OnIce();
    r.Add("Dump", Shape::Click, 54, 110).Event(ET_SE_DUMPRELEASED).OnIce();
    r.Add("StickHandle", Shape::Click, 72, 60).Event(ET_SE_ANIM_STICKHANDLE).OnIce();
    r.Add("ShotWindup", Shape::Whoosh, 80, 200).Event(ET_SE_ANIM_SHOT_WINDUP).OnIce();
    r.Add("StickSwing", Shape::Whoosh, 76, 200).Event(ET_SE_ANIM_STICK_SWING).OnIce();
    r.Add("StickScrape", Shape::Whoosh, 34, 250).Event(ET_SE_ANIM_STICK_SCRAPE).OnIce();
    r.Add("StickHitIce", Shape::Click, 62, 120).Event(ET_SE_ANIM_STICK_HIT_ICE).OnIce();
    r.Add("GoalieStickHitIce", Shape::Click, 66, 120).Event(ET_SE_ANIM_GOALIE_STICK_HIT_ICE).OnIce();
    r.Add("PokeCheck", Shape::Click, 70, 100).Event(ET_SE_POKECHECK).OnIce();
    r.Add("GoaliePoke", Shape::Click, 74, 100).Event(ET_SE_ANIM_GOALIE_POKE).OnIce();
    r.Add("PuckSteal", Shape::Click, 78, 100).Event(ET_SE_PUCK_STEAL).OnIce();
    r.Add("DekeSuccessful", Shape::Whoosh, 86, 180).Event(ET_SE_ANIM_DEKE_SUCCESSFUL).OnIce();
    r.Add("StickClack1", Shape::Click, 37, 90).Member(kGroupStickOnStick).OnIce();
    r.Add("StickClack2", Shape::Click, 39, 90).Member(kGroupStickOnStick).OnIce();
    r.Add("StickClack3", Shape::Click, 43, 90).Member(kGroupStickOnStick).OnIce();

    // Bodies.
    r.Add("HitAttempted", Shape::Whoosh, 92, 200).Event(ET_SE_HIT_ATTEMPTED).OnIce();
    r.Contact("BodyHitSoft", "BodyHitHard", Shape::Thud, 150, 200, ET_SE_ANIM_PLAYERHITPLAYER, 0, kBodyHard,
              0.45f, 0.85f);
    r.Add("BodyBoards1", Shape::Thud, 170, 260).Member(kGroupBodyOnBoards).OnIce();
    r.Add("BodyBoards2", Shape::Thud, 180, 260).Member(kGroupBodyOnBoards).OnIce();
    r.Add("BodyBoards3", Shape::Thud, 190, 260).Member(kGroupBodyOnBoards).OnIce();
    r.Add("HitBoardsFront", Shape::Thud, 200, 280).Event(ET_SE_ANIM_HIT_BOARDS_FRONT).OnIce();
    r.Add("HitBoardsBack", Shape::Thud, 210, 280).Event(ET_SE_ANIM_HIT_BOARDS_BACK).OnIce();
    static const struct {
        const char* name;
        SoundEvent event;
        float period;
    } kBigHits[] = {
        {"BigHit2Front", ET_SE_ANIM_BIG_HIT2_FRONT, 220}, {"BigHit2Left", ET_SE_ANIM_BIG_HIT2_LEFT, 224},
        {"BigHit2Right", ET_SE_ANIM_BIG_HIT2_RIGHT, 228}, {"BigHit2Back", ET_SE_ANIM_BIG_HIT2_BACK, 232},
        {"BigHit1Front", ET_SE_ANIM_BIG_HIT1_FRONT, 236}, {"BigHit1Left", ET_SE_ANIM_BIG_HIT1_LEFT, 240},
        {"BigHit1Right", ET_SE_ANIM_BIG_HIT1_RIGHT, 244}, {"BigHit1Back", ET_SE_ANIM_BIG_HIT1_BACK, 248},
        {"SmallHitF", ET_SE_ANIM_HIT_SMALL_F, 160},       {"SmallHitL", ET_SE_ANIM_HIT_SMALL_L, 164},
        {"SmallHitB", ET_SE_ANIM_HIT_SMALL_B, 168},       {"SmallHitR", ET_SE_ANIM_HIT_SMALL_R, 172},
        {"HipCheck", ET_SE_ANIM_HIP_CHECK, 252},          {"PullDown", ET_SE_ANIM_PULL_DOWN, 256},
        {"StickHitPlayer", ET_SE_ANIM_STICKHITPLAYER, 88}, {"PlayerHitIce", ET_SE_ANIM_PLAYERHITICE, 260},
        {"HelmetHitIce", ET_SE_ANIM_HELMET_HIT_ICE, 94},  {"GloveHitIce", ET_SE_ANIM_GLOVE_HIT_ICE, 98},
    };
    for (const auto& hit : kBigHits)
        r.Add(hit.name, Shape::Thud, hit.period, 300).Event(hit.event).OnIce();

    // The rink and its officials: heard everywhere, not placed.
    r.Add("Whistle", Shape::Held, 4.2f, 600).Event(ET_SE_WHISTLE_BLOWN);
    r.Add("PeriodSiren", Shape::Held, 21, 1200).Event(ET_SE_PERIOD_SIREN);
    r.Add("GoalHorn", Shape::Held, 45, 1500).Event(ET_SE_GOAL);
    r.Add("DoorOpen", Shape::Thud, 120, 200).Event(ET_SE_ANIM_DOOR_OPEN);
    r.Add("DoorClose", Shape::Thud, 108, 250).Event(ET_SE_ANIM_DOOR_CLOSE);

    // Powers.
    r.Add("Turbo", Shape::Whoosh, 28, 300).Event(ET_SE_TURBO).OnIce();
    r.Add("PlayerFireStart", Shape::Whoosh, 19, 500).Event(ET_SE_PLAYERFIRE_START).OnIce();
    r.Add("PuckFireStart", Shape::Whoosh, 17, 400).Event(ET_SE_PUCKFIRE_START).OnIce();
    r.Add("Lightning", Shape::Click, 11, 500).Event(ET_SE_PLAYER_LIGHTNING).OnIce();
    return r.sounds;
}

std::vector<GameSound> ArenaSkating()
{
    Region r;
    // Found by name by the skating sound; the longer ones are cut off by it.
    r.Add("SkateTurnShort01", Shape::Whoosh, 57, 250).OnIce();
    r.Add("SkateTurnShort02", Shape::Whoosh, 61, 250).OnIce();
    r.Add("SkateStopShort01", Shape::Whoosh, 47, 350).OnIce();
    r.Add("SkateStopShort02", Shape::Whoosh, 53, 350).OnIce();
    r.Add("SkateStopLong01", Shape::Whoosh, 35, 900).OnIce();
    r.Add("SkateStopLong02", Shape::Whoosh, 39, 900).OnIce();
    r.Add("SkateStride", Shape::Whoosh, 67, 180).Event(ET_SE_ANIM_SKATE_STRIDE).OnIce();
    r.Add("TurboStride", Shape::Whoosh, 59, 220).Event(ET_SE_TURBO_SKATE_STRIDE).OnIce();
    r.Add("SpinAround", Shape::Whoosh, 49, 400).Event(ET_SE_SKATE_SPINAROUND).OnIce();
    r.Add("FaceoffStickScrape", Shape::Whoosh, 71, 250).Event(ET_SE_FACEOFF_STICK_SCRAPE).OnIce();
    r.Add("FaceoffSkateScrape", Shape::Whoosh, 73, 250).Event(ET_SE_FACEOFF_SKATE_SCRAPE).OnIce();
    return r.sounds;
}

std::vector<GameSound> FightClub()
{
    Region r;
    r.Add("FightBell", Shape::Ring, 13, 1000).Event(ET_SE_FIGHT_BELL);
    r.Add("PunchAttempted", Shape::Whoosh, 82, 180).Event(ET_SE_PUNCH_ATTEMPTED).OnIce();
    r.Add("PunchBlocked", Shape::Thud, 112, 160).Event(ET_SE_PUNCH_BLOCKED).OnIce();
    r.Add("PunchMissed", Shape::Whoosh, 90, 200).Event(ET_SE_PUNCH_MISSED).OnIce();
    r.Add("Punch1", Shape::Thud, 124, 200).Member(kGroupPunchLanded).OnIce();
    r.Add("Punch2", Shape::Thud, 128, 200).Member(kGroupPunchLanded).OnIce();
    r.Add("Punch3", Shape::Thud, 132, 200).Member(kGroupPunchLanded).OnIce();
    r.Add("FighterBackCracked", Shape::Thud, 136, 250).Event(ET_SE_FIGHTER_BACK_CRACKED).OnIce();
    r.Add("FighterHitIce", Shape::Thud, 144, 300).Event(ET_SE_FIGHTER_HIT_ICE).OnIce();
    r.Add("FightHudPunch", Shape::Click, 15, 80).Event(ET_SE_FIGHTHUD_PUNCH);
    r.Add("FightHudRotate", Shape::Click, 21, 80).Event(ET_SE_FIGHTHUD_BUTTON_ROTATE);
    r.Add("FightHudStop", Shape::Click, 23, 80).Event(ET_SE_FIGHTHUD_BUTTON_STOP);
    r.Add("FightHudBounce", Shape::Ring, 27, 150).Event(ET_SE_FIGHTHUD_BOUNCE);
    r.Add("FightHudShatter", Shape::Click, 10, 300).Event(ET_SE_FIGHTHUD_SHATTER);
    return r.sounds;
}

std::vector<GameSound> Common()
{
    Region r;
    r.Add("TaskCompleted", Shape::Ring, 30, 400).Event(ET_SE_TASK_COMPLETED);
    r.Add("TaskFailed", Shape::Held, 110, 400).Event(ET_SE_TASK_FAILED);
    r.Add("SkillsShotGood", Shape::Ring, 26, 350).Event(ET_SE_SKILLS_SHOT_GOOD);
    r.Add("SkillsShotBad", Shape::Held, 100, 350).Event(ET_SE_SKILLS_SHOT_BAD);
    r.Add("Manhole", Shape::Ring, 80, 500).Event(ET_SE_SKILLS_MANHOLE).OnIce();
    r.Add("ClockCountTone", Shape::Held, 12.5f, 120).Event(ET_SE_CLOCK_COUNT_TONE);
    r.Add("ControllerBoo", Shape::Groan, 150, 700).Event(ET_SE_CONTROLLER_BOO);
    r.Add("ControllerCheer", Shape::Whoosh, 34, 700).Event(ET_SE_CONTROLLER_CHEER);
    r.Add("CodeNotGood", Shape::Held, 95, 250).Event(ET_SE_MENU_CODE_NOT_GOOD);
    r.Add("CodeUnlocked", Shape::Ring, 18, 400).Event(ET_SE_MENU_CODE_UNLOCKED);
    r.Add("TriviaWrong", Shape::Held, 105, 300).Event(ET_SE_TRIVIA_WRONG);
    r.Add("TriviaCorrect", Shape::Ring, 22, 300).Event(ET_SE_TRIVIA_CORRECT);
    return r.sounds;
}

std::vector<GameSound> FrontEndGeneric()
{
    Region r;
    static const struct {
        const char* name;
        SoundEvent event;
        float period;
    } kMenu[] = {
        {"MenuUp", ET_SE_MENU_UP, 20},           {"MenuDown", ET_SE_MENU_DOWN, 24},
        {"MenuLeft", ET_SE_MENU_LEFT, 28},       {"MenuRight", ET_SE_MENU_RIGHT, 32},
        {"MenuAccept", ET_SE_MENU_ACCEPT, 16},   {"MenuBack", ET_SE_MENU_BACK, 40},
        {"MenuButton0", ET_SE_MENU_BUTTON0, 17}, {"MenuButton1", ET_SE_MENU_BUTTON1, 19},
        {"MenuButton2", ET_SE_MENU_BUTTON2, 21}, {"MenuButton3", ET_SE_MENU_BUTTON3, 23},
        {"MenuLTrigger", ET_SE_MENU_L_TRIGGER, 25}, {"MenuRTrigger", ET_SE_MENU_R_TRIGGER, 27},
        {"MenuInvalid", ET_SE_MENU_INVALID, 90}, {"MenuHelp", ET_SE_MENU_HELP, 29},
        {"ScreenAppear", ET_SE_MENU_SCREENAPPEAR, 31}, {"ScreenDisappear", ET_SE_MENU_SCREENDISAPPEAR, 33},
        {"WindowAppear", ET_SE_MENU_WINDOW_APPEAR, 35}, {"WindowDisappear", ET_SE_MENU_WINDOW_DISAPPEAR, 37},
        {"GenSelect", ET_SE_MENU_GEN_SELECT, 18}, {"GenBack", ET_SE_MENU_GEN_BACK, 42},
    };
    for (const auto& m : kMenu)
        r.Add(m.name, m.event == ET_SE_MENU_INVALID ? Shape::Held : Shape::Ring, m.period, 120).Event(m.event);
    r.Add("Cursor1", Shape::Click, 22, 60).Member(kGroupMenuCursor);
    r.Add("Cursor2", Shape::Click, 26, 60).Member(kGroupMenuCursor);
    return r.sounds;
}

std::vector<GameSound> FrontEndNotInGame()
{
    Region r;
    r.Add("FE_DoWorkLoop", Shape::Held, 36, 500).Loop();
    r.Add("FlameL", Shape::Bed, 44, 600);
    r.Add("FlameOn", Shape::Whoosh, 15, 500);
    static const struct {
        const char* name;
        SoundEvent event;
        float period;
    } kAlphabet[] = {
        {"AlphabetUp", ET_SE_ALPHABET_UP, 41},         {"AlphabetDown", ET_SE_ALPHABET_DOWN, 43},
        {"AlphabetLeft", ET_SE_ALPHABET_LEFT, 47},     {"AlphabetRight", ET_SE_ALPHABET_RIGHT, 51},
        {"AlphabetAccept", ET_SE_ALPHABET_ACCEPT, 19}, {"AlphabetCancel", ET_SE_ALPHABET_CANCEL, 55},
        {"AlphabetEnd", ET_SE_ALPHABET_END, 14},
    };
    for (const auto& a : kAlphabet)
        r.Add(a.name, Shape::Click, a.period, 80).Event(a.event);
    return r.sounds;
}

std::vector<GameSound> LoadingSample(int n)
{
    // A chime for each load screen, each at its own pitch; heard as music.
    Region r;
    const std::string name = "LoadingSample" + std::to_string(n);
    r.Add(name.c_str(), Shape::Ring, 30.0f + 6.0f * static_cast<float>(n), 1500).Category(CT_FRONTENDMUSIC);
    return r.sounds;
}

enum class CrowdKind { League, Small, Outdoor };

std::vector<GameSound> CrowdRegion(CrowdKind kind, float pitch)
{
    // The beds loop under the emotions' volumes; the one-shots are found by
    // their prefixes ("excited", "pleased", "anti", "cheer", "dis").
    Region r(kEffectRate, kind == CrowdKind::Small ? kCrowdPeak * 3 / 4 : kCrowdPeak);
    r.Add("excited_loop", Shape::Bed, pitch, 1000).Category(CT_CROWD);
    r.Add("pleased_loop", Shape::Bed, pitch * 1.25f, 1000).Category(CT_CROWD);
    if (kind != CrowdKind::Outdoor)
        r.Add("anti_loop", Shape::Bed, pitch * 1.5f, 1000).Category(CT_CROWD);
    r.Add("cheer_01", Shape::Whoosh, pitch * 0.5f, 900).Category(CT_CROWD);
    r.Add("cheer_02", Shape::Whoosh, pitch * 0.55f, 900).Category(CT_CROWD);
    r.Add("dis_01", Shape::Groan, pitch * 2.0f, 900).Category(CT_CROWD);
    r.Add("dis_02", Shape::Groan, pitch * 2.2f, 900).Category(CT_CROWD);
    if (kind == CrowdKind::Outdoor) {
        r.Add("anti_01", Shape::Whoosh, pitch * 0.7f, 700).Category(CT_CROWD);
        r.Add("anti_02", Shape::Whoosh, pitch * 0.75f, 700).Category(CT_CROWD);
    }
    return r.sounds;
}

BSOUND_GROUP_DATA Group(const char* name, SoundEvent event, uint32_t mode)
{
    BSOUND_GROUP_DATA g{};
    std::strncpy(g.szGroupName, name, sizeof g.szGroupName - 1);
    g.uEventID = static_cast<uint32_t>(event);
    g.uMode = mode;
    g.fScaleVol = 1.0f;
    return g;
}

// Stereo stream data, `blocks` block pairs long: a melody of eight notes on
// the left over a held note on the right, both from the tune's own base
// period and equally loud, with filtered noise under it for a crowd
// recording. The two sides carry as much sound each: a tune or a crowd that
// leant to one side would pull the whole arena with it.
Bytes StreamTune(float basePeriod, bool crowd, const std::string& name, uint32_t blocks = 1)
{
    const uint32_t samples = kTuneSamples * blocks;
    std::vector<int16_t> left(samples), right(samples);
    Noise noise(NameSeed(name));
    float low = 0.0f;
    static const float kSteps[8] = {1.0f, 0.89f, 0.79f, 0.75f, 0.67f, 0.75f, 0.79f, 0.89f};
    const int peak = crowd ? 5000 : 8000;
    for (uint32_t i = 0; i < samples; ++i) {
        const float period = basePeriod * kSteps[static_cast<uint64_t>(i) * 8 / samples];
        float l = Triangle(i, period) * static_cast<float>(peak);
        float r = Triangle(i, basePeriod * 1.5f) * static_cast<float>(peak);
        if (crowd) {
            low += 0.06f * (noise.Next() - low);
            l += low * 12000.0f;
            r += low * 12000.0f;
        }
        // Short fades at both ends, so no tune starts or stops on a click.
        const float edge = std::min({1.0f, static_cast<float>(i) / 256.0f,
                                     static_cast<float>(samples - 1 - i) / 256.0f});
        left[i] = Clamp16(l * edge);
        right[i] = Clamp16(r * edge);
    }
    return adpcmInterleaveStereo(adpcmEncode(left.data(), left.size(), AdpcmLoop{}),
                                 adpcmEncode(right.data(), right.size(), AdpcmLoop{}), kCartridgeTrackBytes);
}

// Adds a category of `count` new tunes named after it, each `blocks` block
// pairs long; returns its index.
void AddCategory(Cartridge& c, const std::string& name, int count, bool crowd, float& period, uint32_t blocks = 1)
{
    CartridgeCategory category{name, {}};
    for (int t = 0; t < count; ++t) {
        const std::string tune = name + "_" + std::to_string(t + 1);
        category.tunes.push_back(static_cast<int>(c.tunes.size()));
        c.tunes.push_back({tune, {}, StreamTune(period, crowd, tune, blocks)});
        period += 1.5f;
    }
    c.categories.push_back(category);
}

} // namespace

std::vector<std::string> GameSoundRegionNames()
{
    return {"Common",       "FE_Generic",     "FE_NotInGame",   "LoadingSample0", "LoadingSample1",
            "LoadingSample2", "LoadingSample3", "LoadingSample4", "LargeCrowd",     "SmallCrowd",
            "PondCrowd",    "ParkCrowd",      "RollerCrowd",    "ArenaSkating",   "FightClub",
            "ArenaCommon"};
}

std::vector<GameSound> GameSoundRegion(const std::string& region)
{
    if (region == "Common")
        return Common();
    if (region == "FE_Generic")
        return FrontEndGeneric();
    if (region == "FE_NotInGame")
        return FrontEndNotInGame();
    for (int n = 0; n < 5; ++n) {
        if (region == "LoadingSample" + std::to_string(n))
            return LoadingSample(n);
    }
    if (region == "LargeCrowd")
        return CrowdRegion(CrowdKind::League, 40);
    if (region == "SmallCrowd")
        return CrowdRegion(CrowdKind::Small, 46);
    if (region == "PondCrowd")
        return CrowdRegion(CrowdKind::Outdoor, 52);
    if (region == "ParkCrowd")
        return CrowdRegion(CrowdKind::Outdoor, 58);
    if (region == "RollerCrowd")
        return CrowdRegion(CrowdKind::Outdoor, 64);
    if (region == "ArenaSkating")
        return ArenaSkating();
    if (region == "FightClub")
        return FightClub();
    if (region == "ArenaCommon")
        return ArenaCommon();
    return {};
}

std::vector<BSOUND_GROUP_DATA> SoundGroups()
{
    std::vector<BSOUND_GROUP_DATA> groups = SoundTestGroups();
    groups.push_back(Group("StickOnStick", ET_SE_ANIM_STICK_HIT_STICK, BSOUND_GROUP_ROTATE));
    groups.push_back(Group("BodyOnBoards", ET_SE_ANIM_PLAYERHITBOARDS, BSOUND_GROUP_ROTATE));
    groups.push_back(Group("PunchLanded", ET_SE_ANIM_PUNCH_CONNECTED, BSOUND_GROUP_ROTATE));
    groups.push_back(Group("MenuCursor", ET_SE_MENU_GEN_CURSOR, BSOUND_GROUP_IN_ORDER));
    return groups;
}

Cartridge GameMusicCartridge()
{
    // The player holds sixteen categories, three fewer than the manager
    // looks for: the jukebox screen's "Punk", "Techno" and "User Music" are
    // left out (the screen then lists "Licensed" and "Rock"); every cue of
    // the front end and the match has its category.
    Cartridge c;
    c.sampleRate = kMusicRate;
    float period = 20.0f;
    AddCategory(c, "CP", 2, false, period);
    AddCategory(c, "Licensed", 2, false, period);
    AddCategory(c, "Rock", 1, false, period);
    for (const char* name : {"IntroCP", "IntroRZ", "IntroPark", "IntroPond", "IntroRoller", "AwayGoal", "HomeGoal",
                             "AwayPenalty", "HomePenalty", "StartPeriod", "EndPeriod", "Organ", "PostWhistle"})
        AddCategory(c, name, 1, false, period);
    return c;
}

std::vector<std::string> GameCrowdCartridgeNames()
{
    return {"sound\\lrgCrowd.jbc", "sound\\pndCrowd.jbc", "sound\\prkCrowd.jbc", "sound\\rolCrowd.jbc"};
}

std::vector<std::string> GoalSongAbbreviations()
{
    const League league = MakeLeague();
    std::vector<std::string> out;
    for (const tFETeam& team : league.teams) {
        if (team.id >= kLeagueLeagueTeams)
            continue;
        const std::string abbr(team.abbr, strnlen(team.abbr, sizeof team.abbr));
        if (!abbr.empty() && std::find(out.begin(), out.end(), abbr) == out.end())
            out.push_back(abbr);
    }
    return out;
}

Cartridge GameCrowdCartridge(const std::string& path)
{
    Cartridge c;
    c.sampleRate = kCrowdStreamRate;
    const std::vector<std::string> names = GameCrowdCartridgeNames();
    const size_t which = static_cast<size_t>(std::find(names.begin(), names.end(), path) - names.begin());
    if (which >= names.size())
        return c;
    float period = 30.0f + 40.0f * static_cast<float>(which);
    if (which != 0) {
        // An outdoor crowd: a bed, the two goal reactions and rally chants.
        AddCategory(c, "Ambience", 1, true, period, kCrowdBedBlocks);
        AddCategory(c, "GoalHome", 1, true, period);
        AddCategory(c, "GoalAway", 1, true, period);
        AddCategory(c, "Rally", 2, true, period);
        return c;
    }
    AddCategory(c, "Ambience", 1, true, period, kCrowdBedBlocks);
    // The goal songs: one per team, named after its abbreviation; the big
    // goal plays the same songs.
    CartridgeCategory songs{"GoalHome", {}};
    for (const std::string& abbr : GoalSongAbbreviations()) {
        const std::string tune = abbr + "_GoalSong";
        songs.tunes.push_back(static_cast<int>(c.tunes.size()));
        c.tunes.push_back({tune, {}, StreamTune(period, true, tune)});
        period += 1.5f;
    }
    c.categories.push_back(songs);
    AddCategory(c, "GoalAway", 1, true, period);
    AddCategory(c, "IntroHome", 1, true, period);
    AddCategory(c, "IntroAway", 1, true, period);
    AddCategory(c, "Rally", 1, true, period);
    AddCategory(c, "PeriodEnd", 5, true, period);
    c.categories.push_back({"GoalOtHome", songs.tunes});
    AddCategory(c, "MildAnger", 1, true, period);
    AddCategory(c, "Organ", 1, true, period);
    AddCategory(c, "HeckleHit", 2, true, period);
    AddCategory(c, "HeckleShoot", 1, true, period);
    AddCategory(c, "HeckleClearIt", 1, true, period);
    AddCategory(c, "HeckleGeneric", 1, true, period);
    return c;
}
