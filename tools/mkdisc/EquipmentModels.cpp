// The rigid equipment: skater and goalie sticks, helmets, goalie masks and
// loose gloves, each a surface swept over a grid of (s, t) and cut into one
// strip per row of the grid.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <functional>

#include "tools/mkdisc/EquipmentFiles.h"
#include "tools/mkdisc/ModelFiles.h"
#include "tools/mkdisc/PeopleVectors.h"
#include "tools/mkdisc/SkaterAnimations.h"

namespace {

using biped::Vec3;
using namespace peoplevec;
constexpr double kPi = 3.14159265358979323846;

using SurfaceFn = std::function<Vec3(double s, double t)>;
using TexFn = std::function<std::array<double, 2>(double s, double t)>;
// Which cells of the grid are kept: holes (a mask's eyes) are left out.
using KeepFn = std::function<bool(double s, double t)>;

SLDVector Position(const Vec3& p, bool startsStrip)
{
    return {static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2]),
            startsStrip ? SLD_NO_DRAW : 0u};
}

SLDVector TexCoord(double s, double t)
{
    // Vertex colour 128 in each channel: the texture as it is.
    SLDVector stq;
    stq.x = std::bit_cast<float>(SLDPackColourInto(static_cast<float>(s), 128));
    stq.y = std::bit_cast<float>(SLDPackColourInto(static_cast<float>(t), 128));
    stq.z = std::bit_cast<float>(SLDPackColourInto(1.0f, 128));
    stq.w = 0x80;
    return stq;
}

// The surface's normal from its two directions, taken a little inside the
// grid where a pole (all of a row at one point) has no direction along s.
Vec3 NormalAt(const SurfaceFn& at, double s, double t)
{
    const double e = 1e-3;
    const double tc = std::clamp(t, 0.01, 0.99);
    const Vec3 ds = Sub(at(s + e, tc), at(s - e, tc));
    const Vec3 dt = Sub(at(s, tc + e), at(s, tc - e));
    return Unit(Cross(ds, dt));
}

// Which way the surface faces: outwards, away from `inside` (the middle of
// what it wraps, or the grid's own middle when not given), as most of its
// normals agree; the lights and the shine both need them pointing out.
bool FacesInwards(const SurfaceFn& at, int columns, int rows, const Vec3* inside)
{
    Vec3 middle = {0, 0, 0};
    if (inside) {
        middle = *inside;
    } else {
        for (int r = 0; r <= rows; ++r)
            for (int col = 0; col <= columns; ++col)
                middle = Add(middle, at(double(col) / columns, double(r) / rows));
        middle = Scale(middle, 1.0 / ((rows + 1) * (columns + 1)));
    }
    double votes = 0;
    for (int r = 0; r <= rows; ++r)
        for (int col = 0; col <= columns; ++col) {
            const double s = double(col) / columns, t = double(r) / rows;
            votes += Dot(NormalAt(at, s, t), Sub(at(s, t), middle)) < 0 ? 1 : -1;
        }
    return votes > 0;
}

// One strip per row band; a kept run of cells after a hole starts anew.
SLDClusterDesc Grid(int material, int columns, int rows, const SurfaceFn& at, const TexFn& tex,
                    const Vec3* inside = nullptr, const KeepFn& keep = nullptr)
{
    SLDClusterDesc c;
    c.material = material;
    const bool flip = FacesInwards(at, columns, rows, inside);
    for (int r = 0; r < rows; ++r) {
        bool running = false;
        for (int col = 0; col <= columns; ++col) {
            const double s = double(col) / columns;
            const double sNext = double(col + 1) / columns;
            const double t0 = double(r) / rows, t1 = double(r + 1) / rows;
            // The cell to the right of this column.
            const bool cellKept = col < columns && (!keep || keep((s + sNext) / 2, (t0 + t1) / 2));
            if (!running && !cellKept)
                continue;
            for (double t : {t0, t1}) {
                c.positions.push_back(Position(at(s, t), !running));
                const auto uv = tex(s, t);
                c.stq.push_back(TexCoord(uv[0], uv[1]));
                const Vec3 n = Scale(NormalAt(at, s, t), flip ? -1 : 1);
                c.normals.push_back({static_cast<float>(n[0]), static_cast<float>(n[1]), static_cast<float>(n[2]), 0});
            }
            running = cellKept;
        }
    }
    return c;
}

