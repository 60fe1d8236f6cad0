// The fight display of a match: out of the engine until the countdown after
// the bell runs out, then both panels set up for the two fighters where
// their sides attack, the spinner, the power meters and the landed punches
// driven by the fight's events, and at the winner's event the display down
// and both fighters (or, when a goalie lost, a man of each side) in the box.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "Global/src/db/DBSummary.h"
#include "Global/src/fe/OLFighting.h"
#include "Global/src/fe/objects/OBSlider.h"
#include "tests/Global/fe/ol_MatchFixture.h"

namespace {

using namespace oltest;

constexpr const char* FIGHT = "fight_hud_2.fng";

class FightOverlay : public OverlayMatch {
protected:
    void SetUp() override
    {
        OverlayMatch::SetUp();
        overlay = Load<cOLFighting>(FIGHT);
        ASSERT_NE(overlay, nullptr);
    }

    // Home's first skater against away's first, home on pad `homePad`.
    void Square(int homePad = 2, int awayPad = -1)
    {
        fights->pCurrentFight->pFighters[0] = skaters[0][0];
        fights->pCurrentFight->pFighters[1] = skaters[1][0];
        fights->pCurrentFight->FighterData[0].mnControllerId = homePad;
        fights->pCurrentFight->FighterData[1].mnControllerId = awayPad;
    }
    // The countdown's clocks, a frame at a time.
    void Wait(float seconds)
    {
        for (float t = 0; t < seconds; t += 1.0f / 60) {
            tClockManager::Update(nullptr, 0.0f, 1.0f / 60);
            Deliver();
        }
    }
    // Squared up, counted down: the display is up.
    void Up()
    {
        Square();
        Send(ET_FIGHT_COUNTDOWN);
        Wait(0.6f);
    }
    std::string Text(const char* object) const
    {
        FEObject* o = ObjectOf(FIGHT, object);
        std::string text;
        if (o && o->Type == FE_String)
            for (const short* c = static_cast<FEString*>(o)->GetString(); c && *c; ++c)
                text += static_cast<char>(*c);
        return text;
    }
    static std::string LastName(const tFEPlayer& p) { return std::string(p.lastName, strnlen(p.lastName, sizeof p.lastName)); }
    // The width the engine draws the bar at from its next frame: the size its
    // script holds.
    static float Width(const char* object)
    {
        FEObject* o = ObjectOf(FIGHT, object);
        FEScript* s = o->pCurrentScript != nullptr ? o->pCurrentScript : o->GetFirstScript();
        return reinterpret_cast<const float*>(s->GetTrack(FE_TRACK_SIZE)->pKeys[0].pData)[0];
    }

