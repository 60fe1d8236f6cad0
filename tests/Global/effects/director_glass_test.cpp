// The effect director through the real event bus: its event table, the
// arena's trigger-placed effects, its tasks and handler, the puck's shot
// effect in the replays. The legacy effect manager's glass break on a small
// hand-made arena: the shards of a pane, their life, their seed, the pool of
// two, a fantasy arena's flash and the wobble.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "Global/src/arenascript/TriggerManager.h"
#include "Global/src/effects/EffectDirector.h"
#include "Global/src/effects/EffectManager.h"
#include "Global/src/effects/EffectSystem.h"
#include "Global/src/effects/EffectsParticle.h"
#include "Global/src/effects/PyrodaneLoader.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/db/DBManager.h"
#include "Global/src/physics/Particle.h"
#include "bWare/inc/bMath.h"
#include "Global/src/taskman/TaskMan.h"
#include "psx2/src/stadium/Glass.h"
#include "tests/Global/effects/effects_fixture.h"
#include "tests/common/ReplayRecorder.h"
#include "tests/psx2/stadium/glassice_fixtures.h"

using namespace fxtest;

namespace {

// The bus and the task manager of a match in play.
class Bus : public ::testing::Test {
protected:
    // The fixture owns both managers while the global pointers only refer to them. The former
    // pointers are kept and put back in TearDown, so no later test sees a destroyed manager.
    std::unique_ptr<tEventManager> events;
    std::unique_ptr<tTaskManager> tasks;
    tEventManager* savedEvents = nullptr;
    tTaskManager* savedTasks = nullptr;

    void SetUp() override
    {
        savedEvents = pEventManager;
        savedTasks = pTaskManager;
        events = std::make_unique<tEventManager>();
        pEventManager = events.get();
        tasks = std::make_unique<tTaskManager>(nTS_INGAME);
        pTaskManager = tasks.get();
        tasks->nPendingState = nTS_INGAME;
        gEffectsSystem.EffectsRemoveAll();
        gEffectsSystem.SetPlayMode(FX_PLAYIN_GAME);
        Clear();
    }
    void TearDown() override
    {
        gEffectsSystem.EffectsRemoveAll();
        Clear();
        gEffectsSystem.CacheData(false);
        gTriggerManager.ReleaseAll();
        tasks.reset();
        events.reset();
        pEventManager = savedEvents;
        pTaskManager = savedTasks;
    }
    tEvent* Post(tEventType type, int subType = 0, int subType2 = 0)
    {
        // The event is queued here and handed out by Deliver, so a caller may go on filling its
        // fields through the returned pointer until then.
        tEvent* e = MakeClearedEvent(type, 0, subType);
        e->SubType2 = subType2;
        return e;
    }
    static void Deliver() { tEventManager::SendAllPostedEvents(nullptr, 0.0f, 0.0f); }
    static int Running() { return gEffectsSystem.activeEffectList.CountElements(); }
};

class Director : public Bus {
protected:
    std::unique_ptr<tEffectDirector> director;
    void SetUp() override
    {
        // Bus comes first because the director's tasks and event node belong to the managers that
        // Bus creates. TearDown goes the other way round for the same reason.
        Bus::SetUp();
        File f;
        // The groups below name effects by their order here: 0 is the spark and 1 the fire.
        f.Effect("spark", 4);
        f.Effect("fire", 6, 0, 9);  // a fountain where it was started
        f.Group("SFX_GAME_INTRO", 0, {0});
        f.Group("SFX_SHOT", 0, {0});
        f.Group("SFX_PUCK_FIRE", 0, {1});
        f.Group("TORCH", 0, {1});
        ASSERT_EQ(Load(f), 0);
        gEffectsSystem.CacheData(false);
        director = std::make_unique<tEffectDirector>();
    }
    void TearDown() override
    {
        director.reset();
        CurrentPuckShotState = 0;
        Bus::TearDown();
    }
    void Triggers(const std::vector<const char*>& names)
    {
        // Builds the block LoadData reads: the number of triggers, the size of one entry, then the
        // entries in a row. Each box is 2 units wide and starts 10 further along x, so the first
        // has its centre at (1, 3, 1).
        std::vector<uint8_t> b(8);
        const int32_t count = static_cast<int32_t>(names.size()), size = 56;
        std::memcpy(b.data(), &count, 4);
        std::memcpy(b.data() + 4, &size, 4);
        float x = 0.0f;
        for (const char* n : names) {
            TriggerStruct t{};
            t.min = {x, 2.0f, 0.0f};
            t.max = {x + 2.0f, 4.0f, 2.0f};
            std::strncpy(t.name, n, sizeof t.name - 1);
            x += 10.0f;
            const auto* p = reinterpret_cast<const uint8_t*>(&t);
            b.insert(b.end(), p, p + sizeof t);
        }
        gTriggerManager.LoadData(b.data(), static_cast<int>(b.size()));
    }
};

}  // namespace

