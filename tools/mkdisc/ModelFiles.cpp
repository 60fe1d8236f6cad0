// The rigid models of a match, built from simple shapes of revolution and
// tubes: the puck (and the ball of the street arena), the two trophies, the
// water bottle, the hockey school's pointer arrow and the goal frame. Clusters are stored in
// ascending material order, as the game pairs texture names with clusters.
#include "tools/mkdisc/ModelFiles.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "tools/mkdisc/ChunkWriter.h"
#include "tools/mkdisc/TextureSamples.h"

namespace {

// Builds the match's rigid props as model files, together with the textures they name. A model
// starts as a profile or a path, which LatheCluster or TubeCluster turns into triangle strips;
// WriteSLDBlock then lays the clusters and the texture names out as bytes. Models and textures
// meet only through the names: the ones listed in a model file must be the ones that
// WriteNetTextures and WriteModelTextures use. AddModelFiles puts just the models on the disc, and
// the textures go to whichever ChunkWriter the caller passes.
constexpr float kPi = 3.14159265f;
// On the PlayStation 2 an alpha of 0x80, not 0xFF, stands for fully opaque.
constexpr uint32_t OPAQUE = 0x80u << 24;

// The early return keeps memcpy away from the null pointer that an empty vector may hand over. The
// source must not lie inside b, since resize may move the buffer.
void Append(Bytes& b, const void* p, size_t n)
{
    if (n == 0)
        return;
    const size_t at = b.size();
    b.resize(at + n);
    std::memcpy(b.data() + at, p, n);
}

// Copies the record's memory image as it stands, so the type's exact width and layout become the
// file format. A count must be made a uint32_t before it comes here; a size_t could write 8 bytes.
template <typename T> void AppendRecord(Bytes& b, const T& record) { Append(b, &record, sizeof record); }

// The field has a fixed width, and longer names are cut to leave a closing zero. Two names that
// differ only past that point would become the same.
void AppendName(Bytes& b, const std::string& name)
{
    char field[SLD_NAME_BYTES] = {};
    std::memcpy(field, name.data(), name.size() < SLD_NAME_BYTES - 1 ? name.size() : SLD_NAME_BYTES - 1);
    Append(b, field, sizeof field);
}

SLDVector Vector(float x, float y, float z, uint32_t w) { return SLDVector{x, y, z, w}; }

// Red sits in the lowest byte and alpha in the highest: Rgb(0xF0, 0x50, 0x40) gives 0x804050F0.
// Values are masked, not clamped, so 256 would turn into 0; callers keep their sums within 0 to
// 255.
uint32_t Rgb(int r, int g, int b, uint32_t alpha = OPAQUE)
{
    return uint32_t(r & 255) | uint32_t(g & 255) << 8 | uint32_t(b & 255) << 16 | alpha;
}

// Writes the low byte first whatever the host's byte order. The four bytes must already exist in
// b.
void PutWord(Bytes& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Swaps bits 3 and 4 of the index, the order in which the PlayStation 2 keeps a 256-colour
// palette: 8 goes to 16 and 16 to 8, while 0 to 7 stay where they are.
int PaletteSlot(int index) { return (index & 0xE7) | ((index & 8) << 1) | ((index & 16) >> 1); }

Bytes SingleObjectFile(const char* name, std::vector<SLDClusterDesc> clusters, std::vector<std::string> textures)
{
    SLDBlockDesc block;
    block.objects.push_back({name, std::move(clusters)});
    block.textures = std::move(textures);
    return WriteSLDBlock(block);
}

// A 32 x 32 true-colour texture from a function of the texel.
template <typename F> Bytes TrueColour(F colourAt)
{
    Bytes b(32 * 32 * 4);
    // Rows follow one another without padding, so texel x = 2, y = 1 starts at byte 136.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            PutWord(b, 4 * (y * 32 + x), colourAt(x, y));
    return b;
}

// The props are drawn to their sizes in inches and stored in metres, the
// world's unit: a 3-inch puck is 7.6 cm across in a 61 m rink.
std::vector<LatheProfilePoint> Inches(std::vector<LatheProfilePoint> profile)
{
    constexpr float kMetresPerInch = 0.0254f;
    for (LatheProfilePoint& p : profile) {
        p.r *= kMetresPerInch;
        p.z *= kMetresPerInch;
    }
    return profile;
}

} // namespace

// Writes the header, then each object with its clusters, then the texture count and names. The
// total size is only known at the end, so the header goes out with 0 in that place and is patched
// afterwards.
Bytes WriteSLDBlock(const SLDBlockDesc& block)
{
    Bytes b;
    AppendRecord(b, SLDBlockHeader{SLD_MAGIC, 0, static_cast<uint32_t>(block.objects.size())});
    for (const SLDObjectDesc& object : block.objects) {
        AppendName(b, object.name);
        const uint32_t clusters = static_cast<uint32_t>(object.clusters.size());
        AppendRecord(b, clusters);
        for (const SLDClusterDesc& c : object.clusters) {
            // This is the only vertex count in the cluster. The stq and normal lists must be as
            // long as the positions, or everything after them would be read from the wrong place.
            AppendRecord(b, SLDClusterHeader{c.material, static_cast<uint32_t>(c.positions.size())});
            Append(b, c.positions.data(), c.positions.size() * sizeof(SLDVector));
            Append(b, c.stq.data(), c.stq.size() * sizeof(SLDVector));
            Append(b, c.normals.data(), c.normals.size() * sizeof(SLDVector));
        }
    }
    AppendRecord(b, static_cast<uint32_t>(block.textures.size()));
    for (const std::string& name : block.textures)
        AppendName(b, name);
    // Taken after the last append, so it covers the whole file, header included. It goes to byte
    // 4, right behind the magic number.
    const uint32_t size = static_cast<uint32_t>(b.size());
    std::memcpy(b.data() + 4, &size, 4);
    return b;
}

// Turns the profile round the z axis, one strip per band between neighbouring points, with 2 *
// (segments + 1) vertices each; the puck's 3 bands of 16 segments make 102. The profile has to run
// up the outside and back down the inside, because its direction decides which way the normals
// face. Fewer than two points give an empty cluster, and segments must be at least 1.
SLDClusterDesc LatheCluster(int material, const std::vector<LatheProfilePoint>& profile, int segments, uint8_t red,
                            uint8_t green, uint8_t blue)
{
    SLDClusterDesc c;
    c.material = material;
    const int bands = static_cast<int>(profile.size()) - 1;
    for (int band = 0; band < bands; ++band) {
        // The normal is the band's direction turned by a right angle. On the puck's wall, from
        // (1.5, 0) to (1.5, 1), it points straight out; on its bottom, from (0, 0) to (1.5, 0),
        // straight down.
        const LatheProfilePoint& a = profile[band];
        const LatheProfilePoint& b = profile[band + 1];
        // The band's outward normal in the (radius, z) plane.
        float nr = b.z - a.z, nz = -(b.r - a.r);
        const float length = std::sqrt(nr * nr + nz * nz);
        // Two equal points in a row have no direction; their normal stays zero instead of being
        // divided by zero.
        if (length > 0.0f) {
            nr /= length;
            nz /= length;
        }
        // The last column lies on the first again but with s = 1, so the texture runs to its edge
        // rather than back across the final segment.
        for (int column = 0; column <= segments; ++column) {
            const float angle = 2.0f * kPi * static_cast<float>(column) / static_cast<float>(segments);
            const float ca = std::cos(angle), sa = std::sin(angle);
            const float s = static_cast<float>(column) / static_cast<float>(segments);
            for (int side = 0; side < 2; ++side) {
                const LatheProfilePoint& p = side ? b : a;
                // The texture height goes by point number, not by distance: the puck's four points
                // get 0, 1/3, 2/3 and 1, however long the bands are.
                const float t = static_cast<float>(band + side) / static_cast<float>(bands);
                // The first two vertices of each band start a new strip.
                const uint32_t flags = column == 0 ? SLD_NO_DRAW : 0;
                c.positions.push_back(Vector(p.r * ca, p.r * sa, p.z, flags));
                SLDVector stq;
                // The packed value is a bit pattern, so it is copied with bit_cast; an ordinary
                // conversion to float would change the bits.
                stq.x = std::bit_cast<float>(SLDPackColourInto(s, red));
                stq.y = std::bit_cast<float>(SLDPackColourInto(t, green));
                stq.z = std::bit_cast<float>(SLDPackColourInto(1.0f, blue));
                stq.w = 0x80;
                c.stq.push_back(stq);
                // Neighbouring bands don't share normals, so the shading is smooth round the axis
                // but breaks sharply at each profile point.
                c.normals.push_back(Vector(nr * ca, nr * sa, nz, 0));
            }
        }
    }
    return c;
}

// Makes each stretch between two points a separate open cylinder. Nothing caps the ends or fills
// the joints, and the last point is not joined to the first. The three stretches of the goal
// frame, with 10 sides, give 3 * 11 * 2 = 66 vertices.
SLDClusterDesc TubeCluster(int material, const std::vector<SLDVector>& points, float radius, int sides)
{
    SLDClusterDesc c;
    c.material = material;
    // Written as i + 1 < size, because size - 1 would wrap round for an empty list.
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const SLDVector& a = points[i];
        const SLDVector& b = points[i + 1];
        float d[3] = {b.x - a.x, b.y - a.y, b.z - a.z};
        const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        // Coincident points have no direction to build a tube on, so the stretch is left out.
        if (length <= 0.0f)
            continue;
        for (float& v : d)
            v /= length;
        // Two directions across the segment: u level where the segment
        // allows it, v = d x u.
        float u[3] = {-d[1], d[0], 0.0f};
        float ul = std::sqrt(u[0] * u[0] + u[1] * u[1]);
        // A vertical stretch has no level part to turn, which would mean dividing by almost
        // nothing. The x axis is taken instead: for a goal post going up, u is (1, 0, 0) and v is
        // (0, 1, 0).
        if (ul < 1e-4f) {
            u[0] = 1.0f, u[1] = 0.0f;
            ul = 1.0f;
        }
        u[0] /= ul, u[1] /= ul;
        const float v[3] = {d[1] * u[2] - d[2] * u[1], d[2] * u[0] - d[0] * u[2], d[0] * u[1] - d[1] * u[0]};
        for (int column = 0; column <= sides; ++column) {
            const float angle = 2.0f * kPi * static_cast<float>(column) / static_cast<float>(sides);
            const float ca = std::cos(angle), sa = std::sin(angle);
            // u and v are unit vectors at right angles, so n has length 1 and serves both as the
            // offset direction and as the normal.
            const float n[3] = {u[0] * ca + v[0] * sa, u[1] * ca + v[1] * sa, u[2] * ca + v[2] * sa};
            const float s = static_cast<float>(column) / static_cast<float>(sides);
            for (int end = 0; end < 2; ++end) {
                const SLDVector& p = end ? b : a;
                // The first two vertices of each segment start a new strip.
                const uint32_t flags = column == 0 ? SLD_NO_DRAW : 0;
                c.positions.push_back(Vector(p.x + radius * n[0], p.y + radius * n[1], p.z + radius * n[2], flags));
                SLDVector stq;
                stq.x = std::bit_cast<float>(SLDPackColourInto(s, 128));
                // Here the texture runs once along every stretch, whatever its length, where
                // LatheCluster spreads it over the whole profile.
                stq.y = std::bit_cast<float>(SLDPackColourInto(static_cast<float>(end), 128));
                stq.z = std::bit_cast<float>(SLDPackColourInto(1.0f, 128));
                stq.w = 0x80;
                c.stq.push_back(stq);
                c.normals.push_back(Vector(n[0], n[1], n[2], 0));
            }
        }
    }
    return c;
}

