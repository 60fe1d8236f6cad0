// The bio strip of a match: what it says for a goal (scorer, what kind of
// goal, when in the period, who assisted), a penalty (held until its strip
// is asked for), a fighting major, a goalie change and the player of the
// game; the queue of strips that wait while one is up (newest first, four
// at most, dropped when play or the display comes back); and the events it
// holds of the bus, given back however the strip ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "Global/src/db/DBSummary.h"
#include "Global/src/fe/FEStrings.h"
#include "Global/src/fe/OLFighting.h"
#include "Global/src/fe/overlays/OLBIO.h"
#include "tests/Global/fe/ol_MatchFixture.h"

namespace {

using namespace oltest;

// Drives the bio strip through the event bus and checks what it leaves behind: the lines of text
// in its package, the play state of its scripts, its static flags, its queue and the reference
// counts of the events it holds. A test sets the clock, the men on the ice or the statistics
// first, then posts an event, because the strip composes its text while the event is being
// delivered. Showing is a separate request, so text can be checked while the strip is still
// hidden. A listener on the same bus records the event types that go by, including those the strip
// posts itself.
constexpr const char* BIO_PACKAGE = "goal_penalty_overlay.fng";

class BioOverlay : public OverlayMatch {
protected:
    void SetUp() override
    {
        OverlayMatch::SetUp();
        bio = Load<cOLBIO>(BIO_PACKAGE);
        // Load ends in a dynamic_cast, so a package that was not found or has a screen of another
        // type gives null here.
        ASSERT_NE(bio, nullptr);
        // The listener goes on the bus that OverlayMatch::SetUp has just created, so it must be
        // added after that call.
        listener = pEventManager->AddEventHandler(Hear, this, 1000, ED_ALL, 1);
    }
    void TearDown() override
    {
        // The handler carries a pointer to this test and sits on a bus that the base TearDown
        // deletes, so it has to come off first.
        pEventManager->RemoveEventHandler(listener);
        OverlayMatch::TearDown();
    }
    static int Hear(void* self, tEvent* e)
    {
        static_cast<BioOverlay*>(self)->heard.push_back(e->m_type);
        return 0;
    }
    // Counts since heard was last cleared; tests clear it just before the step whose events they
    // want to count.
    int Heard(tEventType type) const { return static_cast<int>(std::count(heard.begin(), heard.end(), type)); }

    // Reads the text through ObjectOf, which also looks among the idle packages, so it works while
    // the strip is out of the engine. The 16-bit characters are narrowed to char, which suits
    // plain ASCII text. A missing object or one that is not a string gives "", the same as an
    // empty line.
    std::string Line(int n) const
    {
        const std::string name = "BODY TEXT " + std::to_string(n);
        FEObject* o = ObjectOf(BIO_PACKAGE, name.c_str());
        std::string text;
        if (o && o->Type == FE_String)
            for (const short* c = static_cast<FEString*>(o)->GetString(); c && *c; ++c)
                text += static_cast<char>(*c);
        return text;
    }
    // The length is bounded by the field's size, so a name that fills its array without a
    // terminator is still read correctly.
    static std::string Name(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }
    std::string Last(int side, int slot) { return Name(Record(side, slot).lastName, sizeof Record(side, slot).lastName); }
    // Builds "#number First Last" from the player's record. Goal, penalty and player of the game
    // strips are compared in upper case, the goalie change as the record has it.
    std::string PlayerLine(int side, int slot, bool upper)
    {
        tFEPlayer& p = Record(side, slot);
        std::string s = "#" + std::to_string(p.jerseyNum) + " " + Name(p.firstName, sizeof p.firstName) + " " +
                        Name(p.lastName, sizeof p.lastName);
        if (upper)
            for (char& c : s)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return s;
    }

