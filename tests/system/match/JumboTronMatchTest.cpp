// The video board in a match: found in the league rink's geometry when the
// arena script loads, it shows the clock, the score, the period and both
// sides' hits and shots on all eight copies of its plates, plays the intro
// clip and the home logo, and answers the cinematics' clip requests once
// the clip is on its screens. Filmed from a fixed camera under the board.
#include <gtest/gtest.h>


#include "Global/src/ai/Game.h"
#include "Global/src/arenascript/ArenaWorld.h"
#include "Global/src/clock/Clock.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/jumbotron/JumboTron.h"
#include "Global/src/taskman/TaskMan.h"
#include "psx2/dadi/inc/DadiRigidModel.h"
#include "psx2/src/texture/tTextureManager.h"
#include "tests/common/Golden.h"
#include "tests/common/ProgramOfItsOwn.h"
#include "tests/system/match/MatchFixture.h"
#include "tests/system/match/SideBoardsCamera.h"

namespace {

// Off the board's x+ face, a little below it, looking up at it.
void FilmTheBoard()
{
    FilmFrom(bVector3(12.0f, 1.0f, 11.0f), bVector3(0.0f, 0.0f, 11.8f));
}

DadiTexture* Shown(const geomSOLID* piece)
{
    return piece != nullptr && piece->numClusters > 0 ? piece->arTEX[0] : nullptr;
}

}  // namespace

class JumboTronMatch : public MatchTest {
protected:
    void EnterLiveMatch()
    {
        tMatchSetup setup;
        setup.periodLength = 2;
        driver.Enter(setup);
        ASSERT_TRUE(driver.RunUntil([] { return tGame::PlayOn(); }, cMatchDriver::MAX_MATCH_FRAMES))
            << cMatchDriver::WhereItStands();
        ASSERT_NE(g_pJumboTron, nullptr);
        board = g_pJumboTron;
        ASSERT_TRUE(board->m_bGeoInitialized);
    }

    // The digit each plate must show now.
    void ExpectPlatesShow(int plate, int digit)
    {
        ASSERT_NE(board->m_numbersTex[digit], nullptr);
        for (int copy = 0; copy < tJumboTron::kCopies; ++copy)
            EXPECT_EQ(Shown(board->m_clockGeometry[copy][plate]), board->m_numbersTex[digit])
                << tJumboTron::kPlateNames[plate] << " copy " << copy + 1;
    }

    tJumboTron* board = nullptr;
};

TEST_F(JumboTronMatch, EveryPieceIsFoundAndThePlatesShowClockScorePeriodHitsAndShots)
{
    EnterLiveMatch();
    for (int copy = 0; copy < tJumboTron::kCopies; ++copy)
        for (int plate = 0; plate < tJumboTron::kPlates; ++plate)
            EXPECT_NE(board->m_clockGeometry[copy][plate], nullptr) << tJumboTron::kPlateNames[plate] << copy + 1;
    for (geomSOLID* screen : board->m_screenGeometry)
        EXPECT_NE(screen, nullptr);
    EXPECT_EQ(board->m_uScrollBoardVCount, 4u);
    for (DadiTexture* digit : board->m_numbersTex)
        EXPECT_NE(digit, nullptr);
    EXPECT_NE(board->m_pBlackDummyTexture, nullptr);

    tGameData* data = cDBGame::mDBGameInstance->GetGameData();
    tTeamGameStats* home = cDBGame::mDBGameInstance->GetTeamGameStats(0);
    tTeamGameStats* away = cDBGame::mDBGameInstance->GetTeamGameStats(1);
    data->score[0] = 12;
    data->score[1] = 3;
    home->hits = 147;
    away->hits = 9;
    home->shots = 38;
    away->shots = 205;
    driver.RunFrame();
    const tGameClock* clock = tGame::pGameClock;
    ASSERT_NE(clock, nullptr);
    ExpectPlatesShow(tJumboTron::MINUTE_TENS, clock->m_nDisplayMinutes / 10 % 10);
    ExpectPlatesShow(tJumboTron::MINUTE_UNITS, clock->m_nDisplayMinutes % 10);
    ExpectPlatesShow(tJumboTron::SECOND_TENS, clock->m_nDisplaySeconds / 10 % 10);
    ExpectPlatesShow(tJumboTron::SECOND_UNITS, clock->m_nDisplaySeconds % 10);
    ExpectPlatesShow(tJumboTron::HOME_SCORE_TENS, 1);
    ExpectPlatesShow(tJumboTron::HOME_SCORE_UNITS, 2);
    ExpectPlatesShow(tJumboTron::AWAY_SCORE_TENS, 0);
    ExpectPlatesShow(tJumboTron::AWAY_SCORE_UNITS, 3);
    ExpectPlatesShow(tJumboTron::PERIOD, data->period % 10);
    ExpectPlatesShow(tJumboTron::HOME_HITS_HUNDREDS, 1);
    ExpectPlatesShow(tJumboTron::HOME_HITS_TENS, 4);
    ExpectPlatesShow(tJumboTron::HOME_HITS_UNITS, 7);
    ExpectPlatesShow(tJumboTron::AWAY_HITS_HUNDREDS, 0);
    ExpectPlatesShow(tJumboTron::AWAY_HITS_TENS, 0);
    ExpectPlatesShow(tJumboTron::AWAY_HITS_UNITS, 9);
    ExpectPlatesShow(tJumboTron::HOME_SHOTS_TENS, 3);
    ExpectPlatesShow(tJumboTron::HOME_SHOTS_UNITS, 8);
    ExpectPlatesShow(tJumboTron::AWAY_SHOTS_HUNDREDS, 2);
    ExpectPlatesShow(tJumboTron::AWAY_SHOTS_TENS, 0);
    ExpectPlatesShow(tJumboTron::AWAY_SHOTS_UNITS, 5);
}