Bytes PuckModelFile()
{
    // 3 inches across, 1 inch thick, resting on the ice.
    const std::vector<LatheProfilePoint> profile = {{0.0f, 0.0f}, {1.5f, 0.0f}, {1.5f, 1.0f}, {0.0f, 1.0f}};
    // The profile starts and ends on the axis, which closes the puck with a bottom and a top.
    return SingleObjectFile("puck", {LatheCluster(0, Inches(profile), 16, 128, 128, 128)}, {"puck"});
}

Bytes BallModelFile()
{
    std::vector<LatheProfilePoint> profile;
    const int rings = 8;
    // Walks a half circle from the bottom pole to the top. The centre lies one radius up, so the
    // ball rests on z = 0: ring 0 is at height 0, ring 4 at 1.4 with the full radius, ring 8 at
    // 2.8.
    for (int i = 0; i <= rings; ++i) {
        const float a = kPi * static_cast<float>(i) / static_cast<float>(rings);
        profile.push_back({1.4f * std::sin(a), 1.4f - 1.4f * std::cos(a)});
    }
    // The sine of a rounded pi is not exactly 0, so the poles are set on the axis by hand.
    profile.front().r = profile.back().r = 0.0f;
    return SingleObjectFile("ball", {LatheCluster(0, Inches(profile), 16, 128, 128, 128)}, {"ball"});
}

