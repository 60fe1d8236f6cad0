// The head files: the reference head "Heads/reference.phead" (a round head
// on the "player" skeleton's neck and head joints, with a face, hair and a
// row of teeth), the fourteen expressions "Heads/Expressions.pck", and the
// per-player packs: face shapes "Heads/Heads.pck", face textures
// "Heads\Faces.pck" (each with a "default" item) and goalie masks
// "Heads\Masks.pck". The players are the first league teams'.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Global/src/human/ReferenceHead.h"
#include "Global/src/jerseys/ItemLoader.h"
#include "Global/src/jerseys/JerseyLoader.h"
#include "psx2/dadi/inc/PolySkel.h"
#include "tools/mkdisc/AnimationFiles.h"
#include "tools/mkdisc/ArchiveWriter.h"
#include "tools/mkdisc/ChunkWriter.h"
#include "tools/mkdisc/League.h"
#include "tools/mkdisc/SkaterAnimations.h"
#include "tools/mkdisc/TextureSamples.h"
#include "tools/mkdisc/mkdisc.h"

namespace {

using Vec3 = std::array<double, 3>;

// The head uses the skeleton's first 13 joints, up to the head itself.
constexpr int kHeadJoints = biped::Head + 1;
constexpr double kRadius = 0.1;   // metres
constexpr int kRings = 9;         // from the crown down to the chin
constexpr int kSegments = 16;     // round the head, starting straight ahead
constexpr int kFaceTextureSize = 64;
constexpr int kMaskTextureSize = 64;
// Teams whose players get faces, face shapes and masks of their own.
constexpr unsigned kTeamsWithFaces = 2;
constexpr unsigned kFacesPerTeam = 8;

// Signed fixed-point fields of the packed 11:11:10 vectors (normals,
// weights and offsets alike).
uint32_t PackVector(double x, double y, double z)
{
    auto field = [](double v, int bits, double scale) {
        const int limit = (1 << (bits - 1)) - 1;
        const int n = std::clamp(static_cast<int>(std::lround(v * scale)), -limit, limit);
        return static_cast<uint32_t>(n) & ((1u << bits) - 1);
    };
    return field(x, 11, 1023.0) | field(y, 11, 1023.0) << 11 | field(z, 10, 511.0) << 22;
}

struct HeadMesh {
    std::vector<Vec3> positions;   // in the body frame at rest
    std::vector<HeadVertex> vertices;
    std::vector<std::array<float, 16>> joints;
    struct Material {
        std::string name;
        std::vector<uint16_t> strip;
    };
    std::vector<Material> materials;
    Vec3 centre;
};

// The joint's rest frame inverted: body frame at rest to the joint's frame,
// as a row-vector matrix.
std::array<float, 16> InverseRestMatrix(const biped::BodyFrames& rest, int joint)
{
    const biped::Mat3& f = rest.frame[joint];
    const Vec3& at = rest.at[joint];
    std::array<float, 16> m{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m[r * 4 + c] = static_cast<float>(f[c][r]);
    for (int c = 0; c < 3; ++c)
        m[12 + c] = static_cast<float>(-(at[0] * f[c][0] + at[1] * f[c][1] + at[2] * f[c][2]));
    m[15] = 1.0f;
    return m;
}

uint16_t AddVertex(HeadMesh& mesh, const Vec3& p, const Vec3& normal, double u, double v)
{
    HeadVertex vertex;
    std::memset(&vertex, 0, sizeof vertex);
    for (int a = 0; a < 3; ++a)
        vertex.pos[a] = static_cast<float>(p[a]);
    vertex.Norm = PackVector(normal[0], normal[1], normal[2]);
    vertex.u = static_cast<int16_t>(std::lround(u * 512.0));
    vertex.v = static_cast<int16_t>(std::lround(v * 512.0));
    // The lower head bends with the neck.
    const double below = (mesh.centre[2] - p[2]) / kRadius;
    const double headWeight = std::clamp(1.0 - 0.6 * std::max(0.0, below), 0.0, 1.0);
    vertex.joint[0] = biped::Head;
    vertex.joint[1] = biped::Neck;
    vertex.joint[2] = biped::Head;
    vertex.Weights = PackVector(headWeight, 1.0 - headWeight, 0.0);
    mesh.positions.push_back(p);
    mesh.vertices.push_back(vertex);
    return static_cast<uint16_t>(mesh.vertices.size() - 1);
}

// One strip over a band of grid rows, the rows joined by repeating the
// last vertex of one and the first of the next.
void AddBand(std::vector<uint16_t>& strip, const std::vector<std::vector<uint16_t>>& grid, int firstRow, int lastRow,
             int firstColumn, int lastColumn)
{
    for (int r = firstRow; r < lastRow; ++r) {
        if (!strip.empty()) {
            strip.push_back(strip.back());
            strip.push_back(grid[r][firstColumn]);
        }
        for (int c = firstColumn; c <= lastColumn; ++c) {
            strip.push_back(grid[r][c]);
            strip.push_back(grid[r + 1][c]);
        }
    }
}

HeadMesh MakeHeadMesh()
{
    const biped::BodyFrames rest = biped::Forward(biped::Pose{});
    HeadMesh mesh;
    mesh.centre = {rest.at[biped::Head][0], rest.at[biped::Head][1], rest.at[biped::Head][2] + 0.09};
    for (int j = 0; j < kHeadJoints; ++j)
        mesh.joints.push_back(InverseRestMatrix(rest, j));

    // Rings of the sphere; column kSegments repeats column 0 with u = 1.
    std::vector<std::vector<uint16_t>> grid(kRings + 1);
    for (int r = 0; r <= kRings; ++r) {
        const double polar = 3.14159265358979 * (0.06 + 0.88 * r / kRings);
        for (int s = 0; s <= kSegments; ++s) {
            const double around = 2.0 * 3.14159265358979 * s / kSegments;
            const Vec3 n = {std::sin(polar) * std::cos(around), std::sin(polar) * std::sin(around), std::cos(polar)};
            const Vec3 p = {mesh.centre[0] + kRadius * n[0], mesh.centre[1] + kRadius * n[1] * 0.85,
                            mesh.centre[2] + kRadius * n[2] * 1.15};
            // The face texture spans the front half; the hair wraps the rest.
            grid[r].push_back(AddVertex(mesh, p, n, static_cast<double>(s) / kSegments, static_cast<double>(r) / kRings));
        }
    }
    HeadMesh::Material hair{"Hair", {}}, face{"Face", {}}, teeth{"Teeth", {}};
    // Hair: the crown all round, and the back of the head.
    AddBand(hair.strip, grid, 0, 3, 0, kSegments);
    AddBand(hair.strip, grid, 3, kRings, kSegments / 4, 3 * kSegments / 4);
    // Face: the front, brows to chin, both sides of straight ahead.
    AddBand(face.strip, grid, 3, kRings, 3 * kSegments / 4, kSegments);
    AddBand(face.strip, grid, 3, kRings, 0, kSegments / 4);

    // A row of teeth just inside the mouth.
    const double mouthZ = mesh.centre[2] - 0.045;
    const double front = mesh.centre[0] + kRadius * 0.85;
    for (int k = 0; k <= 4; ++k) {
        const double y = mesh.centre[1] + 0.025 * (k - 2) / 2.0;
        teeth.strip.push_back(AddVertex(mesh, {front, y, mouthZ + 0.008}, {1, 0, 0}, 0.25 * k, 0.0));
        teeth.strip.push_back(AddVertex(mesh, {front, y, mouthZ - 0.008}, {1, 0, 0}, 0.25 * k, 1.0));
    }
    mesh.materials = {face, hair, teeth};
    return mesh;
}

Bytes ReferenceHeadFile(const HeadMesh& mesh)
{
    Bytes b;
    PutU32(b, 0);   // chunk header: neither id nor size is read
    PutU32(b, 0);
    PutU32(b, static_cast<uint32_t>(mesh.vertices.size()));
    PutBytes(b, mesh.vertices.data(), mesh.vertices.size() * sizeof(HeadVertex));
    const ReferenceHeadJoints joints = {static_cast<uint32_t>(mesh.joints.size()), 0};
    PutBytes(b, &joints, sizeof joints);
    for (const auto& matrix : mesh.joints)
        for (float f : matrix)
            PutF32(b, f);
    PutU32(b, static_cast<uint32_t>(mesh.materials.size()));
    for (const HeadMesh::Material& material : mesh.materials) {
        PutU32(b, static_cast<uint32_t>(material.name.size()));
        PutBytes(b, material.name.data(), material.name.size());
        PutU32(b, static_cast<uint32_t>(material.strip.size()));
        for (uint16_t index : material.strip)
            PutU16(b, index);
    }
    const uint32_t size = static_cast<uint32_t>(b.size() - 8);
    std::memcpy(&b[4], &size, 4);
    return b;
}

// An offset chunk: one packed offset per vertex, within +-1 before scaling.
Bytes OffsetChunk(uint32_t id, const std::vector<Vec3>& offsets, const Vec3& scale)
{
    Bytes payload;
    PutU32(payload, 0);
    for (double s : scale)
        PutF32(payload, static_cast<float>(s));
    for (const Vec3& o : offsets)
        PutU32(payload, PackVector(o[0], o[1], o[2]));
    Bytes b;
    PutU32(b, id);
    PutU32(b, static_cast<uint32_t>(payload.size()));
    PutBytes(b, payload.data(), payload.size());
    return b;
}

// Where a vertex sits on the face: across (-1 right .. 1 left), down from
// the centre (-1 crown .. 1 chin) and how far it faces ahead (0 .. 1).
struct FacePlace {
    double across, down, ahead;
};
FacePlace PlaceOf(const HeadMesh& mesh, const Vec3& p)
{
    return {(p[1] - mesh.centre[1]) / kRadius, (mesh.centre[2] - p[2]) / (kRadius * 1.15),
            std::max(0.0, (p[0] - mesh.centre[0]) / kRadius)};
}

double Bump(double x, double centre, double width)
{
    const double d = (x - centre) / width;
    return std::exp(-d * d);
}

// The expressions: each moves the mouth, brows and eyes its own way.
std::vector<Vec3> ExpressionOffsets(const HeadMesh& mesh, int e)
{
    struct Shape {
        double mouthCorners;  // up (+) or down (-)
        double jaw;           // open
        double brows;         // raised (+) or knitted (-)
        double lids;          // closed
        double sneer;         // one corner only
    };
    static const Shape shapes[NUM_HEAD_EXPRESSIONS] = {
        {-0.3, 0.1, -0.9, 0.2, 0},  {-0.5, 0.3, -1.0, 0.1, 0}, {-0.2, 0.6, -0.8, 0.0, 0}, {-0.6, 0.0, -0.6, 0.4, 0},
        {-0.4, 0.8, -1.0, 0.0, 0},  {-0.8, 0.0, -0.3, 0.0, 0}, {-0.6, 0.1, 0.2, 0.1, 0},  {0.7, 0.0, 0.2, 0.1, 0},
        {0.9, 0.3, 0.4, 0.2, 0},    {0.8, 0.9, 0.9, 0.0, 0},   {1.0, 0.6, 1.0, 0.3, 0},   {0.2, 0.0, 0.1, 0.0, 0.9},
        {0.0, 1.0, 0.3, 0.0, 0},    {0.0, 0.0, 0.0, 1.0, 0},
    };
    const Shape& s = shapes[e];
    std::vector<Vec3> out;
    for (const Vec3& p : mesh.positions) {
        const FacePlace f = PlaceOf(mesh, p);
        Vec3 o = {0, 0, 0};
        const double mouth = Bump(f.down, 0.45, 0.2) * f.ahead;
        const double corners = mouth * (Bump(f.across, 0.35, 0.2) + Bump(f.across, -0.35, 0.2));
        o[2] += 0.6 * s.mouthCorners * corners + 0.3 * s.sneer * mouth * Bump(f.across, 0.35, 0.2);
        o[2] -= 0.8 * s.jaw * Bump(f.down, 0.8, 0.3) * f.ahead;
        o[2] += 0.5 * s.brows * Bump(f.down, -0.2, 0.15) * f.ahead;
        o[1] -= 0.3 * std::min(0.0, s.brows) * Bump(f.down, -0.2, 0.15) * f.ahead * f.across;
        o[2] -= 0.4 * s.lids * Bump(f.down, 0.0, 0.12) * f.ahead;
        out.push_back(o);
    }
    return out;
}

// A player's face shape: jaw, cheeks, nose and brow set from his name.
std::vector<Vec3> FaceShapeOffsets(const HeadMesh& mesh, uint32_t seed)
{
    LeagueRandom rnd(seed);
    const double jaw = rnd.Between(-100, 100) / 100.0, cheeks = rnd.Between(-100, 100) / 100.0,
                 nose = rnd.Between(-100, 100) / 100.0, brow = rnd.Between(-100, 100) / 100.0;
    std::vector<Vec3> out;
    for (const Vec3& p : mesh.positions) {
        const FacePlace f = PlaceOf(mesh, p);
        Vec3 o = {0, 0, 0};
        o[1] += 0.5 * jaw * Bump(f.down, 0.75, 0.3) * f.across;
        o[1] += 0.4 * cheeks * Bump(f.down, 0.3, 0.2) * f.across * f.ahead;
        o[0] += 0.8 * nose * Bump(f.down, 0.25, 0.15) * Bump(f.across, 0.0, 0.2) * f.ahead;
        o[0] += 0.4 * brow * Bump(f.down, -0.2, 0.15) * f.ahead;
        out.push_back(o);
    }
    return out;
}

uint32_t Colour(int r, int g, int b)
{
    return uint32_t(r & 255) | uint32_t(g & 255) << 8 | uint32_t(b & 255) << 16 | 0x80u << 24;
}

void PutTexel(Bytes& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A face painted over the texture's front half (u 0.75 .. 1 and 0 .. 0.25
// of the head), hair over the rest: skin, eyes, brows and a mouth.
Bytes FacePixels(int size, uint32_t seed)
{
    LeagueRandom rnd(seed);
    const int tone = rnd.Between(0, 4);
    const uint32_t skin = Colour(236 - 22 * tone, 196 - 26 * tone, 170 - 30 * tone);
    const uint32_t hairColours[] = {Colour(40, 28, 20), Colour(110, 70, 30), Colour(200, 170, 90), Colour(20, 20, 20),
                                    Colour(150, 60, 30)};
    const uint32_t hair = hairColours[rnd.Below(5)];
    const uint32_t eyes = rnd.Below(2) ? Colour(60, 90, 160) : Colour(80, 50, 30);
    Bytes b(static_cast<size_t>(size) * size * 4);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Across the face from -1 (right) to 1 (left), centred on u = 0.
            const double u = (x + 0.5) / size;
            const double across = (u < 0.5 ? u : u - 1.0) * 4.0;
            const double down = (y + 0.5) / size;   // the rings: 0 crown, 1 chin
            uint32_t c = std::fabs(across) > 1.0 || down < 0.3 ? hair : skin;
            if (c == skin) {
                if (std::fabs(down - 0.5) < 0.035 && std::fabs(std::fabs(across) - 0.38) < 0.12)
                    c = eyes;
                else if (std::fabs(down - 0.43) < 0.02 && std::fabs(std::fabs(across) - 0.38) < 0.2)
                    c = hair;
                else if (std::fabs(down - 0.78) < 0.025 && std::fabs(across) < 0.3)
                    c = Colour(150, 50, 50);
            }
            PutTexel(b, 4 * (static_cast<size_t>(y) * size + x), c);
        }
    }
    return b;
}

// A goalie mask: the side's colours in bands with a bold stripe.
Bytes MaskPixels(uint32_t seed)
{
    LeagueRandom rnd(seed);
    // One draw a statement: the order of a call's arguments is the
    // compiler's choice, and every build must write the same mask. Blue
    // is drawn first, as the disc has always had it.
    const int baseB = rnd.Between(40, 240);
    const int baseG = rnd.Between(40, 240);
    const int baseR = rnd.Between(40, 240);
    const uint32_t base = Colour(baseR, baseG, baseB);
    const int stripeB = rnd.Between(0, 255);
    const int stripeG = rnd.Between(0, 255);
    const int stripeR = rnd.Between(0, 255);
    const uint32_t stripe = Colour(stripeR, stripeG, stripeB);
    const int n = kMaskTextureSize;
    Bytes b(static_cast<size_t>(n) * n * 4);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            PutTexel(b, 4 * (static_cast<size_t>(y) * n + x), (x + y / 2) % 24 < 6 ? stripe : base);
    return b;
}

Bytes TextureItem(const std::string& name, int size, const Bytes& pixels)
{
    ChunkWriter w;
    WritePS2Texture(w, name, SampleTextureHeader(PSMCT32, size, size), pixels);
    return w.Finish();
}

struct FacePlayer {
    uint32_t hash;
    std::string name;
    bool goalie;
};

// The players of the first teams' rosters, goalies first.
std::vector<FacePlayer> FacePlayers()
{
    const League league = MakeLeague();
    std::vector<FacePlayer> out;
    for (unsigned t = 0; t < kTeamsWithFaces && t < league.rosters.size(); ++t) {
        unsigned taken = 0;
        for (uint16_t uid : league.rosters[t]) {
            if (taken == kFacesPerTeam)
                break;
            for (const tFEPlayer& p : league.players) {
                if (p.uid != uid)
                    continue;
                out.push_back({JerseyLoader::GetHash(&p), std::string(p.lastName) + "_" + p.firstName, p.IsGoalie()});
                ++taken;
                break;
            }
        }
    }
    return out;
}

}  // namespace

