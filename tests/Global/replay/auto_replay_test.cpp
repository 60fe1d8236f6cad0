// Automatic replays: the director on hand-built scripts over a real ring,
// the script's bounds, highlights and their chooser, the matchers' patterns
// and scripts, and the auto-replay camera.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Global/src/camera/AutoReplayCameraController.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/nis/evmatchers/EventMatchers.h"
#include "Global/src/pad/GlobalPad.h"
#include "Global/src/pad/GlobalPadManager.h"
#include "Global/src/replay/ARDirector.h"
#include "Global/src/replay/AutoReplayManager.h"
#include "Global/src/replay/HighlightManager.h"
#include "Global/src/replay/ReplayInterface.h"
#include "Global/src/taskman/TaskMan.h"
#include "bWare/inc/bMath.h"
#include "psx2/src/dunmarnet/NetPadManager.h"
#include "tests/Global/replay/ReplayRing.h"

using namespace replaytest;

namespace {

// Runs the replay director on scripts written into the shared gDirScript, over a ring of 40
// recorded frames, and judges it by its state and the events it posts. Keep copies delivered
// events into the vector behind gSeen. Posted events arrive only with Deliver, so a test acts,
// delivers and then filters with OfType. In the reel and current-play tests the highlight manager
// fills the script from event matchers. The tests of script bounds, chooser, board codes, goal
// script and camera need no ring and call their code directly.
struct tSeen {
    tEventType type;
    int sub, sub2, team, p0;
    float intensity;
    bVector3 loc, extra;
};
// The event handler is a plain function and has no access to the fixture, so it finds the test's
// vector through this pointer. It is null outside a test, and Keep then records nothing.
std::vector<tSeen>* gSeen = nullptr;

int Keep(tEvent* e)
{
    if (gSeen != nullptr)
        gSeen->push_back({e->m_type, e->SubType, e->SubType2, e->Team, e->Players[0], e->Intensity, e->v3Location,
                          e->v3ExtraVector});
    return 0;
}

// Keeps the order of delivery, which lets the tests address the results by index.
std::vector<tSeen> OfType(const std::vector<tSeen>& all, tEventType type)
{
    std::vector<tSeen> out;
    for (const tSeen& s : all)
        if (s.type == type)
            out.push_back(s);
    return out;
}

}  // namespace

class AutoReplay : public ReplayRing {
protected:
    void SetUp() override
    {
        // Has to come first: it creates the event manager that the handler is added to and the
        // ring that the frames go into.
        ReplayRing::SetUp();
        gSeen = &seen;
        handler = pEventManager->AddEventHandler(Keep, 0, ED_ALL, 1);
        // Forty frames of 0.1 s make about 4 s of recording. Times such as 1.0 therefore lie
        // inside it, and 10000 lies far beyond its newest frame.
        for (int i = 0; i < 40; ++i)
            ASSERT_TRUE(Frame(0.1f, 1, 8, rleType));
    }
    void TearDown() override
    {
        // Cleared before the base class takes the event manager down, so nothing delivered during
        // that can reach the vector.
        gSeen = nullptr;
        ReplayRing::TearDown();
    }
    void Deliver() { tEventManager::SendAllPostedEvents(nullptr, 0.0f, 0.0f); }

    std::vector<tSeen> seen;
    tEventHandlerNode* handler = nullptr;
};

