// The crowd watching the play itself: the anticipation floor while a
// carrier closes on the net, and the heckles of a long possession.
#include "crowd_fixture.h"

#include "Global/src/ai/Team.h"
#include "Global/src/ai/aipuck.h"
#include "Global/src/ai/goalie.h"
#include "Global/src/ai/net.h"
#include "Global/src/ai/skater.h"
#include "Global/src/tutorial/Tutorial.h"

namespace {

using crowdtest::CrowdTest;

class CrowdOnIce : public CrowdTest {
protected:
    // The base comes first because the last lines already need a crowd. The play states are
    // statics shared by the whole program, so they are saved before being overwritten.
    void SetUp() override
    {
        CrowdTest::SetUp();
        events = new tEventManager;
        tasks = new tTaskManager(nTS_INGAME);
        savedState = tGame::ePlaySubState;
        savedGeneral = tGame::eGeneralPlayState;
        tGame::ePlaySubState = PSS_GAME_PLAY;
        tGame::eGeneralPlayState = GPS_NORMAL;
        for (int side = 0; side < 2; ++side) {
            teams[side].m_nTeamType = side;
            teams[side].m_nDirection = side == 0 ? 1 : -1;
            // For side 0 this is teams[1] and for side 1 it is teams[0], so each side can find its
            // opponent.
            teams[side].m_pOtherTeam = &teams[1 - side];
        }
        pHome = &teams[0];
        pAway = &teams[1];
        homeSkater = new tSkater(0, 2, 0);
        awaySkater = new tSkater(1, 2, 0);
        homeGoalie = new tGoalie(0, 0, 1);
        homeSkater->m_pTeam = &teams[0];
        awaySkater->m_pTeam = &teams[1];
        homeGoalie->m_pTeam = &teams[0];
        pPositiveNet = new tNet(1);
        pNegativeNet = new tNet(-1);
        puck = new tPuck;
        pPuck = puck;
        // Set by hand instead of through ET_READY_TO_ROCK, which would also start the intro stream
        // and lock emotions.
        crowd->m_bStarted = true;
        crowd->m_fGenericHeckleTime = 0.0f;  // no generic heckle unless a test asks
    }

    // Undoes SetUp from the play outwards: puck, nets and players, then the task and event
    // managers, and the base fixture last.
    void TearDown() override
    {
        delete puck;
        pPuck = nullptr;
        delete pPositiveNet;
        delete pNegativeNet;
        pPositiveNet = pNegativeNet = nullptr;
        delete homeSkater;
        delete awaySkater;
        delete homeGoalie;
        pHome = pAway = nullptr;
        tGame::ePlaySubState = savedState;
        tGame::eGeneralPlayState = savedGeneral;
        delete tasks;
        delete events;
        CrowdTest::TearDown();
    }

    // The puck with `owner`, `distance` metres from `net` towards the centre
    // line (a negative distance: behind the net).
    void Carry(tPlayer* owner, tNet* net, float distance)
    {
        const bVector2 at = net->GetPositionVector2();
        // The centre line is at y = 0, so the step runs against the sign of the net's y. For a net
        // at y = 50, a distance of 10 puts the puck at 40 and a distance of -2 puts it at 52,
        // behind the net.
        const float towardsCentre = at.y > 0.0f ? -1.0f : 1.0f;
        puck->Teleport(bVector3(at.x, at.y + towardsCentre * distance, 0.0f));
        // The owner is set directly, without a pickup; null makes the puck loose.
        puck->pOwner = owner;
    }

    // The offensive-zone possession clock running at that count.
    void InZoneFor(float seconds)
    {
        puck->m_pOffensiveZonePossessionClock->Reset(seconds, 1000.0f, 1.0f);
        // The clock has to be running as well as set: a stopped one stands for a puck outside the
        // zone.
        puck->m_pOffensiveZonePossessionClock->Start();
    }

