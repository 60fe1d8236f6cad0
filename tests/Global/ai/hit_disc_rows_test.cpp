// The test disc's hit reactions: every row of every skater reaction table,
// the shot blocker's hit by the puck and the tired get-ups are on the disc,
// each a motion of its own, long enough that the frame a tiring hit marks
// comes before the link, carrying the player away from the hit and back up
// on his skates by the link point.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "Global/src/ai/player.h"
#include "Global/src/animation/Animation.h"
#include "Global/src/animation/DadiAnimSkeletonQ.h"
#include "Global/src/animation/animlist.h"
#include "psx2/dadi/inc/DadiAnimDriver.h"
#include "psx2/dadi/inc/DadiTreeES.h"
#include "tests/Global/ai/DiscAnimationsFixture.h"
#include "tools/mkdisc/AnimationFiles.h"

namespace {

constexpr int kPelvis = 1;
constexpr int kHead = 12;

struct Table {
    const char* name;
    const tHitReaction* entries;
};
const Table kTables[] = {
    {"aStumbles", aStumbles},       {"aHitsLevel1", aHitsLevel1},         {"aHitsLevel2", aHitsLevel2},
    {"aHitsLevel3", aHitsLevel3},   {"aHitByGoalie", aHitByGoalie},       {"aSlashHits", aSlashHits},
    {"aSlashedByGoalie", aSlashedByGoalie}, {"aHitsAgainstBoards", aHitsAgainstBoards},
    {"aHitsOverBoards", aHitsOverBoards},
};

class HitDiscRows : public DiscAnimationsTest {
protected:
    // A joint's place at a frame, in the animation's own space.
    bVector3 Joint(DadiAnimSkeletonQ* a, float frame, int joint)
    {
        bMatrix4x4 m[kBipedJoints];
        PoseAt(a, skater, frame, m);
        return bVector3(m[joint].m41, m[joint].m42, m[joint].m43);
    }
    // The frame at which the row hands over to what follows it.
    static float LinkFrame(DadiAnimSkeletonQ* a, int row)
    {
        return a->Interval.end - kLinkPointTime * 30.0f * animScale[row];
    }
    static std::set<int> ReactionRows()
    {
        std::set<int> rows;
        for (const Table& t : kTables)
            for (int k = 0; k < t.entries->nDirections; ++k)
                rows.insert(t.entries[k].anim);
        rows.insert(ANM_BLOCK_HIT_BY_PUCK);
        return rows;
    }
};

TEST_F(HitDiscRows, EveryReactionRowIsOnTheDiscAsAMotionOfItsOwn)
{
    std::vector<std::pair<int, std::vector<float>>> looks;
    for (int row : ReactionRows()) {
        SCOPED_TRACE(AnimIndexName(row));
        DadiAnimSkeletonQ* a = Row(row);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->NumJoints, static_cast<uint32_t>(kBipedJoints));
        EXPECT_TRUE(a->KeysCoverInterval());
        std::vector<float> look = {a->Interval.end};
        for (float t : {0.2f, 0.5f, 0.8f}) {
            for (int n : {4, 7, kHead, 17, 26}) {
                const bVector3 at = Joint(a, t * a->Interval.end, n);
                look.insert(look.end(), {at.x, at.y, at.z});
            }
            bVector2 root;
            a->GetRootTranslation(&root, t * a->Interval.end);
            look.insert(look.end(), {root.x, root.y});
        }
        for (const auto& [other, seen] : looks) {
            float apart = 0.0f;
            for (size_t i = 0; i < look.size() && i < seen.size(); ++i)
                apart = std::max(apart, std::fabs(look[i] - seen[i]));
            EXPECT_GT(apart, 0.01f) << "moves as " << AnimIndexName(other);
        }
        looks.emplace_back(row, look);
    }
}

TEST_F(HitDiscRows, ATiringHitsFrameComesBeforeTheLink)
{
    for (const Table& t : kTables) {
        for (int k = 0; k < t.entries->nDirections; ++k) {
            const tHitReaction& e = t.entries[k];
            SCOPED_TRACE(std::string(t.name) + " " + AnimIndexName(e.anim));
            EXPECT_EQ(animLink[e.anim][ALC_PLAY_DESCRIPTOR], PD_LINK);
            DadiAnimSkeletonQ* a = Row(e.anim);
            ASSERT_NE(a, nullptr);
            if (e.fDizzyFrame >= 0.0f) {
                EXPECT_GT(LinkFrame(a, e.anim), e.fDizzyFrame);
            }
        }
    }
    // The slow get-ups outlast their link frames too.
    for (int row : {ANM_FATIGUE_01, ANM_FATIGUE_02}) {
        DadiAnimSkeletonQ* a = Row(row);
        ASSERT_NE(a, nullptr);
        EXPECT_GT(LinkFrame(a, row), 8.0f) << AnimIndexName(row);
    }
}

