// The people renderer's frame queue and detail levels: who is queued, who
// is only put on the loose-helmet list, what happens past fifteen people,
// the level each person is drawn at, and the head's expression fading in.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Global/src/db/DBPlayers.h"
#include "tests/psx2/humanPSX/render_support.h"

namespace {

using peoplerender::PeopleRenderTest;

// Walks the list from its head to the end marker and turns each node back into its person. The
// order is kept, so a comparison checks the sequence as well as the members; an empty list gives
// an empty vector.
std::vector<tDrawableBiped*> Listed(bPList<tDrawableBiped>& list)
{
    std::vector<tDrawableBiped*> out;
    for (bPNode* n = list.GetHead(); n != list.EndOfList(); n = n->GetNext())
        out.push_back(bPList<tDrawableBiped>::ObjectOf(n));
    return out;
}

// Fixture with three records to build people from. The fantasy record differs from the skater's
// only in its fantasyPlayer flag, so a different outcome between the two comes from that flag.
class RenderQueue : public PeopleRenderTest {
protected:
    tFEPlayer goalieRecord{};
    tFEPlayer skaterRecord{};
    tFEPlayer fantasyRecord{};

    void SetUp() override
    {
        PeopleRenderTest::SetUp();
        goalieRecord.position = 0;
        skaterRecord.position = 2;
        fantasyRecord.position = 2;
        fantasyRecord.fantasyPlayer = 1;
    }

