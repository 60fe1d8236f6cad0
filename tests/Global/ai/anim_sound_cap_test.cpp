// Animation sounds in a match scene: a range-capped sound keyed into a
// computer player's animation is heard only when he is near the puck, or
// while the play is a cinematic or a fight.
#include <gtest/gtest.h>

#include "Global/src/ai/Game.h"
#include "Global/src/sound/Sound.h"
#include "Global/src/zones/PositionTable.h"
#include "tests/Global/ai/SceneFixture.h"
#include "tools/mkdisc/AnimationFiles.h"

namespace aitest {
namespace {

class AnimSoundCap : public SceneFixture {};

// The celebration's sound requests while a computer skater plays it through,
// standing `distance` metres from the puck at centre ice.
int CelebrationSounds(Scene& s, float distance)
{
    tSFXManager sounds;
    pSndFX = &sounds;
    tPlayer& p = *s.skaters[0][0];
    Scene::Place(p, distance, 0.0f, 0x4000, ANM_GOAL_CELEB_3);
    s.puck->Teleport(bVector3(0.0f, 0.0f, 0.0f));
    ++tPositionTable::VectorCacheCycle;
    const float dt = 1.0f / 60.0f;
    const float seconds = p.pAnimations[0]->pAASQActive->Interval.end / 30.0f;
    for (float t = 0.0f; t < seconds - dt; t += dt)
        p.UpdateAnimLogic(dt);
    pSndFX = nullptr;
    return sounds.NumRequests();
}

TEST_F(AnimSoundCap, AComputerPlayerAwayFromThePuckIsNotHeard)
{
    ASSERT_TRUE(tSFXManager::AnimSoundEffectDoCapRange(static_cast<tSoundEventType>(kCelebrateSound)));
    struct Case {
        float distance;
        tPlaySubState state;
        int heard;
    };
    const Case cases[] = {
        {3.0f, PSS_GAME_PLAY, 0},  // away from play
        {1.9f, PSS_GAME_PLAY, 1},  // near the puck
        {2.1f, PSS_GAME_PLAY, 0},
        {3.0f, PSS_NIS, 1},        // a cinematic plays every sound
        {3.0f, PSS_FIGHT, 1},
    };
    const tPlaySubState saved = tGame::ePlaySubState;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        SCOPED_TRACE(c.state);
        Scene& s = Build();
        tGame::ePlaySubState = c.state;
        EXPECT_EQ(CelebrationSounds(s, c.distance), c.heard);
        tGame::ePlaySubState = saved;
    }
}

}  // namespace
}  // namespace aitest
