// The slider: a bar image cut to a value between two bounds, kept in a
// float range and an int range at once.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Global/src/FEng/FEHash.h"
#include "Global/src/FEng/FEObject.h"
#include "Global/src/FEng/FEPackage.h"
#include "Global/src/FEng/FEPackageReader.h"
#include "Global/src/FEng/FEScript.h"
#include "Global/src/FEng/FEngine.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/fe/objects/OBSlider.h"
#include "tests/Global/fe/ob_Fixture.h"
#include "tests/Global/FEng/QuietGame.h"
#include "tools/mkdisc/FEPackageBuilder.h"
#include "tools/mkdisc/FEPackageParts.h"

namespace {

using namespace fepkg;

// A package of one bar, 100 wide at x = 50, its texture's far corner at
// (0.5, 1), with arrows that can show and hide.
class SliderTest : public WidgetPackageTest {
protected:
    void SetUp() override
    {
        WidgetPackageTest::SetUp();
        FEPackageBuilder b("slider.fng", "slider.fng");
        b.SetTypeSize(FE_Image, sizeof(FEImageData));
        const uint32_t image = b.AddResource("white_panel_16x16", 1, FE_RES_IMAGE);
        // A position is the centre of the image, so a bar 100 wide at x = 50 covers 0 to 100.
        Pose bar = At(50, 10, 100, 8);
        bar.uv = true;
        bar.u1 = 0.5f;
        // The bar carries a second script besides "Init" because the slider has to reshape each of
        // them; otherwise the bar would jump back to full size when it is highlighted.
        Object(b, FE_Image, 1, "bar", bar, image).AddScript(PoseScript("highlight", bar));
        for (const char* name : {"min_arrow", "max_arrow"}) {
            // The second letter picks the guid: 'i' in "min_arrow" gives 2, 'a' in "max_arrow"
            // gives 3. The bar has 1.
            FEBuildObject& arrow = Object(b, FE_Image, name[1] == 'i' ? 2 : 3, name, At(0, 0, 4, 4), image);
            arrow.AddScript(PoseScript("Show", At(0, 0, 4, 4)));
            arrow.AddScript(PoseScript("Hide", At(0, 0, 4, 4)));
        }
        package = Load(b);
        ASSERT_NE(package, nullptr);
    }

    FEObject* Find(const char* name) { return package->FindObjectByName(name); }
    // The base value of a track of one of the bar's scripts.
    const float* Key(const char* script, unsigned track)
    {
        FEScript* s = Find("bar")->FindScript(FEHashUpper(script));
        return reinterpret_cast<const float*>(s->GetTrack(track)->pKeys[0].pData);
    }
    // This overload hides the inherited Plays, which takes an object, so the base version must be
    // called by its qualified name.
    bool Plays(const char* object, const char* script) { return WidgetPackageTest::Plays(Find(object), script); }

    FEPackage* package = nullptr;
};

TEST_F(SliderTest, AFloatValueIsCarriedIntoTheIntRange)
{
    cOBSlider s("bar", "slider.fng", 0.0f, 1.0f, 0, 10, false);
    EXPECT_EQ(s.GetIntValue(), 10) << "a new slider stands at its maximum";
    // Set is overloaded on the argument's type: 0.55f is a place in the float range and 5.5 of 10
    // is cut to 5, while the plain 7 below is an int and reads back as 0.7.
    s.Set(0.55f);
    EXPECT_EQ(s.GetIntValue(), 5);
    s.Set(7);
    EXPECT_FLOAT_EQ(s.GetFloatValue(), 0.7f);
    s.Set(2.0f);
    EXPECT_EQ(s.GetIntValue(), 10) << "past the maximum the bar is full";
}

TEST_F(SliderTest, TheBarIsCutFromItsAnchoredEndWithItsTexture)
{
    // At half value the width is 50. Anchored on the left the bar covers 0 to 50 with its centre
    // at 25; reversed it covers 50 to 100 with its centre at 75. The texture edge shrinks in step,
    // from 0.5 to 0.25. A value of -5 is held at 0.
    struct Case {
        bool reversed;
        int value;
        float width, x, u;
    } cases[] = {
        {false, 100, 100, 50, 0.5f},
        {false, 50, 50, 25, 0.25f},  // the left end stays at 0
        {true, 50, 50, 75, 0.25f},   // the right end stays at 100
        {false, -5, 0, 0, 0.0f},
    };
    for (const Case& c : cases) {
        {
            // The slider lives in an inner scope because its destructor restores the bar. The
            // checks after the brace need that, and so does the next case, which must start from a
            // full bar.
            cOBSlider s("bar", "slider.fng", 0.0f, 100.0f, 0, 100, c.reversed);
            s.Set(c.value);
            SCOPED_TRACE(testing::Message() << (c.reversed ? "reversed " : "") << c.value);
            for (const char* script : {"Init", "highlight"}) {
                EXPECT_FLOAT_EQ(Key(script, FE_TRACK_SIZE)[0], c.width) << script;
                EXPECT_FLOAT_EQ(Key(script, FE_TRACK_SIZE)[1], 8.0f) << script;
                EXPECT_FLOAT_EQ(Key(script, FE_TRACK_POSITION)[0], c.x) << script;
                EXPECT_FLOAT_EQ(Key(script, 6)[0], c.u) << script;
            }
        }
        EXPECT_FLOAT_EQ(Key("Init", FE_TRACK_SIZE)[0], 100.0f) << "the bar is given back whole";
        EXPECT_FLOAT_EQ(Key("Init", FE_TRACK_POSITION)[0], 50.0f);
        EXPECT_FLOAT_EQ(Key("Init", 6)[0], 0.5f);
    }
}

TEST_F(SliderTest, TheArrowsHideAtTheEndsAndShowBetween)
{
    cOBSlider s("bar", "slider.fng", 0.0f, 10.0f, 0, 10, false);
    // The arrows are handed over after construction, and each Set then picks their scripts. Here
    // -1 is held at the minimum, which hides the left arrow; 4 shows both.
    s.mMinArrow = Find("min_arrow");
    s.mMaxArrow = Find("max_arrow");
    s.Set(-1.0f);
    EXPECT_TRUE(Plays("min_arrow", "Hide"));
    s.Set(4.0f);
    EXPECT_TRUE(Plays("min_arrow", "Show"));
    EXPECT_TRUE(Plays("max_arrow", "Show"));
    s.Set(10);
    EXPECT_TRUE(Plays("max_arrow", "Hide"));
    EXPECT_TRUE(Plays("min_arrow", "Show"));
}

TEST_F(SliderTest, ASliderWithoutItsBarKeepsItsValue)
{
    // With no image to cut, the value must still be kept: 0.5 of the float range becomes 2 of 0 to
    // 4.
    cOBSlider s("no_such_bar", "slider.fng", 0.0f, 1.0f, 0, 4, false);
    s.Set(0.5f);
    EXPECT_EQ(s.GetIntValue(), 2);
    EXPECT_EQ(s.mImage, nullptr);
}

}  // namespace