TEST_F(HitDiscRows, TheHitCarriesHimAwayFromTheHitter)
{
    // By the sector the hit comes from: his root ends up on the far side.
    struct Case {
        int row;
        float ahead, left;  // the sign expected of the root's travel, 0 for any
    } cases[] = {
        {ANM_STUMBLE_FROM_F, -1, 0},     {ANM_STUMBLE_FROM_B, 1, 0},     {ANM_STUMBLE_FROM_L, 0, -1},
        {ANM_STUMBLE_FROM_R, 0, 1},      {ANM_HIT_SMALL_L, 0, -1},       {ANM_BIG_HIT1_BACK, 1, 0},
        {ANM_BIG_HIT1_FRONTLEFT, -1, -1}, {ANM_BIG_HIT1_BACKRIGHT, 1, 1}, {ANM_BIG_HIT2_FRONT, -1, 0},
        {ANM_BIG_HIT2_RIGHT, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(AnimIndexName(c.row));
        DadiAnimSkeletonQ* a = Row(c.row);
        ASSERT_NE(a, nullptr);
        bVector2 end;
        a->GetRootTranslation(&end, a->Interval.end);
        if (c.ahead != 0) {
            EXPECT_GT(c.ahead * end.x, 0.3f);
        }
        if (c.left != 0) {
            EXPECT_GT(c.left * end.y, 0.3f);
        }
    }
    // Over the boards he faces, head first, and back onto the ice by the
    // link: he ends where the boards stopped him, and his skates never
    // reach them (he stands 0.82 m from them).
    DadiAnimSkeletonQ* over = Row(ANM_HIT_OVER_BOARDS_BACK);
    ASSERT_NE(over, nullptr);
    float furthest = 0.0f;
    for (float t = 0.0f; t <= 1.0f; t += 0.05f) {
        bVector2 at;
        over->GetRootTranslation(&at, t * over->Interval.end);
        furthest = std::max(furthest, at.x);
    }
    EXPECT_GT(furthest, 0.5f);
    EXPECT_LT(furthest, 0.8f);
    bVector2 back;
    over->GetRootTranslation(&back, LinkFrame(over, ANM_HIT_OVER_BOARDS_BACK));
    EXPECT_LT(std::fabs(back.x), 0.1f);
    // Into the boards he goes nowhere: they are at his back or his face.
    for (int row : {ANM_HIT_BOARDS_BACK, ANM_HIT_BOARDS_FRONT}) {
        DadiAnimSkeletonQ* a = Row(row);
        ASSERT_NE(a, nullptr);
        bVector2 end;
        a->GetRootTranslation(&end, a->Interval.end);
        EXPECT_LT(std::hypot(end.x, end.y), 0.05f) << AnimIndexName(row);
    }
}

TEST_F(HitDiscRows, DownInTheMiddleAndUpAgainByTheLink)
{
    DadiAnimSkeletonQ* stand = Row(ANM_STAND);
    ASSERT_NE(stand, nullptr);
    const float standing = Joint(stand, 0.0f, kHead).z;
    for (int row : {ANM_BIG_HIT1_FRONT, ANM_BIG_HIT1_LEFT, ANM_BIG_HIT1_BACK, ANM_BIG_HIT2_FRONT, ANM_HIT_BOARDS_BACK,
                    ANM_BLOCK_HIT_BY_PUCK}) {
        SCOPED_TRACE(AnimIndexName(row));
        DadiAnimSkeletonQ* a = Row(row);
        ASSERT_NE(a, nullptr);
        float lowest = standing;
        for (float t = 0.0f; t <= 1.0f; t += 0.05f)
            lowest = std::min(lowest, Joint(a, t * a->Interval.end, kHead).z);
        EXPECT_LT(lowest, standing - 0.5f);
        EXPECT_NEAR(Joint(a, LinkFrame(a, row), kHead).z, standing, 0.15f);
        EXPECT_NEAR(Joint(a, LinkFrame(a, row), kPelvis).z, Joint(stand, 0.0f, kPelvis).z, 0.15f);
    }
}

}  // namespace
