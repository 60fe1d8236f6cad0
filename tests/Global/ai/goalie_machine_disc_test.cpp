// The goalie machines' lookups against the test disc: every row they play
// has an animation of its own, long enough for the frames the machines act
// at; the moves that carry him go where their row says and the stances stay
// put; down on the ice he is lower than set. And the save lookups follow
// their one naming rule.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Global/src/ai/gmachine.h"
#include "Global/src/animation/DadiAnimSkeletonQ.h"
#include "Global/src/animation/animlist.h"
#include "tests/Global/ai/DiscAnimationsFixture.h"

namespace {

// The save rows the save grid makes with the saves: the drops onto a side
// are saves as well as butterfly moves.
bool MadeWithTheSaves(int row) { return row == ANM_BUT_IDLE_TO_SDB || row == ANM_BUT_IDLE_TO_SDG; }

std::vector<int> MachineRows()
{
    std::vector<int> rows;
    auto add = [&](const tCreaseGlue* lookup, int count) {
        for (int i = 0; i < count; ++i)
            if (lookup[i].ani > 0 && !MadeWithTheSaves(lookup[i].ani))
                rows.push_back(lookup[i].ani);
    };
    add(CreaseLookup, NUM_CREASE_STATES);
    add(ButterflyLookup, NUM_BUTTERFLY_STATES);
    add(GuardCornerLookup, NUM_GUARD_CORNER_STATES);
    add(BlockPassLookup, NUM_BLOCK_PASS_STATES);
    // Getting up and lying in each save lookup's position (the catch's are
    // a save of its own).
    for (const tCreaseGlue* lookup :
         {SaveReadyLookup, SaveReadyToButterflyLookup, SavePokeCheckLookup, SaveButterflyLookup, SaveOnAssLookup, SaveGloveSideLookup, SaveBlockerSideLookup, SaveReadyToGloveSideLookup,
          SaveReadyToBlockerSideLookup, SaveButterflyToGloveSideLookup, SaveButterflyToBlockerSideLookup})
        add(lookup + SAVE_LOOKUP_GET_UP, 2);
    for (int i = 0; i < NUM_GOALIE_SKATE_STATES; ++i) {
        rows.push_back(gForwardWithPuckAnims[i]);
        rows.push_back(gForwardWithoutPuckAnims[i]);
    }
    for (int row : {ANM_GSKATE_STICK_DOWN, ANM_GDEKE_PROTECT_PUCK})
        rows.push_back(row);
    return rows;
}

class GoalieMachineDisc : public DiscAnimationsTest {
protected:
    // The height of his hips at a frame.
    float Hips(DadiAnimSkeletonQ* a, float frame)
    {
        bMatrix4x4 m[kBipedJoints];
        PoseAt(a, goalie, frame, m);
        return m[0].m43;
    }
};

TEST_F(GoalieMachineDisc, EveryRowTheMachinesPlayHasAnAnimationOfItsOwn)
{
    for (int row : MachineRows()) {
        SCOPED_TRACE(AnimIndexName(row));
        DadiAnimSkeletonQ* a = Row(row);
        ASSERT_NE(a, nullptr);
        EXPECT_GT(a->Interval.end, 0.0f);
    }
}

TEST_F(GoalieMachineDisc, TheFramesTheMachinesActAtComeBeforeTheLinkFrames)
{
    struct Case {
        eAnimIndex row;
        float frame;
    };
    const Case cases[] = {
        // A near side step cut short for a pass, the medium and far side
        // steps' frames without turning, the butterfly shuffles' start.
        {ANM_RDY_IDLE_TO_BLOCKER_NEAR, 2.5f}, {ANM_RDY_IDLE_TO_GLOVE_NEAR, 2.5f},
        {ANM_RDY_IDLE_TO_BLOCKER_MED, 12.0f}, {ANM_RDY_IDLE_TO_GLOVE_MED, 12.0f},
        {ANM_RDY_IDLE_TO_BLOCKER_FAR, 8.0f},  {ANM_RDY_IDLE_TO_GLOVE_FAR, 8.0f},
        {ANM_BUT_IDLE_TO_BLOCKER_NEAR, 5.0f}, {ANM_BUT_IDLE_TO_GLOVE_NEAR, 5.0f},
        // Getting up turns with the root up to frame 10.
        {ANM_ASS_TO_RDY, 10.0f}, {ANM_SDB_TO_RDY, 10.0f}, {ANM_SDG_TO_RDY, 10.0f},
    };
    constexpr float kLinkFrames = 4.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(AnimIndexName(c.row));
        DadiAnimSkeletonQ* a = Row(c.row);
        ASSERT_NE(a, nullptr);
        EXPECT_LE(c.frame + 1.0f, a->Interval.end - kLinkFrames);
    }
    // The slides out of a pass block are cut short at 0.6 and 0.33 of their
    // length: a few frames of them play first.
    for (eAnimIndex row : {ANM_BLOCKPASS_BLOCKER_TO_BUT, ANM_BLOCKPASS_GLOVE_TO_BUT})
        EXPECT_GE(Row(row)->Interval.end * 0.33f, 4.0f) << AnimIndexName(row);
}

