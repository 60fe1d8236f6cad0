// Matches played by script through the real event bus, so that a statistics
// test reads like a match: "home scores short-handed at 3:12 of the second".
// A MatchScript owns the bus, the match store, the match object with its
// period clock and the two teams with their players on the ice; each action
// posts the event the players' or the match's code would post and delivers
// it at once.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "Global/src/ai/Game.h"
#include "Global/src/ai/aipuck.h"
#include "Global/src/ai/Team.h"
#include "Global/src/clock/Clock.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBLines.h"
#include "Global/src/eventman/EventManager.h"
#include "tests/Global/db/teams_support.h"

namespace dbtest {

// The user slots behind an event's players (payload bytes 0 to 3); 8 means
// a computer player.
struct Users {
    int u0 = NO_USER;
    int u1 = NO_USER;
    int u2 = NO_USER;
    int u3 = NO_USER;
    static constexpr int NO_USER = 8;
};

class MatchScript {
public:
    // A match between two league teams as the tables hold them (or empty
    // copies when there are no tables): five skaters in slots 2 to 6 and the
    // goalie in slot 0 on the ice for each side, period 1 at 20:00.
    MatchScript(unsigned homeTeam, unsigned awayTeam);
    ~MatchScript();
    MatchScript(const MatchScript&) = delete;
    MatchScript& operator=(const MatchScript&) = delete;

    cDBGame* game = nullptr;
    tGameData* data = nullptr;

    // Who is on the ice. A goalie of -1 pulls him: the net is empty and the
    // goalie slot of the store holds -1.
    void OnIce(int side, std::vector<int> skaters, int goalie);
    // Keeps the goalie slot in the store but takes him off the ice.
    void EmptyNet(int side);
    // The period and the displayed clock of the events that follow.
    void At(int period, int minutes, int seconds);
    // A human on pad `pad` plays for `side`.
    void Human(int pad, int side, uint32_t profile = 255);

    // The players' and the match's events. A user argument is the user slot
    // of the human playing that player; 8 (the default) is the computer.
    static constexpr int CPU = Users::NO_USER;
    void Shot(int side, int shooter, int user = CPU, int release = RT_WRISTSHOT, bool breakaway = false);
    // Scorer and assistants with their users in payload bytes 0 to 2.
    void Goal(int side, int scorer, int assist1 = -1, int assist2 = -1, Users u = {}, int release = RT_WRISTSHOT);
    void Breakaway(int side, int slot, int user = CPU);
    void PuckReleased(int side, int slot, float heldSeconds, int user = CPU);
    void PassReleased(int side, int passer, int user = CPU);
    void PassCompleted(int side, int passer, int user = CPU);
    void StickCheck(int side, int checker, int user = CPU);
    void BlockedPass(int side, int blocker, int user = CPU);
    void BlockedShot(int side, int blocker, int user = CPU);
    void Penalty(int side, int slot, int reason, int user = CPU);
    void Hit(int hitterSide, int hitter, int hit, int hitterUser = CPU, int hitUser = CPU, bool stumble = false);
    void BodyCheck(int side, int user);
    void GuardPuck(int side, int user);
    void Deke(int side, int user);
    void DekeStumble(int side, int user);
    void Faceoff(int winnerSide, int winner, int loser, int winnerUser = CPU, int loserUser = CPU);
    void Fight(int winnerSide, int winner, int loser, int winnerUser = CPU, int loserUser = CPU);
    void PeriodStart();
    void Intermission();
    void Whistle(int reason);
    void Pause();
    void Resume();
    void Disconnect(int pad);
    void EnterArena();
    void LeaveArena();

    // An event of the type with nobody in it, for a test to fill before
    // Deliver(); Team is the given side.
    tEvent* Post(tEventType type, int side = eHOME);
    // Delivers everything posted, including what the handlers post in turn.
    void Deliver();
    // How many events of a type the bus delivered since the match began.
    int Delivered(tEventType type) const;

    tPlayerGameStats& G(int side, int slot) { return game->mPlayerGameStats[side][slot]; }
    tPlayerGameStats& PG(int side, int slot) { return game->mPlayerPeriodStats[side][slot]; }
    tTeamGameStats& T(int side) { return game->mTeamsGameStats[side]; }
    tTeamPeriodStats& CP(int side) { return game->mTeamsCurPeriodStats[side]; }
    tUserGameStats& U(int slot) { return game->mUsersGameStats[slot]; }
    int Score(int side) const { return data->score[side]; }

    tTeam teams[2];
    // Six skaters (the sixth for a pulled goalie) and the goalie of each side.
    tPlayer* players[2][6] = {};
    tPlayer* goalies[2] = {};
    tGameClock clock{0.0f, 0.0f, 1.0f, -1, nullptr, false};
    tGameClock* matchClock = nullptr;  // the match's own, put back before it goes
    tPuck puck;

private:
    static int Record(void* script, tEvent* e);

    tEventManager* mEvents = nullptr;
    tEventHandlerNode* mRecorder = nullptr;
    std::vector<int> mDelivered;
};

// A small league of two teams, both with two goalies (slots 0 and 1) and
// eighteen skaters (slots 2 to 19), and a match between them.
class MatchTest : public SmallLeagueTest {
protected:
    static constexpr unsigned HOME_TEAM = 17;
    static constexpr unsigned AWAY_TEAM = 0;
    static constexpr int SKATERS = 18;

    void SetUp() override;
    void TearDown() override;
    // Starts the next match of a table of cases; only one match (and one
    // bus) exists at a time.
    MatchScript& NewMatch();

    cDBLines* lines = nullptr;
    MatchScript* m = nullptr;
};

}  // namespace dbtest
