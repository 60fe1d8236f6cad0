// The video board of the test disc. The board hangs over centre ice: a box
// of four faces, each with a logo screen, a clip screen, the clock and score
// row and the hits and shots row; below it a smaller skirt repeating the
// digits on its four faces with a ribbon board under them. That makes the
// eight copies of the digit plates.
//
// Rink coordinates are metres, x across, y along the rink, z up.
#include "tools/mkdisc/JumbotronFiles.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Global/src/jumbotron/JumboTron.h"
#include "Global/src/jumbotron/JumboTronLoader.h"
#include "tools/mkdisc/ArchiveWriter.h"
#include "tools/mkdisc/ArenaScriptFiles.h"
#include "tools/mkdisc/ChunkWriter.h"
#include "tools/mkdisc/TextureSamples.h"

const char* const kJumbotronLogoSets[5] = {"rink", "school", "park", "pond", "roller"};

namespace {

constexpr int kFrameWidth = 64;
constexpr int kFrameHeight = 32;
constexpr uint32_t kOuterChunk = 0x80034A46u;
constexpr uint32_t kNameChunk = 0x00034A4Eu;
constexpr uint32_t kTextureChunk = 0x00034A54u;
// Names sit in 24 bytes, so that the texels after them start on a quadword.
constexpr size_t kNameBytes = 24;
constexpr uint32_t kOpaque = 0x80u;

uint32_t Rgb(int r, int g, int b)
{
    return uint32_t(r & 255) | uint32_t(g & 255) << 8 | uint32_t(b & 255) << 16 | kOpaque << 24;
}

void Put32(Bytes& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

Bytes Pixels(int width, int height, uint32_t (*paint)(int, int, const void*), const void* with)
{
    Bytes b;
    b.reserve(static_cast<size_t>(width * height * 4));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            Put32(b, paint(x, y, with));
    return b;
}

// ---- Clips ------------------------------------------------------------------

// The kind's colour: goals red, penalties orange, generic blue, texts
// green, the win gold, logos by their set.
uint32_t ClipBase(const std::string& clip)
{
    if (clip.compare(0, 4, "goal") == 0)
        return Rgb(0xC0, 0x18, 0x18);
    if (clip.compare(0, 7, "penalty") == 0)
        return Rgb(0xD0, 0x70, 0x10);
    if (clip.compare(0, 7, "generic") == 0)
        return Rgb(0x18, 0x40, 0xC0);
    if (clip.compare(0, 4, "text") == 0)
        return Rgb(0x18, 0xA0, 0x30);
    if (clip.compare(0, 3, "win") == 0)
        return Rgb(0xE0, 0xC0, 0x20);
    return Rgb(0x70, 0x20, 0xA0);
}

struct FramePaint {
    uint32_t base;
    uint32_t middle;
    int number;
    unsigned id;
};

// A frame: the clip's colour, a bright band that steps right with the
// frame's number, the clip's id in dots along the bottom, and a middle
// block whose colour tells the frames apart.
uint32_t FrameTexel(int x, int y, const void* with)
{
    const FramePaint& p = *static_cast<const FramePaint*>(with);
    if (x >= 24 && x < 40 && y >= 10 && y < 22)
        return p.middle;
    const int band = 8 * (p.number - 1);
    if (x >= band && x < band + 6 && y < 8)
        return Rgb(0xF8, 0xF8, 0xF8);
    if (y >= 26 && y < 30 && (x % 4) < 2 && x / 4 < 16 && ((p.id >> (x / 4)) & 1))
        return Rgb(0xF8, 0xF8, 0x60);
    return p.base;
}

unsigned NameHash(const std::string& s)
{
    unsigned h = 5381;
    for (char c : s)
        h = h * 33 + static_cast<unsigned char>(c);
    return h;
}

Bytes Frame(const std::string& clip, int number)
{
    char name[40];
    std::snprintf(name, sizeof name, "%s_%02d.TGA", clip.c_str(), number);
    Bytes nameData(kNameBytes, 0);
    std::memcpy(nameData.data(), name, std::strlen(name) < kNameBytes - 1 ? std::strlen(name) : kNameBytes - 1);
    const FramePaint paint{ClipBase(clip), JumbotronFrameColour(clip, number), number, NameHash(clip) & 0xFFFF};
    const DadiTextureData header = SampleTextureHeader(PSMCT32, kFrameWidth, kFrameHeight);
    Bytes tex(sizeof header);
    std::memcpy(tex.data(), &header, sizeof header);
    const Bytes texels = Pixels(kFrameWidth, kFrameHeight, FrameTexel, &paint);
    tex.insert(tex.end(), texels.begin(), texels.end());

    Bytes inner;
    Put32(inner, kNameChunk);
    Put32(inner, static_cast<uint32_t>(nameData.size()));
    inner.insert(inner.end(), nameData.begin(), nameData.end());
    Put32(inner, kTextureChunk);
    Put32(inner, static_cast<uint32_t>(tex.size()));
    inner.insert(inner.end(), tex.begin(), tex.end());
    // The frame fills its 8448 bytes; the rest of the outer chunk is padding.
    inner.resize(kJumboFrameBytes - 8, 0);
    Bytes frame;
    Put32(frame, kOuterChunk);
    Put32(frame, static_cast<uint32_t>(inner.size()));
    frame.insert(frame.end(), inner.begin(), inner.end());
    return frame;
}

// ---- Textures -----------------------------------------------------------------

// Seven segments: a top, b top right, c bottom right, d bottom, e bottom
// left, f top left, g middle.
constexpr uint8_t kSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};

uint32_t DigitTexel(int x, int y, const void* with)
{
    const int digit = *static_cast<const int*>(with);
    const uint8_t on = kSegments[digit];
    const bool across = x >= 4 && x < 12;
    const bool left = x >= 2 && x < 5, right = x >= 11 && x < 14;
    const bool upper = y >= 4 && y < 16, lower = y >= 16 && y < 28;
    bool lit = false;
    lit |= (on & 0x01) && across && y >= 2 && y < 5;
    lit |= (on & 0x02) && right && upper;
    lit |= (on & 0x04) && right && lower;
    lit |= (on & 0x08) && across && y >= 27 && y < 30;
    lit |= (on & 0x10) && left && lower;
    lit |= (on & 0x20) && left && upper;
    lit |= (on & 0x40) && across && y >= 15 && y < 18;
    return lit ? Rgb(0xF8, 0xB0, 0x20) : Rgb(0x08, 0x08, 0x08);
}

uint32_t BlackTexel(int, int, const void*) { return Rgb(0, 0, 0); }

// Four bands of a quarter each, one shown at a time.
uint32_t RibbonTexel(int x, int y, const void*)
{
    static const uint32_t kBand[4] = {Rgb(0xF8, 0xF8, 0xF8), Rgb(0xF8, 0xC0, 0x20), Rgb(0x40, 0xC0, 0xF8),
                                      Rgb(0xF0, 0x40, 0x40)};
    const int band = y / 16, row = y % 16;
    if (row < 3 || row >= 13)
        return Rgb(0x10, 0x10, 0x18);
    const bool letter = (x % 8) < 5 && ((x / 8 + band) % 3) != 0;
    return letter ? kBand[band] : Rgb(0x14, 0x14, 0x20);
}

// ---- Pieces -------------------------------------------------------------------

constexpr float kBoardZ = 12.5f;

SLDVector Point(float x, float y, float z, uint32_t w = 0)
{
    return SLDVector{x, y, z, w};
}

SLDVector Stq(float s, float t)
{
    SLDVector v;
    v.x = std::bit_cast<float>(SLDPackColourInto(s, 128));
    v.y = std::bit_cast<float>(SLDPackColourInto(t, 128));
    v.z = std::bit_cast<float>(SLDPackColourInto(1.0f, 128));
    v.w = kOpaque;
    return v;
}

// A flat rectangle on face `face` of a box at distance `d` from the centre:
// u across the face as its viewer sees it, z up; texture s across, t down,
// over [t0, t1].
SLDClusterDesc Quad(int material, int face, float d, float u0, float u1, float z0, float z1, float t0 = 0.0f,
                    float t1 = 1.0f)
{
    const float a = 1.5707964f * static_cast<float>(face);
    const float nx = std::cos(a), ny = std::sin(a);
    const float rx = -ny, ry = nx;
    auto at = [&](float u, float z, uint32_t flags) { return Point(d * nx + u * rx, d * ny + u * ry, z, flags); };
    SLDClusterDesc c;
    c.material = material;
    c.positions = {at(u0, z0, SLD_NO_DRAW), at(u0, z1, SLD_NO_DRAW), at(u1, z0, 0), at(u1, z1, 0)};
    c.stq = {Stq(0, t1), Stq(0, t0), Stq(1, t1), Stq(1, t0)};
    for (int i = 0; i < 4; ++i)
        c.normals.push_back(Point(nx, ny, 0));
    return c;
}

enum { kMatDigit, kMatBlack, kMatRibbon, kMatCount };

struct PlateSpot {
    int plate;
    float u;   // left edge, in plate widths from the face's centre
    int row;   // 0 clock and score, 1 hits, shots and period
};

// Where each plate sits on a face.
const PlateSpot kSpots[] = {
    {tJumboTron::HOME_SCORE_TENS, -9.0f, 0},    {tJumboTron::HOME_SCORE_UNITS, -8.0f, 0},
    {tJumboTron::MINUTE_TENS, -2.5f, 0},        {tJumboTron::MINUTE_UNITS, -1.5f, 0},
    {tJumboTron::SECOND_TENS, 0.5f, 0},         {tJumboTron::SECOND_UNITS, 1.5f, 0},
    {tJumboTron::AWAY_SCORE_TENS, 7.0f, 0},     {tJumboTron::AWAY_SCORE_UNITS, 8.0f, 0},
    {tJumboTron::HOME_HITS_HUNDREDS, -9.0f, 1}, {tJumboTron::HOME_HITS_TENS, -8.0f, 1},
    {tJumboTron::HOME_HITS_UNITS, -7.0f, 1},    {tJumboTron::HOME_SHOTS_HUNDREDS, -5.0f, 1},
    {tJumboTron::HOME_SHOTS_TENS, -4.0f, 1},    {tJumboTron::HOME_SHOTS_UNITS, -3.0f, 1},
    {tJumboTron::PERIOD, -0.5f, 1},             {tJumboTron::AWAY_SHOTS_HUNDREDS, 2.0f, 1},
    {tJumboTron::AWAY_SHOTS_TENS, 3.0f, 1},     {tJumboTron::AWAY_SHOTS_UNITS, 4.0f, 1},
    {tJumboTron::AWAY_HITS_HUNDREDS, 6.0f, 1},  {tJumboTron::AWAY_HITS_TENS, 7.0f, 1},
    {tJumboTron::AWAY_HITS_UNITS, 8.0f, 1},
};
static_assert(sizeof kSpots / sizeof kSpots[0] == tJumboTron::kPlates, "every plate has its spot");

struct BoxShape {
    float d;        // distance of the faces from the centre
    float halfWidth;
    float top, bottom;
    float plate;    // plate width; plates are 1.5 times as tall
    float rowTop;   // top of the clock row
};
// The main box and the skirt below it.
const BoxShape kMain = {3.0f, 3.0f, kBoardZ + 1.7f, kBoardZ - 1.5f, 0.3f, kBoardZ + 0.05f};
const BoxShape kSkirt = {2.1f, 2.1f, kBoardZ - 1.5f, kBoardZ - 3.3f, 0.21f, kBoardZ - 1.65f};

std::string PieceName(const char* base, int n)
{
    char name[40];
    std::snprintf(name, sizeof name, "%s_%02d", base, n);
    return name;
}

}  // namespace

