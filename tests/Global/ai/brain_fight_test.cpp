// Decision scripts in a fight: the fighter conditions look at the player
// himself or at the other side's fighter, and ideas are chosen though the
// period clock stands.
#include "tests/Global/ai/BrainFixture.h"
#include "tests/Global/ai/fight_fixture.h"

namespace aitest {
namespace {

class BrainFight : public FightFixture {
protected:
    Outcome Decide(tPlayer& p, const Image& condition) { return DecideCondition(brain, p, condition); }
    // He throws a light punch and stands in the frames where it can land.
    static void Punching(tPlayer& p)
    {
        p.NewAnimState(ANM_MED_LIGHT_PUNCH1, true, false);
        p.m_nStateVariable = 1;
    }
    tBrain brain;
};

TEST_F(BrainFight, TheFighterConditionsAskHimOrTheOtherSidesFighter)
{
    StageAndStart();
    ASSERT_EQ(tGame::ePlaySubState, PSS_FIGHT);
    tGame::pGameClock->Stop();
    tPlayer& homeFighter = skater(0, 0);
    tPlayer& awayFighter = skater(1, 0);
    tPlayer& homeMate = skater(0, 1);
    ASSERT_EQ(manager->GetFighter(0), &homeFighter);
    ASSERT_EQ(manager->GetFighter(1), &awayFighter);
    ASSERT_FALSE(homeFighter.IsPunching(false) || awayFighter.IsPunching(false));

    Punching(homeFighter);
    ASSERT_TRUE(homeFighter.IsPunching(false));
    const struct {
        const char* name;
        tPlayer* who;
        uint8_t fighter;  // 0 himself, else the other side's
        Outcome punching;
    } cases[] = {
        {"the puncher himself", &homeFighter, 0, HOLDS},
        {"the puncher's opponent", &homeFighter, 1, FAILS},
        {"the other side's fighter punches", &awayFighter, 1, HOLDS},
        {"any other value names him too", &awayFighter, 2, HOLDS},
        {"the one being punched himself", &awayFighter, 0, FAILS},
        {"a team-mate looks at the other side", &homeMate, 1, FAILS},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Decide(*c.who, {cc::FIGHTERPUNCHING, c.fighter}), c.punching) << c.name;
        // Nobody blocks, dodges or grabs in this game.
        for (uint8_t code : {cc::FIGHTERBLOCKING, cc::FIGHTERDODGING, cc::FIGHTERGRABBING})
            EXPECT_EQ(Decide(*c.who, {code, c.fighter}), FAILS) << c.name << " " << static_cast<int>(code);
    }
}

}  // namespace
}  // namespace aitest
