// Who takes which role in a play: the deepest skaters defend, the wingers
// go left and right as the side attacks, the centre last; roles the play
// matched keep their skaters. And the engine's scratch list and its answers
// to the decision scripts' constraint tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Global/src/ai/Brain.h"
#include "Global/src/ai/Game.h"
#include "Global/src/tutorial/Tutorial.h"
#include "tests/Global/ai/PlayerFixture.h"
#include "tests/Global/ai/playbook_fixture.h"

namespace {

using aitest::BookBuilder;
using aitest::ParsedBook;
using aitest::PlaybookFixture;

constexpr unsigned LD_MARK = 1u << 30, RD_MARK = 1u << 31, LW_MARK = 1u << 28, RW_MARK = 1u << 29, C_MARK = 1u << 27;
// The five role bits 27 to 31 taken together; the lower 27 bits of the draw attributes belong to
// other uses, which the tests fill with 0x105.
constexpr unsigned ROLE_MARKS = 0xF8000000u;

struct Spot {
    float x, y;  // as the home side attacks (+y); mirrored for the away side
};

class PlaybookRolesTest : public PlaybookFixture {
protected:
    // Puts skater i of the side on spot i. Both coordinates are multiplied by the side's
    // direction, so for a direction of -1 the layout is turned half round and not just flipped:
    // {-8, -9} becomes {8, 9}, which is still deep and on the left for a side attacking the other
    // way. There must be no more spots than the side has skaters.
    void Stand(int side, const std::vector<Spot>& spots)
    {
        const float d = static_cast<float>(teams[side].m_nDirection);
        for (size_t i = 0; i < spots.size(); ++i)
            Place(*skaters[side][i], d * spots[i].x, d * spots[i].y);
    }
    // AssignPlayMatches works on the engine's current side, so that is set for the call and
    // cleared again afterwards; the other tests rely on finding no side being worked on.
    void Assign(int side, tPlay* play)
    {
        engine->pCurrentTeam = &teams[side];
        engine->AssignPlayMatches(play);
        engine->pCurrentTeam = nullptr;
    }
    // Reads the roles back in skater order, the same order Stand uses, so entry i is the role
    // given to spot i.
    std::vector<tPosition> Positions(int side, int n) const
    {
        std::vector<tPosition> out;
        for (int i = 0; i < n; ++i)
            out.push_back(skaters[side][i]->m_ePosition);
        return out;
    }
    // A play with no matches of its own unless a test writes some. gtest builds a new fixture for
    // each test, so matches written here do not reach the next one.
    tPlay play;
};

TEST_F(PlaybookRolesTest, RolesFollowDepthAndWidthAsTheSideAttacks)
{
    struct Case {
        const char* what;
        std::vector<Spot> spots;
        std::vector<tPosition> roles;
    };
    // In the first row the two lowest y values are -10 and -9. Of these two the one at x = -8
    // becomes left defence, though he is not the deepest. Of the remaining three, x = -6 is left
    // wing, x = 6 is right wing and x = 0 is left over as centre. With four skaters nobody plays
    // right wing, and with three there are no wingers.
    const Case cases[] = {
        {"five: of the two deepest the left one takes left defence",
         {{-8, -9}, {8, -10}, {-6, 5}, {6, 6}, {0, 8}},
         {pLeftDef, pRightDef, pLeftWing, pRightWing, pCentre}},
        {"five, the deepest on the left",
         {{0, 9}, {7, 2}, {-7, -12}, {3, -11}, {-2, 4}},
         {pCentre, pRightWing, pLeftDef, pRightDef, pLeftWing}},
        {"four: left defence, right defence, left wing, centre",
         {{5, -10}, {-5, -9}, {-6, 4}, {6, 5}},
         {pRightDef, pLeftDef, pLeftWing, pCentre}},
        {"three: the deepest, the rightmost of the others, the centre",
         {{0, 3}, {-5, -10}, {5, -8}},
         {pCentre, pLeftDef, pRightDef}},
        {"three: right defence is the rightmost even when further up",
         {{6, 3}, {-5, -10}, {0, -8}},
         {pRightDef, pLeftDef, pCentre}},
        {"six: the extra skater is placed as a centre, after him",
         {{-8, -9}, {8, -10}, {-6, 5}, {6, 6}, {0, 8}, {1, 9}},
         {pLeftDef, pRightDef, pLeftWing, pRightWing, pCentre, pExtraSkater}},
    };
    for (const Case& c : cases) {
        const int n = static_cast<int>(c.spots.size());
        OnIce(n);
        // The same roles are expected from both sides, so left, right and depth must be taken
        // along the direction of attack and not from raw rink coordinates.
        for (int side = 0; side < 2; ++side) {
            Stand(side, c.spots);
            Assign(side, &play);
            EXPECT_EQ(Positions(side, n), c.roles) << c.what << (side == 0 ? " (home)" : " (away, mirrored)");
        }
    }
}

TEST_F(PlaybookRolesTest, APassingConstraintGivesItsRoleToTheFirstPlayerItMatched)
{
    BookBuilder b;
    // The number given to Condition is the slot in answers that decides its result, while the
    // value returned is the condition's index in the book, which is what Rule takes.
    const int16_t carrier = static_cast<int16_t>(b.Condition(1));
    const int16_t nobody = static_cast<int16_t>(b.Condition(2));
    const int16_t fails = static_cast<int16_t>(b.Condition(3));
    // The carrier is made the play's left winger; a role whose constraint
    // matched nobody is left open; a failing optional constraint names none.
    b.Play(2, 5, {static_cast<int16_t>(b.Rule(3, {carrier}, 1, 1, TG_LEFTWINGER)),
                  static_cast<int16_t>(b.Rule(3, {nobody}, 1, 1, TG_RIGHTDEFENSE)),
                  static_cast<int16_t>(b.Rule(3, {fails}, 1, 1, TG_CENTRE))});
    // The book is parsed from what the builder holds now, so plays, rules and conditions have to
    // be added before this line. The engine is given a pointer to it, so it must outlive the calls
    // below.
    ParsedBook pb(b);
    UseBooks(&pb.book);
    answers.holds[1] = answers.holds[2] = true;
    answers.matches[1] = skaters[0][3];
    // Condition 3 names a skater but does not hold, so this match must not reach the centre's
    // role.
    answers.matches[3] = skaters[0][0];
    tPlay& play = pb.book.pPlays[0];
    // An earlier match for right defence. The rule for that role passes without a player, and this
    // shows that the role is then emptied and not left as it was.
    play.pMatchedPlayer[pRightDef] = skaters[0][2];
    engine->pCurrentTeam = &teams[0];
    // The play's own 5 plus 1 for each of the two rules that pass makes 7; the failing rule adds
    // nothing.
    EXPECT_EQ(engine->ScorePlay(&play), 7);
    engine->pCurrentTeam = nullptr;
    EXPECT_EQ(play.pMatchedPlayer[pLeftWing], skaters[0][3]);
    // Scoring alone already writes the role on the skater; AssignPlayMatches has not run here.
    EXPECT_EQ(skaters[0][3]->m_ePosition, pLeftWing);
    EXPECT_EQ(play.pMatchedPlayer[pRightDef], nullptr) << "the constraint matched nobody";
    EXPECT_EQ(play.pMatchedPlayer[pCentre], nullptr);
}

TEST_F(PlaybookRolesTest, TheCarrierTakesTheRoleHisConstraintNamesAndTheOthersFillTheRest)
{
    // With the conditions' own tests: the carrier anywhere on the ice makes
    // the play's centre, though he stands deepest on the left.
    BookBuilder b;
    const int16_t anywhere = static_cast<int16_t>(b.Condition(0, 13));
    b.conditions[anywhere].eSrcTarget = TG_CARRIER;
    // A radius far larger than the distances between the spots, so where the carrier stands cannot
    // make the condition fail.
    b.conditions[anywhere].fHotSpotRadius = 100.0f;
    b.Play(2, 5, {static_cast<int16_t>(b.Rule(3, {anywhere}, 2, 2, TG_CENTRE))});
    // The false leaves the conditions to their real tests instead of the prepared answers, so the
    // carrier has to be set with GiveTo before the play is picked.
    ParsedBook pb(b, false);
    UseBooks(&pb.book);
    Stand(0, {{-8, -9}, {8, -10}, {-6, 5}, {6, 6}, {0, 8}});
    GiveTo(skaters[0][0]);
    ASSERT_EQ(engine->PickNewPlay(&teams[0]), &pb.book.pPlays[0]);
    EXPECT_EQ(pb.book.pPlays[0].pMatchedPlayer[pCentre], skaters[0][0]);
    // With skater 0 taken as centre, the deepest two of the rest are skater 1 at y = -10 and
    // skater 2 at y = 5. Skater 2 is further left and becomes left defence, though he stands up
    // the ice. Of the last two, x = 0 is left of x = 6, so skater 4 is left wing.
    EXPECT_EQ(Positions(0, 5), (std::vector<tPosition>{pCentre, pRightDef, pLeftDef, pRightWing, pLeftWing}));
}

TEST_F(PlaybookRolesTest, EachRoleMarksItsSkater)
{
    Stand(0, {{-8, -9}, {8, -10}, {-6, 5}, {6, 6}, {0, 8}});
    // Each skater starts with the marks of all five roles, so a deal that merely added the new
    // mark would be noticed. The 0x105 stands for unrelated bits that must survive.
    for (int i = 0; i < 5; ++i)
        skaters[0][i]->uDrawAttributes = ROLE_MARKS | 0x105;
    Assign(0, &play);
    const unsigned marks[] = {LD_MARK, RD_MARK, LW_MARK, RW_MARK, C_MARK};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(skaters[0][i]->uDrawAttributes, 0x105u | marks[i]) << i;
}

TEST_F(PlaybookRolesTest, ARoleThePlayMatchedKeepsItsSkater)
{
    Stand(0, {{-8, -9}, {8, -10}, {-6, 5}, {6, 6}, {0, 8}});
    // The deepest skater is the play's centre; the others share the rest.
    play.pMatchedPlayer[pCentre] = skaters[0][1];
    // An old mark that the deal would clear from a skater it places itself. For one the play
    // matched, it stays beside the new mark.
    skaters[0][1]->uDrawAttributes = LD_MARK;
    Assign(0, &play);
    // Without skater 1 the deepest two are skater 0 and skater 2, at y = -9 and 5, and the left
    // one is skater 0. Skater 4 at x = 0 is then left wing, because only x = 6 remains beside him.
    EXPECT_EQ(Positions(0, 5), (std::vector<tPosition>{pLeftDef, pCentre, pRightDef, pRightWing, pLeftWing}));
    EXPECT_EQ(skaters[0][1]->uDrawAttributes, LD_MARK | C_MARK) << "a matched skater's mark is added";
}

TEST_F(PlaybookRolesTest, EverySkaterGetsOneRoleWhateverThePlayMatched)
{
    Stand(0, {{-8, -9}, {8, -10}, {-6, 5}, {6, 6}, {0, 8}});
    const struct {
        const char* what;
        tPosition a, b;
        tPlayer* who;
    } cases[] = {
        {"one skater matched to two roles", pLeftDef, pCentre, skaters[0][4]},
        {"a player of the other side", pRightWing, pLeftWing, skaters[1][0]},
        {"the goalie", pCentre, pRightDef, goalies[0]},
    };
    for (const auto& c : cases) {
        // A new play for each case, so no match from the case before is still in it.
        tPlay p;
        p.pMatchedPlayer[c.a] = c.who;
        p.pMatchedPlayer[c.b] = c.who;
        // Cleared beforehand, so that a role wrongly written on the away skater would show in the
        // check below.
        skaters[1][0]->m_ePosition = pNoPosition;
        Assign(0, &p);
        std::vector<tPosition> got = Positions(0, 5);
        // Who gets which role is left open here; what counts is that the five roles are each given
        // once. The expected list is therefore in the order of the enum values, which is how the
        // sort leaves it.
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, (std::vector<tPosition>{pCentre, pLeftDef, pRightDef, pLeftWing, pRightWing})) << c.what;
        EXPECT_EQ(skaters[1][0]->m_ePosition, pNoPosition) << c.what;
    }
}