TEST_F(Director, ItsTasksAndHandlerRunInTheArenasStates)
{
    ASSERT_NE(tEffectDirector::pUpdateTask, nullptr);
    ASSERT_NE(tEffectDirector::pRenderTask, nullptr);
    // The first mask must share no bit with the task's states, while the second must be contained
    // in them completely.
    const int notRun = nTS_LIMBO | nTS_VIEWER | nTS_INTERMISSION;
    EXPECT_EQ(tEffectDirector::pUpdateTask->nValidStates & notRun, 0);
    EXPECT_EQ(tEffectDirector::pUpdateTask->nValidStates & (nTS_FRONTEND | nTS_INGAME | nTS_USERREPLAY), nTS_FRONTEND | nTS_INGAME | nTS_USERREPLAY);
    EXPECT_EQ(tEffectDirector::pEffectNode->m_Priority, 2);
    EXPECT_EQ(tEffectDirector::pEffectNode->m_DestMask, ED_VISUAL_EFFECTS);
    // Leaving the arena twice: the second finds no render task.
    Post(ET_LEAVE_ARENA);
    Deliver();
    Post(ET_LEAVE_ARENA);
    Deliver();
    EXPECT_EQ(tEffectDirector::pRenderTask, nullptr);
    Post(ET_INIT_LOADING);
    Deliver();
    ASSERT_NE(tEffectDirector::pRenderTask, nullptr);
    EXPECT_EQ(tEffectDirector::pRenderTask->nValidStates & nTS_MOVIEPLAYER, 0);
}

TEST_F(Director, TheIntroStartsItsEffectForSubTypesZeroAndOneOnly)
{
    // Nothing is cleared between the events, so the final count of 2 is the sum: none for sub-type
    // 2 and one each for 0 and 1.
    for (int subType : {2, 0, 1}) {
        Post(ET_GAME_INTRO, subType);
        Deliver();
    }
    EXPECT_EQ(Running(), 2);
}

TEST_F(Director, ReadyToRockLightsTheTorchesOfSuitablyNamedTriggersUpToTwenty)
{
    // After the first eight characters the rest has to begin with the group's name. TORCH001 and
    // TORCH999 do; an empty rest, TOR and rinkMin do not, which leaves two of five.
    Triggers({"effect__TORCH001", "effect__", "effect__TOR", "trigger_rinkMin", "light___TORCH999"});
    Post(ET_READY_TO_ROCK);
    Deliver();
    // The first eight characters are not read: any prefix will do.
    ASSERT_EQ(Running(), 2);
    const auto* torch = static_cast<tEffectsParticle*>(gEffectsSystem.activeEffectList.GetFirst());
    // The effect sits at the centre of the trigger's box: (0 + 2) / 2 = 1, (2 + 4) / 2 = 3 and
    // again (0 + 2) / 2 = 1.
    EXPECT_FLOAT_EQ(torch->vCurrentPos[0].x, 1.0f);
    EXPECT_FLOAT_EQ(torch->vCurrentPos[0].y, 3.0f);
    EXPECT_FLOAT_EQ(torch->vCurrentPos[0].z, 1.0f);

    gEffectsSystem.EffectsRemoveAll();
    gTriggerManager.ReleaseAll();
    std::vector<const char*> many(21, "effect__TORCH001");
    Triggers(many);
    Post(ET_READY_TO_ROCK);
    Deliver();
    EXPECT_EQ(Running(), 20);
}

