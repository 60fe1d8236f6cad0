// What the commentator's memory says on its own: the fight comments, the
// man advantage it follows, the power play about to end, a short side
// killing time and the mid-period remark.
#include <gtest/gtest.h>

#include <vector>

#include "Global/src/ai/PenaltyBox.h"
#include "Global/src/db/DBTeams.h"
#include "Global/src/sound/BroadcastSentences.h"
#include "Global/src/sound/BroadcastSpeech.h"
#include "Global/src/sound/Sound.h"
#include "tests/Global/monitor/memory_fixture.h"

namespace {

using aitest::Heard;
using aitest::MemoryFixture;

// One remark as the bus carried it. Equality lets a test compare whole lists, so a missing, extra
// or misplaced remark fails as surely as a wrong one.
struct Comment {
    int team, subType;
    bool operator==(const Comment& o) const { return team == o.team && subType == o.subType; }
};

class MemoryComments : public MemoryFixture {
protected:
    // The comments of one type the bus delivers.
    std::vector<Comment> Comments(tEventType type)
    {
        // Delivering empties the bus, so each call returns only what was said since the last one,
        // and events of other types delivered along the way are dropped. Read two types from one
        // delivery by calling Deliver directly.
        std::vector<Comment> out;
        for (const Heard& h : Deliver())
            if (h.type == type)
                out.push_back({h.team, h.subType});
        return out;
    }
    void Health(float home, float away)
    {
        db.GetGameData()->fighterHealth[0] = home;
        db.GetGameData()->fighterHealth[1] = away;
    }
};

// Fights: the fight began `fightTime` seconds ago.
class MemoryFight : public MemoryComments {
protected:
    // The memory's clock stands at 300 and the fight's at 20, so the fight began at 280 and only
    // records from then on belong to it. Both sides get a controller because a side without one
    // counts as the computer's and earns no remark.
    void SetUp() override
    {
        MemoryComments::SetUp();
        At(300.0f);
        subStateClock.counter = 20.0f;
        teams[0].m_nNumberControllers = teams[1].m_nNumberControllers = 1;
        Health(100.0f, 100.0f);
    }
    // Records go straight into the memory at its current time, without an event, so adding them
    // cannot itself set off a remark. The test decides when the memory looks at them.
    void Moves(int side, int grabs, int low, int high, int combos)
    {
        for (int i = 0; i < grabs; ++i)
            memory.AddRecord(side, CC_GRAB);
        for (int i = 0; i < low; ++i)
            memory.AddRecord(side, CC_PUNCH_LO);
        for (int i = 0; i < high; ++i)
            memory.AddRecord(side, CC_PUNCH_HI);
        for (int i = 0; i < combos; ++i)
            memory.AddRecord(side, CC_COMBO);
    }
};

TEST_F(MemoryFight, OneKindOfPunchFromTheLoserOrAGoodMixIsRemarkedOn)
{
    // The remark needs at least five moves: five high punches from the loser give sub-type 3, four
    // give nothing. A mix gives sub-type 1 to winner and loser alike. Of eight moves, two grabs
    // and four combos pass, while one grab is too few and five combos are too many.
    struct Case {
        const char* what;
        int grabs, low, high, combos;
        bool losing, human;
        std::vector<Comment> comments;
    } cases[] = {
        {"loser throwing only high punches", 0, 0, 5, 0, true, true, {{0, 3}}},
        {"loser throwing only low punches", 0, 5, 0, 0, true, true, {{0, 3}}},
        {"loser only grabbing", 6, 0, 0, 0, true, true, {{0, 3}}},
        {"winner throwing one kind", 0, 0, 5, 0, false, true, {}},
        {"four moves are too few", 0, 0, 4, 0, true, true, {}},
        {"a computer fighter", 0, 0, 5, 0, true, false, {}},
        {"only combos", 0, 0, 0, 5, true, true, {}},
        {"a mix", 2, 1, 1, 4, false, true, {{0, 1}}},
        {"an even mix", 2, 2, 2, 2, true, true, {{0, 1}}},
        {"too few grabs in the mix", 1, 3, 0, 4, false, true, {}},
        {"too many combos in the mix", 2, 1, 0, 5, false, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        memory.Erase();
        // Each remark sets a flag that silences the later ones, so both flags are cleared for
        // every case. The records go too, since all cases share the same 300 second mark and would
        // otherwise add up.
        memory.bCommentMadeAboutSamePuch = memory.bCommentMadeAboutUsingCombo = 0;
        At(300.0f);
        teams[0].m_nNumberControllers = c.human ? 1 : 0;
        // The loser is the fighter with less health: 40 against 80 makes home the loser, 100
        // against 80 the winner.
        Health(c.losing ? 40.0f : 100.0f, 80.0f);
        Moves(0, c.grabs, c.low, c.high, c.combos);
        memory.MakeFightCommentary(0);
        EXPECT_EQ(Comments(ET_FIGHT_COLOR_COMMENTARY), c.comments);
    }
}

TEST_F(MemoryFight, OnlyTheMovesOfThisFightCount)
{
    Health(40.0f, 80.0f);
    At(270.0f);
    Moves(0, 0, 0, 3, 0);  // a fight thirty seconds ago
    At(300.0f);
    // The fight now starts at 280, after the three punches at 270. Only the four new ones count,
    // one short of the five needed.
    subStateClock.counter = 20.0f;
    Moves(0, 0, 0, 4, 0);
    memory.MakeFightCommentary(0);
    EXPECT_TRUE(Comments(ET_FIGHT_COLOR_COMMENTARY).empty());
    // A longer fight clock moves the start back to 300 - 30 = 270. The record made exactly then is
    // included, and 3 + 4 = 7 high punches bring the remark.
    subStateClock.counter = 30.0f;
    memory.MakeFightCommentary(0);
    EXPECT_EQ(Comments(ET_FIGHT_COLOR_COMMENTARY), (std::vector<Comment>{{0, 3}}));
}

TEST_F(MemoryFight, EachFightRemarkIsMadeOnceAndTheFirstEndsTheOther)
{
    // Away has to be behind on health, because throwing one kind of punch is remarked on only in
    // the loser.
    Health(100.0f, 30.0f);
    // The away fighter connects with high punches only, told event by event.
    for (int i = 0; i < 7; ++i)
        Tell(ET_PUNCH_CONNECTED, 1, 0);
    // Seven punches are more than the five needed, yet there is one remark: the flag set by the
    // first holds back the rest.
    EXPECT_EQ(Comments(ET_FIGHT_COLOR_COMMENTARY), (std::vector<Comment>{{1, 3}}));
    EXPECT_EQ(memory.bCommentMadeAboutSamePuch, 1);
    // With that said, a good mix later goes unremarked.
    Moves(0, 3, 3, 0, 4);
    // This grab makes the memory look at home's moves: four grabs, three low punches and four
    // combos. The flag was set by a remark about away, so it is shared by both sides and by both
    // kinds of remark.
    Tell(ET_GRAB_SUCCESSFUL, 0);
    EXPECT_TRUE(Comments(ET_FIGHT_COLOR_COMMENTARY).empty());
}

TEST_F(MemoryFight, AFighterWhoThrowsNothingForTenSecondsIsRemarkedOnOnce)
{
    tGame::ePlaySubState = PSS_FIGHT;
    // The limit is strict, 10.0 being quiet and 10.5 not. Any recorded move counts as activity,
    // whether home's low punches or away's grabs. Health stays level and every time is past seven
    // seconds, so the quick-advantage remark cannot mix in.
    struct Case {
        const char* what;
        float fightTime;
        int homeMoves, awayMoves;
        bool homeHuman, awayHuman;
        std::vector<Comment> comments;
    } cases[] = {
        {"ten seconds is not yet too long", 10.0f, 0, 0, true, true, {}},
        {"home first when both stand idle", 10.5f, 0, 0, true, true, {{0, 2}}},
        {"the idle away fighter", 12.0f, 2, 0, true, true, {{1, 2}}},
        {"both busy", 12.0f, 1, 1, true, true, {}},
        {"an idle computer fighter", 12.0f, 2, 0, true, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        memory.Erase();
        memory.bCommentMadeAboutNoPunches = 0;
        At(300.0f);
        subStateClock.counter = c.fightTime;
        teams[0].m_nNumberControllers = c.homeHuman;
        teams[1].m_nNumberControllers = c.awayHuman;
        Moves(0, 0, c.homeMoves, 0, 0);
        Moves(1, c.awayMoves, 0, 0, 0);
        // The second call checks that the remark is not repeated. With both fighters idle, it also
        // shows that away does not get a turn after home.
        memory.UpdateFight();
        memory.UpdateFight();
        EXPECT_EQ(Comments(ET_FIGHT_COLOR_COMMENTARY), c.comments);
    }
}

TEST_F(MemoryFight, AQuickAdvantageIsRemarkedOnInTheFirstSevenSeconds)
{
    tGame::ePlaySubState = PSS_FIGHT;
    // The trailing fighter must have less than half the leader's health: 40 is under half of 90,
    // but exactly half of 80. Only the leader has to be human, as the second case shows with a
    // computer at home. All times are under ten seconds, so the idle remark stays out although
    // nobody has thrown a punch.
    struct Case {
        const char* what;
        float fightTime, home, away;
        bool homeHuman, awayHuman;
        std::vector<Comment> comments;
    } cases[] = {
        {"home far ahead", 3.0f, 90.0f, 40.0f, true, true, {{0, 0}}},
        {"away far ahead", 6.9f, 20.0f, 50.0f, false, true, {{1, 0}}},
        {"exactly half is not far enough", 3.0f, 80.0f, 40.0f, true, true, {}},
        {"too late", 7.0f, 90.0f, 10.0f, true, true, {}},
        {"ahead but the computer's", 3.0f, 90.0f, 10.0f, false, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        memory.bCommentMadeAboutQuickAdvantage = 0;
        subStateClock.counter = c.fightTime;
        teams[0].m_nNumberControllers = c.homeHuman;
        teams[1].m_nNumberControllers = c.awayHuman;
        Health(c.home, c.away);
        memory.UpdateFight();
        memory.UpdateFight();
        EXPECT_EQ(Comments(ET_FIGHT_COLOR_COMMENTARY), c.comments);
    }
}

TEST_F(MemoryFight, NothingIsSaidOutsideAFight)
{
    tGame::ePlaySubState = PSS_GAME_PLAY;
    Health(90.0f, 10.0f);
    // At 3 seconds the health of 90 to 10 would earn the quick-advantage remark, and at 12 seconds
    // the idle one would be due. The sub-state alone keeps both quiet.
    subStateClock.counter = 3.0f;
    memory.UpdateFight();
    subStateClock.counter = 12.0f;
    memory.UpdateFight();
    EXPECT_TRUE(Comments(ET_FIGHT_COLOR_COMMENTARY).empty());
}

// The memory's frame during live play, with the commentator listening.
class MemoryFrame : public MemoryComments {
protected:
    void SetUp() override
    {
        MemoryComments::SetUp();
        // Two different name ids let a test tell from a queued sentence which side it speaks of.
        db.GetTeam(0)->nicknameID = 11;
        db.GetTeam(1)->nicknameID = 22;
        savedAnnouncer = g_pBroadcastAnnouncer;
        g_pBroadcastAnnouncer = &announcer;
        for (int side = 0; side < 2; ++side)
            teams[side].m_pPenaltyBox = new tPenaltyBox(&teams[side]);
        // The puck starts beyond the blue line at 7.37, which keeps the mid-period remark out of
        // tests that are not about it.
        PuckAt(bVector3(0.0f, 15.0f, 0.0f));
        // The clock has to run, since a power play's end is not announced while it is stopped.
        gameClock.Start();
    }
    void TearDown() override
    {
        // The boxes were made by SetUp and belong to this fixture. They are freed and their
        // pointers cleared before the base fixture comes down.
        for (tTeam& t : teams) {
            delete t.m_pPenaltyBox;
            t.m_pPenaltyBox = nullptr;
        }
        g_pBroadcastAnnouncer = savedAnnouncer;
        MemoryComments::TearDown();
    }
    // One frame at t seconds into the period with these players on the ice.
    void Frame(float t, int home, int away)
    {
        // The head counts go in before the update, which compares them with those of the frame
        // before. The first frame only takes the counts and records nothing, so a test opens with
        // a full-strength frame as its baseline.
        teams[0].m_nNumOnIcePlayers = home;
        teams[1].m_nNumOnIcePlayers = away;
        // The game clock holds the time left: 100 seconds into a 1200 second period it reads 1100.
        // In the first period the memory's time then equals t.
        gameClock.counter = kPeriod - t;
        memory.Update();
    }
    // The side's player in the box with `left` seconds still to serve.
    void Serving(int side, float left)
    {
        tPenaltyBox& box = *teams[side].m_pPenaltyBox;
        // A failed assertion leaves only this helper, not the test, but it does stop the index
        // below from becoming -1 with an empty box.
        ASSERT_TRUE(box.AddPlayerToBox(skaters[side][1], ePR_ROUGHING));
        tClock* clock = box.aActivePenalties[box.nNumActivePenalties - 1]->pPenaltyClock;
        // A penalty clock counts up to its end, unlike the game clock, so the time left is set by
        // stepping back from the end. Frame does not move this clock, and the penalty keeps the
        // same time left until a test changes it.
        clock->counter = clock->end - left;
    }

    cBroadcastSpeaker announcer;
    cBroadcastSpeaker* savedAnnouncer = nullptr;
};

TEST_F(MemoryFrame, TheMemoryClockRunsThroughPeriodsWithAMinuteBetween)
{
    // The clock runs in every sub-state; nothing else does outside live play.
    tGame::ePlaySubState = PSS_BLOW_WHISTLE;
    db.GetGameData()->period = 2;
    gameClock.counter = 1000.0f;
    memory.Update();
    // With 1200 second periods this is 60 + 2400 - 1000 = 1460: one full period, one minute's
    // break and 200 seconds of the second. The third period below gives 120 + 3600 - 900 = 2820.
    EXPECT_FLOAT_EQ(cMemory::CurrentTime, 60.0f + 2.0f * kPeriod - 1000.0f);
    db.GetGameData()->period = 3;
    gameClock.counter = 900.0f;
    memory.Update();
    EXPECT_FLOAT_EQ(cMemory::CurrentTime, 120.0f + 3.0f * kPeriod - 900.0f);
    // The count is still at its starting mark of -1, which shows that the two updates above moved
    // the clock and nothing else.
    EXPECT_EQ(memory.NumHomePlayers, -1);
    tGame::ePlaySubState = PSS_GAME_PLAY;
    memory.Update();
    EXPECT_EQ(memory.NumHomePlayers, 3);
}

TEST_F(MemoryFrame, PlayersLeavingAndComingBackAreFollowed)
{
    Frame(100.0f, 3, 3);
    EXPECT_EQ(memory.NumRecords, 0);
    EXPECT_EQ(memory.NumHomePlayers, 3);
    EXPECT_FLOAT_EQ(memory.PenaltyTime, cMemory::NO_EVENT_TIME);

    Frame(101.0f, 2, 3);
    // FactsSince takes the number of records to skip, so the arguments 0, 1 and 3 in this test
    // follow the records made so far.
    EXPECT_EQ(FactsSince(0), (std::vector<Fact>{{0, CC_PENALTY_STARTED}}));
    EXPECT_EQ(memory.DoublePenalty, 0);
    EXPECT_EQ(memory.PenaltyTeam, 0);
    EXPECT_EQ(memory.PowerplayTeam, 1);
    EXPECT_FLOAT_EQ(memory.PenaltyTime, 101.0f);

    // Both sides lose a man between two frames. That makes two records, home's first, and marks
    // the penalties as coincident.
    Frame(102.0f, 1, 2);
    EXPECT_EQ(FactsSince(1), (std::vector<Fact>{{0, CC_PENALTY_STARTED}, {1, CC_PENALTY_STARTED}}));
    EXPECT_EQ(memory.DoublePenalty, 1);
    Frame(103.0f, 2, 2);  // a side coming back leaves it as it was
    EXPECT_EQ(FactsSince(3), (std::vector<Fact>{{0, CC_PENALTY_ENDED}}));
    EXPECT_EQ(memory.DoublePenalty, 1);
    Frame(104.0f, 2, 1);  // one side alone going down ends it
    EXPECT_EQ(memory.DoublePenalty, 0);

    // The first man advantage is the one tracked.
    EXPECT_EQ(memory.PenaltyTeam, 0);
    // The penalties that began at 102 and 104 leave the time of the first one standing.
    EXPECT_FLOAT_EQ(memory.PenaltyTime, 101.0f);
}

TEST_F(MemoryFrame, APowerPlayAboutToEndIsAnnouncedForThePowerPlaySide)
{
    Frame(100.0f, 3, 3);
    // Away serves the penalty, so the sentence must name home, the side with the extra man.
    Serving(1, 2.5f);
    Frame(101.0f, 3, 2);
    ASSERT_EQ(announcer.NumPathSentences(), 1);
    const cBroadcastSentence* s = announcer.PathSentence(0);
    EXPECT_EQ(s->m_pSentenceStatic, &Powerplay_TeamEndingN);
    EXPECT_EQ(s->m_nLastActionGiver, 11);  // the home side's name
    EXPECT_FLOAT_EQ(s->m_fDelayPlay, 0.0f);
    EXPECT_EQ(s->m_nPriority, cBroadcastBase::TEAM_SENTENCE_PRIORITY);
    EXPECT_FLOAT_EQ(memory.LastTimeAnnouncedPowerplayAboutToEnd, 101.0f);

    Frame(111.0f, 3, 2);  // ten seconds is not yet long enough to say it again
    EXPECT_EQ(announcer.NumPathSentences(), 1);
    // The last announcement was at 101, so 111 is exactly ten seconds later and 111.5 is over. The
    // penalty still has 2.5 seconds left, so the interval alone decides.
    Frame(111.5f, 3, 2);
    EXPECT_EQ(announcer.NumPathSentences(), 2);
}

TEST_F(MemoryFrame, APowerPlayIsOnlyAnnouncedEndingWhenItReallyIs)
{
    // The limit is strict: 2.9 seconds left is announced, 3.0 is not. The rows after those two
    // have one second left, so that only the condition they name can keep the announcement back.
    struct Case {
        const char* what;
        float left;
        int home, away;
        bool clockOn, serving, doublePenalty;
        bool announced;
    } cases[] = {
        {"under three seconds left", 2.9f, 3, 2, true, true, false, true},
        {"three seconds left", 3.0f, 3, 2, true, true, false, false},
        {"two men short", 1.0f, 3, 1, true, true, false, false},
        {"nobody serving", 1.0f, 3, 2, true, false, false, false},
        {"the clock stopped", 1.0f, 3, 2, false, true, false, false},
        {"both sides short", 1.0f, 3, 2, true, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        announcer.ClearAllQueued();
        teams[1].m_pPenaltyBox->CancelAllPenalties();
        memory.Erase();
        Frame(100.0f, 3, 3);
        if (c.serving)
            Serving(1, c.left);
        // The clock's state carries over from case to case, so it is set both ways here.
        if (c.clockOn)
            gameClock.Start();
        else
            gameClock.Stop();
        // Both sides drop to two in one frame, which sets the coincident mark. Home's return in
        // the next frame does not clear it.
        if (c.doublePenalty)
            Frame(100.5f, 2, 2);
        Frame(101.0f, c.home, c.away);
        EXPECT_EQ(announcer.NumPathSentences(), c.announced ? 1 : 0);
    }
}

TEST_F(MemoryFrame, CoincidentPenaltiesKeepQuietUntilOneSideAloneGoesDown)
{
    Frame(100.0f, 3, 3);
    // One second left is within the limit for the whole test. What keeps the frames below quiet is
    // the coincident mark, or at 106 the two-man gap.
    Serving(1, 1.0f);
    Frame(101.0f, 2, 2);  // one off each side in the same frame
    EXPECT_EQ(memory.DoublePenalty, 1);
    Frame(102.0f, 3, 2);  // home's man back: a power play, but still coincident
    EXPECT_EQ(announcer.NumPathSentences(), 0);
    Frame(103.0f, 2, 1);  // both down again
    EXPECT_EQ(memory.DoublePenalty, 1);
    EXPECT_EQ(announcer.NumPathSentences(), 0);
    Frame(104.0f, 3, 1);
    Frame(105.0f, 3, 2);  // away's man back: a side coming back changes nothing
    EXPECT_EQ(memory.DoublePenalty, 1);
    EXPECT_EQ(announcer.NumPathSentences(), 0);
    Frame(106.0f, 3, 1);  // away alone goes down
    EXPECT_EQ(memory.DoublePenalty, 0);
    EXPECT_EQ(announcer.NumPathSentences(), 0);  // two men short
    // The mark was cleared at 106 and the gap is back to one man, so the announcement comes at
    // last.
    Frame(107.0f, 3, 2);
    EXPECT_EQ(announcer.NumPathSentences(), 1);
}

TEST_F(MemoryFrame, NoPowerPlayEndingDuringADelayedPenalty)
{
    InGame([] { return new tNormalGame; },
           [&] {
               // Frame writes to the fixture's clock, so the memory must read that one while the
               // match is up. The match's own clock is put back at the end of the body.
               tGameClock* matchClock = tGame::pGameClock;
               tGame::pGameClock = &gameClock;
               tGame::ePlaySubState = PSS_GAME_PLAY;
               static_cast<tNormalGame*>(pTheGame)->bDelayedPenalty = 1;
               Frame(100.0f, 3, 3);
               Serving(1, 1.0f);
               Frame(101.0f, 3, 2);
               EXPECT_EQ(announcer.NumPathSentences(), 0);
               static_cast<tNormalGame*>(pTheGame)->bDelayedPenalty = 0;
               // The counts and the penalty are as they were a frame ago, so the cleared flag
               // alone lets the announcement through.
               Frame(102.0f, 3, 2);
               EXPECT_EQ(announcer.NumPathSentences(), 1);
               tGame::pGameClock = matchClock;
           });
}

TEST_F(MemoryFrame, WithoutACommentatorTheAnnouncementIsStillNoted)
{
    // The update must get by with no speaker at all, and it still notes the time from which the
    // ten second gap is measured.
    g_pBroadcastAnnouncer = nullptr;
    Frame(100.0f, 3, 3);
    Serving(0, 1.0f);
    Frame(101.0f, 2, 3);
    EXPECT_FLOAT_EQ(memory.LastTimeAnnouncedPowerplayAboutToEnd, 101.0f);
}

TEST_F(MemoryFrame, AShortSideKeepingThePuckIsSaidToKillTimeOnceAMatch)
{
    Frame(100.0f, 3, 3);
    puck->pOwner = skaters[0][0];
    // The limit is strict here too: 10.0 seconds of possession is quiet, 10.5 is not. Nobody is
    // put in the box, so a sentence about a power play ending cannot add to the count.
    puck->m_pPossessionClock->counter = 10.0f;
    Frame(101.0f, 2, 3);
    EXPECT_EQ(announcer.NumPathSentences(), 0);  // ten seconds is not yet killing time

    puck->m_pPossessionClock->counter = 10.5f;
    Frame(102.0f, 2, 3);
    ASSERT_EQ(announcer.NumPathSentences(), 1);
    EXPECT_EQ(announcer.PathSentence(0)->m_pSentenceStatic, &KillingTime_TeamPenaltyKillN);
    EXPECT_EQ(announcer.PathSentence(0)->m_nLastActionGiver, 11);
    EXPECT_EQ(memory.bCommentMadeAboutKillingTimeForPenalty, 1);

    // Not again: not for this penalty, nor for the away side's next one.
    Frame(103.0f, 3, 3);
    // Away is now short and has the puck, with 10.5 seconds still on the possession clock.
    // Everything the remark asks for is there except that it has been made before.
    puck->pOwner = skaters[1][0];
    Frame(104.0f, 3, 2);
    EXPECT_EQ(announcer.NumPathSentences(), 1);
    puck->pOwner = nullptr;
}

TEST_F(MemoryFrame, TheSideWithTheMoreMenKeepingThePuckIsNotKillingTime)
{
    Frame(100.0f, 3, 3);
    puck->pOwner = skaters[1][0];
    // Thirty seconds is well past the limit, so only the side holding the puck makes the
    // difference.
    puck->m_pPossessionClock->counter = 30.0f;
    Frame(101.0f, 2, 3);
    EXPECT_EQ(announcer.NumPathSentences(), 0);
    EXPECT_EQ(memory.bCommentMadeAboutKillingTimeForPenalty, 0);
    puck->pOwner = nullptr;
}

TEST_F(MemoryFrame, TheMidPeriodRemarkComesInTheMiddleWithThePuckInTheNeutralZone)
{
    // A 1200 s period: from 0.6 of it left down to 0.4 plus the delay.
    struct Case {
        // The window lies strictly between 720 and 480 seconds left, and both ends are quiet. A
        // delay of 0.1 raises the lower end to half the period, 600 seconds, so 500 is then too
        // late. The puck must be inside the blue lines: 7.0 either way passes, 7.37 does not.
        const char* what;
        float left, puckY, delay;
        std::vector<Comment> comments;
    } cases[] = {
        {"early", 700.0f, 0.0f, 0.0f, {{0, eCOMMENT_CC_EarlyMidPeriod}}},
        {"right in the middle", 540.0f, -7.0f, 0.0f, {{0, eCOMMENT_CC_MidPeriod}}},
        {"late", 500.0f, 7.0f, 0.0f, {{0, eCOMMENT_CC_LateMidPeriod}}},
        {"too early", 720.0f, 0.0f, 0.0f, {}},
        {"too late", 480.0f, 0.0f, 0.0f, {}},
        {"too late for this period's delay", 500.0f, 0.0f, 0.1f, {}},
        {"the puck on the blue line", 600.0f, 7.37f, 0.0f, {}},
        {"the puck in a zone", 600.0f, -12.0f, 0.0f, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        memory.bCommentMadeAboutMidPeriod = 0;
        memory.MidPeriodCommentDelay = c.delay;
        PuckAt(bVector3(3.0f, c.puckY, 0.0f));
        // Frame takes time gone by, so 700 seconds left becomes 500 seconds into the period.
        Frame(kPeriod - c.left, 3, 3);
        std::vector<Comment> got;
        // The team is written as 0 whatever the event carried, so this table checks only the
        // sub-type of the remark.
        for (const Heard& h : Deliver())
            if (h.type == ET_COMMENTARY_GENERIC)
                got.push_back({0, h.subType});
        EXPECT_EQ(got, c.comments);
        EXPECT_EQ(memory.bCommentMadeAboutMidPeriod, !c.comments.empty());
    }
}

TEST_F(MemoryFrame, TheMidPeriodRemarkIsMadeOnceAPeriod)
{
    PuckAt(bVector3(0.0f, 0.0f, 0.0f));
    // All three frames fall between 720 and 480 seconds left with the puck at centre ice. The bus
    // is read only after the last, so a repeat in any of them would show in the count.
    Frame(kPeriod - 650.0f, 3, 3);
    Frame(kPeriod - 600.0f, 3, 3);
    Frame(kPeriod - 550.0f, 3, 3);
    EXPECT_EQ(Comments(ET_COMMENTARY_GENERIC).size(), 1u);
}

}  // namespace