    tEventManager* events = nullptr;
    tTaskManager* tasks = nullptr;
    tTeam teams[2];
    tSkater* homeSkater = nullptr;
    tSkater* awaySkater = nullptr;
    tGoalie* homeGoalie = nullptr;
    tPuck* puck = nullptr;
    tPlaySubState savedState = PSS_GAME_PLAY;
    tGeneralPlayState savedGeneral = GPS_NORMAL;
};

TEST_F(CrowdOnIce, AnticipationBuildsAsTheCarrierClosesOnTheNet)
{
    // The floor falls in a straight line to zero at 23.831 m: at 13.831 m it is 10 / 23.831, about
    // 0.42. At 2 m behind the net it is half of 21.831 / 23.831, about 0.46. The stoppage row
    // follows that one, so it also shows a raised floor dropping back.
    const struct {
        float distance;
        bool playOn;
        bool owned;
        float floor;
    } cases[] = {
        {3.831f, true, true, 20.0f / 23.831f},
        {13.831f, true, true, 10.0f / 23.831f},
        {24.0f, true, true, 0.0f},
        {-2.0f, true, true, 0.5f * 21.831f / 23.831f},  // behind the net: half
        {3.831f, false, true, 0.0f},   // a stoppage
        {3.831f, true, false, 0.0f},   // a loose puck
    };
    for (const auto& c : cases) {
        tGame::ePlaySubState = c.playOn ? PSS_GAME_PLAY : PSS_SETUP_PLAYER_INTRO;
        Carry(c.owned ? homeSkater : nullptr, homeSkater->GetTheirNet(), c.distance);
        crowd->UpdateEmotions(1.0f / 30.0f);
        EXPECT_NEAR(crowd->m_fEmotionMinimum[EMOTION_ANTICIPATION], c.floor, 1e-3f) << c.distance << " "
                                                                                    << c.playOn << c.owned;
        // The target may not lie below the floor; the small allowance is for rounding.
        EXPECT_GE(crowd->m_fEmotionTarget[EMOTION_ANTICIPATION], c.floor - 1e-6f);
    }
}

// The rows stand on both sides of each limit. Far out, 6 s in the zone is too short and 8 s is
// enough; in the home end it is 8.5 s against 9.5 s. For the away side, 2.5 s of possession is too
// short and 3.5 s is enough, and 10 m is near where 20 m is not.
TEST_F(CrowdOnIce, ALongPossessionDrawsTheFittingHeckle)
{
    tNet* homeNet = homeSkater->GetMyNet();
    const struct {
        const char* name;
        bool home;
        float distance;  // from the home side's net
        float zoneTime;
        float possession;
        bool shotClockRunning;
        const char* stream;  // "" for none
    } cases[] = {
        {"home holds it far out", true, 40.0f, 8.0f, 0.0f, false, "HeckleShoot"},
        {"home just shot", true, 40.0f, 8.0f, 0.0f, true, ""},
        {"home not long in the zone", true, 40.0f, 6.0f, 0.0f, false, ""},
        {"home in its own end", true, 10.0f, 9.5f, 0.0f, false, "HeckleClear"},
        {"home in its own end briefly", true, 10.0f, 8.5f, 0.0f, false, ""},
        {"away on the home net", false, 10.0f, 3.5f, 3.5f, false, "HeckleHit"},
        {"away just took it", false, 10.0f, 3.5f, 2.5f, false, ""},
        {"away far from the net", false, 20.0f, 9.0f, 9.0f, false, ""},
    };
    for (const auto& c : cases) {
        // Without this the tune from the previous row could be taken for this row's answer.
        crowd->m_pJukeBox->Stop();
        // The game clock counts down, so a last time far above it reads as long ago and the wait
        // between heckles is over. It also serves as a marker: if it is unchanged afterwards, no
        // heckle was recorded.
        crowd->m_fLastHeckleTime = 100000000.0f;
        Carry(c.home ? static_cast<tPlayer*>(homeSkater) : awaySkater, homeNet, c.distance);
        InZoneFor(c.zoneTime);
        puck->m_pPossessionClock->Reset(c.possession, 1000.0f, 1.0f);
        // The clock keeps its state from row to row, so it is stopped explicitly where a row does
        // not want it.
        if (c.shotClockRunning)
            puck->m_pTimeSinceLastShotClock->Start();
        else
            puck->m_pTimeSinceLastShotClock->Stop();
        crowd->Update(1.0f / 30.0f);
        const std::string streaming = Streaming();
        if (*c.stream == '\0') {
            // Only a heckle is ruled out, because another stream may rightly be playing after an
            // update.
            EXPECT_EQ(streaming.rfind("Heckle", 0), std::string::npos) << c.name << ": " << streaming;
            EXPECT_EQ(crowd->m_fLastHeckleTime, 100000000.0f) << c.name;
        } else {
            // Only the category is compared; which of its tunes was picked is left open.
            EXPECT_EQ(streaming.substr(0, streaming.find('/')), c.stream) << c.name;
            EXPECT_EQ(crowd->m_fLastHeckleTime, clock->counter) << c.name;
        }
    }
}

// The same possession is heckled at once, refused 5 s later and heckled again at 7.5 s, so the
// wait ends somewhere between the two.
TEST_F(CrowdOnIce, HecklesWaitTheirTurnAndTheGenericOneComesOnce)
{
    Carry(homeSkater, homeSkater->GetMyNet(), 40.0f);
    InZoneFor(8.0f);
    crowd->Update(1.0f / 30.0f);
    EXPECT_EQ(Streaming().rfind("HeckleShoot/", 0), 0u);
    crowd->m_pJukeBox->Stop();
    // This moves only the game clock. The zone clock stays at 8 s, so the possession still fits
    // and the wait alone decides.
    RunClock(5.0f);
    crowd->Update(1.0f / 30.0f);
    EXPECT_EQ(Streaming().rfind("Heckle", 0), std::string::npos);  // 5 s since the last
    RunClock(2.5f);
    crowd->Update(1.0f / 30.0f);
    EXPECT_EQ(Streaming().rfind("HeckleShoot/", 0), 0u);

    // Nothing else fits: the generic heckle, once, from the second period.
    crowd->m_pJukeBox->Stop();
    // One second in the zone is too short for the other heckles, which leaves only the generic
    // one.
    InZoneFor(1.0f);
    // On a clock that counts down, a time 10 s above the counter has already passed, so the heckle
    // is due and only the period holds it back.
    crowd->m_fGenericHeckleTime = clock->counter + 10.0f;
    crowd->Update(1.0f / 30.0f);
    EXPECT_EQ(Streaming().rfind("Heckle", 0), std::string::npos);  // first period
    Score(0, 0, 2);
    crowd->Update(1.0f / 30.0f);
    // The clock has not moved since the last heckle, so the generic one does not observe the wait
    // between heckles.
    EXPECT_EQ(Streaming().rfind("HeckleGeneric/", 0), 0u);
    // A value of -1 marks it as spent, which also keeps it out of the checks below.
    EXPECT_EQ(crowd->m_fGenericHeckleTime, -1.0f);

    // A goalie with the puck, or a puck out of the zone, draws nothing.
    crowd->m_pJukeBox->Stop();
    // Ends the wait, so that the silence below can only come from the goalie or the stopped clock.
    crowd->m_fLastHeckleTime = 100000000.0f;
    Carry(homeGoalie, homeSkater->GetMyNet(), 40.0f);
    InZoneFor(8.0f);
    crowd->Update(1.0f / 30.0f);
    EXPECT_EQ(Streaming().rfind("Heckle", 0), std::string::npos);
    Carry(homeSkater, homeSkater->GetMyNet(), 40.0f);
    puck->m_pOffensiveZonePossessionClock->Stop();
    crowd->Update(1.0f / 30.0f);
    EXPECT_EQ(Streaming().rfind("Heckle", 0), std::string::npos);
}

TEST_F(CrowdOnIce, InTheHockeySchoolTheCrowdIsSwitchedOff)
{
    // A lesson brings its own puck and sides; the fixture's play here.
    tPuck* const fixturePuck = pPuck;
    tGame* lesson = new tTutorial;
    // Null when the constructor left the global alone, so either behaviour is handled.
    tPuck* const lessonPuck = pPuck != fixturePuck ? pPuck : nullptr;
    pPuck = fixturePuck;
    pTheGame = lesson;

    // SetUp had set this to true; it is cleared so that the check below shows the event did not
    // start the crowd.
    crowd->m_bStarted = false;
    Send(ET_READY_TO_ROCK);
    EXPECT_FALSE(tCrowdSound::m_bCrowdOn);
    EXPECT_FALSE(crowd->m_bStarted);  // nothing else happens
    EXPECT_EQ(Streaming(), "");
    // Direct calls are tried as well as events, since the switch has to silence both.
    crowd->PlayStream(eCJ_AMBIENT, 5);
    crowd->ProcessEvent(16, 0.9f);
    Send(ET_GOAL, 0);
    crowd->Update(1.0f / 30.0f);
    EXPECT_EQ(Streaming(), "");
    EXPECT_EQ(OneShotsPlaying(EMOTION_PLEASED) + OneShotsPlaying(EMOTION_DISAPPOINTMENT), 0);

    // While the lesson is destroyed, the globals hold its own puck and no teams, so nothing done
    // through them can touch the fixture's objects, which TearDown deletes itself. They are put
    // back afterwards.
    tTeam* const home = pHome;
    tTeam* const away = pAway;
    pPuck = lessonPuck;
    pHome = pAway = nullptr;
    delete lesson;
    pTheGame = nullptr;
    pPuck = fixturePuck;
    pHome = home;
    pAway = away;
}

} // namespace