    cOLFighting* overlay = nullptr;
};

TEST_F(FightOverlay, TheDisplayWaitsOutOfTheEngineUntilTheCountdownEnds)
{
    EXPECT_FALSE(InEngine(FIGHT));
    EXPECT_EQ(cOLFighting::mFightingState, FIGHT_OVER);
    EXPECT_EQ(cOLFighting::mFightHUDHidden, 1);
    Square();
    Send(ET_FIGHT_COUNTDOWN);
    EXPECT_EQ(cOLFighting::mFightingState, FIGHT_COUNTDOWN);
    Wait(0.4f);
    EXPECT_FALSE(InEngine(FIGHT)) << "half a second of countdown";
    EXPECT_EQ(cOLFighting::mFightingState, FIGHT_COUNTDOWN);
    Wait(0.2f);
    EXPECT_TRUE(InEngine(FIGHT));
    EXPECT_EQ(cOLFighting::mFightingState, FIGHT_INPROGRESS);
    EXPECT_EQ(cOLFighting::mFightHUDHidden, 0);
    EXPECT_TRUE(Plays(FIGHT, "fight_meter", "Appear"));
}

TEST_F(FightOverlay, ThePanelsFollowTheEndsTheSidesAttack)
{
    const std::string home = LastName(Record(0, 2));
    const std::string away = LastName(Record(1, 2));
    ASSERT_NE(home, away);
    struct Row {
        int homeDirection;
        const char* homePanel;
        const char* awayPanel;
    } rows[] = {{1, "home_fighter", "away_fighter"}, {-1, "away_fighter", "home_fighter"}};
    for (const Row& r : rows) {
        teams[0].m_nDirection = r.homeDirection;
        teams[1].m_nDirection = -r.homeDirection;
        Up();
        EXPECT_EQ(Text(r.homePanel), home) << r.homeDirection;
        EXPECT_EQ(Text(r.awayPanel), away) << r.homeDirection;
        Send(ET_FIGHT_CLEANUP);
    }
}

TEST_F(FightOverlay, TheRedGloveIsForTheToughFighterOnly)
{
    skaters[0][0]->pRosterEntry->aggressive[0] = 81;
    skaters[1][0]->pRosterEntry->aggressive[0] = 80;
    Up();
    EXPECT_TRUE(Plays(FIGHT, "home_red_glove", "show"));
    EXPECT_TRUE(Plays(FIGHT, "away_red_glove", "hide"));
}

TEST_F(FightOverlay, TheButtonBoxesTakeTheColoursOfTheFightersPads)
{
    Square(2, -1);
    Send(ET_FIGHT_COUNTDOWN);
    Wait(0.6f);
    Run(0.05f);  // the boxes are drawn in their new colours
    // Home attacks up the ice and has the right panel: the left boxes are away's.
    const FEColor noPad(0xFFFFFFFFu), padTwo(0xFF00B811u);
    for (int n = 1; n <= 12; ++n) {
        const std::string left = "bb" + std::to_string(n), right = "bbh" + std::to_string(n);
        const FEColor& l = ObjectOf(FIGHT, left.c_str())->pData->Col;
        const FEColor& r = ObjectOf(FIGHT, right.c_str())->pData->Col;
        EXPECT_EQ((std::array<int, 4>{l.r, l.g, l.b, l.a}), (std::array<int, 4>{noPad.r, noPad.g, noPad.b, noPad.a}))
            << left;
        EXPECT_EQ((std::array<int, 4>{r.r, r.g, r.b, r.a}), (std::array<int, 4>{padTwo.r, padTwo.g, padTwo.b, padTwo.a}))
            << right;
    }
}

TEST_F(FightOverlay, APadOutsideTheTableGetsTheNoPadColour)
{
    const struct {
        int pad;
        uint32_t colour;
    } rows[] = {{-1, 0xFFFFFFFFu}, {0, 0xFF0043FFu}, {7, 0xFFEF00EEu}, {8, 0xFFFFFFFFu},
                {-2, 0xFFFFFFFFu}, {1000, 0xFFFFFFFFu}, {-1000, 0xFFFFFFFFu}};
    for (const auto& r : rows)
        EXPECT_EQ(ControllerColorOfPad(r.pad), r.colour) << r.pad;
    // A fighter's stray pad number reaches the boxes as the no-pad colour.
    Square(9, 3);
    Send(ET_FIGHT_COUNTDOWN);
    Wait(0.6f);
    Run(0.05f);
    EXPECT_EQ(ObjectOf(FIGHT, "bbh5")->pData->Col.r, 255);
    EXPECT_EQ(ObjectOf(FIGHT, "bbh5")->pData->Col.g, 255);
    EXPECT_EQ(ObjectOf(FIGHT, "bb5")->pData->Col.r, FEColor(0xFFE3E300u).r);
}

TEST_F(FightOverlay, TheSpinnerMovesItsFlashAndStopsOnItsButton)
{
    Up();
    Send(ET_FIGHT_NOW, 0, 0);
    EXPECT_TRUE(Plays(FIGHT, "home_buttons", "show"));
    EXPECT_TRUE(Plays(FIGHT, "home_ready", "show"));
    EXPECT_TRUE(Plays(FIGHT, "away_tap", "hide"));
    EXPECT_TRUE(Plays(FIGHT, "home_accept", "hide"));
    Send(ET_FIGHT_SPIN_BUTTONS, 0, 2);
    EXPECT_TRUE(Plays(FIGHT, "home_secondary_2_flash", "show"));
    Send(ET_FIGHT_SPIN_BUTTONS, 0, 3);
    EXPECT_TRUE(Plays(FIGHT, "home_secondary_2_flash", "hide"));
    EXPECT_TRUE(Plays(FIGHT, "home_back_flash", "show"));
    // Away's spinner turns on its own panel.
    Send(ET_FIGHT_SPIN_BUTTONS, 1, 1);
    EXPECT_TRUE(Plays(FIGHT, "away_secondary_flash", "show"));
    EXPECT_TRUE(Plays(FIGHT, "home_back_flash", "show"));
    // A button past the four is nobody's.
    Send(ET_FIGHT_SPIN_BUTTONS, 0, 4);
    EXPECT_TRUE(Plays(FIGHT, "home_back_flash", "show"));

    Send(ET_FIGHT_NOW, 0, 1);
    EXPECT_TRUE(Plays(FIGHT, "home_secondary_2", "highlight")) << "home stopped on button 3";
    EXPECT_TRUE(Plays(FIGHT, "home_accept", "hide"));
    EXPECT_TRUE(Plays(FIGHT, "away_secondary", "highlight"));
    EXPECT_TRUE(Plays(FIGHT, "away_back", "hide"));
    EXPECT_TRUE(Plays(FIGHT, "home_tap", "show"));
    EXPECT_TRUE(Plays(FIGHT, "home_ready", "hide"));
}

TEST_F(FightOverlay, ATriedPunchFlashesAndFillsThatFightersMeter)
{
    Up();
    EXPECT_FLOAT_EQ(Width("home_punch_meter"), 0.0f) << "both meters start empty";
    EXPECT_FLOAT_EQ(Width("away_punch_meter"), 0.0f);
    const float full = overlay->mRightMeter.mPowerMeter->mOriginalSize.x;
    ASSERT_GT(full, 0.0f);
    // The event's intensity is the power: away's meter (fighter 1) fills.
    Post(ET_FIGHT_TRYPUNCH, 0, 1)->Intensity = 0.6f;
    Deliver();
    EXPECT_TRUE(Plays(FIGHT, "away_button_flash", "Init"));
    EXPECT_FLOAT_EQ(Width("away_punch_meter"), 0.6f * full);
    EXPECT_EQ(overlay->mLeftMeter.mPowerMeter->GetIntValue(), 60);
    EXPECT_FLOAT_EQ(Width("home_punch_meter"), 0.0f);
    // The left meter keeps its left end, the right one its right end.
    const float leftEnd = overlay->mLeftMeter.mPowerMeter->mOriginalPos.x - full / 2;
    const FEObjData& bar = *ObjectOf(FIGHT, "away_punch_meter")->pData;
    EXPECT_FLOAT_EQ(bar.Pos.x - bar.Size.x / 2, leftEnd);
    Post(ET_FIGHT_TRYPUNCH, 0, 0)->Intensity = 0.5f;
    Deliver();
    const FEObjData& home = *ObjectOf(FIGHT, "home_punch_meter")->pData;
    EXPECT_FLOAT_EQ(home.Pos.x + home.Size.x / 2, overlay->mRightMeter.mPowerMeter->mOriginalPos.x + full / 2);
}

TEST_F(FightOverlay, ThreeLandedPunchesShowThreeMarkersAndAFourthNothingMore)
{
    Up();
    const char* const fists[] = {"punch_2", "punch_3", "punch_4"};
    for (int k = 0; k < 3; ++k) {
        Send(ET_FIGHT_START_PUNCH, 0);
        EXPECT_TRUE(Plays(FIGHT, "home_fight_block", fists[k])) << k;
        EXPECT_TRUE(Plays(FIGHT, ("home_win_" + std::to_string(k)).c_str(), "show")) << k;
    }
    EXPECT_EQ(overlay->mHome->mnWinNum, 3);
    ObjectOf(FIGHT, "home_fight_block")->SetScript(FEHashUpper("Init"));
    Send(ET_FIGHT_START_PUNCH, 0);
    EXPECT_TRUE(Plays(FIGHT, "home_fight_block", "Init")) << "no fist for a fourth";
    EXPECT_EQ(overlay->mHome->mnWinNum, 3);
    for (int k = 0; k < 3; ++k)
        EXPECT_TRUE(Plays(FIGHT, ("home_win_" + std::to_string(k)).c_str(), "show"));
    EXPECT_TRUE(Plays(FIGHT, "away_win_0", "hide"));
    for (const char* o : {"home_buttons", "away_buttons", "home_ready", "away_tap"})
        EXPECT_TRUE(Plays(FIGHT, o, "hide")) << o;
}

TEST_F(FightOverlay, TheWinnersEventSendsBothFightersToTheBoxAndTakesTheDisplayDown)
{
    struct Row {
        int winnerSide;
        int loserSide;
    } rows[] = {{0, 1}, {1, 0}};
    for (const Row& r : rows) {
        Up();
        Send(ET_FIGHT_START_PUNCH, r.winnerSide);
        tEvent* e = Post(ET_FIGHT_WINNER, r.winnerSide);
        e->Players[4] = 3;  // the winner's roster number
        e->Players[5] = 4;  // the loser's
        e->d.EightBytes[0] = 8;
        e->d.EightBytes[1] = 5;
        Deliver();
        EXPECT_EQ(cOLFighting::mFightLoserTeamIndex, r.loserSide);
        EXPECT_EQ(cOLFighting::mFightLoserTeam, &teams[r.loserSide]);
        EXPECT_EQ(cOLFighting::mFightWinnerTeam, &teams[r.winnerSide]);
        EXPECT_EQ(cOLFighting::mFightLoser, skaters[r.loserSide][2]);
        EXPECT_EQ(cOLFighting::mFightWinner, skaters[r.winnerSide][1]);
        EXPECT_EQ(cOLFighting::mFightLoserRosterNum, 4);
        EXPECT_EQ(cOLFighting::mFightWinnerRosterNum, 3);
        EXPECT_EQ(cOLFighting::mFightLoserPad, 5);
        // The fight is on until its cleanup; the display is down already.
        EXPECT_EQ(cOLFighting::mFightingState, FIGHT_INPROGRESS);
        EXPECT_EQ(cOLFighting::mFightHUDHidden, 1);
        EXPECT_FALSE(InEngine(FIGHT));
        EXPECT_EQ(overlay->mLeftMeter.mnWinNum + overlay->mRightMeter.mnWinNum, 0);
        for (int side = 0; side < 2; ++side) {
            tPenaltyBox& box = *teams[side].m_pPenaltyBox;
            ASSERT_EQ(box.nNumActivePenalties, 1) << r.winnerSide << " " << side;
            EXPECT_EQ(box.aActivePenalties[0]->ePenaltyType, ePR_FIGHTING);
            EXPECT_EQ(box.aActivePenalties[0]->nRosterNumber, side == r.winnerSide ? 3 : 4);
            box.nNumActivePenalties = 0;
        }
        Send(ET_FIGHT_CLEANUP);
        EXPECT_EQ(cOLFighting::mFightingState, FIGHT_OVER);
    }
}

TEST_F(FightOverlay, AGoalieWhoLosesSendsTheFirstManOfEachSideInstead)
{
    Up();
    tEvent* e = Post(ET_FIGHT_WINNER, 0);
    e->Players[4] = 2;
    e->Players[5] = 0;  // away's goalie
    Deliver();
    EXPECT_EQ(cOLFighting::mFightLoser, goalies[1]);
    for (int side = 0; side < 2; ++side) {
        tPenaltyBox& box = *teams[side].m_pPenaltyBox;
        ASSERT_EQ(box.nNumActivePenalties, 1) << side;
        EXPECT_EQ(box.aActivePenalties[0]->nRosterNumber, teams[side].m_aNowPlaying[0]->nRosterNumber) << side;
    }
}

TEST_F(FightOverlay, AFaceoffTakesAShownDisplayDownAndTheCleanupAlways)
{
    // Nothing shown: the faceoff changes nothing.
    Send(ET_FACEOFFLINEUP);
    EXPECT_EQ(cOLFighting::mFightHUDHidden, 1);
    EXPECT_FALSE(Plays(FIGHT, "fight_meter", "Hide"));
    Up();
    Send(ET_FIGHT_START_PUNCH, 1);
    Send(ET_FACEOFFLINEUP);
    EXPECT_EQ(cOLFighting::mFightHUDHidden, 1);
    EXPECT_TRUE(Plays(FIGHT, "fight_meter", "Hide"));
    EXPECT_FALSE(InEngine(FIGHT));
    EXPECT_EQ(cOLFighting::mFightingState, FIGHT_INPROGRESS);
    // The cleanup hides even a hidden display and resets its markers.
    overlay->mAway->mnWinNum = 2;
    ObjectOf(FIGHT, "away_win_1")->SetScript(FEHashUpper("show"));
    Send(ET_FIGHT_CLEANUP);
    EXPECT_EQ(overlay->mAway->mnWinNum, 0);
    EXPECT_TRUE(Plays(FIGHT, "away_win_1", "hide"));
    EXPECT_EQ(cOLFighting::mFightingState, FIGHT_OVER);
}

TEST_F(FightOverlay, APauseStopsTheDisplayAndTheResumeStartsItAgain)
{
    // With no fight shown a pause and its end leave the display out.
    Send(ET_GAME_PAUSED);
    Send(ET_GAME_RESUMED);
    EXPECT_FALSE(InEngine(FIGHT));
    Up();
    Send(ET_GAME_PAUSED);
    EXPECT_FALSE(InEngine(FIGHT));
    Send(ET_GAME_RESUMED);
    EXPECT_TRUE(InEngine(FIGHT));
}

TEST_F(FightOverlay, APackageWithoutTheObjectsIsNamedOnceAndTheFightGoesOn)
{
    // A test screen with none of the fight display's objects.
    ASSERT_NE(Open("pkg_draw_text.fng"), nullptr);
    testing::internal::CaptureStderr();
    {
        cOLFighting bare("pkg_draw_text.fng");
        Square();
        Send(ET_FIGHT_COUNTDOWN);
        Wait(0.6f);
        Send(ET_FIGHT_NOW, 0, 0);
        Send(ET_FIGHT_SPIN_BUTTONS, 0, 1);
        Post(ET_FIGHT_TRYPUNCH, 0, 0)->Intensity = 0.5f;
        Deliver();
        Send(ET_FIGHT_START_PUNCH, 0);
        Send(ET_FIGHT_WINNER, 0);
        EXPECT_EQ(bare.mLeftMeter.mFist, nullptr);
        // Its meters are not the fight display's, though that package has bars of their names.
        EXPECT_EQ(bare.mLeftMeter.mPowerMeter->mImage, nullptr);
        EXPECT_EQ(bare.mRightMeter.mPowerMeter->mImage, nullptr);
    }
    const std::string err = testing::internal::GetCapturedStderr();
    const size_t first = err.find("pkg_draw_text.fng");
    ASSERT_NE(first, std::string::npos) << err;
    EXPECT_EQ(err.find("pkg_draw_text.fng", first + 1), std::string::npos) << err;
}

}  // namespace