std::vector<JumbotronClip> JumbotronClips()
{
    std::vector<JumbotronClip> clips;
    int i = 0;
    for (const JTAnimDesc& d : animDesc) {
        // Two or three frames, never stored in their display order.
        clips.push_back({d.animName, (i++ % 2 == 0) ? std::vector<int>{2, 3, 1} : std::vector<int>{2, 1}});
    }
    for (const char* set : kJumbotronLogoSets)
        clips.push_back({std::string("logo_") + set, {3, 1, 2}});
    return clips;
}

uint32_t JumbotronFrameColour(const std::string& clip, int number)
{
    const unsigned h = NameHash(clip);
    return Rgb(static_cast<int>(40 + (h & 0x7F) + 20 * number), static_cast<int>(40 + ((h >> 7) & 0x7F)),
               static_cast<int>(200 - 40 * number));
}

Bytes JumbotronClipItem(const JumbotronClip& clip)
{
    Bytes item;
    for (int number : clip.storedOrder) {
        const Bytes f = Frame(clip.name, number);
        item.insert(item.end(), f.begin(), f.end());
    }
    return item;
}

Bytes JumbotronAnimationArchive()
{
    // Items start on a 64-byte boundary, as the board's buffers do.
    ArchiveWriter archive(64);
    for (const JumbotronClip& clip : JumbotronClips())
        archive.Add(clip.name, JumbotronClipItem(clip), ArchiveWriter::STORED);
    return archive.Write();
}

