// The program's flow as the front-end manager runs it, step by step, with
// the test answering the loading handshake in place of the sound system and
// the arena, and counting the match's set-up and tear-down.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Global/src/FEng/FEngine.h"
#include "Global/src/ai/Game.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/fe/FEng.h"
#include "Global/src/taskman/TaskMan.h"
#include "host/ee/ee.h"
#include "psx2/dadi/inc/DadiDevice.h"
#include "psx2/src/demo/PSX2DemoParameters.h"
#include "psx2/src/dunmarnet/NetPadManager.h"
#include "psx2/src/pad/PlatPad.h"

namespace {

// These count the calls through the manager's two match hooks, which SetUp points at the functions
// below so that no real match is built or torn down.
int gGameInits = 0;
int gGameDestroys = 0;
void CountGameInit() { ++gGameInits; }
void CountGameDestroy() { ++gGameDestroys; }

// A copy of the event fields that the tests look at, taken during delivery so that they can be
// checked after it.
struct SeenEvent {
    tEventType type;
    int subType;
    int subType2;
    int words[2];
};
// Grows until a test clears it. Tests clear it before a step so that what they then find was
// delivered from that step on.
std::vector<SeenEvent> gSeen;

int Watch(tEvent* e)
{
    gSeen.push_back({e->m_type, e->SubType, e->SubType2, {e->d.TwoLongs[0], e->d.TwoLongs[1]}});
    return 0;
}

// Pad 0 holds its first button for ever, so the engine's hold counter adds
// up the ticks each frame gives it.
class HeldButtonGame : public cFEng {
public:
    // The lowest bit of the mask is the button whose count the tests read as HeldCount[0] of pad
    // 0. The other pads report nothing.
    unsigned int GetJoyPadMask(unsigned char pad) override { return pad == 0 ? 1u : 0u; }
};

// Runs a manager of its own through the globals the program uses: the manager pointer, the two
// match hooks, the loading latch and the demo parameters. They are saved before each test and put
// back after it, so tests do not see each other's state.
class Flow : public ::testing::Test {
protected:
    void SetUp() override
    {
        events = new tEventManager();
        tasks = new tTaskManager(nTS_FRONTEND);
        savedFE = pFEManager;
        // The event handler is static and receives nothing but the event, so it can reach this
        // manager only through the global pointer.
        pFEManager = &fe;
        savedInit = cFEManager::mGameInit;
        savedDestroy = cFEManager::mGameDestroy;
        cFEManager::mGameInit = CountGameInit;
        cFEManager::mGameDestroy = CountGameDestroy;
        cFEManager::mbFinishedLoading = 0;
        gGameInits = gGameDestroys = 0;
        gSeen.clear();
        events->AddEventHandler(cFEManager::GameContextEventHandler, 1, ED_ALL, 1);
        // Watch listens to the same bus as the manager's handler, so gSeen holds both what the
        // flow posts and what the tests answer.
        events->AddEventHandler(Watch, 1000, ED_ALL, 1);
        savedEndReason = DemoParams.mEndReason;
        savedStartInDemo = DemoParams.mStartInDemoMode;
    }

    void TearDown() override
    {
        DemoParams.mEndReason = savedEndReason;
        DemoParams.mStartInDemoMode = savedStartInDemo;
        cFEManager::mGameInit = savedInit;
        cFEManager::mGameDestroy = savedDestroy;
        cFEManager::mbFinishedLoading = 0;
        // Put back before the fixture goes, because fe is a member of it and the global would
        // otherwise point at a dead manager.
        pFEManager = savedFE;
        delete tasks;
        delete events;
        // Many tests leave the refresh turned off; the next one expects to start with it on.
        DadiDevice::m_RefreshBuffer = 1;
    }

    // One run of the state machine, then the bus delivers what was posted.
    // An engine whose first pad holds a button, run by the manager.
    void RunEngine(FEngine& engine, HeldButtonGame& game)
    {
        // The engine and the game belong to the calling test, so that test must set fe.mFEng back
        // to null before they go out of scope.
        engine.pInterface = &game;
        engine.SetNumJoyPads(8);
        engine.SetInitialState();
        engine.SetExecution(true);
        fe.mFEng = &engine;
    }

    void Step(float dt = 1.0f / 60.0f)
    {
        // The state runs before delivery, so a step sees the answers given earlier, and the events
        // it posts reach their handlers before the test looks. Tests that must tell the state's
        // own work from a handler's call RunState alone.
        fe.RunState(dt);
        Deliver();
    }
    // One round of delivery. A test calls it again where a handler posts a further event of its
    // own, as the one for a loaded arena does.
    static void Deliver() { tEventManager::SendAllPostedEvents(nullptr, 0.0f, 0.0f); }
    // What the sound system or the arena would answer.
    void Answer(tEventType type)
    {
        events->MakeEvent(type);
        Deliver();
    }
    std::vector<tEventType> Seen() const
    {
        std::vector<tEventType> types;
        // The scheduler's own state-change notices are not the flow's.
        for (const SeenEvent& e : gSeen)
            if (e.type != ET_NEW_STATE)
                types.push_back(e.type);
        return types;
    }
    // Returns the first event of that type since the last clear, or null. The pointer leads into
    // gSeen and is good only until the list is cleared or grows.
    const SeenEvent* Find(tEventType type) const
    {
        for (const SeenEvent& e : gSeen)
            if (e.type == type)
                return &e;
        return nullptr;
    }

