// Real conditions inside the play engine: small playbooks read from their
// records, their tests bound by type, picked, scored and aborted for a side
// on the staged rink, from either end.
#include <vector>

#include "Global/src/ai/aipuck.h"
#include "tests/Global/ai/play_conditions_fixture.h"
#include "tests/Global/ai/playbook_fixture.h"

namespace {

using aitest::BookBuilder;
using aitest::ParsedBook;
using aitest::PlayConditionFixture;

constexpr uint16_t C = TG_CENTRE, LW = TG_LEFTWINGER, LD = TG_LEFTDEFENSE;

constexpr uint32_t Rows(int first, int last)
{
    uint32_t bits = 0;
    for (int row = first; row <= last; ++row)
        bits |= 0xFu << (4 * row);
    return bits;
}

// Play types and constraint kinds as a playbook writes them.
constexpr uint8_t OWN_PUCK = 2;
constexpr uint8_t REQUIRED = 1, OPTIONAL = 3, ABORT_OWN_PUCK_PLAYS = 7;

class PlayConditionEngineTest : public PlayConditionFixture {
protected:
    // Plays 0 and 1, the faceoff and a side's first play, which no pick
    // chooses; the test's plays follow.
    static BookBuilder Book()
    {
        BookBuilder b;
        b.Play(0, 1);
        b.Play(0, 1);
        return b;
    }
    static int AddCondition(BookBuilder& b, uint8_t type, uint16_t src, uint32_t zones = 0, uint16_t data = 0)
    {
        tConditionFileRecord r{};
        r.eType = type;
        r.eSrcTarget = src;
        r.zbArea = zones;
        r.cData = data;
        b.conditions.push_back(r);
        return static_cast<int>(b.conditions.size()) - 1;
    }
    // The side at that end runs the book (parsed, its tests bound by type).
    tTeam& Use(const ParsedBook& book, int side)
    {
        EXPECT_TRUE(book.parsed);
        pPlayEngine->pPlaybook[0] = const_cast<tPlaybook*>(&book.book);
        RunFor(side);
        pPlayEngine->pCurrentTeam = nullptr;
        return scene->teams[side];
    }
    void TearDown() override
    {
        if (pPlayEngine != nullptr)
            for (tPlaybook*& b : pPlayEngine->pPlaybook)
                b = nullptr;
        PlayConditionFixture::TearDown();
    }
};

// A constraint that names a role gives it to the first player its
// conditions matched: here the carrier, found by the puck while the side's
// skaters hold no position; the rest are placed around him.
TEST_F(PlayConditionEngineTest, TheCarrierTakesTheRoleItsConstraintNames)
{
    BookBuilder b = Book();
    const int inTheirHalf = AddCondition(b, 1, TG_CARRIER, Rows(4, 7));
    const int role = b.Rule(REQUIRED, {static_cast<int16_t>(inTheirHalf)}, 3, 3, LW);
    const int rush = b.Play(OWN_PUCK, 5, {static_cast<int16_t>(role)});
    const ParsedBook book(b, false);

    for (int side = 0; side < 2; ++side) {
        SCOPED_TRACE(side);
        Staged(side);
        tTeam& team = Use(book, side);
        tPlayer& carrier = Skater(side, pRightDef);
        const float d = static_cast<float>(team.m_nDirection);
        Put(carrier, -6.0f * d, 10.0f * d);
        Carry(carrier);
        tPlay* play = pPlayEngine->PickNewPlay(&team);
        ASSERT_EQ(play, &book.book.pPlays[rush]);
        EXPECT_EQ(play->pMatchedPlayer[pLeftWing], &carrier);
        EXPECT_EQ(carrier.m_ePosition, pLeftWing);
        bool seen[pNoPosition] = {};
        for (int i = 0; i < kSkaters; ++i) {
            const tPosition p = team.m_aNowPlaying[i]->m_ePosition;
            ASSERT_LT(p, pGoal);
            EXPECT_FALSE(seen[p]) << "two skaters in position " << p;
            seen[p] = true;
        }
    }
}

// A required zone that fails drops the play, so a side picks the play for
// the end the puck is in, whichever end it attacks; a passing optional
// constraint adds its bonus.
TEST_F(PlayConditionEngineTest, ZonesChooseThePlayFromEitherEnd)
{
    BookBuilder b = Book();
    const int puckOwnEnd = AddCondition(b, 1, TG_PUCK, Rows(0, 2));
    const int puckTheirEnd = AddCondition(b, 1, TG_PUCK, Rows(5, 7));
    const int ahead = AddCondition(b, 39, 0, 0, 1);
    const int needOwn = b.Rule(REQUIRED, {static_cast<int16_t>(puckOwnEnd)});
    const int needTheirs = b.Rule(REQUIRED, {static_cast<int16_t>(puckTheirEnd)});
    const int leading = b.Rule(OPTIONAL, {static_cast<int16_t>(ahead)}, 40, 40);
    const int breakout = b.Play(OWN_PUCK, 10, {static_cast<int16_t>(needOwn), static_cast<int16_t>(leading)});
    const int cycle = b.Play(OWN_PUCK, 10, {static_cast<int16_t>(needTheirs)});
    const ParsedBook book(b, false);

    struct Row {
        const char* what;
        int side;
        float y;  // where the carrier stands, in the side's attacking direction
        int play;
    };
    const Row rows[] = {
        {"home deep in its own end", 0, -18.0f, breakout},
        {"home deep in theirs", 0, 18.0f, cycle},
        {"away deep in its own end", 1, -18.0f, breakout},
        {"away deep in theirs", 1, 18.0f, cycle},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Staged(r.side);
        tTeam& team = Use(book, r.side);
        tPlayer& carrier = Skater(r.side, pCentre);
        Put(carrier, 2.0f, r.y * static_cast<float>(team.m_nDirection));
        Carry(carrier);
        pPuck->m_nZone = GetZoneFromV2(bVector2(2.0f, r.y * static_cast<float>(team.m_nDirection)));
        EXPECT_EQ(pPlayEngine->PickNewPlay(&team), &book.book.pPlays[r.play]);

        pPlayEngine->pCurrentTeam = &team;
        db->GetTeamGameStats(r.side)->goals = 2;
        db->GetTeamGameStats(1 - r.side)->goals = 1;
        EXPECT_EQ(pPlayEngine->ScorePlay(&book.book.pPlays[breakout]), r.play == breakout ? 50 : 0);
        pPlayEngine->pCurrentTeam = nullptr;
    }
}

// A global abort for plays with the puck fires when the other side takes
// it, for either side.
TEST_F(PlayConditionEngineTest, AnOwnPuckPlayEndsWhenTheOtherSideTakesThePuck)
{
    BookBuilder b = Book();
    const int theyHaveIt = AddCondition(b, 20, 3);
    b.Global(ABORT_OWN_PUCK_PLAYS, {static_cast<int16_t>(theyHaveIt)});
    const int rush = b.Play(OWN_PUCK, 10);
    const ParsedBook book(b, false);

    for (int side = 0; side < 2; ++side) {
        SCOPED_TRACE(side);
        Staged(side);
        tTeam& team = Use(book, side);
        tPlay* play = &book.book.pPlays[rush];
        Carry(Skater(side, pLeftWing));
        EXPECT_FALSE(pPlayEngine->ShouldAbortPlay(&team, play));
        Carry(Skater(1 - side, pLeftWing));
        EXPECT_TRUE(pPlayEngine->ShouldAbortPlay(&team, play));
    }
}

// While a play is picked the side's skaters hold no position, so a role
// finds nobody; a condition that assigns the roles first makes them found.
TEST_F(PlayConditionEngineTest, RolesAreFoundOnlyOnceAssigned)
{
    for (bool assignFirst : {false, true}) {
        SCOPED_TRACE(assignFirst);
        BookBuilder b = Book();
        const int assign = AddCondition(b, 64, 0);
        const int defenceHome = AddCondition(b, 1, LD, Rows(0, 3));
        std::vector<int16_t> conditions;
        if (assignFirst)
            conditions.push_back(static_cast<int16_t>(assign));
        conditions.push_back(static_cast<int16_t>(defenceHome));
        tPlayConstraintFileRecord k = BookBuilder::Constraint(REQUIRED, {}, 0, 0, 0);
        for (size_t i = 0; i < conditions.size(); ++i)
            k.aConditionIndex[i] = conditions[i];
        b.constraints.push_back(k);
        const int hold = b.Play(OWN_PUCK, 10, {static_cast<int16_t>(b.constraints.size() - 1)});
        const ParsedBook book(b, false);

        Staged(0);
        tTeam& team = Use(book, 0);
        Carry(Skater(0, pCentre));
        tPlay* play = pPlayEngine->PickNewPlay(&team);
        if (assignFirst) {
            EXPECT_EQ(play, &book.book.pPlays[hold]);
        } else {
            // Nothing suits: the side's first play.
            EXPECT_EQ(play, &book.book.pPlays[MATCH_PLAY_SIDE_CREATED]);
        }
    }
}

// The decision scripts' constraint test, for the player being run: the
// same constraint holds for one side and not for the other.
TEST_F(PlayConditionEngineTest, AScriptsConstraintTestIsReadForItsPlayersSide)
{
    BookBuilder b = Book();
    const int centreInTheirEnd = AddCondition(b, 1, C, Rows(5, 7));
    const int winger = AddCondition(b, 17, LW);
    const int asked = b.Rule(2, {static_cast<int16_t>(centreInTheirEnd), static_cast<int16_t>(winger)});
    b.Play(OWN_PUCK, 10);
    const ParsedBook book(b, false);

    Staged(0);
    scene->ComputerPlay();  // the match's interpreter, whose player is asked for
    Use(book, 0);
    Put(Skater(0, pCentre), 0.0f, 18.0f);
    Put(Skater(1, pCentre), 0.0f, 18.0f);  // in his own end
    tPlayer* const saved = pBrain->m_pSkater;
    pBrain->m_pSkater = &Skater(0, pRightWing);
    EXPECT_TRUE(pPlayEngine->TestConstraint(0, asked));
    pBrain->m_pSkater = &Skater(1, pRightWing);
    EXPECT_FALSE(pPlayEngine->TestConstraint(0, asked));
    pBrain->m_pSkater = saved;
    EXPECT_EQ(pPlayEngine->pCurrentTeam, nullptr);
}

}  // namespace