TEST_F(AutoReplay, InstructionsOfOneStartTimeRunInOneFrameWithTheirOperands)
{
    cARDirector director;
    cDirScript& s = gDirScript;
    s.Begin();
    using dir::Op;
    Op(&s, 0.0f, eDI_OpenReplay, {DirI(1)});
    Op(&s, 0.0f, eDI_SeekAbs, {DirF(1.0f)});
    Op(&s, 0.0f, eDI_SetPlaySpeed, {DirF(0.5f)});
    Op(&s, 0.0f, eDI_SetCamTarget_Player, {DirI(0x107)});
    Op(&s, 0.0f, eDI_SetCamType,
       {DirI(eDC_Railcam), DirI(2), DirF(1.0f), DirF(2.0f), DirF(3.0f), DirF(4.0f), DirF(5.0f), DirF(6.0f),
        DirF(1.5f)});
    Op(&s, 0.0f, eDI_ZoomCamera, {DirF(5.0f), DirF(0.25f)});
    Op(&s, 0.0f, 99);  // past the table: no operands, nothing done
    Op(&s, 1.0f, eDI_SetCamFovDist, {DirF(7.0f)});
    s.WriteEnd(10.0f);
    director.mpScript = &s;
    // Start itself runs the instructions due at time 0; no update is needed before the checks
    // below.
    ASSERT_TRUE(director.Start());
    Deliver();
    EXPECT_FLOAT_EQ(director.mRHandle.mfPlaybackSpeed, 0.5f);
    EXPECT_EQ(director.mnLockId, 1);
    std::vector<tSeen> cam = OfType(seen, ET_AIRCAM_CMD);
    // Of the seven instructions at time 0, three become camera commands: the target, the camera
    // type and the zoom. Number 99 must not disturb the reading of the instruction behind it.
    ASSERT_EQ(cam.size(), 3u);
    EXPECT_EQ(cam[0].sub, eACC_SetTarget_Player);
    EXPECT_EQ(cam[0].sub2, 0x107);
    // The operands are spread over the event: kind in SubType2, the 2 in Team, the next three in
    // v3Location, three more in v3ExtraVector and the last in Intensity.
    EXPECT_EQ(cam[1].sub, eACC_SetCamera);
    EXPECT_EQ(cam[1].sub2, eCamType_Railcam);
    EXPECT_EQ(cam[1].team, 2);
    EXPECT_FLOAT_EQ(cam[1].loc.z, 3.0f);
    EXPECT_FLOAT_EQ(cam[1].extra.x, 4.0f);
    EXPECT_FLOAT_EQ(cam[1].intensity, 1.5f);
    EXPECT_EQ(cam[2].sub, eACC_ZoomCamera);
    EXPECT_FLOAT_EQ(cam[2].loc.x, 5.0f);
    EXPECT_FLOAT_EQ(cam[2].loc.y, 0.25f);

    seen.clear();
    // The script clock is at 0.5 now and reaches 1.0 with the next update. Playback at half speed
    // does not slow it, or the instruction would still be waiting then.
    director.MyUpdate(0.0f, 0.5f);
    Deliver();
    EXPECT_TRUE(OfType(seen, ET_AIRCAM_CMD).empty()) << "not before its start time";
    director.MyUpdate(0.0f, 0.5f);
    Deliver();
    cam = OfType(seen, ET_AIRCAM_CMD);
    ASSERT_EQ(cam.size(), 1u);
    EXPECT_EQ(cam[0].sub, eACC_SetAppDist);
    EXPECT_FLOAT_EQ(cam[0].intensity, 7.0f);
    EXPECT_EQ(director.meState, eDS_Parsing);
}

TEST_F(AutoReplay, TheEndIsPostedOnceAndAStartWithoutAScriptEndsAtOnce)
{
    cARDirector director;
    // No script has been set, so Start fails, but it still posts the end event.
    EXPECT_FALSE(director.Start());
    Deliver();
    EXPECT_EQ(OfType(seen, ET_AUTO_REPLAY_END).size(), 1u);

    seen.clear();
    cDirScript& s = gDirScript;
    s.Begin();
    dir::Op(&s, 0.0f, eDI_OpenReplay, {DirI(1)});
    dir::Op(&s, 0.0f, eDI_SeekAbs, {DirF(10000.0f)});
    s.WriteEnd(1000.0f);
    director.mpScript = &s;
    ASSERT_TRUE(director.Start());
    // Several updates after the end, to show that finishing is not reported again.
    for (int i = 0; i < 5; ++i)
        director.MyUpdate(0.0f, 0.1f);
    Deliver();
    // The newest frame is reached at once: the segment is done, no marker
    // follows, and the replay ends once however long the script is kept.
    EXPECT_EQ(OfType(seen, ET_AUTO_REPLAY_END).size(), 1u);
    EXPECT_EQ(director.meState, eDS_None);
    // The lock id is back to -1 once the replay is over.
    EXPECT_EQ(director.mnLockId, -1);
}

TEST_F(AutoReplay, SegmentJumpsAtMarkersResetTheClock)
{
    cARDirector director;
    cDirScript& s = gDirScript;
    s.Begin();
    // A marker notes the current write position, so it has to be added before the first
    // instruction of its segment.
    ASSERT_TRUE(s.AddMarker());
    dir::Op(&s, 0.0f, eDI_OpenReplay, {DirI(1)});
    dir::Op(&s, 0.0f, eDI_SeekAbs, {DirF(10000.0f)});
    ASSERT_TRUE(s.AddMarker());
    dir::Op(&s, 5.0f, eDI_OpenReplay, {DirI(1)});
    dir::Op(&s, 5.0f, eDI_SeekAbs, {DirF(1.0f)});
    s.WriteEnd(50.0f);
    director.mpScript = &s;
    ASSERT_TRUE(director.Start());
    // The seek went past the newest frame, so the first segment is done and the director jumps to
    // the second marker. Its clock is set to 5.0, not advanced to 0.1.
    director.MyUpdate(0.0f, 0.1f);
    EXPECT_FLOAT_EQ(director.mfTime, 5.0f) << "the second segment's start time";
    // An update of no length is enough to run the instructions due at 5.0, and it leaves the
    // playback time exactly where the seek put it.
    director.MyUpdate(0.0f, 0.0f);
    EXPECT_FLOAT_EQ(director.mRHandle.mfPlaybackTime, 1.0f);
}