    tEventManager* events = nullptr;
    tTaskManager* tasks = nullptr;
    cFEManager fe;
    cFEManager* savedFE = nullptr;
    void (*savedInit)() = nullptr;
    void (*savedDestroy)() = nullptr;
    DemoEndReason savedEndReason = DEMO_END_NONE;
    unsigned char savedStartInDemo = 0;
};

}  // namespace

// Needs no fixture, since it looks at nothing but the enumeration and its names. The values are
// pinned from 0 to 30 without a gap.
TEST(FlowNames, EveryStateHasItsValueAndAName)
{
    const struct {
        eFE_STATE state;
        int value;
    } cases[] = {
        {eFE_RESTART, 0}, {eFE_BOOTING, 1}, {eFE_EXIT_BOOTING, 2}, {eFE_START_DEMO, 3},
        {eFE_RELOAD_FESOUND_AFTER_DEMO, 4}, {eFE_DEMO_RUNNING, 5}, {eFE_INIT_FRONT, 6}, {eFE_EXIT_FRONT, 7},
        {eFE_INIT_LOADING, 8}, {eFE_EXIT_LOADING, 9}, {eFE_INIT_GAME, 10}, {eFE_EXIT_GAME, 11},
        {eFE_INIT_TUTORIAL, 12}, {eFE_EXIT_TUTORIAL, 13}, {eFE_INIT_POSTGAME, 14}, {eFE_EXIT_POSTGAME, 15},
        {eFE_INIT_INFINITE_LOOP, 16}, {eFE_EXIT_INFINITE_LOOP, 17}, {eFE_RUNNING, 18}, {eFE_IDLE, 19},
        {eFE_LOAD_FRONT, 20}, {eFE_WAIT_LOAD_FRONT, 21}, {eFE_WAIT_GAME_1, 22}, {eFE_WAIT_GAME_2, 23},
        {eFE_WAIT_GAME_3, 24}, {eFE_WAIT_GAME_4, 25}, {eFE_WAIT_INFINITE_LOOP_1, 26},
        {eFE_WAIT_INFINITE_LOOP_2, 27}, {eFE_WAIT_TUTORIAL_1, 28}, {eFE_WAIT_TUTORIAL_2, 29}, {eFE_SHUTDOWN, 30},
    };
    std::vector<std::string> names;
    for (const auto& c : cases) {
        EXPECT_EQ(static_cast<int>(c.state), c.value);
        names.emplace_back(FEStateName(c.state));
        EXPECT_NE(names.back(), "unknown") << c.value;
    }
    // Sorting puts equal names side by side, where adjacent_find can see them.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end()) << "two states share a name";
    // One past the last state. "unknown" is the answer for values outside the list, which is why
    // no real state may be called that.
    EXPECT_STREQ(FEStateName(static_cast<eFE_STATE>(31)), "unknown");
}

TEST_F(Flow, TheFiveExitStatesTurnTheRefreshOffAtOnce)
{
    for (int s = 0; s < eFE_NUM_STATES; ++s) {
        const eFE_STATE state = static_cast<eFE_STATE>(s);
        // Turned on again for each state, because one exit state would otherwise leave it off for
        // those that follow.
        DadiDevice::m_RefreshBuffer = 1;
        fe.SetState(state);
        EXPECT_EQ(fe.mState, state);
        // Being named an exit is not enough: leaving the load screens, the tutorial or the endless
        // loop does not touch the refresh, while starting the demo does.
        const bool exit = state == eFE_EXIT_BOOTING || state == eFE_START_DEMO || state == eFE_EXIT_FRONT ||
                          state == eFE_EXIT_GAME || state == eFE_EXIT_POSTGAME;
        EXPECT_EQ(DadiDevice::m_RefreshBuffer, exit ? 0 : 1) << FEStateName(state);
    }
}

TEST_F(Flow, ContextHoldsWhileTheDemoBitIsSet)
{
    fe.mContext = eFE_FRONT_END;
    fe.SetContext(eFE_IN_GAME);
    EXPECT_EQ(fe.mContext, eFE_IN_GAME);
    EXPECT_EQ(fe.IsDemoMode(), 0);

    // With the demo bit set, SetContext changes nothing, not even for a context that is already
    // part of the value. Code that ends the demo has to clear the bit some other way.
    fe.mContext = static_cast<eFE_CONTEXT>(eFE_IN_GAME | eFE_DEMO_MODE);
    for (eFE_CONTEXT c : {eFE_FRONT_END, eFE_BOOTING_MODE, eFE_IN_GAME, eFE_LIMBO}) {
        fe.SetContext(c);
        EXPECT_EQ(fe.mContext, eFE_IN_GAME | eFE_DEMO_MODE);
    }
    EXPECT_NE(fe.IsDemoMode(), 0);
}

