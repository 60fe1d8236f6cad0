// The spectator is a flat seated figure facing its local +x (the rink):
// head, torso, thighs and shins as quads, and at high detail two arms of
// their own strip. Positions are in units of 0.02 m, feet on the seat row
// at z = 0. Every animation moves the same points: idles sway, boos lean
// forward, cheers raise the arms and the "u_" animations stand up.
#include "tools/mkdisc/CrowdFiles.h"

#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Global/src/ai/CrowdManager.h"
#include "psx2/src/stadium/CrowdModel.h"
#include "psx2/src/stadium/CrowdSeat.h"
#include "tools/mkdisc/ChunkWriter.h"
#include "tools/mkdisc/JerseyFiles.h"
#include "tools/mkdisc/League.h"
#include "tools/mkdisc/StadiumFiles.h"
#include "tools/mkdisc/TextureSamples.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr unsigned kHighPositions = 20;
constexpr unsigned kMediumPositions = 12;

using Point = std::array<int, 3>;
using Pose = std::array<Point, kHighPositions>;

enum : int {
    SHOULDER_R, SHOULDER_L, HIP_R, HIP_L, HEAD_BR, HEAD_BL, HEAD_TR, HEAD_TL, KNEE_R, KNEE_L, FOOT_R, FOOT_L,
    ARM_R_OUT, ARM_R_IN, HAND_R_OUT, HAND_R_IN, ARM_L_OUT, ARM_L_IN, HAND_L_OUT, HAND_L_IN,
};

int Round(float f) { return static_cast<int>(std::lround(f)); }

// The pose of `anim` at frame f of `frames`.
Pose PoseOf(unsigned anim, unsigned f, unsigned frames)
{
    const std::string name = ReturnAnimName(anim);
    const float phase = 2.0f * kPi * static_cast<float>(f) / static_cast<float>(frames);
    const float wave = std::sin(phase);
    // How far up the figure stands: 0 seated, 1 standing.
    float up = name[0] == 'u' ? 1.0f : 0.0f;
    if (name == "_sitstd")
        up = static_cast<float>(f) / static_cast<float>(frames - 1);
    if (name == "_stdsit")
        up = 1.0f - static_cast<float>(f) / static_cast<float>(frames - 1);
    const bool cheer = name.find("chr") != std::string::npos || name.find("towel") != std::string::npos ||
                       name.find("sign") != std::string::npos || name.find("ovb") != std::string::npos;
    const bool boo = name.find("boo") != std::string::npos || name.find("scls") != std::string::npos;
    const float hip = 25.0f + 20.0f * up;
    const float shoulder = hip + 30.0f;
    const float lean = boo ? 3.0f + 2.0f * wave : 0.0f;
    const float sway = cheer ? 0.0f : 1.2f * wave;
    Pose p{};
    p[SHOULDER_R] = {Round(lean), Round(-11 + sway), Round(shoulder)};
    p[SHOULDER_L] = {Round(lean), Round(11 + sway), Round(shoulder)};
    p[HIP_R] = {0, -9, Round(hip)};
    p[HIP_L] = {0, 9, Round(hip)};
    const float headX = 1.0f + 1.3f * lean, headY = 2.0f * sway, headZ = shoulder + 1.0f;
    p[HEAD_BR] = {Round(headX), Round(headY - 5), Round(headZ)};
    p[HEAD_BL] = {Round(headX), Round(headY + 5), Round(headZ)};
    p[HEAD_TR] = {Round(headX), Round(headY - 5), Round(headZ + 13)};
    p[HEAD_TL] = {Round(headX), Round(headY + 5), Round(headZ + 13)};
    // Seated the thighs lie forward; standing they hang under the hips.
    const float kneeX = 22.0f - 18.0f * up, kneeZ = 25.0f;
    p[KNEE_R] = {Round(kneeX), -9, Round(kneeZ)};
    p[KNEE_L] = {Round(kneeX), 9, Round(kneeZ)};
    p[FOOT_R] = {Round(24.0f - 21.0f * up), -9, 0};
    p[FOOT_L] = {Round(24.0f - 21.0f * up), 9, 0};
    // Hands on the lap, or raised and waving.
    const float handX = cheer ? 4.0f : 10.0f + lean;
    const float handY = cheer ? 17.0f + 3.0f * wave : 8.0f;
    const float handZ = cheer ? shoulder + 24.0f + 3.0f * wave : hip + 2.0f;
    for (int side = 0; side < 2; ++side) {
        const int s = side == 0 ? -1 : 1;
        const int base = side == 0 ? ARM_R_OUT : ARM_L_OUT;
        p[base] = {Round(lean), Round(s * 13 + sway), Round(shoulder - 1)};
        p[base + 1] = {Round(lean), Round(s * 9 + sway), Round(shoulder - 3)};
        p[base + 2] = {Round(handX), Round(s * (handY + 2.0f)), Round(handZ)};
        p[base + 3] = {Round(handX), Round(s * (handY - 2.0f)), Round(handZ)};
    }
    return p;
}

