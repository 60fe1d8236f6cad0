// One-timers off a pass or a loose puck, and deflections: every swing
// brings the blade, and the puck joint with it, to the ice at its contact
// frame, so that the code that sends the skater to meet the puck finds the
// blade where the puck will be.

#include <algorithm>
#include <cmath>

#include "Global/src/animation/animlist.h"
#include "tools/mkdisc/SkaterAnimations.h"

namespace biped {

namespace {

enum Variant {
    kBigWindup,    // the stick raised high and brought down through the puck
    kSmallWindup,  // the puck taken on the blade, carried round and let go
    kStab,         // a short jab from in close; it also tips point shots low
    kTip,          // the stick held out into a shot's lane
    kDive,         // full length along the ice at a loose puck
};

// Where the blade rests when he only holds the stick: ahead of him, a
// little to the stick side.
constexpr double kCarry = -0.25;

// A swing: its row, how it is played, its length, the frame the blade
// meets the puck, the frame the puck leaves it (the same frame when it is
// shot on contact), where the blade is on the ice then (radians counter-
// clockwise from ahead) and where it has come round to at the release, and
// the body's turn (16-bit) and glide forward (metres) by the contact.
struct Swing {
    int row;
    Variant variant;
    int frames;
    double contact, release;
    double contactAzimuth, releaseAzimuth;
    double turn;
    double glide;
};

constexpr double kQuarter = kPi / 2;

// The frames are counted so that every frame an action acts at (the
// pickups, releases and impacts its tables name) comes before the four
// link frames; the stabs meet the puck at frame 5 in close and at frame 8
// when a point shot is tipped, and hold the blade still through both.
const Swing kSwings[] = {
    {ANM_ONETIMER_BIG_1200, kBigWindup, 20, 6.7, 6.7, kCarry, kCarry + 0.25, 0, 0.3},
    {ANM_ONETIMER_BIG_0900, kBigWindup, 22, 9.1, 9.1, kCarry + 0.4, kCarry + 0.7, 4096, 0.3},
    {ANM_ONETIMER_BIG_0600, kBigWindup, 20, 7.2, 7.2, kCarry + 0.6, kCarry + 0.95, 8192, 0.2},
    {ANM_ONETIMER_BIG_0300, kBigWindup, 20, 6.5, 6.5, kCarry - 0.3, kCarry - 0.6, -4096, 0.3},
    {ANM_ONETIMER_SMALL_1200, kSmallWindup, 20, 4.0, 8.4, kCarry, kCarry + 0.2, 0, 0.2},
    {ANM_ONETIMER_SMALL_1200_0900, kSmallWindup, 22, 4.0, 11.4, kCarry, kCarry + 0.8, 2048, 0.2},
    {ANM_ONETIMER_SMALL_0900, kSmallWindup, 22, 4.0, 11.7, kCarry + 0.5, kCarry + 1.2, 2048, 0.2},
    {ANM_ONETIMER_SMALL_0600, kSmallWindup, 22, 3.5, 11.3, kCarry + 0.8, kCarry + 1.6, 4096, 0.1},
    {ANM_ONETIMER_SMALL_0300, kSmallWindup, 22, 4.0, 10.8, kCarry - 0.2, kCarry - 0.9, -2048, 0.2},
    {ANM_DEFLECTION_1200_1200, kStab, 18, 5.0, 8.0, kCarry, kCarry, 0, 0},
    {ANM_DEFLECTION_0900_1200, kStab, 18, 5.0, 8.0, kCarry + 0.5, kCarry + 0.5, 0, 0},
    {ANM_DEFLECTION_0600_1200, kStab, 18, 5.0, 8.0, kCarry + 0.9, kCarry + 0.9, 0, 0},
    {ANM_DEFLECTION_0300_1200, kStab, 18, 5.0, 8.0, kCarry - 0.5, kCarry - 0.5, 0, 0},
    {ANM_DEFLECTION_1200_0900, kStab, 18, 5.0, 8.0, kCarry, kCarry, 1024, 0},
    {ANM_DEFLECTION_0900_0900, kStab, 18, 5.0, 8.0, kCarry + 0.5, kCarry + 0.5, 1024, 0},
    {ANM_DEFLECTION_0600_0900, kStab, 18, 5.0, 8.0, kCarry + 0.9, kCarry + 0.9, 1024, 0},
    {ANM_DEFLECTION_0300_0900, kStab, 18, 5.0, 8.0, kCarry - 0.5, kCarry - 0.5, 1024, 0},
    {ANM_DEFLECTION_1200_0600, kStab, 18, 5.0, 8.0, kCarry, kCarry, 2048, 0},
    {ANM_DEFLECTION_0900_0600, kStab, 18, 5.0, 8.0, kCarry + 0.5, kCarry + 0.5, 2048, 0},
    {ANM_DEFLECTION_0600_0600, kStab, 18, 5.0, 8.0, kCarry + 0.9, kCarry + 0.9, 2048, 0},
    {ANM_DEFLECTION_0300_0600, kStab, 18, 5.0, 8.0, kCarry - 0.5, kCarry - 0.5, 2048, 0},
    {ANM_DEFLECTION_1200_0300, kStab, 18, 5.0, 8.0, kCarry, kCarry, -1024, 0},
    {ANM_DEFLECTION_0900_0300, kStab, 18, 5.0, 8.0, kCarry + 0.5, kCarry + 0.5, -1024, 0},
    {ANM_DEFLECTION_0600_0300, kStab, 18, 5.0, 8.0, kCarry + 0.9, kCarry + 0.9, -1024, 0},
    {ANM_DEFLECTION_0300_0300, kStab, 18, 5.0, 8.0, kCarry - 0.5, kCarry - 0.5, -1024, 0},
    {ANM_DEFLECTION_1200, kTip, 20, 9.0, 9.0, 0.0, 0.0, 0, 0},
    {ANM_DEFLECTION_0900, kTip, 18, 8.0, 8.0, 0.9, 0.9, 0, 0},
    {ANM_DEFLECTION_0300, kTip, 22, 12.0, 12.0, -0.9, -0.9, 0, 0},
    {ANM_OTL_DIVE_1200, kDive, 30, 9.0, 9.0, 0.0, 0.0, 0, 0},
    {ANM_OTL_DIVE_0900, kDive, 30, 9.0, 9.0, kQuarter, kQuarter, 0, 0},
    {ANM_OTL_DIVE_0300, kDive, 30, 9.0, 9.0, -kQuarter, -kQuarter, 0, 0},
};

const Swing& SwingOf(const GeneratedAnimation& g)
{
    for (const Swing& s : kSwings)
        if (s.row == g.row)
            return s;
    return kSwings[0];
}

double Frame(const GeneratedAnimation& g, double t) { return t * (g.frames - 1); }

double Lerp(double a, double b, double w) { return a + (b - a) * w; }

// The last frame before the link frames, where the swing has settled back
// towards the carry so that standing or skating blends in cleanly.
double Settle(const GeneratedAnimation& g) { return g.frames - 1 - kLinkFrames - 1; }

void Aim(Pose& p, double azimuth)
{
    p.aimStick = true;
    p.bladeAzimuth = azimuth;
}

// The arms drawn back and up for a big windup, `up` of the way.
void WindupArms(Pose& p, double up)
{
    Sides(p, LUpperArm, {0, 0.2, 0.55 + 0.8 * up}, {0, 0.1 + 0.3 * up, 0.35 + 0.6 * up});
    Sides(p, LForearm, {0, 0, 0.8 - 0.3 * up}, {0, 0, 0.6});
}

// How far the blade comes back towards the carry after the shot; the row
// after blends in the rest.
constexpr double kFollowBack = 0.3;
constexpr double kFollowBackPerFrame = 0.06;
// A puck shot on contact is followed through for this many frames.
constexpr double kFollowThrough = 6.0;

// The blade's bearing through a swing: swept in from `from` to the contact
// bearing by the contact, on round to the release bearing by the release (or
// a frame after a contact shot on the spot), and eased a little back
// towards the carry by the settle frame; each stretch starts and ends at
// rest, so that the stick never jerks.
double Blade(const Swing& s, const GeneratedAnimation& g, double t, double from)
{
    const double f = Frame(g, t);
    if (f <= s.contact)
        return Lerp(from, s.contactAzimuth, Smooth(f / s.contact));
    const double hold = std::max(s.release, s.contact + kFollowThrough);
    if (f <= hold)
        return Lerp(s.contactAzimuth, s.releaseAzimuth, Smooth((f - s.contact) / (hold - s.contact)));
    const double most = std::min(kFollowBack, kFollowBackPerFrame * (Settle(g) - hold));
    const double back = std::clamp(kCarry - s.releaseAzimuth, -most, most);
    return s.releaseAzimuth + back * Smooth((f - hold) / (Settle(g) - hold));
}

Pose PoseOf(const GeneratedAnimation& g, double t)
{
    const Swing& s = SwingOf(g);
    const double f = Frame(g, t);
    Pose p;
    switch (s.variant) {
    case kBigWindup: {
        // At the top of the windup as it starts (the row before blends him
        // up there), down through the contact, the arms still coming down
        // after it.
        const double up = 0.6 * (1 - Smooth(f / (s.contact + 3.0)));
        SkaterBase(p, 0.9);
        p.bend[Spine][0] += 0.3 * up + 0.2 * (s.releaseAzimuth - kCarry) * Smooth(f / Settle(g));
        WindupArms(p, up);
        Aim(p, Blade(s, g, t, s.contactAzimuth - 0.3));
        break;
    }
    case kSmallWindup: {
        const double up = 0.15 * Bump(f, -s.contact, s.release + 2.0);
        SkaterBase(p, 1.0);
        p.bend[Spine][0] += 0.3 * (s.releaseAzimuth - kCarry) * Smooth(f / Settle(g));
        WindupArms(p, up);
        Aim(p, Blade(s, g, t, s.contactAzimuth));
        break;
    }
    case kStab: {
        // Low over the stick, the arms pushed out for the jab, the blade
        // out to the puck's side from the start.
        const double jab = Bump(f, -0.5 * Settle(g), Settle(g) + 2.0);
        SkaterBase(p, 1.0 + 0.3 * jab);
        Sides(p, LUpperArm, {0, 0.2 + 0.3 * jab, 0.55 + 0.4 * jab}, {0, 0.1 + 0.3 * jab, 0.35 + 0.4 * jab});
        p.bend[Spine][0] += 0.3 * (s.contactAzimuth - kCarry) * jab;
        Aim(p, Blade(s, g, t, s.contactAzimuth));
        break;
    }
    case kTip: {
        // Square to the shot, the stick reaching into its lane.
        const double reach = Bump(f, -0.5 * Settle(g), Settle(g) + 2.0);
        SkaterBase(p, 1.0 + 0.2 * reach);
        Sides(p, LUpperArm, {0, 0.2 + 0.4 * reach, 0.55 + 0.3 * reach}, {0, 0.1 + 0.4 * reach, 0.35 + 0.3 * reach});
        p.bend[Spine][0] += 0.35 * s.contactAzimuth * reach;
        Aim(p, Blade(s, g, t, 0.5 * s.contactAzimuth));
        break;
    }
    case kDive: {
        // Going down already as it starts, onto the belly by the contact,
        // the stick at full stretch; still down at the link.
        const double down = Lerp(0.4, 1.0, Smooth(f / s.contact));
        SkaterBase(p, 1.0 - 0.5 * down);
        p.bend[Spine][2] -= 0.8 * down;
        Sides(p, LThigh, {0, 0, 0.45 - 0.3 * down}, {0, 0, 0.45 - 0.3 * down});
        Sides(p, LUpperArm, {0, 0.2 + 0.3 * down, 0.55 + 1.1 * down}, {0, 0.1 + 0.3 * down, 0.35 + 1.1 * down});
        Sides(p, LForearm, {0, 0, 0.8 - 0.5 * down}, {0, 0, 0.6 - 0.4 * down});
        p.bend[Spine][0] += 0.3 * s.contactAzimuth * down;
        p.rootOffset[2] -= 0.55 * down;
        Aim(p, s.contactAzimuth);
        break;
    }
    }
    return p;
}

// The body glides on a little into the swing and turns by the swing's
// turn up to the contact, then holds.
RootMotion RootOf(const GeneratedAnimation& g, double t)
{
    const Swing& s = SwingOf(g);
    const double w = Smooth(Frame(g, t) / s.contact);
    return {s.glide * w, 0, s.turn * w};
}

std::vector<GeneratedAnimation> Rows()
{
    std::vector<GeneratedAnimation> rows;
    for (const Swing& s : kSwings) {
        GeneratedAnimation g{s.row, AnimKind::OneTimer, s.frames, 0};
        g.key = static_cast<int>(std::ceil(s.release));
        g.variant = s.variant;
        rows.push_back(g);
    }
    return rows;
}

} // namespace

AnimationGroup OneTimerAnimations() { return {AnimKind::OneTimer, Rows, PoseOf, RootOf, nullptr, true}; }

} // namespace biped