void Append(SLDClusterDesc& to, const SLDClusterDesc& from)
{
    to.positions.insert(to.positions.end(), from.positions.begin(), from.positions.end());
    to.stq.insert(to.stq.end(), from.stq.begin(), from.stq.end());
    to.normals.insert(to.normals.end(), from.normals.begin(), from.normals.end());
}

// A rounded rectangle of half sizes a and b round the angle 2 pi s.
std::array<double, 2> RoundedBox(double s, double a, double b)
{
    const double angle = 2 * kPi * s;
    const double c = std::cos(angle), d = std::sin(angle);
    const auto soft = [](double v) { return (v < 0 ? -1 : 1) * std::pow(std::fabs(v), 0.4); };
    return {a * soft(c), b * soft(d)};
}

// A point along a polyline, by its share of the whole length, and the
// polyline's direction there.
struct Polyline {
    std::vector<Vec3> points;
    double Length() const
    {
        double l = 0;
        for (size_t i = 0; i + 1 < points.size(); ++i)
            l += std::sqrt(Dot(Sub(points[i + 1], points[i]), Sub(points[i + 1], points[i])));
        return l;
    }
    Vec3 At(double t, Vec3* direction) const
    {
        double left = std::clamp(t, 0.0, 1.0) * Length();
        for (size_t i = 0; i + 1 < points.size(); ++i) {
            const Vec3 d = Sub(points[i + 1], points[i]);
            const double l = std::sqrt(Dot(d, d));
            if (left <= l || i + 2 == points.size()) {
                *direction = Unit(d);
                return Add(points[i], Scale(d, std::min(left, l) / l));
            }
            left -= l;
        }
        *direction = {0, 1, 0};
        return points.front();
    }
};

// ---------------------------------------------------------------------------
// Skater sticks, in the stick joint's frame.

struct StickShape {
    const char* name;
    double curve;   // how far the toe bends across
    double toe;     // 1 a rounded toe, 0 a square one
};
const StickShape kSticks[4] = {
    {"stick0", 0.015, 1.0},
    {"stick1", 0.030, 1.0},
    {"stick2", 0.045, 0.0},
    {"stick3", 0.022, 0.5},
};
// The stick joint is the top hand at the butt: the stick's collision
// spheres run from the joint itself down to the blade, so the shaft ends
// there, with no more above it than the end of the knob in the glove.
constexpr double kButt = 0.03;
constexpr double kBladeHeight = 0.066;
// The bearing at which a skater carries his stick (radians to the left of
// ahead), as the skating animations aim it.
constexpr double kCarryBearing = -0.25;

// Up, in the stick joint's frame, while the skater skates with his stick on
// the ice: the animations aim the joint so that the puck point of the
// stick lies on the ice, and turn it about the shaft so that its third axis
// lies level; the blade is then level along the ice in the plane of the
// shaft.
Vec3 StickUp()
{
    using namespace biped;
    Pose pose;
    SkaterBase(pose, 1.0);
    pose.aimStick = true;
    pose.bladeAzimuth = kCarryBearing;
    const BodyFrames f = Forward(pose);
    const Mat3 stick = Mul(AimStick(pose).prop, f.frame[RHand]);
    return Unit({stick[0][2], stick[1][2], stick[2][2]});
}

