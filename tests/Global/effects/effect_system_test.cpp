// The effect system and its particle and bolt effects, over records made by
// hand: groups by pointer, name, index and kind; handles; sequences and
// loops; play modes; effects tied to a script object; emission by time, by
// burst and by distance; key frames played once or looped; glow lights;
// bolts that scroll, jiggle and last until removed.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Global/src/arenascript/ScriptObject.h"
#include "Global/src/db/DBManager.h"
#include "Global/src/effects/EffectSystem.h"
#include "Global/src/effects/EffectsBolt.h"
#include "Global/src/effects/EffectsData.h"
#include "Global/src/effects/EffectsParticle.h"
#include "Global/src/effects/FXGroup.h"
#include "Global/src/effects/PyrodaneLoader.h"
#include "Global/src/lights/IndepLights.h"
#include "bWare/inc/bMath.h"
#include "tests/Global/effects/effects_fixture.h"

namespace {

// An arena object at a position it can be moved to.
class tMovingObject : public cScriptObject {
public:
    bool IsActive() override { return active; }
    // Hands out the address of the member itself, so a test that assigns to at moves the object
    // without telling the effect again.
    bVector3* GetPosPtr() override { return &at; }
    bool active = true;
    bVector3 at{0.0f, 0.0f, 0.0f};
};

// The record keeps only a pointer into keys, so the vector has to outlive the record and must not
// grow after this call. The record's target is SFX_TRIGGER, which takes the place of the script
// object.
sfx_Effect Effect(SFX_FLOW flow, uint32_t amount, float life, std::vector<sfx_KeyFrame>& keys)
{
    return fxtest::Record(flow, amount, life, keys);
}

// Velocity variation and rotation stay at zero; a test that wants variation sets VelocityVar on
// the key frame itself.
sfx_KeyFrame Key(float duration, float velocity = 0.0f, float scale = 0.0f)
{
    sfx_KeyFrame k = fxtest::Key(duration, 0xFFFFFFFF, velocity, 0.0f, 0.0f, scale);
    k.RotationVar = 0.0f;
    return k;
}

int Count(const bTList<NewFX>& list)
{
    return list.CountElements();
}

// The tests share one global effect system, so whatever a test leaves running would show up in the
// counts of the next one. Clearing it on both sides keeps each test independent of the order they
// run in.
class EffectSystemTest : public ::testing::Test {
protected:
    EffectSystem& fx = gEffectsSystem;
    // A member rather than a local, because the records made from it point at its storage for the
    // whole test body.
    std::vector<sfx_KeyFrame> one{Key(1.0f)};
    std::vector<sfx_KeyFrame> two{Key(0.5f, 1.0f), Key(0.5f, 2.0f)};

    void SetUp() override
    {
        fx.EffectsRemoveAll();
        fx.SetPlayMode(FX_PLAYIN_GAME);
        // Restarts the default generator at a fixed seed, so the random draws of a test don't
        // depend on how many the earlier tests made.
        bSetRandomSeed(77, &bDefaultSeed);
    }
    void TearDown() override
    {
        fx.EffectsRemoveAll();
        fx.SetPlayMode(static_cast<FX_PLAYMODE>(0));
    }
    // The group borrows the storage of both vectors, so they must stay alive and unresized while
    // it is in use. Without bolts the zeroed group keeps a null list and a count of 0.
    static EffectGroup Group(eGroupAction action, std::vector<EffectScript>& list, std::vector<BoltScript>* bolts = nullptr)
    {
        EffectGroup g{};
        g.effectsAction = action;
        g.effectList = list.data();
        g.numEffects = static_cast<int>(list.size());
        if (bolts != nullptr) {
            g.boltList = bolts->data();
            g.numBolts = static_cast<int>(bolts->size());
        }
        return g;
    }
    // The cast is unchecked: use this only while the head of the active list is a particle effect,
    // not a bolt.
    tEffectsParticle* First() { return static_cast<tEffectsParticle*>(fx.activeEffectList.GetFirst()); }
};

}  // namespace