// An index of 81 or more sets the fantasy flag, but a lower one does not clear it: with the flag
// at 1, index 3 leaves it at 1. Only the form without an index brings it back to 0.
TEST_F(Flow, ArenaIndexFromEightyOneIsAFantasyArena)
{
    const struct {
        unsigned before, index, fantasyAfter;
    } cases[] = {{0, 80, 0}, {1, 80, 1}, {0, 81, 1}, {1, 81, 1}, {0, 120, 1}, {1, 3, 1}};
    for (const auto& c : cases) {
        fe.mUseFantasyArena = c.before;
        fe.SetArenaIndex(c.index);
        EXPECT_EQ(fe.mArenaIndex, c.index);
        EXPECT_EQ(fe.mUseFantasyArena, c.fantasyAfter) << c.before << " then " << c.index;
    }
    // The home team's own arena is never a fantasy one.
    fe.SetArenaIndex();
    EXPECT_EQ(fe.mUseFantasyArena, 0u);
}

TEST_F(Flow, EventHandlerFollowsTheMatchPhase)
{
    const struct {
        tEventType type;
        int subType;
        eFE_GAME_CONTEXT expected;
    } cases[] = {
        {ET_FIGHT_START, 0, eFE_FIGHTING},       {ET_DROP_GLOVES, 0, eFE_FIGHTING},
        {ET_BREAKINPLAY, FR_FIGHT, eFE_FIGHTING}, {ET_BREAKINPLAY, FR_FIGHT - 1, eFE_USERPAUSE},
        {ET_BREAKINPLAY, FR_FIGHT + 1, eFE_USERPAUSE}, {ET_BREAKINPLAY, 0, eFE_USERPAUSE},
        {ET_FIGHT_WINNER, 0, eFE_IN_PERIOD},     {ET_PERIOD_START, 0, eFE_IN_PERIOD},
        {ET_FACEOFFLINEUP, 0, eFE_IN_PERIOD},    {ET_INTERMISSION, 0, eFE_INTERMISSION},
        {ET_GAMEOVER, 0, eFE_POST_GAME},         {ET_GAME_INTRO, 0, eFE_PRE_GAME},
        {ET_ENTER_ARENA, 0, eFE_PRE_GAME},       {ET_INIT_LOADING, 0, eFE_USERPAUSE},
        {ET_POSTGAME_LOAD, 0, eFE_USERPAUSE},    {ET_CONTROLLER_STATUS_CHANGED, 0, eFE_USERPAUSE},
    };
    // The handler is called directly, without the bus. Events that do not concern the match phase
    // must leave it as it was, and a break in play counts only with the sub-type FR_FIGHT, so the
    // values on both sides of it are tried too.
    for (const auto& c : cases) {
        // A phase no event sets, so that a change shows.
        fe.mGameContext = eFE_USERPAUSE;
        tEvent event{};
        event.m_type = c.type;
        event.SubType = c.subType;
        EXPECT_EQ(cFEManager::GameContextEventHandler(&event), 0);
        EXPECT_EQ(fe.mGameContext, c.expected) << "event " << c.type << " sub-type " << c.subType;
    }
}

TEST_F(Flow, SoundLoadedEventsSetTheLatchAndArenaLoadedAsksForItsSound)
{
    // The front end's sound and the arena's share one latch. A state that starts a new wait
    // therefore has to clear it, or the answer to an earlier load would end the wait at once.
    for (tEventType type : {ET_FE_SOUND_LOADED, ET_ARENA_SOUND_LOADED}) {
        cFEManager::mbFinishedLoading = 0;
        Answer(type);
        EXPECT_EQ(cFEManager::mbFinishedLoading, 1) << type;
    }
    cFEManager::mbFinishedLoading = 0;
    gSeen.clear();
    // The arena's own arrival does not set the latch; it makes the handler ask for the arena's
    // sound, and that answer sets it.
    Answer(ET_ARENA_LOADED);
    Deliver();
    EXPECT_EQ(Seen(), (std::vector<tEventType>{ET_ARENA_LOADED, ET_LOAD_ARENA_SOUND}));
    EXPECT_EQ(cFEManager::mbFinishedLoading, 0);
}

TEST_F(Flow, BootAndRestartRunInTheBootingContext)
{
    for (eFE_STATE start : {eFE_BOOTING, eFE_RESTART}) {
        // Starts the scheduler in the match state, so that a move to the front end shows and its
        // absence on a restart does too.
        tasks->NewState(nTS_INGAME, 0xFFFF, 0);
        Deliver();
        fe.mContext = eFE_FRONT_END;
        fe.SetState(start);
        Step();
        EXPECT_EQ(fe.mState, eFE_RUNNING) << FEStateName(start);
        EXPECT_EQ(fe.mContext, eFE_BOOTING_MODE) << FEStateName(start);
        // Only the boot itself moves the scheduler to the front end.
        EXPECT_EQ(tasks->GetState(), start == eFE_BOOTING ? nTS_FRONTEND : nTS_INGAME) << FEStateName(start);
    }
}

