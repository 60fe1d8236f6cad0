// The console's half of the front-end renderer: register writes, texture
// residency and the quads, through the render library's 2-D drawing.
#include <algorithm>
#include <cmath>

#include "Global/src/FEng/FECodeListBox.h"
#include "Global/src/animation/AnimBlend.h"
#include "Global/src/animation/Animation.h"
#include "Global/src/animation/DadiAnimSkeletonQ.h"
#include "Global/src/gRender/DrawableBiped.h"
#include "Global/src/gRender/RenderGame.h"
#include "psx2/src/humanPSX/HumanPSX.h"
#include "Global/src/FEng/FEHash.h"
#include "Global/src/FEng/FEListBox.h"
#include "Global/src/FEng/FEObject.h"
#include "Global/src/FEng/FEString.h"
#include "Global/src/FEng/FEngine.h"
#include "Global/src/fe/3DModels/FEGeoResourceHandler.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/fe/FERender.h"
#include "Global/src/fe/objects/FEMovie.h"
#include "Global/src/fe/resources/Font.h"
#include "host/gs/libgraph.h"
#include "psx2/dadi/inc/DadiMatrixSystem.h"
#include "psx2/dadi/inc/DadiQuaternion.h"
#include "psx2/dadi/inc/DadiTreeES.h"
#include "psx2/dadi/inc/DadiTexture.h"
#include "psx2/src/render/DMAC.h"
#include "psx2/src/render/VUdb.h"
#include "psx2/src/render/VUpacket.h"
#include "psx2/src/texture/tTextureManager.h"