void WriteJumbotronTextures(ChunkWriter& w)
{
    static const char* const kNames[10] = {"zero", "one", "two", "three", "four",
                                           "five", "six", "seven", "eight", "nine"};
    for (int digit = 0; digit < 10; ++digit)
        WritePS2Texture(w, kNames[digit], SampleTextureHeader(PSMCT32, 16, 32), Pixels(16, 32, DigitTexel, &digit));
    WritePS2Texture(w, "black_fill", SampleTextureHeader(PSMCT32, 8, 8), Pixels(8, 8, BlackTexel, nullptr));
    WritePS2Texture(w, "jumbo_ribbon", SampleTextureHeader(PSMCT32, 32, 64), Pixels(32, 64, RibbonTexel, nullptr));
}

void AddJumbotronBoard(SLDBlockDesc& block)
{
    const int first = static_cast<int>(block.textures.size());
    block.textures.push_back("zero");
    block.textures.push_back("black_fill");
    block.textures.push_back("jumbo_ribbon");
    static_assert(kMatCount == 3, "three board materials");
    const int digit = first + kMatDigit, black = first + kMatBlack, ribbon = first + kMatRibbon;

    // The body: a dark backing behind every face of both boxes.
    SLDObjectDesc body;
    body.name = "jumbo_body";
    for (const BoxShape* box : {&kMain, &kSkirt})
        for (int face = 0; face < 4; ++face)
            body.clusters.push_back(
                Quad(black, face, box->d - 0.02f, -box->halfWidth, box->halfWidth, box->bottom, box->top));
    block.objects.push_back(body);

    for (int copy = 0; copy < tJumboTron::kCopies; ++copy) {
        const BoxShape& box = copy < 4 ? kMain : kSkirt;
        const int face = copy % 4;
        for (const PlateSpot& spot : kSpots) {
            const float u0 = spot.u * box.plate;
            const float top = box.rowTop - static_cast<float>(spot.row) * 1.9f * box.plate;
            SLDObjectDesc o;
            o.name = PieceName(tJumboTron::kPlateNames[spot.plate], copy + 1);
            o.clusters.push_back(Quad(digit, face, box.d, u0, u0 + 0.9f * box.plate, top - 1.5f * box.plate, top));
            block.objects.push_back(o);
        }
    }
    // Screens 1-4 show the logo, 5-8 the clips: one of each on every face.
    for (int screen = 0; screen < tJumboTron::kScreens; ++screen) {
        const int face = screen % 4;
        const bool logo = screen < 4;
        SLDObjectDesc o;
        o.name = "anim_jumbologo_0" + std::to_string(screen + 1);
        o.clusters.push_back(Quad(black, face, kMain.d, logo ? -2.9f : 0.1f, logo ? -0.1f : 2.9f, kBoardZ + 0.25f,
                                  kBoardZ + 1.6f));
        block.objects.push_back(o);
    }
    // A ribbon under the skirt's digits on every face, showing a quarter of
    // its texture at a time.
    for (int face = 0; face < 4; ++face) {
        SLDObjectDesc o;
        o.name = PieceName("anim_vscroll", face + 1);
        o.clusters.push_back(
            Quad(ribbon, face, kSkirt.d, -2.0f, 2.0f, kSkirt.bottom + 0.1f, kSkirt.bottom + 0.5f, 0.0f, 0.25f));
        block.objects.push_back(o);
    }
}

std::vector<std::string> JumbotronPieceNames()
{
    SLDBlockDesc block;
    AddJumbotronBoard(block);
    std::vector<std::string> names;
    for (const SLDObjectDesc& o : block.objects)
        names.push_back(o.name);
    return names;
}

std::string JumbotronScriptText()
{
    std::string text;
    for (const std::string& name : JumbotronPieceNames())
        text += "\t\t" + name + "\n\t\t\t0\tsetvisible 1\n";
    return text;
}

std::string WithJumbotronPieces(const std::string& script)
{
    static const std::string kMarker = "\t\t# the video board's pieces\n";
    const size_t at = script.find(kMarker);
    if (at == std::string::npos)
        return script;
    return script.substr(0, at) + JumbotronScriptText() + script.substr(at + kMarker.size());
}

void AddJumbotronFiles(DiscBuilder& disc)
{
    disc.Add(kJumboAnimationFile, JumbotronAnimationArchive());
}