    // The match's own events, as its code posts them.
    void Goal(int side, int scorer, int assist1 = -1, int assist2 = -1)
    {
        // Post sets the players to -1, meaning nobody; the scorer and the assistants are then
        // given as roster slots of the scoring side.
        tEvent* e = Post(ET_GOAL, side);
        e->Players[0] = scorer;
        e->Players[1] = assist1;
        e->Players[2] = assist2;
        Deliver();
    }
    // The reason travels as the event's subtype. The event is returned after delivery so that a
    // test can follow its reference count and see whether it has gone back to the pool.
    tEvent* Penalty(int side, int slot, ePenaltyReason reason)
    {
        tEvent* e = Post(ET_PENALTY, side, reason);
        e->Players[0] = slot;
        Deliver();
        return e;
    }
    // The strip comes up for a penalty and is left up.
    void PenaltyStripUp(int side = 1, int slot = 4)
    {
        Penalty(side, slot, ePR_ROUGHING);
        Send(ET_SHOW_PENALTY_OVERLAY);
        ASSERT_EQ(cOLBIO::mBioHidden, 0);
    }
    // The strip's own slide off runs to its end and says so.
    void SlidesOff()
    {
        // Six seconds of frames are enough for the strip's script to finish; Deliver then sends
        // what was posted meanwhile, which may bring up the next waiting strip.
        Run(6.0f);
        Deliver();
    }
    // Walks the bus's circular list of unused events until it is back at the head node. Events are
    // matched by address, not by content.
    static bool Pooled(const tEvent* e)
    {
        for (const bNode* n = tEventManager::UnusedEventList.HeadNode.Next; n != &tEventManager::UnusedEventList.HeadNode;
             n = n->Next)
            if (n == e)
                return true;
        return false;
    }

