// Group contexts: colours and matrices of nested groups combined as the
// engine walks them, objects modulated once more by their group, strings
// and images composing pivot and size in their own orders, and groups past
// the context table left undrawn.
#include "tests/Global/fe/render_Fixture.h"

#include "Global/src/FEng/FEString.h"

namespace {

// The expected product of two 8-bit channels, rounded to nearest by the 128. Dividing by 256
// instead of 255 means full times full is 254: (65025 + 128) >> 8. A channel can therefore lose a
// step at each level of nesting.
int Mod(int a, int b) { return (a * b + 128) >> 8; }

TEST_F(FERenderTest, NestedGroupsMultiplyColoursAndMatrices)
{
    FEGroup* outer = Make<FEGroup>(FEColor(255, 128, 64, 200), {10, 0, 0}, {2, 2, 1});
    FEGroup* inner = Make<FEGroup>(FEColor(128, 255, 255, 255), {5, 0, 0}, {1, 1, 1});
    FEImage* image = Image(FEColor(200, 200, 200, 255), {1, 0, 0}, {4, 4, 1}, WhiteTexture());

    // An object's RenderContext names the slot it inherits from, with 0 for none, while the first
    // argument of GenerateRenderContext names the slot being filled. The outer group has to be
    // generated first, because the inner one reads slot 1 to fill slot 2.
    outer->RenderContext = 0;
    render->GenerateRenderContext(1, outer);
    inner->RenderContext = 1;
    render->GenerateRenderContext(2, inner);
    image->RenderContext = 2;

    EXPECT_EQ(render->RContext[1].Color, FEColor(255, 128, 64, 200)) << "a top-level group keeps its colour";
    // Works out to (128, 128, 64, 199); the alpha drops from 200 to 199 through the division by
    // 256.
    const FEColor ctx2(Mod(128, 255), Mod(255, 128), Mod(255, 64), Mod(255, 200));
    EXPECT_EQ(render->RContext[2].Color, ctx2);

    render->RenderImage(image);
    const RecordedList list = Read();
    ASSERT_EQ(list.prims.size(), 1u);
    const RecordedPrimitive& q = list.prims[0];
    // The image is modulated by the combined colour first and halved for the GS afterwards. Red is
    // Mod(200, 128) = 100, then 50; blue is 50, then 25; alpha is Mod(255, 199) = 198, then 99.
    const unsigned int r = Mod(200, ctx2.r) >> 1, g = Mod(200, ctx2.g) >> 1, b = Mod(200, ctx2.b) >> 1,
                       a = Mod(255, ctx2.a) >> 1;
    EXPECT_EQ(q.v[0].r, r);
    EXPECT_EQ(q.v[0].g, g);
    EXPECT_EQ(q.v[0].b, b);
    EXPECT_EQ(q.v[0].a, a);
    // Corner (0.5, 0.5): x 4 + (1, 0) = (3, 2); inner + (5, 0) = (8, 2);
    // outer x 2 + (10, 0) = (26, 4).
    EXPECT_NEAR(q.v[2].x, kCentre + 26.0f * kXRatio, kListX);
    EXPECT_NEAR(q.v[2].y, kCentre + 4.0f * kYRatio, kListY);
    // Corner (-0.5, -0.5): (-1, -2) -> (4, -2) -> (18, -4).
    EXPECT_NEAR(q.v[0].x, kCentre + 18.0f * kXRatio, kListX);
    EXPECT_NEAR(q.v[0].y, kCentre - 4.0f * kYRatio, kListY);
}

TEST_F(FERenderTest, StringsScaleAboutTheirPivotWhileImagesSubtractItAfterScaling)
{
    RecordingFont font;
    FEString* text = Make<FEString>(FEColor(255, 255, 255, 255), {0, 0, 0}, {2, 2, 1}, {10, 0, 0});
    text->Handle = reinterpret_cast<uintptr_t>(&font);
    text->SetString("Hi\nthere");
    text->Justification = 5;
    text->Leading = -3;
    render->RenderString(text);

    ASSERT_EQ(font.calls.size(), 1u);
    const FontCall& call = font.calls[0];
    EXPECT_FALSE(call.boxed) << "the multi-line form";
    EXPECT_EQ(call.stackDepth, stackDepth + 1) << "drawn in a pushed frame";
    EXPECT_EQ(call.justify, 5u);
    EXPECT_EQ(call.lineSpacing, -3);
    // Two letters, the newline and five letters: the line break reaches the font as a character of
    // the text.
    EXPECT_EQ(call.text.size(), 8u);
    EXPECT_EQ(call.colour, FEColor(255, 255, 255, 255)) << "no context, no change";
    // The origin: (0 - 10) x 2 + 10 = -10 before the screen ratio.
    EXPECT_FLOAT_EQ(call.top.m41, -10.0f * kXRatio);
    // The top matrix already holds both the object's size and the screen ratio, so the font needs
    // no scaling of its own.
    EXPECT_FLOAT_EQ(call.top.m11, 2.0f * kXRatio);
    EXPECT_FLOAT_EQ(call.top.m22, 2.0f * kYRatio);

    // The image with the same numbers: 0 x 2 - 10 + 10 = 0; its centre stays put.
    render->RenderImage(Image(FEColor(255, 255, 255, 255), {0, 0, 0}, {2, 2, 1}, WhiteTexture(), {10, 0, 0}));
    // The recording font writes nothing to the display list, so the one primitive found here is
    // the image.
    const RecordedList list = Read();
    ASSERT_EQ(list.prims.size(), 1u);
    // Averaging the left and right top corners cancels the width and leaves the centre's x. The
    // corners are at -1 - 10 + 10 and 1 - 10 + 10, so the centre is 0.
    EXPECT_NEAR((list.prims[0].v[0].x + list.prims[0].v[1].x) * 0.5f, kCentre, kListX);
}

TEST_F(FERenderTest, StringColourIsModulatedByItsGroupAndNeedsAFont)
{
    FEGroup* group = Make<FEGroup>(FEColor(128, 64, 255, 255), {0, 0, 0}, {1, 1, 1});
    render->GenerateRenderContext(1, group);
    RecordingFont font;
    FEString* text = Make<FEString>(FEColor(255, 255, 100, 128), {0, 0, 0}, {1, 1, 1});
    text->RenderContext = 1;
    text->SetString("x");
    render->RenderString(text);  // no font: nothing, and no push left behind
    text->Handle = reinterpret_cast<uintptr_t>(&font);
    render->RenderString(text);
    // A single record shows that the call without a font drew nothing; TearDown's depth check
    // would catch a matrix it had left pushed.
    ASSERT_EQ(font.calls.size(), 1u);
    // Comes to (128, 64, 100, 128). Unlike an image's vertex colours, the colour handed to the
    // font is not halved.
    EXPECT_EQ(font.calls[0].colour, FEColor(Mod(255, 128), Mod(255, 64), Mod(100, 255), Mod(128, 255)));
}

TEST_F(FERenderTest, GroupsPastTheContextTableAreSkippedAndCounted)
{
    FEGroup* group = Make<FEGroup>(FEColor(10, 20, 30, 40), {0, 0, 0}, {1, 1, 1});
    // The table has 80 slots, so 79 is the highest valid index and 80 the first one refused.
    render->GenerateRenderContext(79, group);
    EXPECT_EQ(render->RContext[79].Color, FEColor(10, 20, 30, 40)) << "the last slot is used";
    EXPECT_EQ(render->mSkippedContexts, 0u);

    render->GenerateRenderContext(80, group);
    render->GenerateRenderContext(500, group);
    // Each refused call adds one, however far past the end its index lies.
    EXPECT_EQ(render->mSkippedContexts, 2u);

    FEImage* inside = Image(FEColor(255, 255, 255, 255), {0, 0, 0}, {10, 10, 1}, WhiteTexture());
    inside->RenderContext = 80;
    render->RenderImage(inside);
    RecordingFont font;
    FEString* text = Make<FEString>(FEColor(255, 255, 255, 255), {0, 0, 0}, {1, 1, 1});
    text->Handle = reinterpret_cast<uintptr_t>(&font);
    // No group was generated for slot 81, so the string has to be refused by its index alone,
    // without a record of the skipped groups.
    text->RenderContext = 81;
    render->RenderString(text);
    EXPECT_TRUE(Read().prims.empty()) << "objects of a skipped group are not drawn";
    EXPECT_TRUE(font.calls.empty());
}

TEST_F(FERenderTest, ObjectsWithoutAFullDataBlockAreNotDrawn)
{
    FEImage* image = Image(FEColor(255, 255, 255, 255), {0, 0, 0}, {10, 10, 1}, WhiteTexture());
    // Image() has already filled in the rectangle and the texture handle, so the block's size is
    // the one thing left to stop the draw.
    image->SetDataSize(sizeof(FEObjData));  // no texture rectangle
    render->RenderImage(image);
    EXPECT_TRUE(Read().prims.empty());
}

}  // namespace