struct ModelVertex {
    int position;
    float s, t;
    uint8_t shade;
    bool restart;
};

// A quad as a sub-strip: bottom left, top left, bottom right, top right.
void Quad(std::vector<ModelVertex>& strip, int bl, int tl, int br, int tr, float s0, float s1, float tTop,
          float tBottom, uint8_t shade)
{
    strip.push_back({bl, s0, tBottom, shade, true});
    strip.push_back({tl, s0, tTop, shade, true});
    strip.push_back({br, s1, tBottom, shade, false});
    strip.push_back({tr, s1, tTop, shade, false});
}

std::vector<std::vector<ModelVertex>> Strips(bool high)
{
    std::vector<ModelVertex> body;
    Quad(body, HEAD_BR, HEAD_TR, HEAD_BL, HEAD_TL, 0.25f, 0.75f, 0.0f, 0.25f, 128);
    Quad(body, HIP_R, SHOULDER_R, HIP_L, SHOULDER_L, 0.0f, 1.0f, 0.25f, 0.69f, 128);
    Quad(body, KNEE_R, HIP_R, KNEE_L, HIP_L, 0.1f, 0.9f, 0.70f, 0.85f, 112);
    Quad(body, FOOT_R, KNEE_R, FOOT_L, KNEE_L, 0.1f, 0.9f, 0.85f, 1.0f, 88);
    std::vector<std::vector<ModelVertex>> strips = {body};
    if (high) {
        std::vector<ModelVertex> arms;
        Quad(arms, HAND_R_OUT, ARM_R_OUT, HAND_R_IN, ARM_R_IN, 0.0f, 0.2f, 0.3f, 0.6f, 120);
        Quad(arms, HAND_L_IN, ARM_L_IN, HAND_L_OUT, ARM_L_OUT, 0.8f, 1.0f, 0.3f, 0.6f, 120);
        strips.push_back(arms);
    }
    return strips;
}

uint32_t Rgb(uint32_t bgr) { return (bgr & 0xFFFFFFu) | 0x80000000u; }

uint32_t Rgb(int r, int g, int b) { return Rgb(uint32_t(r & 255) | uint32_t(g & 255) << 8 | uint32_t(b & 255) << 16); }

// A spectator texture: hair and face, the shirt (with a stripe across it
// when `stripe` differs from the shirt), trousers.
Bytes SpectatorPixels(uint32_t hair, uint32_t skin, uint32_t shirt, uint32_t stripe, uint32_t trousers)
{
    Bytes b(32 * 32 * 4);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            uint32_t c = trousers;
            if (y < 3 || (y < 5 && (x < 10 || x > 21)))
                c = hair;
            else if (y < 8)
                c = (y == 5 && (x == 13 || x == 18)) ? Rgb(0x20, 0x20, 0x20) : skin;
            else if (y < 22)
                c = (y >= 13 && y < 16) ? stripe : shirt;
            for (int i = 0; i < 4; ++i)
                b[static_cast<size_t>(4 * (y * 32 + x) + i)] = static_cast<uint8_t>(c >> (8 * i));
        }
    return b;
}

