// The play engine over small playbooks: which play a side gets, how plays
// are scored and dropped, and who takes which role.
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "tests/Global/ai/playbook_fixture.h"

namespace {

using aitest::BookBuilder;
using aitest::ParsedBook;
using aitest::PlaybookFixture;

// Runs a live play engine over playbooks built in memory and checks which play it picks, how a
// play scores and when it is aborted. Most tests build records with a BookBuilder, parse them into
// a ParsedBook and hand that to the engine through UseBooks, then set the puck's owner and the
// condition answers before asking. The answers sit in a table that also counts how often each
// condition was asked, so a test can see what the engine skipped. The engine holds bare pointers
// to its books, so a ParsedBook must live as long as the calls made on it.
constexpr uint8_t LOOSE = 1, OURS = 2, THEIRS = 4, NEVER_ABORTED = 8, GOALIE_IN_NET = 0x40;
// The kind decides what a constraint does: a REQUIRED one that fails zeroes the play, an OPTIONAL
// one that fails only withholds its bonus, and the two abort kinds are read by ShouldAbortPlay.
constexpr uint8_t REQUIRED = 1, OPTIONAL = 3, ABORT = 4, ABORT_TOO = 5;

class PlaybookEngineTest : public PlaybookFixture {
protected:
    // How often each play of the book is picked in a run of picks.
    std::map<const tPlay*, int> Picks(tTeam& side, int seeds)
    {
        std::map<const tPlay*, int> picks;
        // The seed is set once per run, not per pick, so the picks come from successive draws of
        // one stream and the counts are the same whatever test ran before.
        g_unGameRandomSeed = 12345;
        for (int n = 0; n < seeds; ++n)
            ++picks[engine->PickNewPlay(&side)];
        // A play that was not picked has no entry. Callers read the map with [], which then makes
        // one with a count of 0.
        return picks;
    }
    // The engine reads three books of n plays each, all with the puck.
    void ThreeBooks(int n)
    {
        for (int set = 0; set < NUM_PLAYBOOKS; ++set) {
            BookBuilder b;
            for (int i = 0; i < n; ++i)
                b.Play(OURS, 1);
            // Held by pointer because a ParsedBook cannot be copied, and because both the engine
            // and PlayOf keep using the address of the book inside it.
            books[set] = std::make_unique<ParsedBook>(b);
        }
        UseBooks(&books[0]->book, &books[1]->book, &books[2]->book);
    }
    const tPlay* PlayOf(int set, int i) const { return &books[set]->book.pPlays[i]; }
    // As members these go after TearDown has deleted the engine that points at them.
    std::unique_ptr<ParsedBook> books[NUM_PLAYBOOKS];
};

TEST_F(PlaybookEngineTest, GetPlayReadsTheBookItsFlagNames)
{
    // The flag in the id selects the book and the rest is the index: 0x1001 is play 1 of the
    // second book, 0x2002 play 2 of the third. With three plays in each book, 3 and 0x1003 are one
    // past the end and must give null, not a play of the next book.
    ThreeBooks(3);
    struct Case {
        int id;
        const tPlay* play;
    } cases[] = {
        {0, PlayOf(0, 0)}, {2, PlayOf(0, 2)}, {0x1001, PlayOf(1, 1)}, {0x2002, PlayOf(2, 2)},
        {3, nullptr},      {0x1003, nullptr}, {-1, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(engine->GetPlay(&teams[0], c.id), c.play) << "id " << std::hex << c.id;
}

TEST_F(PlaybookEngineTest, ScoringAddsTheBonusesOfPassingConstraintsScaledByDifficulty)
{
    struct Case {
        const char* what;
        int8_t base;
        uint8_t type;
        bool passes;
        // The first bonus counts in full at difficulty 0 and the second at 20. At 10 the bonuses 6
        // and 20 meet half way at 13, so a base of 4 scores 17.
        int8_t bonus, bonus2;
        int handicap;  // the home side's difficulty is 10 plus this
        int score;
    } cases[] = {
        {"a base of 0 counts as 1", 0, OPTIONAL, false, 5, 5, 0, 1},
        {"a negative base counts as 1", -7, OPTIONAL, false, 5, 5, 0, 1},
        {"an optional constraint that fails withholds its bonus", 4, OPTIONAL, false, 5, 5, 0, 4},
        {"a required constraint that fails zeroes the play", 4, REQUIRED, false, 5, 5, 0, 0},
        {"the easy bonus at difficulty 0", 4, OPTIONAL, true, 6, 20, -10, 10},
        {"the hard bonus at difficulty 20", 4, OPTIONAL, true, 6, 20, 10, 24},
        {"half way at difficulty 10", 4, REQUIRED, true, 6, 20, 0, 17},
        {"the share is truncated", 4, OPTIONAL, true, 0, 7, 0, 7},                // 3.5 -> 3
        {"the share is truncated towards 0", 4, OPTIONAL, true, 0, -7, 0, 1},    // -3.5 -> -3
        {"an abort constraint does not score", 4, ABORT, true, 6, 20, 0, 4},
        {"nor does a constraint of a kind only the scripts ask", 4, 2, true, 6, 20, 0, 4},
    };
    for (const Case& c : cases) {
        BookBuilder b;
        const int cond = b.Condition(1);
        b.Play(OURS, c.base, {static_cast<int16_t>(b.Rule(c.type, {static_cast<int16_t>(cond)}, c.bonus, c.bonus2))});
        ParsedBook pb(b);
        UseBooks(&pb.book);
        // The index here is the data word given to Condition(1), not the condition's place in the
        // book, which is 0.
        answers.holds[1] = c.passes;
        // A global, which the fixture saves in SetUp and puts back in TearDown, so the last case
        // does not leak into other tests.
        gHomeSkaterHandicap = c.handicap;
        // ScorePlay is called without PickNewPlay around it, so the test names the side itself and
        // clears it again after the case.
        engine->pCurrentTeam = &teams[0];
        EXPECT_EQ(engine->ScorePlay(&pb.book.pPlays[0]), c.score) << c.what;
        EXPECT_EQ(engine->pCurrentConstraint, nullptr) << c.what;
        engine->pCurrentTeam = nullptr;
    }
}

TEST_F(PlaybookEngineTest, AConstraintNeedsAllItsConditionsAndAPlayStopsScoringAtZero)
{
    BookBuilder b;
    const int16_t yes = static_cast<int16_t>(b.Condition(1)), no = static_cast<int16_t>(b.Condition(2));
    const int16_t later = static_cast<int16_t>(b.Condition(3));
    // The second condition fails: the required constraint zeroes the play,
    // and nothing after it is looked at.
    b.Play(OURS, 5, {static_cast<int16_t>(b.Rule(REQUIRED, {yes, no})),
                     static_cast<int16_t>(b.Rule(OPTIONAL, {later}, 9, 9))});
    // A constraint with no conditions passes.
    b.Play(OURS, 5, {static_cast<int16_t>(b.Rule(OPTIONAL, {}, 3, 3))});
    // A bonus can take the score to 0; what follows is not looked at.
    b.Play(OURS, 5, {static_cast<int16_t>(b.Rule(OPTIONAL, {yes}, -5, -5)),
                     static_cast<int16_t>(b.Rule(OPTIONAL, {later}, 9, 9))});
    ParsedBook pb(b);
    UseBooks(&pb.book);
    // Condition 2 stays false. Condition 3 is made to hold so that asking it by mistake would add
    // its bonus of 9 as well as raise its count.
    answers.holds[1] = answers.holds[3] = true;
    EXPECT_EQ(engine->ScorePlay(&pb.book.pPlays[0]), 0);
    // The counts add up over the whole test, so this one has to be read before the third play asks
    // condition 1 again.
    EXPECT_EQ(answers.asked[1], 1);
    EXPECT_EQ(answers.asked[2], 1);
    EXPECT_EQ(answers.asked[3], 0);
    // Both bonuses of each rule here are equal, so the difficulty does not matter: 5 + 3 = 8.
    EXPECT_EQ(engine->ScorePlay(&pb.book.pPlays[1]), 8);
    EXPECT_EQ(engine->ScorePlay(&pb.book.pPlays[2]), 0);
    EXPECT_EQ(answers.asked[3], 0);
}

TEST_F(PlaybookEngineTest, AConditionWithoutATestDoesNotHold)
{
    BookBuilder b;
    const int16_t cond = static_cast<int16_t>(b.Condition(1));
    b.Play(OURS, 5, {static_cast<int16_t>(b.Rule(REQUIRED, {cond}))});
    b.Play(OURS, 5, {static_cast<int16_t>(b.Rule(ABORT, {cond}))});
    ParsedBook pb(b, false);
    // The parser has bound the conditions by type, since the book was made with answered false.
    // Clearing the pointer gives the engine a condition with nothing to call.
    pb.book.pConditions[0].pTestConditionFn = nullptr;
    UseBooks(&pb.book);
    EXPECT_EQ(engine->ScorePlay(&pb.book.pPlays[0]), 0);
    // A missing test counts as false in both directions: it fails the required rule above, and it
    // cannot trigger an abort here.
    EXPECT_FALSE(engine->ShouldAbortPlay(&teams[0], &pb.book.pPlays[1]));
}

TEST_F(PlaybookEngineTest, OnlyPlaysOfTheSituationAreCandidates)
{
    BookBuilder b;
    const int loose = b.Play(LOOSE, 10);
    const int ours = b.Play(OURS, 10);
    const int theirs = b.Play(THEIRS, 10);
    ParsedBook pb(b);
    UseBooks(&pb.book);
    const tPlay* plays = pb.book.pPlays;
    GiveTo(nullptr);
    EXPECT_EQ(engine->PickNewPlay(&teams[0]), &plays[loose]);
    GiveTo(skaters[0][1]);
    EXPECT_EQ(engine->PickNewPlay(&teams[0]), &plays[ours]);
    EXPECT_EQ(engine->PickNewPlay(&teams[1]), &plays[theirs]);
    // The goalie's puck is his side's too.
    GiveTo(goalies[1]);
    EXPECT_EQ(engine->PickNewPlay(&teams[1]), &plays[ours]);

    // A pass on its way belongs to the side in control of the puck.
    GiveTo(nullptr);
    puck->m_pTeamInControl = &teams[1];
    puck->m_pPassTarget = skaters[1][2];
    puck->m_eReleaseType = RT_PASS;
    puck->m_nCollidedSinceRelease = 0;
    puck->m_pPassClock->Reset(0.0f, 2.0f, 1.0f);
    puck->m_pPassClock->Start();
    Place(*skaters[1][2], 0.3f, 0.0f);
    puck->Teleport(bVector3(0.0f, 0.0f, 0.0f));
    // A pass needs the target, the release type, no collision and a running clock all at once.
    // Asserting it first keeps a mistake in this setup from looking like a wrong pick.
    ASSERT_TRUE(puck->IsPassInProgress());
    EXPECT_EQ(engine->PickNewPlay(&teams[1]), &plays[ours]);
    EXPECT_EQ(engine->PickNewPlay(&teams[0]), &plays[theirs]);
    // Each pick counts a run of the play.
    EXPECT_EQ(plays[loose].nTimesRun, 1);
    // The count belongs to the play, not to a side: once for the first side's skater, once for the
    // other side's goalie and once for the pass.
    EXPECT_EQ(plays[ours].nTimesRun, 3);
    EXPECT_EQ(plays[theirs].nTimesRun, 2);
}

TEST_F(PlaybookEngineTest, AGoalieInNetPlayRunsOnALoosePuckOnlyWhileTheGoalieIsIn)
{
    BookBuilder b;
    // The type is a set of bits, so the play carries both its situation and the goalie condition:
    // 1 | 0x40 = 0x41.
    const int stay = b.Play(LOOSE | GOALIE_IN_NET, 100);
    const int plain = b.Play(LOOSE, 1);
    ParsedBook pb(b);
    UseBooks(&pb.book);
    const tPlay* plays = pb.book.pPlays;
    GiveTo(nullptr);
    std::map<const tPlay*, int> picks = Picks(teams[0], 40);
    // At 100 against 1 the plain play is expected in about 40 / 101 of a pick, so the bound of 30
    // leaves plenty of room.
    EXPECT_GT(picks[&plays[stay]], 30);
    EXPECT_EQ(picks[&plays[stay]] + picks[&plays[plain]], 40);
    teams[0].m_eIsGoaliePulled = GPR_EXTRA_ATTACKER;
    EXPECT_EQ(Picks(teams[0], 20)[&plays[plain]], 20);
    // Not a candidate outside a loose puck: with nothing else the side falls
    // back on play 1.
    teams[0].m_eIsGoaliePulled = GPR_IN_NET;
    GiveTo(skaters[0][0]);
    // The play returned is itself a loose puck play, so the fallback goes by index alone and does
    // not look at the situation.
    EXPECT_EQ(engine->PickNewPlay(&teams[0]), &plays[1]);
}

TEST_F(PlaybookEngineTest, AgainstThePuckTheBestPlayIsAlwaysTaken)
{
    BookBuilder b;
    b.Play(THEIRS, 30);
    // A weaker play stands on either side of the best one, and 39 is close behind. A pick in
    // proportion to score would take this play only about 18 times in 50 (40 of 109).
    const int best = b.Play(THEIRS, 40);
    b.Play(THEIRS, 39);
    ParsedBook pb(b);
    UseBooks(&pb.book);
    GiveTo(skaters[1][0]);
    EXPECT_EQ(Picks(teams[0], 50)[&pb.book.pPlays[best]], 50);
}

TEST_F(PlaybookEngineTest, APickDrawsOnceFromTheMatchStreamOnlyWhenItChoosesAtRandom)
{
    BookBuilder b;
    // Each situation has two candidates, so the missing draw against the puck cannot come from
    // having only one play to choose from.
    b.Play(OURS, 3);
    b.Play(OURS, 4);
    b.Play(THEIRS, 3);
    b.Play(THEIRS, 4);
    ParsedBook pb(b);
    UseBooks(&pb.book);
    const struct {
        const char* what;
        tPlayer* carrier;
        int draws;
    } cases[] = {{"the side's puck", skaters[0][0], 1}, {"the other side's", skaters[1][0], 0}};
    for (const auto& c : cases) {
        GiveTo(c.carrier);
        g_unGameRandomSeed = 777;
        unsigned expected = 777;
        for (int i = 0; i < c.draws; ++i) {
            // Steps the match generator as often as the engine should and keeps the seed it
            // leaves. After the rewind to 777, a pick that draws more or less often ends on
            // another seed.
            GameRandomDebug(1.0f, __FILE__, __LINE__);
            expected = g_unGameRandomSeed;
        }
        g_unGameRandomSeed = 777;
        engine->PickNewPlay(&teams[0]);
        EXPECT_EQ(g_unGameRandomSeed, expected) << c.what;
    }
}

TEST_F(PlaybookEngineTest, OtherwiseThePickFollowsTheScoresOfTheTenBest)
{
    // Twelve plays scored 1 to 12: the two weakest never make the list, the
    // others come up in proportion to their scores.
    BookBuilder b;
    for (int s = 1; s <= 12; ++s)
        b.Play(OURS, static_cast<int8_t>(s));
    ParsedBook pb(b);
    UseBooks(&pb.book);
    GiveTo(skaters[0][0]);
    const int seeds = 3000;
    std::map<const tPlay*, int> picks = Picks(teams[0], seeds);
    EXPECT_EQ(picks[&pb.book.pPlays[0]], 0);
    EXPECT_EQ(picks[&pb.book.pPlays[1]], 0);
    // The ten best scores add up to 75, leaving out 1 and 2.
    const double total = 3 + 4 + 5 + 6 + 7 + 8 + 9 + 10 + 11 + 12;
    for (int s = 3; s <= 12; ++s) {
        // A score of 3 is expected 3000 * 3 / 75 = 120 times, give or take 46, and a score of 12
        // is expected 480 times, give or take 154.
        const double expected = seeds * s / total;
        EXPECT_NEAR(picks[&pb.book.pPlays[s - 1]], expected, expected * 0.3 + 10) << "score " << s;
    }
    // Being scored does not count as a run; only being picked does.
    EXPECT_EQ(pb.book.pPlays[0].nTimesRun, 0);
    // Between picks the engine holds no side and no play, so a later direct call cannot work with
    // a stale context.
    EXPECT_EQ(engine->pCurrentTeam, nullptr);
    EXPECT_EQ(engine->pCurrentPlay, nullptr);
}

TEST_F(PlaybookEngineTest, AmongEqualScoresTheEarlierPlaysRankFirst)
{
    // Eleven plays scored alike: the eleventh never makes the ten, and
    // against the puck the first in the book is the best.
    BookBuilder b;
    for (int i = 0; i < 11; ++i)
        b.Play(OURS, 5);
    ParsedBook pb(b);
    UseBooks(&pb.book);
    GiveTo(skaters[0][0]);
    std::map<const tPlay*, int> picks = Picks(teams[0], 500);
    EXPECT_EQ(picks[&pb.book.pPlays[10]], 0);
    // Index 9 is the tenth play and the last to make the list, which pins the limit at exactly
    // ten.
    EXPECT_GT(picks[&pb.book.pPlays[9]], 0);
    // The parsed plays are changed in place, so the same eleven equal scores can be tried against
    // the puck without a second book.
    for (int i = 0; i < 11; ++i)
        pb.book.pPlays[i].eType = THEIRS;
    GiveTo(skaters[1][0]);
    EXPECT_EQ(Picks(teams[0], 20)[&pb.book.pPlays[0]], 20);
}

TEST_F(PlaybookEngineTest, TheLastPlayWithThePuckCompetesAgainOnlyAsAnOutsider)
{
    BookBuilder b;
    const int strong = b.Play(OURS, 60);
    const int weak = b.Play(OURS, 6);
    const int defence = b.Play(THEIRS, 60);
    const int other = b.Play(THEIRS, 6);
    ParsedBook pb(b);
    UseBooks(&pb.book);
    tPlay* plays = pb.book.pPlays;
    // The index names the slot of m_pPlayMemory that holds the last play. Using slot 3 shows that
    // the index is followed and not just the first slot read.
    teams[0].m_nMostRecentPlayInMemory = 3;
    teams[0].m_pPlayMemory[3] = &plays[strong];
    GiveTo(skaters[0][0]);
    // The strong play falls from 60 to 1, so it should get 1 / 7 of 700 picks, which is 100. At
    // its full score it would get about 636. The run relies on a pick leaving the play memory as
    // it is.
    std::map<const tPlay*, int> picks = Picks(teams[0], 700);
    // Scored 1 against 6 now.
    EXPECT_NEAR(picks[&plays[strong]], 100, 45);
    EXPECT_NEAR(picks[&plays[weak]], 600, 45);
    // A play without the puck keeps its score when it comes round again.
    teams[0].m_pPlayMemory[3] = &plays[defence];
    GiveTo(skaters[1][0]);
    // At a score of 1 this play would lose to the other one's 6 every time, so 30 picks out of 30
    // show that its 60 was kept.
    EXPECT_EQ(Picks(teams[0], 30)[&plays[defence]], 30);
    (void)other;
}

TEST_F(PlaybookEngineTest, WithNothingThatScoresTheSideKeepsItsLastPlayElsePlayOne)
{
    BookBuilder b;
    const int16_t never = static_cast<int16_t>(b.Condition(1));
    for (int i = 0; i < 5; ++i)
        b.Play(THEIRS, 5);
    // The only play for this situation, and its required condition is never answered true, so its
    // base of 50 still ends at 0.
    const int hopeless = b.Play(OURS, 50, {static_cast<int16_t>(b.Rule(REQUIRED, {never}))});
    ParsedBook pb(b);
    UseBooks(&pb.book);
    GiveTo(skaters[0][0]);
    tPlay* plays = pb.book.pPlays;
    EXPECT_EQ(engine->PickNewPlay(&teams[0]), &plays[1]);
    teams[0].m_pPlayMemory[teams[0].m_nMostRecentPlayInMemory] = &plays[4];
    // The remembered play is one for the other side's puck, so it is kept without being checked
    // against the situation or scored again.
    EXPECT_EQ(engine->PickNewPlay(&teams[0]), &plays[4]);
    // The play kept still deals every skater a role.
    for (int i = 0; i < 5; ++i)
        EXPECT_NE(skaters[0][i]->m_ePosition, pNoPosition) << i;
    EXPECT_EQ(plays[hopeless].nTimesRun, 0);
}

TEST_F(PlaybookEngineTest, TheSkaterCountChoosesThePlaybook)
{
    ThreeBooks(1);
    const struct {
        int skaters;
        const tPlay* play;
    } cases[] = {{3, PlayOf(2, 0)}, {4, PlayOf(1, 0)}, {5, PlayOf(0, 0)}, {6, PlayOf(0, 0)}};
    for (const auto& c : cases) {
        OnIce(c.skaters);
        GiveTo(skaters[0][0]);
        EXPECT_EQ(engine->PickNewPlay(&teams[0]), c.play) << c.skaters << " skaters";
    }
}

TEST_F(PlaybookEngineTest, APlayScoresWithTheConstraintsOfItsScriptSet)
{
    // A play of the three-skater book that runs the four-skater scripts
    // reads its constraints and conditions from the four-skater book.
    BookBuilder four, three;
    four.Rule(OPTIONAL, {static_cast<int16_t>(four.Condition(1))}, 20, 20);
    four.Play(OURS, 1);
    // Stands at the same index 0 as the rule in the four-skater book. Reading the wrong book would
    // give 1 + 50 = 51 and ask data word 2; the right one gives 1 + 20 = 21.
    three.Condition(2);
    three.Rule(OPTIONAL, {0}, 50, 50);
    three.Play(OURS, 1, {0}, 1);
    ParsedBook b4(four), b3(three);
    UseBooks(nullptr, &b4.book, &b3.book);
    answers.holds[1] = answers.holds[2] = true;
    EXPECT_EQ(engine->ScorePlay(&b3.book.pPlays[0]), 21);
    EXPECT_EQ(answers.asked[2], 0);
}

TEST_F(PlaybookEngineTest, AbortsAreAnyOfTheirConditions)
{
    BookBuilder b;
    const int16_t no = static_cast<int16_t>(b.Condition(1)), yes = static_cast<int16_t>(b.Condition(2));
    const int16_t quiet = static_cast<int16_t>(b.Condition(3));
    struct Case {
        const char* what;
        int play;
        bool clockDone;
        bool aborts;
    };
    // The failing condition comes first, so a check that gave up at the first failure, as scoring
    // does, would miss the abort.
    const int16_t abortYes = static_cast<int16_t>(b.Rule(ABORT, {no, yes}));
    const int16_t abortToo = static_cast<int16_t>(b.Rule(ABORT_TOO, {quiet, yes}));
    const int16_t abortNo = static_cast<int16_t>(b.Rule(ABORT, {no, quiet}));
    const int16_t scoring = static_cast<int16_t>(b.Rule(REQUIRED, {yes}));
    const int16_t unread = static_cast<int16_t>(b.Rule(3, {yes}));
    // The plays are added while this list is filled in, and each case keeps the index of its own
    // play.
    const Case cases[] = {
        {"an abort constraint with one holding condition", b.Play(OURS, 1, {abortNo, abortYes}), false, true},
        {"so does the second kind", b.Play(OURS, 1, {abortToo}), false, true},
        {"none of its conditions holds", b.Play(OURS, 1, {abortNo}), false, false},
        {"scoring constraints never abort", b.Play(OURS, 1, {scoring, unread}), false, false},
        {"the play clock ran out", b.Play(OURS, 1, {}), true, true},
        {"a play that is never aborted", b.Play(NEVER_ABORTED, 1, {abortYes}), true, false},
    };
    // ParsedBook takes the builder's bytes at this point, so anything added to the builder later
    // would not be in the book.
    ParsedBook pb(b);
    UseBooks(&pb.book);
    answers.holds[2] = true;
    for (const Case& c : cases) {
        // This clock is the first side's play clock, and the status is set by hand so that no time
        // has to pass.
        clocks[0]->eStatus = c.clockDone ? CLOCK_DONE : CLOCK_ON;
        EXPECT_EQ(engine->ShouldAbortPlay(&teams[0], &pb.book.pPlays[c.play]), c.aborts) << c.what;
        EXPECT_EQ(engine->pCurrentTeam, nullptr);
        EXPECT_EQ(engine->pCurrentConstraint, nullptr);
    }
    // The last case left the clock run out, so without a play even that does not count as an
    // abort.
    EXPECT_FALSE(engine->ShouldAbortPlay(&teams[0], nullptr));
}

TEST_F(PlaybookEngineTest, GlobalAbortsApplyByThePlaysSituation)
{
    // The global kinds are plain numbers, not bits: 6 goes with THEIRS, 7 with OURS and 8 with
    // LOOSE, while a play's type is a bit set. A play of type OURS | THEIRS therefore answers to
    // kind 7 by its OURS bit.
    struct Case {
        uint8_t global;
        uint8_t play;
        bool aborts;
    } cases[] = {
        {6, THEIRS, true},  {6, OURS, false},  {6, LOOSE, false}, {7, OURS, true},          {7, THEIRS, false},
        {8, LOOSE, true},   {8, OURS, false},  {7, OURS | THEIRS, true}, {8, LOOSE | GOALIE_IN_NET, true},
        {5, OURS, false},   {1, LOOSE, false},
    };
    for (const Case& c : cases) {
        BookBuilder b;
        b.Global(c.global, {static_cast<int16_t>(b.Condition(1)), static_cast<int16_t>(b.Condition(2))});
        b.Play(c.play, 1);
        ParsedBook pb(b);
        UseBooks(&pb.book);
        answers.holds[2] = true;
        EXPECT_EQ(engine->ShouldAbortPlay(&teams[0], &pb.book.pPlays[0]), c.aborts)
            << "global " << int(c.global) << " play " << int(c.play);
    }
}

TEST_F(PlaybookEngineTest, EveryGlobalAbortIsLookedAtAndTheSideIsTheContext)
{
    BookBuilder b;
    b.Global(7, {static_cast<int16_t>(b.Condition(1))});
    b.Global(7, {static_cast<int16_t>(b.Condition(2))});
    b.Play(OURS, 1);
    ParsedBook pb(b);
    UseBooks(&pb.book);
    answers.holds[1] = true;
    EXPECT_TRUE(engine->ShouldAbortPlay(&teams[1], &pb.book.pPlays[0]));
    // The first global has already decided the abort, yet the second is still asked, so the scan
    // must not return early.
    EXPECT_EQ(answers.asked[2], 1);
    // The answer table notes the engine's current side at the moment of asking, which has to be
    // the side passed in and not the one at index 0.
    EXPECT_EQ(answers.sideAsked[1], &teams[1]);
}

TEST_F(PlaybookEngineTest, AnEngineIsOnTheEventBusWhileItLives)
{
    tEventHandlerNode* node = nullptr;
    {
        tPlayEngine other;
        // The node is static and the destructor clears it, so a copy is kept to ask the bus about
        // once the engine is gone.
        node = tPlayEngine::pEventHandlerNode;
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(tPlayEngine::EventHandler(nullptr), 0) << "it hears nothing it acts on";
    }
    EXPECT_EQ(tPlayEngine::pEventHandlerNode, nullptr);
    EXPECT_EQ(events->RemoveEventHandler(node), 0) << "the engine took its handler off the bus";
}

}  // namespace
