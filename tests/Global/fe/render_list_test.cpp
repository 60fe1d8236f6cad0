// List boxes: cells drawn row by row from the view's top-left corner, image
// cells placed by justification and clipped to the view with their texture
// coordinates cut in proportion, text cells handed to their font, cell
// colours modulated by the box colour.
#include "tests/Global/fe/render_Fixture.h"

#include "Global/src/FEng/FECodeListBox.h"
#include "Global/src/FEng/FEListBox.h"

namespace {

class FERenderListTest : public FERenderTest {
protected:
    // columns x rows of 40 x 20 cells seen through a 100 x 40 view, every
    // cell an image of the cell's size showing the whole texture.
    FEListBox* Box(DadiTexture* texture)
    {
        FEListBox* box = Make<FEListBox>(FEColor(255, 255, 255, 255), {0, 0, 0}, {1, 1, 1});
        box->Initialize(3, 2);
        for (unsigned int i = 0; i < 3; ++i)
            box->mpstColumnData[i].fValue = 40.0f;
        for (unsigned int i = 0; i < 2; ++i)
            box->mpstRowData[i].fValue = 20.0f;
        box->RecalculateCummulative();
        box->mstViewDimensions = FEPoint{100.0f, 40.0f};
        for (unsigned int row = 0; row < 2; ++row) {
            for (unsigned int column = 0; column < 3; ++column) {
                FEListBoxCell* cell = box->GetCell(column, row);
                cell->ulType = FE_CELL_IMAGE;
                cell->stResource.Handle = reinterpret_cast<uintptr_t>(texture);
                cell->stScale = FEPoint{40.0f, 20.0f};
                cell->u.rect = FERect{0.0f, 0.0f, 1.0f, 1.0f};
            }
        }
        return box;
    }
};

// View point (x, y) on the screen: the view's top-left corner is at the
// box's position less half the view.
float ScreenX(float x) { return kCentre + (x - 50.0f) * kXRatio; }
float ScreenY(float y) { return kCentre + (y - 20.0f) * kYRatio; }

TEST_F(FERenderListTest, CellsAreDrawnRowByRowAndClippedToTheView)
{
    FEListBox* box = Box(WhiteTexture());
    box->GetCell(1, 1)->ulColor = 0x80FF8040u;
    render->RenderListBox(box);

    const RecordedList list = Read();
    ASSERT_EQ(list.prims.size(), 6u);
    // Row 0, column 0 first, then across.
    EXPECT_NEAR(list.prims[0].v[0].x, ScreenX(0.0f), kListX);
    EXPECT_NEAR(list.prims[0].v[0].y, ScreenY(0.0f), kListY);
    EXPECT_NEAR(list.prims[1].v[0].x, ScreenX(40.0f), kListX);
    EXPECT_NEAR(list.prims[3].v[0].y, ScreenY(20.0f), kListY) << "then row 1";

    // Column 2 runs from 80 to 120 but the view ends at 100: half of it
    // shows, and half of the texture.
    const RecordedPrimitive& cut = list.prims[2];
    EXPECT_NEAR(cut.v[0].x, ScreenX(80.0f), kListX);
    EXPECT_NEAR(cut.v[1].x, ScreenX(100.0f), kListX);
    EXPECT_NEAR(cut.v[2].y, ScreenY(20.0f), kListY);
    EXPECT_EQ(cut.v[0].s, 0.0f);
    EXPECT_EQ(cut.v[1].s, 0.5f);
    EXPECT_EQ(cut.v[2].t, 1.0f);
    EXPECT_EQ(cut.v[0].z, 0.0f) << "list images keep their depth";

    EXPECT_EQ(list.prims[0].colour(), 0x807F7F7Fu) << "white halved, opaque kept opaque";
    // White box x 0x80FF8040 by FEColor::Modulate, then halved.
    EXPECT_EQ(static_cast<unsigned int>(FEColor(255, 255, 255, 255).Modulate(FEColor(0x80FF8040u))), 0x80FF8040u);
    EXPECT_EQ(list.prims[4].colour(), 0x407F4020u);
}

TEST_F(FERenderListTest, JustificationPlacesTheImageBeforeClipping)
{
    FEListBox* box = Box(WhiteTexture());
    box->mpstColumnData[0].ulJustification = 1;  // centred across
    box->mpstRowData[0].ulJustification = 8;     // bottom
    box->GetCell(0, 0)->stScale = FEPoint{20.0f, 10.0f};
    box->GetCell(1, 0)->stScale = FEPoint{20.0f, 10.0f};
    render->RenderListBox(box);
    const RecordedList list = Read();
    ASSERT_GE(list.prims.size(), 2u);
    EXPECT_NEAR(list.prims[0].v[0].x, ScreenX(10.0f), kListX) << "centred in 0..40";
    EXPECT_NEAR(list.prims[0].v[1].x, ScreenX(30.0f), kListX);
    EXPECT_NEAR(list.prims[0].v[0].y, ScreenY(10.0f), kListY) << "on the bottom of 0..20";
    EXPECT_NEAR(list.prims[1].v[0].x, ScreenX(40.0f), kListX) << "left-aligned";
    EXPECT_NEAR(list.prims[1].v[1].x, ScreenX(60.0f), kListX);
}

TEST_F(FERenderListTest, ImageStraddlingTheLeftEdgeStartsAtTheClipEdge)
{
    DadiTexture* texture = WhiteTexture();
    FERect rect{-10.0f, 0.0f, 30.0f, 20.0f};
    const FERect clip{0.0f, 0.0f, 30.0f, 20.0f};
    const FEPoint size{40.0f, 20.0f};
    const FERect uv{0.0f, 0.0f, 1.0f, 1.0f};
    bMatrix4x4 top;
    bBuildIdentityMatrix(top);
    DadiMatrixSystem::PushMatrix();
    DadiMatrixSystem::MS[DadiMatrixSystem::MS_SP] = top;
    render->RenderListBoxImage(texture, 0xFFFFFFFFu, 0, &rect, &clip, &size, &uv);
    DadiMatrixSystem::PopMatrix();

    EXPECT_EQ(rect.left, 0.0f) << "the placed rectangle goes back to the caller";
    EXPECT_EQ(rect.right, 30.0f);
    const RecordedList list = Read();
    ASSERT_EQ(list.prims.size(), 1u);
    EXPECT_EQ(list.prims[0].v[0].s, 0.25f) << "a quarter cut off";
    EXPECT_EQ(list.prims[0].v[1].s, 1.0f);
    EXPECT_NEAR(list.prims[0].v[0].x, kCentre, kListX);
    EXPECT_NEAR(list.prims[0].v[1].x, kCentre + 30.0f, kListX);

    // Wholly right of the clip rectangle: nothing, rather than a quad turned
    // inside out beyond it.
    start = CURdbP;
    FERect outside{40.0f, 0.0f, 80.0f, 20.0f};
    DadiMatrixSystem::PushMatrix();
    render->RenderListBoxImage(texture, 0xFFFFFFFFu, 0, &outside, &clip, &size, &uv);
    DadiMatrixSystem::PopMatrix();
    EXPECT_TRUE(Read().prims.empty());
}

TEST_F(FERenderListTest, TextCellsGoToTheirFontAndOtherCellsDrawNothing)
{
    RecordingFont font;
    FEListBox* box = Box(nullptr);  // image cells without a texture draw nothing
    FEListBoxCell* cell = box->GetCell(1, 0);
    short text[] = {'O', 'K', 0};
    cell->ulType = FE_CELL_TEXT;
    cell->stResource.Handle = reinterpret_cast<uintptr_t>(&font);
    cell->u.psString = text;
    cell->ulColor = 0xFF808080u;
    cell->stScale = FEPoint{0.5f, 0.75f};
    box->GetCell(2, 1)->ulType = 7;
    box->pData->Col = FEColor(255, 128, 255, 255);
    render->RenderListBox(box);
    cell->u.psString = nullptr;  // not the box's to free

    EXPECT_TRUE(Read().prims.empty());
    ASSERT_EQ(font.calls.size(), 1u);
    const FontCall& call = font.calls[0];
    EXPECT_TRUE(call.boxed);
    EXPECT_EQ(call.text, (std::vector<short>{'O', 'K'}));
    EXPECT_EQ(call.colour, FEColor(255, 128, 255, 255).Modulate(FEColor(0xFF808080u)));
    EXPECT_EQ(call.box.left, 40.0f);
    EXPECT_EQ(call.box.right, 80.0f);
    EXPECT_EQ(call.clip.right, 80.0f);
    EXPECT_EQ(call.scale.h, 0.5f);
    EXPECT_EQ(call.scale.v, 0.75f);
    EXPECT_FLOAT_EQ(call.top.m41, -50.0f * kXRatio) << "cells run from the view's top-left corner";
    EXPECT_FLOAT_EQ(call.top.m42, -20.0f * kYRatio);
}

}  // namespace