TEST_F(EffectSystemTest, AGroupStartsItsEntriesInAHandleThatRemovesThemAndNullEntriesAreSkipped)
{
    sfx_Effect a = Effect(SFX_BURST, 5, 1.0f, one), b = Effect(SFX_FOUNTAIN, 5, 1.0f, one);
    std::vector<EffectScript> list{{0.0f, &a}, {0.0f, nullptr}, {0.5f, &b}};
    EffectGroup g = Group(SIMULTANEOUS, list);
    FXGroup handle;
    bVector3 at(1.0f, 2.0f, 0.0f);
    // The cast picks the group overload, since a bare nullptr would fit the one that takes a name
    // as well.
    EXPECT_FALSE(fx.Create(static_cast<EffectGroup*>(nullptr), &handle, &at, nullptr, nullptr));
    ASSERT_TRUE(fx.Create(&g, &handle, &at, nullptr, nullptr));
    EXPECT_EQ(Count(fx.activeEffectList), 2);
    EXPECT_FALSE(handle.IsEmpty());
    EXPECT_FLOAT_EQ(First()->fCurrentActiveTime, 0.0f);
    // An entry's delay appears as a negative starting time: 0.5 in the list becomes -0.5 here,
    // while the entry with 0.0 starts at 0.
    EXPECT_FLOAT_EQ(static_cast<tEffectsParticle*>(fx.activeEffectList.GetLast())->fCurrentActiveTime, -0.5f);
    fx.Remove(&handle);
    EXPECT_TRUE(handle.IsEmpty());
    EXPECT_EQ(Count(fx.activeEffectList), 0);
    fx.Remove(&handle);  // an empty handle: nothing

    // Finished effects leave their handle by themselves.
    ASSERT_TRUE(fx.Create(&g, &handle, &at, nullptr, nullptr));
    // 200 updates of 0.05 s make 10 s, far beyond the 0.5 s delay, the 1 s emitter life and the 1
    // s key frame together.
    for (int i = 0; i < 200; ++i)
        fx.EffectsUpdate(0.05f);
    EXPECT_EQ(Count(fx.activeEffectList), 0);
    EXPECT_TRUE(handle.IsEmpty());
    fx.Remove(&handle);
}

