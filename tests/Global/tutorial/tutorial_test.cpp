// The hockey school's judge: which events pass and which fail each lesson,
// the per-frame tests, the lesson clocks, the completed flags and the lesson
// that follows a pass, against real players, puck and clocks.
#include <gtest/gtest.h>

#include <cstring>

#include "Global/src/ai/control.h"
#include "Global/src/fe/objects/FEMovie.h"
#include "Global/src/gRender/DrawableProp.h"
#include "Global/src/pad/GlobalPad.h"
#include "Global/src/pad/GlobalPadManager.h"

#include <functional>
#include <string>
#include <vector>

#include "Global/src/ai/aipuck.h"
#include "Global/src/ai/plogic_shot.h"
#include "Global/src/clock/Clock.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/phobject/PhysicsArrow.h"
#include "Global/src/tutorial/Tutorial.h"
#include "tests/Global/ai/PlayerFixture.h"

namespace {

// Puts the judge in front of one lesson at a time. InLesson makes a tTutorial the running game; a
// test then sends events to GameEventHandler or runs a frame through PSS_GamePlay or
// MonitorGameFlow, and reads the outcome from tGame::ePlaySubState. The completed flags are static
// and outlive the school object, so they are cleared around each test, and between cases where a
// pass would show in the next one.
class School : public aitest::PlayerFixture {
public:
    // The user is slot 0 of the first side, so User() and Home(0) are the same man.
    tPlayer& User() { return *teams[0].m_aNowPlaying[0]; }
    tPlayer& Home(int slot) { return *teams[0].m_aNowPlaying[slot]; }

protected:
    void SetUp() override
    {
        // The numbering below walks the teams, so the base fixture has to be set up first.
        PlayerFixture::SetUp();
        tTutorial::ClearCompleted();
        gLastUnfinishedLessonPicked = eTUTORIAL_NONE;
        // Every player a number of his own, so that events name one of them.
        int number = 10;
        // The count runs on from one side to the other, so a number names one man even without his
        // team. Empty slots use none up.
        for (int side = 0; side < 2; ++side)
            for (tPlayer* p : teams[side].m_aNowPlaying)
                if (p != nullptr)
                    p->nRosterNumber = number++;
    }
    void TearDown() override
    {
        tTutorial::ClearCompleted();
        PlayerFixture::TearDown();
    }

    // Runs `body` with a hockey school on lesson `lesson`, in play.
    void InLesson(int lesson, const std::function<void(tTutorial&)>& body)
    {
        // The first function makes the game and the second runs while it is the current one, which
        // is why the cast of pTheGame below holds.
        InGame([] { return new tTutorial; },
               [&] {
                   tTutorial& school = *static_cast<tTutorial*>(pTheGame);
                   // The lesson is set directly and not picked by an event, so nothing is
                   // positioned and no overlay comes up; a test that needs a position or a puck
                   // owner sets it itself.
                   school.eTutorialType = lesson;
                   // The passing lesson starts by waiting for slot 1.
                   school.m_pPassReceiver = teams[0].m_aNowPlaying[1];
                   tGame::eGeneralPlayState = GPS_NORMAL;
                   // Events and frames are judged in this sub-state; a verdict leaves it, and what
                   // comes later no longer counts.
                   tGame::ePlaySubState = PSS_GAME_PLAY;
                   body(school);
               });
    }