TEST_F(Director, AFireShotIsRecordedAndReplayedWhenThePacketsValueChanges)
{
    // The second sub-type, 0x100, makes this a fire shot. The director then keeps both the state
    // to be recorded and a handle to the running effect.
    Post(ET_SHOT, 0, 0x100);
    Deliver();
    EXPECT_EQ(CurrentPuckShotState, static_cast<int>(SFX_PUCK_FIRE));
    ASSERT_FALSE(tEffectDirector::mPuckShotHandle.IsEmpty());
    EffectReplayHandler replay;
    // EnterReplay sets the live state aside and clears it, so the packet starts from nothing;
    // ExitReplay brings it back and has the effect running again.
    replay.EnterReplay();
    EXPECT_EQ(CurrentPuckShotState, 0);
    EXPECT_TRUE(tEffectDirector::mPuckShotHandle.IsEmpty());
    tPacketBuffer packet{};
    const int32_t fire = SFX_PUCK_FIRE;
    std::memcpy(packet.aData, &fire, 4);
    packet.uSize = EFFECTS_PACKET_BYTES;
    replay.HandlePacket(0, &packet, nullptr, 0.0f);
    ASSERT_FALSE(tEffectDirector::mPuckShotHandle.IsEmpty());
    // Kept to compare the running instance. Recorded frames repeat the value, and a restart on
    // each of them would hold the effect at its beginning.
    NewFX* started = tEffectDirector::mPuckShotHandle.first->pFX;
    replay.HandlePacket(0, &packet, nullptr, 0.0f);
    EXPECT_EQ(tEffectDirector::mPuckShotHandle.first->pFX, started) << "the same value restarts nothing";
    // Zero lets it die out, and the way back restores the live state.
    std::memset(packet.aData, 0, 4);
    replay.HandlePacket(0, &packet, nullptr, 0.0f);
    EXPECT_EQ(CurrentPuckShotState, 0);
    replay.ExitReplay();
    EXPECT_EQ(CurrentPuckShotState, static_cast<int>(SFX_PUCK_FIRE));
    EXPECT_FALSE(tEffectDirector::mPuckShotHandle.IsEmpty());
    // A plain shot starts the shot group and leaves the recorded state.
    Post(ET_SHOT, 0, 0);
    Deliver();
    EXPECT_EQ(CurrentPuckShotState, static_cast<int>(SFX_PUCK_FIRE));
    Post(ET_FACEOFFLINEUP);
    Deliver();
    EXPECT_TRUE(tEffectDirector::mPuckShotHandle.IsEmpty());
}

TEST(DirectorPackets, EveryInGameFrameRecordsTheShotEffectOnThePuck)
{
    tReplayRecorder recorder;
    recorder.recording = true;
    tEventManager events;
    tEventManager* savedEvents = pEventManager;
    tTaskManager* savedTasks = pTaskManager;
    pEventManager = &events;
    tTaskManager tasks(nTS_INGAME);
    pTaskManager = &tasks;
    {
        // The director lives in an inner block so that it is destroyed while its managers are
        // still installed.
        tEffectDirector director;
        // State 0 is recorded like any other, so a replay can see when the effect ends. Each
        // packet starts with the state as a 32-bit word, followed by a zero word.
        for (int state : {31, 0, 31}) {
            CurrentPuckShotState = state;
            tEffectDirector::Update(nullptr, 0.0f, 1.0f / 60.0f);
            const tReplayRecorder::Packet* p = recorder.LastFor(EffectReplayUID);
            ASSERT_NE(p, nullptr);
            ASSERT_EQ(p->data.size(), EFFECTS_PACKET_BYTES);
            int32_t words[2];
            std::memcpy(words, p->data.data(), sizeof words);
            EXPECT_EQ(words[0], state);
            EXPECT_EQ(words[1], 0);
        }
        EXPECT_EQ(recorder.CountFor(EffectReplayUID), 3);
        tasks.SetState(nTS_USERREPLAY, 0);
        tEffectDirector::Update(nullptr, 0.0f, 1.0f / 60.0f);
        EXPECT_EQ(recorder.CountFor(EffectReplayUID), 3) << "recorded in live play only";
    }
    CurrentPuckShotState = 0;
    pTaskManager = savedTasks;
    pEventManager = savedEvents;
}

TEST_F(Director, StateChangesSwitchThePlayMode)
{
    struct Case {
        tEventType type;
        int state;
        FX_PLAYMODE mode;
    } cases[] = {{ET_NEW_STATE, nTS_USERREPLAY, FX_PLAYIN_REPLAY}, {ET_NEW_STATE, nTS_USERPAUSE, FX_PLAYIN_PAUSE},
                 {ET_ANIMATIC_STARTED, 0, FX_PLAYIN_NIS},          {ET_NEW_STATE, nTS_INGAME, FX_PLAYIN_NIS},
                 {ET_ANIMATIC_ENDED, 0, FX_PLAYIN_GAME},          {ET_NEW_STATE, nTS_FRONTEND, FX_PLAYIN_FE},
                 {ET_NEW_STATE, nTS_INGAME, FX_PLAYIN_GAME}};
    // The cases are one sequence and their order matters. While an animatic runs, entering the
    // in-game state keeps the NIS mode; once it has ended, the same event gives the game mode.
    for (const Case& c : cases) {
        Post(c.type, c.state);
        Deliver();
        EXPECT_EQ(gEffectsSystem.mCurrentPlayMode, c.mode) << c.type << " " << c.state;
    }
}

