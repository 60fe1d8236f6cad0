// The test disc's league rink loaded as the match set-up loads it: the
// props found in the geometry and key-frame files, the banner on the
// introductions and the scoring end's door and torch on a goal, and a
// second match that leaves nothing behind.
#include <gtest/gtest.h>

#include "Global/src/arenascript/AnimationData.h"
#include "Global/src/arenascript/ArenaWorld.h"
#include "Global/src/arenascript/ScriptParser.h"
#include "Global/src/arenascript/StadiumAnimations.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/eventman/EventTypes.h"
#include "Global/src/taskman/TaskMan.h"
#include "bWare/inc/bMemory.h"
#include "bWare/inc/bStrings.h"
#include "psx2/dadi/inc/DadiRigidModel.h"
#include "tests/Global/arenascript/ScriptSupport.h"
#include "tests/common/TestDiscTree.h"

namespace {

constexpr float kFrame = 1.0f / 30.0f;

// In the match: the props' tasks run only while the game is live.
class ArenaWorldDisc : public ascript::DiscScriptTest {
protected:
    void SetUp() override
    {
        events = new tEventManager;
        tasks = new tTaskManager(nTS_INGAME);
        ascript::DiscScriptTest::SetUp();
    }
    void TearDown() override
    {
        ascript::DiscScriptTest::TearDown();
        delete tasks;
        pTaskManager = nullptr;
        delete events;
    }
    tEventManager* events = nullptr;
    tTaskManager* tasks = nullptr;


    // The record of the object of that name, found through the geometry.
    static tObjectRecord* Prop(const char* name)
    {
        for (int i = 0; i < g_Resources.ObjectsNumber; ++i) {
            tObjectRecord& o = g_Resources.ObjectsArr[i];
            if (o.GeometryID >= 0 && !o.Dummy &&
                bStrICmp(g_Resources.GeometryPtrArr[o.GeometryID]->meshName, name) == 0)
                return &o;
        }
        return nullptr;
    }
    static void Event(int type, int team = 0)
    {
        tEventParams p;
        p.Team = team;
        g_Resources.OnEvent(type, p);
    }
    static void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            g_Resources.Update(kFrame);
    }
};

TEST_F(ArenaWorldDisc, TheLeagueRinksPropsLoadWithTheirTracks)
{
    for (const char* script : {"rink_1.txt", "rink_2.txt", "rink_3.txt", "rink_4.txt", "Rink_Gen.txt"}) {
        ASSERT_EQ(StadiumAnimationsManager_Loaded(script), 1) << script;
        ASSERT_FALSE(ParserError) << script;
        EXPECT_TRUE(g_Resources.Allocated) << script;
        EXPECT_EQ(g_Resources.TasksNumber, g_Resources.ObjectsNumber + 2) << script;
        EXPECT_NE(cTask::pCompiledScript, nullptr) << script;
        for (const char* name : {"banner", "door_n", "door_s", "torch_n", "torch_s"}) {
            const tObjectRecord* o = Prop(name);
            ASSERT_NE(o, nullptr) << script << " " << name;
            EXPECT_GE(o->AnimationKeysID, 0) << script << " " << name;
            EXPECT_FALSE(o->Slave) << script << " " << name;
        }
        // The league rinks' effects file gives the torch its flame.
        bool torchFire = false;
        for (int i = 0; i < g_Resources.EffectsNumber; ++i)
            torchFire = torchFire || g_Resources.pEffectsIdArr[i].EffectGroupId >= 0;
        EXPECT_TRUE(torchFire) << script;
        StadiumAnimationsManager_Delete();
        EXPECT_FALSE(g_Resources.Allocated);
        EXPECT_EQ(cTask::pCompiledScript, nullptr);
    }
}

TEST_F(ArenaWorldDisc, TheBannerDropsForTheIntroductionsAndRisesAtThePuckDrop)
{
    ASSERT_EQ(StadiumAnimationsManager_Loaded("rink_1.txt"), 1);
    Event(ET_ARENASCRIPT_LOADED);
    tObjectRecord* banner = Prop("banner");
    ASSERT_NE(banner, nullptr);
    EXPECT_TRUE(banner->Visible);
    Event(ET_GAME_INTRO);
    Frames(30);
    EXPECT_NEAR(banner->mat.m43, -1.7f, 0.05f);
    Frames(40);
    EXPECT_NEAR(banner->mat.m43, -3.4f, 1e-3f);
    EXPECT_EQ(banner->TaskID, -1) << "the task ends with its animation";
    Event(ET_PUCKDROPPED);
    Frames(70);
    EXPECT_NEAR(banner->mat.m43, 0.0f, 1e-3f);
    // A line-up lowers it again.
    Event(ET_FACEOFFLINEUP);
    Frames(70);
    EXPECT_NEAR(banner->mat.m43, -3.4f, 1e-3f);
}

TEST_F(ArenaWorldDisc, AGoalSwingsTheScoringEndsDoorAndLightsItsTorch)
{
    ASSERT_EQ(StadiumAnimationsManager_Loaded("Rink_Gen.txt"), 1);
    tObjectRecord* doorN = Prop("door_n");
    tObjectRecord* doorS = Prop("door_s");
    tObjectRecord* torchS = Prop("torch_s");
    ASSERT_TRUE(doorN && doorS && torchS);
    Event(ET_GOAL, 1);
    EXPECT_TRUE(doorS->AnimationIsRunning);
    EXPECT_FALSE(doorN->AnimationIsRunning);
    EXPECT_TRUE(torchS->ScaleSpecialCase) << "the torch is out at first";
    Frames(15);
    EXPECT_FALSE(torchS->ScaleSpecialCase);
    EXPECT_TRUE(torchS->IsActive());
    // A quarter second in the door has turned: its rotation is not the
    // identity any more.
    EXPECT_LT(doorS->mat.m11, 0.99f);
    Frames(120);
    EXPECT_FALSE(doorS->AnimationIsRunning);
    EXPECT_NEAR(doorS->mat.m11, 1.0f, 1e-4f);
    EXPECT_FALSE(torchS->IsActive()) << "its task ended with the animation";
}

TEST_F(ArenaWorldDisc, ASecondMatchLeavesNoMemoryBehind)
{
    ASSERT_EQ(StadiumAnimationsManager_Loaded("rink_2.txt"), 1);
    StadiumAnimationsManager_Delete();
    const int free = bCountFreeMemory(0);
    for (int match = 0; match < 2; ++match) {
        ASSERT_EQ(StadiumAnimationsManager_Loaded("rink_2.txt"), 1);
        Event(ET_GOAL);
        Frames(10);
        StadiumAnimationsManager_Delete();
        EXPECT_EQ(bCountFreeMemory(0), free) << match;
    }
}

TEST_F(ArenaWorldDisc, WithoutTheTracksThePropsStandStill)
{
    ASSERT_EQ(StadiumAnimationsManager_Loaded("rink_1.txt"), 1);
    // The same world with an empty key-frame file: no object has a track.
    cAnimationData* keys = g_Resources.pAnimData;
    keys->Adopt(nullptr, 0);
    for (int i = 0; i < g_Resources.ObjectsNumber; ++i)
        g_Resources.ObjectsArr[i].AnimationKeysID = keys->FindTrack("banner");
    tObjectRecord* banner = Prop("banner");
    Event(ET_GAME_INTRO);
    Frames(30);
    EXPECT_TRUE(banner->AnimationIsRunning);
    EXPECT_EQ(banner->mat.m43, 0.0f);
}

}  // namespace