TEST_F(PlaybookRolesTest, MatchesLeftInAPlayFromEarlierAreForgottenWhenItIsPickedAgain)
{
    // The books outlive the matches: what a play matched then may be a
    // player who is no longer on the ice. Picked on its score, or kept when
    // nothing scores, the play deals its roles afresh.
    BookBuilder b;
    // Its answer is never set to true, so the play that requires it cannot score.
    const int16_t never = static_cast<int16_t>(b.Condition(1));
    const int scored = b.Play(2, 5);
    const int kept = b.Play(4, 5, {static_cast<int16_t>(b.Rule(1, {never}))});
    ParsedBook pb(b);
    UseBooks(&pb.book);
    Stand(0, {{-8, -9}, {8, -10}, {-6, 5}, {6, 6}, {0, 8}});
    tPlayer* const gone = skaters[0][5];  // on the bench
    gone->m_ePosition = pExtraSkater;
    const struct {
        const char* what;
        int play;
        tPlayer* carrier;
    } cases[] = {{"picked", scored, skaters[0][0]}, {"kept", kept, skaters[1][0]}};
    // With the puck at home the first play is picked on its score. With an away carrier nothing
    // scores, and the play found in the side's memory is run again. In both cases its six role
    // entries must be emptied before the deal.
    for (const auto& c : cases) {
        tPlay& play = pb.book.pPlays[c.play];
        for (tPlayer*& p : play.pMatchedPlayer)
            p = gone;
        // The kept case takes its play from this memory slot, so it has to be filled before
        // PickNewPlay.
        teams[0].m_pPlayMemory[teams[0].m_nMostRecentPlayInMemory] = &play;
        GiveTo(c.carrier);
        EXPECT_EQ(engine->PickNewPlay(&teams[0]), &play) << c.what;
        EXPECT_EQ(Positions(0, 5), (std::vector<tPosition>{pLeftDef, pRightDef, pLeftWing, pRightWing, pCentre}))
            << c.what;
        EXPECT_EQ(gone->m_ePosition, pExtraSkater) << c.what;
    }
}

