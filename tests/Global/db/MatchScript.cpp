/*
 * Plays a match by posting events on a real bus and delivering each at once, so a test can read
 * the resulting figures right after the call. An action takes a blank event from Post, fills in
 * its players, subtypes and user bytes, then calls Deliver. At, OnIce, EmptyNet and Human post
 * nothing: they set the state that later events meet, so they must come before the action they
 * concern. The fixture at the end fills two teams first and then builds a match on them.
 */
#include "tests/Global/db/MatchScript.h"

#include <cstring>

#include "Global/src/ai/goalie.h"
#include "Global/src/ai/skater.h"

#include "Global/src/db/DBPlayers.h"
#include "Global/src/db/DBRosters.h"
#include "Global/src/db/DBSummary.h"

namespace dbtest {

MatchScript::MatchScript(unsigned homeTeam, unsigned awayTeam)
{
    mEvents = new tEventManager;
    // After every other listener, so that it sees what the match saw.
    mRecorder = mEvents->AddEventHandler(Record, this, 1000, ED_ALL, 1);
    game = new cDBGame;
    data = game->mGameData;
    game->SetTeamIndex(eHOME, homeTeam);
    game->SetTeamIndex(eAWAY, awayTeam);

    CreateGame();
    // CreateGame has to run first, because this keeps the clock it left in place. The script's own
    // clock then stands in, where At can set it directly.
    matchClock = tGame::pGameClock;
    tGame::pGameClock = &clock;
    tGame::ePlaySubState = PSS_GAME_PLAY;
    tGame::eGeneralPlayState = GPS_NORMAL;
    clock.m_fDisplayRatio = 1.0f;

    pHome = &teams[eHOME];
    pAway = &teams[eAWAY];
    for (int side = 0; side < 2; ++side) {
        teams[side].m_nTeamType = side;
        // Six are made although five start, so that OnIce can send out a sixth for a pulled
        // goalie. OnIce picks from this array by position in its list, so a list may hold at most
        // six.
        for (int i = 0; i < 6; ++i)
            players[side][i] = new tSkater(side, 2 + i, i);
        goalies[side] = new tGoalie(side, 0, 5);
    }
    pPuck = &puck;
    OnIce(eHOME, {2, 3, 4, 5, 6}, 0);
    OnIce(eAWAY, {2, 3, 4, 5, 6}, 0);
    At(1, 20, 0);
}

MatchScript::~MatchScript()
{
    for (int side = 0; side < 2; ++side) {
        for (tPlayer* p : players[side])
            delete p;
        delete goalies[side];
        // The teams are members and outlive this body, so their lists must not keep the players
        // just deleted.
        for (tPlayer*& p : teams[side].m_aNowPlaying)
            p = nullptr;
    }
    pPuck = nullptr;
    pHome = nullptr;
    pAway = nullptr;
    tGame::pGameClock = matchClock;  // the match takes its own clock down
    tGame::ePlaySubState = PSS_SETUP_PLAYER_INTRO;
    DestroyGame();
    delete game;
    // The handler holds a pointer to this script, so it leaves the bus before either of them is
    // gone.
    mEvents->RemoveEventHandler(mRecorder);
    delete mEvents;
}

// The player objects are reused: entry i of the list goes to object i, which takes that roster
// number. The goalie follows the skaters in m_aNowPlaying, so five skaters and a goalie put him at
// index 5 and make six players on the ice. With a goalie of -1 the team's current goalie index
// keeps its earlier value.
void MatchScript::OnIce(int side, std::vector<int> skaters, int goalie)
{
    tTeam& team = teams[side];
    team.m_nNumOnIceSkaters = static_cast<int>(skaters.size());
    team.m_nNumOnIcePlayers = team.m_nNumOnIceSkaters;
    tOnIce& onIce = game->mOnIce[side];
    // The store has five skater places. Blanking them first means a short list such as {2, 3, 4}
    // leaves -1 in the last two instead of the previous line's skaters.
    for (int i = 0; i < 5; ++i)
        onIce.skaters[i] = -1;
    for (int i = 0; i < team.m_nNumOnIceSkaters; ++i) {
        tPlayer& p = *players[side][i];
        p.m_ePosition = pLeftDef;
        p.nRosterNumber = static_cast<int16_t>(skaters[i]);
        team.m_aNowPlaying[i] = &p;
        if (i < 5)
            onIce.skaters[i] = skaters[i];
    }
    onIce.goalie = goalie;
    // With six skaters out the goalie keeps his slot but has no place on the ice.
    if (goalie >= 0 && team.m_nNumOnIcePlayers < tTeam::MAX_ON_ICE) {
        tPlayer& g = *goalies[side];
        g.nRosterNumber = static_cast<int16_t>(goalie);
        team.m_aNowPlaying[team.m_nNumOnIcePlayers++] = &g;
        team.m_nCurrentGoalieRosterIndex = goalie;
    }
}

// The goalie stands last in m_aNowPlaying, so cutting the count back to the skaters drops him.
// Calling it with the net already empty changes nothing.
void MatchScript::EmptyNet(int side)
{
    tTeam& team = teams[side];
    if (team.m_nNumOnIcePlayers > team.m_nNumOnIceSkaters)
        team.m_nNumOnIcePlayers = team.m_nNumOnIceSkaters;
}

// The counter holds the displayed time in seconds, so 3:12 gives 192. The two must agree,
// whichever of them is read.
void MatchScript::At(int period, int minutes, int seconds)
{
    data->period = period;
    clock.m_nDisplayMinutes = minutes;
    clock.m_nDisplaySeconds = seconds;
    clock.counter = static_cast<float>(minutes * 60 + seconds);
}

// Each call adds its pad's bit to usersActive, pad 2 adding 4, and none is cleared again during
// the match.
void MatchScript::Human(int pad, int side, uint32_t profile)
{
    data->padSides[pad] = side;
    data->usersActive |= 1 << pad;
    game->mPadSides[pad] = static_cast<uint8_t>(side);
    game->mUsersGameStats[pad].userIndex = profile;
}

// The event is already queued when it is returned, so callers fill it in before Deliver. Its
// pointer should not be kept after that, since events are recycled.
tEvent* MatchScript::Post(tEventType type, int side)
{
    tEvent* e = mEvents->MakeEvent(type);
    // A recycled event keeps its last use's fields: every one is set.
    e->Team = side;
    e->SubType = 0;
    e->SubType2 = 0;
    for (int& p : e->Players)
        p = -1;
    e->Goalies[0] = e->Goalies[1] = -1;
    e->Intensity = 0.0f;
    // Zero would name user slot 0, so a byte with nobody behind it has to hold 8.
    for (unsigned char& b : e->d.EightBytes)
        b = Users::NO_USER;
    return e;
}

// An event posted in the first pass goes out in the second, so the four passes cover the script's
// event and three rounds of follow-ups.
void MatchScript::Deliver()
{
    // What the handlers post while hearing an event arrives in the next pass.
    for (int pass = 0; pass < 4; ++pass)
        tEventManager::SendAllPostedEvents(nullptr, 0.0f, 0.0f);
}

// Only the type is kept, because the event itself may be reused once it is delivered.
int MatchScript::Record(void* script, tEvent* e)
{
    static_cast<MatchScript*>(script)->mDelivered.push_back(e->m_type);
    return 0;
}

// The count includes events the handlers posted themselves, not just the scripted ones.
int MatchScript::Delivered(tEventType type) const
{
    int n = 0;
    for (int t : mDelivered)
        n += t == type ? 1 : 0;
    return n;
}

namespace {
void SetUser(tEvent* e, int byte, int user)
{
    e->d.EightBytes[byte] = static_cast<unsigned char>(user);
}
}  // namespace

void MatchScript::Shot(int side, int shooter, int user, int release, bool breakaway)
{
    tEvent* e = Post(ET_STATS_SHOT, side);
    e->Players[0] = shooter;
    e->SubType = release;
    e->SubType2 = breakaway ? RT_BREAKAWAY : RT_NONE;
    SetUser(e, 0, user);
    Deliver();
}

// Posts the goal alone; a test that wants a shot event as well calls Shot.
void MatchScript::Goal(int side, int scorer, int assist1, int assist2, Users u, int release)
{
    tEvent* e = Post(ET_GOAL, side);
    e->Players[0] = scorer;
    e->Players[1] = assist1;
    e->Players[2] = assist2;
    e->SubType = release;
    SetUser(e, 0, u.u0);
    SetUser(e, 1, u.u1);
    SetUser(e, 2, u.u2);
    // Byte 3 carries the release type and not a user, so u.u3 is ignored. The puck gets the same
    // type before delivery, so both places agree when the handlers run.
    SetUser(e, 3, release);
    puck.m_eReleaseType = static_cast<tReleaseType>(release);
    Deliver();
}

void MatchScript::Breakaway(int side, int slot, int user)
{
    tEvent* e = Post(ET_BREAKAWAY, side);
    e->Players[0] = slot;
    SetUser(e, 0, user);
    Deliver();
}

void MatchScript::PuckReleased(int side, int slot, float heldSeconds, int user)
{
    tEvent* e = Post(ET_PUCK_RELEASED, side);
    e->Players[0] = slot;
    e->Intensity = heldSeconds;
    SetUser(e, 0, user);
    Deliver();
}

void MatchScript::PassReleased(int side, int passer, int user)
{
    tEvent* e = Post(ET_PASSRELEASED, side);
    e->Players[0] = passer;
    SetUser(e, 0, user);
    Deliver();
}

// The passer sits at index 1 here, in Players and in the user bytes alike, while PassReleased puts
// him at 0.
void MatchScript::PassCompleted(int side, int passer, int user)
{
    tEvent* e = Post(ET_PASSCOMPLETED, side);
    e->Players[1] = passer;
    SetUser(e, 1, user);
    Deliver();
}

void MatchScript::StickCheck(int side, int checker, int user)
{
    tEvent* e = Post(ET_STICK_CHECK_SUCCEEDED, side);
    e->Players[1] = checker;
    SetUser(e, 1, user);
    Deliver();
}

void MatchScript::BlockedPass(int side, int blocker, int user)
{
    tEvent* e = Post(ET_BLOCKED_PASS, side);
    e->Players[0] = blocker;
    SetUser(e, 0, user);
    Deliver();
}

void MatchScript::BlockedShot(int side, int blocker, int user)
{
    tEvent* e = Post(ET_BLOCKED_SHOT, side);
    e->Players[0] = blocker;
    SetUser(e, 0, user);
    Deliver();
}

void MatchScript::Penalty(int side, int slot, int reason, int user)
{
    tEvent* e = Post(ET_PENALTY, side);
    e->Players[0] = slot;
    e->SubType = reason;
    SetUser(e, 0, user);
    Deliver();
}

// The event belongs to the hitter's side, yet index 0 is the player who was hit and index 1 the
// hitter, the reverse of the argument order.
void MatchScript::Hit(int hitterSide, int hitter, int hit, int hitterUser, int hitUser, bool stumble)
{
    tEvent* e = Post(stumble ? ET_HIT_CAUSED_STUMBLE : ET_HIT_SUCCEEDED, hitterSide);
    e->Players[0] = hit;
    e->Players[1] = hitter;
    SetUser(e, 0, hitUser);
    SetUser(e, 1, hitterUser);
    Deliver();
}

void MatchScript::BodyCheck(int side, int user)
{
    SetUser(Post(ET_BODY_CHECK_INITIATED, side), 0, user);
    Deliver();
}

void MatchScript::GuardPuck(int side, int user)
{
    SetUser(Post(ET_GUARD_PUCK_SUCCEEDED, side), 0, user);
    Deliver();
}

void MatchScript::Deke(int side, int user)
{
    SetUser(Post(ET_DEKE_SUCCEEDED, side), 0, user);
    Deliver();
}

// The user goes in byte 1, unlike Deke, which uses byte 0.
void MatchScript::DekeStumble(int side, int user)
{
    SetUser(Post(ET_DEKE_CAUSED_STUMBLE, side), 1, user);
    Deliver();
}

void MatchScript::Faceoff(int winnerSide, int winner, int loser, int winnerUser, int loserUser)
{
    tEvent* e = Post(ET_WINS_DRAW, winnerSide);
    e->Players[0] = winner;
    e->Players[1] = loser;
    SetUser(e, 0, winnerUser);
    SetUser(e, 1, loserUser);
    Deliver();
}

// The fighters are at Players 4 and 5 while their users are in bytes 0 and 1, so the two indexes
// do not match here.
void MatchScript::Fight(int winnerSide, int winner, int loser, int winnerUser, int loserUser)
{
    tEvent* e = Post(ET_FIGHT_WINNER, winnerSide);
    e->Players[4] = winner;
    e->Players[5] = loser;
    SetUser(e, 0, winnerUser);
    SetUser(e, 1, loserUser);
    Deliver();
}

void MatchScript::PeriodStart()
{
    Post(ET_PERIOD_START);
    Deliver();
}

void MatchScript::Intermission()
{
    Post(ET_INTERMISSION);
    Deliver();
}

void MatchScript::Whistle(int reason)
{
    Post(ET_WHISTLE_BLOWN)->SubType = reason;
    Deliver();
}

void MatchScript::Pause()
{
    Post(ET_GAME_PAUSED);
    Deliver();
}

void MatchScript::Resume()
{
    Post(ET_GAME_RESUMED);
    Deliver();
}

void MatchScript::Disconnect(int pad)
{
    tEvent* e = Post(ET_CONTROLLER_STATUS_CHANGED);
    e->SubType = 0;
    e->SubType2 = pad;
    Deliver();
}

void MatchScript::EnterArena()
{
    Post(ET_ENTER_ARENA);
    Deliver();
}

void MatchScript::LeaveArena()
{
    Post(ET_LEAVE_ARENA);
    Deliver();
}

void MatchTest::SetUp()
{
    SmallLeagueTest::SetUp();
    lines = new cDBLines(kNoTable);
    // The teams are filled before the match is made, because the match copies them from the
    // tables. The skaters' last value falls from 90 in slot 2 to 73 in slot 19.
    for (unsigned team : {HOME_TEAM, AWAY_TEAM}) {
        Put(team, 0, 0, 80);
        Put(team, 1, 0, 70);
        for (int i = 0; i < SKATERS; ++i)
            Put(team, 2 + i, 1 + i % 3, 90 - i);
    }
    m = new MatchScript(HOME_TEAM, AWAY_TEAM);
}

// The old match must go first: its destructor clears the global puck and team pointers, which
// would otherwise wipe out those of the new one. References into the previous match are dead after
// this call.
MatchScript& MatchTest::NewMatch()
{
    delete m;
    m = new MatchScript(HOME_TEAM, AWAY_TEAM);
    return *m;
}

void MatchTest::TearDown()
{
    delete m;
    delete lines;
    SmallLeagueTest::TearDown();
}

}  // namespace dbtest