TEST(DirScript, AnInstructionThatDoesNotFitIsDroppedWholeAndTheEndAlwaysFits)
{
    cDirScript s;
    s.Begin();
    const tDirInst ops[3] = {DirF(1.0f), DirF(2.0f), DirF(3.0f)};
    int written = 0;
    // Each instruction takes five words: start time, instruction number and three operands. Write
    // refuses as soon as the rest would cut into the END_WORDS kept free for the end.
    while (s.Write(0.0f, eDI_SetCamPos, ops, 3))
        ++written;
    EXPECT_EQ(written, (cDirScript::NUM_WORDS - cDirScript::END_WORDS) / 5);
    EXPECT_TRUE(s.mbOverflow);
    const int at = s.Tell();
    EXPECT_FALSE(s.Write(0.0f, eDI_SetCamPos, ops, 3));
    // A refused instruction must not move the write position, or the reader would meet a partial
    // instruction.
    EXPECT_EQ(s.Tell(), at);
    s.WriteEnd(3.0f);
    EXPECT_LE(s.Tell(), cDirScript::NUM_WORDS);
    EXPECT_EQ(s.mScript[s.Tell() - 1].mnInst, eDI_End);
    for (int i = 0; i < cDirScript::NUM_MARKERS; ++i)
        EXPECT_TRUE(s.AddMarker());
    // Every marker slot is taken now, so one more is refused.
    EXPECT_FALSE(s.AddMarker());
}

TEST(HighlightChooser, TheTableOfChoices)
{
    struct tCase {
        int homeSaves, awaySaves, homeHits, awayHits, posts0, penalties, goalsOfGame;
        eHighlightSeries series;
        int team, type;
    } cases[] = {
        {3, 0, 0, 0, 0, 1, 0, eHighlight_Series_Series, 0, 4},  // a penalty gives way
        {0, 0, 0, 0, 0, 1, 0, eHighlight_Series_Single, -1, 16},
        {3, 0, 5, 0, 0, 1, 1, eHighlight_Series_Single, -1, 128},
        {1, 2, 0, 0, 0, 0, 0, eHighlight_Series_Series, -1, 4},
        {0, 1, 0, 0, 0, 0, 0, eHighlight_Series_Single, 1, 4},
        {0, 0, 3, 0, 1, 0, 0, eHighlight_Series_Single, 0, 32},
        {0, 0, 2, 1, 0, 0, 0, eHighlight_Series_Series, -1, 2},
        {0, 0, 0, 2, 0, 0, 0, eHighlight_Series_Single, 1, 2},
        {0, 0, 0, 0, 0, 0, 0, eHighlight_Series_None, -1, 0},
    };
    // The rows fix the ranking: a goal of the game beats three saves and five hits, saves beat a
    // lone penalty, and a goalpost beats three hits. Three saves or hits make a series. If one
    // team has all three the series is that team's, but 1 + 2 gives team -1.
    for (const tCase& c : cases) {
        cHighlightChooser ch;
        // Clears what the table does not set, such as the second team's goalposts.
        ch.Reset();
        ch.mnTeamNumSaves[0] = c.homeSaves;
        ch.mnTeamNumSaves[1] = c.awaySaves;
        // The totals are separate fields and must agree with the counts per team, so they are
        // summed by hand here.
        ch.mnTotalNumSaves = c.homeSaves + c.awaySaves;
        ch.mnTeamNumHits[0] = c.homeHits;
        ch.mnTeamNumHits[1] = c.awayHits;
        ch.mnTotalNumHits = c.homeHits + c.awayHits;
        ch.mnTeamNumGoalposts[0] = c.posts0;
        ch.mnTotalNumPenalties = c.penalties;
        ch.mnTotalNumGoalsOfGame = c.goalsOfGame;
        ch.Choose();
        EXPECT_EQ(ch.meChosenSeries, c.series) << c.homeSaves << c.awaySaves << c.homeHits << c.awayHits;
        EXPECT_EQ(ch.mnChosenTeam, c.team);
        EXPECT_EQ(ch.mnChosenType, c.type);
    }
}

TEST_F(AutoReplay, EightSlotsEvictTheLowestPriorityOnlyForAnEqualOrHigherOne)
{
    cAutoReplayManager replays;
    cHighlightManager highlights;
    highlights.Init(8);
    cEventMatcher_PassBlock matcher(eEVMATCHER_PASSBLOCK, "passblk", true);
    // The ring has seven locks: the eighth slot waits for one of them.
    for (int i = 0; i < cLockedReplayManager::NUM_SLOTS; ++i) {
        ASSERT_EQ(matcher.CreateHighlight(10 + i, eHighlight_BlockedPass, 1.0f, 1.2f), 1) << i;
    }
    // The kept priorities are 10 to 16. A 9 is turned away, while another 10 is taken although no
    // lock is free, so a kept highlight has to go; the number alive stays at seven.
    EXPECT_EQ(matcher.CreateHighlight(9, eHighlight_BlockedPass, 1.0f, 1.2f), 0) << "lower than every kept one";
    EXPECT_EQ(matcher.CreateHighlight(10, eHighlight_BlockedPass, 1.0f, 1.2f), 1) << "equal to the lowest";
    // Starts above every priority used here, so the first living highlight replaces it.
    int lowest = 1000, alive = 0;
    for (int i = 0; i < 8; ++i) {
        if (!highlights.mpHighlights[i].mbIsAlive)
            continue;
        ++alive;
        lowest = std::min(lowest, highlights.mpHighlights[i].mnPriority);
    }
    EXPECT_EQ(alive, cLockedReplayManager::NUM_SLOTS);
    EXPECT_EQ(lowest, 10);
    EXPECT_EQ(highlights.FindFirstHighlightByType(eHighlight_BlockedPass)->mpMatcher->meEMType, eEVMATCHER_PASSBLOCK);
}

