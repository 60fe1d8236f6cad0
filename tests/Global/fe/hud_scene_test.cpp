// The heads-up display in the running match with the monitor: the puck come
// to rest on top of a net puts "puck out of play" on the mini bar, and the
// faceoff after it takes it down.
#include <gtest/gtest.h>

#include <memory>

#include "Global/src/ai/net.h"
#include "Global/src/fe/overlays/OLHud.h"
#include "Global/src/phobject/NetMesh.h"
#include "tests/Global/monitor/MonitorFixture.h"
#include "tests/Global/monitor/MonitorFixture.h"
#include "tests/Global/fe/HudPackageStage.h"

namespace {

using aitest::MonitorFixture;

class HudScene : public MonitorFixture {
protected:
    void SetUp() override
    {
        MonitorFixture::SetUp();
        hudPackage = std::make_unique<overlaytest::HudPackageStage>();
        hud = std::make_unique<cOLHud>(olHUD);
        // The opening cinematic is over: the display is up.
        Make(ET_NIS_HUD_SHOW);
        Deliver();
        ASSERT_EQ(cOLHud::mHUDHidden, 0);
    }
    void TearDown() override
    {
        hud.reset();
        hudPackage.reset();
        MonitorFixture::TearDown();
    }
    bool RunUntilWhistle(int frames)
    {
        for (int i = 0; i < frames && Count(ET_WHISTLE_BLOWN) == 0; ++i)
            scene->Frame();
        return Count(ET_WHISTLE_BLOWN) > 0;
    }

    std::unique_ptr<overlaytest::HudPackageStage> hudPackage;
    std::unique_ptr<cOLHud> hud;
};

TEST_F(HudScene, APuckOnTopOfTheNetShowsThePuckOutOfPlayUntilTheFaceoff)
{
    const bVector4& top = pPositiveNet->pNetMeshes[1]->X[20];
    pPuck->Teleport(bVector3(top.x, top.y, 1.6f));
    pPuck->Current().v4Velocity = bVector4(0.0f, 0.0f, 0.0f, 0.0f);
    ASSERT_TRUE(RunUntilWhistle(120));
    EXPECT_EQ(Last(ET_WHISTLE_BLOWN)->subType, FR_PUCK_ON_NET);
    EXPECT_EQ(hud->currentMiniMessage, MiniBM_PUCKOUTOFPLAY);
    EXPECT_EQ(hudPackage->Text("MESSAGE 1"), "puck out of play");
    EXPECT_EQ(hud->currentMainMessage, MainBM_none) << "no rule was broken";

    Make(ET_FACEOFFLINEUP);
    Deliver();
    EXPECT_EQ(hud->currentMiniMessage, MiniBM_none);
}

}  // namespace