TEST_F(JumboTronMatch, TheIntroClipAndTheLogoPlayAndARequestIsAnsweredOnceItsClipIsIn)
{
    EnterLiveMatch();
    // The intro clip was asked for by the board itself when it found its
    // pieces; its arrival was announced.
    EXPECT_FALSE(driver.EventsOf(ET_JUMBOTRON_ANIM_LOADED).empty());
    EXPECT_STREQ(board->m_dynamicAnim.m_szAnimation, "generic_01");
    ASSERT_TRUE(board->m_dynamicAnim.m_bValid);
    EXPECT_EQ(board->m_dynamicAnim.m_nFrameCount, 2);
    EXPECT_STREQ(board->m_teamLogoAnim.m_szAnimation, "logo_rink");
    ASSERT_TRUE(board->m_teamLogoAnim.m_bValid);
    ASSERT_EQ(board->m_teamLogoAnim.m_nFrameCount, 3);
    // Stored as frames 3, 1, 2: shown 1, 2, 3.
    EXPECT_STREQ(board->m_teamLogoAnim.m_pAnimTex[board->m_teamLogoAnim.m_nFrameTable[0]]->name, "logo_rink_01");
    EXPECT_STREQ(board->m_teamLogoAnim.m_pAnimTex[board->m_teamLogoAnim.m_nFrameTable[2]]->name, "logo_rink_03");

    // The logo screens step through their frames at ten a second.
    const geomSOLID* logo = board->m_screenGeometry[0];
    DadiTexture* before = Shown(logo);
    for (int i = 0; i < 8; ++i)
        driver.RunFrame();
    EXPECT_NE(Shown(logo), before);

    const size_t answered = driver.EventsOf(ET_JUMBOTRON_ANIM_LOADED).size();
    ASSERT_NE(MakeClearedEvent(ET_JUMBOTRON_LOAD_ANIM, 0, 1), nullptr);
    driver.RunFrame();
    EXPECT_STREQ(board->m_dynamicAnim.m_szAnimation, "goal_01") << "the counter moves on before it is used";
    EXPECT_FALSE(board->m_bRunDynamicAnim) << "a goal's clip waits for its cue";
    ASSERT_TRUE(driver.RunUntil([&] { return driver.EventsOf(ET_JUMBOTRON_ANIM_LOADED).size() > answered; }, 120));
    driver.RunFrame();
    ASSERT_TRUE(board->m_dynamicAnim.m_bValid);
    // The first frame in display order is on the clip screens.
    DadiTexture* first = board->m_dynamicAnim.m_pAnimTex[board->m_dynamicAnim.m_nFrameTable[0]];
    EXPECT_STREQ(first->name, "goal_01_01");
    for (int s = 4; s < 8; ++s)
        EXPECT_EQ(Shown(board->m_screenGeometry[s]), first);
    for (int i = 0; i < 10; ++i)
        driver.RunFrame();
    EXPECT_EQ(Shown(board->m_screenGeometry[4]), first) << "held until the cue";
    ASSERT_NE(MakeClearedEvent(ET_ANIM_JUMBOTRON_BEGIN), nullptr);
    for (int i = 0; i < 10; ++i)
        driver.RunFrame();
    EXPECT_TRUE(board->m_bRunDynamicAnim);
    EXPECT_NE(Shown(board->m_screenGeometry[4]), first) << "the clip runs";
}

// The picture holds for the first match of a program (the board's clip
// counters and the shared random stream carry on from match to match).
class JumboTronPicture : public JumboTronMatch {
protected:
    void SetUp() override
    {
        if (RunInAProgramOfItsOwn())
            GTEST_SKIP() << "run in a program of its own";
        JumboTronMatch::SetUp();
    }
};

// The cinematic cameras see the board (live play's cameras leave out all
// above 5 m): filmed during the match's introduction.
TEST_F(JumboTronPicture, TheBoardFromBelowDuringTheIntroduction)
{
    tMatchSetup setup;
    setup.periodLength = 2;
    setup.drawPeople = true;
    driver.Enter(setup);
    ASSERT_TRUE(driver.RunUntil(
        [] { return g_pJumboTron != nullptr && g_pJumboTron->m_bGeoInitialized && g_pJumboTron->m_dynamicAnim.m_bValid; },
        cMatchDriver::MAX_MATCH_FRAMES));
    ASSERT_TRUE(driver.RunUntil([] { return pTaskManager->GetState() == nTS_INGAME; }, cMatchDriver::MAX_MATCH_FRAMES));
    for (int i = 0; i < 30; ++i)
        driver.RunFrame();
    tGameData* data = cDBGame::mDBGameInstance->GetGameData();
    data->score[0] = 2;
    data->score[1] = 1;
    cDBGame::mDBGameInstance->GetTeamGameStats(0)->shots = 14;
    cDBGame::mDBGameInstance->GetTeamGameStats(1)->shots = 9;
    FilmTheBoard();
    driver.SetFrameWatch([] { FilmTheBoard(); });
    for (int i = 0; i < 3; ++i)
        driver.RunFrame();
    driver.SetFrameWatch(nullptr);
    ASSERT_FALSE(tGame::PlayOn());
    EXPECT_GT(g_Resources.ObjectsDrawn, tJumboTron::kPlates * 4) << "the plates facing the camera at least";
    ExpectMatchesGolden(GoldenScreen(), KREXPRO_TEST_DATA_DIR, "jumbotron_board.png");
}
