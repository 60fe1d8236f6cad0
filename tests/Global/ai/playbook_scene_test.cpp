// A side's plays in a match on the real rink: the side picks one as it
// thinks and again when it runs out, remembers the last five, and takes
// the match's fixed plays at whistles, faceoffs and fights.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Global/src/ai/Game.h"
#include "Global/src/ai/PlayEngine.h"
#include "Global/src/db/DBGame.h"
#include "tests/Global/ai/SceneFixture.h"
#include "tests/Global/ai/playbook_fixture.h"

namespace {

using aitest::BookBuilder;
using aitest::ParsedBook;
using aitest::SceneFixture;

constexpr uint8_t LOOSE = 1, OURS = 2, THEIRS = 4, NEVER_ABORTED = 8;

// Plays 0 to 4 are the match's fixed plays (each with a time of its own so
// that the play clock shows which one started it), 5 to 7 one for each
// situation, running half a second.
BookBuilder MatchBook()
{
    BookBuilder b;
    for (int i = 0; i < 5; ++i)
        b.Play(NEVER_ABORTED, 1, {}, 0, 20.0f + static_cast<float>(i));
    b.Play(LOOSE, 5, {}, 0, 0.5f);
    b.Play(OURS, 5, {}, 0, 0.5f);
    b.Play(THEIRS, 5, {}, 0, 0.5f);
    // A loose-puck play is dropped when the test says so.
    b.Global(8, {static_cast<int16_t>(b.Condition(1))});
    return b;
}

class PlaybookSceneTest : public SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        savedGame = cDBGame::mDBGameInstance;
        cDBGame::mDBGameInstance = &db;
        db.GetGameSettings()->periodLength = 1;
        db.GetAdvancedSettings()->afterWhistleTime = 1.5f;
        db.GetGameData()->period = 1;
        aitest::gAnswers = &answers;
        Parked(5);
        game = static_cast<tNormalGame*>(pTheGame);
        pPlayEngine->pPlaybook[0] = &book.book;
        for (tTeam& side : scene->teams) {
            // The side owns its play clock, as one the match makes does.
            side.m_pPlayClock = new tClock(0.0f, 1.0f, 1.0f, nTS_INGAME, nullptr, false);
            side.m_pCurrentPlay = nullptr;
        }
    }
    void TearDown() override
    {
        SceneFixture::TearDown();
        cDBGame::mDBGameInstance = savedGame;
        aitest::gAnswers = nullptr;
    }

public:  // the stoppages of the fixed-play table reach these
    tTeam& Side(int side) { return scene->teams[side]; }
    const tPlay* Plays() const { return book.book.pPlays; }
    // The play the side runs now and the one it ran last.
    const tPlay* Last(int side) { return Side(side).m_pPlayMemory[Side(side).m_nMostRecentPlayInMemory]; }
    bool ClockRunsFor(int side, const tPlay* play)
    {
        const tClock& clock = *Side(side).m_pPlayClock;
        return clock.eStatus == CLOCK_ON && clock.end == play->fExpireTime && clock.counter < 0.2f;
    }

    tNormalGame* game = nullptr;

protected:
    ParsedBook book{MatchBook()};
    aitest::Answers answers;
    cDBGame db;
    cDBGame* savedGame = nullptr;
};

