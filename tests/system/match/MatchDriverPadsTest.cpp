// The driver's pads and staged situations in a whole match: a pad given to
// a side drives one of its players through the pad library and the side's
// controller, from a pad script or from a hand held frame by frame, and a
// situation staged in live play puts the players and the puck where it
// says.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Global/src/ai/Game.h"
#include "Global/src/ai/Team.h"
#include "Global/src/ai/aipuck.h"
#include "Global/src/ai/control.h"
#include "Global/src/ai/player.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/pad/GlobalPad.h"
#include "Global/src/pad/GlobalPadManager.h"
#include "host/iop/pad/PadHost.h"
#include "tests/system/match/MatchDriver.h"
#include "tests/system/match/MatchFixture.h"

namespace {

float X(tPlayer& p) { return p.Current().a.v4Position.x; }
float Y(tPlayer& p) { return p.Current().a.v4Position.y; }

class MatchDriverPads : public MatchTest {
protected:
    // A match with pad 0 playing for the home side, run to its first live
    // play.
    void EnterWithHomePad()
    {
        tMatchSetup setup;
        setup.pads.push_back(tMatchPad{0, 0, -1});
        driver.Enter(setup);
        ASSERT_TRUE(driver.RunUntil([] { return tGame::PlayOn(); }, cMatchDriver::MAX_MATCH_FRAMES))
            << "no live play: stuck at " << cMatchDriver::WhereItStands();
    }

};

}  // namespace

// The home side claims the pad and the pad drives its centre; the away side
// has none.
// Positions are read at the faceoff: once play is live the side's plays
// hand out the roles afresh, and the pad stays with its player.
TEST_F(MatchDriverPads, APadGivenToASideDrivesOneOfItsPlayers)
{
    tMatchSetup setup;
    setup.pads.push_back(tMatchPad{0, 0, -1});
    driver.Enter(setup);
    ASSERT_TRUE(driver.RunUntil([] { return tGame::ePlaySubState == PSS_DOING_FACEOFF; }, cMatchDriver::MAX_MATCH_FRAMES))
        << "no faceoff: stuck at " << cMatchDriver::WhereItStands();
    ASSERT_EQ(pHome->m_nNumberControllers, 1);
    EXPECT_EQ(pAway->m_nNumberControllers, 0);
    const tPlayer* driven = cMatchDriver::PadPlayer(0);
    ASSERT_NE(driven, nullptr);
    EXPECT_EQ(driven->m_pTeam, pHome);
    EXPECT_EQ(driven->m_ePosition, pCentre);
    EXPECT_EQ(cMatchDriver::PadPlayer(1), nullptr);
    ASSERT_TRUE(driver.RunUntil([] { return tGame::PlayOn(); }, cMatchDriver::MAX_MATCH_FRAMES));
    EXPECT_EQ(cMatchDriver::PadPlayer(0), driven);
}

// Pads on both sides, one locked to a position: each side claims its own,
// the locked one drives the player of its position, the free one the centre.
TEST_F(MatchDriverPads, PadsOnBothSidesTheLockedOneOnItsPosition)
{
    tMatchSetup setup;
    setup.pads = {tMatchPad{5, 0, pLeftWing}, tMatchPad{1, 1, -1}};
    driver.Enter(setup);
    ASSERT_TRUE(driver.RunUntil([] { return tGame::ePlaySubState == PSS_DOING_FACEOFF; }, cMatchDriver::MAX_MATCH_FRAMES))
        << "no faceoff: stuck at " << cMatchDriver::WhereItStands();
    EXPECT_TRUE(padHostIsPlugged(5));
    EXPECT_EQ(pHome->m_nNumberControllers, 1);
    EXPECT_EQ(pAway->m_nNumberControllers, 1);
    const tPlayer* locked = cMatchDriver::PadPlayer(5);
    const tPlayer* free = cMatchDriver::PadPlayer(1);
    ASSERT_NE(locked, nullptr);
    ASSERT_NE(free, nullptr);
    EXPECT_EQ(locked->m_pTeam, pHome);
    EXPECT_EQ(locked->m_ePosition, pLeftWing);
    EXPECT_EQ(free->m_pTeam, pAway);
    EXPECT_EQ(free->m_ePosition, pCentre);
    EXPECT_EQ(cMatchDriver::PadPlayer(0), nullptr);
    ASSERT_TRUE(driver.RunUntil([] { return tGame::PlayOn(); }, cMatchDriver::MAX_MATCH_FRAMES));
    EXPECT_EQ(cMatchDriver::PadPlayer(5), locked);
    EXPECT_EQ(cMatchDriver::PadPlayer(1), free);
}