namespace {

// Blend (source - destination) x source alpha + destination.
constexpr uint64_t kAlphaBlend = 0x44;
// No alpha test and no depth test while the front end draws; afterwards the
// match's: alpha greater than 0, depth greater or equal.
constexpr uint64_t kTestFrontEnd = 0x40000;
constexpr uint64_t kTestScene = 0x5000D;
// CLAMP_1 per direction: 1 horizontal, 4 vertical; 0 repeats.
constexpr uint64_t kClampHorizontal = 1;
constexpr uint64_t kClampVertical = 4;
constexpr uint64_t kClampBoth = kClampHorizontal | kClampVertical;
constexpr uint64_t kRepeatBoth = 0;

// Where an image without a texture shows it is missing.
constexpr unsigned int kPlaceholderColour = 0x80800000u;

// Image, movie and list-box corners are worked out about zero and then moved by this amount. The
// clip hack's limits lie 1024 to either side of it: a corner at x = -1500 becomes 548 and is
// pulled up to 1024.
constexpr float kScreenCentre = 2048.0f;
constexpr float kClipHackLow = 1024.0f;
constexpr float kClipHackHigh = 3072.0f;

constexpr unsigned int kTicksPerSecond = 1200;
constexpr float kHalfPi = 1.57079633f;

bool InList() { return underSJC != 0; }

// Without a texture manager the write is dropped silently, so callers need no test of their own.
void SendRegister(int reg, uint64_t value)
{
    if (pTextureManager)
        pTextureManager->SendGSad_auto(reg, value);
}

// Makes a texture resident through the per-frame cache and current.
void UseTexture(DadiTexture* texture)
{
    if (!pTextureManager)
        return;
    // The upload comes first, so the environment set next refers to a texture that is already
    // resident.
    pTextureManager->CachedUploadTexture(texture, InList());
    pTextureManager->SetTextureEnvFast(texture, InList(), 0, true, true);
}

// The scale is multiplied on the right, after the object's own placement, so it stretches
// positions as well as sizes: with an xRatio of 2, an object placed at x = 100 lands at 200.
void ScaleToScreen(bMatrix4x4& m)
{
    bMatrix4x4 x;
    bBuildIdentityMatrix(x);
    x.m11 = cFERender::xRatio;
    x.m22 = cFERender::yRatio;
    bMultMatrices(&m, &m, &x);
}

void Translation(bMatrix4x4& m, float x, float y, float z)
{
    bBuildIdentityMatrix(m);
    bSetTranslationComponents(x, y, z, m);
}

// A row-vector product: the translation sits in m41 to m43, and in a chain of matrices the
// leftmost acts on the point first. The point's w is taken as 1 and no divide follows.
void Transform(bVector3& out, const bMatrix4x4& m, float x, float y, float z)
{
    out = bVector3(x * m.m11 + y * m.m21 + z * m.m31 + m.m41, x * m.m12 + y * m.m22 + z * m.m32 + m.m42,
                   x * m.m13 + y * m.m23 + z * m.m33 + m.m43);
}

// The unit square about the origin, as images and movies are drawn, in
// primitive space one unit in front.
void UnitCorners(bVector3 corners[4], const bMatrix4x4& m)
{
    // Upper left, upper right, lower right, lower left: the order in which DrawQuadUV2 hands out
    // texture coordinates. Changing one without the other would turn or mirror the picture.
    static constexpr float kCorner[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    for (int i = 0; i < 4; ++i) {
        Transform(corners[i], m, kCorner[i][0], kCorner[i][1], 0.0f);
        corners[i].x += kScreenCentre;
        corners[i].y += kScreenCentre;
        corners[i].z += 1.0f;
    }
}

float Clamp(float v, float low, float high) { return v < low ? low : (v > high ? high : v); }

// Tested before pData is read as FEImageData, which holds more than the FEObjData that the other
// kinds of object need.
bool HasImageData(const FEObject* object) { return object->HasData(sizeof(FEImageData)); }

bool HasObjectData(const FEObject* object) { return object->HasData(sizeof(FEObjData)); }

// Strings and movies scale about their pivot: T(-Pivot) x S(Size) x R(Rot)
// x T(Pivot + Pos), then the group and the screen ratios.
void PivotScaledMatrix(const cFERender& r, FEObject* object, bMatrix4x4& out)
{
    // The pivot is in unscaled units here: with Size.x 2, Pivot.x 10 and Pos.x 5, a point at x =
    // 10 goes to 0, stays there through scale and rotation, and ends at 15.
    const FEObjData& d = *object->pData;
    bMatrix4x4 step;
    Translation(out, -d.Pivot.x, -d.Pivot.y, -d.Pivot.z);
    bBuildIdentityMatrix(step);
    step.m11 = d.Size.x;
    step.m22 = d.Size.y;
    step.m33 = d.Size.z;
    bMultMatrices(&out, &out, &step);
    // Negating x, y and z while keeping w gives the conjugate, for a unit quaternion the inverse
    // rotation. ImageMatrix and RenderPlayer negate in the same way, so the objects turn in one
    // sense.
    arQUATERNION q = {d.Rot.w, -d.Rot.x, -d.Rot.y, -d.Rot.z};
    QuaternionToMatrix(&step, &q);
    bMultMatrices(&out, &out, &step);
    Translation(step, d.Pivot.x + d.Pos.x, d.Pivot.y + d.Pos.y, d.Pivot.z + d.Pos.z);
    bMultMatrices(&out, &out, &step);
    if (const RenderContext* context = r.ContextOf(object))
        bMultMatrices(&out, &out, &context->Matrix);
    ScaleToScreen(out);
}

// Images: S(Size) x T(-Pivot) x R(Rot) x T(Pivot + Pos). Without a pivot
// the rotation follows the scale and the position is the translation; an
// exact w of 1 skips the rotation.
void ImageMatrix(const cFERender& r, FEObject* object, bMatrix4x4& out)
{
    const FEObjData& d = *object->pData;
    bBuildIdentityMatrix(out);
    // Scaling first puts the pivot in scaled units, unlike PivotScaledMatrix. A Size.x of 100
    // stretches the unit square to -50..50, so a Pivot.x of 50 is its right edge; with Pos.x 20
    // the middle of that edge stays at x = 70, however the image turns, until the group and screen
    // ratios apply.
    out.m11 = d.Size.x;
    out.m22 = d.Size.y;
    out.m33 = d.Size.z;
    bMatrix4x4 step;
    const bool noPivot = d.Pivot.x == 0.0f && d.Pivot.y == 0.0f && d.Pivot.z == 0.0f;
    if (!noPivot) {
        Translation(step, -d.Pivot.x, -d.Pivot.y, -d.Pivot.z);
        bMultMatrices(&out, &out, &step);
    }
    if (d.Rot.w != 1.0f) {
        arQUATERNION q = {d.Rot.w, -d.Rot.x, -d.Rot.y, -d.Rot.z};
        QuaternionToMatrix(&step, &q);
        bMultMatrices(&out, &out, &step);
    }
    if (noPivot) {
        // Scale and rotation leave the translation row at zero, so writing the position into it
        // equals multiplying by T(Pos). With a pivot the row already holds values, which this
        // would overwrite, hence the full product in the other branch.
        bSetTranslationComponents(d.Pos.x, d.Pos.y, d.Pos.z, out);
    } else {
        Translation(step, d.Pivot.x + d.Pos.x, d.Pivot.y + d.Pos.y, d.Pivot.z + d.Pos.z);
        bMultMatrices(&out, &out, &step);
    }
    if (const RenderContext* context = r.ContextOf(object))
        bMultMatrices(&out, &out, &context->Matrix);
    ScaleToScreen(out);
}

// Col, modulated by the object's group context with the integer rule.
FEColor ObjectColour(const cFERender& r, const FEObject* object, const FEColor& col)
{
    if (const RenderContext* context = r.ContextOf(object))
        return FEModulateByContext(col, context->Color);
    return col;
}

// The new top is replaced, not multiplied into, so m must already hold the whole transform.
// RenderListBoxImage reads its matrix from here, and whoever pushes has to pop once the drawing is
// done.
void PushTop(const bMatrix4x4& m)
{
    DadiMatrixSystem::PushMatrix();
    DadiMatrixSystem::MS[DadiMatrixSystem::MS_SP] = m;
}

// One axis of a list-box picture: the span of its size placed in the cell
// (centred, at the far side or at the near side), then cut at the clip with
// its texture coordinates cut in proportion.
void PlaceCellSpan(bool centre, bool far, float size, float clipLo, float clipHi, float* lo, float* hi, float* uvLo,
                   float* uvHi)
{
    // Centring wins when both flags are set. For a cell from 0 to 100 and a size of 40 the span is
    // 30 to 70 centred, 60 to 100 at the far side and 0 to 40 at the near side.
    if (centre) {
        const float c = (*lo + *hi) * 0.5f;
        *lo = c - size * 0.5f;
        *hi = c + size * 0.5f;
    } else if (far) {
        *lo = *hi - size;
    } else {
        *hi = *lo + size;
    }
    // The inequality keeps an empty span from dividing by zero. For a span of 30 to 70 with
    // coordinates 0 to 1 and a clip starting at 40, uvLo becomes 10 / 40 = 0.25 and lo becomes 40.
    if (*lo < clipLo && *hi != *lo) {
        *uvLo += (clipLo - *lo) / (*hi - *lo) * (*uvHi - *uvLo);
        *lo = clipLo;
    }
    // Works from the low end as just cut: going on with 40 to 70 and 0.25 to 1, a clip ending at
    // 60 gives 0.25 + 20 / 30 x 0.75 = 0.75, the same value the uncut span has at 60.
    if (*hi > clipHi && *hi != *lo) {
        *uvHi = *uvLo + (clipHi - *lo) / (*hi - *lo) * (*uvHi - *uvLo);
        *hi = clipHi;
    }
}

}  // namespace

void cFERender::PlatDrawBegin()
{
    // In list mode the texture manager is locked to its high buffer, and PlatDrawEnd releases it.
    // Otherwise the data transfer has to finish before the registers below are changed.
    if (InList()) {
        if (pTextureManager)
            pTextureManager->LockToHighBuffer();
    } else {
        WaitForDataTransfer();
    }
    SendRegister(GS_ALPHA_1, kAlphaBlend);
    SendRegister(GS_CLAMP_1, kClampBoth);
    SendRegister(GS_TEST_1, kTestFrontEnd);
}

// Keeps the transforms that DrawEnd puts back. RenderPlayer also starts its projection from
// storeV2S, so this has to run before a player is drawn.
void cFERender::DrawBegin()
{
    storeL2W = DadiMatrixSystem::arL2W;
    storeW2V = DadiMatrixSystem::arW2V;
    storeV2S = DadiMatrixSystem::arV2S;
}

void cFERender::DrawEnd()
{
    DadiMatrixSystem::SetTransform(ARESTRANSFORMSTATE_WORLD, storeL2W);
    DadiMatrixSystem::SetTransform(ARESTRANSFORMSTATE_VIEW, storeW2V);
    DadiMatrixSystem::SetTransform(ARESTRANSFORMSTATE_PROJECTION, storeV2S);
    SendRegister(GS_TEST_1, kTestScene);
    // RenderImage leaves the register at whatever its last image asked for, so the match's repeat
    // mode is written out again here.
    SendRegister(GS_CLAMP_1, kRepeatBoth);
}

void cFERender::PlatDrawEnd()
{
    if (pTextureManager)
        pTextureManager->ReleaseHighBufferLock();
}

// Only uploads: the texture does not become current, and the drawing methods still set their own
// environment.
void cFERender::CacheTexture(DadiTexture* texture)
{
    if (texture && texture->isInCore && pTextureManager)
        pTextureManager->CachedUploadTexture(texture, InList());
}

void cFERender::DrawQuadUV2(bVector3* corners, bVector2* uv, unsigned int colour)
{
    // uv[0] is the upper left and uv[1] the lower right. The third component is 1 at all four
    // corners, so the coordinates interpolate evenly, without perspective.
    const float uL = uv[0].x, vT = uv[0].y, uR = uv[1].x, vB = uv[1].y;
    bVector3 stq[4] = {bVector3(uL, vT, 1.0f), bVector3(uR, vT, 1.0f), bVector3(uR, vB, 1.0f),
                       bVector3(uL, vB, 1.0f)};
    DualModeDrawRectWithTex(&corners[0], &corners[1], &corners[2], &corners[3], &stq[0], &stq[1], &stq[2], &stq[3],
                            colour);
}

void cFERender::RenderImage(FEImage* image)
{
    if (!image || !HasImageData(image) || OutsideContextTable(image))
        return;
    const FEImageData& d = *static_cast<const FEImageData*>(image->pData);
    // A set flag repeats and a clear one clamps: ImageFlags of 1 gives 0 | 4, repeating across and
    // clamping down. It is written for each image because the register keeps the previous image's
    // mode.
    const uint64_t clamp = ((image->ImageFlags & 1) ? 0 : kClampHorizontal) | ((image->ImageFlags & 2) ? 0 : kClampVertical);
    SendRegister(GS_CLAMP_1, clamp);

    bMatrix4x4 m;
    ImageMatrix(*this, image, m);

    FEColor col(static_cast<unsigned int>(d.Col));
    col = ObjectColour(*this, image, col);
    const unsigned int colour = FEColourForGS(static_cast<unsigned int>(col));

    bVector3 corners[4];
    UnitCorners(corners, m);
    // The corners are limited after their move into primitive space, and the texture coordinates
    // stay as they are, so an image reaching past a limit is squeezed rather than cut.
    if (clipHack) {
        for (bVector3& c : corners) {
            c.x = Clamp(c.x, kClipHackLow, kClipHackHigh);
            c.y = Clamp(c.y, kClipHackLow, kClipHackHigh);
        }
    }

    DadiTexture* texture = reinterpret_cast<DadiTexture*>(image->Handle);
    // A missing texture shows as one triangle over half of the image's area. One that exists but
    // is not ready draws nothing, so a texture still on its way does not flash the placeholder.
    if (!texture) {
        DualModeDrawTriNoTex(corners[0], corners[1], corners[2], kPlaceholderColour);
        return;
    }
    if (!texture->isReady)
        return;
    if (texture->isInCore && pTextureManager)
        pTextureManager->CachedUploadTexture(texture, InList());
    if (pTextureManager)
        pTextureManager->SetTextureEnvFast(texture, InList(), 0, true, true);
    bVector2 uv[2] = {bVector2(d.UpperLeft.x, d.UpperLeft.y), bVector2(d.LowerRight.x, d.LowerRight.y)};
    DrawQuadUV2(corners, uv, colour);
}

void cFERender::RenderString(FEString* string)
{
    if (!string || !HasObjectData(string) || OutsideContextTable(string))
        return;
    rFont* font = reinterpret_cast<rFont*>(string->Handle);
    if (!font)
        return;
    bMatrix4x4 m;
    PivotScaledMatrix(*this, string, m);
    // The early returns all come before this push, so a string without data or font leaves the
    // matrix stack as it was, and from here on the pop is reached.
    PushTop(m);
    const FEColor colour = ObjectColour(*this, string, string->pData->Col);
    if (font->mpTexture && font->mpTexture->isInCore && pTextureManager)
        pTextureManager->CachedUploadTexture(font->mpTexture, InList());
    font->Render(colour, string->GetString(), string->Justification, string->Leading);
    DadiMatrixSystem::PopMatrix();
}

// Leaves its matrix pushed: RenderListBox and RenderCodeListBox draw their cells under it and pop
// it themselves. GenMatrix gets minus half the view as offsets, -100 for a view 200 wide.
void cFERender::BeginListBox(FEObject* box, const FEPoint& view, FEColor* colour)
{
    bMatrix4x4 m;
    GenMatrix(box, &m, -0.5f * view.h, -0.5f * view.v);
    ScaleToScreen(m);
    PushTop(m);
    *colour = ObjectColour(*this, box, box->pData->Col);
}

void cFERender::DrawCell(const FEListBoxCell& cell, const FEColor& boxColour, unsigned int justification,
                         FERect* rect, const FERect* clip)
{
    // The box colour already carries the group's, so the cell's comes on top of both. It is passed
    // on unconverted because RenderListBoxImage applies FEColourForGS itself; converting here as
    // well would apply it twice. A cell of another type, or one without a resource, draws nothing.
    const FEColor colour = boxColour.Modulate(FEColor(cell.ulColor));
    if (cell.ulType == FE_CELL_IMAGE) {
        DadiTexture* texture = reinterpret_cast<DadiTexture*>(cell.stResource.Handle);
        if (texture && texture->isReady)
            RenderListBoxImage(texture, static_cast<unsigned int>(colour), justification, rect, clip, &cell.stScale,
                               &cell.u.rect);
    } else if (cell.ulType == FE_CELL_TEXT) {
        rFont* font = reinterpret_cast<rFont*>(cell.stResource.Handle);
        if (font)
            font->Render(colour, cell.u.psString, justification, rect, clip, cell.stScale);
    }
}

void cFERender::RenderListBox(FEListBox* box)
{
    if (!box || !HasObjectData(box) || OutsideContextTable(box))
        return;
    FEColor boxColour;
    BeginListBox(box, box->mstViewDimensions, &boxColour);
    // The last row and column are exclusive. When GetCellInfo fails, the break leaves only the
    // column loop: the next row is still tried and the pop below is still reached.
    const unsigned int lastRow = box->GetLastVisibleRow();
    const unsigned int lastColumn = box->GetLastVisibleColumn();
    for (unsigned int row = box->GetFirstVisibleRow(); row < lastRow; ++row) {
        for (unsigned int column = box->GetFirstVisibleColumn(); column < lastColumn; ++column) {
            FERect rect, clip;
            FEListBoxCell cell;
            unsigned int justification = 0;
            if (!box->GetCellInfo(column, row, rect, clip, cell, justification))
                break;
            DrawCell(cell, boxColour, justification, &rect, &clip);
        }
    }
    DadiMatrixSystem::PopMatrix();
}

void cFERender::RenderCodeListBox(FECodeListBox* box)
{
    if (!box || !HasObjectData(box) || OutsideContextTable(box))
        return;
    FEColor boxColour;
    BeginListBox(box, box->mstViewDimensions, &boxColour);
    // A list with fewer lines than its view holds shows each line once: past
    // its last line the data coordinates wrap round to the first, which is
    // in the same place.
    const unsigned int rows = std::min(box->mulNumVisibleRows + box->mulBufferRow, box->mulNumTotalRows);
    // With 5 visible columns, 1 buffered and 3 in total, min(6, 3) gives 3, so a current virtual
    // column of 2 runs through 2, 3 and 4. GetCellInfo receives these numbers unwrapped.
    const unsigned int columns = std::min(box->mulNumVisibleColumns + box->mulBufferCol, box->mulNumTotalColumns);
    const unsigned int lastRow = box->mulCurrentVirtualRow + rows;
    const unsigned int lastColumn = box->mulCurrentVirtualColumn + columns;
    for (unsigned int row = box->mulCurrentVirtualRow; row < lastRow; ++row) {
        for (unsigned int column = box->mulCurrentVirtualColumn; column < lastColumn; ++column) {
            FERect rect, clip;
            FEListBoxCell cell;
            unsigned int justification = 0;
            if (!box->GetCellInfo(column, row, rect, clip, cell, justification))
                break;
            DrawCell(cell, boxColour, justification, &rect, &clip);
        }
    }
    DadiMatrixSystem::PopMatrix();
}

void cFERender::RenderListBoxImage(DadiTexture* texture, unsigned int colour, unsigned int justification, FERect* box,
                                   const FERect* clip, const FEPoint* size, const FERect* uv)
{
    float left = box->left, top = box->top, right = box->right, bottom = box->bottom;
    float uL = uv->left, vT = uv->top, uR = uv->right, vB = uv->bottom;
    // Justification bits 1 and 2 centre or right-align across, 4 and 8 centre or bottom-align
    // down, and no bit means left or top. A value of 9 centres across and sits at the bottom.
    PlaceCellSpan(justification & 1, justification & 2, size->h, clip->left, clip->right, &left, &right, &uL, &uR);
    PlaceCellSpan(justification & 4, justification & 8, size->v, clip->top, clip->bottom, &top, &bottom, &vT, &vB);

    // The caller's rectangle is overwritten with the placed and cut one, even when nothing is
    // drawn afterwards. The list loops fill a new rectangle for each cell, so none relies on the
    // old bounds.
    box->left = left;
    box->top = top;
    box->right = right;
    box->bottom = bottom;
    // A cell wholly outside the clip rectangle would otherwise turn inside
    // out and show beyond it.
    if (!(left < right) || !(top < bottom))
        return;

    // Taken from the top of the stack, so BeginListBox must have pushed the box's matrix before a
    // cell picture is drawn.
    const bMatrix4x4& m = DadiMatrixSystem::MS[DadiMatrixSystem::MS_SP];
    bVector3 corners[4];
    Transform(corners[0], m, left, top, 0.0f);
    Transform(corners[1], m, right, top, 0.0f);
    Transform(corners[2], m, right, bottom, 0.0f);
    Transform(corners[3], m, left, bottom, 0.0f);
    for (bVector3& c : corners) {
        c.x += kScreenCentre;
        c.y += kScreenCentre;
    }
    const unsigned int halved = FEColourForGS(colour);
    UseTexture(texture);
    bVector2 rect[2] = {bVector2(uL, vT), bVector2(uR, vB)};
    DrawQuadUV2(corners, rect, halved);
}

void cFERender::RenderMovie(FEMovie* movie)
{
    if (!movie || !HasObjectData(movie) || OutsideContextTable(movie))
        return;
    cFEMovie* player = reinterpret_cast<cFEMovie*>(movie->Handle);
    if (!player)
        return;
    // CurTime counts 1200 ticks a second, so 600 asks the player for 0.5 seconds. When Update
    // returns false while bRunning is set, the finish message is queued and bRunning cleared,
    // which keeps later frames from queueing it again while it stays false.
    if (!player->Update(static_cast<float>(movie->CurTime) / static_cast<float>(kTicksPerSecond)) &&
        player->bRunning) {
        if (pFEManager && pFEManager->mFEng)
            pFEManager->mFEng->QueueMessage(FEHashUpper("Movie Finished"), movie, nullptr, nullptr, 0);
        player->bRunning = false;
    }
    bMatrix4x4 m;
    PivotScaledMatrix(*this, movie, m);
    bVector3 corners[4];
    UnitCorners(corners, m);
    player->Render(corners);
}

void cFERender::RenderModel(CFEGeoResourceHandler* handler, FEModel* model)
{
    if (!handler || !model || !model->Handle || !HasObjectData(model) || OutsideContextTable(model))
        return;
    SFEGeoRenderProperties properties;
    // The same object flag chooses the projection in RenderPlayer, where a clear bit means the
    // parallel one; here a clear bit passes 4.
    properties.ulFlags = (model->Flags & 0x20000000u) ? 0u : 4u;
    GenMatrix(model, &properties.stTransform, 0.0f, 0.0f);
    const FEColor colour = ObjectColour(*this, model, model->pData->Col);
    // The channels go over as fractions of 255, so 128 becomes about 0.502, and without the
    // FEColourForGS conversion that the flat images get.
    properties.fRed = static_cast<float>(colour.r) / 255.0f;
    properties.fGreen = static_cast<float>(colour.g) / 255.0f;
    properties.fBlue = static_cast<float>(colour.b) / 255.0f;
    properties.fAlpha = static_cast<float>(colour.a) / 255.0f;
    handler->Render(static_cast<unsigned int>(model->Handle), &properties);
}

void cFERender::RenderPlayer(FEObject* player)
{
    if (!player || !player->Handle || !HasObjectData(player) || OutsideContextTable(player))
        return;
    tDrawableBiped* biped = reinterpret_cast<tDrawableBiped*>(player->Handle);
    if (!biped->WorldMatrix)
        return;
    const FEObjData& d = *player->pData;
    // The biped stands along its own x axis; a quarter turn about z puts
    // (x, y, z) at (y, -x, z) before the object's own placement.
    bMatrix4x4 m;
    bBuildIdentityMatrix(m);
    // The cosine is written as a sine a quarter turn further on: c = sin(0) = 0 and s = sin(-pi /
    // 2) = -1. The product then gives x' = xc - ys = y and y' = xs + yc = -x.
    const float c = std::sin(-kHalfPi + kHalfPi), s = std::sin(-kHalfPi);
    m.m11 = c;
    m.m12 = s;
    m.m21 = -s;
    m.m22 = c;
    bMatrix4x4 step;
    bBuildIdentityMatrix(step);
    // As in ImageMatrix, scale comes before pivot, so the pivot is measured in scaled units.
    step.m11 = d.Size.x;
    step.m22 = d.Size.y;
    step.m33 = d.Size.z;
    bMultMatrices(&m, &m, &step);
    Translation(step, -d.Pivot.x, -d.Pivot.y, -d.Pivot.z);
    bMultMatrices(&m, &m, &step);
    arQUATERNION q = {d.Rot.w, -d.Rot.x, -d.Rot.y, -d.Rot.z};
    QuaternionToMatrix(&step, &q);
    bMultMatrices(&m, &m, &step);
    Translation(step, d.Pivot.x + d.Pos.x, d.Pivot.y + d.Pos.y, d.Pivot.z + d.Pos.z);
    bMultMatrices(&m, &m, &step);
    if (const RenderContext* context = ContextOf(player))
        bMultMatrices(&m, &m, &context->Matrix);

    // One biped's projection: the front end's, or the models' parallel one.
    bMatrix4x4 savedV2S = DadiMatrixSystem::arV2S;
    bMatrix4x4 identity;
    bBuildIdentityMatrix(identity);
    DadiMatrixSystem::SetTransform(ARESTRANSFORMSTATE_WORLD, identity);
    DadiMatrixSystem::SetTransform(ARESTRANSFORMSTATE_VIEW, identity);
    // Starts from the projection DrawBegin kept, not from the current one, which is saved apart
    // and restored at the end. With flag 0x20000000 clear, a 640 by 480 parallel projection
    // replaces it.
    bMatrix4x4 v2s = storeV2S;
    if ((player->Flags & 0x20000000u) == 0)
        arBuildParallelMatrix(v2s, 640.0f, 480.0f, 0.0f, 65535.0f, 65535.0f, 0.0f);
    DadiMatrixSystem::SetTransform(ARESTRANSFORMSTATE_PROJECTION, v2s);
    DadiMatrixSystem::RebuildCTM(0);
    // The biped is drawn with the match's depth and alpha tests and repeating textures, so these
    // go out before Human draws; the front end's settings follow once it is done.
    SendRegister(GS_TEST_1, kTestScene);
    SendRegister(GS_CLAMP_1, kRepeatBoth);
    SKIP_CAMERA = true;

    *biped->WorldMatrix = m;
    // The placement reaches the drawing only through WorldMatrix, which is therefore written
    // first. Animate runs before the biped is queued and drawn, so the picture shows this frame's
    // pose.
    Human.DrawStart();
    Human.FirstResolveDynamicTex(biped);
    bHumansInitialized = true;
    biped->Animate();
    RenderTweak::SetOptionsForThisFrame();
    Human.QueueForDrawing(biped);
    Human.Draw();
    Human.DrawEnd();

    SendRegister(GS_TEST_1, kTestFrontEnd);
    SKIP_CAMERA = false;
    SendRegister(GS_CLAMP_1, kClampBoth);
    // Only the projection goes back to its value on entry; world and view return to identity, and
    // the scene's own come back in DrawEnd. RebuildCTM follows the three changes, as it did before
    // the drawing.
    DadiMatrixSystem::SetTransform(ARESTRANSFORMSTATE_WORLD, identity);
    DadiMatrixSystem::SetTransform(ARESTRANSFORMSTATE_VIEW, identity);
    DadiMatrixSystem::SetTransform(ARESTRANSFORMSTATE_PROJECTION, savedV2S);
    DadiMatrixSystem::RebuildCTM(0);
}

// While this is false UpdateAnimLogic returns before touching a slot, so blends and times stand
// still.
bool cFERenderBase::mAnimate = true;

namespace {

// Accepts null so that the three tracks of an animation can be rewound without a test for each.
void RewindTrack(DadiAnimSkeletonQ* track)
{
    if (track == nullptr)
        return;
    track->ObjectCurrentFrame = 0.0f;
    track->StreamCounter = 0.0f;
}

}  // namespace

// Slot 0 is the newest animation and slot 3 the oldest. The result is true only when the newest is
// active and its time step reports ANIMT_LINK_POINT. An empty slot makes the call return false
// with nothing changed.
bool cFERenderBase::UpdateAnimLogic(tDrawableBiped* biped, eAnimIndex animation, float dt, bool restart)
{
    if (!mAnimate || biped == nullptr)
        return false;
    tAnimation** slots = biped->pAnimations;
    for (int i = 0; i < NUM_BIPED_ANIMATIONS; ++i)
        if (slots[i] == nullptr)
            return false;
    const bool valid = animation > ANM_NONE && animation < tAnimController::NUM_ANIMS;
    const tAnimInfo* current = slots[0]->pAnimInfo;
    const bool same = current != nullptr && current->eAnimId == animation;
    // Asking again for the animation in slot 0 lets it play on unless restart is set, so a caller
    // may pass the same one every frame. An invalid index or an empty list entry starts nothing,
    // but the running slots still advance below.
    if (valid && (!same || restart) && gAnimController.pAnimList[animation] != nullptr) {
        // The oldest slot becomes the newest; the others move down one.
        tAnimation* oldest = slots[3];
        // The objects are recycled, not allocated: slots A B C D become D A B C, and whatever D
        // was still showing is dropped. Its fields are all set anew below because they hold the
        // old animation's state.
        slots[3] = slots[2];
        slots[2] = slots[1];
        slots[1] = slots[0];
        slots[0] = oldest;
        tAnimation& a = *slots[0];
        a.bActive = 1;
        a.pAnimInfo = gAnimController.pAnimList[animation];
        RewindTrack(a.pAnimInfo->pAASQ);
        RewindTrack(a.pAnimInfo->pAASQ_L);
        RewindTrack(a.pAnimInfo->pAASQ_S);
        a.pAASQActive = a.pAnimInfo->pAASQ;
        a.fBlendRiser = 0.0f;
        a.fBlendStage = 0.0f;
        a.fTimeScale = 1.0f;
        a.fTvalue = 0.0f;
        a.fPrevTvalue = 0.0f;
        // After the rotation slot 1 holds the animation being left. A blend amount of 0.25 gives a
        // rate of 4; at 0.01 or less the rate is fixed at 100, which also avoids dividing by zero.
        const int from = slots[1]->pAnimInfo != nullptr ? slots[1]->pAnimInfo->eAnimId : ANM_NONE;
        const float blend = tAnimBlendManager::GetBlendAmount(from, animation);
        a.fOneOverBlendSpeed = blend <= 0.01f ? 100.0f : 1.0f / blend;
        a.eAnimMixType = ANIMMIX_NONE;
    }
    if (slots[0]->fTimeScale != 1.0f)
        slots[0]->fTimeScale = 1.0f;
    // Once a slot has blended in fully, the older ones no longer show.
    bool blendedIn = false;
    // Runs from newest to oldest, before the time step, so a slot switched off here is not
    // advanced below. If slot 1 completes its blend, slots 2 and 3 stop while slot 0 goes on
    // blending over it.
    for (int i = 0; i < NUM_BIPED_ANIMATIONS; ++i) {
        if (blendedIn)
            slots[i]->bActive = 0;
        else if (slots[i]->bActive && slots[i]->UpdateBlendRiser(dt))
            blendedIn = true;
    }
    int result = ANIMT_NOTHING;
    // Older active slots advance too, so they keep moving beneath the blend, but only slot 0's
    // result is kept.
    for (int i = NUM_BIPED_ANIMATIONS - 1; i >= 0; --i) {
        if (!slots[i]->bActive)
            continue;
        const int r = slots[i]->UpdateT(dt);
        if (i == 0)
            result = r;
    }
    return slots[0]->bActive && result == ANIMT_LINK_POINT;
}