TEST(BoardCode, SidesBeforeCorners)
{
    // The point (9, 23) is far out along both axes, yet it gets the side code 2. Only with x drawn
    // in to 7 does the same y give the corner code 16.
    struct {
        float x, y;
        int code;
    } cases[] = {{0.0f, 0.0f, 0},    {9.0f, 23.0f, 2},   {7.0f, 23.0f, 16},   {-7.0f, 23.0f, 32},
                 {7.0f, -23.0f, 64}, {-7.0f, -23.0f, 128}, {0.0f, 25.0f, 1}, {0.0f, -25.0f, 8},
                 {-9.0f, 0.0f, 4}};
    for (const auto& c : cases)
        EXPECT_EQ(BoardCodeAt(c.x, c.y), c.code) << c.x << ", " << c.y;
}

TEST(GoalScripts, GenericVariantWordForWordAtZeroAndLaterInAReel)
{
    cEventMatcher_Generic_Goal m(eEVMATCHER_GENERIC_GOAL, "gengoal", true);
    m.mShot.mv3Loc = bVector3(3.0f, 20.0f, 0.0f);
    m.mGoal.mv3Loc = bVector3(0.5f, 24.0f, 0.0f);
    m.mGoal.mfTime = 30.0f;
    m.mWhistle.mfTime = 31.0f;
    // The second round starts at 7.5, as for a later segment of a reel. Start times in the script
    // shift with it, but the seek target of 27 does not, since it is a time in the recording.
    for (float t0 : {0.0f, 7.5f}) {
        cDirScript s;
        s.Begin();
        float t = t0;
        cEventMatcher_Generic_Goal::CreateScript_0(&m, &s, &t);
        const float w[] = {t0, float(eDI_SeekAbs), 27.0f, t0, float(eDI_SetCamTarget_Puck), t0, float(eDI_SetPlaySpeed),
                           0.5f};
        (void)w;
        // Each instruction is its start time, its number and then its operands, all in one run of
        // words. The seek fills words 0 to 2, so the target instruction has its number at 4 and
        // the play speed at 6.
        const tDirInst* p = s.mScript;
        EXPECT_FLOAT_EQ(p[0].mfStartTime, t0);
        EXPECT_EQ(p[1].mnInst, eDI_SeekAbs);
        // Three seconds before the goal at 30.
        EXPECT_FLOAT_EQ(p[2].mfParm, 27.0f);
        EXPECT_EQ(p[4].mnInst, eDI_SetCamTarget_Puck);
        EXPECT_EQ(p[6].mnInst, eDI_SetPlaySpeed);
        EXPECT_FLOAT_EQ(p[7].mfParm, 0.5f);
        EXPECT_EQ(p[9].mnInst, eDI_SetCamType);
        EXPECT_EQ(p[10].mnParm, eDC_Followcam);
        EXPECT_EQ(p[11].mnParm, -2);
        EXPECT_FLOAT_EQ(p[12].mfParm, -6.0f) << "the shot from x > 0";
        EXPECT_FLOAT_EQ(p[13].mfParm, 0.0f);
        EXPECT_FLOAT_EQ(p[14].mfParm, 4.0f);
        EXPECT_EQ(p[16].mnInst, eDI_SetCameraSeekSpeed);
        EXPECT_FLOAT_EQ(p[17].mfParm, 0.25f);
        EXPECT_FLOAT_EQ(p[19].mfParm, 0.05f);
        // Three recorded seconds, from 27 to the goal at 30, last 6 s at half speed; the camera is
        // held from then on.
        EXPECT_FLOAT_EQ(p[20].mfStartTime, t0 + 6.0f);
        EXPECT_EQ(p[21].mnInst, eDI_HoldCam);
        EXPECT_EQ(s.Tell(), 22);
        // The time passed in is moved on to the end of the segment, where the next one can begin.
        // The 8 s equal the recording from 27 to the whistle at 31 at half speed.
        EXPECT_FLOAT_EQ(t, t0 + 6.0f + 2.0f);
    }
}