namespace {

using namespace glassice;

constexpr int kPanes = 20;
constexpr float kRadius = 10.0f;

class GlassBreak : public Bus {
protected:
    ArenaMaterials materials;
    std::unique_ptr<StripData> data;
    std::unique_ptr<SubsetOver> subset;
    std::unique_ptr<tEffectManager> manager;

    void SetUp() override
    {
        Bus::SetUp();
        // The arc starts at 30 degrees with 5 for each of the 20 panes, so it ends at 130. The
        // bars are sorted after the glass has been pushed in, as the index from GetPane refers to
        // the sorted array.
        data = std::make_unique<StripData>(GlassArc(kPanes, kRadius, 30.0f, 5.0f, true));
        subset = std::make_unique<SubsetOver>(glassTransGeo, *data);
        initBars();
        PushGlassIntoGlassModule(glassTransGeo);
        sortbars();
        // Two systems large enough for a full break, and none of the medium kind.
        manager = std::make_unique<tEffectManager>(2, 0, 0);
    }
    void TearDown() override
    {
        manager.reset();
        // A global that the fantasy arena test sets to 0; left so, breaks in later tests would
        // make no shards.
        gAllowGlassBreak = 1;
        closeBars();
        subset.reset();
        data.reset();
        Bus::TearDown();
    }
    static bVector3 PaneAt(int k)
    {
        float x, y;
        // Aims at the middle of pane k: pane 4 gives 30 + 5 * 4.5 = 52.5 degrees, halfway between
        // its bars. Post is qualified because the member function of Bus hides the other one.
        glassice::Post(kRadius, 30.0f + 5.0f * (static_cast<float>(k) + 0.5f), &x, &y);
        return bVector3(x, y, 0.0f);
    }
    void Break(int k, int seed, int shards = static_cast<int>(GLASSBREAK_NUMBER_OF_PARTICLES))
    {
        tEvent* e = Bus::Post(ET_BREAK_GLASS, shards, GLASS_BROKEN_BY_PLAYER);
        // This event carries the random seed in Players[0].
        e->Players[0] = seed;
        e->v3Location = PaneAt(k);
        Deliver();
    }
    int Breaks() const { return manager->mEffectList.CountElements(); }
    tGlassBreak* First() const { return static_cast<tGlassBreak*>(manager->mEffectList.GetFirst()); }
    void Run(float seconds)
    {
        for (float t = 0.0f; t < seconds; t += 0.1f)
            tEffectManager::Update(nullptr, 0.0f, 0.1f);
    }
};

}  // namespace

TEST_F(GlassBreak, APaneBreaksIntoSeventeenBySeventeenShardsThatGoAfterFiveSecondsWithThePaneWhole)
{
    Break(4, 99);
    ASSERT_EQ(Breaks(), 1);
    tGlassBreak* b = First();
    EXPECT_EQ(b->uNumActiveParticles, 289u);
    EXPECT_EQ(b->ps->uNumParticles, 300u);
    const int pane = GetPane(PaneAt(4).x, PaneAt(4).y, nullptr);
    EXPECT_EQ(sortedbars[pane].broke, 1);
    // The grid spans the pane from its corner A, row by row.
    const bVector4* at = b->ps->mPSystem->Positions(b->ps->mPSystem->nCurrState);
    EXPECT_FLOAT_EQ(at[0].z, kGlassTop);
    // z falls along the first 17 entries. Index 16 is the last of them and lies 16/17 of the
    // height below the top, one step short of the bottom; index 17 starts again at the top.
    EXPECT_NEAR(at[16].z, kGlassTop - 16.0f * (kGlassTop - kGlassBottom) / 17.0f, 1e-5f);
    EXPECT_FLOAT_EQ(at[17].z, kGlassTop);
    EXPECT_EQ(b->ps->mPSystem->UserForceFunction, GlassForceFunction);
    Run(4.9f);
    EXPECT_EQ(Breaks(), 1);
    // Carries the age to about 5.2 seconds, past the limit of five. The break is then removed, the
    // pane marked whole and the system returned to the pool.
    Run(0.3f);
    EXPECT_EQ(Breaks(), 0);
    EXPECT_EQ(sortedbars[pane].broke, 0);
    EXPECT_EQ(manager->mParticleSystemList[0]->eState, PSS_UNUSED);
}