SLDObjectDesc SkaterStick(const StickShape& shape, int segments)
{
    // The blade: its bottom edge on the ice below the puck point, running
    // level away from the skater, heel to toe.
    const Vec3 up = StickUp();
    const Vec3 puck = {biped::kBladeInProp[0], biped::kBladeInProp[1], biped::kBladeInProp[2]};
    const Vec3 down = Unit(puck);
    const Vec3 level = Unit(Sub(down, Scale(up, Dot(down, up))));
    const Vec3 edge = Sub(puck, Scale(up, biped::kPuckOnIce));
    const Vec3 heel = Sub(edge, Scale(level, 0.15));

    SLDObjectDesc object;
    object.name = shape.name;
    // The shaft from above the grip down into the heel.
    const Vec3 into = Add(heel, Scale(up, 0.035));
    const Polyline shaft = {{Scale(Unit(into), -kButt), Add(into, Scale(up, 0.04)), into}};
    const SurfaceFn shaftAt = [&shaft](double s, double t) {
        Vec3 d;
        const Vec3 centre = shaft.At(t, &d);
        // Across the shaft in its plane, and through it.
        const Vec3 a = Unit(Cross(d, {0, 0, 1}));
        const auto q = RoundedBox(s, 0.014, 0.010);
        return Add(centre, Add(Scale(a, q[0]), Vec3{0, 0, q[1]}));
    };
    object.clusters.push_back(Grid(0, segments, 10, shaftAt, [](double s, double t) {
        return std::array<double, 2>{0.02 + 0.96 * t, 0.04 + 0.42 * s};
    }));

    const SurfaceFn bladeAt = [=](double s, double t) {
        // Full height to the toe's rounding.
        double h = kBladeHeight / 2;
        if (t > 0.8)
            h *= 1 - shape.toe * 0.5 * (1 - std::sqrt(std::max(0.0, 1 - std::pow((t - 0.8) / 0.2, 2))));
        const auto q = RoundedBox(s, h, 0.004);
        const Vec3 bottom = Add(heel, Scale(level, 0.31 * t));
        const Vec3 middle = Add(bottom, Scale(up, h + q[0]));
        return Add(middle, Vec3{0, 0, shape.curve * t * t + q[1]});
    };
    object.clusters.push_back(Grid(0, segments, 8, bladeAt, [](double s, double t) {
        return std::array<double, 2>{0.02 + 0.96 * t, 0.54 + 0.42 * s};
    }));
    return object;
}

// ---------------------------------------------------------------------------
// Helmets and masks, in the head joint's frame: x up, y forward, z left.

// The reference head's middle and its half sizes (up, forward, across).
const Vec3 kHeadCentre = {0.09, 0, 0};
constexpr double kHeadUp = 0.115, kHeadForward = 0.10, kHeadAcross = 0.085;

// A direction round the head: s from the back (0) through the right side to
// the front (0.5) and round the left.
Vec3 Around(double s)
{
    const double a = 2 * kPi * s;
    return {0, -std::cos(a), -std::sin(a)};
}
// How much a direction round the head faces forward (1 ahead, 0 at the
// sides and behind).
double Frontness(double s) { return std::max(0.0, -std::cos(2 * kPi * s)); }

// A point on a shell `gap` outside the head, at polar angle `polar` from the
// crown and round the head at s.
Vec3 Shell(double s, double polar, double gap)
{
    const Vec3 d = Around(s);
    return {kHeadCentre[0] + (kHeadUp + gap) * std::cos(polar),
            (kHeadForward + gap) * std::sin(polar) * d[1], (kHeadAcross + gap) * std::sin(polar) * d[2]};
}

// The helmet's edge: above the brow in front, below the ears at the sides and
// the back.
double HelmetRim(double s) { return 1.95 - 0.78 * std::pow(Frontness(s), 2); }

TexFn RoundTheHead(double v0, double v1)
{
    return [v0, v1](double s, double t) { return std::array<double, 2>{s, v0 + (v1 - v0) * t}; };
}