TEST(ARTime, ASpeedOfZeroAddsTheRecordingUnscaled)
{
    // 1 + 2 / 0.5 = 5. A speed of 0 must not be divided by, so the second case is simply 1 + 2.
    EXPECT_FLOAT_EQ(GetARTime(1.0f, 2.0f, 0.5f), 5.0f);
    EXPECT_FLOAT_EQ(GetARTime(1.0f, 2.0f, 0.0f), 3.0f);
}

class AutoReplayCamera : public ::testing::Test {
protected:
    // Hands the command straight to the controller's handler, so this fixture needs neither an
    // event manager nor a delivery.
    static void Cmd(tAutoReplayCameraController& c, int cmd, int sub2 = 0)
    {
        tEvent e;
        e.m_type = ET_AIRCAM_CMD;
        e.SubType = cmd;
        e.SubType2 = sub2;
        c.EventHandler(&e);
    }
};

TEST_F(AutoReplayCamera, ANewCameraLooksAtThePuckFromFiveFiveFiveWithAQuarterTurn)
{
    tAutoReplayCameraController c;
    EXPECT_EQ(c.GetType(), eCT_AUTOREPLAY);
    EXPECT_EQ(c.Camtarget.meTarget, eCamTarget_Puck);
    c.Think(1.0f / 60.0f);
    EXPECT_FLOAT_EQ(c.v3ZoomedCameraPosition.x, 5.0f);
    EXPECT_FLOAT_EQ(c.v3ZoomedCameraPosition.z, 5.0f);
    // Angles are 16-bit with 0x10000 as a full turn, so 0x4000 is a quarter.
    EXPECT_EQ(c.mFov.maCurrentFOV, 0x4000);
    // No puck in the replay: the target is (0, 5, 0), reached at once.
    EXPECT_FLOAT_EQ(c.Camtarget.mv3CurrentTarget.y, 5.0f);
}

TEST_F(AutoReplayCamera, TheRotatingCameraTurnsAHalfCircleAtConstantSpeedAndStops)
{
    tAutoReplayCameraController c;
    tEvent point;
    point.m_type = ET_AIRCAM_CMD;
    point.SubType = eACC_SetTarget_Point;
    point.v3Location = bVector3(0.0f, 0.0f, 0.0f);
    c.EventHandler(&point);
    // Set before the rotation command, because the circle starts from here: a radius of 10 around
    // the target at the origin, with the height of 3 not counted.
    c.v3DesiredCameraPosition = bVector3(0.0f, 10.0f, 3.0f);
    tEvent rot;
    rot.m_type = ET_AIRCAM_CMD;
    rot.SubType = eACC_SetCamera;
    rot.SubType2 = eCamType_Rotcam;
    // Half a turn in 2 seconds, which the four steps of 0.5 s below use up exactly.
    rot.v3ExtraVector = bVector3(0.5f, 2.0f, 0.0f);
    c.EventHandler(&rot);
    std::vector<unsigned short> angles;
    for (int i = 0; i < 4; ++i) {
        c.Think(0.5f);
        angles.push_back(c.Rotcam.mATtoC);
        EXPECT_NEAR(std::sqrt(c.v3DesiredCameraPosition.x * c.v3DesiredCameraPosition.x +
                              c.v3DesiredCameraPosition.y * c.v3DesiredCameraPosition.y),
                    10.0f, 0.01f);
    }
    // The cast lets the difference wrap at a full turn: going from 65000 to 7656 counts as 8192,
    // not as a negative number.
    const int quarter = static_cast<unsigned short>(angles[1] - angles[0]);
    EXPECT_NEAR(static_cast<unsigned short>(angles[2] - angles[1]), quarter, 2);
    // The first angle is taken after the first step, so three differences cover only 24576. Adding
    // one more quarter of the movement gives the full 32768.
    EXPECT_NEAR(static_cast<unsigned short>(angles[3] - angles[0] + quarter), 32768, 8) << "half a turn in all";
    const bVector3 stopped = c.v3DesiredCameraPosition;
    // The 2 seconds are over, so a further step must not move the camera.
    c.Think(0.5f);
    EXPECT_FLOAT_EQ(c.v3DesiredCameraPosition.x, stopped.x);
}

TEST_F(AutoReplayCamera, AFivePointSplineHasTwoArcsAndExtraPointsAreIgnored)
{
    tAutoReplayCameraController c;
    tEvent e;
    e.m_type = ET_AIRCAM_CMD;
    e.SubType = eACC_SetCamera;
    e.SubType2 = eCamType_Splinecam;
    // Team carries the number of points and Intensity the total time: five points give two arcs,
    // and 2.0 s over two arcs is 1.0 s each.
    e.Team = 5;
    e.Intensity = 2.0f;
    c.EventHandler(&e);
    EXPECT_EQ(c.Splinecam.mnNumArcs, 2);
    EXPECT_FLOAT_EQ(c.Splinecam.mfTimePerArc, 1.0f);
    tEvent add;
    add.m_type = ET_AIRCAM_CMD;
    add.SubType = eACC_AddSplinePt;
    add.Team = 2;
    // More points than the spline can hold; the count must stop at MAX_POINTS.
    for (int i = 0; i < 10; ++i)
        c.EventHandler(&add);
    EXPECT_EQ(c.Splinecam.mnAddedpts, cSplineCamera::MAX_POINTS);
}