TEST_F(PlaybookRolesTest, RemovingAMatchedPlayerClosesTheGap)
{
    OnIce(4);
    tPlayer* const a = skaters[0][0];
    tPlayer* const b = skaters[0][1];
    tPlayer* const c = skaters[0][2];
    tPlayer* const d = skaters[0][3];
    // A player in slot 4, one past the four skaters on the ice. He must neither move up when the
    // gap closes nor be found when he is asked for.
    tPlayer* const beyond = skaters[1][0];
    // Restores the list before a second round of removals, since the first one has shifted it.
    auto fill = [&] {
        tPlayer* list[tPlay::NUM_ROLES] = {a, b, c, d, beyond, nullptr};
        std::copy(list, list + tPlay::NUM_ROLES, engine->pMatchedPlayer);
    };
    fill();
    engine->pCurrentTeam = &teams[0];
    engine->RemoveMatchedPlayer(b);
    EXPECT_EQ(engine->pMatchedPlayer[0], a);
    EXPECT_EQ(engine->pMatchedPlayer[1], c);
    EXPECT_EQ(engine->pMatchedPlayer[2], d);
    EXPECT_EQ(engine->pMatchedPlayer[3], nullptr);
    EXPECT_EQ(engine->pMatchedPlayer[4], beyond) << "past the side's skater count the list is not touched";

    // Without a side being worked on the list is not in use.
    fill();
    engine->pCurrentTeam = nullptr;
    engine->RemoveMatchedPlayer(a);
    EXPECT_EQ(engine->pMatchedPlayer[0], a);
    engine->pCurrentTeam = &teams[0];
    engine->RemoveMatchedPlayer(beyond);
    EXPECT_EQ(engine->pMatchedPlayer[4], beyond);
    // Removing the last skater shifts nobody; his slot is just emptied.
    engine->RemoveMatchedPlayer(d);
    EXPECT_EQ(engine->pMatchedPlayer[3], nullptr);
    engine->pCurrentTeam = nullptr;
}