// The shell in two bands (slots 0 and 1) and, for a skater's helmet, the
// visor in slot 2.
std::vector<SLDClusterDesc> HelmetShell(int segments, int rows, double gap)
{
    const double split = 0.78;
    const SurfaceFn top = [=](double s, double t) { return Shell(s, HelmetRim(s) * split * t, gap); };
    const SurfaceFn band = [=](double s, double t) {
        return Shell(s, HelmetRim(s) * (split + (1 - split) * t), gap + 0.004 * t);
    };
    return {Grid(0, segments, rows, top, RoundTheHead(0.02, 0.78), &kHeadCentre),
            Grid(1, segments, std::max(1, rows / 3), band, RoundTheHead(0.78, 0.98), &kHeadCentre)};
}

SLDClusterDesc Visor(int segments)
{
    // A curved shield under the helmet's front edge, from the brow to the
    // tip of the nose, round two thirds of the front.
    const SurfaceFn at = [](double s, double t) {
        const double round = 0.5 + (s - 0.5) * 0.42;
        const Vec3 d = Around(round);
        const double up = kHeadCentre[0] + 0.055 - 0.085 * t;
        return Vec3{up, (kHeadForward + 0.03) * d[1], (kHeadAcross + 0.035) * d[2]};
    };
    return Grid(2, segments, 3, at, [](double s, double t) { return std::array<double, 2>{s, 0.01 + 0.98 * t}; },
                &kHeadCentre);
}

// A goalie's cage: wires over the face, taking the visor's opaque frame.
SLDClusterDesc Cage(int material, double top, double bottom, double halfWidth)
{
    SLDClusterDesc cage;
    cage.material = material;
    const auto wire = [&](std::vector<SLDVector> points) {
        SLDClusterDesc c = TubeCluster(material, points, 0.0025, 4);
        for (SLDVector& stq : c.stq) {
            stq.x = std::bit_cast<float>(SLDPackColourInto(0.5f, 128));
            stq.y = std::bit_cast<float>(SLDPackColourInto(0.02f, 128));
        }
        Append(cage, c);
    };
    const auto point = [&](double round, double up) {
        const Vec3 d = Around(0.5 + round);
        return SLDVector{static_cast<float>(up), static_cast<float>((kHeadForward + 0.045) * d[1]),
                         static_cast<float>((kHeadAcross + 0.05) * d[2]), 0};
    };
    // Bars across, then bars down.
    for (int k = 0; k <= 4; ++k) {
        const double up = top + (bottom - top) * k / 4;
        std::vector<SLDVector> points;
        for (int i = 0; i <= 6; ++i)
            points.push_back(point(-halfWidth + 2 * halfWidth * i / 6, up));
        wire(points);
    }
    for (int i = 0; i <= 4; ++i) {
        const double round = -halfWidth * 0.8 + 1.6 * halfWidth * i / 4;
        wire({point(round, top), point(round, (top + bottom) / 2), point(round, bottom)});
    }
    return cage;
}

// A mask round the whole head, down to the chin in front. Its eye opening
// (a window for the cage, or two eye holes) is left out.
SLDClusterDesc MaskShell(int segments, bool window)
{
    const SurfaceFn at = [](double s, double t) {
        const double rim = 1.95 + 0.55 * std::pow(Frontness(s), 2);
        return Shell(s, rim * t, 0.018);
    };
    // Polar angles as the front of the mask has them.
    const KeepFn keep = [window](double s, double t) {
        const double round = s - 0.5, polar = 2.5 * t;
        if (window)
            return !(std::fabs(round) < 0.11 && polar > 1.15 && polar < 2.1);
        // Two eye holes either side of the nose.
        return !(std::fabs(std::fabs(round) - 0.055) < 0.03 && polar > 1.2 && polar < 1.55);
    };
    return Grid(0, segments, 14, at, RoundTheHead(0.02, 0.98), &kHeadCentre, keep);
}