namespace {

TEST_F(FERenderTest, CodeListBoxDrawsItsVisibleWindowInItsCellColours)
{
    FECodeListBox* box = Make<FECodeListBox>(FEColor(255, 255, 255, 255), {0, 0, 0}, {1, 1, 1});
    box->Initialize(2, 3, 0, 0);
    box->mstViewDimensions = FEPoint{80.0f, 30.0f};
    for (unsigned c = 0; c < 2; ++c)
        box->mpstColumns[c].fValue = 40.0f;
    for (unsigned r = 0; r < 3; ++r)
        box->mpstRows[r].fValue = 10.0f;
    box->SetTotalNumColumns(2);
    box->SetTotalNumRows(3);
    box->SetCurrent(0, 0);
    box->SetAllTypeResource(FE_CELL_IMAGE, reinterpret_cast<uintptr_t>(WhiteTexture()), 0, 0);
    for (unsigned i = 0; i < 6; ++i) {
        box->mpstCells[i].stScale = FEPoint{40.0f, 10.0f};
        box->mpstCells[i].ulColor = 0xFF404040u;
    }
    box->mstSelectionColor = FEColor(255, 0, 0, 255);
    render->RenderCodeListBox(box);

    const RecordedList list = Read();
    ASSERT_EQ(list.prims.size(), 6u);
    // The view is 80 x 30 about the box's position.
    EXPECT_NEAR(list.prims[0].v[0].x, kCentre - 40.0f * kXRatio, kListX);
    EXPECT_NEAR(list.prims[0].v[0].y, kCentre - 15.0f * kYRatio, kListY);
    EXPECT_NEAR(list.prims[5].v[2].x, kCentre + 40.0f * kXRatio, kListX);
    EXPECT_NEAR(list.prims[5].v[2].y, kCentre + 15.0f * kYRatio, kListY);
    // Without buffers every cell counts as selected.
    EXPECT_EQ(list.prims[0].colour(), 0x807F0000u) << "the selection colour, halved";
    EXPECT_EQ(list.prims[5].colour(), 0x807F0000u);

    start = CURdbP;
    box->mulFlags |= FE_CLB_NO_HIGHLIGHT;
    render->RenderCodeListBox(box);
    const RecordedList plain = Read();
    ASSERT_EQ(plain.prims.size(), 6u);
    EXPECT_EQ(plain.prims[1].colour(), 0x80202020u) << "white box x 0x40 grey by FEColor::Modulate, halved";
}

}  // namespace
