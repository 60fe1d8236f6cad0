// The sides' plays in a whole match the computer plays on the test disc:
// the disc's playbooks bound at start-up, every situation's plays run in
// live play by both sides, each picked from the playbook of the side's
// skater count and timed by its own clock, and every skater with a role.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Global/src/ai/AIScripts.h"
#include "Global/src/ai/Game.h"
#include "Global/src/ai/PlayEngine.h"
#include "Global/src/ai/Team.h"
#include "Global/src/ai/player.h"
#include "Global/src/clock/Clock.h"
#include "tests/system/match/MatchFixture.h"

namespace {

class PlaybookMatch : public MatchTest {
protected:
    // The book a play lies in; -1 for none.
    static int BookOf(const tPlay* play)
    {
        for (int set = 0; set < NUM_PLAYBOOKS; ++set) {
            const tPlaybook* book = GetPlaybook(set);
            if (play >= book->pPlays && play < book->pPlays + book->nNumPlays)
                return set;
        }
        return -1;
    }
    static int BookForSkaters(int skaters) { return skaters == 3 ? 2 : skaters == 4 ? 1 : 0; }

    // What each side's plays did over the match.
    struct Seen {
        std::set<int> situations;  // the types of the picked plays run in live play
        long picks = 0;            // plays picked (not set by the match)
        std::string wrongBook;     // a pick from another book than the skater count's
        std::string badClock;      // a pick whose clock did not start for its time
        std::string noRole;        // a skater without a role while a picked play ran
    } seen[2];
    const tPlay* before[2] = {};

    void Watch()
    {
        if (pTheGame == nullptr)
            return;
        for (int side = 0; side < 2; ++side) {
            const tTeam* team = SideOf(side);
            if (team == nullptr)
                continue;
            const tPlay* play = team->m_pCurrentPlay;
            const bool picked = play != nullptr && play->ePlayId >= NUM_FIXED_PLAYS;
            if (picked && play != before[side] && tGame::ePlaySubState == PSS_GAME_PLAY) {
                Seen& s = seen[side];
                ++s.picks;
                s.situations.insert(play->eType & 7);
                if (BookOf(play) != BookForSkaters(team->m_nNumOnIceSkaters) && s.wrongBook.empty())
                    s.wrongBook = "play " + std::to_string(play->ePlayId) + " of book " +
                                  std::to_string(BookOf(play)) + " with " +
                                  std::to_string(team->m_nNumOnIceSkaters) + " skaters";
                const tClock* clock = team->m_pPlayClock;
                if ((clock->end != play->fExpireTime || clock->counter > 0.1f) && s.badClock.empty())
                    s.badClock = "play " + std::to_string(play->ePlayId) + ": clock " +
                                 std::to_string(clock->counter) + " of " + std::to_string(clock->end);
            }
            if (picked && tGame::ePlaySubState == PSS_GAME_PLAY && seen[side].noRole.empty())
                for (int i = 0; i < team->m_nNumOnIceSkaters && i < tTeam::MAX_ON_ICE; ++i)
                    if (team->m_aNowPlaying[i] != nullptr && team->m_aNowPlaying[i]->m_ePosition == pNoPosition)
                        seen[side].noRole = "slot " + std::to_string(i) + " in play " +
                                            std::to_string(play->ePlayId) + " at " + cMatchDriver::WhereItStands();
            before[side] = play;
        }
    }
};

TEST_F(PlaybookMatch, BothSidesRunThePlaysOfEverySituationFromTheDiscsBooks)
{
    tMatchSetup setup;
    setup.computerPlay = true;
    driver.Enter(setup);
    ASSERT_NE(pPlayEngine, nullptr);
    for (int set = 0; set < NUM_PLAYBOOKS; ++set) {
        EXPECT_EQ(pPlayEngine->pPlaybook[set], GetPlaybook(set)) << set;
        EXPECT_GT(GetPlaybook(set)->nNumPlays, 0) << set;
    }

    ASSERT_TRUE(driver.RunUntil(
        [this] {
            Watch();
            return pTheGame != nullptr && tGame::eGeneralPlayState == GPS_POST_GAME;
        },
        cMatchDriver::MAX_COMPUTER_MATCH_FRAMES))
        << "stuck at " << cMatchDriver::WhereItStands();
    for (int side = 0; side < 2; ++side) {
        SCOPED_TRACE(side);
        const Seen& s = seen[side];
        EXPECT_GT(s.picks, 10);
        EXPECT_EQ(s.situations, (std::set<int>{1, 2, 4})) << "a loose puck, the side's puck and the other side's";
        EXPECT_EQ(s.wrongBook, "");
        EXPECT_EQ(s.badClock, "");
        EXPECT_EQ(s.noRole, "");
    }
}

}  // namespace
