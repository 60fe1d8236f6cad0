// Checking from the pad: the stick widens the cone in which a human looks
// for a man to check, and the body-check button throws the check at the man
// picked, remembered in the pad's action memory.
#include <cmath>

#include "tests/Global/ai/ControlFixture.h"

namespace {

using aitest::ControlFixture;
using aitest::StickAt;
using aitest::kCircle;

constexpr unsigned short kUp = 0x4000;

class CheckPadTest : public ControlFixture {
protected:
    void SetUp() override
    {
        ControlFixture::SetUp();
        for (int side = 0; side < 2; ++side)
            for (int i = 0; i < 3; ++i)
                Place(Player(side, i), -10.0f + 4.0f * i, side == 0 ? -18.0f : 18.0f);
        Me().m_aCurrentBodyDirection = kUp;
        Place(Me(), 0.0f, 0.0f);
        ++tPositionTable::VectorCacheCycle;
    }
    tPlayer& Me() { return Player(0, 0); }
    // The stick pushed fully towards `degrees` (counter-clockwise from +x).
    void StickTowards(float degrees)
    {
        const auto s = StickAt(127.0f, degrees);
        hand[0]->Hold(0, s.x, s.y);
        FreshStick();
    }
};

TEST_F(CheckPadTest, TheStickWidensTheConeForAGoalie)
{
    ASSERT_EQ(Human(), &Me());
    tPlayer& goalie = Player(1, 2);
    // The goalie 2 m off, 50 degrees left of where I face (140 degrees).
    const float a = 140.0f * 3.14159265f / 180.0f;
    Place(goalie, 2.0f * std::cos(a), 2.0f * std::sin(a));
    ++tPositionTable::VectorCacheCycle;

    struct Case {
        float stick;   // degrees
        bool picked;
    };
    // Straight ahead adds nothing; 10 degrees his way takes him (the cone
    // grows to 55), and so does any more (the bonus stops at 45); the
    // bonus is the stick's turn off the body either way, so pointing the
    // other way widens the cone as much.
    for (const Case& c : {Case{90.0f, false}, Case{94.0f, false}, Case{100.0f, true}, Case{150.0f, true},
                          Case{200.0f, true}, Case{30.0f, true}}) {
        StickTowards(c.stick);
        EXPECT_EQ(Me().PickCheckTarget(gMaxLungeRadius), c.picked ? &goalie : nullptr) << c.stick;
    }
    // A computer player has no stick to widen it.
    Me().m_pController = nullptr;
    StickTowards(150.0f);
    EXPECT_EQ(Me().PickCheckTarget(gMaxLungeRadius), nullptr);
    Me().m_pController = controller;
}

TEST_F(CheckPadTest, TheBodyCheckButtonThrowsTheCheckAtTheManPicked)
{
    tPlayer& him = Player(1, 0);
    Place(him, 0.3f, 1.8f);
    ++tPositionTable::VectorCacheCycle;
    const float before = controller->nActionMemory[tController::AM_BODY_CHECK];
    Frame(kCircle);
    EXPECT_EQ(Me().m_eCurrentAction, A_THROWCHECK);
    EXPECT_EQ(Me().m_pActionOpponent, &him);
    EXPECT_EQ(him.m_pActionOpponent, &Me());
    EXPECT_FLOAT_EQ(controller->nActionMemory[tController::AM_BODY_CHECK], before + 4.0f);
}

}  // namespace