// ---------------------------------------------------------------------------
// The goalie's stick, in his stick joint's frame as his stance holds it.

SLDObjectDesc GoalieStick()
{
    using namespace biped;
    Pose pose;
    GoalieBase(pose, 1.0);
    const BodyFrames f = Forward(pose);
    const Vec3 grip = f.at[RProp];
    const Mat3& frame = f.frame[RProp];
    // Body frame (x forward, y left, z up, the ice at 0) into the joint's.
    const auto local = [&](const Vec3& p) {
        const Vec3 d = Sub(p, grip);
        return Vec3{Dot(d, frame[0]), Dot(d, frame[1]), Dot(d, frame[2])};
    };
    // The heel on the ice in front of the skates, a little to the stick
    // side; the blade lies across towards the glove side.
    const Vec3 heel = {std::max(grip[0] + 0.2, 0.45), grip[1] + 0.05, 0.0};
    const Vec3 along = Unit(Sub(heel, grip));
    const Vec3 butt = Add(grip, Scale(along, -kButt));
    const Vec3 bladeDir = Unit({0.25, 1.0, 0});
    const Vec3 flat = Unit(Cross(along, bladeDir));   // through the paddle and the blade

    SLDObjectDesc object;
    object.name = "Stick";
    const double paddleStart = 0.55;   // the share of the shaft above the paddle
    const SurfaceFn blade = [=](double s, double t) {
        const double h = 0.045 * (t > 0.85 ? 1 - 0.5 * (t - 0.85) / 0.15 : 1.0);
        const auto q = RoundedBox(s, h, 0.006);
        const Vec3 bottom = Add(heel, Scale(bladeDir, 0.40 * t));
        return local(Add(bottom, Add(Vec3{0, 0, h + q[0]}, Scale(flat, q[1]))));
    };
    object.clusters.push_back(Grid(0, 8, 6, blade, [](double s, double t) {
        return std::array<double, 2>{0.02 + 0.96 * t, 0.02 + 0.96 * s};
    }));
    const double length = std::sqrt(Dot(Sub(heel, butt), Sub(heel, butt)));
    const SurfaceFn shaft = [=](double s, double t) {
        const Vec3 centre = Add(butt, Scale(along, length * t));
        // The paddle widens across towards the blade.
        const double wide = t < paddleStart ? 0.015 : 0.045;
        const Vec3 across = Unit(Cross(flat, along));
        const auto q = RoundedBox(s, wide, 0.011);
        return local(Add(centre, Add(Scale(across, q[0]), Scale(flat, q[1]))));
    };
    object.clusters.push_back(Grid(1, 8, 8, shaft, [](double s, double t) {
        return std::array<double, 2>{0.02 + 0.96 * t, 0.02 + 0.96 * s};
    }));
    return object;
}

// ---------------------------------------------------------------------------
// Loose gloves: a mitt lying palm down, cuff towards -x, the finger rolls
// on its back.