TEST_F(PlaybookSceneTest, ASidePicksAPlayAsItThinksAndAgainWhenItRunsOut)
{
    scene->Frame();
    for (int side = 0; side < 2; ++side) {
        SCOPED_TRACE(side);
        EXPECT_EQ(Side(side).m_pCurrentPlay, &Plays()[5]) << "the puck is loose";
        EXPECT_TRUE(ClockRunsFor(side, &Plays()[5]));
        EXPECT_EQ(Side(side).m_nPlayLastPuckZone, scene->puck->m_nZone);
        std::vector<tPosition> roles;
        for (int i = 0; i < 5; ++i)
            roles.push_back(scene->skaters[side][i]->m_ePosition);
        std::sort(roles.begin(), roles.end());
        EXPECT_EQ(roles, (std::vector<tPosition>{pCentre, pLeftDef, pRightDef, pLeftWing, pRightWing}));
    }
    // The home side gets the puck: its play runs on until its time is up.
    SceneFixture::GivePuck(*scene->skaters[0][4]);
    scene->Run(20);
    EXPECT_EQ(Side(0).m_pCurrentPlay, &Plays()[5]);
    scene->Run(15);
    EXPECT_EQ(Last(0), &Plays()[5]);
    EXPECT_EQ(Side(0).m_pCurrentPlay, &Plays()[6]);
    EXPECT_EQ(Side(1).m_pCurrentPlay, &Plays()[7]);
    EXPECT_TRUE(ClockRunsFor(0, &Plays()[6]));
}

TEST_F(PlaybookSceneTest, ASideDropsItsPlayTheFrameAnAbortHolds)
{
    scene->Run(10);
    ASSERT_EQ(Side(0).m_pCurrentPlay, &Plays()[5]);
    EXPECT_EQ(Last(0), nullptr);
    answers.holds[1] = true;
    scene->Frame();
    // Dropped, and picked again at once: the puck is still loose.
    EXPECT_EQ(Last(0), &Plays()[5]);
    EXPECT_EQ(Side(0).m_pCurrentPlay, &Plays()[5]);
    EXPECT_TRUE(ClockRunsFor(0, &Plays()[5]));
    EXPECT_LT(Side(0).m_pPlayClock->counter, 0.05f);
}

TEST_F(PlaybookSceneTest, ResettingAPlayRemembersTheLastFive)
{
    tTeam& home = Side(0);
    home.m_nMostRecentPlayInMemory = 0;
    for (int i = 0; i < 7; ++i) {
        home.m_pCurrentPlay = const_cast<tPlay*>(&Plays()[i]);
        home.ResetPlay();
        EXPECT_EQ(home.m_nMostRecentPlayInMemory, (i + 1) % 5);
        EXPECT_EQ(home.m_pCurrentPlay, nullptr);
    }
    const tPlay* expected[5] = {&Plays()[4], &Plays()[5], &Plays()[6], &Plays()[2], &Plays()[3]};
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(home.m_pPlayMemory[k], expected[k]) << k;
}

TEST_F(PlaybookSceneTest, ResettingAPlayDropsTheChaseAndRestartsScriptsOnlyWhereThePuckHasMoved)
{
    tTeam& home = Side(0);
    const uint8_t script[4] = {};
    auto prepare = [&] {
        home.m_pLastPassReceiver = scene->skaters[0][1];
        for (int i = 0; i < 6; ++i) {
            tPlayer* p = i < 5 ? static_cast<tPlayer*>(scene->skaters[0][i]) : scene->goalies[0];
            p->m_eCurrentDesire = D_GET_PUCK | D_GUARD | D_FACEOFF;
            p->m_pBrainPC = &script[2];
        }
    };
    prepare();
    home.m_nPlayLastPuckZone = scene->puck->m_nZone;
    home.ResetPlay();
    EXPECT_EQ(home.m_pLastPassReceiver, nullptr);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(scene->skaters[0][i]->m_eCurrentDesire, D_FACEOFF) << i;
        EXPECT_EQ(scene->skaters[0][i]->m_pBrainPC, &script[2]) << "the puck is where the play began";
    }
    EXPECT_EQ(scene->goalies[0]->m_eCurrentDesire, D_GET_PUCK | D_GUARD | D_FACEOFF) << "the goalie keeps his";

    prepare();
    home.m_nPlayLastPuckZone = (scene->puck->m_nZone + 1) % 32;
    home.ResetPlay();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(scene->skaters[0][i]->m_pBrainPC, nullptr) << i;
    EXPECT_EQ(scene->goalies[0]->m_pBrainPC, nullptr);
}