Bytes MakerCupModelFile()
{
    // A wide bowl on a short stem; the base has its own dark texture.
    const std::vector<LatheProfilePoint> bowl = {{1.5f, 12.0f}, {7.0f, 14.0f}, {9.0f, 20.0f}, {9.5f, 26.0f},
                                                 {8.5f, 26.0f}, {0.0f, 16.0f}};
    const std::vector<LatheProfilePoint> base = {{0.0f, 0.0f}, {6.0f, 0.0f}, {6.0f, 3.0f}, {1.5f, 5.0f},
                                                 {1.5f, 12.0f}};
    // The bowl's first point and the base's last are both (1.5, 12), so the two clusters meet
    // without a gap. Cluster 0 pairs with the first texture name and cluster 1 with the second.
    return SingleObjectFile("dcup",
                            {LatheCluster(0, Inches(bowl), 20, 128, 128, 128),
                             LatheCluster(1, Inches(base), 20, 128, 128, 128)},
                            {"cup_gold", "cup_base"});
}

Bytes LeagueTrophyModelFile()
{
    // A tall stepped barrel under a small bowl.
    const std::vector<LatheProfilePoint> bowl = {{0.0f, 28.0f}, {2.0f, 28.0f}, {6.0f, 30.0f}, {7.0f, 35.0f},
                                                 {6.0f, 35.0f}, {0.0f, 32.0f}};
    const std::vector<LatheProfilePoint> barrel = {{0.0f, 0.0f},  {10.0f, 0.0f}, {10.0f, 8.0f}, {8.5f, 8.0f},
                                                   {8.5f, 16.0f}, {7.0f, 16.0f}, {7.0f, 24.0f}, {2.0f, 28.0f}};
    // The barrel's slightly lower red and green give it a cooler tint than the bowl.
    return SingleObjectFile("vcup",
                            {LatheCluster(0, Inches(bowl), 20, 128, 128, 128),
                             LatheCluster(1, Inches(barrel), 20, 120, 120, 128)},
                            {"cup_silver", "cup_base"});
}