SLDObjectDesc LooseGlove(const char* name, bool left)
{
    const SurfaceFn at = [left](double s, double t) {
        const double x = -0.15 + 0.30 * t;
        // The cuff flaring at its opening, the hand, the rounded finger tips.
        double a = t < 0.3 ? 0.066 - 0.014 * t : 0.07, b = t < 0.3 ? 0.056 : 0.048;
        if (t > 0.85) {
            const double k = std::sqrt(std::max(0.0, 1 - std::pow((t - 0.85) / 0.15, 2)));
            a *= 0.3 + 0.7 * k;
            b *= 0.3 + 0.7 * k;
        }
        // Round from the back of the hand: the palm (the texture's middle,
        // s = 0.5) underneath.
        const double angle = 2 * kPi * s + kPi / 2;
        const auto soft = [](double v) { return (v < 0 ? -1 : 1) * std::pow(std::fabs(v), 0.4); };
        const double across = a * soft(std::cos(angle)), up = b * soft(std::sin(angle));
        // Four finger rolls along the back, from the knuckles to the tips.
        const double back = std::max(0.0, up / b);
        const double rolls = (t > 0.45 && t < 0.97) ? 0.009 * back * std::fabs(std::sin(2 * kPi * (across / a + 1))) : 0;
        // The thumb bulges out on its own side.
        const double thumb = (t > 0.35 && t < 0.7) ? 0.02 * std::sin(kPi * (t - 0.35) / 0.35) : 0.0;
        const double dir = left ? 1 : -1;
        const double y = across * dir > 0 ? across + dir * thumb : across;
        return Vec3{x, y, b + up + rolls};
    };
    SLDObjectDesc object;
    object.name = name;
    object.clusters.push_back(Grid(0, 24, 12, at, [](double s, double t) {
        return std::array<double, 2>{0.02 + 0.96 * s, 0.02 + 0.96 * t};
    }));
    return object;
}

} // namespace

Bytes SkaterEquipmentModelFile()
{
    SLDBlockDesc block;
    for (const StickShape& shape : kSticks)
        block.objects.push_back(SkaterStick(shape, 8));
    SLDObjectDesc helmet;
    helmet.name = "Helmet0";
    helmet.clusters = HelmetShell(16, 6, 0.022);
    helmet.clusters.push_back(Visor(10));
    block.objects.push_back(helmet);
    block.textures = {"st00_0", "he00_0", "visor"};
    // Every stick cluster names the stick texture; the helmet's its own.
    for (SLDObjectDesc& object : block.objects)
        if (object.name == "Helmet0") {
            object.clusters[0].material = 1;
            object.clusters[1].material = 1;
            object.clusters[2].material = 2;
        }
    return WriteSLDBlock(block);
}

Bytes GoalieEquipmentModelFile()
{
    SLDBlockDesc block;
    block.objects.push_back(GoalieStick());
    // The three masks: "helmet2" open at the eyes behind a cage, "helmet1" a
    // player's helmet with a full cage, "helmet3" a one-piece mask.
    SLDObjectDesc modern{"helmet2", {}};
    modern.clusters.push_back(MaskShell(18, true));
    modern.clusters.push_back(Cage(1, 0.135, 0.035, 0.11));
    SLDObjectDesc caged{"helmet1", {}};
    // The helmet's two bands as one slot: slot 1 is the cage's.
    const std::vector<SLDClusterDesc> shell = HelmetShell(16, 6, 0.022);
    caged.clusters.push_back(shell[0]);
    Append(caged.clusters[0], shell[1]);
    caged.clusters.push_back(Cage(1, 0.135, -0.03, 0.14));
    SLDObjectDesc classic{"helmet3", {}};
    classic.clusters.push_back(MaskShell(24, false));
    for (SLDObjectDesc* mask : {&modern, &caged, &classic}) {
        for (SLDClusterDesc& c : mask->clusters)
            c.material += 2;
        block.objects.push_back(*mask);
    }
    block.textures = {"goalie_blade", "goalie_shaft", "goalie_mask", "visor"};
    return WriteSLDBlock(block);
}

Bytes LowHelmetModelFile()
{
    SLDBlockDesc block;
    SLDObjectDesc helmet{"zhel20", HelmetShell(8, 3, 0.022)};
    helmet.clusters.push_back(Visor(5));
    helmet.clusters[1].material = 0;
    helmet.clusters[2].material = 1;
    block.objects.push_back(helmet);
    block.textures = {"he00_0", "visor"};
    return WriteSLDBlock(block);
}

Bytes LooseGlovesModelFile()
{
    SLDBlockDesc block;
    block.objects.push_back(LooseGlove("Lglove", true));
    block.objects.push_back(LooseGlove("Rglove", false));
    block.textures = {"gl00_0"};
    return WriteSLDBlock(block);
}