// Staged with the puck in open ice, the driven player skates where the
// hand pushes the stick, up the ice and then across it, a second and a half
// each, and keeps the puck; let go, the pad rests.
TEST_F(MatchDriverPads, AHandOnTheStickSkatesTheDrivenPlayerWhereItPushes)
{
    EnterWithHomePad();
    tPlayer* driven = cMatchDriver::PadPlayer(0);
    ASSERT_NE(driven, nullptr);
    const int slot = driven->m_nIndex;
    // Open ice on the left, clear of the players still at the faceoff.
    ASSERT_TRUE(driver.Stage({{0, slot, -7.0f, -12.0f, 0x4000, 0.0f}}, {0, slot}));
    EXPECT_EQ(pPuck->pOwner, driven);
    EXPECT_NEAR(X(*driven), -7.0f, 0.01f);
    EXPECT_NEAR(Y(*driven), -12.0f, 0.01f);

    struct Leg {
        unsigned short heading;
        float dx, dy;  // the way he must have gone
    };
    for (const Leg leg : {Leg{0x4000, 0.0f, 1.0f}, Leg{0x0000, 1.0f, 0.0f}}) {
        SCOPED_TRACE(leg.heading);
        const float x0 = X(*driven), y0 = Y(*driven);
        driver.SetPadHand(0, [heading = leg.heading](long) { return cMatchDriver::StickTowards(heading); });
        for (int n = 0; n < 90 && tGame::PlayOn(); ++n)
            driver.RunFrame();
        const float along = (X(*driven) - x0) * leg.dx + (Y(*driven) - y0) * leg.dy;
        const float across = (X(*driven) - x0) * leg.dy - (Y(*driven) - y0) * leg.dx;
        EXPECT_GT(along, 2.0f) << "from (" << x0 << ", " << y0 << ") to (" << X(*driven) << ", " << Y(*driven) << ")";
        EXPECT_LT(std::fabs(across), along);
        EXPECT_EQ(cMatchDriver::PadPlayer(0), driven);
    }
    EXPECT_EQ(pPuck->pOwner, driven);

    // Let go, the pad rests: stick centred.
    driver.SetPadHand(0, nullptr);
    driver.RunFrame();
    EXPECT_EQ(pPadManager->m_aPads[0]->Analog2x(), 128);
    EXPECT_EQ(pPadManager->m_aPads[0]->Analog2y(), 128);
}

// A pad script in the program's form is played from the next frame on: the
// pad manager's pad sees its buttons at the frames it names; a bad script
// is refused naming its line, and the one playing goes on.
TEST_F(MatchDriverPads, APadScriptPlaysFromTheNextFrame)
{
    EnterWithHomePad();
    std::string error;
    ASSERT_TRUE(driver.PlayPadScript("# the shot button for two frames\n0 0 -\n3 0 square\n5 0 -\n", &error)) << error;
    EXPECT_FALSE(driver.PlayPadScript("0 0 -\n2 9 square\n", &error));
    EXPECT_NE(error.find("line 2"), std::string::npos) << error;
    tGlobalPad* pad = pPadManager->m_aPads[0];
    std::string held;
    for (int n = 0; n < 7; ++n) {
        driver.RunFrame();
        held += pad->IsPressed(PAD_BUTTON_SQUARE, 0) != 0 ? 'x' : '.';
    }
    EXPECT_EQ(held, "...xx..");
}