TEST_F(AutoReplayCamera, TheUserKindLeavesTheRenderCameraAlone)
{
    tAutoReplayCameraController c;
    Cmd(c, eACC_SetCamera, eCamType_UserCam);
    c.v3DesiredCameraPosition = bVector3(1.0f, 2.0f, 3.0f);
    c.Think(0.1f);
    // Still the initial 5, although the desired position has been set to 1 and a step has run.
    EXPECT_FLOAT_EQ(c.v3ZoomedCameraPosition.x, 5.0f);
    EXPECT_FLOAT_EQ(c.Usercam.rho, 8.0f);
}

namespace {

// A pad whose buttons the test presses.
class ScriptedPad : public tGlobalPad {
public:
    explicit ScriptedPad(int n) : tGlobalPad(n) {}
    int IsValid() override { return 1; }
    // Reports the chosen button on every call for as long as it is set, so a test has to reset it
    // to -1 to let go.
    int JustPressed(int action, int) override { return action == pressed; }
    int pressed = -1;
};

}  // namespace

class Cameraman : public AutoReplay {
protected:
    void SetUp() override
    {
        AutoReplay::SetUp();
        // The game's manager is remembered before a new one is made, and TearDown puts it back.
        savedPads = pPadManager;
        pads = new tGlobalPadManager;
        for (int i = 0; i < tGlobalPadManager::NUM_PADS; ++i) {
            // The manager's own pad is deleted and a scripted one takes its place. From then on
            // the manager owns it, so scripted holds borrowed pointers that end with the manager.
            delete pads->m_aPads[i];
            scripted[i] = new ScriptedPad(i);
            // Only pads 3 and 5 belong to a side, both to 1; the others get -1 for none.
            scripted[i]->m_nWhichTeam = i == 3 || i == 5 ? i % 2 : -1;
            pads->m_aPads[i] = scripted[i];
        }
        cDirScript& s = gDirScript;
        s.Begin();
        dir::Op(&s, 0.0f, eDI_OpenReplay, {DirI(1)});
        dir::Op(&s, 0.0f, eDI_SeekAbs, {DirF(1.0f)});
        dir::Op(&s, 0.0f, eDI_SetPlaySpeed, {DirF(0.5f)});
        // Serves as a probe: if the script went on running after a user takes over, this camera
        // command would turn up at 1.0.
        dir::Op(&s, 1.0f, eDI_SetCamFovDist, {DirF(7.0f)});
        s.WriteEnd(100.0f);
        director.mpScript = &s;
        tEvent allow;
        allow.m_type = ET_AUTO_REPLAY_ENABLE_BE_CAMERAMAN;
        // Taking the camera needs this permission, so it is given before any pad is read.
        cARDirector::EventHandler(&director, &allow);
        ASSERT_TRUE(director.Start());
    }
    void TearDown() override
    {
        // The flag is static and would outlast the test that sets it, even one that stops halfway.
        cNetPadManager::m_bConnected = false;
        delete pads;
        pPadManager = savedPads;
        AutoReplay::TearDown();
    }
    cARDirector director;
    tGlobalPadManager* pads = nullptr;
    tGlobalPadManager* savedPads = nullptr;
    ScriptedPad* scripted[tGlobalPadManager::NUM_PADS] = {};
};

TEST_F(Cameraman, ASidePadsSlowBackwardTakesTheCameraAndOnlyItsForwardGivesItBack)
{
    scripted[2]->pressed = PAD_REPLAY_BACKWARD_SLOW;  // no side: ignored
    director.MyUpdate(0.0f, 0.1f);
    EXPECT_FALSE(director.mbIsBeCameraman);
    scripted[2]->pressed = -1;
    // Both pads press in the same update, so the director has to choose one.
    scripted[3]->pressed = scripted[5]->pressed = PAD_REPLAY_BACKWARD_SLOW;
    director.MyUpdate(0.0f, 0.1f);
    Deliver();
    EXPECT_TRUE(director.mbIsBeCameraman);
    EXPECT_EQ(director.mnCameramanPadId, 5) << "the highest-numbered pad";
    EXPECT_EQ(director.mbIsCamermanLockedToPuck, 1);
    EXPECT_EQ(director.meState, eDS_None);
    // Playback stands still when the user takes over.
    EXPECT_FLOAT_EQ(director.mRHandle.mfPlaybackSpeed, 0.0f);
    EXPECT_EQ(OfType(seen, ET_AUTO_REPLAY_START_USER_CONTROL).size(), 1u);

    // The script no longer runs, and another pad's forward changes nothing.
    seen.clear();
    scripted[3]->pressed = PAD_REPLAY_FORWARD;
    scripted[5]->pressed = -1;
    // Two seconds of updates, well past the instruction at 1.0, while pad 3 keeps asking for
    // forward.
    for (int i = 0; i < 20; ++i)
        director.MyUpdate(0.0f, 0.1f);
    Deliver();
    EXPECT_TRUE(OfType(seen, ET_AIRCAM_CMD).empty());
    EXPECT_TRUE(OfType(seen, ET_AUTO_REPLAY_END).empty());
    EXPECT_TRUE(director.mbIsBeCameraman);

    // The pad that took the camera gives it back, which ends the user control and the whole replay
    // together.
    scripted[5]->pressed = PAD_REPLAY_FORWARD;
    director.MyUpdate(0.0f, 0.1f);
    Deliver();
    EXPECT_FALSE(director.mbIsBeCameraman);
    EXPECT_EQ(OfType(seen, ET_AUTO_REPLAY_END_USER_CONTROL).size(), 1u);
    EXPECT_EQ(OfType(seen, ET_AUTO_REPLAY_END).size(), 1u);
}