TEST_F(Flow, FrontEndLoadWaitsForItsSound)
{
    // The fields below get values that the load is expected to reset, so that each reset can be
    // seen. The area alone has to survive, since the entering event carries it.
    fe.mFEArea = eFE_SEASON;
    fe.mInstantAction = 1;
    fe.mDelay = 1;
    fe.mArenaIndex = 7;
    fe.mArenaWeather = 2;
    HardwarePads[3].nAttribState = 5;
    fe.SetState(eFE_EXIT_BOOTING);
    Step();
    EXPECT_EQ(fe.mState, eFE_INIT_FRONT);
    Step();
    EXPECT_EQ(fe.mState, eFE_LOAD_FRONT);
    EXPECT_EQ(fe.mInstantAction, 0);
    EXPECT_EQ(fe.mDelay, 0);
    EXPECT_EQ(HardwarePads[3].nAttribState, 0);
    EXPECT_EQ(cFEManager::mbFinishedLoading, 1);
    Step();
    EXPECT_EQ(fe.mState, eFE_WAIT_LOAD_FRONT);
    // Cleared in the same step that asks for the sound, so the wait that follows can end only on a
    // new answer.
    EXPECT_EQ(cFEManager::mbFinishedLoading, 0);
    EXPECT_EQ(Seen(), std::vector<tEventType>{ET_LOAD_FE_SOUND});
    for (int n = 0; n < 3; ++n) {
        Step();
        EXPECT_EQ(fe.mState, eFE_WAIT_LOAD_FRONT) << "the front end waits for its sound";
    }
    Answer(ET_FE_SOUND_LOADED);
    gSeen.clear();
    Step();
    EXPECT_EQ(fe.mState, eFE_RUNNING);
    EXPECT_EQ(fe.mContext, eFE_FRONT_END);
    EXPECT_EQ(fe.mGameContext, eFE_NO_GAME);
    EXPECT_EQ(fe.mArenaIndex, 0u);
    EXPECT_EQ(fe.mArenaWeather, 0u);
    EXPECT_EQ(cFEManager::mbFinishedLoading, 0);
    const SeenEvent* enter = Find(ET_ENTER_FRONTEND);
    ASSERT_NE(enter, nullptr);
    // The first sub-type tells from which state the front end is entered, here the load and after
    // a match eFE_INIT_POSTGAME; the second is the area.
    EXPECT_EQ(enter->subType, eFE_WAIT_LOAD_FRONT);
    EXPECT_EQ(enter->subType2, eFE_SEASON);
}

// The whole loading chain of a match, the test answering for the sound
// system and the arena.
TEST_F(Flow, MatchLoadingChainRunsOnTheEventsItWaitsFor)
{
    fe.mFEArea = eFE_ARCADE;
    fe.mContext = eFE_FRONT_END;
    // 83 is above 80, so this also sets the fantasy flag. Both come out again below as the two
    // words of the arena-selected event, 83 and 1.
    fe.SetArenaIndex(83);
    fe.SetState(eFE_EXIT_FRONT);
    Step();
    EXPECT_EQ(fe.mState, eFE_INIT_LOADING);
    EXPECT_EQ(Seen(), (std::vector<tEventType>{ET_LEAVE_FRONTEND, ET_FE_ANNOUNCE_GAME_MATCHUP}));
    Step();
    EXPECT_EQ(fe.mState, eFE_EXIT_LOADING);
    Step();
    EXPECT_EQ(fe.mState, eFE_INIT_GAME);
    gSeen.clear();
    Step();
    EXPECT_EQ(fe.mState, eFE_WAIT_GAME_1);
    // The match is set up once, on the way into the first wait, and the count is still 1 at the
    // end of the chain.
    EXPECT_EQ(gGameInits, 1);
    EXPECT_EQ(fe.mContext, eFE_IN_GAME);
    EXPECT_EQ(Seen(), std::vector<tEventType>{ET_INIT_LOADING});

    // The load screen's sound is in.
    Step();
    EXPECT_EQ(fe.mState, eFE_WAIT_GAME_1);
    gSeen.clear();
    // The first of two waits on the same latch. This answer stands for the load screen's sound,
    // and the arena is announced only after it.
    Answer(ET_ARENA_SOUND_LOADED);
    Step();
    EXPECT_EQ(fe.mState, eFE_WAIT_GAME_2);
    const SeenEvent* selected = Find(ET_ARENA_SELECTED);
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->words[0], 83);
    EXPECT_EQ(selected->words[1], 1);

    gSeen.clear();
    Step();
    EXPECT_EQ(fe.mState, eFE_WAIT_GAME_3);
    // The latch was still set from the load screen's sound. This step clears it while asking for
    // the arena; otherwise the next wait would end before the arena was in.
    EXPECT_EQ(cFEManager::mbFinishedLoading, 0);
    EXPECT_EQ(Seen(), (std::vector<tEventType>{ET_PARSE_ARENA, ET_ARENA_LOADCOMMON}));
    Step();
    EXPECT_EQ(fe.mState, eFE_WAIT_GAME_3) << "the arena is not in yet";

    // The arena reports itself loaded; the handler asks for its sound, which
    // the sound system loads.
    gSeen.clear();
    Answer(ET_ARENA_LOADED);
    Deliver();
    EXPECT_EQ(Seen(), (std::vector<tEventType>{ET_ARENA_LOADED, ET_LOAD_ARENA_SOUND}));
    Answer(ET_ARENA_SOUND_LOADED);
    gSeen.clear();
    DadiDevice::m_RefreshBuffer = 1;
    Step();
    EXPECT_EQ(fe.mState, eFE_RUNNING);
    // The match is entered with the display held: mDelay is set and the refresh is off until the
    // ready event comes.
    EXPECT_EQ(fe.mDelay, 1);
    EXPECT_EQ(DadiDevice::m_RefreshBuffer, 0);
    EXPECT_EQ(Seen(), std::vector<tEventType>{ET_ENTER_ARENA});
    Deliver();
    EXPECT_EQ(tasks->GetState(), nTS_INGAME);
    EXPECT_EQ(fe.mGameContext, eFE_PRE_GAME);
    EXPECT_EQ(gGameInits, 1);
    EXPECT_EQ(gGameDestroys, 0);
}