// A script's unplug and plug lines take the pad out and put it back at
// their frames, as the program's scripts do.
TEST_F(MatchDriverPads, AScriptUnplugsAndPlugsItsPadAtItsFrames)
{
    EnterWithHomePad();
    EXPECT_TRUE(padHostIsAnalog(0)) << "the game set the setup's pad up as a dualshock 2";
    std::string error;
    ASSERT_TRUE(driver.PlayPadScript("1 0 unplug\n4 0 plug digital\n", &error)) << error;
    std::string plugged;
    for (int n = 0; n < 6; ++n) {
        driver.RunFrame();
        plugged += padHostIsPlugged(0) ? 'p' : '.';
    }
    EXPECT_EQ(plugged, "p...pp");
    for (int n = 0; n < 120; ++n)
        driver.RunFrame();
    EXPECT_FALSE(padHostIsAnalog(0)) << "plugged in again as a digital pad";
}

// Staging puts every staged player where it says, facing and skating as it
// says, and a loose puck where it says with its velocity.
TEST_F(MatchDriverPads, AStagedSituationPutsPlayersAndALoosePuck)
{
    EnterWithHomePad();
    ASSERT_TRUE(driver.Stage({{0, 1, -3.0f, 5.0f, 0x4000, 0.0f}, {1, 2, 6.0f, -2.0f, 0x0000, 4.0f}},
                             {-1, -1, 2.0f, 1.0f, 0.0f, -3.0f}));
    tPlayer* home = cMatchDriver::Player(0, 1);
    tPlayer* away = cMatchDriver::Player(1, 2);
    ASSERT_NE(home, nullptr);
    ASSERT_NE(away, nullptr);
    EXPECT_NEAR(X(*home), -3.0f, 0.01f);
    EXPECT_NEAR(Y(*home), 5.0f, 0.01f);
    EXPECT_NEAR(X(*away), 6.0f, 0.01f);
    EXPECT_NEAR(away->Current().b.v4Velocity.x, 4.0f, 0.01f);
    EXPECT_EQ(pPuck->pOwner, nullptr);
    EXPECT_NEAR(pPuck->Current().v4Position.x, 2.0f, 0.01f);
    EXPECT_NEAR(pPuck->Current().v4Velocity.y, -3.0f, 0.01f);
    driver.RunFrame();
    EXPECT_LT(pPuck->Current().v4Position.y, 1.0f) << "the puck slides on as staged";
    EXPECT_FALSE(driver.Stage({{0, 12, 0.0f, 0.0f, 0, 0.0f}}, {})) << "no slot 12";
}

// Leaving unplugs the setup's pads: the next match starts without them.
TEST_F(MatchDriverPads, LeavingUnplugsTheSetupsPads)
{
    EnterWithHomePad();
    EXPECT_TRUE(padHostIsPlugged(0));
    driver.Leave();
    EXPECT_FALSE(padHostIsPlugged(0));
}

// The setup's rule switches hold for its match, the unset ones as the
// settings had them, and leaving puts the settings' own back.
TEST_F(MatchDriverPads, TheSetupsRulesHoldForItsMatchOnly)
{
    tGameSettings& settings = *cDBGame::mDBGameInstance->GetGameSettings();
    settings.offsides = 0;
    settings.icing = 1;
    settings.twoLinesPass = 0;
    settings.penalties = 0;
    tMatchSetup setup;
    setup.offsides = true;
    setup.icing = false;
    setup.penalties = true;
    driver.Enter(setup);
    ASSERT_NE(pTheGame, nullptr);
    const tNormalGame& match = *static_cast<const tNormalGame*>(pTheGame);
    EXPECT_TRUE(match.IsRuleOffsidesOn());
    EXPECT_FALSE(match.IsRuleIcingOn());
    EXPECT_FALSE(match.IsRuleTwoLinePassOn());
    EXPECT_EQ(settings.penalties, 1);
    driver.Leave();
    EXPECT_EQ(settings.offsides, 0);
    EXPECT_EQ(settings.icing, 1);
    EXPECT_EQ(settings.twoLinesPass, 0);
    EXPECT_EQ(settings.penalties, 0);
}