    // Builds an event by hand and leaves the bus out, so a test decides exactly what the judge
    // sees and in which order. Without a player both player words are -1 and the team is 0.
    static tEvent Event(tEventType type, int subType = 0, const tPlayer* who = nullptr)
    {
        tEvent e;
        e.m_type = type;
        e.SubType = subType;
        // Here the player is named by his packed person word; PassReleased replaces it, because
        // that event carries the bare roster number.
        e.Players[0] = who != nullptr ? PersonWord(*who) : -1;
        e.Players[1] = -1;
        e.Team = who != nullptr ? who->nTeamType : 0;
        return e;
    }
    // As the passer's release names him: his roster number and side.
    static tEvent PassReleased(const tPlayer& passer)
    {
        tEvent e = Event(ET_PASSRELEASED);
        e.Players[0] = passer.nRosterNumber;
        e.Team = passer.nTeamType;
        return e;
    }
};

// What a step did to the lesson: passed it, failed it, or left it running.
enum eVerdict { NONE, PASS, FAIL };

const char* Name(eVerdict v)
{
    return v == PASS ? "pass" : v == FAIL ? "fail" : "nothing";
}

// Reads the verdict from the play sub-state. Anything but the two final states counts as none, so
// a lesson that is still waiting looks the same as one in play.
eVerdict VerdictOf(tPlaySubState s)
{
    return s == PSS_TUTORIAL_COMPLETED ? PASS : s == PSS_TUTORIAL_FAILED ? FAIL : NONE;
}

// Every lesson's events, one case a line: what happens, in order, and how
// the lesson ends.
TEST_F(School, EachLessonIsPassedByItsMoveAndFailedByWhatItForbids)
{
    using Steps = std::function<void(School&, tTutorial&)>;
    // The event is taken by value so that a temporary can be passed; the copy lives for the whole
    // call to the handler, which wants a pointer.
    auto send = [](tTutorial& s, tEvent e) { s.GameEventHandler(&e); };
    struct Case {
        const char* what;
        int lesson;
        Steps steps;
        eVerdict verdict;
    };
    // Lessons 13 and 14, the two blocks, are left to tests of their own because they depend on the
    // puck's clocks. In the passing lesson the receivers are slots 1, 2 and 0 in turn: a pass to
    // slot 2 while slot 1 is awaited neither counts nor fails, so three of them leave the lesson
    // open. In the fake shot pass the user's move must come first, since it turns the release and
    // the reception from a fail into a pass.
    const Case cases[] = {
        {"skating: a shot", 0, [&](School&, tTutorial& s) { send(s, Event(ET_SHOT, SHOT_WRIST)); }, FAIL},
        {"skating: a pass", 0, [&](School& f, tTutorial& s) { send(s, PassReleased(f.User())); }, FAIL},
        {"skating: the puck let go is nothing", 0,
         [&](School&, tTutorial& s) { send(s, Event(ET_PUCK_RELEASED, RT_DUMP)); }, NONE},
        {"passing: three passes in order", 1,
         [&](School& f, tTutorial& s) {
             send(s, Event(ET_PASSCOMPLETED, 0, &f.Home(1)));
             send(s, Event(ET_PASSCOMPLETED, 0, &f.Home(2)));
             send(s, Event(ET_PASSCOMPLETED, 0, &f.Home(0)));
         },
         PASS},
        {"passing: three passes to the wrong man", 1,
         [&](School& f, tTutorial& s) {
             for (int k = 0; k < 3; ++k)
                 send(s, Event(ET_PASSCOMPLETED, 0, &f.Home(2)));
         },
         NONE},
        {"passing: a pass released is nothing", 1,
         [&](School&, tTutorial& s) { send(s, Event(ET_PUCK_RELEASED, RT_PASS)); }, NONE},
        {"passing: a shot released", 1, [&](School&, tTutorial& s) { send(s, Event(ET_PUCK_RELEASED, RT_WRISTSHOT)); },
         FAIL},
        {"wrist shot: a wrist shot", 2, [&](School&, tTutorial& s) { send(s, Event(ET_SHOT, SHOT_WRIST)); }, PASS},
        {"wrist shot: a backhand", 2, [&](School&, tTutorial& s) { send(s, Event(ET_SHOT, SHOT_BACKHAND)); }, PASS},
        {"wrist shot: a slap shot", 2, [&](School&, tTutorial& s) { send(s, Event(ET_SHOT, SHOT_SLAP)); }, FAIL},
        {"wrist shot: the wrist shot's release", 2,
         [&](School&, tTutorial& s) { send(s, Event(ET_PUCK_RELEASED, RT_WRISTSHOT)); }, NONE},
        {"wrist shot: a pass", 2, [&](School&, tTutorial& s) { send(s, Event(ET_PUCK_RELEASED, RT_PASS)); }, FAIL},
        {"slap shot: a slap shot", 3, [&](School&, tTutorial& s) { send(s, Event(ET_SHOT, SHOT_SLAP)); }, PASS},
        {"slap shot: a wrist shot", 3, [&](School&, tTutorial& s) { send(s, Event(ET_SHOT, SHOT_WRIST)); }, FAIL},
        {"slap shot: a dump", 3, [&](School&, tTutorial& s) { send(s, Event(ET_PUCK_RELEASED, RT_DUMP)); }, FAIL},
        {"deke: past him", 4, [&](School&, tTutorial& s) { send(s, Event(ET_DEKE_SUCCEEDED)); }, PASS},
        {"deke: he stumbles", 4, [&](School&, tTutorial& s) { send(s, Event(ET_DEKE_CAUSED_STUMBLE)); }, PASS},
        {"deke: the puck let go", 4, [&](School&, tTutorial& s) { send(s, Event(ET_PUCK_RELEASED, RT_PASS)); }, FAIL},
        {"guard puck: guarded", 5, [&](School&, tTutorial& s) { send(s, Event(ET_GUARD_PUCK_SUCCEEDED)); }, PASS},
        {"guard puck: the puck let go", 5, [&](School&, tTutorial& s) { send(s, Event(ET_PUCK_RELEASED)); }, FAIL},
        {"select player: a switch, then the frame", 6,
         [&](School& f, tTutorial& s) {
             send(s, Event(ET_SWITCH_PLAYERS, 0, &f.Home(1)));
             s.PSS_GamePlay();
         },
         PASS},
        {"select player: the frame alone", 6, [&](School&, tTutorial& s) { s.PSS_GamePlay(); }, NONE},
        {"select player: the puck let go", 6, [&](School&, tTutorial& s) { send(s, Event(ET_PUCK_RELEASED)); }, FAIL},
        {"body check: a hit", 7, [&](School&, tTutorial& s) { send(s, Event(ET_HIT_SUCCEEDED)); }, PASS},
        {"body check: a hit while deking", 7,
         [&](School& f, tTutorial& s) {
             f.User().m_eCurrentAction = A_DEKE;
             send(s, Event(ET_HIT_SUCCEEDED));
         },
         NONE},
        {"body check: a shot is nothing", 7, [&](School&, tTutorial& s) { send(s, Event(ET_SHOT, SHOT_SLAP)); }, NONE},
        {"stick check: the poke", 8, [&](School&, tTutorial& s) { send(s, Event(ET_STICK_CHECK_SUCCEEDED)); }, PASS},
        {"stick check: a body check", 8, [&](School&, tTutorial& s) { send(s, Event(ET_HIT_SUCCEEDED)); }, FAIL},
        {"one-timer: one-timed", 9, [&](School&, tTutorial& s) { send(s, Event(ET_SHOT, SHOT_ONETIMER)); }, PASS},
        {"one-timer: one-timed in close", 9,
         [&](School&, tTutorial& s) { send(s, Event(ET_SHOT, SHOT_ONETIMER_INCLOSE)); }, PASS},
        {"one-timer: the pass and the one-timer released", 9,
         [&](School&, tTutorial& s) {
             send(s, Event(ET_PUCK_RELEASED, RT_PASS));
             send(s, Event(ET_PUCK_RELEASED, RT_ONETIMER));
         },
         NONE},
        {"one-timer: a wrist shot released", 9,
         [&](School&, tTutorial& s) { send(s, Event(ET_PUCK_RELEASED, RT_WRISTSHOT)); }, FAIL},
        {"one-timer: the pass failed", 9, [&](School&, tTutorial& s) { send(s, Event(ET_PASSFAILED)); }, FAIL},
        {"one-timer: a wrist shot", 9, [&](School&, tTutorial& s) { send(s, Event(ET_SHOT, SHOT_WRIST)); }, FAIL},
        {"fake shot: faked", 10, [&](School&, tTutorial& s) { send(s, Event(ET_FAKESHOT)); }, PASS},
        {"fake shot: shot", 10, [&](School&, tTutorial& s) { send(s, Event(ET_SHOT, SHOT_WRIST)); }, FAIL},
        {"fake shot: passed", 10, [&](School& f, tTutorial& s) { send(s, PassReleased(f.User())); }, FAIL},
        {"fake shot: let go", 10, [&](School&, tTutorial& s) { send(s, Event(ET_PUCK_RELEASED, RT_PASS)); }, FAIL},
        {"fake shot pass: the move, its pass, received by slot 1", 11,
         [&](School& f, tTutorial& s) {
             send(s, Event(ET_FAKESHOTPASS, 0, &f.User()));
             send(s, PassReleased(f.User()));
             send(s, Event(ET_PASSCOMPLETED, 0, &f.Home(1)));
         },
         PASS},
        {"fake shot pass: a plain pass received", 11,
         [&](School& f, tTutorial& s) { send(s, Event(ET_PASSCOMPLETED, 0, &f.Home(1))); }, FAIL},
        {"fake shot pass: a plain pass released", 11, [&](School& f, tTutorial& s) { send(s, PassReleased(f.User())); },
         FAIL},
        {"fake shot pass: the move by somebody else", 11,
         [&](School& f, tTutorial& s) {
             send(s, Event(ET_FAKESHOTPASS, 0, &f.Home(1)));
             send(s, Event(ET_PASSCOMPLETED, 0, &f.Home(1)));
         },
         FAIL},
        {"fake shot pass: a shot", 11, [&](School&, tTutorial& s) { send(s, Event(ET_SHOT, SHOT_WRIST)); }, FAIL},
        {"fake shot pass: the pass failed", 11, [&](School&, tTutorial& s) { send(s, Event(ET_PASSFAILED)); }, FAIL},
        {"boards dump: along the boards", 12, [&](School&, tTutorial& s) { send(s, Event(ET_PUCK_DUMPED_ALONG_BOARDS)); },
         PASS},
        {"small dump: small", 15, [&](School&, tTutorial& s) { send(s, Event(ET_PUCK_DUMPED, 0)); }, PASS},
        {"small dump: big", 15, [&](School&, tTutorial& s) { send(s, Event(ET_PUCK_DUMPED, 1)); }, FAIL},
        {"big dump: big", 16, [&](School&, tTutorial& s) { send(s, Event(ET_PUCK_DUMPED, 1)); }, PASS},
        {"big dump: small", 16, [&](School&, tTutorial& s) { send(s, Event(ET_PUCK_DUMPED, 0)); }, FAIL},
        {"no such lesson: a shot", 17, [&](School&, tTutorial& s) { send(s, Event(ET_SHOT, SHOT_WRIST)); }, NONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InLesson(c.lesson, [&](tTutorial& school) {
            c.steps(*this, school);
            const eVerdict got = VerdictOf(tGame::ePlaySubState);
            EXPECT_EQ(got, c.verdict) << Name(got) << " instead of " << Name(c.verdict);
            // Lesson 17 lies past the last flag, so the range is checked first and
            // TutorialComplete is not asked about it.
            const bool done = c.lesson < eTUTORIAL_NUM_TUTORIALS && tTutorial::TutorialComplete(unsigned(c.lesson));
            EXPECT_EQ(done, c.verdict == PASS);
            if (c.verdict == PASS) {
                // A pass moves the index on at once, before the success time has run: passing
                // lesson 2 already leaves 3 here. Code that wants the lesson just played has to
                // look one back.
                EXPECT_EQ(school.eTutorialType, tTutorial::NextLesson(c.lesson));
                // The sub-state clock now times how long the result stands; a pass and a fail give
                // it different lengths.
                EXPECT_FLOAT_EQ(tGame::pSubStateClock->end, TUTORIAL_SUCCESS_TIME);
            } else {
                // After a fail, or with no verdict, the index stays, so the same lesson can be
                // played again.
                EXPECT_EQ(school.eTutorialType, c.lesson);
            }
            if (c.verdict == FAIL) {
                EXPECT_FLOAT_EQ(tGame::pSubStateClock->end, TUTORIAL_FAIL_TIME);
            }
        });
        // The flags outlive the school, so a pass left standing would make the `done` check wrong
        // for a later case of the same lesson.
        tTutorial::ClearCompleted();
        // The case of the hit while deking changes the fixture's own player, who is shared by the
        // cases that follow.
        User().m_eCurrentAction = A_NONE;
    }
}

// The blocks count only on the user, down in his block while the pass or
// shot is fresh and loose.
TEST_F(School, ABlockCountsOnlyWhileThePuckIsFreshFromTheStick)
{
    // One puck contact: who is hit, what he is doing at that moment, and how long ago the puck
    // left the stick.
    struct Case {
        const char* what;
        int lesson;
        eAction action;
        float age;  // seconds on the puck's pass or shot clock
        bool userHit;
        eVerdict verdict;
    };
    // The ages only bracket the limits. A pass still counts at 0.5 s and no longer at 1.2 s; a
    // shot counts at 0.3 s and no longer at 0.6 s, so the shot's window is the shorter one. Each
    // lesson also wants its own block: the pass block does not stop a shot.
    const Case cases[] = {
        {"pass blocked fresh", eTUTORIAL_BLOCKPASS, A_BLOCKPASS, 0.5f, true, PASS},
        {"pass blocked late", eTUTORIAL_BLOCKPASS, A_BLOCKPASS, 1.2f, true, NONE},
        {"pass hits him standing", eTUTORIAL_BLOCKPASS, A_NONE, 0.5f, true, NONE},
        {"pass hits somebody else", eTUTORIAL_BLOCKPASS, A_BLOCKPASS, 0.5f, false, NONE},
        {"shot blocked fresh", eTUTORIAL_BLOCKSHOT, A_BLOCKSHOT, 0.3f, true, PASS},
        {"shot blocked late", eTUTORIAL_BLOCKSHOT, A_BLOCKSHOT, 0.6f, true, NONE},
        {"shot hits him in the pass block", eTUTORIAL_BLOCKSHOT, A_BLOCKPASS, 0.3f, true, NONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InLesson(c.lesson, [&](tTutorial& school) {
            tPlayer& shooter = *teams[1].m_aNowPlaying[0];
            // The puck is loose and was last held by the other side, as it is between the stick
            // and the block.
            puck->pOwner = nullptr;
            puck->m_pPrevOwner = &shooter;
            // Each lesson reads its own clock, so the age has to be put on the one that belongs to
            // it.
            tClock* clock = c.lesson == eTUTORIAL_BLOCKPASS ? puck->m_pPassClock : puck->m_pShotClock;
            // Ten seconds is longer than any age in the table, so the clock is still running when
            // the puck arrives.
            RestartClock(clock, 10.0f);
            RunClocks(c.age);
            User().m_eCurrentAction = c.action;
            // The contact names the man who was hit. Home(1) stands for a teammate, whose contact
            // must not count even while the user is down in his block.
            tEvent e = Event(ET_PUCKHITPLAYER, 0, c.userHit ? &User() : &Home(1));
            school.GameEventHandler(&e);
            EXPECT_EQ(VerdictOf(tGame::ePlaySubState), c.verdict);
            // The puck belongs to the fixture and outlives this school, so its previous owner and
            // the clock are put back for the next case.
            puck->m_pPrevOwner = nullptr;
            clock->Stop();
        });
        User().m_eCurrentAction = A_NONE;
        tTutorial::ClearCompleted();
    }
}

TEST_F(School, TheSkatingLessonWantsTurboAtTopSpeed)
{
    struct Case {
        const char* what;
        bool turbo;
        float share;  // of top speed
        eVerdict verdict;
    };
    // Both conditions must hold in the same frame. A share of 0.999 is 7.992 against a top speed
    // of 8 and still passes, so the judge allows a small margin below the top; 4 of 8 does not.
    const Case cases[] = {
        {"turbo at top speed", true, 1.0f, PASS},
        {"turbo just under top speed", true, 0.999f, PASS},
        {"turbo at half speed", true, 0.5f, NONE},
        {"top speed without turbo", false, 1.0f, NONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InLesson(eTUTORIAL_SKATING, [&](tTutorial& school) {
            User().m_fMaxSpeed = 8.0f;
            User().m_bTurbo = c.turbo ? 1 : 0;
            // The whole velocity lies along one axis, so its length is exactly the share times the
            // top speed.
            User().SetVelocity(bVector3(0.0f, 8.0f * c.share, 0.0f));
            // No event is sent: this lesson is won by what the frame finds in the player.
            school.PSS_GamePlay();
            EXPECT_EQ(VerdictOf(tGame::ePlaySubState), c.verdict);
        });
        User().m_bTurbo = 0;
        tTutorial::ClearCompleted();
    }
}

TEST_F(School, ThePassingLessonsArrowGoesToEachReceiverInTurn)
{
    InLesson(eTUTORIAL_PASSING, [&](tTutorial& school) {
        // With a loose puck and no pass on its way the frame below would fail the lesson, so the
        // user holds it.
        puck->pOwner = &User();
        User().Teleport(bVector3(6.0f, 7.0f, 0.0f));
        // The arrow starts away from the user and at a height of its own, so the check can tell
        // which coordinates the frame changes.
        school.m_pArrow->Teleport(bVector3(0.0f, 0.0f, 2.5f));
        const tPlayer* order[] = {&Home(1), &Home(2), &Home(0)};
        // Two of the three passes. With k = 0 the pass goes to slot 1, the count becomes 1 and the
        // arrow turns to slot 2; with k = 1 it goes to slot 2, the count becomes 2 and the arrow
        // turns to slot 0, the user.
        for (int k = 0; k < 2; ++k) {
            EXPECT_EQ(school.m_pPassReceiver, order[k]);
            tEvent e = Event(ET_PASSCOMPLETED, 0, order[k]);
            school.GameEventHandler(&e);
            EXPECT_EQ(school.m_nNumPassesCompleted, k + 1);
            EXPECT_EQ(school.m_pArrow->pPlayer, order[k + 1]);
        }
        // The frame keeps the arrow over the next receiver at its height.
        school.PSS_GamePlay();
        // x and y now come from the user's spot, while z is still the arrow's own 2.5.
        const bVector4& at = school.m_pArrow->Current().v4Position;
        EXPECT_FLOAT_EQ(at.x, 6.0f);
        EXPECT_FLOAT_EQ(at.y, 7.0f);
        EXPECT_FLOAT_EQ(at.z, 2.5f);
        EXPECT_EQ(tGame::ePlaySubState, PSS_GAME_PLAY);
        // The third pass completes the lesson, and only now does the sub-state change.
        tEvent e = Event(ET_PASSCOMPLETED, 0, order[2]);
        school.GameEventHandler(&e);
        EXPECT_EQ(tGame::ePlaySubState, PSS_TUTORIAL_COMPLETED);
        puck->pOwner = nullptr;
    });
}

TEST_F(School, ALoosePuckFailsThePassingAndDumpLessonsOnTheFrame)
{
    // One state of the puck as a frame finds it: carried or loose, whether the user's side is in
    // control, and how long a pass has been under way.
    struct Case {
        const char* what;
        int lesson;
        bool owned;
        bool sideInControl;
        float passAge;  // < 0: no pass on its way
        eVerdict verdict;
    };
    // A carried puck is fine in all of these lessons. A loose one fails the dump lessons at once;
    // in the passing lesson it is excused while the side is in control and the pass clock has run
    // less than about three seconds, so 1.0 is fine and 3.1 is not.
    const Case cases[] = {
        {"passing: carried", eTUTORIAL_PASSING, true, true, -1.0f, NONE},
        {"passing: a pass on its way", eTUTORIAL_PASSING, false, true, 1.0f, NONE},
        {"passing: a pass three seconds out", eTUTORIAL_PASSING, false, true, 3.1f, FAIL},
        {"passing: loose, nobody in control", eTUTORIAL_PASSING, false, false, 1.0f, FAIL},
        {"boards dump: carried", eTUTORIAL_DUMPPUCKALONGBOARDS, true, true, -1.0f, NONE},
        {"boards dump: loose", eTUTORIAL_DUMPPUCKALONGBOARDS, false, true, -1.0f, FAIL},
        {"small dump: loose", eTUTORIAL_SMALLDUMPPUCK, false, true, -1.0f, FAIL},
        {"big dump: loose", eTUTORIAL_BIGDUMPPUCK, false, true, -1.0f, FAIL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InLesson(c.lesson, [&](tTutorial& school) {
            puck->pOwner = c.owned ? &User() : nullptr;
            puck->m_pTeamInControl = c.sideInControl ? &teams[0] : nullptr;
            puck->m_pPassClock->Stop();
            // Stopping the clock is not enough: its counter could still hold the age from the case
            // before, so it is set to zero as well.
            puck->m_pPassClock->counter = 0.0f;
            // A negative age leaves the clock stopped, which stands for no pass at all; an age of
            // zero or more starts it and lets it run that long.
            if (c.passAge >= 0.0f) {
                RestartClock(puck->m_pPassClock, 10.0f);
                RunClocks(c.passAge);
            }
            school.PSS_GamePlay();
            EXPECT_EQ(VerdictOf(tGame::ePlaySubState), c.verdict);
            // The puck is shared by the cases, so its owner, the side in control and the clock are
            // cleared again.
            puck->pOwner = nullptr;
            puck->m_pTeamInControl = nullptr;
            puck->m_pPassClock->Stop();
        });
        tTutorial::ClearCompleted();
    }
}

// Lessons 13 and 14 play the computer's pass and shot on the sub-state
// clock; without the puck on the computer's stick the lesson is over.
TEST_F(School, TheComputersPassAndShotComeOnTheirClock)
{
    for (int lesson : {int(eTUTORIAL_BLOCKPASS), int(eTUTORIAL_BLOCKSHOT)}) {
        SCOPED_TRACE(lesson);
        InLesson(lesson, [&](tTutorial& school) {
            tPlayer& carrier = *teams[1].m_aNowPlaying[0];
            // The sub-state clock counts down to the computer's move; starting it here gives the
            // test a known two seconds.
            RestartClock(tGame::pSubStateClock, 2.0f);
            puck->pOwner = &carrier;
            // Possession is held on both sides, the puck's owner and the player's puck, so the
            // test sets the two together and later clears them together.
            carrier.pMyPuck = puck;
            school.PSS_GamePlay();
            EXPECT_EQ(tGame::ePlaySubState, PSS_GAME_PLAY) << "before its clock";
            // Just past the two seconds, so that rounding in the clock cannot leave it short of
            // its end.
            RunClocks(2.05f);
            school.PSS_GamePlay();
            EXPECT_EQ(tGame::ePlaySubState, PSS_GAME_PLAY);
            EXPECT_TRUE(ClockRunning(tGame::pSubStateClock));
            // The clock is started again at the same length, so a computer that still has the puck
            // would make its move a second time.
            EXPECT_FLOAT_EQ(tGame::pSubStateClock->end, 2.0f) << "the clock starts again";
            // Only the shot lesson leaves an action that can be checked on the carrier at this
            // point.
            if (lesson == eTUTORIAL_BLOCKSHOT) {
                EXPECT_EQ(carrier.m_eCurrentAction, A_SLAPSHOT);
            }
            // The next time round the puck has gone.
            puck->pOwner = nullptr;
            carrier.pMyPuck = nullptr;
            carrier.m_eCurrentAction = A_NONE;
            // The restarted clock has to run out once more, because possession is looked at when
            // the clock ends and not before.
            RunClocks(2.05f);
            school.PSS_GamePlay();
            // With the puck gone there is nothing left to block, so the lesson ends as failed.
            EXPECT_EQ(tGame::ePlaySubState, PSS_TUTORIAL_FAILED);
        });
    }
}

TEST_F(School, TheLessonClockFailsALessonAfterFifteenSeconds)
{
    InLesson(eTUTORIAL_WRISTSHOT, [&](tTutorial& school) {
        // The state in which the instructions are on screen; hiding them is what leads on to play.
        tGame::ePlaySubState = PSS_TUTORIAL_START;
        tEvent hide = Event(ET_TUTORIAL_OVERLAY_HIDE);
        school.GameEventHandler(&hide);
        // One cycle is spent waiting, so the frame in which the overlay goes is not yet judged.
        EXPECT_EQ(tGame::ePlaySubState, PSS_TUTORIAL_WAIT_CYCLE);
        school.MonitorGameFlow();
        EXPECT_EQ(tGame::ePlaySubState, PSS_GAME_PLAY) << "one frame later";
        // Half a second short of the limit; together with the 0.6 s below it makes 0.1 s more than
        // the lesson time, so the fail is bracketed from both sides.
        RunClocks(TUTORIAL_LESSON_TIME - 0.5f);
        // The lesson time is watched here and not in the event handler, so running the clocks
        // alone decides nothing.
        school.MonitorGameFlow();
        EXPECT_EQ(tGame::ePlaySubState, PSS_GAME_PLAY);
        RunClocks(0.6f);
        school.MonitorGameFlow();
        EXPECT_EQ(tGame::ePlaySubState, PSS_TUTORIAL_FAILED);
        EXPECT_FALSE(tTutorial::TutorialComplete(eTUTORIAL_WRISTSHOT));
        // A pass after the fail comes too late.
        tEvent shot = Event(ET_SHOT, SHOT_WRIST);
        // This shot would have passed the lesson in play; once the sub-state has left play the
        // handler must not turn a fail into a pass.
        school.GameEventHandler(&shot);
        EXPECT_EQ(tGame::ePlaySubState, PSS_TUTORIAL_FAILED);
    });
}

// A pass and a fail in one frame: the first delivered decides.
TEST_F(School, OfAPassAndAFailInOneFrameTheFirstDecides)
{
    const struct {
        bool passFirst;
        tPlaySubState after;
    } cases[] = {{true, PSS_TUTORIAL_COMPLETED}, {false, PSS_TUTORIAL_FAILED}};
    for (const auto& c : cases) {
        InLesson(eTUTORIAL_WRISTSHOT, [&](tTutorial& school) {
            tEvent pass = Event(ET_SHOT, SHOT_WRIST);
            // The release of a slap shot is forbidden in the wrist shot lesson, so this event
            // alone would fail it.
            tEvent fail = Event(ET_PUCK_RELEASED, RT_SLAPSHOT);
            school.GameEventHandler(c.passFirst ? &pass : &fail);
            // The second event finds the sub-state already changed and must have no effect.
            school.GameEventHandler(c.passFirst ? &fail : &pass);
            EXPECT_EQ(tGame::ePlaySubState, c.after);
            EXPECT_EQ(tTutorial::TutorialComplete(eTUTORIAL_WRISTSHOT), c.passFirst);
            // The clock's length shows that the second event did not restart it either: it is
            // still the one the first verdict set.
            EXPECT_FLOAT_EQ(tGame::pSubStateClock->end, c.passFirst ? TUTORIAL_SUCCESS_TIME : TUTORIAL_FAIL_TIME);
        });
        tTutorial::ClearCompleted();
    }
}

TEST_F(School, APassedLessonStandsOneAndAHalfSecondsThenWaitsForItsMovie)
{
    InLesson(eTUTORIAL_SLAPSHOT, [&](tTutorial& school) {
        // Stands for the lesson last picked in the menu. The first frame after the pass has to
        // clear it, or the menu would offer a finished lesson again.
        gLastUnfinishedLessonPicked = eTUTORIAL_SLAPSHOT;
        tEvent shot = Event(ET_SHOT, SHOT_SLAP);
        school.GameEventHandler(&shot);
        ASSERT_EQ(tGame::ePlaySubState, PSS_TUTORIAL_COMPLETED);
        school.MonitorGameFlow();
        EXPECT_EQ(gLastUnfinishedLessonPicked, eTUTORIAL_NONE) << "the menu goes on to the next lesson";
        RunClocks(1.4f);
        // 1.4 s is inside the time a pass stands; the 0.2 s below bring it to 1.6, just past the
        // one and a half.
        school.MonitorGameFlow();
        EXPECT_EQ(tGame::ePlaySubState, PSS_TUTORIAL_COMPLETED);
        RunClocks(0.2f);
        // Empties the bus before the frame under test, so the overlay counted below can only have
        // been posted by that frame.
        Deliver();
        school.MonitorGameFlow();
        EXPECT_EQ(tGame::ePlaySubState, PSS_TUTORIAL_END);
        EXPECT_EQ(Count(Deliver(), ET_TUTORIAL_SUCCESS_OVERLAY), 1);
    });
}

TEST_F(School, AFrameLongerThanATenthOfASecondCountsAsASixtieth)
{
    // What is passed in and the step the game should use. The limit itself still counts: 0.1 is
    // kept, 0.11 becomes 1/60, and so does a stall of 2 s.
    const struct {
        float elapsed, step;
    } cases[] = {{0.05f, 0.05f}, {0.1f, 0.1f}, {0.11f, 1.0f / 60.0f}, {2.0f, 1.0f / 60.0f}};
    InLesson(eTUTORIAL_SKATING, [&](tTutorial& school) {
        // Between lessons: nobody moves, only the clocks and pads are seen to.
        tGame::ePlaySubState = PSS_TUTORIAL_END;
        for (const auto& c : cases) {
            school.MainLoopTask(nullptr, c.elapsed, c.elapsed);
            EXPECT_FLOAT_EQ(gfElapsedTime, c.step) << c.elapsed;
            // The real time keeps the full length; only the step that drives the game is cut.
            EXPECT_FLOAT_EQ(gfRealTime, c.elapsed);
        }
    });
}

TEST_F(School, TheFinalLessonIsTheOnlyOneStillToDo)
{
    // With every flag clear there are sixteen other lessons to do, so this one is not the last.
    EXPECT_FALSE(tTutorial::IsFinalLesson(eTUTORIAL_DEKE));
    // Every flag but the deke's is set by hand, which leaves exactly one lesson open.
    for (int k = 0; k < eTUTORIAL_NUM_TUTORIALS; ++k)
        if (k != eTUTORIAL_DEKE)
            tTutorial::mTutorialCompleted[k] = 1;
    EXPECT_TRUE(tTutorial::IsFinalLesson(eTUTORIAL_DEKE));
    // Being the final lesson needs two things: all others are done, and this one is not.
    EXPECT_FALSE(tTutorial::IsFinalLesson(eTUTORIAL_SKATING)) << "a lesson done already";
    EXPECT_FALSE(tTutorial::AllTutorialsComplete());
    EXPECT_EQ(tTutorial::GetFirstUncompleteTutorial(), unsigned(eTUTORIAL_DEKE));
    tTutorial::mTutorialCompleted[eTUTORIAL_DEKE] = 1;
    EXPECT_FALSE(tTutorial::IsFinalLesson(eTUTORIAL_DEKE));
    EXPECT_TRUE(tTutorial::AllTutorialsComplete());
    // With nothing left to do the result is -1 made unsigned, the largest value and no lesson, so
    // a caller has to test for it before using it as an index.
    EXPECT_EQ(tTutorial::GetFirstUncompleteTutorial(), unsigned(-1));
}

// After a pass the index already names the next lesson: the movie and the
// tip look one back, and after the last lesson the first comes next.
TEST_F(School, TheLessonJustPassedIsOneBehindTheIndex)
{
    // The lessons form a ring of seventeen: after 16 comes 0, and one back from 0 is 16 again.
    // Plain subtraction would give -1 there.
    EXPECT_EQ(tTutorial::NextLesson(eTUTORIAL_BIGDUMPPUCK), eTUTORIAL_SKATING);
    EXPECT_EQ(tTutorial::LessonJustPassed(eTUTORIAL_SKATING), eTUTORIAL_BIGDUMPPUCK);
    EXPECT_EQ(tTutorial::LessonJustPassed(eTUTORIAL_PASSING), eTUTORIAL_SKATING);
    InLesson(eTUTORIAL_BIGDUMPPUCK, [&](tTutorial& school) {
        tEvent dump = Event(ET_PUCK_DUMPED, 1);
        school.GameEventHandler(&dump);
        EXPECT_EQ(school.eTutorialType, eTUTORIAL_SKATING);
        // The index reads 0 after the last lesson, and looking one back still finds 16.
        EXPECT_EQ(tTutorial::LessonJustPassed(school.eTutorialType), eTUTORIAL_BIGDUMPPUCK);
    });
}

// A pad whose buttons are the ones the test holds, by action.
class ButtonPad : public tGlobalPad {
public:
    // Registers as pad 0, the number the test's controller is made with.
    ButtonPad() : tGlobalPad(0) {}
    // Reported as valid and connected whatever the host machine has, so the buttons do not depend
    // on real hardware.
    int IsValid() override { return 1; }
    int IsConnected() override { return 1; }
    int AnyButtonPressed(int) override { return held.empty() ? 0 : 1; }
    // Answers by action and not by physical button, and ignores its second argument: a held action
    // reads as pressed on each call.
    int IsPressed(int action, int) override
    {
        for (int a : held)
            if (a == action)
                return 1;
        return 0;
    }
    // The actions now held down. The test fills it before the frame; the pad itself does not
    // change it.
    std::vector<int> held;
};

// A wrong button only earns a scolding: an accepted one, turbo, START or
// nothing at all earn none, and the lesson goes on either way.
TEST_F(School, AWrongButtonIsScoldedAndNothingElseHappens)
{
    // A scolding needs a wrong action held with nothing to excuse it. A pass alone earns one; the
    // same pass together with turbo, START or the accepted shot earns none.
    const struct {
        const char* what;
        std::vector<int> held;
        int scolds;
    } cases[] = {
        {"nothing held", {}, 0},
        {"the shot", {PAD_SHOT}, 0},
        {"the deke shot", {PAD_DEKE_SHOT}, 0},
        {"a pass", {PAD_PASS}, 1},
        {"a body check", {PAD_BODYCHECK}, 1},
        {"a pass with turbo", {PAD_PASS, PAD_TURBO}, 0},
        {"a pass with START", {PAD_PASS, PAD_START}, 0},
        {"a pass with the shot", {PAD_PASS, PAD_SHOT}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        tGlobalPadManager pads;
        // The manager has already made a pad for this slot, so that one is deleted before its
        // pointer is overwritten.
        delete pads.m_aPads[0];
        ButtonPad* pad = new ButtonPad;
        pads.m_aPads[0] = pad;
        pad->held = c.held;
        tController controller(0);
        InLesson(eTUTORIAL_WRISTSHOT, [&](tTutorial& school) {
            tController* const before = teams[0].m_aControllers[0];
            // The controller is a local of this loop, so it stands in the team for a single frame
            // and the old one goes back directly after.
            teams[0].m_aControllers[0] = &controller;
            school.PSS_GamePlay();
            teams[0].m_aControllers[0] = before;
            // Exactly one frame has run, so the count is that of a single look at the pad.
            EXPECT_EQ(school.m_nWrongButtonScolds, c.scolds);
            EXPECT_EQ(tGame::ePlaySubState, PSS_GAME_PLAY) << "the lesson goes on";
            EXPECT_EQ(school.eTutorialType, eTUTORIAL_WRISTSHOT);
        });
    }
}

// Setting a lesson up puts every player's helmet, gloves and stick back on,
// present on the ice or not; a water bottle is no kit of his.
TEST_F(School, SettingALessonUpPutsEveryonesKitBackOn)
{
    InLesson(eTUTORIAL_WRISTSHOT, [&](tTutorial& school) {
        // The four props that belong on a player. An entry in pProps means the piece is off him,
        // and the set-up has to take the entry away again.
        const ePropType kit[] = {ebp_Helmet, ebp_LeftGlove, ebp_RightGlove, ebp_Stick};
        // Lives on the stack, so a set-up that treated it as kit and deleted it would show up at
        // once.
        tDrawableProp bottle;
        std::vector<tPlayer*> players;
        for (int side = 0; side < 2; ++side)
            for (tPlayer* p : teams[side].m_aNowPlaying)
                if (p != nullptr) {
                    // Each piece gets an object of its own from the heap, because the set-up
                    // disposes of them one by one.
                    for (ePropType t : kit)
                        p->pProps[t] = new tDrawableProp();
                    p->pProps[ebp_WaterBottle] = &bottle;
                    players.push_back(p);
                }
        // Without players the checks below would loop over nothing and pass.
        ASSERT_FALSE(players.empty());
        school.SetInitialPositions();
        for (tPlayer* p : players) {
            for (ePropType t : kit)
                EXPECT_EQ(p->pProps[t], nullptr) << "prop " << t << " of player " << p->nRosterNumber;
            EXPECT_EQ(p->pProps[ebp_WaterBottle], &bottle);
            // The bottle is about to go out of scope while the players live on, so they must not
            // keep its address.
            p->pProps[ebp_WaterBottle] = nullptr;
        }
    });
}

// The lesson movie after a pass is the passed lesson's own, the last one
// included (the index has already wrapped round to the first).
TEST_F(School, TheMovieAfterAPassIsThePassedLessonsOwn)
{
    // The first lesson, one with neighbours on both sides, and the last, whose pass wraps the
    // index from 16 to 0.
    for (int passed : {int(eTUTORIAL_SKATING), int(eTUTORIAL_PASSING), int(eTUTORIAL_BIGDUMPPUCK)}) {
        SCOPED_TRACE(passed);
        InLesson(passed, [&](tTutorial& school) {
            // Called directly, as no event is needed to move the index on: after lesson 1 it reads
            // 2, and the path must still name lesson 1.
            school.TutorialSucceeded();
            tGame* const before = pTheGame;
            // The movie path depends on the running game, which it finds through this global.
            pTheGame = &school;
            char path[256];
            bool sound = false, loop = false;
            cFEMovie::MoviePath("hschool1.avi", path, sizeof path, &sound, &loop);
            pTheGame = before;
            // The names are indexed by lesson, so a path that followed the new index would hold
            // the next lesson's name and fail here.
            EXPECT_NE(std::strstr(path, tTutorial::sTutorialMovieNames[passed]), nullptr) << path;
            EXPECT_TRUE(sound);
            EXPECT_FALSE(loop);
        });
    }
}

// Picking and moving on set the lesson up; a lesson outside the seventeen
// is ignored, and the lesson after a pass is the next one, not the one
// after it.
TEST_F(School, TheNextLessonIsTheOneAfterThePassedOne)
{
    InLesson(eTUTORIAL_WRISTSHOT, [&](tTutorial& school) {
        // The school makes its own puck for every lesson.
        tPuck* const fixturePuck = pPuck;
        // An empty pointer also makes a set-up visible: if one ran, a puck would be there
        // afterwards.
        pPuck = nullptr;
        // One below the range, the first one past it, and one far outside.
        for (int bad : {-1, 17, 1000}) {
            tEvent select = Event(ET_TUTORIAL_SELECT, bad);
            school.GameEventHandler(&select);
            EXPECT_EQ(school.eTutorialType, eTUTORIAL_WRISTSHOT) << bad;
            EXPECT_EQ(tGame::ePlaySubState, PSS_GAME_PLAY) << bad;
            EXPECT_EQ(pPuck, nullptr);
        }
        tEvent shot = Event(ET_SHOT, SHOT_WRIST);
        school.GameEventHandler(&shot);
        // The pass has already moved the index from the wrist shot to the slap shot; hiding the
        // overlay below must not move it again.
        ASSERT_EQ(school.eTutorialType, eTUTORIAL_SLAPSHOT);
        // Goes straight to the state after the success time, so the clocks need not run here.
        tGame::ePlaySubState = PSS_TUTORIAL_END;
        tEvent hide = Event(ET_TUTORIAL_OVERLAY_HIDE);
        // What hiding does depends on the sub-state: here it sets the next lesson up and shows its
        // instructions, while in PSS_TUTORIAL_START it leads on to play.
        school.GameEventHandler(&hide);
        EXPECT_EQ(school.eTutorialType, eTUTORIAL_SLAPSHOT);
        EXPECT_EQ(tGame::ePlaySubState, PSS_TUTORIAL_START);
        // Has to stop the test, because the next line reads through the pointer.
        ASSERT_NE(pPuck, nullptr);
        EXPECT_EQ(pPuck->pOwner, &User()) << "the user starts the slap shot with the puck";
        const bVector4& at = User().Current().a.v4Position;
        EXPECT_FLOAT_EQ(at.y, 8.0f);
        EXPECT_EQ(Count(Deliver(), ET_TUTORIAL_OVERLAY_SHOW), 1) << "the instructions come up";

        tEvent select = Event(ET_TUTORIAL_SELECT, eTUTORIAL_BODYCHECK);
        // Unlike a pass, a pick goes straight to the lesson named, whichever one was running.
        school.GameEventHandler(&select);
        EXPECT_EQ(school.eTutorialType, eTUTORIAL_BODYCHECK);
        // The puck still exists in this lesson and is only hidden, so code that reads pPuck finds
        // an object.
        EXPECT_EQ(pPuck->bVisible, 0) << "the body check is played without a puck";
        // This puck was made by the school's set-up; it is deleted before the fixture's own goes
        // back, or its only pointer here would be lost.
        delete pPuck;
        pPuck = fixturePuck;
    });
}

}  // namespace