Bytes WaterBottleModelFile()
{
    const std::vector<LatheProfilePoint> body = {{0.0f, 0.0f}, {1.6f, 0.0f}, {1.6f, 6.5f}, {0.9f, 8.0f}};
    const std::vector<LatheProfilePoint> cap = {{0.9f, 8.0f}, {0.6f, 9.5f}, {0.2f, 10.0f}, {0.0f, 10.0f}};
    // Body and cap share the point (0.9, 8); moving one without the other would open the bottle.
    return SingleObjectFile("bottle",
                            {LatheCluster(0, Inches(body), 12, 128, 128, 128),
                             LatheCluster(1, Inches(cap), 12, 128, 128, 128)},
                            {"bottle", "bottle_cap"});
}

Bytes ArrowModelFile()
{
    // Points down at the spot below it: the head's tip at the origin.
    const std::vector<LatheProfilePoint> profile = {{0.0f, 0.0f},  {4.0f, 8.0f},   {1.5f, 8.0f},
                                                    {1.5f, 20.0f}, {0.0f, 20.0f}};
    return SingleObjectFile("arrow", {LatheCluster(0, Inches(profile), 12, 128, 128, 128)}, {"arrow"});
}

Bytes NetModelFile()
{
    // Posts 1.83 m apart and 1.22 m high under a crossbar, all 3.75 cm thick;
    // the base bar runs round the back on the ice.
    const float post = 0.9165f, mouth = -0.4875f, bar = 0.0375f, top = 1.2192f + 0.0375f;
    // The path is the tube's centre line. The crossbar is raised by its own radius, 0.0375, so
    // that its underside is at 1.2192 m.
    const std::vector<SLDVector> frame = {Vector(-post, mouth, 0.0f, 0), Vector(-post, mouth, top, 0),
                                          Vector(post, mouth, top, 0), Vector(post, mouth, 0.0f, 0)};
    // Equal to the radius given to the base tube below, so the bar just touches the ice; change
    // the two together.
    const float z = 0.025f;
    // An open path from one side of the mouth round the back to the other, mirrored in x. As the
    // ends are not joined, no bar lies across the mouth.
    const std::vector<SLDVector> base = {
        Vector(-0.879f, -0.461f, z, 0), Vector(-0.981f, -0.192f, z, 0), Vector(-1.011f, 0.0f, z, 0),
        Vector(-0.952f, 0.189f, z, 0),  Vector(-0.838f, 0.336f, z, 0),  Vector(-0.641f, 0.435f, z, 0),
        Vector(-0.475f, 0.47f, z, 0),   Vector(0.475f, 0.47f, z, 0),    Vector(0.641f, 0.435f, z, 0),
        Vector(0.838f, 0.336f, z, 0),   Vector(0.952f, 0.189f, z, 0),   Vector(1.011f, 0.0f, z, 0),
        Vector(0.981f, -0.192f, z, 0),  Vector(0.879f, -0.461f, z, 0)};
    return SingleObjectFile("net", {TubeCluster(0, frame, bar, 10), TubeCluster(1, base, 0.025f, 8)},
                            {"net_frame", "net_base"});
}