TEST_F(Flow, LeavingTheLoadScreensTakesTheTutorialAndDemoRoads)
{
    // The demo bit is looked at before the area, so a tutorial area under the demo goes on with
    // the demo and not with the lesson.
    const struct {
        bool demo;
        eFE_AREAS area;
        eFE_STATE next;
    } cases[] = {
        {false, eFE_ARCADE, eFE_INIT_GAME},      {false, eFE_SEASON, eFE_INIT_GAME},
        {false, eFE_TUTORIAL, eFE_INIT_TUTORIAL}, {true, eFE_TUTORIAL, eFE_DEMO_RUNNING},
        {true, eFE_ARCADE, eFE_DEMO_RUNNING},     {true, eFE_FRANCHISE, eFE_DEMO_RUNNING},
    };
    for (const auto& c : cases) {
        fe.mContext = c.demo ? eFE_DEMO_MODE : eFE_FRONT_END;
        fe.mFEArea = c.area;
        fe.SetState(eFE_EXIT_LOADING);
        Step();
        EXPECT_EQ(fe.mState, c.next) << "demo " << c.demo << " area " << c.area;
    }
}

TEST_F(Flow, HockeySchoolLoadsArenaEightyAndJoinsTheMatchChain)
{
    fe.mFEArea = eFE_TUTORIAL;
    fe.mContext = eFE_FRONT_END;
    fe.SetState(eFE_INIT_TUTORIAL);
    Step();
    EXPECT_EQ(fe.mState, eFE_WAIT_TUTORIAL_1);
    // 80 is the highest index that does not count as a fantasy arena.
    EXPECT_EQ(fe.mArenaIndex, 80u);
    EXPECT_EQ(gGameInits, 1);
    EXPECT_EQ(fe.mContext, eFE_FRONT_END) << "a lesson keeps the front end's context";
    EXPECT_EQ(Seen(), std::vector<tEventType>{ET_INIT_LOADING});
    Step();
    EXPECT_EQ(fe.mState, eFE_WAIT_TUTORIAL_1);
    Answer(ET_ARENA_SOUND_LOADED);
    Step();
    // From here on a lesson shares the match's states, so a change to the later waits affects
    // both.
    EXPECT_EQ(fe.mState, eFE_WAIT_GAME_2);
    ASSERT_NE(Find(ET_ARENA_SELECTED), nullptr);
    EXPECT_EQ(Find(ET_ARENA_SELECTED)->words[0], 80);
    Step();
    EXPECT_EQ(fe.mState, eFE_WAIT_GAME_3);
    // The arena-loaded event is left out here: the state waits for the latch alone, and the
    // sound's answer sets that.
    Answer(ET_ARENA_SOUND_LOADED);
    fe.mGameContext = eFE_NO_GAME;
    // RunState without delivery, so the phase found below was set by the state itself and not by
    // the handler of the arena-entering event.
    fe.RunState(1.0f / 60.0f);
    EXPECT_EQ(fe.mState, eFE_RUNNING);
    EXPECT_EQ(fe.mGameContext, eFE_PRE_GAME);
}

TEST_F(Flow, TheDisplayIsHeldUntilReadyToRock)
{
    HeldButtonGame game;
    FEngine engine;
    RunEngine(engine, game);
    fe.SetState(eFE_RUNNING);
    // The button is held from the first frame on; the hold counts from the
    // second.
    fe.RunState(1.0f / 60.0f);

    // Stands for a match just entered. While this is set, the running state neither runs the
    // engine nor turns the refresh back on.
    fe.mDelay = 1;
    HardwarePads[0].nAttribState = 3;
    const unsigned held = engine.pJoyPad[0].HeldCount[0];
    DadiDevice::m_RefreshBuffer = 0;
    for (int n = 0; n < 3; ++n)
        Step();
    EXPECT_EQ(engine.pJoyPad[0].HeldCount[0], held) << "the engine does not run while the display is held";
    EXPECT_EQ(DadiDevice::m_RefreshBuffer, 0);

    // The event's handler drops the hold and resets the pads at once, but the refresh and the
    // engine come back only with the next run of the state.
    Answer(ET_READY_TO_ROCK);
    EXPECT_EQ(fe.mDelay, 0);
    EXPECT_EQ(HardwarePads[0].nAttribState, 0);
    Step();
    EXPECT_EQ(DadiDevice::m_RefreshBuffer, 1);
    EXPECT_GT(engine.pJoyPad[0].HeldCount[0], held);
    // The engine is local to this test, and the manager must not keep a pointer to it.
    fe.mFEng = nullptr;
}

