// The test disc's save animations: every save the save table can play is on
// the disc, long enough for its impact frame and the link frames after it,
// and at its impact frame its joint stands in the zone the save covers.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Global/src/ai/goalie.h"
#include "Global/src/animation/DadiAnimSkeletonQ.h"
#include "Global/src/animation/animlist.h"
#include "tests/Global/ai/DiscAnimationsFixture.h"
#include "tools/mkdisc/SkaterAnimations.h"

namespace {

struct Use {
    const tSaveAnimData* record;
    int zone;
};

// Every record that plays an animation, in the order the save table lists
// them, the drops onto a side and the slides across the crease last.
std::vector<Use> UsesOf(int row)
{
    std::vector<Use> uses;
    for (int s = eReady; s < ePostToPost; ++s)
        for (int z = eExtremeRightHigh; z < eNumSaveZones; ++z) {
            const tSaveAnimData* r = tGoalie::GetSaveAnimData(s, z);
            if (SaveRecordAnim(r, false) == row)
                uses.push_back({r, z});
        }
    const int drops[2] = {eFarLeftLow, eFarRightLow};
    for (int i = 0; i < 2; ++i)
        if (SaveRecordAnim(&TransitionToButterflySaveAnimData[i], false) == row)
            uses.push_back({&TransitionToButterflySaveAnimData[i], drops[i]});
    const int slides[4] = {eMiddleLow, eMiddleLow, eFarLeftLow, eFarRightLow};
    for (int i = 0; i < 4; ++i)
        if (SaveRecordAnim(&PostToPostSaveAnimData[i], false) == row)
            uses.push_back({&PostToPostSaveAnimData[i], slides[i]});
    return uses;
}

// The zone a point stands in, from the goalie's start facing the shot: his
// left is the glove side.
int ZoneAt(const bVector3& p)
{
    const float across = std::fabs(p.y);
    int column;  // 0 middle, 1 near, 2 far, 3 extreme
    if (across < 0.2f)
        column = 0;
    else if (across < 0.65f)
        column = 1;
    else if (across < 1.05f)
        column = 2;
    else
        column = 3;
    const int low = column == 0 ? eMiddleLow : (p.y > 0.0f ? eMiddleLow + 2 * column : eMiddleLow - 2 * column);
    return p.z >= 0.6096f ? low - 1 : low;
}

class SaveDisc : public DiscAnimationsTest {
protected:
    // Where a joint stands at a frame: the pose on the goalie's skeleton plus
    // the root's travel since the first frame.
    bVector3 JointAt(DadiAnimSkeletonQ* a, int joint, float frame)
    {
        bMatrix4x4 m[kBipedJoints];
        PoseAt(a, goalie, frame, m);
        bVector2 root, start;
        a->GetRootTranslation(&root, frame);
        a->GetRootTranslation(&start, 0.0f);
        return bVector3(m[joint].m41 + root.x - start.x, m[joint].m42 + root.y - start.y, m[joint].m43);
    }
};

TEST_F(SaveDisc, EverySaveReachesItsZoneByItsImpactFrame)
{
    const biped::AnimationGroup* group = biped::GroupOf(AnimKind::GoalieSave);
    ASSERT_NE(group, nullptr);
    const std::vector<GeneratedAnimation> rows = group->rows();
    EXPECT_GE(rows.size(), 70u);
    int checked = 0;
    for (const GeneratedAnimation& g : rows) {
        SCOPED_TRACE(AnimIndexName(g.row));
        // A row another group lists first is that group's.
        const GeneratedAnimation* first = nullptr;
        for (const GeneratedAnimation& any : GeneratedAnimations())
            if (any.row == g.row) {
                first = &any;
                break;
            }
        ASSERT_NE(first, nullptr);
        if (first->kind != AnimKind::GoalieSave)
            continue;
        DadiAnimSkeletonQ* a = anims->FindAnimation(AnimRowAnimName(g.row));
        ASSERT_NE(a, nullptr);
        const std::vector<Use> uses = UsesOf(g.row);
        ASSERT_FALSE(uses.empty());
        for (const Use& u : uses)
            EXPECT_GE(a->Interval.end, u.record->fImpactFrame + biped::kLinkFrames);
        const Use& u = uses.front();
        const bVector3 at = JointAt(a, u.record->nJointIndex, u.record->fImpactFrame);
        EXPECT_EQ(ZoneAt(at), u.zone) << "joint " << u.record->nJointIndex << " at (" << at.x << ", " << at.y
                                      << ", " << at.z << ")";
        ++checked;
    }
    EXPECT_GE(checked + 2, static_cast<int>(rows.size()));
}

TEST_F(SaveDisc, ASaveStartsFromTheStanceAndHoldsAfterTheImpact)
{
    struct Case {
        int stance, zone;
    };
    for (const Case& c : {Case{eReady, eFarLeftHigh}, Case{eButterfly, eNearRightLow}, Case{eReadyToSide, eExtremeRightLow}}) {
        const tSaveAnimData* r = tGoalie::GetSaveAnimData(c.stance, c.zone);
        const int row = SaveRecordAnim(r, false);
        SCOPED_TRACE(AnimIndexName(row));
        DadiAnimSkeletonQ* a = anims->FindAnimation(AnimRowAnimName(row));
        ASSERT_NE(a, nullptr);
        const bVector3 start = JointAt(a, r->nJointIndex, 0.0f);
        const bVector3 impact = JointAt(a, r->nJointIndex, r->fImpactFrame);
        const bVector3 end = JointAt(a, r->nJointIndex, a->Interval.end);
        // It travels to the zone...
        EXPECT_GT(std::hypot(std::hypot(impact.x - start.x, impact.y - start.y), impact.z - start.z), 0.3f);
        // ...and stays there.
        EXPECT_NEAR(end.x, impact.x, 1e-3f);
        EXPECT_NEAR(end.y, impact.y, 1e-3f);
        EXPECT_NEAR(end.z, impact.z, 1e-3f);
        // Halfway there by half its time, the root's slide and the pose
        // together.
        const bVector3 half = JointAt(a, r->nJointIndex, 0.5f * r->fImpactFrame);
        const float whole = std::hypot(impact.y - start.y, impact.z - start.z);
        const float part = std::hypot(half.y - start.y, half.z - start.z);
        EXPECT_GT(part, 0.3f * whole);
        EXPECT_LT(part, 0.7f * whole);
    }
}

}  // namespace
