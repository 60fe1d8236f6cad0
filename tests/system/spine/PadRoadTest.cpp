// The player's whole road with a pad: from the main menu to the team choice,
// where a pad that is not the first picks the away side and accepts, through
// the match-up into a match that this pad plays (it skates after the puck,
// carries it up the ice, passes and shoots), to the match's end and back to
// the main menu. The pad is a hand that looks at the match as a player looks
// at the screen; the program itself does everything else.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Global/src/ai/Game.h"
#include "Global/src/ai/Team.h"
#include "Global/src/ai/aipuck.h"
#include "Global/src/ai/control.h"
#include "Global/src/ai/net.h"
#include "Global/src/ai/player.h"
#include "Global/src/camera/BaseCameraController.h"
#include "Global/src/camera/CameraManager.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/fe/PKManager.h"
#include "bWare/inc/bMath.h"
#include "host/gs/GsSynthesizer.h"
#include "host/iop/pad/PadHost.h"
#include "tests/system/spine/SpineSupport.h"

namespace {

// Port 2's pad: not the first, so that nothing of the road can be pad 0's
// by default.
constexpr int kPad = 1;
// A whole match of three 1-minute periods with its stoppages, intermissions
// and cinematics, with room to spare; and the road on either side of it.
constexpr long kMaxMatchFrames = 40000;
constexpr long kMaxMenuFrames = 3000;
// A press is held this long, and the pad rests as long between presses,
// so that every press is a new one to the game.
constexpr int kHold = 4;
constexpr int kMenuPause = 40;
// The carrier lets his shot go this close to the net he attacks, and passes
// when he has carried the puck this long farther out.
constexpr float kShootingRange = 14.0f;
constexpr int kCarryBeforePass = 90;

bool Loaded(const char* package)
{
    cPKManager* pk = cPKManager::mpPKManagerInstance;
    return pk != nullptr && pk->FindPackage(package) != nullptr;
}

tTeam* SideOfPad()
{
    for (tTeam* side : {pHome, pAway}) {
        if (side == nullptr)
            continue;
        for (int k = 0; k < side->m_nNumberControllers; ++k)
            if (side->m_aControllers[k] != nullptr && side->m_aControllers[k]->nPadNumber == kPad)
                return side;
    }
    return nullptr;
}

tPlayer* PlayerOfPad()
{
    tTeam* side = SideOfPad();
    if (side == nullptr)
        return nullptr;
    for (int k = 0; k < side->m_nNumberControllers; ++k)
        if (side->m_aControllers[k] != nullptr && side->m_aControllers[k]->nPadNumber == kPad)
            return side->m_aControllers[k]->pPlayer;
    return nullptr;
}

// The stick pushed fully toward a heading on the ice, as the player sees it
// through the camera.
PadHostInput StickTowards(unsigned short heading, uint16_t buttons)
{
    tBaseCameraController* camera = tCameraManager::GetCameraController();
    const unsigned short view = camera != nullptr ? camera->GetJoystickAngleRemapValue() : 0;
    const unsigned short onStick = static_cast<unsigned short>(heading - view);
    PadHostInput input;
    input.buttons = buttons;
    input.leftX = static_cast<uint8_t>(std::lround(128.0f + 127.0f * bCos(onStick)));
    input.leftY = static_cast<uint8_t>(std::lround(127.0f - 127.0f * bSin(onStick)));
    padHostDefaultPressure(&input);
    return input;
}

PadHostInput Buttons(uint16_t buttons)
{
    PadHostInput input;
    input.buttons = buttons;
    padHostDefaultPressure(&input);
    return input;
}

// What the pad's player did in the match, from the events the match posted:
// a pass or a shot names the pad of the player who made it.
struct tPadPlay {
    int passes = 0;
    int shots = 0;
    int side = -1;  // the side of the pad's passes and shots
};

int WatchPadPlay(void* object, tEvent* event)
{
    tPadPlay* play = static_cast<tPadPlay*>(object);
    if ((event->m_type == ET_PASSRELEASED || event->m_type == ET_SHOT) && event->d.EightBytes[0] == kPad) {
        (event->m_type == ET_SHOT ? play->shots : play->passes) += 1;
        play->side = event->Team;
    }
    return 0;
}

// One press on the menus: held for a few frames, then let go.
void Press(uint16_t button)
{
    padHostSetInput(kPad, Buttons(button));
    for (int n = 0; n < kHold; ++n)
        RunFlowFrame();
    padHostSetInput(kPad, Buttons(0));
    for (int n = 0; n < kMenuPause; ++n)
        RunFlowFrame();
}

template <typename Done>
bool RunFlowFramesUntil(Done done, long maxFrames)
{
    for (long n = 0; n < maxFrames && !done(); ++n)
        RunFlowFrame();
    return done();
}

}  // namespace