TEST_F(Cameraman, APadThatLosesItsSideEndsTheReplay)
{
    scripted[3]->pressed = PAD_REPLAY_BACKWARD_SLOW;
    director.MyUpdate(0.0f, 0.1f);
    ASSERT_TRUE(director.mbIsBeCameraman);
    scripted[3]->pressed = -1;
    // No button is pressed any more; losing the side is enough to end the replay at the next
    // update.
    scripted[3]->m_nWhichTeam = -1;
    director.MyUpdate(0.0f, 0.1f);
    Deliver();
    EXPECT_FALSE(director.mbIsBeCameraman);
    EXPECT_EQ(OfType(seen, ET_AUTO_REPLAY_END).size(), 1u);
}

TEST_F(Cameraman, OnlineTheButtonsAreIgnoredAndWithoutLeaveToo)
{
    // Permission and a pad with a side are both there, so the connection is the only thing that
    // stops the takeover.
    cNetPadManager::m_bConnected = true;
    scripted[3]->pressed = PAD_REPLAY_BACKWARD_SLOW;
    director.MyUpdate(0.0f, 0.1f);
    EXPECT_FALSE(director.mbIsBeCameraman);
    cNetPadManager::m_bConnected = false;
    tEvent forbid;
    forbid.m_type = ET_AUTO_REPLAY_DISABLE_BE_CAMERAMAN;
    cARDirector::EventHandler(&director, &forbid);
    // The button is still pressed and the connection is gone, so now it is the withdrawn
    // permission that counts.
    director.MyUpdate(0.0f, 0.1f);
    EXPECT_FALSE(director.mbIsBeCameraman);
}

TEST_F(AutoReplay, AReelOfThreeSavesPlaysItsSegmentsInOrderAndIsRemovedOncePlayed)
{
    cAutoReplayManager replays;
    cHighlightManager highlights;
    highlights.Init(8);
    cARDirector director;
    cEventMatcher_BigSave saves(eEVMATCHER_BIGSAVE, "save", false);
    for (int i = 0; i < 3; ++i) {
        // The saves are a second apart and their windows run from 0.5 to 3.5, inside the 4 s
        // recorded.
        saves.mShot.mfTime = 1.0f + i;
        saves.mSave.mfTime = 1.2f + i;
        saves.mSave.mv3Loc = bVector3(0.0f, 24.0f, 0.5f);
        ASSERT_EQ(saves.CreateHighlight(35, eHighlight_BigSave, 0.5f + i, 1.5f + i), 1);
    }
    ASSERT_EQ(highlights.QueueHighlights(110), 3);
    EXPECT_EQ(highlights.mtChooser.meChosenSeries, eHighlight_Series_Series);
    EXPECT_EQ(gDirScript.mnNumMarkers, 3);
    Deliver();
    const std::vector<tSeen> begun = OfType(seen, ET_AUTO_REPLAY_BEGIN);
    ASSERT_EQ(begun.size(), 1u);
    EXPECT_EQ(begun[0].sub, eHighlight_BigSave);
    EXPECT_EQ(begun[0].sub2, eHighlight_Series_Series);
    EXPECT_EQ(OfType(seen, ET_OVERLAY_HIGHLIGHTS).size(), 1u);

    // Each segment opens its own lock; the second and third begin with a
    // cross-fade written at the end time of the one before.
    std::vector<int> locks;
    for (int i = 0; i < 3; ++i) {
        // From the marker on: start time, open instruction, its lock, the next start time, the
        // next instruction. The cross-fade has no operands, so it is the two words just before the
        // marker.
        const tDirInst* m = gDirScript.mpMarkers[i];
        ASSERT_EQ(m[1].mnInst, eDI_OpenReplay);
        locks.push_back(m[2].mnParm);
        if (i > 0) {
            EXPECT_EQ(m[-1].mnInst, eDI_CrossFade);
            EXPECT_FLOAT_EQ(m[-2].mfStartTime, m[0].mfStartTime);
        }
        EXPECT_EQ(m[4].mnInst, eDI_SetupPlayers);
    }
    // Neighbouring locks must differ, since the loop below notices a new segment only by a change
    // of lock.
    EXPECT_NE(locks[0], locks[1]);
    EXPECT_NE(locks[1], locks[2]);

    ASSERT_EQ(director.mpScript, &gDirScript);
    ASSERT_TRUE(director.Start());
    // Start has already opened the first lock, so it is entered before the loop.
    std::vector<int> opened{director.mnLockId};
    // The limit of 2000 updates, about 33 s, keeps a replay that does not end from hanging the
    // test.
    for (int i = 0; i < 2000 && director.meState == eDS_Parsing; ++i) {
        director.MyUpdate(0.0f, 1.0f / 60.0f);
        if (director.mnLockId != opened.back() && director.mnLockId > 0)
            opened.push_back(director.mnLockId);
    }
    EXPECT_EQ(opened, locks);
    EXPECT_EQ(director.meState, eDS_None);

    highlights.RemoveHighlights();
    EXPECT_EQ(highlights.FindFirstHighlightByType(eHighlight_BigSave), nullptr) << "played highlights go";
}