TEST_F(Flow, EngineTicksAreTwelveHundredASecondTruncated)
{
    HeldButtonGame game;
    FEngine engine;
    RunEngine(engine, game);
    fe.SetState(eFE_RUNNING);
    // Ticks are dt * 1200 with the fraction cut off: 1/60 gives 20, 1/50 gives 24, and 0.0249
    // gives 29.88, so 29. Rounding would make the last one 30.
    const struct {
        float dt;
        unsigned ticks;
    } cases[] = {{1.0f / 60.0f, 20}, {1.0f / 50.0f, 24}, {0.0249f, 29}, {0.0f, 0}};
    // The first frame just registers the press. Running it outside the table keeps the first case
    // from coming out short.
    fe.RunState(1.0f / 60.0f);
    for (const auto& c : cases) {
        const unsigned before = engine.pJoyPad[0].HeldCount[0];
        fe.RunState(c.dt);
        EXPECT_EQ(engine.pJoyPad[0].HeldCount[0] - before, c.ticks) << c.dt;
    }
    // A screenshot without the front end runs no engine frame.
    const int savedMode = nScreenShotMode;
    nScreenShotMode = SSM_NO_FRONT_END;
    const unsigned before = engine.pJoyPad[0].HeldCount[0];
    fe.RunState(1.0f / 60.0f);
    // Restored before the check, so that a failure does not leave the mode set for other tests.
    nScreenShotMode = static_cast<ScreenShotMode>(savedMode);
    EXPECT_EQ(engine.pJoyPad[0].HeldCount[0], before);
    fe.mFEng = nullptr;
}

TEST_F(Flow, LeavingAMatchGoesThroughPostGameBackToTheFront)
{
    // Most areas stop in the post-game screens; pick-up-and-play has none to show and goes
    // straight on to leaving them.
    const struct {
        eFE_AREAS area;
        eFE_STATE afterPostGame;
    } cases[] = {{eFE_ARCADE, eFE_RUNNING}, {eFE_SEASON, eFE_RUNNING}, {eFE_PICKUP_AND_PLAY, eFE_EXIT_POSTGAME}};
    for (const auto& c : cases) {
        gGameDestroys = 0;
        gSeen.clear();
        fe.mFEArea = c.area;
        fe.mContext = eFE_IN_GAME;
        fe.mDelay = 1;
        fe.SetState(eFE_EXIT_GAME);
        Step();
        EXPECT_EQ(fe.mState, eFE_INIT_POSTGAME);
        EXPECT_EQ(gGameDestroys, 1);
        std::vector<tEventType> seen = Seen();
        EXPECT_EQ(seen, (std::vector<tEventType>{ET_LEAVE_ARENA, ET_END_ARENA_SOUND, ET_FREE_ALL_TEXTURES}));
        EXPECT_EQ(tasks->GetState(), nTS_FRONTEND);

        gSeen.clear();
        Step();
        EXPECT_EQ(fe.mState, c.afterPostGame) << c.area;
        EXPECT_EQ(fe.mContext, eFE_FRONT_END);
        EXPECT_EQ(fe.mGameContext, eFE_POST_GAME);
        EXPECT_EQ(fe.mDelay, 0);
        ASSERT_NE(Find(ET_ENTER_FRONTEND), nullptr);
        EXPECT_EQ(Find(ET_ENTER_FRONTEND)->subType, eFE_INIT_POSTGAME);

        gSeen.clear();
        // Set by hand because two of the cases are resting in eFE_RUNNING, where the program would
        // wait for the player to leave the screens.
        fe.SetState(eFE_EXIT_POSTGAME);
        Step();
        EXPECT_EQ(fe.mState, eFE_INIT_FRONT);
        EXPECT_EQ(Seen(), std::vector<tEventType>{ET_FREE_ALL_TEXTURES});
    }
    // From the attract demo's post-game the title comes back.
    fe.mContext = eFE_DEMO_MODE;
    fe.SetState(eFE_EXIT_POSTGAME);
    Step();
    EXPECT_EQ(fe.mState, eFE_DEMO_RUNNING);
}