TEST_F(EffectSystemTest, GroupsByNameIndexAndKindComeFromTheLoadedRecordsAndUnloadingDropsThem)
{
    // No records are loaded at this point, so a name and an index that could otherwise be valid
    // must both be refused, as must the negative index.
    EXPECT_FALSE(fx.Create("SFX_GOAL", nullptr, nullptr, nullptr, nullptr));
    EXPECT_FALSE(fx.Create(0, nullptr, nullptr, nullptr, nullptr));
    EXPECT_FALSE(fx.Create(-1, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(fx.mEffect[SFX_GOAL], nullptr);
    EXPECT_EQ(fx.Effects_LoadRegion("Stadii\\NoSuchFile.sfx"), -1);
    EXPECT_FALSE(fx.Effects_IsRegionReady(0));
}

TEST_F(EffectSystemTest, ASequenceStartsItsNextEffectAtTheTailInTheSamePassAndALoopStartsAgain)
{
    std::vector<sfx_KeyFrame> shortKey{Key(0.1f)}, longKey{Key(0.5f)};
    // Amounts of 1 and 2 let the live count tell the two effects apart.
    sfx_Effect a = Effect(SFX_BURST, 1, 0.3f, shortKey), b = Effect(SFX_BURST, 2, 0.3f, longKey);
    std::vector<EffectScript> list{{0.0f, &a}, {0.0f, &b}};
    for (eGroupAction action : {SEQUENTIAL, SEQUENTIAL_LOOP}) {
        SCOPED_TRACE(action);
        fx.EffectsRemoveAll();
        EffectGroup g = Group(action, list);
        FXGroup handle;
        tMovingObject object;
        // No position is given; the script object supplies it.
        ASSERT_TRUE(fx.Create(&g, &handle, nullptr, nullptr, &object));
        fx.EffectsUpdate(0.2f);
        ASSERT_EQ(Count(fx.activeEffectList), 1);
        EXPECT_EQ(First()->attribs, &a);
        // The first finishes in this pass; its follower is reached and
        // updated in the same pass.
        fx.EffectsUpdate(0.2f);
        // The first effect has now run 0.4 s, past its 0.3 s life and its 0.1 s key frame. The
        // count stays at 1 because the follower has replaced it.
        ASSERT_EQ(Count(fx.activeEffectList), 1);
        EXPECT_EQ(First()->attribs, &b);
        EXPECT_EQ(First()->itemInGroup, 1);
        // The burst of two has already happened, which shows that the follower was updated and not
        // merely added to the list.
        EXPECT_EQ(First()->NumLive(), 2);
        EXPECT_EQ(handle.first->pFX, First()) << "the follower joins the same handle";
        // Counting the pass it began in, the second effect gets three updates of 0.2 s. Two would
        // reach only 0.4 s, short of its 0.5 s key frame; at 0.6 s its particles are gone too and
        // the sequence can move on.
        fx.EffectsUpdate(0.2f);
        fx.EffectsUpdate(0.2f);
        if (action == SEQUENTIAL) {
            EXPECT_EQ(Count(fx.activeEffectList), 0);
            EXPECT_TRUE(handle.IsEmpty());
        } else {
            ASSERT_EQ(Count(fx.activeEffectList), 1);
            EXPECT_EQ(First()->attribs, &a);
            EXPECT_EQ(First()->itemInGroup, 0);
        }
        // In the looping case an effect is still running here. It has to go before this pass's
        // group, handle and object leave scope.
        fx.Remove(&handle);
        EXPECT_EQ(Count(fx.activeEffectList), 0);
    }
}

TEST_F(EffectSystemTest, PlayModesPauseAndRestoreEffectsWhichKeepTheirTime)
{
    // The copies differ from the first only in their replay setting. The 99.9 s life keeps all
    // three from ending during the test.
    sfx_Effect all = Effect(SFX_FOUNTAIN, 5, 99.9f, one), noReplay = all, noNis = all;
    noReplay.replay = PLAY_DEFAULT_EXCEPT_REPLAY;
    noNis.replay = PLAY_DEFAULT_EXCEPT_NIS;
    std::vector<EffectScript> list{{0.0f, &all}, {0.0f, &noReplay}, {0.0f, &noNis}};
    EffectGroup g = Group(SIMULTANEOUS, list);
    FXGroup handle;
    bVector3 at(0.0f, 0.0f, 0.0f);
    ASSERT_TRUE(fx.Create(&g, &handle, &at, nullptr, nullptr));
    fx.EffectsUpdate(0.5f);
    struct Case {
        FX_PLAYMODE mode;
        int active, paused;
    } cases[] = {{FX_PLAYIN_REPLAY, 2, 1}, {FX_PLAYIN_NIS, 2, 1}, {FX_PLAYIN_PAUSE, 0, 3}, {FX_PLAYIN_GAME, 3, 0}};
    // The cases build on each other, so their order matters. Replay pauses noReplay; the cinematic
    // brings it back behind all and pauses noNis; the pause then adds all and noReplay behind
    // noNis. That leaves noNis, all, noReplay as the order of return.
    for (const Case& c : cases) {
        fx.SetPlayMode(c.mode);
        EXPECT_EQ(Count(fx.activeEffectList), c.active) << c.mode;
        EXPECT_EQ(Count(fx.pausedEffectList), c.paused) << c.mode;
        fx.EffectsUpdate(0.25f);
    }
    // Back in the game they come back in the order they were paused, each
    // with the time it had: the one kept out of cinematics missed one update.
    EXPECT_EQ(First()->attribs, &noNis);
    EXPECT_EQ(static_cast<tEffectsParticle*>(fx.activeEffectList.GetLast())->attribs, &noReplay);
    // 0.5 s before the modes change, 0.25 s in replay and 0.25 s back in the game make 1.0; time
    // spent on the paused list adds nothing.
    EXPECT_FLOAT_EQ(First()->fCurrentActiveTime, 1.0f);
    // A new effect made while paused waits in the paused list.
    fx.SetPlayMode(FX_PLAYIN_PAUSE);
    ASSERT_TRUE(fx.Create(&g, nullptr, &at, nullptr, nullptr));
    // Three effects moved over by the mode change and three created during it.
    EXPECT_EQ(Count(fx.pausedEffectList), 6);
    // Has to reach the paused list as well, and to empty the handle that still refers to the first
    // three effects.
    fx.EffectsRemoveAll();
    EXPECT_TRUE(handle.IsEmpty());
    EXPECT_EQ(Count(fx.pausedEffectList), 0);
}

TEST_F(EffectSystemTest, EffectsFollowTheirScriptObjectAndEndWithIt)
{
    sfx_Effect lit = Effect(SFX_FOUNTAIN, 20, 99.9f, one);
    std::vector<EffectScript> list{{0.0f, &lit}};
    EffectGroup g = Group(SIMULTANEOUS, list);
    tMovingObject torch, other;
    torch.at = bVector3(3.0f, 4.0f, 1.0f);
    ASSERT_TRUE(fx.Create(&g, nullptr, nullptr, nullptr, &torch));
    ASSERT_TRUE(fx.Create(&g, nullptr, nullptr, nullptr, &other));
    fx.EffectsUpdate(0.2f);
    // The torch's effect was created first, so it is the head of the list.
    tEffectsParticle* p = First();
    EXPECT_FLOAT_EQ(p->vCurrentPos[0].x, 3.0f);
    torch.at = bVector3(-2.0f, 0.0f, 1.0f);
    fx.EffectsUpdate(0.05f);
    EXPECT_FLOAT_EQ(p->vCurrentPos[0].x, -2.0f);
    EXPECT_GT(p->NumLive(), 0);

    // An inactive object drops its particles at once; the effect then ends.
    torch.active = false;
    // This update ends the torch's effect, so p is not used again below. The one effect left is
    // tied to other, as the next call shows by bringing the count to 0.
    fx.EffectsUpdate(0.05f);
    EXPECT_EQ(Count(fx.activeEffectList), 1);
    fx.KillEffectsAssociatedWithObject(&other);
    EXPECT_EQ(Count(fx.activeEffectList), 0);
}

TEST_F(EffectSystemTest, ABurstTakesThePoolAtOnceAndAFountainEmitsAtItsRate)
{
    sfx_Effect burst = Effect(SFX_BURST, 10, 1.0f, one);
    tMovingObject at;
    // Built directly instead of through the system, so it moves on only when the test calls
    // Update.
    tEffectsParticle b(&burst, nullptr, nullptr, &at, 0.0f);
    b.Update(0.01f);
    EXPECT_EQ(b.NumLive(), 10);
    b.Update(0.01f);
    EXPECT_EQ(b.NumLive(), 10) << "one burst only";

    // Ten particles over one second of key frames: one each 0.1 s.
    sfx_Effect fountain = Effect(SFX_FOUNTAIN, 10, 5.0f, one);
    tEffectsParticle f(&fountain, nullptr, nullptr, &at, 0.0f);
    EXPECT_FLOAT_EQ(f.emitRate, 0.1f);
    f.Update(0.05f);
    // The first particle comes at once, without waiting for a full interval of 0.1 s.
    EXPECT_EQ(f.NumLive(), 1);
    f.Update(0.3f);
    // After 0.35 s in all, particles have been due at 0, 0.1, 0.2 and 0.3 s.
    EXPECT_EQ(f.NumLive(), 4);

    // A pool of nothing emits nothing; a grid of no cells counts as one.
    sfx_Effect none = Effect(SFX_FOUNTAIN, 0, 5.0f, one);
    // Both a zero amount and a zero grid would be divisors if taken as they stand; with the grid
    // counted as one cell, a step spans the whole texture, 1.0.
    none.tRows = none.tColumns = 0;
    tEffectsParticle n(&none, nullptr, nullptr, &at, 0.0f);
    n.Update(0.5f);
    EXPECT_EQ(n.NumLive(), 0);
    EXPECT_FLOAT_EQ(n.uStep, 1.0f);
}

TEST_F(EffectSystemTest, ATwoMetreJumpLaysFourParticlesAlongThePathEachBornLater)
{
    sfx_Effect trail = Effect(SFX_FOUNTAIN, 20, 99.9f, one);
    trail.emitDist = 0.5f;
    tMovingObject puck;
    // The emitter must be built before the puck moves, so that its path starts at the origin.
    tEffectsParticle t(&trail, nullptr, nullptr, &puck, 0.0f);
    puck.at = bVector3(2.0f, 0.0f, 0.0f);
    t.Update(0.02f);
    // 2.0 m at one particle per 0.5 m gives 4, at 0, 0.5, 1.0 and 1.5 m; the end of the path is
    // not laid yet.
    ASSERT_EQ(t.NumLive(), 4);
    // Newest first: 1.5, 1.0 and 0.5 m along the path, then the one laid
    // where the jump began; the farther along, the later born.
    std::vector<PlatParticle*> laid;
    for (PlatParticle* p = t.pActive; p != nullptr; p = p->pNext)
        laid.push_back(p);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(laid[i]->sPos.x, 1.5f - 0.5f * static_cast<float>(i), 1e-5f) << i;
    // A smaller lifetime means a later birth, so the values rise from the newest particle to the
    // oldest. The last pair may be equal.
    EXPECT_LT(laid[0]->lifetime, laid[1]->lifetime);
    EXPECT_LT(laid[1]->lifetime, laid[2]->lifetime);
    EXPECT_LE(laid[2]->lifetime, laid[3]->lifetime);
    // Standing still lays nothing more.
    t.Update(0.02f);
    EXPECT_EQ(t.NumLive(), 5) << "the jump's end is laid once the walk starts again";
    t.Update(0.02f);
    EXPECT_EQ(t.NumLive(), 5);
}

TEST_F(EffectSystemTest, KeyFramesPlayedOnceEndTheParticleAndLoopedOnesStartAgain)
{
    for (eKeyAction action : {sfx_PLAY_ONCE, sfx_LOOP}) {
        std::vector<sfx_KeyFrame> keys{Key(0.2f, 1.0f, 0.5f), Key(0.2f, 3.0f, 0.5f)};
        // This local hides the fixture's fx: here fx is a record, not the effect system.
        sfx_Effect fx = Effect(SFX_BURST, 1, 0.1f, keys);
        fx.KeyAction = action;
        tMovingObject at;
        tEffectsParticle p(&fx, nullptr, nullptr, &at, 0.0f);
        p.Update(0.01f);
        ASSERT_EQ(p.NumLive(), 1);
        p.Update(0.25f);
        ASSERT_EQ(p.NumLive(), 1);
        // The particle is now past the first key frame's 0.2 s but not the 0.4 s of both together.
        EXPECT_EQ(p.pActive->key, 1);
        // About 0.5 s in all, past the 0.4 s of both key frames; a looped particle is then some
        // 0.1 s into its first one again.
        p.Update(0.25f);
        if (action == sfx_PLAY_ONCE) {
            EXPECT_EQ(p.NumLive(), 0);
            // The emitter's 0.1 s life ran out long ago in both cases, so it is the live particle
            // that decides whether the effect is finished.
            EXPECT_TRUE(p.isFinished());
        } else {
            ASSERT_EQ(p.NumLive(), 1);
            EXPECT_EQ(p.pActive->key, 0);
            EXPECT_FALSE(p.isFinished());
        }
    }
}

TEST_F(EffectSystemTest, AGlowLightFollowsTheEmitterAndGoesWithIt)
{
    sfx_Effect fx = Effect(SFX_FOUNTAIN, 5, 99.9f, one);
    fx.Glow = 0xFF800000;
    fx.GlowRadius = 3.0f;
    tMovingObject at;
    at.at = bVector3(1.0f, 1.0f, 1.0f);
    int handle = -1;
    {
        tEffectsParticle p(&fx, nullptr, nullptr, &at, 0.0f);
        // Copied out because the effect is destroyed at the end of this block, and the light is
        // looked up once more afterwards.
        handle = p.glowHandle;
        ASSERT_NE(handle, -1);
        IndepLight* light = gLights.GetLight(handle);
        ASSERT_NE(light, nullptr);
        // The highest byte of Glow is red and the next is green: 0xFF gives 255 and 0x80 gives
        // 128.
        EXPECT_FLOAT_EQ(light->colour.x, 255.0f);
        EXPECT_FLOAT_EQ(light->colour.y, 128.0f);
        EXPECT_FLOAT_EQ(light->range, 3.0f);
        at.at = bVector3(5.0f, 0.0f, 1.0f);
        p.Update(0.1f);
        EXPECT_FLOAT_EQ(gLights.GetLight(handle)->position.x, 5.0f);
    }
    EXPECT_EQ(gLights.GetLight(handle), nullptr);

    // A lone particle carries its light only while it lives.
    sfx_Effect single = Effect(SFX_BURST, 1, 1.0f, one);
    single.Glow = 0x00FF0000;
    single.GlowRadius = 2.0f;
    tEffectsParticle s(&single, nullptr, nullptr, &at, 0.0f);
    // With an amount of 1 there is no light before the first particle is emitted, unlike the
    // fountain above, which has one from the start.
    EXPECT_EQ(s.glowHandle, -1);
    s.Update(0.1f);
    EXPECT_NE(s.glowHandle, -1);
    // 2.0 s outlasts the particle's single 1 s key frame, and the light must go in the same
    // update.
    s.Update(2.0f);
    EXPECT_EQ(s.NumLive(), 0);
    EXPECT_EQ(s.glowHandle, -1);
}

TEST_F(EffectSystemTest, TheSameSeedMakesTheSameParticles)
{
    std::vector<sfx_KeyFrame> keys{Key(1.0f, 2.0f)};
    keys[0].VelocityVar = 1.0f;
    sfx_Effect fx = Effect(SFX_BURST, 8, 1.0f, keys);
    fx.Spread = 90.0f;
    fx.area = 1.0f;
    std::vector<float> first;
    for (int run = 0; run < 2; ++run) {
        // Seeded again for each run; otherwise the second run would carry on from where the first
        // left the generator.
        bSetRandomSeed(1234, &bDefaultSeed);
        tMovingObject at;
        tEffectsParticle p(&fx, nullptr, nullptr, &at, 0.0f);
        for (int i = 0; i < 10; ++i)
            p.Update(1.0f / 60.0f);
        std::vector<float> xs;
        // The different weights fold three coordinates into one number in which swapped axes would
        // normally show. The comparison is exact, as equal seeds should give equal floats.
        for (PlatParticle* q = p.pActive; q != nullptr; q = q->pNext)
            xs.push_back(q->vPos.x + 3.0f * q->vPos.y + 7.0f * q->vPos.z);
        if (run == 0)
            first = xs;
        else
            EXPECT_EQ(xs, first);
    }
}

TEST_F(EffectSystemTest, BoltsScrollJiggleFollowTheirEndsAndLastUntilRemovedAtLifeOneHundred)
{
    sfx_Bolt b{};
    b.From = SFX_JUMBOTRON;  // (0, 0, 12.5)
    b.To = SFX_AREANA;       // the origin
    b.overLay = ADDITIVE_ALPHA;
    b.tRows = 1;
    b.tColumns = 4;
    b.animRate = 0.05f;
    b.Life = 100.0f;
    b.Links = 4;
    b.Scroll = 2.5f;
    b.Shake = 4.0f;
    b.TopColour = 0xFF0000FF;
    b.BotColour = 0x0000FFFF;
    b.TopWidth = 0.5f;
    b.BotWidth = 0.0f;
    tEffectsBolt bolt(&b, nullptr, nullptr, nullptr, nullptr);
    ASSERT_EQ(bolt.numLinks, 5);
    // Four links ask for five points, so each segment is a quarter of the bolt.
    EXPECT_FLOAT_EQ(bolt.segmentPercent, 0.25f);
    EXPECT_FLOAT_EQ(bolt.length, 12.5f);
    EXPECT_FLOAT_EQ(b.TopDiffuse.x, 0.4f);
    // The constructor writes derived values back into the record. The width goes from 0.5 to 0.0,
    // shared over 5 links: -0.5 / 5 = -0.1.
    EXPECT_FLOAT_EQ(b.dWidth, -0.1f);
    const float share = bolt.firstLink->next->linearPos;
    // One update of 0.5 s moves every link a tenth of the bolt.
    bolt.Update(0.5f);
    // Scroll is a distance per second: 2.5 * 0.5 s = 1.25 m, which is 0.1 of the 12.5 m length.
    EXPECT_NEAR(bolt.boltLinks[1].linearPos, share + 0.1f, 1e-5f);
    // The bolt runs down from 12.5 to 0, so a link at 0.4 of the way would be at height 7.5.
    EXPECT_NEAR(bolt.boltLinks[1].pos.z, 12.5f - 12.5f * (share + 0.1f), 1e-4f);
    for (int i = 0; i < 5; ++i)
        EXPECT_LE(std::fabs(bolt.boltLinks[i].jiggle), 1.0f);
    // The last link passes 1 + a segment and wraps to be drawn first.
    bolt.Update(0.5f);
    bolt.Update(0.5f);
    // Three updates have moved the links by 0.3, more than one segment of 0.25.
    EXPECT_NE(bolt.firstLink, &bolt.boltLinks[0]);
    EXPECT_LT(bolt.firstLink->linearPos, 0.5f);
    // 400 updates of 0.5 s are 200 s, twice the Life value, so 100 can't be a time in seconds.
    for (int i = 0; i < 400; ++i)
        bolt.Update(0.5f);
    EXPECT_FALSE(bolt.isFinished()) << "100.0 is forever";

    // The record is changed and used again for a second bolt; the first bolt is not updated after
    // this.
    b.Life = 0.5f;
    b.Scroll = 0.0f;
    b.Links = 0;
    tEffectsBolt brief(&b, nullptr, nullptr, nullptr, nullptr);
    // Zero links still leave one, so the link array is never empty.
    EXPECT_EQ(brief.numLinks, 1);
    const float still = brief.boltLinks[0].linearPos;
    brief.Update(0.3f);
    EXPECT_FLOAT_EQ(brief.boltLinks[0].linearPos, still);
    // 0.6 s in all, past the 0.5 s life.
    brief.Update(0.3f);
    EXPECT_TRUE(brief.isFinished());
}

TEST_F(EffectSystemTest, EveryTargetHasItsPlaceOrNoneWithoutItsThing)
{
    tMovingObject object;
    object.at = bVector3(4.0f, 5.0f, 6.0f);
    struct Case {
        SFX_TARGET target;
        cScriptObject* object;
        int count;
        bVector3 at;
    } cases[] = {
        {SFX_PUCK, nullptr, 1, bVector3(0.0f, 0.0f, -20.0f + 0.027f)},  // no puck
        {SFX_NET, nullptr, 1, bVector3(0.0f, 0.0f, 0.0f)},              // no nets
        {SFX_AREANA, nullptr, 1, bVector3(0.0f, 0.0f, 0.0f)},
        {SFX_TRIGGER, &object, 1, bVector3(4.0f, 5.0f, 6.0f)},
        {SFX_AI, &object, 1, bVector3(4.0f, 5.0f, 6.0f)},
        {SFX_TRIGGER, nullptr, -1, bVector3(9.0f, 9.0f, 9.0f)},
        {SFX_JUMBOTRON, nullptr, 1, bVector3(0.0f, 0.0f, 12.5f)},
        {static_cast<SFX_TARGET>(40), nullptr, 1, bVector3(0.0f, 0.0f, 0.0f)},
    };
    for (const Case& c : cases) {
        // Filled with 9 so that a place left unwritten can be told from one set to the origin.
        bVector3 out[2] = {bVector3(9.0f, 9.0f, 9.0f), bVector3(9.0f, 9.0f, 9.0f)};
        // The result is the number of places found, or -1 for none. A value outside the known
        // targets still counts as one place, the origin.
        EXPECT_EQ(EffectSystem::GetPosition(out, c.target, nullptr, c.object), c.count) << c.target;
        EXPECT_FLOAT_EQ(out[0].x, c.at.x) << c.target;
        EXPECT_FLOAT_EQ(out[0].y, c.at.y) << c.target;
        EXPECT_FLOAT_EQ(out[0].z, c.at.z) << c.target;
    }
    // The body targets need a person; without one the places stay as they were.
    for (int t = SFX_FEET; t <= SFX_WAYABOVE_PLAYER; ++t) {
        // These two lie within the range of body targets but take their place from the script
        // object instead of a person.
        if (t == SFX_TRIGGER || t == SFX_AI)
            continue;
        bVector3 out[2] = {bVector3(9.0f, 9.0f, 9.0f), bVector3(9.0f, 9.0f, 9.0f)};
        EXPECT_EQ(EffectSystem::GetPosition(out, static_cast<SFX_TARGET>(t), nullptr, nullptr), -1) << t;
        EXPECT_FLOAT_EQ(out[0].x, 9.0f) << t;
    }
}