Bytes DefaultFacePixels(int size)
{
    return FacePixels(size, 1);
}

void AddHeadFiles(DiscBuilder& disc)
{
    const HeadMesh mesh = MakeHeadMesh();
    disc.Add("Heads/reference.phead", ReferenceHeadFile(mesh));

    ArchiveWriter expressionPack;
    for (int e = 0; e < NUM_HEAD_EXPRESSIONS; ++e)
        expressionPack.Add(JerseyLoader::GetHash(expressionNames[e]),
                           OffsetChunk(0, ExpressionOffsets(mesh, e), {0.02, 0.02, 0.02}), ArchiveWriter::STORED);
    disc.Add("Heads/Expressions.pck", expressionPack.Write());

    const uint32_t defaultHash = JerseyLoader::GetHash("default");
    ArchiveWriter shapes, faces, masks;
    shapes.Add(defaultHash, OffsetChunk(FACE_SHAPE_CHUNK_ID, FaceShapeOffsets(mesh, 1), {0.01, 0.01, 0.01}),
               ArchiveWriter::STREAM);
    faces.Add(defaultHash, TextureItem("default.tga", kFaceTextureSize, DefaultFacePixels(kFaceTextureSize)),
              ArchiveWriter::STREAM);
    for (const FacePlayer& p : FacePlayers()) {
        shapes.Add(p.hash, OffsetChunk(FACE_SHAPE_CHUNK_ID, FaceShapeOffsets(mesh, p.hash), {0.01, 0.01, 0.01}),
                   ArchiveWriter::STREAM);
        faces.Add(p.hash, TextureItem(p.name + ".tga", kFaceTextureSize, FacePixels(kFaceTextureSize, p.hash)),
                  ArchiveWriter::STREAM);
        if (p.goalie)
            masks.Add(p.hash, TextureItem(p.name + "_mask.tga", kMaskTextureSize, MaskPixels(p.hash)),
                      ArchiveWriter::STORED);
    }
    disc.Add("Heads/Heads.pck", shapes.Write());
    disc.Add("Heads/Faces.pck", faces.Write());
    disc.Add("Heads/Masks.pck", masks.Write());
}
