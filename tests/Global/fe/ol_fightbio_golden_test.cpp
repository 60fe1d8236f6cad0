// The fight display and the bio strip as the front end draws them from the
// test disc: both fighter panels with their names, a part-filled punch
// meter, a stopped spinner and two landed punches; the strip slid in with a
// goal's three lines.
#include "tests/Global/fe/int_Fixture.h"

#include "Global/src/FEng/FEString.h"
#include "Global/src/fe/OLFighting.h"
#include "Global/src/fe/objects/OBSlider.h"
#include "Global/src/fe/overlays/OLBIO.h"

namespace inttest {
namespace {

void Write(const char* package, const char* object, const char* text)
{
    FEObject* o = cPackage::FindObject(package, object);
    ASSERT_NE(o, nullptr) << object;
    ASSERT_EQ(o->Type, FE_String) << object;
    static_cast<FEString*>(o)->SetString(text);
}

TEST_F(FrontEndOnDisc, TheFightDisplayDrawn)
{
    StartFrontEnd(false);
    ASSERT_TRUE(started);
    const char* name = "fight_hud_2.fng";
    pk->LoadPackage(name);
    auto* fight = dynamic_cast<cOLFighting*>(pk->FindPackage(name));
    ASSERT_NE(fight, nullptr);
    EXPECT_EQ(engine.PackList.FindPackage(name), nullptr) << "out of the engine until a fight shows";
    pk->AddPackageToFeng(name, true);
    RunFrames(2);
    Write(name, "home_fighter", "Lindqvist");
    Write(name, "away_fighter", "Brodeur");
    fight->StartSpinning();
    fight->mLeftMeter.mPowerMeter->Set(0.7f);
    fight->mRightMeter.mPowerMeter->Set(0.3f);
    fight->mRightMeter.mSpinner.mCurButton = fight->mRightMeter.mSpinner.mButton[1];
    fight->mLeftMeter.mSpinner.mCurButton = fight->mLeftMeter.mSpinner.mButton[3];
    fight->StopSpinning();
    fight->Punch(1);
    fight->Punch(1);
    RunFrames(20);
    const GoldenPicture p = DrawFrame(448);
    ExpectMatchesGolden(p, KREXPRO_TEST_DATA_DIR, "ol_fight_ntsc.png");
}

TEST_F(FrontEndOnDisc, TheBioStripDrawn)
{
    StartFrontEnd(false);
    ASSERT_TRUE(started);
    const char* name = "goal_penalty_overlay.fng";
    pk->LoadPackage(name);
    ASSERT_NE(dynamic_cast<cOLBIO*>(pk->FindPackage(name)), nullptr);
    EXPECT_EQ(engine.PackList.FindPackage(name), nullptr) << "out of the engine while hidden";
    pk->AddPackageToFeng(name, true);
    Write(name, "BODY TEXT 1", "#9 ERIK LINDQVIST");
    Write(name, "BODY TEXT 2", "Powerplay Goal (4:30)");
    Write(name, "BODY TEXT 3", "(Brodeur, Kowalski)");
    // Slid in, and not yet out again.
    RunFrames(30);
    const GoldenPicture p = DrawFrame(448);
    ExpectMatchesGolden(p, KREXPRO_TEST_DATA_DIR, "ol_bio_ntsc.png");
}

}  // namespace
}  // namespace inttest