TEST(PadRoad, APadPicksTheAwaySidePlaysTheMatchAndComesBackToTheMainMenu)
{
    StartTheProgram();
    RunUntilMenus();
    ASSERT_TRUE(AtTheMenus());
    // Nobody looks at the pictures: the frames run as they would, without
    // their pixels filled.
    const bool pixels = gsPixelsDrawn();
    gsSetPixelsDrawn(false);
    // The pad is plugged in at the menus; the game sets it up before it
    // reads a button.
    padHostUnplug(kPad);
    RunFlowFrame();
    padHostPlug(kPad, PADHOST_DUALSHOCK2);
    for (int n = 0; n < 60; ++n)
        RunFlowFrame();

    ASSERT_TRUE(RunFlowFramesUntil([] { return Loaded("main_menu.fng"); }, kMaxMenuFrames));
    Press(PADHOST_CROSS);  // ARCADE
    ASSERT_TRUE(Loaded("choose_teams.fng"));
    Press(PADHOST_DOWN);   // the away side
    Press(PADHOST_CROSS);  // these teams
    ASSERT_TRUE(Loaded("choosesides.fng"));
    Press(PADHOST_CROSS);  // the sides the team choice gave
    ASSERT_TRUE(Loaded("teamoptions.fng"));
    Press(PADHOST_CROSS);  // the jerseys
    ASSERT_TRUE(Loaded("begin_loading.fng"));
    tGameData* data = cDBGame::mDBGameInstance->GetGameData();
    for (int pad = 0; pad < 8; ++pad)
        EXPECT_EQ(data->padSides[pad], pad == kPad ? eAWAY : eNO_SIDES) << "pad " << pad;
    // One-minute periods, as a player sets them in the options, keep the
    // match to a few minutes of frames.
    cDBGame::mDBGameInstance->GetGameSettings()->periodLength = 1;
    Press(PADHOST_CROSS);  // the match-up
    ASSERT_TRUE(RunFlowFramesUntil(InTheMatch, kMaxMenuFrames)) << "the loading chain never reached the match";

    tPadPlay play;
    tEventHandlerNode* watcher = pEventManager->AddEventHandler(WatchPadPlay, &play, 1000, -1, 1);
    // The hand: after the puck when it is loose or the other side's, up the
    // ice with it, a pass after a while, a shot from in close; the faceoff
    // draw when his player takes it. A press lasts a few frames and the
    // next waits as long.
    long frame = 0, livePlay = 0, carried = 0, pressedAt = -100;
    uint16_t held = 0;
    float skated = 0.0f;
    bool hadHomeController = false;
    tPlayer* last = nullptr;
    bVector2 lastAt(0.0f, 0.0f);
    for (; frame < kMaxMatchFrames && pFEManager->mGameContext != eFE_POST_GAME; ++frame) {
        if (frame - pressedAt >= kHold)
            held = 0;
        const bool mayPress = held == 0 && frame - pressedAt >= 2 * kHold;
        auto press = [&](uint16_t button) {
            held = button;
            pressedAt = frame;
        };
        PadHostInput input = Buttons(held);
        tPlayer* me = PlayerOfPad();
        tPuck* puck = pPuck;
        if (pHome != nullptr && pHome->m_nNumberControllers > 0)
            hadHomeController = true;
        if (me != nullptr && puck != nullptr && tGame::ePlaySubState == PSS_GAME_PLAY) {
            ++livePlay;
            const bVector4& at = me->Current().a.v4Position;
            if (me == last)
                skated += std::hypot(at.x - lastAt.x, at.y - lastAt.y);
            last = me;
            lastAt = bVector2(at.x, at.y);
            bVector2 to(puck->Current().v4Position.x, puck->Current().v4Position.y);
            if (me->HasPuck()) {
                ++carried;
                tNet* net = me->GetTheirNet();
                if (net != nullptr)
                    to = net->GetPositionVector2();
                const float range = std::hypot(to.x - at.x, to.y - at.y);
                if (mayPress && range < kShootingRange)
                    press(PADHOST_SQUARE);
                else if (mayPress && carried > kCarryBeforePass)
                    press(PADHOST_CROSS);
            } else {
                carried = 0;
            }
            input = StickTowards(bATan(to.x - at.x, to.y - at.y), held);
        } else {
            last = nullptr;
            if (me != nullptr && mayPress && tGame::ePlaySubState == PSS_DOING_FACEOFF)
                press(PADHOST_CROSS);
            // An intermission's summary (or the tie-breaker's choice) waits
            // for the player to accept it.
            else if (mayPress && (Loaded("period_team_summary.fng") || Loaded("tiebreaker.fng")))
                press(PADHOST_CROSS);
            input = Buttons(held);
        }
        padHostSetInput(kPad, input);
        RunFlowFrame();
    }
    pEventManager->RemoveEventHandler(watcher);
    padHostSetInput(kPad, Buttons(0));
    ASSERT_EQ(pFEManager->mGameContext, eFE_POST_GAME) << "the match did not end within " << frame << " frames";

    EXPECT_GT(livePlay, 0) << "the pad never held a player in live play";
    EXPECT_FALSE(hadHomeController) << "the home side was given a pad nobody gave it";
    EXPECT_GT(skated, 100.0f) << "the pad's players skated " << skated << " m in " << livePlay << " frames";
    EXPECT_GE(play.passes, 1);
    EXPECT_GE(play.shots, 1);
    EXPECT_EQ(play.side, eAWAY);

    // The post-game card waits for a press; the menus come back, and the
    // pad lets go as soon as they do.
    long waited = 0;
    for (; waited < kMaxMenuFrames && !AtTheMenus(); ++waited) {
        const bool down = waited % kMenuPause < kHold;
        padHostSetInput(kPad, Buttons(down ? PADHOST_CROSS : 0));
        RunFlowFrame();
    }
    padHostSetInput(kPad, Buttons(0));
    ASSERT_TRUE(AtTheMenus()) << "the menus never came back after the match";
    // The match was torn down on the way: its sides are gone.
    EXPECT_EQ(pHome, nullptr);
    EXPECT_EQ(pAway, nullptr);
    EXPECT_TRUE(RunFlowFramesUntil([] { return Loaded("main_menu.fng"); }, kMaxMenuFrames));
    EXPECT_FALSE(Loaded("choose_teams.fng"));
    padHostUnplug(kPad);
    gsSetPixelsDrawn(pixels);
}
