// The arena script's threads on hand-built code over a small world of
// props: dispatch, waiting, the pool, lists, animation playback, the
// cinematic tasks and the safety of the operand stack.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Global/src/arenascript/AnimationData.h"
#include "Global/src/arenascript/ArenaWorld.h"
#include "Global/src/arenascript/GenericParser.h"
#include "Global/src/db/DBManager.h"
#include "Global/src/eventman/EventTypes.h"

namespace {

// Feeds hand-written instruction words to the script's tasks and checks what becomes of the props
// and the task slots. A typical case builds the global tables with World, lays out event blocks
// with Block and Join, hands them to Load and fires an event; the tasks this starts run the shared
// code, and Update carries waits and animations forward. The tables and the code pointer are
// global, so World and Load come before the first event, and the fixture releases the tables
// around each case. Script frames count at 30 a second, which kFrame turns into seconds.
constexpr float kFrame = 1.0f / 30.0f;

// A world of n props (all set up, masters, no geometry) and a frame table.
class ScriptTasks : public ::testing::Test {
protected:
    void SetUp() override
    {
        ParserError = false;
        g_Resources.Deallocate();
    }
    void TearDown() override
    {
        g_Resources.pCompiledScript = nullptr;  // the code is the test's
        g_Resources.Deallocate();
    }

    // A negative task count means two slots more than there are props, so a world of one prop has
    // three. The pool case relies on that number.
    void World(int objects, const std::vector<tAnimationRecord>& frames, int tasks = -1)
    {
        g_Resources.ObjectsNumber = objects;
        g_Resources.ObjectsArr = new tObjectRecord[objects];
        for (int i = 0; i < objects; ++i) {
            g_Resources.ObjectsArr[i].ScriptID = i;
            g_Resources.ObjectsArr[i].Slave = false;
        }
        g_Resources.TasksNumber = tasks >= 0 ? tasks : objects + 2;
        g_Resources.TasksArr = new cTask[g_Resources.TasksNumber];
        for (int i = 0; i < g_Resources.TasksNumber; ++i)
            g_Resources.TasksArr[i].ID = i;
        g_Resources.AnimationFramesNumber = static_cast<int>(frames.size());
        // One record more than the count, so even an empty table has storage; the count above
        // leaves the spare one out.
        g_Resources.pAnimFramesArr = new tAnimationRecord[frames.size() + 1];
        for (size_t i = 0; i < frames.size(); ++i)
            g_Resources.pAnimFramesArr[i] = frames[i];
        g_Resources.Allocated = true;
    }

    // The tasks read the code through a raw pointer, so the words are copied into the fixture to
    // outlive the caller's temporary. The added op_end is where the last block's failed event
    // check lands.
    void Load(const std::vector<int32_t>& code)
    {
        m_Code.assign(code.begin(), code.end());
        m_Code.push_back(op_end);
        // Taken after the push_back, which may move the vector's storage.
        cTask::pCompiledScript = reinterpret_cast<const tElement*>(m_Code.data());
        cTask::nCompiledScriptLength = static_cast<int32_t>(m_Code.size());
    }

    static tObjectRecord& Obj(int i) { return g_Resources.ObjectsArr[i]; }
    // Counts the event's own task as well as the props', so 0 means that dispatch has finished
    // too.
    static int LiveTasks()
    {
        int n = 0;
        for (int i = 0; i < g_Resources.TasksNumber; ++i)
            n += g_Resources.TasksArr[i].IsComplete ? 0 : 1;
        return n;
    }
    static void Event(int type) { g_Resources.OnEvent(type, tEventParams{}); }

    // One event block starting an object section: the event check, then
    // the object's task at body, ending with op_end. Returns the code.
    static std::vector<int32_t> Block(int event, int object, const std::vector<int32_t>& body, int at)
    {
        std::vector<int32_t> c = {op_push_int, event, op_check_event, 0, op_push_int, object,
                                  op_start_new_and_continue, 0};
        c.insert(c.end(), body.begin(), body.end());
        c.push_back(op_end);
        // Jump targets are absolute word positions, hence the added start of the block. With a
        // body of three words at 0, the section ends at 11, this target is 12 and the next block's
        // is 13.
        c[7] = at + static_cast<int32_t>(c.size());  // past the object's section
        c.push_back(op_end);                          // the block's end
        c[3] = at + static_cast<int32_t>(c.size());   // the next block
        return c;
    }
    // Moves no jump targets: the second block must already be built with the first one's size as
    // its start.
    static std::vector<int32_t> Join(std::vector<int32_t> a, const std::vector<int32_t>& b)
    {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }

    std::vector<int32_t> m_Code;
};

TEST_F(ScriptTasks, OnlyTheFirstMatchingBlockRunsAndAnUnknownEventEndsAtOnce)
{
    World(2, {});
    const auto first = Block(ET_GOAL, 0, {op_push_int, 1, op_command_set_visibility}, 0);
    const auto second = Block(ET_GOAL, 1, {op_push_int, 1, op_command_set_visibility}, static_cast<int>(first.size()));
    Load(Join(first, second));

    // Neither block matches, so each check jumps on to the next block and the last one reaches
    // Load's op_end.
    Event(ET_PUCKDROPPED);
    EXPECT_EQ(LiveTasks(), 0);
    EXPECT_FALSE(Obj(0).Visible);

    Event(ET_GOAL);
    EXPECT_TRUE(Obj(0).Visible);
    EXPECT_FALSE(Obj(1).Visible);
    EXPECT_EQ(LiveTasks(), 0);
    // A prop whose task has ended holds -1 instead of a slot number.
    EXPECT_EQ(Obj(0).TaskID, -1);
}

TEST_F(ScriptTasks, WaitsForItsFramesAndEndsOnlyAfterTheAnimation)
{
    World(1, {{0, 30}});
    // Visible at frame 10, then play the second-long animation.
    Load(Block(ET_GOAL, 0,
               {op_push_int, 10, op_absolute_time_set, op_wait_for_frame, op_push_int, 1, op_command_set_visibility,
                op_push_int, 0, op_command_play_animation},
               0));
    Event(ET_GOAL);
    ASSERT_EQ(LiveTasks(), 1);
    EXPECT_FALSE(Obj(0).Visible);
    // Nine frames fall short of the wait for frame 10; the next 1.5 bring the clock to 10.5 and
    // release it.
    g_Resources.Update(9 * kFrame);
    EXPECT_FALSE(Obj(0).Visible);
    g_Resources.Update(1.5f * kFrame);
    EXPECT_TRUE(Obj(0).Visible);
    EXPECT_TRUE(Obj(0).AnimationIsRunning);
    // Even if the 1.5 frames that ended the wait count towards the animation, 28 more make 29.5 of
    // its 30, so the task must still be alive. Three further frames pass the end either way.
    for (int i = 0; i < 28; ++i) {
        g_Resources.Update(kFrame);
        ASSERT_EQ(LiveTasks(), 1) << "frame " << i;
        EXPECT_NE(Obj(0).TaskID, -1);
    }
    for (int i = 0; i < 3; ++i)
        g_Resources.Update(kFrame);
    EXPECT_EQ(LiveTasks(), 0);
    EXPECT_EQ(Obj(0).TaskID, -1);
    // The time rests exactly on the last frame, without the overshoot of the final step.
    EXPECT_FLOAT_EQ(Obj(0).CurrentTime, 30 * kFrame);
}

TEST_F(ScriptTasks, ANewTaskOnABusyObjectEndsTheOldOneAndAFullPoolGivesUpItsLast)
{
    World(1, {});
    Load(Block(ET_GOAL, 0, {op_push_int, 100, op_absolute_time_set, op_wait_for_frame}, 0));
    Event(ET_GOAL);
    ASSERT_EQ(LiveTasks(), 1);
    const int first = Obj(0).TaskID;
    // No Update has run, so the first task is still waiting for frame 100 when the second event
    // claims its prop.
    Event(ET_GOAL);
    EXPECT_EQ(LiveTasks(), 1);
    EXPECT_NE(Obj(0).TaskID, first);
    EXPECT_TRUE(g_Resources.TasksArr[first].IsComplete);

    // Three slots: the waiting task and the event task of each new event.
    // With every slot held the last is taken over.
    for (int i = 0; i < 3; ++i)
        g_Resources.TasksArr[i].IsComplete = false, g_Resources.TasksArr[i].Paused = true;
    EXPECT_EQ(g_Resources.AcquireTask(), &g_Resources.TasksArr[2]);
}

TEST_F(ScriptTasks, RandomStaggersAListOneFrameApartAndOnlyTheMasterSpeaks)
{
    World(4, {});
    Obj(0).ListSize = 4;
    for (int i = 1; i < 4; ++i)
        Obj(i).Slave = true;
    Load(Block(ET_GOAL, 0, {op_push_int, 3, op_command_random, op_wait_for_frame, op_push_int, 1,
                            op_command_set_visibility},
               0));
    const unsigned seed = bDefaultSeed;
    Event(ET_GOAL);
    EXPECT_NE(bDefaultSeed, seed);
    // The master waits for nothing and is done; the others wait i frames.
    EXPECT_EQ(Obj(0).TaskID, -1);
    std::vector<float> waits;
    // A prop without a task gives -1, which fails the comparison below instead of indexing the
    // pool with it.
    for (int i = 1; i < 4; ++i)
        waits.push_back(Obj(i).TaskID >= 0 ? g_Resources.TasksArr[Obj(i).TaskID].m_nLastFrameTime : -1.0f);
    EXPECT_EQ(waits, (std::vector<float>{kFrame, 2 * kFrame, 3 * kFrame}));
    EXPECT_TRUE(Obj(0).Visible);
    EXPECT_FALSE(Obj(3).Visible);
    // Four frames cover the longest wait of three with one to spare.
    for (int i = 0; i < 4; ++i)
        g_Resources.Update(kFrame);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(Obj(i).Visible) << i;
}

TEST_F(ScriptTasks, AnimationLoopsDirectionsAndEqualFrames)
{
    World(1, {{0, 30}, {15, 15}});
    tObjectRecord& o = Obj(0);
    struct Case {
        int anim;
        bool backwards;
        int loops;
        int frames;  // frames run
        bool running;
        float time;
    } cases[] = {
        {0, false, 2, 59, true, 29 * kFrame},  // the second pass
        {0, false, 2, 61, false, 30 * kFrame}, // stops exactly on its end
        {0, true, 1, 31, false, 0.0f},         // backwards to its start
        {1, false, 1, 1, false, 15 * kFrame},  // equal frames: posed and stopped
        {0, false, 0, 400, true, -1.0f},       // 0 never reaches 0
    };
    // The prop is driven directly, without a task. Two loops over 30 frames leave 59 frames at 29
    // of the second pass, while 61 run past the end and stop on 30. A negative time skips the
    // position check, as in the endless case.
    for (const Case& c : cases) {
        o.PlayAnimation(c.anim, c.backwards);
        o.LoopNumber = c.loops;
        for (int f = 0; f < c.frames; ++f)
            o.Update(kFrame);
        EXPECT_EQ(o.AnimationIsRunning, c.running) << c.anim << " " << c.loops << " " << c.frames;
        if (c.time >= 0.0f)
            EXPECT_NEAR(o.CurrentTime, c.time, 1e-4f) << c.anim << " " << c.loops << " " << c.frames;
    }
    o.PlayAnimation(7, false);  // not in the table: nothing starts
    // The last case played animation 0, so the refused number 7 has not replaced it.
    EXPECT_EQ(o.AnimNumber, 0);
}

TEST_F(ScriptTasks, TheCinematicsTasksEndWithIt)
{
    World(2, {{0, 300}});
    const auto start = Block(ET_ANIMATIC_STARTED, 0, {op_push_int, 0, op_command_play_animation}, 0);
    const auto other = Block(ET_GOAL, 1, {op_push_int, 0, op_command_play_animation},
                             static_cast<int>(start.size()));
    Load(Join(start, other));
    Event(ET_ANIMATIC_STARTED);
    Event(ET_GOAL);
    EXPECT_EQ(LiveTasks(), 2);
    EXPECT_FALSE(IsNISRunning);
    // No block handles this event and no time has passed, so the ending comes from the event
    // handling itself. It picks out the task that the cinematic's start created and leaves the
    // goal's task running.
    Event(ET_ANIMATIC_ENDED);
    EXPECT_EQ(LiveTasks(), 1);
    EXPECT_EQ(Obj(0).TaskID, -1);
    EXPECT_FALSE(Obj(0).AnimationIsRunning);
    EXPECT_TRUE(Obj(1).AnimationIsRunning);
}

TEST_F(ScriptTasks, TheStackAndEveryIndexStayInBounds)
{
    World(1, {});
    cTask& t = g_Resources.TasksArr[0];
    // Runs code on slot 0 without any event. Position and stack depth are reset because the cases
    // share the slot, and the number of Run calls is capped at the number of code words, so code
    // that never ends cannot hang the loop.
    auto runCode = [&](const std::vector<int32_t>& code) {
        Load(code);
        t.IsComplete = false;
        t.Paused = false;
        t.ObjID = 0;
        t.m_nCurrentPos = 0;
        t.m_ParamsStack.m_nStackIndex = 0;
        t.EventParams.v3Location = bVector3(1.0f, 2.0f, 3.0f);
        for (size_t i = 0; i + 1 < m_Code.size() && !t.IsComplete; ++i)
            t.Run();
    };
    std::vector<int32_t> pushes;
    for (int i = 0; i < 20; ++i)
        pushes.insert(pushes.end(), {op_push_int, i});
    runCode(pushes);
    EXPECT_EQ(t.m_ParamsStack.m_nStackIndex, 16);
    // The top entry is 15, not 19: pushes beyond the sixteenth are dropped and overwrite nothing.
    EXPECT_EQ(t.m_ParamsStack.m_aStackArr[15].i, 15);
    t.m_ParamsStack.m_nStackIndex = 0;
    EXPECT_EQ(t.m_ParamsStack.Pop(), 0);

    struct Case {
        std::vector<int32_t> code;
        int depth;
    } cases[] = {
        {{op_push_int, 4, op_get_event_param}, 3},
        {{op_push_int, 12, op_get_event_param}, 0},
        {{op_push_int, 9, op_push_int, 2, op_command_start_crowd_wave}, 1},
        {{op_push_int, 77, op_push_int, 3, op_command_play_animation}, 1},
        {{op_push_int, 5, op_push_int, 99, op_start_new_and_continue, 1000}, 1},
        {{op_push_int, 40, op_command_play_sfx, op_push_int, 40, op_command_play_sound}, 0},
        {{op_jump, -5, op_push_int, 1}, 1},
        {{45, op_push_int, 1}, 1},
    };
    // The depth shows that a command takes its operands even when it refuses them: with no
    // animations loaded, number 3 is consumed and the 77 beneath it stays. Parameter 4 is a
    // position and leaves three values, while 12 leaves none. After the jump to -5 the following
    // push still runs, giving 1.
    for (const Case& c : cases) {
        runCode(c.code);
        EXPECT_EQ(t.m_ParamsStack.m_nStackIndex, c.depth) << c.code[0] << " " << c.code.back();
    }
    // The three values pushed for the position must be taken off in the matching order, or x, y
    // and z would come out swapped.
    runCode({op_push_int, 4, op_get_event_param, op_command_set_position});
    EXPECT_EQ(Obj(0).x, 1.0f);
    EXPECT_EQ(Obj(0).y, 2.0f);
    EXPECT_EQ(Obj(0).z, 3.0f);
}

TEST_F(ScriptTasks, EventParametersSelectTheBlock)
{
    World(1, {});
    // The block for ET_GOAL with SubType (parameter 8) 2.
    std::vector<int32_t> c = {op_push_int, 2, op_push_int, 8, op_get_event_param, op_push_int, ET_GOAL,
                              op_check_event_with_params, 0, op_push_int, 0, op_start_new_and_continue, 0,
                              op_push_int, 1, op_command_set_visibility, op_end};
    // Block's layout does not fit the longer check, so the targets are filled in by hand: 17 for
    // the end of the prop's section, then 18 for the word after the block, where Load puts its
    // op_end.
    c[12] = static_cast<int32_t>(c.size());
    c.push_back(op_end);
    c[8] = static_cast<int32_t>(c.size());
    Load(c);
    tEventParams p;
    // The check finds 1 where the code expects 2 and jumps past the block, although the event type
    // matches.
    p.SubType = 1;
    g_Resources.OnEvent(ET_GOAL, p);
    EXPECT_FALSE(Obj(0).Visible);
    p.SubType = 2;
    g_Resources.OnEvent(ET_GOAL, p);
    EXPECT_TRUE(Obj(0).Visible);
    EXPECT_EQ(LiveTasks(), 0);
}

TEST_F(ScriptTasks, ThePropsReplayAtTheirRecordedTimes)
{
    World(3, {{0, 30}});
    for (int i = 0; i < 3; ++i)
        Obj(i).GeometryID = 0;  // drawn (the table itself is not needed here)
    Obj(0).AnimateInReplay = false;
    Obj(0).Visible = true;
    Obj(1).AnimateInReplay = false;  // hidden: recorded as not drawn
    Obj(2).Visible = true;           // runs live in replays
    Obj(0).CurrentTime = 0.5f;
    Obj(2).CurrentTime = 0.25f;
    tPacketBuffer a = {}, b = {};
    a.uSize = cStaduimAnimReplayHandler::WritePacket(a.aData);
    // Only prop 0 moves on between the two packets, which gives the blend two different ends.
    Obj(0).CurrentTime = 0.75f;
    b.uSize = cStaduimAnimReplayHandler::WritePacket(b.aData);
    EXPECT_EQ(a.uSize, 12u);

    cStaduimAnimReplayHandler handler;
    handler.EnterReplay();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Obj(i).ReplayTime, -1.0f) << i;
    handler.HandlePacket(0, &a, &b, 0.5f);
    // Halfway between the recorded 0.5 and 0.75.
    EXPECT_NEAR(Obj(0).ReplayTime, 0.625f, 1e-4f);
    EXPECT_EQ(Obj(1).ReplayTime, -1.0f);
    EXPECT_EQ(Obj(2).ReplayTime, -1.0f) << "a live prop keeps its own time";
    // A packet of another arena's layout is passed over.
    tPacketBuffer small = a;
    // The bytes are still those of the first packet; the length alone marks it as foreign.
    small.uSize = 8;
    // A value that neither a blend nor a reset to -1 would produce, so any write would show.
    Obj(0).ReplayTime = 3.0f;
    handler.HandlePacket(0, &small, &b, 0.5f);
    EXPECT_EQ(Obj(0).ReplayTime, 3.0f);
}

}  // namespace