Bytes TextureFile(const std::string& name, const Bytes& pixels)
{
    ChunkWriter w;
    WritePS2Texture(w, name, SampleTextureHeader(PSMCT32, 32, 32), pixels);
    return w.Finish();
}

// The model table of a crowd file: two animation sets, the seated crowd
// of the lower ring and that of the upper ring, each naming its spectator
// model and five of the generic textures, and six empty entries.
Bytes ModelTable(uint32_t lower, uint32_t upper)
{
    Bytes table;
    for (int entry = 0; entry < 8; ++entry) {
        const bool valid = entry < 2;
        const uint32_t people = entry == 0 ? lower : upper;
        PutU32(table, valid ? 1u : 0u);
        for (int t = 0; t < 5; ++t) {
            const std::string name = valid ? "fan" + std::to_string(5 * entry + t + 1) : "";
            PutBytes(table, name.c_str(), name.size() + 1);
        }
        const std::string model = valid ? (entry == 0 ? "crowd" : "crowd_up") : "";
        PutBytes(table, model.c_str(), model.size() + 1);
        PutAlign(table, 4);
        PutU32(table, valid ? people : 0u);
        PutU32(table, valid ? 1u : 0u);
        PutU32(table, valid ? people : 0u);
    }
    return table;
}

// The aisles the file offers: a path down each end's stairs (key count,
// time, first key); nothing walks them.
Bytes CrowdPaths()
{
    Bytes paths;
    for (uint32_t p = 0; p < 2; ++p) {
        PutU32(paths, 2u);
        PutU32(paths, 0u);
        PutU32(paths, 0u);
    }
    return paths;
}

} // namespace

unsigned CrowdModelFrames(unsigned anim) { return 8 + (anim % 3) * 4; }

unsigned CrowdModelPositions(bool high) { return high ? kHighPositions : kMediumPositions; }

Bytes CrowdModelFile(bool high, unsigned anim)
{
    StripFileWriter file;
    std::vector<uint32_t> indices;
    for (const std::vector<ModelVertex>& strip : Strips(high)) {
        std::vector<StripVertex> vertices;
        for (const ModelVertex& m : strip) {
            StripVertex v;
            v.s = m.s;
            v.t = m.t;
            v.x = v.y = v.z = 0.0f;    // positions come from the frames
            v.r = v.g = v.b = m.shade;
            v.restart = m.restart;
            vertices.push_back(v);
            indices.push_back(static_cast<uint32_t>(m.position));
        }
        file.Strip("crowd", 0, vertices);
    }
    Bytes b = file.Finish();
    // The strip file ends with its flare count; a model has no flare block.
    b.resize(b.size() - 4);
    const unsigned P = CrowdModelPositions(high);
    const unsigned F = CrowdModelFrames(anim);
    tCrowdAnimHeader header = {F, static_cast<uint32_t>(indices.size()), {0, 0}, P};
    PutBytes(b, &header, sizeof header);
    for (uint32_t i : indices)
        PutU32(b, i);
    for (unsigned f = 0; f < F; ++f) {
        const Pose pose = PoseOf(anim, f, F);
        for (unsigned i = 0; i < P; ++i)
            for (int c = 0; c < 3; ++c)
                b.push_back(static_cast<uint8_t>(static_cast<int8_t>(pose[i][c])));
    }
    return b;
}

