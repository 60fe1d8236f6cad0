// The match's listener on the event bus, through the real sides, puck, nets,
// physics and bus: goals and what stops a puck from being one, goal
// payloads, penalties a goal ends, shootout goals, the catch-up difficulty,
// puck contacts (sounds, blocks, icing, interceptions, credits), pads, and
// the stoppages and counts of the other events. Packed player words that
// name nobody change nothing.
#include <gtest/gtest.h>

#include <cstring>

#include "Global/src/ai/Game.h"
#include "Global/src/ai/PenaltyBox.h"
#include "Global/src/ai/control.h"
#include "Global/src/ai/handling.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/gRender/DrawableProp.h"
#include "Global/src/pad/GlobalPad.h"
#include "Global/src/pad/GlobalPadManager.h"
#include "Global/src/phobject/PhysicsPuck.h"
#include "Global/src/phobject/PuckCollision.h"
#include "Global/src/sound/Sound.h"
#include "psx2/src/dunmarnet/NetPadManager.h"
#include "tests/Global/ai/SceneFixture.h"

namespace {

using aitest::Scene;
using aitest::SceneFixture;

// Builds the player word that contact events carry: the roster number plus 256 for the away side.
// Home's 3 stays 3 and away's 13 becomes 269, so a plain roster number reads as a home player.
int Packed(const tPlayer& p)
{
    return p.nRosterNumber + 256 * p.nTeamType;
}

// A pad that is plugged in.
class PresentPad : public tGlobalPad {
public:
    explicit PresentPad(int n) : tGlobalPad(n) {}
    // Answers yes without asking any hardware, so code that skips missing pads takes this one as
    // usable.
    int IsValid() override { return 1; }
};

// The eight pads, those named plugged in.
class Pads {
public:
    // Swaps the listed slots for pads that report themselves present and leaves the others as the
    // manager made them. The slot's first pad is deleted before the pointer is overwritten, or it
    // would leak.
    explicit Pads(std::initializer_list<int> present)
    {
        for (int n : present) {
            delete manager.m_aPads[n];
            manager.m_aPads[n] = new PresentPad(n);
        }
    }
    // There is no range check, so n has to be one of the eight slots, 0 to 7.
    tGlobalPad& operator[](int n) { return *manager.m_aPads[n]; }
    tGlobalPadManager manager;
};

// A regular match on the real rink with its database, whose statistics
// count the goals as the game's do before the match hears of them, two
// skaters and a goalie a side, play live, the period clock with a minute to
// go and a sound manager that keeps what it is asked to play.
class MatchEventsTest : public SceneFixture {
protected:
    // Order matters here. The database and its settings are in place before Build makes the match,
    // since the match reads them. The three globals replaced on the way are remembered first, so
    // TearDown can put them back for the next test.
    void SetUp() override
    {
        SceneFixture::SetUp();
        savedGame = cDBGame::mDBGameInstance;
        db = new cDBGame;
        cDBGame::mDBGameInstance = db;
        settings().periodLength = 1;
        settings().skillLevel = 1;
        data().period = 1;
        Build(2);
        // The pointer belongs to the match made by this Build. A test that builds again has to
        // fetch it again before using it, as the two tests that rebuild inside their loops do.
        game = static_cast<tNormalGame*>(pTheGame);
        // The counter holds the seconds left in the period, so 60 keeps the horn well away from
        // tests that do not set a time themselves.
        tGame::pGameClock->counter = 60.0f;
        savedSounds = pSndFX;
        pSndFX = &sounds;
        savedGoals = gAllowGoals;
        gAllowGoals = 1;
    }
    void TearDown() override
    {
        // The sound global points at a member of this fixture, so it must be put back before the
        // fixture is destroyed or it would dangle.
        gAllowGoals = savedGoals;
        pSndFX = savedSounds;
        // The match reads its database to the end, and the database leaves
        // the bus before the bus goes.
        scene.reset();
        delete db;
        cDBGame::mDBGameInstance = savedGame;
        SceneFixture::TearDown();
    }

    // These short accessors go through db and scene without a check, so they work only between
    // SetUp and TearDown. Side 0 is home and side 1 is away throughout.
    tGameSettings& settings() { return *db->GetGameSettings(); }
    tGameData& data() { return *db->GetGameData(); }
    tTeamGameStats& stats(int side) { return *db->GetTeamGameStats(side); }
    tTeam& home() { return scene->teams[0]; }
    tTeam& away() { return scene->teams[1]; }
    // After the default Build(2) the index i is 0 or 1; higher ones need a larger build.
    tSkater& skater(int side, int i) { return *scene->skaters[side][i]; }
    tGoalie& goalie(int side) { return *scene->goalies[side]; }

    // Hands out what is queued, including what the handlers post while it runs. That is why a test
    // can report a puck in the net and, after one call, check both the goal event and the score
    // that follows from it.
    void Deliver() { tEventManager::SendAllPostedEvents(nullptr, 0.0f, 0.0f); }
    // Clears the records of events and sounds so the next case counts from zero. It leaves the
    // match itself alone: play state, puck and credits keep what the last case did to them, and a
    // loop has to set those again.
    void Forget()
    {
        heard.clear();
        posted.clear();
        sounds.ClearRequests();
    }

    // An event as the bus hands it out, every field a handler may read set.
    static tEvent* Make(tEventType type, int team = 0)
    {
        // The event is on the bus as soon as it is made; there is no separate post step. Callers
        // fill in the returned event before the next Deliver and must not hold on to it
        // afterwards.
        tEvent* e = pEventManager->MakeEvent(type);
        e->Team = team;
        e->SubType = e->SubType2 = 0;
        // The default is -1 because 0 is a valid word: it would read as home's roster number 0.
        for (int& w : e->Players)
            w = -1;
        std::memset(e->d.EightBytes, 0, sizeof(e->d.EightBytes));
        e->Intensity = 0.0f;
        e->v3Location = bVector3(0.0f, 0.0f, 0.0f);
        return e;
    }
    // The physics names the net the puck went into by its body.
    void PuckInNet(const tPhysicsNet* net)
    {
        tEvent* e = Make(ET_PUCK_WENT_IN_NET);
        // Copies the pointer itself, not the net it points to, into the payload. Nothing is
        // dereferenced here, so a test may pass null or the address of some other object.
        std::memcpy(e->d.EightBytes, &net, sizeof(net));
        Deliver();
    }
    // Reports a contact straight to the handlers with no physics step. The word is a packed
    // player, or -1 when the puck hit no person. The location is fixed and need not match where
    // the puck is, which some tests use to tell the two apart.
    void PuckHits(tEventType type, int word, int joint, float intensity = 3.0f)
    {
        tEvent* e = Make(type);
        e->Players[0] = word;
        e->d.TwoLongs[0] = joint;
        e->Intensity = intensity;
        e->v3Location = bVector3(1.0f, 2.0f, 0.3f);
        Deliver();
    }
    // The last sound asked for, ET_SE_NONE when none was.
    tSoundEventType LastSound() const
    {
        const tSoundRequest* r = sounds.Request(0);
        return r != nullptr ? r->type : ET_SE_NONE;
    }
    // A penalty the side is serving in a box of its own, counted for a while.
    tPenaltyBox& BoxWithPenalty(tTeam& side, tPlayer& offender, ePenaltyReason reason, float served)
    {
        // The box is created once and then reused, so two calls for the same side leave two
        // penalties in one box.
        if (side.m_pPenaltyBox == nullptr)
            side.m_pPenaltyBox = new tPenaltyBox(&side);
        side.m_pPenaltyBox->AddPlayerToBox(&offender, reason);
        // The penalty just added is the last active one, hence the count minus one. Its clock
        // counts time served, so 40 has run longer than 20.
        side.m_pPenaltyBox->aActivePenalties[side.m_pPenaltyBox->nNumActivePenalties - 1]->pPenaltyClock->counter =
            served;
        return *side.m_pPenaltyBox;
    }
    // The match as the catch-up sees it: the skill, the switch, which sides
    // have pads (bit 0 home, bit 1 away) and the goals counted so far.
    void Standing(int skill, bool catchUp, int humans, int homeGoals, int awayGoals)
    {
        // Sets what the difficulty is worked out from and nothing else. The controller counts are
        // bare numbers with no controllers behind them, so the tests set them back to zero when
        // they are done.
        settings().skillLevel = static_cast<uint8_t>(skill);
        settings().advanced.catchUpLogic = catchUp ? 1 : 0;
        home().m_nNumberControllers = humans & 1 ? 1 : 0;
        away().m_nNumberControllers = humans & 2 ? 1 : 0;
        stats(0).goals = static_cast<uint8_t>(homeGoals);
        stats(1).goals = static_cast<uint8_t>(awayGoals);
        // 7 is a marker that no changed case in the tables works out to, so finding 7 afterwards
        // means the level was left alone. A new case whose result is 7, such as base 8 with the
        // human one goal behind, would blur that.
        game->nDifficultyLevel = 7;
    }
    tPenaltyBox& EmptyBox(tTeam& side)
    {
        // Creates a box if the side has none and adds no penalty. A box that already exists is
        // returned with whatever it holds.
        if (side.m_pPenaltyBox == nullptr)
            side.m_pPenaltyBox = new tPenaltyBox(&side);
        return *side.m_pPenaltyBox;
    }