void WriteNetTextures(ChunkWriter& w)
{
    // One header serves all three textures, since TrueColour always makes 32 x 32 texels of 4
    // bytes.
    const DadiTextureData trueColour = SampleTextureHeader(PSMCT32, 32, 32);
    // Red paint with a lighter stripe along the tube.
    WritePS2Texture(w, "net_frame", trueColour, TrueColour([](int, int y) {
                        return (y % 16 < 3) ? Rgb(0xF0, 0x50, 0x40) : Rgb(0xC8, 0x14, 0x10);
                    }));
    WritePS2Texture(w, "net_base", trueColour, TrueColour([](int x, int) {
                        return (x % 8 < 2) ? Rgb(0xB0, 0xB0, 0xB8) : Rgb(0xF0, 0xF0, 0xF4);
                    }));
    // White threads every eight texels; the holes are clear, so the alpha
    // test drops them.
    WritePS2Texture(w, "net", trueColour, TrueColour([](int x, int y) {
                        // The holes need the explicit 0 because Rgb is opaque by default. Each 8 x
                        // 8 cell has a 6 x 6 hole, and as 8 divides 32 the pattern repeats without
                        // a seam.
                        return (x % 8 < 2 || y % 8 < 2) ? Rgb(0xE8, 0xE8, 0xF0) : Rgb(0, 0, 0, 0);
                    }));
}

