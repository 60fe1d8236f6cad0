// Game events keyed into a person's animation: posted as their frame passes,
// naming a skater or goalie by his roster slot and side, by the player his
// roster entry holds, and by his side.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Global/src/ai/person.h"
#include "Global/src/db/DBPlayers.h"
#include "Global/src/eventman/EventManager.h"
#include "tests/Global/gRender/BipedPoseFixture.h"

namespace {

struct Heard {
    int type, subType, subType2, player, team;
};

class AnimEventKeys : public BipedPoseTest {
protected:
    void SetUp() override
    {
        BipedPoseTest::SetUp();
        // Added after the base SetUp, with this passed as the context so the static Record can
        // reach heard.
        recorder = events->AddEventHandler(Record, this, 1000, ED_ALL, 1);
    }
    void TearDown() override
    {
        // Removed before the base teardown, because the handler still holds a pointer to this
        // fixture.
        events->RemoveEventHandler(recorder);
        BipedPoseTest::TearDown();
    }
    static int Record(void* self, tEvent* e)
    {
        static_cast<AnimEventKeys*>(self)->heard.push_back(
            {e->m_type, e->SubType, e->SubType2, e->Players[0], e->Team});
        return 0;
    }
    // The stop plays through; what its spray key posted.
    std::vector<Heard> PlayStop(tPerson& p)
    {
        p.NewAnimState(ANM_STOP_FORWARD, true, false);
        // Delivers whatever is already queued, so that the clear below leaves only events posted
        // during the play-through.
        tEventManager::SendAllPostedEvents(nullptr, 0.0f, 0.0f);
        heard.clear();
        // Frames become seconds at 30 a second: an end of 60 gives 2.0 s, and the loop then takes
        // about 119 steps of 1/60 s, stopping just short of the end.
        const float seconds = p.pAnimations[0]->pAASQActive->Interval.end / 30.0f;
        for (float t = 0.0f; t < seconds - 1.0f / 60.0f; t += 1.0f / 60.0f) {
            p.UpdateAnimLogic(1.0f / 60.0f);
            // Posted events reach Record only when sent, so the queue is emptied after every step.
            tEventManager::SendAllPostedEvents(nullptr, 0.0f, 0.0f);
        }
        std::vector<Heard> sprays;
        for (const Heard& h : heard)
            if (h.type == ET_SKATESPRAY)
                sprays.push_back(h);
        return sprays;
    }

    tEventHandlerNode* recorder = nullptr;
    std::vector<Heard> heard;
};

TEST_F(AnimEventKeys, ASkatersKeyNamesHisSlotSideAndRosterEntry)
{
    struct Case {
        int side, slot;
        bool bound;
        int player, team;
    };
    // The last case has no roster entry, so the player expected is DB_EMPTY_UID.
    const Case cases[] = {
        {1, 4, true, 321, 1},
        {0, 7, true, 321, 0},
        {0, 2, false, static_cast<int>(DB_EMPTY_UID), 0},
    };
    tFEPlayer entry;
    std::memset(&entry, 0, sizeof entry);
    entry.uid = 321;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        tPerson p(SKATER);
        p.nTeamType = c.side;
        p.nRosterNumber = static_cast<int16_t>(c.slot);
        p.pRosterEntry = c.bound ? &entry : nullptr;
        const std::vector<Heard> sprays = PlayStop(p);
        // Stops the test here if the count is wrong, since sprays[0] is read next.
        ASSERT_EQ(sprays.size(), 1u);
        // The side sits above the low eight bits: slot 4 on side 1 gives 260, slot 7 on side 0
        // gives 7.
        EXPECT_EQ(sprays[0].subType, c.slot + 256 * c.side);
        EXPECT_EQ(sprays[0].subType2, 0);
        EXPECT_EQ(sprays[0].player, c.player);
        EXPECT_EQ(sprays[0].team, c.team);
    }
}

TEST_F(AnimEventKeys, ARefereesKeyIsPostedWithItsTypeAlone)
{
    tPerson p(REFEREE);
    p.nTeamType = 1;
    p.nRosterNumber = 3;
    const std::vector<Heard> sprays = PlayStop(p);
    ASSERT_EQ(sprays.size(), 1u);
    // 259 is what a skater with this slot and side would post.
    EXPECT_NE(sprays[0].subType, 3 + 256);
}

}  // namespace