    // Owned by the fixture: made in SetUp and deleted in TearDown after the scene is gone.
    cDBGame* db = nullptr;
    cDBGame* savedGame = nullptr;
    // Borrowed from the scene, not owned, and stale after another Build.
    tNormalGame* game = nullptr;
    tSFXManager sounds;
    tSFXManager* savedSounds = nullptr;
    int savedGoals = 1;
};

// The first two rows count and each later row spoils one condition, so a failure points at the
// check that was lost. The clock limit lies above 0.05 s and no higher than 0.1 s.
TEST_F(MatchEventsTest, APuckInTheNetIsAGoalOnlyInLivePlayBeforeTheHorn)
{
    struct Case {
        const char* what;
        float clock;  // seconds left in the period
        tPlaySubState state;
        bool pending, held, allowed;
        bool goal;
    } cases[] = {
        {"a minute to go", 60.0f, PSS_GAME_PLAY, false, false, true, true},
        {"a tenth to go", 0.1f, PSS_GAME_PLAY, false, false, true, true},
        {"0.05 s to go: after the horn", 0.05f, PSS_GAME_PLAY, false, false, true, false},
        {"the whistle has gone", 60.0f, PSS_POST_WHISTLE, false, false, true, false},
        {"during the faceoff", 60.0f, PSS_DOING_FACEOFF, false, false, true, false},
        {"a goal is already being given", 60.0f, PSS_GAME_PLAY, true, false, true, false},
        {"someone holds the puck", 60.0f, PSS_GAME_PLAY, false, true, true, false},
        {"goals switched off", 60.0f, PSS_GAME_PLAY, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Forget();
        // Every input is written again for each row, because a goal that counted leaves the state
        // at the whistle and would make the next row fail for the wrong reason.
        tGame::ePlaySubState = c.state;
        tGame::pGameClock->counter = c.clock;
        game->bGoalPending = c.pending;
        scene->puck->pOwner = c.held ? &skater(0, 0) : nullptr;
        gAllowGoals = c.allowed ? 1 : 0;
        PuckInNet(pPositiveNet);
        // The owner is taken away before the checks so that a held puck does not carry over into
        // the next row.
        scene->puck->pOwner = nullptr;
        EXPECT_EQ(Heard(ET_GOAL), c.goal ? 1 : 0);
        // Compares two truths: the goal sound must be there when the goal counts and absent when
        // it does not.
        EXPECT_EQ(LastSound() == ET_SE_GOAL, c.goal);
        if (c.goal) {
            EXPECT_EQ(tGame::ePlaySubState, PSS_BLOW_WHISTLE);
            EXPECT_EQ(game->eFaceoffReason, FR_GOAL);
        } else {
            EXPECT_EQ(tGame::ePlaySubState, c.state);
        }
    }
}

TEST_F(MatchEventsTest, AShotIntoTheNetIsOneGoalTheWhistleAndTheCelebration)
{
    // Away's goalie steps aside; home's wrist shot from the slot goes in.
    Scene::Place(goalie(1), 8.0f, 20.0f, 0xC000, ANM_STAND);
    // Credits are roster numbers first, then the users behind them. Here 4 scored, 3 assisted and
    // -1 marks no second assist; user 8 stands for no human, being one past the last pad, 7.
    home().m_aGoalCredits = {{4, 3, -1}, {8, 8, 8}};
    tPuck& puck = *scene->puck;
    puck.Teleport(bVector3(0.0f, 17.0f, 0.0127f));
    // The shot is fired on the puck directly and not by a skater, so the release type and team are
    // filled in by hand.
    puck.m_eReleaseType = RT_WRISTSHOT;
    puck.m_pReleaseTeam = &home();
    puck.Shoot(bVector3(0.0f, 20.0f, 0.0f), bVector3(0.0f, 0.0f, 0.0f));
    // Gives the puck at most 60 frames to get in and stops at the first goal, so a miss fails at
    // the assertion below instead of looping on.
    for (int frame = 0; frame < 60 && Heard(ET_GOAL) == 0; ++frame)
        scene->Frame();
    // The extra frames let the whistle and the celebration happen, and would also show a second
    // goal if the puck in the net were counted twice.
    scene->Run(30);
    EXPECT_EQ(Heard(ET_PUCK_WENT_IN_NET), 1);
    ASSERT_EQ(Heard(ET_GOAL), 1);
    EXPECT_EQ(Last(ET_GOAL)->team, 0);
    EXPECT_EQ(Last(ET_GOAL)->players[0], 4);
    EXPECT_EQ(Last(ET_GOAL)->players[1], 3);
    // The match step after the goal blew the whistle for it.
    EXPECT_EQ(Heard(ET_WHISTLE_BLOWN), 1);
    EXPECT_EQ(Last(ET_WHISTLE_BLOWN)->subType, FR_GOAL);
    EXPECT_EQ(game->m_eFaceoffZone, FACEOFF_ZONE_1);
    // The scorer celebrates: still gliding before it, or into the act.
    EXPECT_TRUE((skater(0, 0).m_eCurrentDesire & D_CELEBRATE_GOAL) != 0 ||
                skater(0, 0).m_eCurrentAction == A_CELEBRATE_GOAL);
    // The database counted the goal from the event. Score and statistics are separate numbers and
    // have to agree.
    EXPECT_EQ(data().score[0], 1);
    EXPECT_EQ(data().score[1], 0);
    EXPECT_EQ(stats(0).goals, 1);
}

TEST_F(MatchEventsTest, AShotThatGoesInAsTheHornSoundsIsNoGoal)
{
    Scene::Place(goalie(1), 8.0f, 20.0f, 0xC000, ANM_STAND);
    // The time left is already inside the limit where a goal no longer counts, although the clock
    // is not yet at zero. The goalie is out of the way, so the clock is what refuses the goal.
    tGame::pGameClock->counter = 0.05f;
    tPuck& puck = *scene->puck;
    puck.Teleport(bVector3(0.0f, 22.0f, 0.0127f));
    puck.Shoot(bVector3(0.0f, 20.0f, 0.0f), bVector3(0.0f, 0.0f, 0.0f));
    scene->Run(30);
    // The puck at rest in the net is handed to that end's goalie; carried,
    // it seeks his blade and meets the goal mouth from inside, which reports
    // it in the net again at every answer. None of it is a goal.
    EXPECT_GE(Heard(ET_PUCK_WENT_IN_NET), 1);
    EXPECT_EQ(Heard(ET_GOAL), 0);
    EXPECT_EQ(Heard(ET_WHISTLE_BLOWN), 0);
}

// A side scores in the net whose sign matches its direction. With home attacking -1, the positive
// net is the one away attacks, so a puck there is away's goal. All four combinations are covered.
TEST_F(MatchEventsTest, TheNetScoredInAndTheEndsDecideWhoScored)
{
    struct Case {
        int homeDirection;
        bool positiveNet;
        int scorer;
    } cases[] = {{1, true, 0}, {1, false, 1}, {-1, true, 1}, {-1, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "home attacks " << c.homeDirection << ", positive net " << c.positiveNet);
        Forget();
        tGame::ePlaySubState = PSS_GAME_PLAY;
        // Both directions are set together, as the two sides have to attack opposite ends for the
        // scorer to be well defined.
        home().m_nDirection = c.homeDirection;
        away().m_nDirection = -c.homeDirection;
        PuckInNet(c.positiveNet ? pPositiveNet : pNegativeNet);
        const Posted* goal = Last(ET_GOAL);
        ASSERT_NE(goal, nullptr);
        EXPECT_EQ(goal->team, c.scorer);
        // For a goal this field holds the scoring side, not a side at fault.
        EXPECT_EQ(game->nOffendingTeam, c.scorer);
    }
}

TEST_F(MatchEventsTest, APuckInSomethingThatIsNoNetOfTheMatchIsNoGoal)
{
    // Neither pointer may be read as a net, so the handler has to compare the address with the two
    // real nets before it uses it. The second is a live object of another type, which a mere null
    // check would let through.
    tPhysicsNet* const bogus[] = {nullptr, reinterpret_cast<tPhysicsNet*>(&skater(0, 0))};
    for (const tPhysicsNet* net : bogus) {
        Forget();
        PuckInNet(net);
        EXPECT_EQ(Heard(ET_GOAL), 0);
        EXPECT_EQ(tGame::ePlaySubState, PSS_GAME_PLAY);
    }
}

// Each row drives one goal by away and checks how the shot is packed into the event. Byte 3 is 5
// for either kind of breakaway and 2 for the rest. Byte 4 carries the sub-type for a slap shot
// alone; the wrist shot with sub-type 1 still gives 255.
TEST_F(MatchEventsTest, AGoalCarriesItsCreditsUsersAndTheShot)
{
    struct Case {
        const char* what;
        tReleaseType release;
        int subType;  // of the shot
        bool breakawayShot, onFire;
        unsigned char kind, slapshot;
        // True where the puck went in off something other than a shot: the goal then has to report
        // a shot for the statistics as well, or the side would have a goal without one.
        bool statsShot;
    } cases[] = {
        {"a slap shot", RT_SLAPSHOT, 2, false, false, 2, 2, false},
        {"a wrist shot on fire", RT_WRISTSHOT, 1, false, true, 2, 255, false},
        {"a breakaway", RT_BREAKAWAY, 0, false, false, 5, 255, false},
        {"a wrist shot off a breakaway", RT_WRISTSHOT, 0, true, false, 5, 255, false},
        {"a pass that went in", RT_PASS, 0, false, false, 2, 255, true},
        {"a puck knocked in", RT_KNOCKEDLOOSE, 0, false, false, 2, 255, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Forget();
        tGame::ePlaySubState = PSS_GAME_PLAY;
        // All six credits differ enough to show a mix-up: players 13, 14 and 12 must land in the
        // player slots, and users 3, 8 and 5 in bytes 0 to 2.
        away().m_aGoalCredits = {{13, 14, 12}, {3, 8, 5}};
        away().m_bOnFire = c.onFire;
        scene->puck->m_eReleaseType = c.release;
        scene->puck->m_eReleaseSubType = c.subType;
        scene->puck->m_bIsBreakawayShot = c.breakawayShot;
        // Away attacks the negative end in the default set-up, so this is away's goal.
        PuckInNet(pNegativeNet);

        const Posted* goal = Last(ET_GOAL);
        ASSERT_NE(goal, nullptr);
        EXPECT_EQ(goal->team, 1);
        EXPECT_EQ(goal->subType, c.release);
        EXPECT_EQ(goal->subType2, c.onFire ? 1 : 0);
        EXPECT_EQ(goal->players[0], 13);
        EXPECT_EQ(goal->players[1], 14);
        EXPECT_EQ(goal->players[2], 12);
        EXPECT_EQ(goal->bytes[0], 3);
        EXPECT_EQ(goal->bytes[1], 8);
        EXPECT_EQ(goal->bytes[2], 5);
        EXPECT_EQ(goal->bytes[3], c.kind);
        EXPECT_EQ(goal->bytes[4], c.slapshot);

        const Posted* shot = Last(ET_STATS_SHOT);
        // Checks both ways: the extra shot must be there for a pass or a loose puck and missing
        // for a real shot, which would otherwise be counted twice.
        ASSERT_EQ(shot != nullptr, c.statsShot);
        if (shot != nullptr) {
            EXPECT_EQ(shot->team, 1);
            EXPECT_EQ(shot->players[0], 13);
            EXPECT_EQ(shot->players[1], 14);
            EXPECT_EQ(shot->bytes[0], 8);
            EXPECT_EQ(shot->subType, 0);
        }
        // The goal was given: the scorer's fire went out with the whistle.
        EXPECT_FALSE(away().m_bOnFire);
    }
}

TEST_F(MatchEventsTest, TheGoalWhistleCelebratesAndEndsTheMatchWhenItIsOver)
{
    // Whoever was on fire, a goal puts it out.
    home().m_bOnFire = away().m_bOnFire = 1;
    PuckInNet(pPositiveNet);
    EXPECT_FALSE(home().m_bOnFire);
    EXPECT_FALSE(away().m_bOnFire);
    EXPECT_EQ(tGame::ePlaySubState, PSS_BLOW_WHISTLE);
    EXPECT_EQ(game->eFaceoffReason, FR_GOAL);
    EXPECT_EQ(game->nOffendingTeam, 0);
    // The pending mark is cleared within the same delivery. If it stayed set, the next puck in the
    // net would be refused.
    EXPECT_EQ(game->bGoalPending, 0);
    // The scorer celebrates: still gliding before it, or into the act.
    EXPECT_TRUE((skater(0, 0).m_eCurrentDesire & D_CELEBRATE_GOAL) != 0 ||
                skater(0, 0).m_eCurrentAction == A_CELEBRATE_GOAL);
    EXPECT_NE(skater(0, 1).m_eCurrentDesire & D_CELEBRATE_GOAL, 0);
    // The other side hangs its heads, some of them: nobody there cheers.
    EXPECT_EQ(skater(1, 0).m_eCurrentDesire & D_CELEBRATE_GOAL, 0);
    EXPECT_EQ(skater(1, 1).m_eCurrentDesire & D_CELEBRATE_GOAL, 0);

    // The statistics count the goal before the match hears of it: from 5-1
    // to 6-1 with the mercy rule at five ends the match.
    settings().mercyRule = 1;
    settings().mercyGoals = 5;
    data().score[0] = 5;
    data().score[1] = 1;
    // The goal before left the state at the whistle, so play has to be made live again or this
    // puck would not count.
    tGame::ePlaySubState = PSS_GAME_PLAY;
    PuckInNet(pPositiveNet);
    EXPECT_EQ(game->eFaceoffReason, FR_GAME_OVER);

    // Sudden death: away's goal in overtime ends it 2-3.
    settings().mercyRule = 0;
    // Period 4 is overtime. The mercy rule is switched off above so that sudden death alone can
    // end the match at 2-3.
    data().period = 4;
    data().score[0] = data().score[1] = 2;
    tGame::ePlaySubState = PSS_GAME_PLAY;
    PuckInNet(pNegativeNet);
    EXPECT_EQ(game->eFaceoffReason, FR_GAME_OVER);
    EXPECT_EQ(game->nOffendingTeam, 1);
    EXPECT_EQ(data().score[1], 3);
}

TEST_F(MatchEventsTest, ASecondPuckInANetWhileAGoalIsGivenCountsForNothing)
{
    // Two nets reported in one pass of the bus: the second finds the first
    // goal pending.
    for (const tPhysicsNet* net : {static_cast<const tPhysicsNet*>(pPositiveNet),
                                   static_cast<const tPhysicsNet*>(pNegativeNet)}) {
        tEvent* e = Make(ET_PUCK_WENT_IN_NET);
        std::memcpy(e->d.EightBytes, &net, sizeof(net));
    }
    // Events are handled in the order they were made. The positive net comes first, so home's goal
    // stands, and the goal event it posts waits behind the second net report.
    Deliver();
    ASSERT_EQ(Heard(ET_GOAL), 1);
    EXPECT_EQ(Last(ET_GOAL)->team, 0);
    EXPECT_EQ(game->nOffendingTeam, 0);
}

TEST_F(MatchEventsTest, AComputerSideTwoUpInTheThirdPlaysSafeFromTheGoalOrThePeriodOn)
{
    settings().skillLevel = 2;
    data().period = 3;
    // Set one short of the lead under test: the statistics add the goal itself, so 2-1 becomes 3-1
    // by the time the match looks.
    stats(0).goals = 2;
    stats(1).goals = 1;
    // Home's goal makes it 3-1.
    PuckInNet(pPositiveNet);
    EXPECT_EQ(home().m_nTeamPlayStyle, 1);
    EXPECT_EQ(away().m_nTeamPlayStyle, 0);

    // Away pulls one back: home no longer sits on its lead.
    tGame::ePlaySubState = PSS_GAME_PLAY;
    PuckInNet(pNegativeNet);
    EXPECT_EQ(home().m_nTeamPlayStyle, 0);

    // A new period looks again: 3-2 in the second period is no lead to keep,
    // 4-2 in the third is.
    stats(0).goals = 4;
    // Home's goals were raised to 4 before both period starts, so the lead is 4-2 in each and the
    // period number alone makes the difference.
    data().period = 2;
    Make(ET_PERIOD_START);
    Deliver();
    EXPECT_EQ(home().m_nTeamPlayStyle, 0);
    data().period = 3;
    Make(ET_PERIOD_START);
    Deliver();
    EXPECT_EQ(home().m_nTeamPlayStyle, 1);
}

TEST_F(MatchEventsTest, APowerPlayGoalEndsTheLongestPenaltyButNeverAFight)
{
    // Away serves two penalties, home none: home's goal ends the one that
    // has run longest.
    tPenaltyBox& box = BoxWithPenalty(away(), skater(1, 0), ePR_ROUGHING, 20.0f);
    BoxWithPenalty(away(), skater(1, 1), ePR_CHARGING, 40.0f);
    EmptyBox(home());
    PuckInNet(pPositiveNet);
    // Of the penalties served for 20 and 40 seconds, the one at 40 goes and the one at 20 stays.
    ASSERT_EQ(box.nNumActivePenalties, 1);
    EXPECT_EQ(box.aActivePenalties[0]->nRosterNumber, skater(1, 0).nRosterNumber);
    // A penalty ended by a goal is not announced as one that ran out.
    EXPECT_EQ(Heard(ET_PENALTY_EXPIRED), 0);

    // Four on four: a goal ends nothing.
    BoxWithPenalty(home(), skater(0, 0), ePR_ROUGHING, 30.0f);
    tGame::ePlaySubState = PSS_GAME_PLAY;
    PuckInNet(pPositiveNet);
    EXPECT_EQ(box.nNumActivePenalties, 1);
    EXPECT_EQ(home().m_pPenaltyBox->nNumActivePenalties, 1);

    // A fighting major is never cut short.
    home().m_pPenaltyBox->CancelAllPenalties();
    // The type is changed in place on the penalty already being served, leaving its clock and
    // player as they were.
    box.aActivePenalties[0]->ePenaltyType = ePR_FIGHTING;
    tGame::ePlaySubState = PSS_GAME_PLAY;
    PuckInNet(pPositiveNet);
    EXPECT_EQ(box.nNumActivePenalties, 1);
}

TEST_F(MatchEventsTest, AGoalAgainstADelayedPenaltyWithdrawsItWhenTheBoxIsEmpty)
{
    EmptyBox(away());
    EmptyBox(home());
    away().m_fInfractionMeter = 100.0f;
    // The fields are the reason, the offending side, his roster number, his user (8 for none) and
    // the place. Once the goal withdraws the penalty the test holds no pointer to it and must not
    // look at it.
    game->m_aPenaltyQueue.AddTail(new tPenalty{ePR_ROUGHING, 1, 13, 8, bVector3(0.0f, 5.0f, 0.0f)});
    PuckInNet(pPositiveNet);
    EXPECT_EQ(Heard(ET_GOAL), 1);
    EXPECT_TRUE(game->m_aPenaltyQueue.IsEmpty());
    // Withdrawing the penalty also brings the side's meter down from 100 to 50. In the test after
    // this one the penalty stands and the meter stays at 100.
    EXPECT_FLOAT_EQ(away().m_fInfractionMeter, 50.0f);
    EXPECT_EQ(away().m_pPenaltyBox->nNumActivePenalties, 0);
}

TEST_F(MatchEventsTest, AGoalAgainstADelayedPenaltyFreesTheOldestInTheBoxInstead)
{
    // Away is a man short already and has a second penalty coming: the goal
    // sends the first man back, and the second still goes in.
    tPenaltyBox& box = BoxWithPenalty(away(), skater(1, 0), ePR_CHARGING, 30.0f);
    EmptyBox(home());
    away().m_fInfractionMeter = 100.0f;
    tPenalty* delayed = new tPenalty{ePR_ROUGHING, 1, 14, 8, bVector3(0.0f, 5.0f, 0.0f)};
    game->m_aPenaltyQueue.AddTail(delayed);
    PuckInNet(pPositiveNet);
    EXPECT_EQ(box.nNumActivePenalties, 0);
    ASSERT_FALSE(game->m_aPenaltyQueue.IsEmpty());
    // Compares addresses, not contents: the very penalty that was queued has to be at the head,
    // not a copy or another one.
    EXPECT_EQ(bPList<tPenalty>::ObjectOf(game->m_aPenaltyQueue.GetHead()), delayed);
    EXPECT_FLOAT_EQ(away().m_fInfractionMeter, 100.0f);
}

TEST_F(MatchEventsTest, ASideWithAPenaltyComingCannotScoreTheWhistleGoesInstead)
{
    // The penalty is against side 0, the same side that puts the puck in the net. The two tests
    // before this have it against the other side.
    game->m_aPenaltyQueue.AddTail(new tPenalty{ePR_INTERFERENCE, 0, 4, 8, bVector3(0.0f, 0.0f, 0.0f)});
    PuckInNet(pPositiveNet);
    EXPECT_EQ(Heard(ET_GOAL), 0);
    EXPECT_NE(LastSound(), ET_SE_GOAL);
    EXPECT_EQ(tGame::ePlaySubState, PSS_BLOW_WHISTLE);
    EXPECT_EQ(game->eFaceoffReason, FR_PENALTY);
    EXPECT_EQ(game->nOffendingTeam, 0);
    // The penalty stays queued, because the player still has to be sent off after the whistle.
    EXPECT_FALSE(game->m_aPenaltyQueue.IsEmpty());
}

TEST_F(MatchEventsTest, InAShootoutOnlyThePositiveNetCountsAndNamesTheShooter)
{
    tGame::ePlaySubState = PSS_SHOOTOUT;
    game->m_nShootoutTeamType = 1;
    home().m_nDirection = -1;
    away().m_nDirection = 1;
    // The shooter is looked up by side and index, so slot 3 of away's list has to hold the number
    // expected in the event, packed as 256 + 14 = 270.
    game->m_nAwayShootoutRosterNumbers[3] = 14;
    game->m_nShootoutPlayerIndex = 3;
    game->m_nShootoutLevel = 3;
    game->m_nAwayShootoutGoals = 1;
    game->m_nHomeShootoutGoals = 3;

    // In ordinary play this would be home's goal, since home attacks the negative end here. In a
    // shootout it posts no goal and play goes on.
    PuckInNet(pNegativeNet);
    EXPECT_EQ(Heard(ET_SHOOTOUT_GOAL) + Heard(ET_GOAL), 0);
    EXPECT_EQ(tGame::ePlaySubState, PSS_SHOOTOUT);

    PuckInNet(pPositiveNet);
    EXPECT_EQ(Heard(ET_GOAL), 0);
    const Posted* goal = Last(ET_SHOOTOUT_GOAL);
    ASSERT_NE(goal, nullptr);
    EXPECT_EQ(goal->team, 1);
    EXPECT_EQ(goal->player0, 256 + 14);
    EXPECT_EQ(goal->subType, 2);
    EXPECT_EQ(goal->subType2, 3);
    // Went from 1 to 2, so the shootout goal was both posted and handled in the one delivery.
    EXPECT_EQ(game->m_nAwayShootoutGoals, 2);
    EXPECT_EQ(tGame::ePlaySubState, PSS_BLOW_WHISTLE);
    EXPECT_EQ(game->eFaceoffReason, FR_SHOOTOUT_GOAL);
    EXPECT_EQ(game->bGoalPending, 0);
    EXPECT_NE(skater(1, 0).m_eCurrentDesire & D_CELEBRATE_GOAL, 0);
}

// Levels 0 to 4 are the five regular rounds and home shoots first. After home's shot at level 3
// away has rounds 3 and 4 left, so it cannot make up three goals; at level 2 it has three shots
// and still can. From level 5 on, a lead decides once away has taken its shot of the round.
TEST_F(MatchEventsTest, AShootoutGoalEndsTheShootoutWhenTheOtherSideCannotCatchUp)
{
    struct Case {
        const char* what;
        int level, shooter;
        int home, away;  // before the goal
        bool decided;
    } cases[] = {
        {"level 2, home goes 3-0: away has three to come", 2, 0, 2, 0, false},
        {"level 3, home goes 3-0: away has two to come", 3, 0, 2, 0, true},
        {"level 4, away goes 3-2 after home missed", 4, 1, 2, 2, true},
        {"level 4, away goes 3-3", 4, 1, 3, 2, false},
        {"level 1, away goes 0-2: home has three to come", 1, 1, 0, 1, false},
        {"sudden death, home scores first", 5, 0, 3, 3, false},
        {"sudden death, away answers", 5, 1, 4, 3, false},
        {"sudden death, away scores after home missed", 6, 1, 4, 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Forget();
        // Both records of the score start level at 2-2, so the goal given to the winner shows up
        // as 3 and a shootout that goes on leaves them alone.
        data().score[0] = data().score[1] = 2;
        stats(0).goals = stats(1).goals = 2;
        game->m_nShootoutLevel = c.level;
        game->m_nShootoutTeamType = c.shooter;
        game->m_nHomeShootoutGoals = c.home;
        game->m_nAwayShootoutGoals = c.away;
        tGame::ePlaySubState = PSS_SHOOTOUT;
        // Posts the shootout goal itself and skips the net, so the table can set any side, level
        // and score without moving the puck.
        Make(ET_SHOOTOUT_GOAL, c.shooter);
        Deliver();
        EXPECT_EQ(c.shooter == 0 ? game->m_nHomeShootoutGoals : game->m_nAwayShootoutGoals,
                  (c.shooter == 0 ? c.home : c.away) + 1);
        EXPECT_EQ(tGame::ePlaySubState, PSS_BLOW_WHISTLE);
        EXPECT_EQ(game->eFaceoffReason, c.decided ? FR_SHOOTOUT_GAME_OVER : FR_SHOOTOUT_GOAL);
        // The winner takes the match by a goal.
        EXPECT_EQ(data().score[c.shooter], c.decided ? 3 : 2);
        EXPECT_EQ(stats(c.shooter).goals, c.decided ? 3 : 2);
        EXPECT_EQ(data().score[1 - c.shooter], 2);
    }
}

TEST_F(MatchEventsTest, AGoalNoHumanIsCreditedWithGoesToTheSidesFirstFreePad)
{
    Pads pads({2, 5});
    pads[5].m_Locked = 1;
    // Three kinds of pad: 5 is plugged in but locked, 2 is plugged in and free, and 6 was not
    // given a present pad. Where the first skater's pad is refused, the search has to go on to the
    // second.
    tController lockedPad(5), freePad(2), gonePad(6);
    struct Case {
        const char* what;
        int credited;  // the scorer's user in the credits
        tController* first;
        tController* second;
        int user;
    } cases[] = {
        {"a human scored", 6, &freePad, nullptr, 6},
        {"nobody: the free pad", 8, &lockedPad, &freePad, 2},
        {"nobody: a pad that is gone does not count", 8, &gonePad, &freePad, 2},
        {"nobody, no free pad", 8, &lockedPad, &gonePad, 8},
        {"nobody, no pads", 8, nullptr, nullptr, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Forget();
        tGame::ePlaySubState = PSS_GAME_PLAY;
        skater(0, 0).m_pController = c.first;
        skater(0, 1).m_pController = c.second;
        home().m_nNumberControllers = (c.first != nullptr) + (c.second != nullptr);
        // Only the scorer's user varies. 6 in the first row is kept as credited even though a free
        // pad is at hand; 8 sends the search for one.
        home().m_aGoalCredits = {{3, -1, -1}, {c.credited, 8, 8}};
        PuckInNet(pPositiveNet);
        ASSERT_NE(Last(ET_GOAL), nullptr);
        EXPECT_EQ(Last(ET_GOAL)->bytes[0], c.user);
    }
    // The controllers are locals of this test while the skaters live on until TearDown, so the
    // pointers must be cleared before they dangle.
    skater(0, 0).m_pController = skater(0, 1).m_pController = nullptr;
    home().m_nNumberControllers = 0;
}

TEST_F(MatchEventsTest, APadThatChangesSidesIsClaimedByItsNewSide)
{
    Pads pads({3});
    // 3 means a pad is on neither side. All are set to it first so that pad 3 alone can be
    // claimed.
    for (int& side : data().padSides)
        side = 3;
    data().padSides[3] = 1;
    Make(ET_CONTROLLER_CHANGED_SIDE);
    Deliver();
    EXPECT_EQ(pads[3].m_nWhichTeam, 1);
    EXPECT_EQ(home().m_nNumberControllers, 0);
    ASSERT_EQ(away().m_nNumberControllers, 1);
    // Counting the pad is not enough; it must also have been given a player to steer.
    EXPECT_NE(away().m_aControllers[0]->pPlayer, nullptr);

    // Moves the same pad across. The old side has to let it go, or both sides would steer with one
    // pad, and none of its skaters may keep a controller.
    data().padSides[3] = 0;
    Make(ET_CONTROLLER_CHANGED_SIDE);
    Deliver();
    EXPECT_EQ(away().m_nNumberControllers, 0);
    ASSERT_EQ(home().m_nNumberControllers, 1);
    EXPECT_NE(home().m_aControllers[0]->pPlayer, nullptr);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(skater(1, i).m_pController, nullptr);

    // Nobody plays: the sides let their pads go.
    data().padSides[3] = 3;
    Make(ET_CONTROLLER_CHANGED_SIDE);
    Deliver();
    EXPECT_EQ(home().m_nNumberControllers, 0);
}

TEST_F(MatchEventsTest, AnExtraAttackerForThePulledGoalieTakesTheExtraSkatersPlace)
{
    // Starts over with full sides, which makes the pointer in game stale; this test does not use
    // it.
    Build(5);
    tTeam& side = scene->teams[0];
    tGoalie& pulled = *scene->goalies[0];
    side.m_eIsGoaliePulled = GPR_EXTRA_ATTACKER;
    tSkater* extra = scene->AddSpare(0, 40);
    ASSERT_NE(extra, nullptr);
    tEvent* e = Make(ET_CHANGE_PLAYERS_ONTHEFLY, 0);
    e->Players[0] = pulled.nRosterNumber;
    e->Players[1] = 40;
    Deliver();
    // Before the change there were five skaters and a goalie, six players in all. Afterwards the
    // six are all skaters, so the skater count rises and the player count does not.
    EXPECT_EQ(side.m_nNumOnIceSkaters, 6);
    EXPECT_EQ(side.m_nNumOnIcePlayers, 6);
    EXPECT_EQ(side.GetGoalie(), nullptr);
    EXPECT_EQ(extra->m_nIndex, 5);
    EXPECT_EQ(extra->m_ePosition, pExtraSkater);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(side.m_aNowPlaying[i]->m_ePosition, static_cast<tPosition>(i));
    // Players on the ice hold the indices below the on-ice count, so an index at or above it means
    // he is off.
    EXPECT_GE(pulled.m_nIndex, side.m_nNumOnIcePlayers);
    const Posted* on = Last(ET_EXTRA_ATTACKER_ON_ICE);
    ASSERT_NE(on, nullptr);
    EXPECT_EQ(on->team, 0);
    EXPECT_EQ(on->player0, 40);
    EXPECT_EQ(on->player1, pulled.nRosterNumber);
    EXPECT_EQ(on->user0, 8);
}

TEST_F(MatchEventsTest, TheDemoMayBeLeftOnceTheMatchIsReady)
{
    // No pad is plugged in; the object is here for its manager, whose flag the handler sets.
    Pads pads({});
    ASSERT_EQ(pads.manager.m_bCanExitDemo, 0);
    Make(ET_READY_TO_ROCK);
    Deliver();
    EXPECT_EQ(pads.manager.m_bCanExitDemo, 1);
}

TEST_F(MatchEventsTest, ALinkedMatchIsNeverCutShortByTheDemoLimits)
{
    // Each console counts the demo's limits by itself: one leaving the
    // match alone would put the two out of step.
    Pads pads({});
    cNetPadManager::m_bConnected = true;
    Make(ET_READY_TO_ROCK);
    Deliver();
    // The flag is static and outlives the test, so it goes back to false right after the delivery
    // and before any check.
    cNetPadManager::m_bConnected = false;
    EXPECT_EQ(pads.manager.m_bCanExitDemo, 0);
}

// The level is the skill's base plus the human side's lead, with a lead cut to 10 and the result
// kept between 0 and 20. For skill 1 a 12-0 lead gives 8 + 10 = 18; for skill 2 it would be 12 +
// 10 = 22 and is held at 20. A human who trails 1-3 gives 8 - 2 = 6.
TEST_F(MatchEventsTest, TheComputerCatchesUpByTheHumanLeadUpToTenAndTheMaximum)
{
    struct Case {
        const char* what;
        int skill;
        bool catchUp;
        int humans;  // 0 none, 1 home, 2 away, 3 both
        int scorer;
        // The goal event adds one for the scorer before the match reads the numbers, so a row with
        // 11-0 is worked out at 12-0.
        int homeGoals, awayGoals;  // before the goal
        unsigned level;
    } cases[] = {
        {"human home scores to lead 12-0, rookie", 1, true, 1, 0, 11, 0, 8 + 10},
        {"human home scores to lead 12-0, pro: capped", 2, true, 1, 0, 11, 0, 20},
        {"human home scores to lead 12-0, all-star", 3, true, 1, 0, 11, 0, 20},
        {"human home scores to trail 1-3", 1, true, 1, 0, 0, 3, 8 - 2},
        {"the computer scores: human home trails 1-5", 1, true, 1, 1, 1, 4, 8 - 4},
        {"human away scores to lead 0-2", 1, true, 2, 1, 0, 1, 8 + 2},
        {"human beginner falls 0-11 behind: not below 0", 0, true, 1, 1, 0, 10, 0},
        {"a skill beyond the table plays as all-star", 9, true, 1, 0, 0, 0, 20},
        {"both human: unchanged", 1, true, 3, 0, 5, 0, 7},
        {"catch-up off: unchanged", 1, false, 1, 0, 5, 0, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Standing(c.skill, c.catchUp, c.humans, c.homeGoals, c.awayGoals);
        tGame::ePlaySubState = PSS_GAME_PLAY;
        Make(ET_GOAL, c.scorer);
        Deliver();
        EXPECT_EQ(game->nDifficultyLevel, c.level);
    }
    home().m_nNumberControllers = away().m_nNumberControllers = 0;
}

// No goal is added here, so the goals in the table are the ones used. With one human side the
// level follows that side's lead; a match with no human is reckoned as if away were the human, so
// home's 3-1 gives 8 - 2.
TEST_F(MatchEventsTest, ResumingThePlaySetsTheDifficultyFromHomesLeadOrTheBase)
{
    struct Case {
        const char* what;
        int skill;
        bool catchUp;
        int humans;
        int homeGoals, awayGoals;
        unsigned level;
    } cases[] = {
        {"catch-up off: the base", 2, false, 1, 4, 0, 12},
        {"catch-up off, all-star", 3, false, 0, 0, 0, 20},
        {"human home leads 3-1", 1, true, 1, 3, 1, 8 + 2},
        {"human away trails 1-3", 1, true, 2, 3, 1, 8 - 2},
        {"computer against computer", 1, true, 0, 3, 1, 8 - 2},
        {"both human: unchanged", 1, true, 3, 3, 1, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Standing(c.skill, c.catchUp, c.humans, c.homeGoals, c.awayGoals);
        Make(ET_GAME_RESUMED);
        Deliver();
        EXPECT_EQ(game->nDifficultyLevel, c.level);
    }
    home().m_nNumberControllers = away().m_nNumberControllers = 0;
}

// The left hand and its fingers are the glove, the right hand and its fingers the blocker, the
// right prop the stick, the legs the pads and the head the mask. Other joints count as the chest,
// and that includes the left prop.
TEST_F(MatchEventsTest, ThePuckOnAGoalieSoundsOfWhatItHit)
{
    struct Case {
        int joint;
        tSoundEventType sound;
    } cases[] = {
        {eBJI_L_Finger1, ET_SE_PUCKHITGOALIEGLOVE}, {eBJI_L_Finger11, ET_SE_PUCKHITGOALIEGLOVE},
        {eBJI_L_Hand, ET_SE_PUCKHITGOALIEGLOVE},    {eBJI_R_Finger0, ET_SE_PUCKHITGOALIEBLOCKER},
        {eBJI_R_Hand, ET_SE_PUCKHITGOALIEBLOCKER},  {eBJI_R_Prop, ET_SE_PUCKHITGOALIESTICK},
        {eBJI_L_Calf, ET_SE_PUCKHITGOALIEPAD},      {eBJI_R_Foot, ET_SE_PUCKHITGOALIEPAD},
        {eBJI_L_Thigh, ET_SE_PUCKHITGOALIEPAD},     {eBJI_Head, ET_SE_PUCKHITGOALIEMASK},
        {eBJI_Head_Prop, ET_SE_PUCKHITGOALIEMASK},  {eBJI_Spine2, ET_SE_PUCKHITGOALIECHEST},
        {eBJI_L_Prop, ET_SE_PUCKHITGOALIECHEST},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "joint " << c.joint);
        Forget();
        PuckHits(ET_PUCKHITPLAYER, Packed(goalie(1)), c.joint, 7.5f);
        ASSERT_EQ(sounds.NumRequests(), 1);
        EXPECT_EQ(LastSound(), c.sound);
        // The strength of 7.5 is cut to the whole number 7, not rounded to 8.
        EXPECT_EQ(sounds.Request(0)->level, 7u);
        EXPECT_FLOAT_EQ(sounds.Request(0)->position.y, 2.0f);
    }
}

TEST_F(MatchEventsTest, AShotIntoTheGoaliesGloveSoundsOfTheGlove)
{
    tGoalie& g = goalie(1);
    // The joints have no proper place until the body has been posed, and the aim below is taken
    // from one of them.
    scene->Run(2);  // posed
    // Straight at his catching hand from two metres.
    const bVector3 hand = g.GetJointCentre(eBJI_L_Hand);
    tPuck& puck = *scene->puck;
    puck.Teleport(bVector3(hand.x, hand.y - 2.0f, hand.z));
    // Two metres at 15 metres a second take about 0.13 s, well within the frames allowed below.
    puck.Shoot(bVector3(0.0f, 15.0f, 0.0f), bVector3(0.0f, 0.0f, 0.0f));
    sounds.ClearRequests();
    for (int frame = 0; frame < 20 && Heard(ET_PUCKHITPLAYER) == 0; ++frame)
        scene->Frame();
    // One shot may touch him more than once, so at least one contact is asked for and the last one
    // is looked at.
    ASSERT_GE(Heard(ET_PUCKHITPLAYER), 1);
    const Posted* hit = Last(ET_PUCKHITPLAYER);
    EXPECT_EQ(hit->player0, Packed(g));
    const int joint = hit->bytes[0];
    EXPECT_TRUE(joint == eBJI_L_Hand || (joint >= eBJI_L_Finger0 && joint <= eBJI_L_Finger11)) << joint;
    ASSERT_GE(sounds.NumRequests(), 1);
    EXPECT_EQ(LastSound(), ET_SE_PUCKHITGOALIEGLOVE);
}

// Without a matching action the stick gives the stick sound and anything else the pad sound.
// Blocking a pass or deflecting changes the sound for the stick alone, and blocking a shot changes
// it for the body alone; the other touch falls back to the plain sound.
TEST_F(MatchEventsTest, ASkatersTouchSoundsByWhatHeIsDoingAndWhatItHit)
{
    struct Case {
        const char* what;
        eAction action;
        int joint;
        tSoundEventType sound;
    } cases[] = {
        {"stick", A_NONE, eBJI_R_Prop, ET_SE_PUCKHITPLAYERSTICK},
        {"body", A_NONE, eBJI_Spine, ET_SE_ANIM_PUCKHITPLAYERPAD},
        {"blocking a pass with the stick", A_BLOCKPASS, eBJI_R_Prop, ET_SE_BLOCK_PASS},
        {"blocking a pass with the body", A_BLOCKPASS, eBJI_L_Calf, ET_SE_ANIM_PUCKHITPLAYERPAD},
        {"blocking a shot with the stick", A_BLOCKSHOT, eBJI_R_Prop, ET_SE_PUCKHITPLAYERSTICK},
        {"blocking a shot with the body", A_BLOCKSHOT, eBJI_Spine1, ET_SE_BLOCK_SHOT},
        {"deflecting with the stick", A_DEFLECTION, eBJI_R_Prop, ET_SE_ANIM_DEFLECTION},
        {"deflecting off the skate", A_DEFLECTION, eBJI_R_Foot, ET_SE_ANIM_PUCKHITPLAYERPAD},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Forget();
        skater(1, 0).m_eCurrentAction = c.action;
        PuckHits(ET_PUCKHITPLAYER, Packed(skater(1, 0)), c.joint);
        ASSERT_EQ(sounds.NumRequests(), 1);
        EXPECT_EQ(LastSound(), c.sound);
    }
    skater(1, 0).m_eCurrentAction = A_NONE;
}

// The contacts are bits: 1 for boards or glass, 2 for net or post, 4 for a player and 8 for a
// blocked shot. A clean shot that is blocked ends at 4 + 8 = 12, and finding the 8 already set
// keeps a second block from being counted.
TEST_F(MatchEventsTest, ABlockCountsOnlyForAnUntouchedPassOrAShotAtMostTouchedByPlayers)
{
    struct Case {
        const char* what;
        eAction action;
        tReleaseType release;
        int contacts;  // since the release
        tEventType posted;
        int contactsAfter;
    } cases[] = {
        {"a clean pass", A_BLOCKPASS, RT_PASS, 0, ET_BLOCKED_PASS, 4},
        {"a pass off the boards", A_BLOCKPASS, RT_PASS, 1, ET_NONE, 5},
        {"a dump is no pass", A_BLOCKPASS, RT_DUMP, 0, ET_NONE, 4},
        {"a clean shot", A_BLOCKSHOT, RT_SLAPSHOT, 0, ET_BLOCKED_SHOT, 12},
        {"a shot through a player", A_BLOCKSHOT, RT_WRISTSHOT, 4, ET_BLOCKED_SHOT, 12},
        {"a wrap-around", A_BLOCKSHOT, RT_WRAPAROUND, 0, ET_BLOCKED_SHOT, 12},
        {"a shot off the post", A_BLOCKSHOT, RT_WRISTSHOT, 2, ET_NONE, 6},
        {"a shot blocked already", A_BLOCKSHOT, RT_WRISTSHOT, 12, ET_NONE, 12},
        {"a pass is no shot", A_BLOCKSHOT, RT_PASS, 0, ET_NONE, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Forget();
        skater(1, 1).m_eCurrentAction = c.action;
        scene->puck->m_eReleaseType = c.release;
        scene->puck->m_nCollidedSinceRelease = c.contacts;
        PuckHits(ET_PUCKHITPLAYER, Packed(skater(1, 1)), eBJI_Spine);
        EXPECT_EQ(scene->puck->m_nCollidedSinceRelease, c.contactsAfter);
        // The two counts are added, so a block reported as the wrong kind, or as both kinds, is
        // caught together with the lookup below.
        EXPECT_EQ(Heard(ET_BLOCKED_PASS) + Heard(ET_BLOCKED_SHOT), c.posted == ET_NONE ? 0 : 1);
        if (c.posted != ET_NONE) {
            const Posted* block = Last(c.posted);
            ASSERT_NE(block, nullptr);
            EXPECT_EQ(block->team, 1);
            EXPECT_EQ(block->player0, skater(1, 1).nRosterNumber);
            EXPECT_EQ(block->user0, 8);
        }
    }
    skater(1, 1).m_eCurrentAction = A_NONE;
}

// The flag names the side that sent the puck. A touch by that same side leaves it standing in
// every row; a touch by the other side can clear it.
TEST_F(MatchEventsTest, ATouchByTheSideThatDidNotIceThePuckCallsTheIcingOff)
{
    struct Case {
        const char* what;
        tIcingFlag flag;
        int side;  // of the player touching it
        bool rule;
        bool cancelled;
    } cases[] = {
        {"home's release, away touches", eIF_RELEASED_HOME, 1, true, true},
        {"home's release, home touches", eIF_RELEASED_HOME, 0, true, false},
        {"home's release, rule off", eIF_RELEASED_HOME, 1, false, false},
        {"away's release, home touches", eIF_RELEASED_AWAY, 0, true, true},
        {"away's release, rule off", eIF_RELEASED_AWAY, 0, false, true},
        {"home's icing, away touches", eIF_ICING_HOME, 1, false, true},
        {"home's icing, home touches", eIF_ICING_HOME, 0, true, false},
        {"away's icing, home touches", eIF_ICING_AWAY, 0, false, true},
        {"away's icing, away touches", eIF_ICING_AWAY, 1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Forget();
        settings().icing = c.rule ? 1 : 0;
        scene->puck->m_eIcingFlag = c.flag;
        PuckHits(ET_PUCKHITPLAYER, Packed(skater(c.side, 0)), eBJI_R_Prop);
        EXPECT_EQ(scene->puck->m_eIcingFlag, c.cancelled ? eIF_NONE : c.flag);
        // Clearing the flag is announced by one event marked as resolved. When the flag stays,
        // nothing is posted.
        EXPECT_EQ(Heard(ET_PUCK_ICING_POTENTIAL), c.cancelled ? 1 : 0);
        if (c.cancelled) {
            EXPECT_EQ(Last(ET_PUCK_ICING_POTENTIAL)->subType, ICING_RESOLVED);
        }
    }
}

TEST_F(MatchEventsTest, ATwoLinePassIsForgivenWhenTheOtherSideTouchesIt)
{
    // The flag holds the side that made the pass, so 0 is home's pass and -1 means none. Home's
    // own touch must leave it at 0.
    scene->puck->m_nTwoLinePassFlag = 0;
    PuckHits(ET_PUCKHITPLAYER, Packed(skater(0, 1)), eBJI_R_Prop);
    EXPECT_EQ(scene->puck->m_nTwoLinePassFlag, 0);
    PuckHits(ET_PUCKHITPLAYER, Packed(skater(1, 1)), eBJI_R_Prop);
    EXPECT_EQ(scene->puck->m_nTwoLinePassFlag, -1);
}

// Taking the puck away needs three things: a pass no older than the limit, a toucher from the side
// not in control, and one who is not the goalie. Each row after the first breaks one of them.
TEST_F(MatchEventsTest, APassCutOutWithinOneAndAHalfSecondsIsIntercepted)
{
    struct Case {
        const char* what;
        float age;  // of the pass
        int side, index;  // of the player touching it; index 2 is the goalie
        bool intercepted;
    } cases[] = {
        {"a defender at 1.2 s", 1.2f, 1, 0, true},
        {"a defender at 1.6 s", 1.6f, 1, 0, false},
        {"the defending goalie at 1.2 s", 1.2f, 1, 2, false},
        {"a team-mate at 1.2 s", 1.2f, 0, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tPuck& puck = *scene->puck;
        tPlayer& receiver = skater(0, 1);
        tPlayer& toucher = c.index == 2 ? static_cast<tPlayer&>(goalie(c.side)) : skater(c.side, c.index);
        // Stopped beforehand so that, if the clock runs after the touch, this touch started it.
        // Both players and the clock are reused from row to row.
        toucher.m_pDisablePickup->Stop();
        toucher.bCanCollideWithPuck = 1;
        puck.m_pTeamInControl = &home();
        puck.m_pPassTarget = &receiver;
        // Sets the pass to the wanted age with an end far off at 100, so the clock cannot run out
        // by itself during the test.
        puck.m_pPassClock->Reset(c.age, 100.0f, 1.0f);
        puck.m_pPassClock->Start();
        PuckHits(ET_PUCKHITPLAYER, Packed(toucher), eBJI_Spine);
        EXPECT_EQ(puck.m_pPassClock->eStatus == CLOCK_ON, !c.intercepted);
        EXPECT_EQ(puck.m_pPassTarget == nullptr, c.intercepted);
        EXPECT_EQ(ClockRunning(toucher.m_pDisablePickup), c.intercepted);
        if (c.intercepted) {
            // The puck bounces off him: he cannot take it for 0.4 s (less
            // the computer's difficulty allowance) nor even touch it.
            const float allowance = gPickupDifficultyModifier * static_cast<float>(away().GetDifficultyLevel()) /
                                    static_cast<float>(gDifficultyLevelMax);
            EXPECT_FLOAT_EQ(toucher.m_pDisablePickup->end, gShotDisablePickupMaxTime - allowance);
            EXPECT_EQ(toucher.bCanCollideWithPuck, 0);
        }
        puck.m_pPassClock->Stop();
    }
}

// The same rule as in the test before, but with the contact made by the physics instead of posted
// by hand.
TEST_F(MatchEventsTest, APassThatRunsIntoADefenderInItsFirstSecondsIsCutOut)
{
    struct Case {
        float age;  // of the pass when it meets him, about
        bool intercepted;
    } cases[] = {{1.2f, true}, {1.6f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pass " << c.age << " s old");
        // A fresh match for each case. There is no Forget in this loop, so it relies on the
        // rebuild starting the records from zero.
        Build(2);
        game = static_cast<tNormalGame*>(pTheGame);
        tSkater& defender = skater(1, 0);
        tSkater& receiver = skater(0, 1);
        // The receiver waits up the ice for it.
        Scene::Place(receiver, 0.0f, 14.0f, 0xC000, ANM_STAND);
        // He stands square in the lane and cannot take the puck: it bounces.
        Scene::Place(defender, 0.0f, 4.0f, 0xC000, ANM_STAND);
        defender.SetDisablePickup(5.0f, true);
        tPuck& puck = *scene->puck;
        puck.Teleport(bVector3(0.0f, 2.2f, 0.6f));
        puck.Shoot(bVector3(0.0f, 12.0f, 0.0f), bVector3(0.0f, 0.0f, 0.0f));
        puck.m_eReleaseType = RT_PASS;
        puck.m_pReleaseTeam = &home();
        puck.m_pTeamInControl = &home();
        puck.m_pPassTarget = &receiver;
        // The puck reaches him about a tenth of a second from now.
        puck.m_pPassClock->Reset(c.age - 0.1f, 100.0f, 1.0f);
        puck.m_pPassClock->Start();
        // His pickup clock is already running from the five seconds set above, so whether it runs
        // says nothing. An interception shows as a changed end time instead.
        const float endBefore = defender.m_pDisablePickup->end;
        for (int frame = 0; frame < 30 && Heard(ET_PUCKHITPLAYER) == 0; ++frame)
            scene->Frame();
        ASSERT_GE(Heard(ET_PUCKHITPLAYER), 1);
        // Checks that every contact was with the defender, since a touch by anyone else could have
        // produced the same result.
        for (const Posted& e : posted) {
            if (e.type == ET_PUCKHITPLAYER) {
                EXPECT_EQ(e.player0, Packed(defender));
            }
        }
        EXPECT_EQ(puck.m_pPassTarget == nullptr, c.intercepted);
        EXPECT_EQ(ClockRunning(puck.m_pPassClock), !c.intercepted);
        EXPECT_EQ(defender.m_pDisablePickup->end != endBefore, c.intercepted);
        EXPECT_EQ(defender.bCanCollideWithPuck == 0, c.intercepted);
        // Off his body the puck is everybody's.
        EXPECT_EQ(puck.m_pTeamInControl, nullptr);
        // Bit 4 is the one for a player; other bits may be set as well if the puck went on to hit
        // something.
        EXPECT_NE(puck.m_nCollidedSinceRelease & 4, 0);
    }
}

TEST_F(MatchEventsTest, TheSideOnThePuckGetsTheCreditAnyOtherMarksWhereItTouched)
{
    tPuck& puck = *scene->puck;
    puck.Teleport(bVector3(-3.0f, 9.0f, 0.05f));
    puck.m_pReleaseTeam = &home();
    puck.m_pTeamInControl = nullptr;
    // The release spot is put away from the puck, so a move of the spot can be seen.
    puck.m_v2ReleaseXY = bVector2(0.0f, 0.0f);
    home().m_aGoalCredits = {{2, -1, -1}, {8, 8, 8}};

    PuckHits(ET_PUCKHITPLAYER, Packed(skater(0, 1)), eBJI_R_Prop);
    // A touch by the releasing side puts the toucher at the front and moves the earlier name, 2,
    // down to the first assist.
    EXPECT_EQ(home().m_aGoalCredits.rosternum[0], skater(0, 1).nRosterNumber);
    EXPECT_EQ(home().m_aGoalCredits.rosternum[1], 2);
    EXPECT_FLOAT_EQ(puck.m_v2ReleaseXY.x, 0.0f);

    PuckHits(ET_PUCKHITPLAYER, Packed(skater(1, 1)), eBJI_R_Prop);
    EXPECT_EQ(away().m_aGoalCredits.rosternum[0], -1);
    // The spot comes from where the puck lies, (-3, 9), and not from the event, whose location is
    // (1, 2).
    EXPECT_FLOAT_EQ(puck.m_v2ReleaseXY.x, -3.0f);
    EXPECT_FLOAT_EQ(puck.m_v2ReleaseXY.y, 9.0f);
}

// Boards and glass set bit 1, net and post bit 2, a player bit 4. A carried puck records no
// contact, yet control and gravity are reset for it as for a loose one. Home keeps control when
// the toucher is one of its own.
TEST_F(MatchEventsTest, ALoosePuckRemembersWhatItHitAndLosesTheSideInControl)
{
    struct Case {
        const char* what;
        tEventType type;
        int word;
        bool held;
        int contacts;
        bool control;  // home keeps control
    } cases[] = {
        {"boards", ET_PUCKHITBOARDS, -1, false, 1, false},
        {"glass", ET_PUCKHITGLASS, -1, false, 1, false},
        {"net", ET_PUCKHITNET, -1, false, 2, false},
        {"post", ET_PUCKHITPOST, -1, false, 2, false},
        {"a home player", ET_PUCKHITPLAYER, 3, false, 4, true},
        {"an away player", ET_PUCKHITPLAYER, 256 + 13, false, 4, false},
        {"boards while carried", ET_PUCKHITBOARDS, -1, true, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tPuck& puck = *scene->puck;
        puck.m_nCollidedSinceRelease = 0;
        puck.m_pTeamInControl = &home();
        puck.pOwner = c.held ? &skater(0, 0) : nullptr;
        // Set to an unusual value so that the return to 9.8 on any contact can be seen.
        rPuckGravity = 1.0f;
        PuckHits(c.type, c.word, eBJI_R_Prop);
        puck.pOwner = nullptr;
        EXPECT_EQ(puck.m_nCollidedSinceRelease, c.contacts);
        EXPECT_EQ(puck.m_pTeamInControl == &home(), c.control);
        EXPECT_FLOAT_EQ(rPuckGravity, 9.8f);
    }
}

TEST_F(MatchEventsTest, PackedWordsThatNameNobodyTouchNoPlayer)
{
    // Another side, a roster number nobody wears, a negative word, and a
    // word far out of range.
    const int hostile[] = {2 * 256 + 3, 256 + 99, 99, -5, 0x7FFFFFFF, 3 * 256 + 13};
    tPuck& puck = *scene->puck;
    for (int i = 0; i < scene->NumPeople(); ++i)
        scene->Person(i)->bFantasyHead = 0;  // heads that wear helmets
    for (int word : hostile) {
        SCOPED_TRACE(testing::Message() << "word " << word);
        Forget();
        // From here on every value is one that a real touch could change: an icing to call off, a
        // pass to forgive, a pass half a second old to cut out, and empty credits and counts to
        // fill.
        puck.m_eIcingFlag = eIF_ICING_HOME;
        puck.m_nTwoLinePassFlag = 0;
        puck.m_pPassTarget = &skater(0, 1);
        puck.m_pPassClock->Reset(0.5f, 100.0f, 1.0f);
        puck.m_pPassClock->Start();
        for (tTeam* t : {&home(), &away()}) {
            t->m_aGoalCredits = {{-1, -1, -1}, {8, 8, 8}};
            t->m_nOffensiveZoneHits = 0;
        }
        PuckHits(ET_PUCKHITPLAYER, word, eBJI_L_Finger0);
        // The same word stands for both players, and the place is in home's attacking half, so a
        // hit would be counted for side 0 if the word were not looked up first.
        for (tEventType type : {ET_HIT_SUCCEEDED, ET_PERSONHITPERSON, ET_STICK_CHECK_SUCCEEDED}) {
            tEvent* e = Make(type, 0);
            e->Players[0] = word;
            e->Players[1] = word;
            e->v3Location = bVector3(0.0f, 10.0f, 0.0f);
        }
        // The helmet event carries its player in the sub-type and not in the player words, so it
        // has to be tried separately.
        Make(ET_ANIM_HELMET_OFF)->SubType = word;
        Deliver();

        EXPECT_EQ(sounds.NumRequests(), 0);
        EXPECT_EQ(puck.m_eIcingFlag, eIF_ICING_HOME);
        EXPECT_EQ(puck.m_nTwoLinePassFlag, 0);
        EXPECT_EQ(puck.m_pPassTarget, &skater(0, 1));
        EXPECT_EQ(Heard(ET_PUCK_ICING_POTENTIAL) + Heard(ET_BLOCKED_PASS) + Heard(ET_BLOCKED_SHOT), 0);
        EXPECT_EQ(Heard(ET_HELMET_KNOCKED_OFF), 0);
        for (int i = 0; i < scene->NumPeople(); ++i)
            EXPECT_EQ(scene->Person(i)->bDetachProp[ebp_Helmet], 0);
        for (tTeam* t : {&home(), &away()}) {
            EXPECT_EQ(t->m_aGoalCredits.rosternum[0], -1);
            EXPECT_EQ(t->m_nOffensiveZoneHits, 0);
        }
        puck.m_pPassClock->Stop();
    }
}

TEST_F(MatchEventsTest, EventsForASideThatIsNeitherHomeNorAwayChangeNothing)
{
    home().m_bOnFire = away().m_bOnFire = 0;
    // 2 is just past the last side, -1 just before the first, and 256 would turn into home's 0 if
    // it were cut down to a byte.
    for (int team : {2, -1, 256}) {
        SCOPED_TRACE(testing::Message() << "team " << team);
        Forget();
        // All are queued and handed out in one pass. The place lies in the half away attacks,
        // where a steal by a real side could count.
        for (tEventType type : {ET_GOAL, ET_TIMEOUT, ET_DELAYED_PENALTY, ET_WINS_DRAW, ET_SHOOTOUT_GOAL,
                                ET_PUCK_STOLEN, ET_CHANGE_PLAYERS_ONTHEFLY})
            Make(type, team)->v3Location = bVector3(0.0f, -20.0f, 0.0f);
        Deliver();
        EXPECT_EQ(tGame::ePlaySubState, PSS_GAME_PLAY);
        EXPECT_FALSE(home().m_bOnFire || away().m_bOnFire);
        EXPECT_EQ(home().m_eIsGoaliePulled, GPR_IN_NET);
        EXPECT_EQ(away().m_eIsGoaliePulled, GPR_IN_NET);
        EXPECT_EQ(home().m_nFaceoffsWon + away().m_nFaceoffsWon, 0);
        EXPECT_EQ(home().m_nOffensiveZoneSteals + away().m_nOffensiveZoneSteals, 0);
    }
}

TEST_F(MatchEventsTest, AWonDrawStartsPlayOnlyWhileTheFaceoffIsOn)
{
    tGame::ePlaySubState = PSS_DOING_FACEOFF;
    // Stopped with the play state at the faceoff, so that a running clock afterwards proves the
    // draw started it.
    tGame::pGameClock->Stop();
    pReferee->bVisible = 1;
    tGame::pGameClock->counter = 45.0f;
    Make(ET_WINS_DRAW, 1);
    Deliver();
    EXPECT_EQ(away().m_nFaceoffsWon, 1);
    EXPECT_EQ(tGame::ePlaySubState, PSS_GAME_PLAY);
    EXPECT_EQ(tGame::pGameClock->eStatus, CLOCK_ON);
    // The time of the draw is read from the period clock, which is why the counter was given a
    // value of its own above.
    EXPECT_FLOAT_EQ(game->m_fLastFaceOffTime, 45.0f);
    EXPECT_EQ(pReferee->bVisible, 0);
    EXPECT_EQ(Heard(ET_FACEOFF_OVER), 2);

    // Decided after the whistle went again: counted, but play stays dead.
    Forget();
    // The count of draws won and the start of play are separate steps: the first depends on the
    // event alone, the second on the faceoff still being on.
    tGame::ePlaySubState = PSS_POST_WHISTLE;
    Make(ET_WINS_DRAW, 0);
    Deliver();
    EXPECT_EQ(home().m_nFaceoffsWon, 1);
    EXPECT_EQ(tGame::ePlaySubState, PSS_POST_WHISTLE);
    EXPECT_EQ(Heard(ET_FACEOFF_OVER), 0);
}

TEST_F(MatchEventsTest, AStoppageIsTakenOnlyInLivePlay)
{
    // The event gives both halves of the stoppage: the sub-type becomes the faceoff reason and the
    // team becomes the offending side.
    tEvent* e = Make(ET_BREAKINPLAY, 1);
    e->SubType = FR_GOALIE_SMOTHER;
    Deliver();
    EXPECT_EQ(tGame::ePlaySubState, PSS_BLOW_WHISTLE);
    EXPECT_EQ(game->eFaceoffReason, FR_GOALIE_SMOTHER);
    EXPECT_EQ(game->nOffendingTeam, 1);

    // Once stopped, a second stoppage changes nothing.
    e = Make(ET_BREAKINPLAY, 0);
    e->SubType = FR_PUCK_ON_NET;
    Deliver();
    EXPECT_EQ(game->eFaceoffReason, FR_GOALIE_SMOTHER);
    EXPECT_EQ(game->nOffendingTeam, 1);

    // A reason the whistle knows nothing of stops play as a plain whistle,
    // and a side that is none is taken as home.
    tGame::ePlaySubState = PSS_GAME_PLAY;
    e = Make(ET_BREAKINPLAY, 7);
    e->SubType = 77;
    Deliver();
    EXPECT_EQ(tGame::ePlaySubState, PSS_BLOW_WHISTLE);
    EXPECT_EQ(game->eFaceoffReason, FR_NONE);
    EXPECT_EQ(game->nOffendingTeam, 0);
}

TEST_F(MatchEventsTest, APuckOverTheGlassStopsPlay)
{
    // The handler does not stop play itself. It posts a stoppage, which the same delivery then
    // takes like any other.
    Make(ET_PUCK_WENT_OVER_GLASS)->v3Location = bVector3(5.0f, 12.0f, 3.0f);
    Deliver();
    const Posted* stop = Last(ET_BREAKINPLAY);
    ASSERT_NE(stop, nullptr);
    EXPECT_EQ(stop->subType, FR_OVER_GLASS);
    EXPECT_EQ(tGame::ePlaySubState, PSS_BLOW_WHISTLE);
    EXPECT_EQ(game->eFaceoffReason, FR_OVER_GLASS);
}

TEST_F(MatchEventsTest, APuckShotOverTheGlassIsWhistledAndFacedOffFromWhereItWasPlayed)
{
    struct Case {
        const char* what;
        int releaser;
        tFaceoffZone zone;
    } cases[] = {
        // Away shot it out of the end it defends: the faceoff stays there.
        {"away, in its own end", 1, FACEOFF_ZONE_4},
        // Home fired it out of the end it attacks: it comes back out.
        {"home, in the end it attacks", 0, FACEOFF_ZONE_8},
    };
    // The advanced setting that lets a puck leave the rink, for this test.
    struct OutOfPlay {
        const tPuckCollisionQueries saved = PuckCollisionQueries;
        OutOfPlay() { PuckCollisionQueries.PuckOutOfPlay = [] { return true; }; }
        // Restoring in the destructor also covers a failed ASSERT, which returns from the test
        // early.
        ~OutOfPlay() { PuckCollisionQueries = saved; }
    } outOfPlay;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Build(2);
        game = static_cast<tNormalGame*>(pTheGame);
        tPuck& puck = *scene->puck;
        // The puck starts high near one side with a fast sideways and upward speed, so it leaves
        // over the glass within the frames allowed.
        puck.Teleport(bVector3(9.0f, 15.0f, 3.0f));
        puck.SetVelocityVector(bVector3(25.0f, 0.0f, 6.0f));
        puck.m_eReleaseType = RT_SLAPSHOT;
        puck.m_pReleaseTeam = &scene->teams[c.releaser];
        // The shot is marked as released across the ice from the puck, but in the same end. That
        // end is the one away defends and home attacks, so the same flight gives two different
        // faceoffs by who released it.
        puck.m_v2ReleaseXY = bVector2(-3.0f, 15.0f);
        puck.m_nCollidedSinceRelease = 0;
        for (int frame = 0; frame < 40 && Heard(ET_WHISTLE_BLOWN) == 0; ++frame)
            scene->Frame();
        EXPECT_EQ(Heard(ET_PUCK_WENT_OVER_GLASS), 1);
        ASSERT_EQ(Heard(ET_BREAKINPLAY), 1);
        EXPECT_EQ(Last(ET_BREAKINPLAY)->subType, FR_OVER_GLASS);
        ASSERT_EQ(Heard(ET_WHISTLE_BLOWN), 1);
        EXPECT_EQ(Last(ET_WHISTLE_BLOWN)->subType, FR_OVER_GLASS);
        EXPECT_EQ(game->m_eFaceoffZone, c.zone);
        EXPECT_EQ(tGame::ePlaySubState, PSS_POST_WHISTLE);
    }
}

// The first call finds the other side on fire and does no more than put it out. With nobody on
// fire the second call lights the caller, so one time-out does not do both.
TEST_F(MatchEventsTest, ATimeOutCoolsTheOtherSideOrFiresUpTheCaller)
{
    away().m_bOnFire = 1;
    Make(ET_TIMEOUT, 0);
    Deliver();
    EXPECT_FALSE(away().m_bOnFire);
    EXPECT_FALSE(home().m_bOnFire);

    Make(ET_TIMEOUT, 0);
    Deliver();
    EXPECT_TRUE(home().m_bOnFire);
    EXPECT_FALSE(away().m_bOnFire);
}

TEST_F(MatchEventsTest, ADelayedPenaltyLetsTheOtherSidePullItsGoalie)
{
    // The team in the event is the side being penalised; the goalie who may leave is the other
    // side's.
    Make(ET_DELAYED_PENALTY, 1)->Players[0] = 13;
    Deliver();
    EXPECT_EQ(home().m_eIsGoaliePulled, GPR_DELAYED_PENALTY);
    EXPECT_EQ(away().m_eIsGoaliePulled, GPR_IN_NET);
}

// A place counts when it lies beyond centre in the direction the side attacks: y above 0 for home
// and below 0 for away. Exactly 0 counts for neither.
TEST_F(MatchEventsTest, HitsAndStealsInTheAttackingZoneAreCounted)
{
    struct Case {
        const char* what;
        tEventType type;
        int hitter;  // side
        float y;
        int homeCount, awayCount;
    } cases[] = {
        {"home hits beyond centre", ET_HIT_SUCCEEDED, 0, 10.0f, 1, 0},
        {"home hits in its own half", ET_HIT_SUCCEEDED, 0, -10.0f, 0, 0},
        {"away hits in its attacking half", ET_HIT_SUCCEEDED, 1, -3.0f, 0, 1},
        {"away hits on the red line", ET_HIT_SUCCEEDED, 1, 0.0f, 0, 0},
        {"home steals beyond centre", ET_PUCK_STOLEN, 0, 15.0f, 1, 0},
        {"away steals in home's attacking half", ET_PUCK_STOLEN, 1, 15.0f, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (tTeam* t : {&home(), &away()})
            t->m_nOffensiveZoneHits = t->m_nOffensiveZoneSteals = 0;
        tEvent* e = Make(c.type, c.hitter);
        // The first word is the player who was hit and the second the one who hit him, so the
        // sides are crossed here.
        e->Players[0] = Packed(skater(1 - c.hitter, 0));
        e->Players[1] = Packed(skater(c.hitter, 0));
        e->v3Location = bVector3(0.0f, c.y, 0.0f);
        Deliver();
        const bool hit = c.type == ET_HIT_SUCCEEDED;
        EXPECT_EQ(hit ? home().m_nOffensiveZoneHits : home().m_nOffensiveZoneSteals, c.homeCount);
        EXPECT_EQ(hit ? away().m_nOffensiveZoneHits : away().m_nOffensiveZoneSteals, c.awayCount);
    }
}

TEST_F(MatchEventsTest, AHitCarrierLosesThePuck)
{
    tSkater& carrier = skater(1, 0);
    scene->puck->Teleport(bVector3(0.0f, -4.0f, 0.05f));
    // Asserted because the rest means nothing unless he really has the puck.
    ASSERT_TRUE(carrier.PickupPuck(scene->puck, false));
    tEvent* e = Make(ET_HIT_SUCCEEDED, 0);
    e->Players[0] = Packed(carrier);
    e->Players[1] = Packed(skater(0, 0));
    Deliver();
    EXPECT_EQ(scene->puck->pOwner, nullptr);
    EXPECT_EQ(scene->puck->m_eReleaseType, RT_KNOCKEDLOOSE);
    // He may not take the puck straight back: his pickup clock was started by the hit.
    EXPECT_TRUE(ClockRunning(carrier.m_pDisablePickup));
}

TEST_F(MatchEventsTest, AHelmetComesOffThePlayerTheAnimationNames)
{
    // Makes sure every head can lose a helmet, so the two checks for other players fail if the
    // wrong one is picked.
    for (int i = 0; i < scene->NumPeople(); ++i)
        scene->Person(i)->bFantasyHead = 0;
    Make(ET_ANIM_HELMET_OFF)->SubType = Packed(skater(1, 1));
    Deliver();
    EXPECT_EQ(skater(1, 1).bDetachProp[ebp_Helmet], 1);
    EXPECT_EQ(skater(1, 0).bDetachProp[ebp_Helmet], 0);
    EXPECT_EQ(skater(0, 1).bDetachProp[ebp_Helmet], 0);
    // A fantasy head wears no helmet to lose.
    skater(0, 1).bFantasyHead = 1;
    Make(ET_ANIM_HELMET_OFF)->SubType = Packed(skater(0, 1));
    Deliver();
    EXPECT_EQ(skater(0, 1).bDetachProp[ebp_Helmet], 0);
}

TEST_F(MatchEventsTest, ANewPeriodClearsTheMetersTheCountDownAndReadsThePadsAgain)
{
    Pads pads({});
    // The side and the lock are written to the database alone. They reach the pad when the new
    // period reads them, and that works although the pad is not plugged in.
    data().padSides[4] = 1;
    data().padLocked[4] = 1;
    game->fRunningOutOfTime = 3.0f;
    home().m_fInfractionMeter = 40.0f;
    away().m_fInfractionMeter = 70.0f;
    Make(ET_PERIOD_START);
    Deliver();
    // The count goes back up from 3 to its starting value of 11, ready for the end of the new
    // period.
    EXPECT_FLOAT_EQ(game->fRunningOutOfTime, 11.0f);
    EXPECT_FLOAT_EQ(home().m_fInfractionMeter, 0.0f);
    EXPECT_FLOAT_EQ(away().m_fInfractionMeter, 0.0f);
    EXPECT_EQ(pads[4].m_nWhichTeam, 1);
    EXPECT_EQ(pads[4].m_Locked, 1);
}

}  // namespace