TEST_F(PlaybookRolesTest, TheScriptsConstraintTestsAreAskedForTheSideOfThePlayerRunning)
{
    BookBuilder b;
    const int16_t yes = static_cast<int16_t>(b.Condition(1)), no = static_cast<int16_t>(b.Condition(2));
    // Three rules at indexes 0 to 2: one whose condition holds, one without conditions, which
    // passes, and one that fails because one of its two conditions does not hold. Index 3 and
    // index -1 lie outside the list and answer false, as do the sets with no book.
    b.Rule(1, {yes});
    b.Rule(9, {});
    b.Rule(3, {yes, no});
    ParsedBook four(b);
    UseBooks(nullptr, &four.book);
    answers.holds[1] = true;
    tBrain brain;
    // An away skater, so the side passed to the condition must come from the player running the
    // script; no current side is set beforehand.
    brain.m_pSkater = skaters[1][2];
    tBrain* const saved = pBrain;
    pBrain = &brain;
    // A leftover in the last slot, which the test must find cleared.
    engine->pMatchedPlayer[5] = skaters[0][0];
    const struct {
        int set, index;
        bool holds;
    } cases[] = {{1, 0, true},   {1, 1, true},  {1, 2, false}, {1, 3, false},
                 {1, -1, false}, {0, 0, false}, {3, 0, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(engine->TestConstraint(static_cast<unsigned char>(c.set), c.index), c.holds)
            << "set " << c.set << " constraint " << c.index;
        // The engine's side and constraint are put back to null after each question, also when the
        // set or index is refused.
        EXPECT_EQ(engine->pCurrentTeam, nullptr);
        EXPECT_EQ(engine->pCurrentConstraint, nullptr);
    }
    EXPECT_EQ(answers.sideAsked[1], &teams[1]);
    EXPECT_EQ(engine->pMatchedPlayer[5], nullptr) << "the scratch list starts empty";
    // The brain is a local of this test, so the global must not keep pointing at it.
    pBrain = saved;
}

// The plays of a lesson are the school's to change.
class PlaybookSchool : public aitest::PlayerFixture {};

TEST_F(PlaybookSchool, TheHockeySchoolKeepsItsPlayThroughAReset)
{
    BookBuilder b;
    b.Play(2, 1);
    ParsedBook pb(b);
    tPlay* const lesson = &pb.book.pPlays[0];
    const struct {
        bool school;
        tPlay* after;
    } cases[] = {{false, nullptr}, {true, lesson}};
    for (const auto& c : cases) {
        // The cast gives both branches of the conditional one type, since the two game classes
        // have only their base in common here.
        const auto make = [&c]() -> tGame* { return c.school ? static_cast<tGame*>(new tTutorial) : new tNormalGame; };
        InGame(make, [&] {
            teams[0].m_pCurrentPlay = lesson;
            teams[0].ResetPlay();
            EXPECT_EQ(teams[0].m_pCurrentPlay, c.after) << (c.school ? "school" : "match");
            // In both kinds of game the play goes into the memory; what differs is whether it also
            // stays the current one.
            EXPECT_EQ(teams[0].m_pPlayMemory[teams[0].m_nMostRecentPlayInMemory], lesson);
        });
    }
}

}  // namespace