TEST_F(PlaybookSceneTest, TheMatchSetsItsFixedPlays)
{
    struct Case {
        const char* what;
        void (*stop)(PlaybookSceneTest&);
        int play[2];         // each side's play after it; -1 none
        bool clockRestarts;  // the play clock starts again for it
        bool remembered;     // the play before it went to the memory
    };
    const Case cases[] = {
        {"a whistle", [](PlaybookSceneTest& t) {
             t.game->eFaceoffReason = FR_OFFSIDE;
             tGame::ePlaySubState = PSS_BLOW_WHISTLE;
             t.game->PSS_BlowWhistle();
         }, {0, 0}, true, false},
        {"a fight's whistle", [](PlaybookSceneTest& t) {
             t.game->eFaceoffReason = FR_FIGHT;
             tGame::ePlaySubState = PSS_BLOW_WHISTLE;
             t.game->PSS_BlowWhistle();
         }, {0, 0}, false, false},
        {"the end of a period", [](PlaybookSceneTest& t) {
             tGame::ePlaySubState = PSS_GAME_PLAY;
             tGame::pGameClock->Start();
             tGame::pGameClock->counter = 0.01f;
             tGame::pGameClock->CalcDisplayValues();
             t.game->TimeGame();
         }, {0, 0}, false, true},
        {"the warp to a faceoff", [](PlaybookSceneTest& t) { t.Side(1).WarpToFaceoff(); }, {7, 0}, true, false},
        {"a fight starting", [](PlaybookSceneTest& t) { t.Side(0).FightStarting(); }, {4, 7}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (tTeam& side : scene->teams) {
            side.m_pCurrentPlay = const_cast<tPlay*>(&Plays()[7]);
            side.m_pPlayClock->Reset(0.3f, 0.5f, 1.0f);
            side.m_pPlayClock->Start();
            side.m_pPlayMemory[side.m_nMostRecentPlayInMemory] = nullptr;
        }
        c.stop(*this);
        for (int side = 0; side < 2; ++side) {
            SCOPED_TRACE(side);
            ASSERT_NE(Side(side).m_pCurrentPlay, nullptr);
            EXPECT_EQ(Side(side).m_pCurrentPlay, &Plays()[c.play[side]]);
            const bool restarted = ClockRunsFor(side, Side(side).m_pCurrentPlay);
            // A side the stoppage does not concern keeps its play as it was.
            if (c.play[side] == 7)
                continue;
            EXPECT_EQ(restarted, c.clockRestarts);
            EXPECT_EQ(Last(side), c.remembered ? &Plays()[7] : nullptr);
        }
    }
}

TEST_F(PlaybookSceneTest, TheFaceoffPlayEndsWithTheFaceoff)
{
    Side(0).m_pCurrentPlay = const_cast<tPlay*>(&Plays()[0]);
    Side(1).m_pCurrentPlay = const_cast<tPlay*>(&Plays()[6]);
    Side(0).EndFaceoff();
    Side(1).EndFaceoff();
    EXPECT_EQ(Side(0).m_pCurrentPlay, nullptr);
    EXPECT_EQ(Last(0), &Plays()[0]);
    EXPECT_EQ(Side(1).m_pCurrentPlay, &Plays()[6]);
}

TEST(PlaybookSide, ANewSideStartsWithPlayOne)
{
    tEventManager events;
    tTaskManager tasks(nTS_INGAME);
    ParsedBook book(MatchBook());
    tPlayEngine engine;
    engine.pPlaybook[0] = &book.book;
    tPlayEngine* const saved = pPlayEngine;
    pPlayEngine = &engine;
    for (int side = 0; side < 2; ++side) {
        tTeam t(side);
        EXPECT_EQ(t.m_pCurrentPlay, &book.book.pPlays[1]) << side;
    }
    pPlayEngine = nullptr;
    tTeam without(0);
    EXPECT_EQ(without.m_pCurrentPlay, nullptr);
    pPlayEngine = saved;
}

}  // namespace