TEST_F(GoalieMachineDisc, TheMovesThatCarryHimGoWhereTheirRowSaysAndTheStancesStayPut)
{
    struct Case {
        eAnimIndex row;
        int moveState;
        float forward, left;  // root travel, first to last frame; left is his glove side
        float tolerance;
    };
    const Case cases[] = {
        {ANM_BUT_IDLE_TO_BLOCKER_NEAR, MS_PLAYBACK, 0.0f, -0.3f, 0.1f},
        {ANM_BUT_IDLE_TO_GLOVE_NEAR, MS_PLAYBACK, 0.0f, 0.3f, 0.1f},
        {ANM_POST_GLOVE_TO_BLOCKER, MS_PLAYBACK, 0.0f, -1.4f, 0.2f},
        {ANM_POST_BLOCKER_TO_GLOVE, MS_PLAYBACK, 0.0f, 1.4f, 0.2f},
        {ANM_BLOCKPASS_GLOVE_TO_BUT, MS_PLAYBACK, 0.0f, -1.2f, 0.2f},
        {ANM_BLOCKPASS_BLOCKER_TO_BUT, MS_PLAYBACK, 0.0f, 1.2f, 0.2f},
        {ANM_GSKATE_BACKWARD, MS_PLAYBACK, -1.2f, 0.0f, 0.3f},
        {ANM_ASS_TO_RDY, MS_PLAYBACK, 0.0f, 0.0f, 0.01f},
        {ANM_SDB_TO_RDY, MS_PLAYBACK, 0.0f, 0.0f, 0.01f},
        {ANM_SDG_TO_RDY, MS_PLAYBACK, 0.0f, 0.0f, 0.01f},
        {ANM_BUT_TO_RDY, MS_PLAYBACK, 0.0f, 0.0f, 0.01f},
        // The crease slides him; its stances and steps stay where they are.
        {ANM_RDY_IDLE_TO_BLOCKER_FAR, MS_GOALIESLIDE, 0.0f, 0.0f, 0.01f},
        {ANM_RDY_FORWARD_FAR, MS_GOALIESLIDE, 0.0f, 0.0f, 0.01f},
        {ANM_POST_GLOVE_IDLE, MS_GOALIESLIDE, 0.0f, 0.0f, 0.01f},
        {ANM_BLOCKPASS_BLOCKER_IDLE, MS_GOALIESLIDE, 0.0f, 0.0f, 0.01f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(AnimIndexName(c.row));
        EXPECT_EQ(animLink[c.row][ALC_MOVEMENT_STATE], c.moveState);
        DadiAnimSkeletonQ* a = Row(c.row);
        ASSERT_NE(a, nullptr);
        bVector2 p0, p1;
        a->GetRootTranslation(&p0, 0.0f);
        a->GetRootTranslation(&p1, a->Interval.end);
        EXPECT_NEAR(p1.x - p0.x, c.forward, c.tolerance);
        EXPECT_NEAR(p1.y - p0.y, c.left, c.tolerance);
    }
}

TEST_F(GoalieMachineDisc, DownOnTheIceHisHipsAreLowerThanSetInHisStance)
{
    DadiAnimSkeletonQ* set = Row(ANM_RDY_IDLE_FORWARD);
    ASSERT_NE(set, nullptr);
    const float standing = Hips(set, 0.0f);
    struct Case {
        eAnimIndex row;
        float lower;  // at least this much lower
    };
    const Case cases[] = {
        {ANM_BUT_IDLE, 0.25f}, {ANM_ASS_IDLE, 0.4f}, {ANM_SDB_IDLE, 0.5f}, {ANM_SDG_IDLE, 0.5f},
        {ANM_BLOCKPASS_GLOVE_IDLE, 0.25f},
    };
    for (const Case& c : cases) {
        DadiAnimSkeletonQ* a = Row(c.row);
        ASSERT_NE(a, nullptr);
        EXPECT_LT(Hips(a, a->Interval.end / 2), standing - c.lower) << AnimIndexName(c.row);
    }
    // Getting up ends standing.
    for (eAnimIndex row : {ANM_BUT_TO_RDY, ANM_ASS_TO_RDY, ANM_SDB_TO_RDY, ANM_SDG_TO_RDY, ANM_BLOCKPASS_GLOVE_UP}) {
        DadiAnimSkeletonQ* a = Row(row);
        ASSERT_NE(a, nullptr);
        EXPECT_NEAR(Hips(a, a->Interval.end), standing, 0.02f) << AnimIndexName(row);
        EXPECT_LT(Hips(a, 0.0f), standing - 0.2f) << AnimIndexName(row);
    }
}

TEST_F(GoalieMachineDisc, SaveLookupEntriesAreNamedByHeightAndColumn)
{
    const char* heights[] = {"HIGH", "LOW"};
    const char* columns[] = {"BLOCKER_EXTREME", "BLOCKER_FAR", "BLOCKER_NEAR", "MIDDLE",
                             "GLOVE_NEAR",      "GLOVE_FAR",   "GLOVE_EXTREME"};
    struct Table {
        const tCreaseGlue* lookup;
        const char* prefix;
        int exception;  // an entry named otherwise, or -1
    };
    const Table tables[] = {
        {SaveReadyLookup, "ANM_RDYRDY_", 10},
        {SaveReadyToButterflyLookup, "ANM_RDYBUT_", -1},
        {SavePokeCheckLookup, "ANM_RDYBUT_", -1},
        {SaveButterflyLookup, "ANM_BUTBUT_", -1},
    };
    for (const Table& t : tables) {
        for (int row = 0; row < 2; ++row)
            for (int column = 0; column < 7; ++column) {
                const int i = 7 * row + column;
                const std::string want = std::string(t.prefix) + "SAVE_" + heights[row] + "_" + columns[column];
                if (i == t.exception)
                    EXPECT_STREQ(AnimIndexName(t.lookup[i].ani), "ANM_RDYBUT_SAVE_LOW_MIDDLE");
                else
                    EXPECT_EQ(AnimIndexName(t.lookup[i].ani), want) << t.prefix << i;
            }
    }
    // The side saves name the side they end on and the way they get there.
    for (int i = 0; i < NUM_SAVE_LOOKUP_STATES; ++i) {
        for (const tCreaseGlue* lookup : {SaveReadyToGloveSideLookup, SaveReadyToBlockerSideLookup,
                                          SaveButterflyToGloveSideLookup, SaveButterflyToBlockerSideLookup}) {
            if (lookup[i].ani < 0 || i >= SAVE_LOOKUP_GET_UP)
                continue;
            const std::string name = AnimIndexName(lookup[i].ani);
            const bool fromButterfly =
                lookup == SaveButterflyToGloveSideLookup || lookup == SaveButterflyToBlockerSideLookup;
            EXPECT_EQ(name.rfind(fromButterfly ? "ANM_BUTSD" : "ANM_RDYSD", 0), 0u) << name;
            EXPECT_NE(name.find(i < 7 ? "_HIGH_" : "_LOW_"), std::string::npos) << name;
            EXPECT_NE(name.find(columns[i % 7]), std::string::npos) << name;
        }
    }
}

}  // namespace
