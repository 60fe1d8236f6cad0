// The bar slider on a real package's bar: a value kept in both ranges, the
// bar cut from the end it is anchored at (its texture cut with it), the
// arrows at the ends, and the authored bar put back when the slider goes.
#include <gtest/gtest.h>

#include "Global/src/FEng/FEHash.h"
#include "Global/src/FEng/FEScript.h"
#include "Global/src/fe/objects/OBSlider.h"
#include "tests/Global/fe/pkg_Fixture.h"

namespace {

constexpr const char* PACKAGE = "fight_hud_2.fng";
constexpr const char* BAR = "home_punch_meter";

class Slider : public pkgtest::PkgTest {
protected:
    void SetUp() override
    {
        PkgTest::SetUp();
        pk->LoadPackage(PACKAGE);
        pk->AddPackageToFeng(PACKAGE, false);
        Frame();
        bar = cPackage::FindObject(PACKAGE, BAR);
        ASSERT_NE(bar, nullptr);
        full = bar->pData->Size;
        at = bar->pData->Pos;
    }
    const FEObjData& Data() const { return *bar->pData; }
    float Corner() const { return static_cast<const FEImageData*>(bar->pData)->LowerRight.x; }

    FEObject* bar = nullptr;
    FEVector3 full{}, at{};
};

TEST_F(Slider, AValueIsKeptInBothRangesAndClamped)
{
    cOBSlider s(BAR, PACKAGE, 0.0f, 1.0f, 0, 10, false);
    EXPECT_FLOAT_EQ(s.GetFloatValue(), 1.0f) << "a new slider stands at its maximum";
    EXPECT_EQ(s.GetIntValue(), 10);
    const struct {
        float f;
        int i;
        float scale;
    } floats[] = {{0.55f, 5, 0.55f}, {0.0f, 0, 0.0f}, {-3.0f, 0, 0.0f}, {7.0f, 10, 1.0f}, {0.99f, 9, 0.99f}};
    for (const auto& r : floats) {
        s.Set(r.f);
        EXPECT_EQ(s.GetIntValue(), r.i) << r.f;
        EXPECT_FLOAT_EQ(s.GetScale(), r.scale) << r.f;
    }
    const struct {
        int i;
        float f;
    } ints[] = {{4, 0.4f}, {-1, 0.0f}, {11, 1.0f}};
    for (const auto& r : ints) {
        s.Set(r.i);
        EXPECT_FLOAT_EQ(s.GetFloatValue(), r.f) << r.i;
    }
}

TEST_F(Slider, TheBarIsCutFromTheEndItIsAnchoredAt)
{
    const float corner = Corner();
    for (bool reversed : {false, true}) {
        cOBSlider s(BAR, PACKAGE, 0.0f, 1.0f, 0, 100, reversed);
        s.Set(0.5f);
        EXPECT_FLOAT_EQ(Data().Size.x, full.x / 2) << reversed;
        EXPECT_FLOAT_EQ(Data().Size.y, full.y) << reversed;
        if (reversed)
            EXPECT_FLOAT_EQ(Data().Pos.x + Data().Size.x / 2, at.x + full.x / 2);
        else
            EXPECT_FLOAT_EQ(Data().Pos.x - Data().Size.x / 2, at.x - full.x / 2);
        EXPECT_FLOAT_EQ(Corner(), corner / 2) << "the texture is cut, not squeezed";
        // The bar's script holds the cut bar too: the next frame keeps it.
        Frame();
        EXPECT_FLOAT_EQ(Data().Size.x, full.x / 2) << reversed;
    }
    // Each slider put the bar back as it was authored when it went.
    EXPECT_FLOAT_EQ(Data().Size.x, full.x);
    EXPECT_FLOAT_EQ(Data().Pos.x, at.x);
    EXPECT_FLOAT_EQ(Corner(), corner);
}

TEST_F(Slider, TheArrowsHideAtTheirEndsAndShowBetween)
{
    FEObject* low = cPackage::FindObject(PACKAGE, "home_ready");
    FEObject* high = cPackage::FindObject(PACKAGE, "home_tap");
    ASSERT_NE(low, nullptr);
    ASSERT_NE(high, nullptr);
    cOBSlider s(BAR, PACKAGE, 0.0f, 1.0f, 0, 100, false);
    s.mMinArrow = low;
    s.mMaxArrow = high;
    const auto playing = [](FEObject* o) { return o->pCurrentScript ? o->pCurrentScript->ID : 0u; };
    s.Set(-1.0f);
    EXPECT_FLOAT_EQ(Data().Size.x, 0.0f) << "below the minimum the bar is empty";
    EXPECT_EQ(playing(low), FEHashUpper("Hide"));
    s.Set(0.5f);
    EXPECT_EQ(playing(low), FEHashUpper("Show"));
    EXPECT_EQ(playing(high), FEHashUpper("Show"));
    s.Set(1.0f);
    EXPECT_EQ(playing(high), FEHashUpper("Hide"));
}

TEST_F(Slider, ASliderWithoutItsImageKeepsItsValue)
{
    cOBSlider s("no_such_bar", PACKAGE, 0.0f, 1.0f, 0, 100, false);
    EXPECT_EQ(s.mImage, nullptr);
    s.Set(0.25f);
    EXPECT_EQ(s.GetIntValue(), 25);
    EXPECT_FLOAT_EQ(Data().Size.x, full.x);
}

}  // namespace