void WriteModelTextures(ChunkWriter& w)
{
    const DadiTextureData trueColour = SampleTextureHeader(PSMCT32, 32, 32);
    // Black rubber with a grey ring round the top face.
    WritePS2Texture(w, "puck", trueColour, TrueColour([](int x, int y) {
                        return (y < 4 || (x / 4) % 4 == 0) ? Rgb(0x60, 0x60, 0x68) : Rgb(0x18, 0x18, 0x18);
                    }));
    WritePS2Texture(w, "ball", trueColour, TrueColour([](int x, int y) {
                        return ((x / 8 + y / 8) % 2) ? Rgb(0xF0, 0x70, 0x10) : Rgb(0xF8, 0xA0, 0x30);
                    }));
    WritePS2Texture(w, "cup_gold", trueColour, TrueColour([](int x, int y) {
                        // Runs from 150 to 213, so v + 40 reaches 253 at most and still fits the
                        // byte that Rgb masks to.
                        const int v = 150 + ((x * 3 + y * 5) % 64);
                        return Rgb(v + 40, v, 40);
                    }));
    WritePS2Texture(w, "cup_silver", trueColour, TrueColour([](int x, int y) {
                        // At most 229, which leaves room for the 16 added to blue.
                        const int v = 150 + ((x * 5 + y * 3) % 80);
                        return Rgb(v, v, v + 16);
                    }));
    WritePS2Texture(w, "cup_base", trueColour, TrueColour([](int x, int y) {
                        return (y % 8 < 2) ? Rgb(0xC0, 0xA0, 0x40) : Rgb(0x40 + (x % 4) * 4, 0x24, 0x10);
                    }));
    WritePS2Texture(w, "bottle", trueColour, TrueColour([](int, int y) {
                        return (y > 12 && y < 20) ? Rgb(0xF0, 0xF0, 0xF0) : Rgb(0x20, 0x60, 0xD0);
                    }));
    WritePS2Texture(w, "bottle_cap", trueColour, TrueColour([](int, int) { return Rgb(0xD0, 0x20, 0x20); }));
    WritePS2Texture(w, "envmap", trueColour, TrueColour([](int x, int y) {
                        // The centre lies between texels 15 and 16. Brightness falls with the
                        // squared distance, from 254 in the middle; in the corners the sum is
                        // negative, and without fmax the mask in Rgb would turn it into bright
                        // specks.
                        const float dx = (x - 15.5f) / 16.0f, dy = (y - 15.5f) / 16.0f;
                        const int v = static_cast<int>(255.0f * std::fmax(0.0f, 1.0f - (dx * dx + dy * dy)));
                        return Rgb(v, v, v);
                    }));

    // The arrow: yellow and black bands, with magenta bands that the game
    // makes transparent.
    Bytes arrow(32 * 32 + 1024);
    // These are palette indexes. The buffer holds 32 * 32 = 1024 index bytes followed by 256
    // palette entries of 4 bytes, which is why the colours below start at 1024.
    enum { MAGENTA, YELLOW, BLACK };
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            arrow[y * 32 + x] = static_cast<uint8_t>(y % 8 < 3 ? YELLOW : y % 8 < 6 ? BLACK : MAGENTA);
    // The indexes used here are below 8, so PaletteSlot leaves them in place; going through it
    // keeps the colours right if larger indexes are added.
    PutWord(arrow, 1024 + 4 * PaletteSlot(MAGENTA), Rgb(0xFF, 0x00, 0xFF));
    PutWord(arrow, 1024 + 4 * PaletteSlot(YELLOW), Rgb(0xF8, 0xE0, 0x20));
    PutWord(arrow, 1024 + 4 * PaletteSlot(BLACK), Rgb(0x10, 0x10, 0x10));
    // The only texture here with a palette, so it needs an 8-bit header in place of the shared
    // true-colour one.
    WritePS2Texture(w, "arrow", SampleTextureHeader(PSMT8, 32, 32), arrow);
}

// The path and the object name inside a file are separate: "models/puck2.sld" holds the object
// "puck", and "models/hball.sld" holds "ball".
void AddModelFiles(DiscBuilder& disc)
{
    disc.Add("models/puck2.sld", PuckModelFile());
    disc.Add("models/hball.sld", BallModelFile());
    disc.Add("models/dcup.sld", MakerCupModelFile());
    disc.Add("models/vcup.sld", LeagueTrophyModelFile());
    disc.Add("models/wbottle.sld", WaterBottleModelFile());
    disc.Add("models/arrow.sld", ArrowModelFile());
    disc.Add("models/net.sld", NetModelFile());
}