    // Belongs to its package, so the test never deletes it; it goes when the package is freed or
    // the package manager shuts down.
    cOLBIO* bio = nullptr;
    tEventHandlerNode* listener = nullptr;
    std::vector<int> heard;
};

TEST_F(BioOverlay, TheStripStartsHiddenOutOfTheEngine)
{
    EXPECT_EQ(gOLBio, bio);
    EXPECT_EQ(cOLBIO::mBioHidden, 1);
    EXPECT_FALSE(InEngine(BIO_PACKAGE));
    EXPECT_EQ(bio->mNumDelayedEvents, 0);
    EXPECT_EQ(bio->pPenaltyEvent, nullptr);
}

TEST_F(BioOverlay, AGoalNamesTheScorerTheTimeInThePeriodAndTheAssistants)
{
    // With 15:30 left of a 20:00 period, 1200 - 930 = 270 seconds have been played, hence the 4:30
    // expected below.
    At(2, 15, 30);
    Goal(0, 2, 3, 4);
    EXPECT_EQ(cOLBIO::BioOverlayReadyForDisplay, 1);
    EXPECT_FALSE(InEngine(BIO_PACKAGE)) << "shown when the match asks for it";
    EXPECT_EQ(Line(1), PlayerLine(0, 2, true));
    EXPECT_EQ(Line(2), "1st Goal of Game (4:30)");
    EXPECT_EQ(Line(3), "(" + Last(0, 3) + ", " + Last(0, 4) + ")");
    Send(ET_SHOW_BIO_OVERLAY);
    EXPECT_TRUE(InEngine(BIO_PACKAGE));
    EXPECT_EQ(cOLBIO::mBioHidden, 0);
    // Showing the strip uses up the ready flag that the goal had set.
    EXPECT_EQ(cOLBIO::BioOverlayReadyForDisplay, 0);
}

TEST_F(BioOverlay, AScorerWithoutARecordHasNoStrip)
{
    // No player has roster slot 100, so the goal sets no ready flag and the later request to show
    // finds nothing to bring up.
    Goal(0, 100);
    EXPECT_EQ(cOLBIO::BioOverlayReadyForDisplay, 0);
    Send(ET_SHOW_BIO_OVERLAY);
    EXPECT_FALSE(InEngine(BIO_PACKAGE));
    EXPECT_EQ(Line(1), "");
}

TEST_F(BioOverlay, TheAssistantsLineHasOneTwoOrNone)
{
    const struct {
        int a1, a2;
        std::string expected;
    } rows[] = {
        {5, -1, "(" + Last(1, 5) + ")"},
        {-1, 6, "(" + Last(1, 6) + ")"},
        {-1, -1, std::string("(") + str_OL_UNASSISTED + ")"},
    };
    // The strip is never shown in this loop, so each goal rewrites the text at once instead of
    // joining the queue.
    for (const auto& r : rows) {
        Goal(1, 2, r.a1, r.a2);
        EXPECT_EQ(Line(3), r.expected) << r.a1 << " " << r.a2;
    }
}

TEST_F(BioOverlay, TheTimeIsThatPlayedInThePeriodWhicheverWayTheClockCounts)
{
    const struct {
        bool countDown;
        int minutes, seconds;
        const char* expected;
    } rows[] = {
        {true, 20, 0, "(0:00)"},  {true, 19, 59, "(0:01)"}, {true, 15, 30, "(4:30)"},
        {true, 0, 1, "(19:59)"}, {true, 0, 0, "(20:00)"},  {false, 7, 5, "(7:05)"},
    };
    for (const auto& r : rows) {
        clock.m_bCountDown = r.countDown ? 1 : 0;
        At(1, r.minutes, r.seconds);
        Goal(0, 3);
        // The expected text includes the brackets, since a bare 0:00 would also be found inside
        // 20:00.
        const std::string line = Line(2);
        EXPECT_NE(line.find(r.expected), std::string::npos) << line;
    }
}

TEST_F(BioOverlay, TheGoalTextCountsTheScorersGoalsAndNamesTheSpecialKinds)
{
    // The goals the scorer had before this one, and the skaters on the ice.
    const struct {
        // The count excludes the goal being posted: 2 before makes this the third, a hat trick,
        // and 10 before makes it the 11th. Power play, shorthanded and empty net are expected with
        // 0 or 1 before; with 3 before, even a shorthanded goal is just the 4th.
        int before;
        int homeSkaters, awaySkaters;
        bool awayNetEmpty;
        std::string expected;
    } rows[] = {
        {0, 5, 5, false, "1st Goal of Game"},
        {1, 5, 5, false, "2nd Goal of Game"},
        {2, 5, 5, false, str_OL_HATTRICK},
        {3, 5, 5, false, "4th Goal of Game"},
        {10, 5, 5, false, "11th Goal of Game"},
        // The special kinds win over the count, but not over a hat trick.
        {0, 5, 4, false, str_OL_POWERPLAY_GOAL},
        {1, 4, 5, false, str_OL_SHORTHANDED_GOAL},
        {0, 5, 5, true, str_OL_EMPTY_NET_GOAL},
        {2, 5, 4, false, str_OL_HATTRICK},
        {3, 4, 5, false, "4th Goal of Game"},
    };
    for (const auto& r : rows) {
        game->GetPlayerGameStats(0, 2)->goals = static_cast<uint8_t>(r.before);
        OnIce(0, r.homeSkaters);
        OnIce(1, r.awaySkaters, !r.awayNetEmpty);
        Goal(0, 2);
        // Cuts off the time, so "2nd Goal of Game (0:00)" is compared as "2nd Goal of Game".
        const std::string line = Line(2);
        EXPECT_EQ(line.substr(0, line.find(" (")), r.expected)
            << r.before << " " << r.homeSkaters << "-" << r.awaySkaters << (r.awayNetEmpty ? " empty net" : "");
    }
}

TEST_F(BioOverlay, APenaltyIsHeldUntilItsStripIsAskedFor)
{
    At(1, 12, 0);
    tEvent* first = Penalty(1, 3, ePR_BOARDING);
    EXPECT_EQ(bio->pPenaltyEvent, first);
    // The strip's own reference keeps the event out of the pool after delivery; without it the bus
    // could reuse the event before the strip is asked for.
    EXPECT_EQ(first->m_ReferenceCount, 1);
    EXPECT_FALSE(Pooled(first));
    // A second call lets the first go.
    tEvent* second = Penalty(1, 4, ePR_ROUGHING);
    EXPECT_EQ(first->m_ReferenceCount, 0);
    EXPECT_EQ(bio->pPenaltyEvent, second);
    heard.clear();
    Send(ET_SHOW_PENALTY_OVERLAY);
    EXPECT_EQ(bio->pPenaltyEvent, nullptr);
    EXPECT_EQ(second->m_ReferenceCount, 0);
    EXPECT_TRUE(Pooled(second));
    EXPECT_TRUE(InEngine(BIO_PACKAGE));
    EXPECT_EQ(cOLBIO::mBioHidden, 0);
    EXPECT_EQ(Heard(ET_TURBO_HIDE), 1);
    EXPECT_TRUE(Plays(BIO_PACKAGE, "BIO", "SLIDE ON"));
    EXPECT_EQ(Line(1), PlayerLine(1, 4, true));
    char text[64];
    EXPECT_EQ(Line(2), PenaltyTextMapper::GetPenaltyText(ePR_ROUGHING, text, sizeof text));
    // A penalty's time has no brackets: 12:00 left of 20:00 is 8:00 played.
    EXPECT_EQ(Line(3), "8:00");
    // Asked for again with nothing held: nothing.
    Send(ET_SHOW_PENALTY_OVERLAY);
    // The strip is up by now, so a penalty still held would have been queued by this request; a
    // count of 0 shows that none was.
    EXPECT_EQ(bio->mNumDelayedEvents, 0);
}

TEST_F(BioOverlay, AFightingMajorNamesTheFighterOfThatSide)
{
    // Side 1 lost, so its major names slot 5 and side 0's names the winner, slot 6. The slot in
    // the event, 2 in both rows, is passed over.
    cOLFighting::mFightLoserTeamIndex = 1;
    cOLFighting::mFightLoserRosterNum = 5;
    cOLFighting::mFightWinnerRosterNum = 6;
    const struct {
        int side;
        int slotInEvent;
        int shown;
    } rows[] = {{1, 2, 5}, {0, 2, 6}};
    for (const auto& r : rows) {
        Penalty(r.side, r.slotInEvent, ePR_FIGHTING);
        Send(ET_SHOW_PENALTY_OVERLAY);
        EXPECT_EQ(Line(1), PlayerLine(r.side, r.shown, true)) << r.side;
        // The strip must be gone before the next row, or that penalty would wait in the queue and
        // the first line would still name this fighter.
        SlidesOff();
    }
}

TEST_F(BioOverlay, AGoalWhileAStripIsUpWaitsAndShowsWhenItHasSlidOff)
{
    PenaltyStripUp();
    Goal(0, 5);
    EXPECT_EQ(bio->mNumDelayedEvents, 1);
    EXPECT_EQ(Line(1), PlayerLine(1, 4, true)) << "the penalty strip stays as it is";
    heard.clear();
    SlidesOff();
    EXPECT_EQ(bio->mNumDelayedEvents, 0);
    EXPECT_EQ(Line(1), PlayerLine(0, 5, true));
    EXPECT_EQ(Heard(ET_TURBO_HIDE), 1);
    // The test did not send this one: the strip brings a waiting goal up by posting the same
    // request the match uses.
    EXPECT_EQ(Heard(ET_SHOW_BIO_OVERLAY), 1);
    EXPECT_TRUE(InEngine(BIO_PACKAGE));
    EXPECT_EQ(cOLBIO::mBioHidden, 0);
    // Its own slide off, with nothing waiting, gives the turbo meters back.
    heard.clear();
    SlidesOff();
    EXPECT_EQ(cOLBIO::mBioHidden, 1);
    EXPECT_FALSE(InEngine(BIO_PACKAGE));
    EXPECT_EQ(Heard(ET_TURBO_SHOW), 1);
}

TEST_F(BioOverlay, WaitingStripsShowNewestFirstAndAFifthIsDropped)
{
    PenaltyStripUp();
    for (int slot = 2; slot <= 6; ++slot)
        Goal(0, slot);
    // Slots 2 to 5 fill the queue and the goal by slot 6 finds no room.
    EXPECT_EQ(bio->mNumDelayedEvents, cOLBIO::MAX_DELAYED_EVENTS);
    // The first slide off ends the penalty strip and brings up slot 5; the following ones bring up
    // 4, 3 and 2.
    for (int slot = 5; slot >= 2; --slot) {
        SlidesOff();
        EXPECT_EQ(Line(1), PlayerLine(0, slot, true)) << slot;
    }
    SlidesOff();
    EXPECT_EQ(cOLBIO::mBioHidden, 1) << "the fifth goal never shows";
}

TEST_F(BioOverlay, APenaltyAskedForWhileAStripIsUpWaitsAsACopy)
{
    PenaltyStripUp(1, 4);
    tEvent* later = Penalty(0, 6, ePR_CHARGING);
    Send(ET_SHOW_PENALTY_OVERLAY);
    EXPECT_EQ(bio->mNumDelayedEvents, 1);
    // Queuing copies the penalty and drops the reference, so a long wait does not tie up an event
    // of the bus.
    EXPECT_EQ(later->m_ReferenceCount, 0) << "the bus has its event back";
    EXPECT_EQ(bio->pPenaltyEvent, nullptr);
    SlidesOff();
    EXPECT_EQ(Line(1), PlayerLine(0, 6, true));
    char text[64];
    EXPECT_EQ(Line(2), PenaltyTextMapper::GetPenaltyText(ePR_CHARGING, text, sizeof text));
    // The shown copy is the strip's own: the bus never gets it.
    for (const tEvent& copy : bio->mDelayedEventList)
        EXPECT_FALSE(Pooled(&copy));
}

TEST_F(BioOverlay, PlayTheHudOrAReplayComingBackDropsTheWaitingStrips)
{
    for (tEventType type : {ET_FACEOFFLINEUP, ET_GAMEOVER, ET_AUTO_REPLAY_BEGIN, ET_HUD_SHOW, ET_NIS_HUD_SHOW}) {
        PenaltyStripUp();
        Goal(0, 2);
        Goal(0, 3);
        ASSERT_EQ(bio->mNumDelayedEvents, 2);
        Send(type);
        EXPECT_EQ(bio->mNumDelayedEvents, 0) << type;
        EXPECT_EQ(cOLBIO::BioOverlayReadyForDisplay, 0) << type;
        // The strip that is up is not cut off but sent into its slide, and with the queue empty
        // nothing follows it.
        EXPECT_TRUE(Plays(BIO_PACKAGE, "BIO", "SLIDE OFF")) << type;
        SlidesOff();
        EXPECT_EQ(cOLBIO::mBioHidden, 1) << type;
        // Nothing of the dropped ones can come back.
        for (const tEvent& copy : bio->mDelayedEventList)
            EXPECT_FALSE(Pooled(&copy)) << type;
    }
}

TEST_F(BioOverlay, TheLastFaceoffsOfAMatchAskForTheFaceoffStatistics)
{
    // Both conditions are needed: five faceoffs in period 1 do not ask for the statistics, nor
    // does the first of period 3, but the second does.
    const struct {
        int period, faceoffs;
        unsigned char shown;
    } rows[] = {{1, 5, 0}, {3, 1, 0}, {3, 2, 1}};
    for (const auto& r : rows) {
        cOLBIO::bShowFaceoffStats = 0;
        At(r.period, 10, 0);
        Send(ET_PERIOD_START);
        for (int k = 0; k < r.faceoffs; ++k)
            Send(ET_FACEOFFLINEUP);
        // The period start has to reset the count, or the second row would give 5 + 1 = 6 instead
        // of 1.
        EXPECT_EQ(cOLBIO::mNumFacesOffs, r.faceoffs);
        EXPECT_EQ(cOLBIO::bShowFaceoffStats, r.shown) << r.period << " " << r.faceoffs;
    }
}

TEST_F(BioOverlay, AGoalieChangeNamesTheNewGoalieAndHisCity)
{
    // These statics stand for a change already decided: slot 1 replaces slot 0 on side 1.
    tGoaliePerformance::s_bGoalieChangePending = true;
    tGoaliePerformance::s_nNewGoalieRosterNumber = 1;
    tGoaliePerformance::s_nOldGoalieRosterNumber = 0;
    tGoaliePerformance::s_nTeamType = 1;
    heard.clear();
    Send(ET_CHANGE_GOALIE);
    // Handling the event clears the pending change, which is why the second request further down
    // does nothing.
    EXPECT_FALSE(tTeam::IsGoalieChangePending());
    EXPECT_TRUE(InEngine(BIO_PACKAGE));
    EXPECT_EQ(Line(1), PlayerLine(1, 1, false));
    const tFETeam& team = *game->GetTeam(1);
    EXPECT_EQ(Line(2), "Now in goal for " + Name(team.city, sizeof team.city));
    EXPECT_EQ(Line(3), "");
    EXPECT_EQ(Heard(ET_TURBO_HIDE), 1);
    // Asked again with no change pending: the strip is not touched.
    SlidesOff();
    Send(ET_CHANGE_GOALIE);
    EXPECT_FALSE(InEngine(BIO_PACKAGE));
}

TEST_F(BioOverlay, ThePlayerOfTheGameGetsHisTitle)
{
    game->GetPlayerGameStats(1, 3)->goals = 4;
    Send(ET_ANIM_PLAYER_OF_THE_GAME_OVERLAY);
    EXPECT_TRUE(InEngine(BIO_PACKAGE));
    // The choice of the star is left to the game; the test checks that the strip names whoever was
    // chosen.
    const tPlayerRelation star = game->mStarPlayer.relation;
    EXPECT_EQ(Line(1), PlayerLine(static_cast<int>(star.teamIndex), static_cast<int>(star.rosterIndex), true));
    EXPECT_EQ(Line(2), "Player of the Game");
    EXPECT_EQ(Line(3), "");
}

TEST_F(BioOverlay, ThePausedStripWaitsAndOnlyAShownOneResumes)
{
    Send(ET_GAME_PAUSED);
    Send(ET_GAME_RESUMED);
    EXPECT_FALSE(InEngine(BIO_PACKAGE)) << "a hidden strip stays out";
    PenaltyStripUp();
    Send(ET_GAME_PAUSED);
    EXPECT_FALSE(InEngine(BIO_PACKAGE));
    Send(ET_GAME_RESUMED);
    EXPECT_TRUE(InEngine(BIO_PACKAGE));
}

TEST_F(BioOverlay, GoingAwayGivesTheHeldPenaltyBackToTheBus)
{
    tEvent* held = Penalty(0, 3, ePR_INTERFERENCE);
    ASSERT_EQ(held->m_ReferenceCount, 1);
    ASSERT_FALSE(Pooled(held));
    // Freeing the package destroys the screen while it still holds the penalty, so the reference
    // has to be given up on the way out.
    pk->FreePackage(BIO_PACKAGE);
    EXPECT_EQ(pk->FindPackage(BIO_PACKAGE), nullptr);
    EXPECT_EQ(gOLBio, nullptr);
    EXPECT_EQ(held->m_ReferenceCount, 0);
    EXPECT_TRUE(Pooled(held));
    // The screen is gone with its package, so the pointer would dangle from here on.
    bio = nullptr;
}

}  // namespace