// Leaving the attract demo: the demo bit goes, and the title comes back
// after the front end's sound, unless the demo disc asks for the post-game
// screens (the last of the three requests wins).
TEST_F(Flow, LeavingTheDemoChoosesItsRoad)
{
    // Either a reason for the end or the start-in-demo flag is enough to choose the post-game.
    // With neither, the flow reloads the front end's sound first.
    const struct {
        DemoEndReason reason;
        unsigned char startInDemo;
        eFE_STATE next;
    } cases[] = {
        {DEMO_END_NONE, 0, eFE_RELOAD_FESOUND_AFTER_DEMO},
        {static_cast<DemoEndReason>(1), 0, eFE_INIT_POSTGAME},
        {DEMO_END_NONE, 1, eFE_INIT_POSTGAME},
        {static_cast<DemoEndReason>(1), 1, eFE_INIT_POSTGAME},
    };
    for (const auto& c : cases) {
        DemoParams.mEndReason = c.reason;
        DemoParams.mStartInDemoMode = c.startInDemo;
        fe.mContext = static_cast<eFE_CONTEXT>(eFE_IN_GAME | eFE_DEMO_MODE);
        // Set beforehand so that the clearing shows. The sound is asked for on each road, and an
        // old latch would end the wait for it too early.
        cFEManager::mbFinishedLoading = 1;
        gSeen.clear();
        fe.SetState(eFE_EXIT_GAME);
        // RunState alone, so that the state, the bit and the latch are checked before any event is
        // delivered.
        fe.RunState(1.0f / 60.0f);
        EXPECT_EQ(fe.mState, c.next) << c.reason << " " << int(c.startInDemo);
        EXPECT_EQ(fe.IsDemoMode(), 0);
        EXPECT_EQ(cFEManager::mbFinishedLoading, 0);
        Deliver();
        EXPECT_NE(Find(ET_LOAD_FE_SOUND), nullptr);
    }
    // The title returns once the front end's sound is in.
    DemoParams.mEndReason = DEMO_END_NONE;
    DemoParams.mStartInDemoMode = 0;
    // The latch is clear from the last case above, so the first step has to stay in this state
    // until the answer comes.
    fe.SetState(eFE_RELOAD_FESOUND_AFTER_DEMO);
    Step();
    EXPECT_EQ(fe.mState, eFE_RELOAD_FESOUND_AFTER_DEMO);
    Answer(ET_FE_SOUND_LOADED);
    Step();
    EXPECT_EQ(fe.mState, eFE_DEMO_RUNNING);
    Step();
    EXPECT_EQ(fe.mState, eFE_RUNNING);
    EXPECT_EQ(fe.mContext, eFE_BOOTING_MODE);
}

TEST_F(Flow, StartingTheDemoSetsTheDemoBitAndGoesToTheMatch)
{
    fe.mContext = eFE_BOOTING_MODE;
    cFEManager::mbFinishedLoading = 1;
    fe.SetState(eFE_START_DEMO);
    Step();
    EXPECT_EQ(fe.mState, eFE_INIT_GAME);
    // The bit is added to the context that was there and does not replace it. Once it is set, the
    // match's own change of context has no effect, so this value lasts through the set-up below.
    EXPECT_EQ(fe.mContext, eFE_BOOTING_MODE | eFE_DEMO_MODE);
    EXPECT_EQ(cFEManager::mbFinishedLoading, 0);
    EXPECT_NE(Find(ET_LEAVE_FRONTEND), nullptr);
    Step();
    EXPECT_EQ(fe.mState, eFE_WAIT_GAME_1);
    EXPECT_EQ(fe.mContext, eFE_BOOTING_MODE | eFE_DEMO_MODE) << "the demo keeps its context in the match";
}

TEST_F(Flow, EndlessLoopPlaysMatchAfterMatch)
{
    // The first round enters the loop and the second comes from a finished match, which has to be
    // torn down before the next is set up. The set-ups therefore count 1 and then 2, with one
    // tear-down between them.
    for (int round = 0; round < 2; ++round) {
        gSeen.clear();
        fe.mContext = eFE_FRONT_END;
        fe.SetState(round == 0 ? eFE_INIT_INFINITE_LOOP : eFE_EXIT_INFINITE_LOOP);
        if (round == 1) {
            Step();
            EXPECT_EQ(fe.mState, eFE_INIT_INFINITE_LOOP);
            EXPECT_EQ(gGameDestroys, 1);
            EXPECT_EQ(Seen(), (std::vector<tEventType>{ET_LEAVE_ARENA, ET_END_ARENA_SOUND}));
            gSeen.clear();
        }
        Step();
        EXPECT_EQ(fe.mState, eFE_WAIT_INFINITE_LOOP_1);
        EXPECT_EQ(gGameInits, round + 1);
        // The arena is announced before the wait here, while the ordinary match chain does so
        // after its first sound.
        EXPECT_EQ(Seen(), std::vector<tEventType>{ET_ARENA_SELECTED});
        Step();
        EXPECT_EQ(fe.mState, eFE_WAIT_INFINITE_LOOP_1);
        Answer(ET_ARENA_SOUND_LOADED);
        Step();
        EXPECT_EQ(fe.mState, eFE_WAIT_INFINITE_LOOP_2);
        gSeen.clear();
        Step();
        EXPECT_EQ(fe.mState, eFE_RUNNING);
        EXPECT_EQ(fe.mContext, eFE_IN_GAME);
        EXPECT_EQ(fe.mDelay, 1);
        // There is no separate wait for the arena: it is parsed and entered in the same step.
        EXPECT_EQ(Seen(), (std::vector<tEventType>{ET_PARSE_ARENA, ET_ENTER_ARENA}));
        Deliver();
        EXPECT_EQ(tasks->GetState(), nTS_INGAME);
    }
}

