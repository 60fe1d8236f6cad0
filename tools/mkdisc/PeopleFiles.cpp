// The people's body meshes: a skater and a goalie made of tubes and boxes
// round the bones of the rest skeleton, skinned with one to three joints a
// vertex, and the textures that dress them.
//
// Every part is a run of rings (cross-sections) along a bone; a ring's
// vertices share its skin, and where two parts meet they share the ring, so
// that a vertex position is skinned the same wherever it appears and the
// skin cannot open at a seam. A band between two rings goes into the packet
// of the larger joint count of the two; the ring with fewer joints is padded
// there with joints of weight zero.
#include "tools/mkdisc/PeopleFiles.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <utility>

#include "tools/mkdisc/PeopleVectors.h"
#include "tools/mkdisc/SkaterAnimations.h"
#include "tools/mkdisc/TextureSamples.h"

namespace {

using namespace biped;
using namespace peoplevec;

// Up to three joints and their weights, which add up to 1.
struct Skin {
    int joint[3] = {0, 0, 0};
    double weight[3] = {0, 0, 0};
    int count = 0;
};
Skin One(int a) { return {{a, 0, 0}, {1, 0, 0}, 1}; }
Skin Two(int a, double wa, int b) { return {{a, b, 0}, {wa, 1 - wa, 0}, 2}; }
Skin Three(int a, double wa, int b, double wb, int c) { return {{a, b, c}, {wa, wb, 1 - wa - wb}, 3}; }

// A cross-section in units of the ring's two radii, with the normal of the
// unit shape and the texture's u running round it. `cap` lists the points a
// closing cap passes through, in order round.
struct ProfilePoint {
    double x, y, nx, ny, u;
};
struct Profile {
    std::vector<ProfilePoint> points;
    std::vector<int> cap;
};

// An ellipse. The texture's seam runs down the back (the minus side of the
// first axis, which is forward on every upright part): u runs from 0 there
// round to 1 there again, the last point repeating the first, so that the
// middle of a region faces forward.
Profile Round(int sides)
{
    Profile p;
    for (int k = 0; k <= sides; ++k) {
        const double t = kPi + 2 * kPi * k / sides;
        p.points.push_back({std::cos(t), std::sin(t), std::cos(t), std::sin(t), double(k) / sides});
        if (k < sides)
            p.cap.push_back(k);
    }
    return p;
}

// Part of an ellipse, from angle `from` to `to`: a patch lying on a body.
Profile Arc(double from, double to, int steps)
{
    Profile p;
    for (int k = 0; k <= steps; ++k) {
        const double t = from + (to - from) * k / steps;
        p.points.push_back({std::cos(t), std::sin(t), std::cos(t), std::sin(t), double(k) / steps});
    }
    return p;
}

// A rectangle with flat faces: each corner appears once per face it bounds.
Profile Box()
{
    const double c[5][2] = {{1, -1}, {1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
    const double n[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    Profile p;
    for (int f = 0; f < 4; ++f) {
        p.points.push_back({c[f][0], c[f][1], n[f][0], n[f][1], f / 4.0});
        p.points.push_back({c[f + 1][0], c[f + 1][1], n[f][0], n[f][1], (f + 1) / 4.0});
    }
    p.cap = {0, 2, 4, 6};
    return p;
}

// One flat face of a box, on the side `side` (+1 or -1) of the second axis.
Profile Plate(int side)
{
    Profile p;
    p.points.push_back({side * 1.0, double(side), 0, double(side), 0});
    p.points.push_back({-side * 1.0, double(side), 0, double(side), 1});
    return p;
}

struct Ring {
    Vec3 centre;
    double ra, rb;   // along the part's first and second axis
    Skin skin;
    double v;        // 0 to 1 along the part
    int level = 1;   // the lowest detail that keeps it
};

using Region = TextureRegion;
constexpr Region kWhole = {0, 0, 1, 1};
// The back's number patch: the jersey backs are stamped turned half a turn,
// so their rows run up the back (and the patch's columns already run from
// the player's right to his left).
constexpr Region kNumberPatch = {0, 1, 1, 0};
// The jersey texture.
constexpr Region kJerseyBody = {0, 0, 0.5, 0.5};
constexpr Region kJerseySleeves = {0.5, 0, 1, 0.5};
constexpr Region kJerseyPants = {0, 0.5, 0.5, 0.75};
constexpr Region kJerseySocks = {0.5, 0.5, 1, 0.75};
constexpr Region kJerseyStripe = {0, 0.75, 0.5, 0.875};
constexpr Region kSockStripe = {0.5, 0.75, 1, 0.875};
// The skate texture.
constexpr Region kSkateBoot = {0, 0, 1, 0.625};
constexpr Region kSkateBlade = {0, 0.625, 1, 0.75};
constexpr Region kSkateStripe = {0, 0.75, 1, 1};
// Texture coordinates keep half a texel of the smallest texture (32 texels)
// inside their region, so that a region never samples its neighbour.
constexpr double kInset = 1.0 / 64;

// Where each part takes its texture from, by who wears the body.
struct Dress {
    bool character;
    Region body, sleeves, pants, socks, skin, glove, boot, blade, pads;
};

Dress DressOf(const BodyLook& look)
{
    if (!look.character)
        return {false, kJerseyBody, kJerseySleeves, kJerseyPants, kJerseySocks, kWhole, kWhole,
                kSkateBoot, kSkateBlade, kWhole};
    return {true, kCharacterBody, kCharacterSleeves, kCharacterPants, kCharacterSocks, kCharacterSkin,
            kCharacterGlove, look.ownSkates ? kCharacterBoot : kSkateBoot,
            look.ownSkates ? kCharacterBlade : kSkateBlade, kCharacterPads};
}

Dress LeagueDress() { return DressOf(BodyLook{}); }

struct Part {
    std::string material;
    Vec3 a, b;   // the cross-section's axes
    Profile profile;
    std::vector<Ring> rings;
    Region uv;
    bool capStart = false, capEnd = false;
};

// Cross-section axes of a part running along d: the first as near the
// person's forward axis as it can be (up for parts that run forward).
void AxesAlong(const Vec3& d, Vec3* a, Vec3* b)
{
    const Vec3 dir = Unit(d);
    const Vec3 ref = std::fabs(dir[0]) > 0.9 ? Vec3{0, 0, 1} : Vec3{1, 0, 0};
    *a = Unit(Sub(ref, Scale(dir, Dot(ref, dir))));
    *b = Unit(Cross(dir, *a));
}

struct Vertex {
    Vec3 p, n;
    double u, v;
    Skin skin;
};

class BodyBuilder {
public:
    explicit BodyBuilder(int detail, double girth = 1.0) : detail(detail), girth(girth) {}

    int Sides(int full) const
    {
        const int n = detail >= 3 ? full : detail == 2 ? full * 2 / 3 : full / 2;
        return std::max(4, n);
    }
    bool Keeps(int level) const { return level <= detail; }

    void Put(const Part& part)
    {
        std::vector<Ring> rings;
        for (const Ring& r : part.rings)
            if (Keeps(r.level))
                rings.push_back(r);
        if (rings.size() < 2)
            return;
        const int material = Material(part.material);
        // With the part's axes turning towards its direction (a x b along
        // it), a band that takes the further ring first faces out.
        for (size_t i = 0; i + 1 < rings.size(); ++i) {
            std::vector<Vertex> strip;
            for (const ProfilePoint& pt : part.profile.points) {
                strip.push_back(Around(part, rings[i + 1], pt));
                strip.push_back(Around(part, rings[i], pt));
            }
            Strip(material, strip);
        }
        const Vec3 along = Unit(Sub(rings.back().centre, rings.front().centre));
        if (part.capStart)
            Cap(material, part, rings.front(), Scale(along, -1));
        if (part.capEnd)
            Cap(material, part, rings.back(), along);
    }

    PolySkelDesc Finish(const char* name) const
    {
        PolySkelDesc mesh;
        mesh.name = name;
        std::vector<int> joints;
        for (const Packet& packet : packets)
            for (const Vertex& v : packet.vertices)
                for (int k = 0; k < v.skin.count; ++k)
                    joints.push_back(v.skin.joint[k]);
        std::sort(joints.begin(), joints.end());
        joints.erase(std::unique(joints.begin(), joints.end()), joints.end());

        const BodyFrames rest = Forward(Pose{});
        for (int joint : joints) {
            mesh.jointIndex.push_back(joint);
            mesh.joints.push_back(InverseRest(rest, joint));
        }
        for (const std::string& m : materials) {
            _MatEntryRecord entry;
            std::memset(&entry, 0, sizeof entry);
            std::strncpy(entry.szMatName, m.c_str(), sizeof entry.szMatName - 1);
            mesh.materials.push_back(entry);
        }
        for (int p = 0; p < 3; ++p)
            mesh.packets.push_back(Encode(packets[p], p + 1, joints));
        return mesh;
    }

private:
    struct Packet {
        std::vector<Vertex> vertices;
        std::map<int, std::vector<uint32_t>> clusters;   // by material
    };

    int Material(const std::string& name)
    {
        for (size_t i = 0; i < materials.size(); ++i)
            if (materials[i] == name)
                return static_cast<int>(i);
        materials.push_back(name);
        return static_cast<int>(materials.size() - 1);
    }

    Vertex Around(const Part& part, const Ring& r, const ProfilePoint& pt) const
    {
        Vertex v;
        v.p = Add(r.centre, Add(Scale(part.a, r.ra * girth * pt.x), Scale(part.b, r.rb * girth * pt.y)));
        v.n = Unit(Add(Scale(part.a, pt.nx / r.ra), Scale(part.b, pt.ny / r.rb)));
        // A region given from its far edge keeps its inset inside it too.
        const double insetU = part.uv.u1 < part.uv.u0 ? -kInset : kInset;
        const double insetV = part.uv.v1 < part.uv.v0 ? -kInset : kInset;
        v.u = part.uv.u0 + insetU + pt.u * (part.uv.u1 - part.uv.u0 - 2 * insetU);
        v.v = part.uv.v0 + insetV + r.v * (part.uv.v1 - part.uv.v0 - 2 * insetV);
        v.skin = r.skin;
        return v;
    }

    // A convex cross-section closed by a strip that zig-zags across it.
    void Cap(int material, const Part& part, const Ring& r, const Vec3& normal)
    {
        const std::vector<int>& c = part.profile.cap;
        if (c.size() < 3)
            return;
        // Round the section one way faces along the part, the other way
        // back: a start cap goes round backwards.
        std::vector<int> round = c;
        if (Dot(normal, Cross(part.a, part.b)) < 0)
            std::reverse(round.begin(), round.end());
        std::vector<int> order = {round[0]};
        for (size_t lo = 1, hi = round.size() - 1; lo <= hi; ++lo, --hi) {
            order.push_back(round[lo]);
            if (hi != lo)
                order.push_back(round[hi]);
        }
        std::vector<Vertex> strip;
        const double um = (part.uv.u0 + part.uv.u1) / 2, vm = part.uv.v0 + r.v * (part.uv.v1 - part.uv.v0);
        for (int k : order) {
            Vertex v = Around(part, r, part.profile.points[k]);
            v.n = normal;
            const ProfilePoint& pt = part.profile.points[k];
            v.u = um + pt.x * (part.uv.u1 - part.uv.u0) / 4;
            v.v = std::clamp(vm + pt.y * (part.uv.v1 - part.uv.v0) / 8, part.uv.v0 + kInset, part.uv.v1 - kInset);
            strip.push_back(v);
        }
        Strip(material, strip);
    }

    // Appends a strip to the cluster of its material in the packet of its
    // largest joint count, joined to what is there by degenerate triangles
    // that keep the winding.
    void Strip(int material, const std::vector<Vertex>& strip)
    {
        int bones = 1;
        for (const Vertex& v : strip)
            bones = std::max(bones, v.skin.count);
        Packet& packet = packets[bones - 1];
        std::vector<uint32_t>& indices = packet.clusters[material];
        const uint32_t first = static_cast<uint32_t>(packet.vertices.size());
        if (!indices.empty()) {
            const bool odd = indices.size() % 2 != 0;
            indices.push_back(indices.back());
            indices.push_back(first);
            if (odd)
                indices.push_back(first);
        }
        for (size_t k = 0; k < strip.size(); ++k) {
            packet.vertices.push_back(strip[k]);
            indices.push_back(first + static_cast<uint32_t>(k));
        }
    }

    static std::array<float, 16> InverseRest(const BodyFrames& rest, int joint)
    {
        // A rigid frame's inverse: the rotation transposed, the translation
        // taken back through it.
        const Mat3& r = rest.frame[joint];
        const Vec3& t = rest.at[joint];
        std::array<float, 16> m{};
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col)
                m[4 * row + col] = static_cast<float>(r[col][row]);
        for (int col = 0; col < 3; ++col)
            m[12 + col] = static_cast<float>(-Dot(t, r[col]));
        m[15] = 1.0f;
        return m;
    }

    static uint32_t PackNormal(const Vec3& n)
    {
        const auto field = [](double c, double scale, uint32_t mask) {
            return static_cast<uint32_t>(std::lround(std::clamp(c, -1.0, 1.0) * scale)) & mask;
        };
        return field(n[0], 1023, 0x7FF) | field(n[1], 1023, 0x7FF) << 11 | field(n[2], 511, 0x3FF) << 22;
    }

    static PolySkelPacketDesc Encode(const Packet& packet, int bones, const std::vector<int>& joints)
    {
        PolySkelPacketDesc out;
        std::map<std::array<uint8_t, sizeof(_SkelVertex4)>, uint16_t> seen;
        std::vector<uint16_t> remap;
        for (const Vertex& v : packet.vertices) {
            _SkelVertex4 s;
            std::memset(&s, 0, sizeof s);
            for (int c = 0; c < 3; ++c)
                s.Vert[c] = static_cast<float>(v.p[c]);
            // Weights in 1/32767: the largest takes what rounding left, so
            // that they add up to exactly 1.
            int sum = 0, largest = 0;
            for (int k = 0; k < bones; ++k) {
                const bool real = k < v.skin.count;
                const int joint = real ? v.skin.joint[k] : v.skin.joint[0];
                const auto mesh = std::lower_bound(joints.begin(), joints.end(), joint) - joints.begin();
                s.BoneIndex[k] = static_cast<int8_t>(3 * mesh);
                s.Weight[k] = static_cast<int16_t>(real ? std::lround(v.skin.weight[k] * 32767) : 0);
                sum += s.Weight[k];
                if (s.Weight[k] > s.Weight[largest])
                    largest = k;
            }
            s.Weight[largest] = static_cast<int16_t>(s.Weight[largest] + 32767 - sum);
            s.Norm = PackNormal(v.n);
            s.uv[0] = static_cast<float>(v.u);
            s.uv[1] = static_cast<float>(v.v);
            std::array<uint8_t, sizeof(_SkelVertex4)> key;
            std::memcpy(key.data(), &s, sizeof s);
            auto found = seen.find(key);
            if (found == seen.end()) {
                found = seen.emplace(key, static_cast<uint16_t>(out.vertices.size())).first;
                out.vertices.push_back(s);
            }
            remap.push_back(found->second);
        }
        for (const auto& [material, indices] : packet.clusters) {
            PolySkelClusterDesc cluster;
            cluster.matIndex = static_cast<int8_t>(material);
            for (uint32_t i : indices)
                cluster.indices.push_back(remap[i]);
            out.clusters.push_back(cluster);
        }
        return out;
    }

    int detail;
    double girth;
    std::vector<std::string> materials;
    Packet packets[3];
};

// ---------------------------------------------------------------------------
// The body

// A point on the chain of joints at height z (rest pose): between the two
// joints it lies between, or straight above the first or below the last.
Vec3 ChainAt(const BodyFrames& rest, std::initializer_list<int> chain, double z)
{
    const std::vector<int> j(chain);
    if (z >= rest.at[j.front()][2])
        return {rest.at[j.front()][0], rest.at[j.front()][1], z};
    for (size_t i = 0; i + 1 < j.size(); ++i) {
        const Vec3& hi = rest.at[j[i]];
        const Vec3& lo = rest.at[j[i + 1]];
        if (z >= lo[2]) {
            const double w = (hi[2] - z) / (hi[2] - lo[2]);
            return Add(hi, Scale(Sub(lo, hi), w));
        }
    }
    return {rest.at[j.back()][0], rest.at[j.back()][1], z};
}

// A part running up or down the body: rings at heights, centred where
// `centreAt` puts them, v from the first ring to the last.
struct Level {
    double z, ra, rb;
    Skin skin;
    int level = 1;
};
Part Vertical(const std::string& material, const Profile& profile, const Region& uv,
              const std::vector<Level>& levels, const std::function<Vec3(double)>& centreAt, double grow = 1.0)
{
    Part part;
    part.material = material;
    part.profile = profile;
    part.uv = uv;
    const double top = levels.front().z, bottom = levels.back().z;
    AxesAlong({0, 0, bottom < top ? -1.0 : 1.0}, &part.a, &part.b);
    for (const Level& l : levels)
        part.rings.push_back({centreAt(l.z), l.ra * grow, l.rb * grow, l.skin, (top - l.z) / (top - bottom), l.level});
    return part;
}

// The torso's rings, shared by the jersey, the pants and their stripes; all
// of them stay at every detail, as the stripes lie on them.
std::vector<Level> Torso(bool goalie)
{
    // A goalie's chest protector makes him broader above the waist.
    const double chest = goalie ? 1.15 : 1.0;
    return {
        {0.76, 0.12, 0.17, One(Pelvis)},
        {0.86, 0.13, 0.185, One(Pelvis)},
        {0.96, 0.13, 0.18, Two(Pelvis, 0.7, Spine)},
        {1.02, 0.12, 0.165, Two(Pelvis, 0.4, Spine)},
        {1.12, 0.115 * chest, 0.16 * chest, Two(Spine, 0.6, Spine1)},
        {1.22, 0.125 * chest, 0.17 * chest, Two(Spine1, 0.5, Spine2)},
        {1.34, 0.13 * chest, 0.18 * chest, One(Spine2)},
        {1.42, 0.12 * chest, 0.19 * chest, Three(Spine2, 0.6, LClavicle, 0.2, RClavicle)},
        {1.48, 0.085 * chest, 0.12 * chest, Two(Spine2, 0.5, Neck)},
        {1.50, 0.058, 0.058, Two(Spine2, 0.3, Neck)},
    };
}

std::vector<Level> Between(const std::vector<Level>& rings, double from, double to, double grow = 0.0)
{
    std::vector<Level> out;
    for (Level l : rings)
        if (l.z >= std::min(from, to) - 1e-9 && l.z <= std::max(from, to) + 1e-9) {
            l.ra += grow;
            l.rb += grow;
            l.level = 1;
            out.push_back(l);
        }
    std::sort(out.begin(), out.end(), [](const Level& a, const Level& b) { return a.z > b.z; });
    return out;
}

// Without patches, the jersey carries no style stripes and no number: a
// referee's dressing never sets their textures, nor a character's.
void AddTorso(BodyBuilder& body, bool goalie, const std::function<Vec3(double)>& spine, bool patches = true,
              const Dress& dress = LeagueDress())
{
    const std::vector<Level> torso = Torso(goalie);
    const Profile round = Round(body.Sides(16));

    Part pants = Vertical("Pants", round, dress.pants, Between(torso, 1.02, 0.76), spine);
    pants.capEnd = true;
    body.Put(pants);
    body.Put(Vertical("Jersey", round, dress.body, Between(torso, 1.50, 1.02), spine));

    // The neck, from inside the collar up into the head.
    const std::vector<Level> neck = {
        {1.50, 0.052, 0.052, Two(Spine2, 0.3, Neck)},
        {1.56, 0.050, 0.050, Two(Neck, 0.7, Head)},
        {1.62, 0.048, 0.048, Two(Neck, 0.3, Head)},
    };
    // A character's neck is skin of its own texture, worn through the jersey.
    body.Put(Vertical(dress.character ? "Jersey" : "wrists", Round(body.Sides(10)), dress.skin, neck, spine));
    if (!patches)
        return;

    // Stripes round the jersey, one band for each style, just off its surface.
    const double stripes[4][2] = {{1.02, 1.12}, {1.12, 1.22}, {1.22, 1.34}, {1.34, 1.42}};
    for (int s = 0; s < 4; ++s)
        body.Put(Vertical("JerseyStyle" + std::to_string(s), round, kJerseyStripe,
                          Between(torso, stripes[s][1], stripes[s][0], 0.004), spine));

    // The number on the back: a patch on the torso round its back, for each
    // style a different size and place.
    const struct {
        double half, top, bottom;
    } numbers[4] = {{0.6, 1.34, 1.12}, {0.8, 1.34, 1.12}, {0.5, 1.34, 1.22}, {0.6, 1.22, 1.02}};
    for (int s = 0; s < 4; ++s)
        body.Put(Vertical("NumberStyle" + std::to_string(s),
                          Arc(kPi - numbers[s].half, kPi + numbers[s].half, body.Sides(6)), kNumberPatch,
                          Between(torso, numbers[s].top, numbers[s].bottom, 0.006), spine));
}

struct Side {
    int clavicle, upperArm, forearm, hand, finger0, finger01, finger1, finger11;
    int thigh, calf, foot;
    double outward;   // +1 left, -1 right
};
const Side kLeft = {LClavicle, LUpperArm, LForearm, LHand, LFinger0, LFinger01, LFinger1, LFinger11,
                    LThigh, LCalf, LFoot, 1};
const Side kRight = {RClavicle, RUpperArm, RForearm, RHand, RFinger0, RFinger01, RFinger1, RFinger11,
                     RThigh, RCalf, RFoot, -1};

// A glove, or the bare hand under it; a hand is flat across the body.
void AddHand(BodyBuilder& body, const BodyFrames& rest, const Side& s, bool bare, double grow = 1.0,
             const Region& uv = kWhole)
{
    const auto hand = [&](double z) { return ChainAt(rest, {s.forearm, s.hand, s.finger1, s.finger11}, z); };
    const bool left = s.outward > 0;
    const double k = (bare ? 0.75 : 1.0) * grow, flat = (bare ? 0.6 : 1.0) * grow;
    const std::vector<Level> levels = {
        {0.95, 0.060 * k, 0.052 * flat, Two(s.forearm, 0.5, s.hand)},
        {0.90, 0.066 * k, 0.050 * flat, One(s.hand)},
        {0.84, 0.058 * k, 0.044 * flat, Two(s.hand, 0.6, s.finger1), 2},
        {0.78, 0.048 * k, 0.036 * flat, One(s.finger1)},
    };
    const std::string material = std::string(left ? "left" : "right") + (bare ? "Hand" : "Glove");
    Part p = Vertical(material, Round(body.Sides(10)), uv, levels, hand);
    p.capEnd = true;
    body.Put(p);

    // The thumb, at full detail.
    if (!body.Keeps(3))
        return;
    Part thumb;
    thumb.material = material;
    thumb.profile = Round(body.Sides(6));
    thumb.uv = uv;
    const Vec3 from = rest.at[s.hand], to = rest.at[s.finger01];
    AxesAlong(Sub(to, from), &thumb.a, &thumb.b);
    const Vec3 beyond = Add(to, Scale(Unit(Sub(to, from)), 0.01));
    thumb.rings = {
        {Add(from, Scale(Sub(to, from), 0.3)), 0.024 * k, 0.024 * k, One(s.hand), 0},
        {rest.at[s.finger0], 0.022 * k, 0.022 * k, Two(s.hand, 0.4, s.finger0), 0.5},
        {beyond, 0.018 * k, 0.018 * k, One(s.finger0), 1},
    };
    thumb.capEnd = true;
    body.Put(thumb);
}

std::vector<Level> SleeveLevels(const Side& s)
{
    return {
        {1.47, 0.055, 0.055, Three(s.upperArm, 0.5, s.clavicle, 0.3, Spine2)},
        {1.40, 0.062, 0.062, Two(s.upperArm, 0.7, s.clavicle)},
        {1.28, 0.058, 0.058, One(s.upperArm), 3},
        {1.18, 0.055, 0.055, Two(s.upperArm, 0.75, s.forearm), 2},
        {1.14, 0.054, 0.054, Two(s.upperArm, 0.5, s.forearm)},
        {1.09, 0.052, 0.052, Two(s.forearm, 0.75, s.upperArm), 2},
        {1.02, 0.050, 0.050, One(s.forearm), 3},
        {0.96, 0.048, 0.048, Two(s.forearm, 0.7, s.hand)},
    };
}

void AddArm(BodyBuilder& body, const BodyFrames& rest, const Side& s, bool goalie,
            const Dress& dress = LeagueDress())
{
    const auto arm = [&](double z) { return ChainAt(rest, {s.upperArm, s.forearm, s.hand}, z); };
    const double grow = goalie ? 1.2 : 1.0;
    Part sleevePart = Vertical("Sleeves", Round(body.Sides(10)), dress.sleeves, SleeveLevels(s), arm, grow);
    sleevePart.capStart = true;
    body.Put(sleevePart);
    if (goalie)
        return;

    const std::vector<Level> wrist = {
        {0.975, 0.036, 0.036, Two(s.forearm, 0.8, s.hand)},
        {0.91, 0.034, 0.034, Two(s.forearm, 0.3, s.hand)},
    };
    // A character has the glove only, bare or not as its texture paints it.
    if (dress.character) {
        AddHand(body, rest, s, false, 1.0, dress.glove);
        return;
    }
    body.Put(Vertical("wrists", Round(body.Sides(8)), kWhole, wrist, arm));

    // The glove, and under it the bare hand, which shows instead of it.
    AddHand(body, rest, s, false);
    AddHand(body, rest, s, true);
}

void AddGoalieHands(BodyBuilder& body, const BodyFrames& rest, const Dress& dress)
{
    // The blocker on the stick hand: a board on the back of the hand,
    // facing out.
    const auto rightHand = [&](double z) {
        return Add(ChainAt(rest, {RForearm, RHand, RFinger1, RFinger11}, z), Vec3{0.02, -0.045, 0});
    };
    const std::vector<Level> blocker = {
        {1.00, 0.10, 0.02, Two(RForearm, 0.5, RHand)},
        {0.87, 0.10, 0.02, One(RHand)},
        {0.74, 0.10, 0.02, One(RHand)},
    };
    Part b = Vertical("blocker", Box(), dress.glove, blocker, rightHand);
    b.capStart = b.capEnd = true;
    body.Put(b);

    // The trapper on the other hand: a big mitt with a cuff.
    const auto leftHand = [&](double z) { return ChainAt(rest, {LForearm, LHand, LFinger1, LFinger11}, z); };
    const std::vector<Level> trapper = {
        {0.98, 0.06, 0.05, Two(LForearm, 0.5, LHand)},
        {0.92, 0.10, 0.06, One(LHand)},
        {0.82, 0.12, 0.065, One(LHand), 2},
        {0.72, 0.08, 0.05, Two(LHand, 0.5, LFinger1)},
    };
    Part t = Vertical("glove", Round(body.Sides(12)), dress.glove, trapper, leftHand);
    t.capEnd = true;
    body.Put(t);
}

void AddLeg(BodyBuilder& body, const BodyFrames& rest, const Side& s, bool goalie, bool patches = true,
            const Dress& dress = LeagueDress())
{
    const auto leg = [&](double z) { return ChainAt(rest, {s.thigh, s.calf, s.foot}, z); };
    const std::vector<Level> pants = {
        {0.93, 0.085, 0.080, Two(Pelvis, 0.5, s.thigh)},
        {0.80, 0.088, 0.083, Two(s.thigh, 0.85, Pelvis), 2},
        {0.66, 0.082, 0.078, One(s.thigh), 3},
        {0.54, 0.078, 0.075, Two(s.thigh, 0.8, s.calf)},
    };
    body.Put(Vertical("Pants", Round(body.Sides(10)), dress.pants, pants, leg, goalie ? 1.1 : 1.0));

    const std::vector<Level> sock = {
        {0.56, 0.066, 0.066, Two(s.thigh, 0.8, s.calf)},
        {0.47, 0.062, 0.062, Two(s.thigh, 0.5, s.calf)},
        {0.40, 0.060, 0.060, Two(s.calf, 0.8, s.thigh)},
        {0.30, 0.056, 0.056, One(s.calf)},
        {0.22, 0.048, 0.048, One(s.calf)},
        {0.16, 0.044, 0.044, Two(s.calf, 0.6, s.foot)},
    };
    const Profile round = Round(body.Sides(10));
    body.Put(Vertical("socks", round, dress.socks, sock, leg));
    if (!goalie && patches) {
        const double bands[4][2] = {{0.40, 0.30}, {0.47, 0.40}, {0.30, 0.22}, {0.56, 0.47}};
        for (int k = 0; k < 4; ++k)
            body.Put(Vertical("sockStyle" + std::to_string(k), round, kSockStripe,
                              Between(sock, bands[k][0], bands[k][1], 0.003), leg));
    }

    // The skate: the boot's shaft round the ankle, the boot along the foot
    // and the blade under it.
    const std::vector<Level> shaft = {
        {0.24, 0.058, 0.058, Two(s.calf, 0.6, s.foot)},
        {0.12, 0.062, 0.062, One(s.foot)},
    };
    body.Put(Vertical("skates", round, dress.boot, shaft, leg));

    const Vec3 foot = rest.at[s.foot];
    const auto along = [&](const std::string& material, const Profile& profile, const Region& uv,
                           std::vector<std::array<double, 4>> rings, bool caps) {
        // rings: forward offset, height, half height, half width
        Part p;
        p.material = material;
        p.profile = profile;
        p.uv = uv;
        AxesAlong({1, 0, 0}, &p.a, &p.b);
        const double first = rings.front()[0], last = rings.back()[0];
        for (const auto& r : rings)
            p.rings.push_back(
                {{foot[0] + r[0], foot[1], r[1]}, r[2], r[3], One(s.foot), (r[0] - first) / (last - first)});
        p.capStart = p.capEnd = caps;
        body.Put(p);
    };
    along("skates", Box(), dress.boot,
          {{-0.07, 0.075, 0.045, 0.048}, {0.06, 0.075, 0.045, 0.048}, {0.19, 0.06, 0.03, 0.04}}, true);
    along("skates", Box(), dress.blade, {{-0.11, 0.015, 0.015, 0.004}, {0.22, 0.015, 0.015, 0.004}}, true);
    if (!goalie) {
        // The second axis of a part running forward points to the right, so
        // the outer side of a left boot is its minus side.
        const int outer = s.outward > 0 ? -1 : 1;
        // from, to (forward of the ankle), height, half height: where the
        // boot is full width.
        const double plates[4][4] = {
            {-0.05, 0.05, 0.075, 0.02},
            {-0.07, 0.0, 0.075, 0.04},
            {0.0, 0.06, 0.10, 0.015},
            {-0.07, 0.06, 0.045, 0.008},
        };
        for (int k = 0; k < 4 && patches; ++k) {
            const double* q = plates[k];
            along("skateStyle" + std::to_string(k), Plate(outer), kSkateStripe,
                  {{q[0], q[2], q[3], 0.051}, {q[1], q[2], q[3], 0.051}}, false);
        }
        return;
    }

    // The goalie's pad, in front of the leg from the thigh to the skate.
    const auto pad = [&](double z) { return Add(leg(z), Vec3{0.05, 0, 0}); };
    // Wide, but the two pads never meet: a corner the left and the right
    // leg shared would tear apart as the legs moved.
    const double half = 0.095;
    const std::vector<Level> pads = {
        {0.80, 0.07, half, One(s.thigh)},
        {0.62, 0.07, half, One(s.thigh), 2},
        {0.50, 0.07, half, Two(s.thigh, 0.6, s.calf)},
        {0.44, 0.07, half, Two(s.thigh, 0.4, s.calf)},
        {0.30, 0.07, half, One(s.calf), 2},
        {0.12, 0.07, half, Two(s.calf, 0.7, s.foot)},
        {0.04, 0.07, half, Two(s.calf, 0.5, s.foot)},
    };
    Part p = Vertical("pads", Box(), dress.pads, pads, pad);
    p.capStart = p.capEnd = true;
    body.Put(p);
}

// A character's head, on its body as the league players' heads are not: a
// rounded block from the neck up, the face forward, worn through the
// fantasy helmet so that it takes the character's texture.
void AddCharacterHead(BodyBuilder& body, const BodyFrames& rest)
{
    const auto head = [&](double z) { return ChainAt(rest, {Head, Neck}, z); };
    const std::vector<Level> levels = {
        {1.90, 0.030, 0.030, One(Head)},
        {1.87, 0.080, 0.075, One(Head)},
        {1.81, 0.105, 0.095, One(Head)},
        {1.73, 0.105, 0.095, One(Head)},
        {1.66, 0.085, 0.075, One(Head)},
        {1.60, 0.052, 0.052, Two(Neck, 0.3, Head)},
    };
    Part p = Vertical("fantHelmet", Round(body.Sides(12)), kCharacterHead, levels, head);
    p.capStart = true;
    body.Put(p);
}

// ---------------------------------------------------------------------------
// Textures

constexpr uint32_t kOpaque = 0x80u << 24;

uint32_t Rgb(int r, int g, int b, uint32_t alpha = kOpaque)
{
    return uint32_t(r & 255) | uint32_t(g & 255) << 8 | uint32_t(b & 255) << 16 | alpha;
}

struct Colour {
    int r, g, b;
};

template <typename F> void TrueColourTexture(ChunkWriter& w, const char* name, int size, F colourAt)
{
    Bytes b(size * size * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const uint32_t c = colourAt(x, y);
            for (int i = 0; i < 4; ++i)
                b[4 * (y * size + x) + i] = static_cast<uint8_t>(c >> (8 * i));
        }
    WritePS2Texture(w, name, SampleTextureHeader(PSMCT32, size, size), b);
}

// The jersey texture's regions in a team's colour: body, sleeves, pants,
// socks and the two stripes.
void JerseyTexture(ChunkWriter& w, const char* name, Colour team)
{
    TrueColourTexture(w, name, 64, [team](int x, int y) {
        const uint32_t main = Rgb(team.r, team.g, team.b), white = Rgb(0xF0, 0xF0, 0xF0);
        if (y < 32) {
            if (x < 32)   // the body: a darker yoke, a band above the hem
                return y < 5 ? Rgb(team.r * 3 / 4, team.g * 3 / 4, team.b * 3 / 4) : (y >= 25 && y < 28) ? white : main;
            return (y >= 20 && y < 23) ? white : main;   // the sleeves, a band at the elbow
        }
        if (y < 48)
            return x < 32 ? Rgb(0x18, 0x18, 0x30) : (y >= 34 && y < 37) ? white : main;   // pants, socks
        if (y < 56)
            return x < 32 ? ((y == 51 || y == 52) ? main : white) : white;   // the stripes
        return Rgb(0x80, 0x80, 0x80);
    });
}

// White digits "19" on a clear ground, drawn from 3 x 5 cells; stored
// upside down, as the number patch shows its texture.
uint32_t NumberTexel(int x, int y)
{
    y = 31 - y;
    static const char* const digits[2][5] = {{".#.", "##.", ".#.", ".#.", "###"}, {"###", "#.#", "###", "..#", "###"}};
    const int cell = 4, top = 6;
    for (int d = 0; d < 2; ++d) {
        const int left = 3 + d * 14;
        const int cx = (x - left) / cell, cy = (y - top) / cell;
        if (x >= left && cx < 3 && y >= top && cy < 5 && digits[d][cy][cx] == '#')
            return Rgb(0xF8, 0xF8, 0xF8);
    }
    return Rgb(0, 0, 0, 0);
}

void SkaterTextures(ChunkWriter& w)
{
    JerseyTexture(w, kBodyJerseyTexture, {0x1C, 0x3C, 0xA8});
    TrueColourTexture(w, kBodySkateTexture, 32, [](int, int y) {
        if (y < 20)   // the boot, a grey line along it
            return (y == 8 || y == 9) ? Rgb(0x70, 0x70, 0x70) : Rgb(0x18, 0x18, 0x18);
        if (y < 24)
            return Rgb(0xC0, 0xC0, 0xC8);   // the blade
        return (y >= 27 && y < 29) ? Rgb(0xC8, 0x20, 0x20) : Rgb(0xF0, 0xF0, 0xF0);
    });
    TrueColourTexture(w, kBodyGloveTexture, 32, [](int x, int y) {
        if (y < 6)
            return Rgb(0xF0, 0xF0, 0xF0);   // the cuff
        return (y > 16 && x % 8 < 2) ? Rgb(0x10, 0x20, 0x60) : Rgb(0x1C, 0x3C, 0xA8);
    });
    TrueColourTexture(w, kBodySkinTexture, 32,
                      [](int, int y) { return Rgb(0xD8 - y / 4, 0xA8 - y / 4, 0x88 - y / 4); });
    TrueColourTexture(w, kBodyNumberTexture, 32, NumberTexel);
}

void GoalieTextures(ChunkWriter& w)
{
    const Colour team = {0xB0, 0x20, 0x28};
    JerseyTexture(w, kGoalieJerseyTexture, team);
    TrueColourTexture(w, kGoaliePadsTexture, 32, [team](int, int y) {
        return y % 16 < 4 ? Rgb(team.r, team.g, team.b) : Rgb(0xF0, 0xF0, 0xF0);
    });
    TrueColourTexture(w, kGoalieBlockerTexture, 32, [team](int x, int y) {
        const bool border = x < 3 || y < 3 || x >= 29 || y >= 29;
        return border ? Rgb(team.r, team.g, team.b) : Rgb(0xF0, 0xF0, 0xF0);
    });
    TrueColourTexture(w, kGoalieTrapperTexture, 32, [team](int x, int y) {
        const int dx = x - 16, dy = y - 16;
        return dx * dx + dy * dy < 64 ? Rgb(0xF0, 0xF0, 0xF0) : Rgb(team.r, team.g, team.b);
    });
}

} // namespace

PolySkelDesc BodyMesh(bool goalie, int detail)
{
    BodyLook look;
    look.goalie = goalie;
    return BodyMesh(look, detail);
}

PolySkelDesc BodyMesh(const BodyLook& look, int detail)
{
    BodyBuilder body(detail, look.girth);
    const Dress dress = DressOf(look);
    // A character's dressing sets no style or number textures.
    const bool patches = !look.character;
    const BodyFrames rest = Forward(Pose{});
    const auto spine = [&](double z) { return ChainAt(rest, {Neck, Spine2, Spine1, Spine, Pelvis}, z); };
    AddTorso(body, look.goalie, spine, patches, dress);
    for (const Side* s : {&kLeft, &kRight}) {
        AddArm(body, rest, *s, look.goalie, dress);
        AddLeg(body, rest, *s, look.goalie, patches, dress);
    }
    if (look.goalie)
        AddGoalieHands(body, rest, dress);
    if (look.character)
        AddCharacterHead(body, rest);
    return body.Finish(kBodyMeshName);
}

namespace {

// What the mesh's stored fields and the loader cannot hold: an empty string
// when it fits.
std::string TooLarge(const PolySkelDesc& mesh)
{
    // The posed joints must fit the vector unit below its world matrix.
    if (mesh.joints.size() > 28)
        return "more than 28 joints";
    for (const PolySkelPacketDesc& packet : mesh.packets) {
        if (packet.vertices.size() > 0xFFFF || packet.clusters.size() > 127)
            return "a packet with too many vertices or clusters";
        for (const PolySkelClusterDesc& cluster : packet.clusters)
            if (cluster.indices.size() > 0xFFFF)
                return "a cluster with too many indices";
    }
    return {};
}

} // namespace

std::string MeshTooLarge(const PolySkelDesc& mesh)
{
    return TooLarge(mesh);
}

PolySkelDesc RefereeBodyMesh(const char* name)
{
    BodyBuilder body(3);
    const BodyFrames rest = Forward(Pose{});
    const auto spine = [&](double z) { return ChainAt(rest, {Neck, Spine2, Spine1, Spine, Pelvis}, z); };
    AddTorso(body, false, spine, false);
    for (const Side* s : {&kLeft, &kRight}) {
        AddArm(body, rest, *s, false);
        AddLeg(body, rest, *s, false, false);
    }
    return body.Finish(name);
}

PolySkelDesc BodyPieceMesh(BodyPiece piece, const char* name)
{
    BodyBuilder body(3);
    const BodyFrames rest = Forward(Pose{});
    const auto spine = [&](double z) { return ChainAt(rest, {Neck, Spine2, Spine1, Spine, Pelvis}, z); };
    const Profile round = Round(body.Sides(16));
    switch (piece) {
    case BodyPiece::Shirt:
        body.Put(Vertical("Jersey", round, kJerseyBody, Between(Torso(false), 1.50, 1.02), spine));
        for (const Side* s : {&kLeft, &kRight}) {
            const auto arm = [&](double z) { return ChainAt(rest, {s->upperArm, s->forearm, s->hand}, z); };
            Part sleeve = Vertical("Sleeves", Round(body.Sides(10)), kJerseySleeves, SleeveLevels(*s), arm);
            sleeve.capStart = true;
            body.Put(sleeve);
        }
        break;
    case BodyPiece::ShoulderPads: {
        // Over the shirt: the yoke round the chest and a cap over each
        // shoulder, standing off the jersey so that it never shows through.
        Part yoke = Vertical("Jersey", round, kWhole, Between(Torso(false), 1.50, 1.22, 0.025), spine);
        yoke.capEnd = true;
        body.Put(yoke);
        for (const Side* s : {&kLeft, &kRight}) {
            const auto arm = [&](double z) { return ChainAt(rest, {s->upperArm, s->forearm, s->hand}, z); };
            Part cap = Vertical("Jersey", Round(body.Sides(10)), kWhole, Between(SleeveLevels(*s), 1.47, 1.28, 0.02),
                                arm);
            cap.capStart = true;
            body.Put(cap);
        }
        break;
    }
    case BodyPiece::LeftGlove:
    case BodyPiece::RightGlove:
        // A little larger than the body's own glove, which it covers.
        AddHand(body, rest, piece == BodyPiece::LeftGlove ? kLeft : kRight, false, 1.06);
        break;
    case BodyPiece::LeftHand:
    case BodyPiece::RightHand:
        AddHand(body, rest, piece == BodyPiece::LeftHand ? kLeft : kRight, true);
        break;
    }
    return body.Finish(name);
}

Bytes PeopleFile(const PeopleFileDesc& file, std::string* error)
{
    const PolySkelDesc mesh = BodyMesh(file.goalie, file.detail);
    *error = TooLarge(mesh);
    if (!error->empty())
        return {};
    ChunkWriter w;
    // The skater's textures travel with his full-detail body, the goalie's
    // with his; the lower details are dressed with the same ones.
    if (file.goalie)
        GoalieTextures(w);
    else if (file.detail == 3)
        SkaterTextures(w);
    WritePolySkel(w, mesh);
    return w.Finish();
}

void AddPeopleFiles(DiscBuilder& disc)
{
    for (const PeopleFileDesc& file : kPeopleFiles) {
        std::string error;
        Bytes bytes = PeopleFile(file, &error);
        if (!error.empty()) {
            disc.Refuse(std::string(file.path) + ": the body mesh has " + error);
            continue;
        }
        disc.Add(file.path, std::move(bytes));
    }
}