TEST_F(AutoReplay, TheCurrentPlayIsFilmedFromTheLiveRecordingByTheBestVariant)
{
    cAutoReplayManager replays;
    cHighlightManager highlights;
    highlights.Init(8);
    // Must exist before the highlights are queued: its script pointer is checked right after that
    // call, with nothing delivered in between.
    cARDirector director;
    cEventMatcher_Unmatched_Goal unmatched(eEVMATCHER_UNMATCHED_GOAL, "unmatched", false);
    // Marked as matched by hand, in place of the events that would lead to it. No highlight is
    // stored, so the script must come from this matcher.
    unmatched.mbIsMatched = 1;
    unmatched.mGoal.mfTime = 3.0f;
    unmatched.mWhistle.mfTime = 4.0f;
    EXPECT_EQ(highlights.QueueHighlights(1), 1);
    ASSERT_EQ(director.mpScript, &gDirScript);
    EXPECT_EQ(highlights.mpCurrentReplay->mpEventMatcher, &unmatched);
    const tDirInst* w = gDirScript.mScript;
    EXPECT_EQ(w[1].mnInst, eDI_OpenReplay);
    EXPECT_EQ(w[2].mnParm, 1);
    EXPECT_EQ(w[4].mnInst, eDI_StartEnforceLocalPlay);
    EXPECT_EQ(w[6].mnInst, eDI_SeekAbs);
    // A time beyond the recording, which puts playback at the newest frame.
    EXPECT_FLOAT_EQ(w[7].mfParm, 10000.0f);
    EXPECT_EQ(w[9].mnInst, eDI_DoCameraCut);
    // The end takes two words, its start time and its number, and mpCurpos points one past them.
    const tDirInst* end = gDirScript.mpCurpos - 2;
    EXPECT_FLOAT_EQ(end[0].mfStartTime, 1000.0f);
    EXPECT_EQ(end[1].mnInst, eDI_End);
}

TEST_F(AutoReplay, BackFromThePauseTheReplayGoesOnAndANewOneStartsAfresh)
{
    cARDirector director;
    cDirScript& s = gDirScript;
    s.Begin();
    dir::Op(&s, 0.0f, eDI_OpenReplay, {DirI(1)});
    dir::Op(&s, 0.0f, eDI_SeekAbs, {DirF(1.0f)});
    dir::Op(&s, 0.0f, eDI_SetPlaySpeed, {DirF(0.5f)});
    s.WriteEnd(100.0f);
    director.mpScript = &s;
    tEvent state;
    state.m_type = ET_NEW_STATE;
    // SubType is the state being entered and SubType2 the one being left; only the latter changes
    // between the three calls.
    state.SubType = nTS_AUTOREPLAY;
    state.SubType2 = nTS_INGAME;
    tReplayInterface::EventHandler(&state);
    ASSERT_EQ(director.meState, eDS_Parsing);
    // Half a second of updates moves the clock away from 0, so an unwanted restart would show in
    // the comparison.
    for (int i = 0; i < 30; ++i)
        director.MyUpdate(0.0f, 1.0f / 60.0f);
    const float at = director.mfTime;
    const float playing = director.mRHandle.mfPlaybackTime;
    state.SubType2 = nTS_USERPAUSE;
    tReplayInterface::EventHandler(&state);
    EXPECT_FLOAT_EQ(director.mfTime, at);
    EXPECT_FLOAT_EQ(director.mRHandle.mfPlaybackTime, playing);
    // Coming from the game, the script starts over: the clock is 0 and the seek to 1.0 has run
    // again.
    state.SubType2 = nTS_INGAME;
    tReplayInterface::EventHandler(&state);
    EXPECT_FLOAT_EQ(director.mfTime, 0.0f);
    EXPECT_FLOAT_EQ(director.mRHandle.mfPlaybackTime, 1.0f);
}
