// The two posting helpers the game uses: the bus's own rule (an event keeps
// what its last use left) and the cleared event for posters whose readers
// read more of it than they name.
#include <gtest/gtest.h>

#include "Global/src/eventman/EventManager.h"

namespace {

class EventPosting : public ::testing::Test {
protected:
    void SetUp() override { manager = new tEventManager; }
    void TearDown() override { delete manager; }

    // Posts an event with every field written, delivers it, and returns it:
    // the next event made is the same record.
    tEvent* UsedAndDelivered()
    {
        tEvent* e = manager->MakeEvent(ET_SHOT);
        e->Team = 1;
        e->SubType = 7;
        e->SubType2 = 8;
        for (int i = 0; i < 12; ++i)
            e->Players[i] = 0x100 + i;
        e->Goalies[0] = e->Goalies[1] = 0x101;
        e->Intensity = 2.5f;
        e->v3Location = bVector3(1.0f, 2.0f, 3.0f);
        e->v3ExtraVector = bVector3(4.0f, 5.0f, 6.0f);
        e->d.TwoLongs[0] = 98;
        e->d.TwoLongs[1] = 99;
        tEventManager::SendAllPostedEvents(nullptr, 0.0f, 0.0f);
        return e;
    }

    tEventManager* manager = nullptr;
};

TEST_F(EventPosting, PostEventKeepsWhatTheLastUseLeft)
{
    tEvent* used = UsedAndDelivered();
    tEvent* e = PostEvent(ET_GOAL);
    ASSERT_EQ(e, used);
    EXPECT_EQ(e->m_type, ET_GOAL);
    EXPECT_EQ(e->m_dest, manager->m_EventDestinations[ET_GOAL]);
    EXPECT_EQ(tEventManager::PostedEventList.GetHead(), e);
    EXPECT_EQ(e->Team, 1);
    EXPECT_EQ(e->SubType, 7);
    EXPECT_EQ(e->Players[11], 0x10B);
    EXPECT_EQ(e->Intensity, 2.5f);
    EXPECT_EQ(e->d.TwoLongs[1], 99);
}

TEST_F(EventPosting, ClearedEventKeepsNothingButWhatItIsGiven)
{
    tEvent* used = UsedAndDelivered();
    tEvent* e = MakeClearedEvent(ET_PENALTY, 1, 5);
    ASSERT_EQ(e, used);
    EXPECT_EQ(e->m_type, ET_PENALTY);
    EXPECT_EQ(tEventManager::PostedEventList.GetHead(), e);
    EXPECT_EQ(e->Team, 1);
    EXPECT_EQ(e->SubType, 5);
    EXPECT_EQ(e->SubType2, 0);
    for (int word : e->Players)
        EXPECT_EQ(word, -1);
    EXPECT_EQ(e->Goalies[0], -1);
    EXPECT_EQ(e->Goalies[1], -1);
    EXPECT_EQ(e->Intensity, 0.0f);
    EXPECT_EQ(e->v3Location.x, 0.0f);
    EXPECT_EQ(e->v3Location.z, 0.0f);
    EXPECT_EQ(e->v3ExtraVector.y, 0.0f);
    EXPECT_EQ(e->d.TwoLongs[0], 0);
    EXPECT_EQ(e->d.TwoLongs[1], 0);

    // Team and SubType default to zero.
    UsedAndDelivered();
    tEvent* plain = MakeClearedEvent(ET_GOAL);
    EXPECT_EQ(plain->Team, 0);
    EXPECT_EQ(plain->SubType, 0);
}

TEST(EventPostingWithoutABus, BothHelpersPostNothing)
{
    ASSERT_EQ(pEventManager, nullptr);
    EXPECT_EQ(PostEvent(ET_GOAL), nullptr);
    EXPECT_EQ(MakeClearedEvent(ET_GOAL, 1, 2), nullptr);
}

}  // namespace