TEST_F(GlassBreak, ALiveBreakIsRecordedEveryInGameUpdateWithItsGrowingAge)
{
    tReplayRecorder recorder;
    recorder.recording = true;
    Break(3, 555);
    ASSERT_EQ(Breaks(), 1);
    const unsigned ordinal = First()->uReplayUID;
    for (int i = 1; i <= 3; ++i) {
        tEffectManager::Update(nullptr, 0.0f, 0.25f);
        const tReplayRecorder::Packet* p = recorder.LastFor(ordinal);
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(p->data.size(), sizeof(tEffectReplayPacket));
        tEffectReplayPacket packet;
        std::memcpy(&packet, p->data.data(), sizeof packet);
        EXPECT_EQ(packet.type, FX_GLASS_BREAK);
        // The packet is written after the age has grown: the three steps give 0.25, 0.5 and 0.75.
        EXPECT_FLOAT_EQ(packet.fAge, 0.25f * static_cast<float>(i));
        EXPECT_EQ(packet.uRandomSeed, 555u);
        EXPECT_FLOAT_EQ(packet.vPosition[0], PaneAt(3).x);
    }
    EXPECT_EQ(recorder.CountFor(ordinal), 3);
}

TEST_F(GlassBreak, TwoSystemsMakeTwoBreaksAtMostAndOversizedBreaksMakeNone)
{
    Break(2, 1);
    Break(6, 2);
    Break(10, 3);
    // The third request finds both systems taken, so the count stays at 2.
    EXPECT_EQ(Breaks(), 2);
    manager->DeleteAllEffects();
    EXPECT_EQ(Breaks(), 0);
    // 301 is one more than the 300 particles a system holds.
    Break(2, 1, 301);
    Break(2, 1, 80);  // a medium request, and there are no medium systems
    EXPECT_EQ(Breaks(), 0);
    // Away from every pane: nothing, and the system goes back to the pool.
    tEvent* e = Bus::Post(ET_BREAK_GLASS, 289, 0);
    // The centre of the arc lies a full radius away from the glass.
    e->v3Location = bVector3(0.0f, 0.0f, 0.0f);
    Deliver();
    EXPECT_EQ(Breaks(), 0);
    EXPECT_EQ(manager->mParticleSystemList[0]->eState, PSS_UNUSED);
}

TEST_F(GlassBreak, TheSeedRebuildsTheSameShards)
{
    std::vector<float> first;
    for (int run = 0; run < 2; ++run) {
        // The global generator starts from 5 in the first run and from 36 in the second. Equal
        // shards therefore come from the seed in the event, 4242, which is also what a replay
        // packet stores.
        bSetRandomSeed(static_cast<unsigned>(run * 31 + 5), &bDefaultSeed);
        Break(8, 4242);
        ASSERT_EQ(Breaks(), 1);
        tGlassBreak* b = First();
        std::vector<float> look;
        const bVector4* v = b->ps->mPSystem->Velocities(b->ps->mPSystem->nCurrState);
        for (unsigned i = 0; i < 289; ++i)
            look.insert(look.end(), {v[i].x, v[i].y, b->ps->mFXSystem->pParticle[i].fWidth});
        if (run == 0)
            first = look;
        else
            EXPECT_EQ(look, first);
        manager->DeleteAllEffects();
    }
}

TEST_F(GlassBreak, AFantasyArenaOnlyFlashesThePane)
{
    // With the switch off the request must leave nothing behind: no effect in the list, the pane
    // not marked as broken and the particle system free.
    gAllowGlassBreak = 0;
    Break(5, 7);
    EXPECT_EQ(Breaks(), 0);
    const int pane = GetPane(PaneAt(5).x, PaneAt(5).y, nullptr);
    EXPECT_EQ(sortedbars[pane].broke, 0);
    EXPECT_EQ(manager->mParticleSystemList[0]->eState, PSS_UNUSED);
}

TEST_F(GlassBreak, AHardHitOnTheBoardsWobblesThePaneAboveAndTheGlassHasItsHeight)
{
    for (float intensity : {5.0f, 5000.0f}) {
        tEvent* e = Bus::Post(ET_PLAYERHITBOARDS);
        e->Intensity = intensity;
        e->v3Location = PaneAt(3);
        Deliver();
    }
    EXPECT_EQ(Wobbler, GetPane(PaneAt(3).x, PaneAt(3).y, nullptr));
    bVector3 at = PaneAt(3);
    // Over a pane the height is the top of the glass; where there is no pane the function falls
    // back to 3.4.
    EXPECT_FLOAT_EQ(Stadium_GetGlassHeight(&at), kGlassTop);
    bVector3 away(0.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(Stadium_GetGlassHeight(&away), 3.4f);
}