Bytes CrowdPlacementFile(const std::string& arena)
{
    const std::vector<StandsSeat> seats = StandsSeats(arena, kCrowdSeatSpacing, kCrowdRowStep);
    if (seats.empty())
        return {};
    CrowdDesc crowd;
    crowd.numHelpers = 1;
    crowd.numPaths = 2;
    crowd.paths = CrowdPaths();
    uint32_t upper = 0;
    for (const StandsSeat& s : seats) {
        crowd.people.push_back({s.x * 1000.0f, s.y * 1000.0f, s.z * 1000.0f, s.facing, 1, -1});
        upper += s.z * 1000.0f > CROWD_UPPER_RING_MM;
    }
    crowd.modelTable = ModelTable(static_cast<uint32_t>(seats.size()) - upper, upper);
    ChunkWriter w;
    WriteCrowdSeats(w, crowd);
    return w.Finish();
}

Bytes CrowdTextureFile(const std::string& name)
{
    static const uint32_t kShirts[CROWD_GENERIC_TEXTURES] = {
        0x2020C0, 0xC04020, 0x20A040, 0x20C0E0, 0x802080, 0xE0E0E0, 0x303030, 0x2070E0, 0x60A0A0, 0x4060C0, 0x80C040,
        0xA06020, 0x2040A0, 0xC0C040, 0x6020A0, 0xD0A080, 0x205060, 0x5080E0, 0x306020, 0x9090B0, 0xC02060, 0x4040E0};
    static const uint32_t kHair[4] = {0x102030, 0x204060, 0x60B0D0, 0x202020};
    static const uint32_t kSkin[3] = {0x6090D0, 0x5080B0, 0x305070};
    int n = 0;
    if (std::sscanf(name.c_str(), "fan%d", &n) == 1 && n >= 1 && n <= CROWD_GENERIC_TEXTURES) {
        const uint32_t shirt = kShirts[n - 1];
        return TextureFile(name, SpectatorPixels(Rgb(kHair[n % 4]), Rgb(kSkin[n % 3]), Rgb(shirt), Rgb(shirt),
                                                 Rgb(n % 2 ? 0x403020 : 0x604830)));
    }
    return {};
}

void AddCrowdFiles(DiscBuilder& disc)
{
    for (unsigned anim = 0; anim < NUM_CROWD_ANIMS; ++anim)
        for (bool high : {true, false})
            disc.Add(std::string("models/") + (high ? "h" : "l") + ReturnAnimName(anim) + ".bin",
                     CrowdModelFile(high, anim));
    for (const char* arena : kArenaFileNames) {
        Bytes crd = CrowdPlacementFile(arena);
        if (!crd.empty())
            disc.Add(std::string("stadii/crd_file/") + arena + ".crd", std::move(crd));
    }
    for (int n = 1; n <= CROWD_GENERIC_TEXTURES; ++n) {
        const std::string name = "fan" + std::to_string(n);
        disc.Add("stadii/fantex/fan_main/" + name + ".ps2", CrowdTextureFile(name));
    }
    // The fan jerseys of the teams that have them: the home jersey in the
    // team's colour with a stripe of its second, the away one white.
    const League league = MakeLeague();
    for (const tFETeam& team : league.teams) {
        if (team.id >= 31)
            continue;
        std::string abbr(team.abbr, strnlen(team.abbr, sizeof team.abbr));
        for (char& c : abbr)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const JerseyColours colours = TeamJerseyColours(team.id);
        const uint32_t skin = Rgb(0x6090D0), hair = Rgb(0x204060), trousers = Rgb(0x403020);
        disc.Add("stadii/fantex/" + abbr + "_h.ps2",
                 TextureFile(abbr + "_h", SpectatorPixels(hair, skin, Rgb(colours.primary), Rgb(colours.secondary), trousers)));
        disc.Add("stadii/fantex/" + abbr + "_a.ps2",
                 TextureFile(abbr + "_a", SpectatorPixels(hair, skin, Rgb(0xF0F0F0), Rgb(colours.primary), trousers)));
    }
}
