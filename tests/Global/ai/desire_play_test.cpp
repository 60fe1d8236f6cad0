// Ten computer skaters and two goalies playing a minute on their own from a
// puck dropped at centre ice: the forwards chase, the defencemen guard, the
// goalies keep to their goalie logic. The same seed plays the same minute
// to the bit, another seed another; nobody leaves the rink and nothing
// becomes a non-number.
#include <algorithm>
#include <cmath>
#include <vector>

#include "Global/src/ai/Game.h"
#include "Global/src/phobject/CollisionEngine.h"
#include "tests/Global/ai/SceneFixture.h"

namespace {

using aitest::Scene;
using aitest::SceneFixture;

struct Minute {
    std::vector<tEventType> events;
    std::vector<float> ends;  // x, y, heading of everybody, and the puck
    bool finite = true;
    bool inside = true;
    int carriedFrames = 0;
    int movedSkaters = 0;
};

class ComputerPlayTest : public SceneFixture {
protected:
    static constexpr int kFrames = 60 * 60;
    // The boards at the side and the end, with room for a body against them.
    static constexpr float kHalfWidth = RINK_HALF_WIDTH + 0.5f;
    static constexpr float kHalfLength = 30.5f;

    Minute Play(unsigned seed)
    {
        Scene& s = Build(5, seed);
        // What the scene before posted as it went is not this minute's.
        tEventManager::SendAllPostedEvents(nullptr, 0.0f, 0.0f);
        heard.clear();
        s.ComputerPlay();
        tGame::pGameClock->Start();
        // The puck dropped at centre ice from the referee's hand.
        s.puck->Teleport(bVector3(0.0f, 0.0f, 1.0f));
        s.puck->Current().v4Velocity = bVector4(0.0f, 0.0f, 0.0f, 0.0f);
        Minute m;
        bVector2 start[12];
        bool moved[12] = {};
        for (int i = 0; i < s.NumPeople(); ++i) {
            const bVector4& at = s.Person(i)->Current().a.v4Position;
            start[i] = bVector2(at.x, at.y);
        }
        for (int frame = 0; frame < kFrames; ++frame) {
            s.DropAgainAfterStoppage();
            s.GiveIdeas();
            s.Frame();
            m.carriedFrames += s.puck->pOwner != nullptr;
            for (int i = 0; i < s.NumPeople(); ++i) {
                const bVector4& at = s.Person(i)->Current().a.v4Position;
                if (std::hypot(at.x - start[i].x, at.y - start[i].y) > 2.0f)
                    moved[i] = true;
                const bVector4& v = s.Person(i)->Current().b.v4Velocity;
                m.finite = m.finite && std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z) &&
                           std::isfinite(v.x) && std::isfinite(v.y);
                m.inside = m.inside && std::fabs(at.x) < kHalfWidth && std::fabs(at.y) < kHalfLength;
            }
            const bVector4& p = s.puck->Current().v4Position;
            m.finite = m.finite && std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
        }
        for (int i = 0; i < s.NumPeople(); ++i) {
            tPlayer* p = s.Person(i);
            const bVector4& at = p->Current().a.v4Position;
            m.ends.insert(m.ends.end(), {at.x, at.y, static_cast<float>(p->GetOrientationT1())});
            m.movedSkaters += p->ObjectType == SKATER && moved[i];
        }
        const bVector4& puck = s.puck->Current().v4Position;
        m.ends.insert(m.ends.end(), {puck.x, puck.y, puck.z});
        m.events = heard;

        tGame::pGameClock->Stop();
        return m;
    }
};

TEST_F(ComputerPlayTest, AMinuteOfComputerPlayRepeatsBySeedAndStaysOnTheIce)
{
    const Minute first = Play(3);
    const Minute again = Play(3);
    const Minute other = Play(4);

    for (const Minute* m : {&first, &again, &other}) {
        EXPECT_TRUE(m->finite);
        EXPECT_TRUE(m->inside);
        // They play: the puck is won, carried, passed and shot, and
        // everybody skates.
        EXPECT_GT(m->carriedFrames, 0);
        EXPECT_GT(std::count(m->events.begin(), m->events.end(), ET_PASSRELEASED), 0);
        EXPECT_GT(std::count(m->events.begin(), m->events.end(), ET_SHOT), 0);
        EXPECT_EQ(m->movedSkaters, 10);
        EXPECT_FALSE(m->events.empty());
    }
    EXPECT_EQ(first.events, again.events);
    EXPECT_EQ(first.ends, again.ends);
    EXPECT_NE(first.ends, other.ends);
}

}  // namespace