    // The levels the last BuildAllLODs gave, in queue order.
    static std::vector<int> Levels()
    {
        // num2draw bounds the entries that belong to this frame. The levels are filled in by
        // BuildAllLODs, so queueing alone is not enough before calling this.
        std::vector<int> out;
        for (int i = 0; i < num2draw; ++i)
            out.push_back(FrameInformation[i].iLODs);
        return out;
    }
};

TEST_F(RenderQueue, AClippedPersonIsNotDrawnButHisLooseHelmetIsListed)
{
    tDrawableBiped* seen = Person(SKATER, 0.0f, 0.0f, &skaterRecord);
    tDrawableBiped* clipped = Person(SKATER, 40.0f, 0.0f, &skaterRecord);
    tDrawableBiped* tooNear = Person(SKATER, 0.0f, -5.9f, &skaterRecord);
    clipped->isClipped = 1;
    tooNear->isNearPlaneClipped = 1;
    // The helmet lies two units from its owner and may be in view when he is not, so it is listed
    // apart from him. The person too near the camera has lost nothing and appears in neither list.
    LooseProp(clipped, ebp_Helmet, 38.0f, 1.0f);

    Human.QueueForDrawing(seen);
    Human.QueueForDrawing(clipped);
    Human.QueueForDrawing(tooNear);
    EXPECT_EQ(Listed(Human.hDrawList), std::vector<tDrawableBiped*>{seen});
    EXPECT_EQ(num2draw, 1);
    EXPECT_EQ(Listed(Human.helmetDrawList), std::vector<tDrawableBiped*>{clipped});
}

TEST_F(RenderQueue, ClippingIsLeftToTheCallerOutsideTheListsAndWithItsOwnCamera)
{
    // Either condition alone switches the clipping test off: no list being built, or a camera of
    // the caller's own. They differ over the helmet, which is listed only in the second case.
    struct Case {
        const char* what;
        int listBuilt;
        bool ownCamera;
        bool helmetListed;
    };
    const Case cases[] = {
        {"drawn at once", 0, false, false},
        {"the front end's model view", 1, true, true},
    };
    for (const Case& c : cases) {
        // Clears out the person queued by the case before, since the checks expect exactly one.
        Human.EmptyHumanDrawList();
        const int savedList = underSJC;
        underSJC = c.listBuilt;
        SKIP_CAMERA = c.ownCamera;
        tDrawableBiped* clipped = Person(SKATER, 40.0f, 0.0f, &skaterRecord);
        clipped->isClipped = 1;
        LooseProp(clipped, ebp_Helmet, 38.0f, 1.0f);
        Human.QueueForDrawing(clipped);
        // Both globals are put back straight after the queueing, so the checks and the next case
        // start from the usual state.
        underSJC = savedList;
        SKIP_CAMERA = false;
        EXPECT_EQ(Listed(Human.hDrawList), std::vector<tDrawableBiped*>{clipped}) << c.what;
        EXPECT_EQ(Human.helmetDrawList.IsEmpty(), !c.helmetListed) << c.what;
    }
}

TEST_F(RenderQueue, NothingIsQueuedBeforeTheAssetsAreInAndNoFantasyHelmetLies)
{
    // The early skater and the fantasy character both have a loose helmet at the same spot. The
    // first is refused outright because the assets are missing; the second is queued, but his
    // helmet is not listed.
    bHumansInitialized = false;
    tDrawableBiped* early = Person(SKATER, 0.0f, 0.0f, &skaterRecord);
    LooseProp(early, ebp_Helmet, 1.0f, 1.0f);
    Human.QueueForDrawing(early);
    EXPECT_TRUE(Human.hDrawList.IsEmpty());
    EXPECT_TRUE(Human.helmetDrawList.IsEmpty());

    bHumansInitialized = true;
    tDrawableBiped* character = Person(SKATER, 0.0f, 0.0f, &fantasyRecord);
    LooseProp(character, ebp_Helmet, 1.0f, 1.0f);
    Human.QueueForDrawing(character);
    // A count of 1 also shows that the early skater was not held back and added later.
    EXPECT_EQ(num2draw, 1);
    EXPECT_TRUE(Human.helmetDrawList.IsEmpty());
}

TEST_F(RenderQueue, TheSixteenthPersonOfAFrameIsDroppedAndCounted)
{
    std::vector<tDrawableBiped*> people;
    // Seventeen people against a limit of fifteen leave two over, so the dropped count is 2 and
    // not just a flag.
    for (int i = 0; i < 17; ++i)
        people.push_back(Person(SKATER, 0.3f * static_cast<float>(i), 0.0f, &skaterRecord));
    for (tDrawableBiped* b : people)
        Human.QueueForDrawing(b);
    EXPECT_EQ(num2draw, tHumanPSX::MAX_BIPEDS_TO_DRAW);
    EXPECT_EQ(numDroppedBipeds, 2);
    // Whoever comes first keeps his place: the late ones are turned away and replace nobody.
    const std::vector<tDrawableBiped*> first(people.begin(), people.begin() + 15);
    EXPECT_EQ(Listed(Human.hDrawList), first);

    // The next frame starts with room for fifteen again.
    Human.DrawStart();
    EXPECT_EQ(numDroppedBipeds, 0);
    // This is the last of the seventeen, turned away a moment ago, and now he gets in.
    Human.QueueForDrawing(people[16]);
    EXPECT_EQ(num2draw, 1);
}

TEST_F(RenderQueue, DetailLevelsByScreenPlayStateArenaAndPosition)
{
    // A forced level stands for the player-model option: it is what the
    // option's level gives way to, and it decides nothing the rules before
    // it decided.
    struct Case {
        const char* what;
        bool listBuilt;
        bool equipmentScreen;
        tPlaySubState subState;
        int fullGeometry;
        bool fantasy;
        std::vector<int> levels;  // skater, goalie, skater
    };
    // Rows two to five each change one thing from the first row, and each is enough to lift the
    // skaters from the forced level 1 to 3. The last row turns on the fight and the full geometry
    // as well, so its 4 shows that the equipment screen is decided before them.
    const Case cases[] = {
        {"option level for skaters, goalies full", true, false, PSS_GAME_PLAY, 0, false, {1, 3, 1}},
        {"a fight draws everybody in full", true, false, PSS_FIGHT, 0, false, {3, 3, 3}},
        {"full arena geometry", true, false, PSS_GAME_PLAY, 1, false, {3, 3, 3}},
        {"a fantasy arena", true, false, PSS_GAME_PLAY, 0, true, {3, 3, 3}},
        {"drawn at once", false, false, PSS_GAME_PLAY, 0, false, {3, 3, 3}},
        {"the equipment screen", true, true, PSS_FIGHT, 1, false, {4, 4, 4}},
    };
    for (const Case& c : cases) {
        Human.EmptyHumanDrawList();
        tDrawableBiped* a = Person(SKATER, -1.0f, 0.0f, &skaterRecord);
        tDrawableBiped* g = Person(GOALIE, 0.0f, 0.0f, &goalieRecord);
        tDrawableBiped* b = Person(SKATER, 1.0f, 0.0f, &skaterRecord);
        for (tDrawableBiped* p : {a, g, b})
            Human.QueueForDrawing(p);
        // Level 1 differs from the levels the other rules give, so a skater at 1 can only have got
        // it from the forced option.
        nForce = 1;
        const int savedList = underSJC;
        underSJC = c.listBuilt ? 1 : 0;
        frontEnd.mInEquipmentScreen = c.equipmentScreen;
        tGame::ePlaySubState = c.subState;
        fullgeom = c.fullGeometry;
        g_FantasyHandler.m_bFantasyDescValid = c.fantasy;
        Human.BuildAllLODs();
        underSJC = savedList;
        EXPECT_EQ(Levels(), c.levels) << c.what;
        int listed = 0;
        // The lists together must hold each person once. In the first row that is two skaters at
        // level 1 and the goalie at 3. A count left over from the previous case would push the sum
        // above three.
        for (int level = 0; level < tHumanPSX::NUM_LODS; ++level)
            listed += numOrder[level];
        EXPECT_EQ(listed, 3) << c.what;
    }
    frontEnd.mInEquipmentScreen = false;
    g_FantasyHandler.m_bFantasyDescValid = false;
}

TEST_F(RenderQueue, EachLevelListsItsPeopleInQueueOrderWithTheirPlaces)
{
    tDrawableBiped* s0 = Person(SKATER, -1.0f, 0.0f, &skaterRecord);
    tDrawableBiped* g = Person(GOALIE, 0.0f, 0.0f, &goalieRecord);
    tDrawableBiped* s1 = Person(SKATER, 1.0f, 0.0f, &skaterRecord);
    for (tDrawableBiped* p : {s0, g, s1})
        Human.QueueForDrawing(p);
    // Splits the queue in two: the skaters take the forced level 2, while the goalie stays at 3.
    nForce = 2;
    Human.BuildAllLODs();
    ASSERT_EQ(numOrder[2], 2);
    EXPECT_EQ(OrderBip[2][0], s0);
    EXPECT_EQ(OrderBip[2][1], s1);
    // frameIndex leads from a place in a level's list back to the place in the queue. The second
    // skater is entry 1 of level 2 but entry 2 of the queue, because the goalie stands between
    // them.
    EXPECT_EQ(frameIndex[2][1], 2);
    ASSERT_EQ(numOrder[3], 1);
    EXPECT_EQ(OrderBip[3][0], g);
    EXPECT_EQ(frameIndex[3][0], 1);

    // A forced level outside the tables does not index past them.
    nForce = 9;
    Human.BuildAllLODs();
    // Everybody falls back to level 3. The same queue is built a second time, so 3 also shows that
    // the counts start afresh: adding to the goalie's earlier entry would give 4.
    EXPECT_EQ(numOrder[3], 3);
}

TEST_F(RenderQueue, AnExpressionFadesInOverAQuarterSecondAndOnlyTheFirstShows)
{
    tDrawableBiped* b = Person(SKATER, 0.0f, 0.0f, &skaterRecord);
    struct Case {
        float since;
        float weight;
    };
    // The weight is the time divided by 0.25 and held at 1. A sixteenth of a second gives 0.25, an
    // eighth gives 0.5, and two seconds would give 8 but stay at 1.
    const Case cases[] = {{0.0f, 0.0f}, {1.0f / 16.0f, 0.25f}, {0.125f, 0.5f}, {0.25f, 1.0f}, {2.0f, 1.0f}};
    for (const Case& c : cases) {
        b->ClearExpressions();
        b->SetExpression(3, 1.0f);
        // The second expression is fully faded in and would give 0.8, a weight no case expects.
        // Even at time zero, when the first still weighs nothing, the search must not move on to
        // this one.
        b->SetExpression(9, 0.8f);
        b->fExpressionTime[3] = c.since;
        b->fExpressionTime[9] = 1.0f;
        HeadExpression* expression = nullptr;
        // Starts at a value no result can have, so a call that fails to write the weight is
        // caught.
        float weight = -1.0f;
        const bool shows = Human.GetHeadExpression(b, expression, weight);
        EXPECT_NEAR(weight, c.weight, 1e-6f) << "after " << c.since << " s";
        // The return value follows the weight: an expression that is set but has only just begun
        // counts as not showing.
        EXPECT_EQ(shows, c.weight != 0.0f) << "after " << c.since << " s";
    }

    // No expression set: nothing shows.
    b->ClearExpressions();
    HeadExpression* expression = nullptr;
    float weight = -1.0f;
    EXPECT_FALSE(Human.GetHeadExpression(b, expression, weight));
    // The weight is written even when the answer is false, so a caller finds 0 there and not its
    // old value.
    EXPECT_EQ(weight, 0.0f);

    // A forced expression overrides the person's own.
    b->SetExpression(3, 1.0f);
    // His own expression is past its fade and would give 1, so the 0.4 below can only come from
    // the forced one.
    b->fExpressionTime[3] = 1.0f;
    headPSXExpressionTweak = 5;
    headPSXExpressionWeight = 0.4f;
    EXPECT_TRUE(Human.GetHeadExpression(b, expression, weight));
    EXPECT_FLOAT_EQ(weight, 0.4f);
}

} // namespace