TEST_F(Flow, ExitTutorialReturnsToTheFrontEnd)
{
    // Puts the scheduler in the match state first, so that the return to the front end at the end
    // is a real change.
    tasks->NewState(nTS_INGAME, 0xFFFF, 0);
    Deliver();
    fe.SetState(eFE_EXIT_TUTORIAL);
    Step();
    EXPECT_EQ(fe.mState, eFE_INIT_FRONT);
    EXPECT_EQ(gGameDestroys, 1);
    EXPECT_EQ(Seen(), (std::vector<tEventType>{ET_LEAVE_ARENA, ET_END_ARENA_SOUND, ET_FREE_ALL_TEXTURES}));
    EXPECT_EQ(tasks->GetState(), nTS_FRONTEND);
}

TEST_F(Flow, StatesThatWaitDoNothing)
{
    // Besides the resting states this tries 31, one past the last state, and 200: a value the
    // state machine does not know must leave everything as it is.
    for (int s : {static_cast<int>(eFE_WAIT_GAME_4), static_cast<int>(eFE_WAIT_TUTORIAL_2),
                  static_cast<int>(eFE_IDLE), 31, 200}) {
        gSeen.clear();
        // Written directly and not through SetState, so that nothing but the running of the state
        // is tested.
        fe.mState = static_cast<eFE_STATE>(s);
        fe.mContext = eFE_IN_GAME;
        for (int n = 0; n < 3; ++n)
            Step();
        EXPECT_EQ(fe.mState, s);
        EXPECT_EQ(fe.mContext, eFE_IN_GAME);
        EXPECT_TRUE(gSeen.empty()) << s;
        EXPECT_EQ(gGameInits + gGameDestroys, 0);
    }
}

// Shutdown hands the console back to the demo disc's launcher, which ends
// this program's main loop; the flow then stays idle.
TEST_F(Flow, ShutdownGoesIdleAndHandsBackToTheLauncher)
{
    fe.SetState(eFE_SHUTDOWN);
    Step();
    EXPECT_EQ(fe.mState, eFE_IDLE);
    EXPECT_TRUE(eeMainLoopShouldExit());
    // A second step shows that idle is a resting state and does not start the shutdown over.
    Step();
    EXPECT_EQ(fe.mState, eFE_IDLE);
}

// An online match is played with the host's offered settings; the player's
// own come back when the front end is loaded after it, or in the menus
// once the link has ended without a match, never during the post-game.
TEST_F(Flow, TheSettingsLentToAnOnlineMatchComeBackAfterItOrWhenItsLinkEndsInTheMenus)
{
    cDBGame db;
    cDBGame* savedDB = cDBGame::mDBGameInstance;
    // The manager reaches the settings through this global instance, so the test's own one takes
    // its place until the end.
    cDBGame::mDBGameInstance = &db;
    const bool savedConnected = cNetPadManager::m_bConnected;
    // The period length marks whose settings are in force: 5 is the player's own, put aside by the
    // lending, and 1 is the host's written over it.
    auto lend = [&] {
        db.GetGameSettings()->periodLength = 5;
        db.LendSettingsToMatch();
        db.GetGameSettings()->periodLength = 1;
    };

    // After the match: the front end's load.
    lend();
    cNetPadManager::m_bConnected = false;
    fe.mFEArea = eFE_ONLINE_EXHIBITION;
    fe.SetState(eFE_WAIT_LOAD_FRONT);
    // The sound counts as loaded already, so one step completes the load and with it the return of
    // the settings.
    cFEManager::mbFinishedLoading = 1;
    Step();
    EXPECT_FALSE(db.SettingsLent());
    EXPECT_EQ(db.GetGameSettings()->periodLength, 5);

    HeldButtonGame game;
    FEngine engine;
    RunEngine(engine, game);
    // Only the second case gives the settings back: the link is down, the context is the front end
    // and no game is set. Each of the others breaks at least one of these conditions.
    const struct {
        const char* what;
        bool connected;
        eFE_CONTEXT context;
        eFE_GAME_CONTEXT gameContext;
        bool backAtOnce;
    } cases[] = {
        {"the link still runs (the team choice)", true, eFE_FRONT_END, eFE_NO_GAME, false},
        {"the link ended in the menus", false, eFE_FRONT_END, eFE_NO_GAME, true},
        {"the post-game screens of the match", false, eFE_FRONT_END, eFE_POST_GAME, false},
        {"the match itself", false, eFE_IN_GAME, eFE_IN_PERIOD, false},
    };
    for (const auto& c : cases) {
        lend();
        cNetPadManager::m_bConnected = c.connected;
        fe.mContext = c.context;
        fe.mGameContext = c.gameContext;
        fe.SetState(eFE_RUNNING);
        Step();
        EXPECT_EQ(db.SettingsLent(), !c.backAtOnce) << c.what;
        EXPECT_EQ(db.GetGameSettings()->periodLength, c.backAtOnce ? 5 : 1) << c.what;
        // Ends the lending in the cases that kept it, so that each round starts with the player's
        // own settings in force.
        db.TakeBackOwnSettings();
    }
    // The engine, the game and the settings are locals of this test, so the pointers to them are
    // dropped or put back before it returns.
    fe.mFEng = nullptr;
    cNetPadManager::m_bConnected = savedConnected;
    cDBGame::mDBGameInstance = savedDB;
}
