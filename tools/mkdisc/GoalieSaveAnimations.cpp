// The goalie's saves, each reaching into the zone it covers by its impact frame.
//
// Every save animation the save table can play is made once. Its impact
// joint travels from the stance into the middle of its zone, reaching it at
// the impact frame and holding there: most of the way across by the save's
// root motion (the goalie sliding to the puck), the rest, and the height, by
// the pose. A save the table plays for several zones is made for the first
// of them.

#include <algorithm>
#include <cmath>

#include "Global/src/ai/goalie.h"
#include "Global/src/animation/animlist.h"
#include "tools/mkdisc/SkaterAnimations.h"

namespace biped {

namespace {

// A use of a save animation by a save record.
struct SaveUse {
    int stance;  // tSaveState
    int zone;    // eSaveZone
    int joint;
    double frame;
};
struct SaveAnimation {
    int row;
    std::vector<SaveUse> uses;
};

void AddUse(std::vector<SaveAnimation>& list, int row, const SaveUse& use)
{
    if (row <= 0)
        return;
    for (SaveAnimation& a : list)
        if (a.row == row) {
            a.uses.push_back(use);
            return;
        }
    list.push_back({row, {use}});
}

const std::vector<SaveAnimation>& Saves()
{
    static const std::vector<SaveAnimation> list = [] {
        std::vector<SaveAnimation> l;
        for (int s = eReady; s < ePostToPost; ++s)
            for (int z = eExtremeRightHigh; z < eNumSaveZones; ++z) {
                const tSaveAnimData* r = tGoalie::GetSaveAnimData(s, z);
                AddUse(l, SaveRecordAnim(r, false), {s, z, r->nJointIndex, r->fImpactFrame});
            }
        // The drop onto a side covers the far zone of its side; the slides
        // across the crease end at the far post, or hold the middle.
        const int dropZones[2] = {eFarLeftLow, eFarRightLow};
        for (int i = 0; i < 2; ++i) {
            const tSaveAnimData& r = TransitionToButterflySaveAnimData[i];
            AddUse(l, SaveRecordAnim(&r, false), {eButterflyToSide, dropZones[i], r.nJointIndex, r.fImpactFrame});
        }
        const int slideZones[4] = {eMiddleLow, eMiddleLow, eFarLeftLow, eFarRightLow};
        for (int i = 0; i < 4; ++i) {
            const tSaveAnimData& r = PostToPostSaveAnimData[i];
            AddUse(l, SaveRecordAnim(&r, false), {ePostToPost, slideZones[i], r.nJointIndex, r.fImpactFrame});
        }
        return l;
    }();
    return list;
}

// Frames held after the last impact, before the link frames.
constexpr int kHoldFrames = 6;
// The share of the way across the goalie slides; the pose reaches the rest.
constexpr double kSlideShare = 0.7;

int FramesOf(const SaveAnimation& a)
{
    double last = 0;
    for (const SaveUse& u : a.uses)
        last = std::max(last, u.frame);
    return static_cast<int>(std::ceil(last)) + kHoldFrames + kLinkFrames + 1;
}

// The middle of a zone, from the goalie's start facing the shot: his left
// (+y) is the glove side.
Vec3 ZoneTarget(int zone)
{
    const int column = (zone - 1) / 2;  // 0 extreme right ... 6 extreme left
    const double reach[7] = {-1.25, -0.85, -0.4, 0, 0.4, 0.85, 1.25};
    const bool high = (zone & 1) != 0;
    return {0.3, reach[column], high ? 0.85 : 0.15};
}

// The stance a save is made from, u of the way into it; side +1 left.
Pose StancePose(int stance, double u, int side)
{
    Pose p;
    switch (stance) {
    case eReadyToButterfly:
    case eButterfly:
    case ePokeCheck:
    case eOnAss: {
        GoalieBase(p, 1.0);
        const double drop = stance == eButterfly || stance == eOnAss ? 1.0 : u;
        Sides(p, LThigh, {0.9 * drop, 0.3 + 0.4 * drop, 0.7 + 0.4 * drop},
              {0.9 * drop, 0.3 + 0.4 * drop, 0.7 + 0.4 * drop});
        Sides(p, LCalf, {0, -0.15 - 0.3 * drop, -1.1 - 0.9 * drop}, {0, -0.15 - 0.3 * drop, -1.1 - 0.9 * drop});
        p.rootOffset[2] -= 0.35 * drop;
        break;
    }
    case eReadyToSide:
    case eButterflyToSide:
    case eGloveSide:
    case eBlockerSide:
        GoalieBase(p, 1.0);
        // Leaning over onto the side he goes down to.
        p.bend[Spine][1] += 0.5 * side * u;
        p.rootOffset[2] -= 0.3 * u;
        break;
    default:
        GoalieBase(p, 1.0);
        p.bend[Spine][1] += 0.3 * side * u;
        break;
    }
    // The glove or blocker goes out to meet the shot.
    Sides(p, LUpperArm, {0.3 * u * (side > 0), 0.6 + 0.6 * u * (side > 0), 0.5 + 0.6 * u * (side > 0)},
          {0, 0.2 + 0.6 * u * (side < 0), 0.6 + 0.3 * u * (side < 0)});
    return p;
}

// How far into the save: 0 at the start, 1 from the impact frame on.
double Reach(const SaveUse& use, double t, int frames)
{
    const double f = t * (frames - 1);
    return Smooth(f / std::max(use.frame, 1.0));
}

int SideOf(int zone)
{
    return zone >= eNearLeftHigh ? 1 : (zone <= eNearRightLow ? -1 : 0);
}

// The save's root motion at its impact frame. A save played on the spot
// (lying on a side) reaches by its pose alone.
Vec3 SlideOf(const SaveAnimation& a)
{
    const SaveUse& use = a.uses.front();
    if (a.row == ANM_SDB_SAVE || a.row == ANM_SDG_SAVE)
        return {0, 0, 0};
    const Vec3 joint = Forward(StancePose(use.stance, 1.0, SideOf(use.zone))).at[use.joint];
    const Vec3 target = ZoneTarget(use.zone);
    return {kSlideShare * (target[0] - joint[0]), kSlideShare * (target[1] - joint[1]), 0};
}

const SaveAnimation& SaveOf(const GeneratedAnimation& g)
{
    return Saves()[static_cast<size_t>(g.variant)];
}

std::vector<GeneratedAnimation> Rows()
{
    std::vector<GeneratedAnimation> rows;
    const std::vector<SaveAnimation>& saves = Saves();
    for (size_t i = 0; i < saves.size(); ++i) {
        const SaveUse& use = saves[i].uses.front();
        rows.push_back({saves[i].row, AnimKind::GoalieSave, FramesOf(saves[i]), 0, SideOf(use.zone), 0,
                        static_cast<int>(use.frame), kStylePlain, static_cast<int>(i)});
    }
    return rows;
}

Pose PoseOf(const GeneratedAnimation& g, double t)
{
    const SaveAnimation& a = SaveOf(g);
    const SaveUse& use = a.uses.front();
    const int side = SideOf(use.zone);
    const double u = Reach(use, t, g.frames);
    Pose p = StancePose(use.stance, u, side);
    // What the stance leaves between the joint and the zone, less the
    // slide, the pose makes up as it goes.
    const Vec3 joint = Forward(StancePose(use.stance, 1.0, side)).at[use.joint];
    const Vec3 target = ZoneTarget(use.zone);
    const Vec3 slide = SlideOf(a);
    for (int k = 0; k < 3; ++k)
        p.rootOffset[k] += u * (target[k] - joint[k] - slide[k]);
    return p;
}

RootMotion RootOf(const GeneratedAnimation& g, double t)
{
    const SaveAnimation& a = SaveOf(g);
    const double u = Reach(a.uses.front(), t, g.frames);
    const Vec3 slide = SlideOf(a);
    return {u * slide[0], u * slide[1], 0};
}

} // namespace

AnimationGroup GoalieSaveAnimations() { return {AnimKind::GoalieSave, Rows, PoseOf, RootOf, nullptr, false}; }

} // namespace biped
