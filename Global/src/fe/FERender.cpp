/*
 * Turns the position, pivot, rotation, size and colour of front-end objects into matrices and
 * tints. A group's result is stored in RContext at the index passed in, and whatever names that
 * index in its RenderContext is multiplied by it. A parent group must therefore be generated
 * before its contents, or they pick up what the slot held before.
 */
#include "Global/src/fe/FERender.h"

#include "Global/src/FEng/FEObject.h"
#include "bWare/inc/bMemory.h"
#include "psx2/dadi/inc/DadiQuaternion.h"
#include "psx2/dadi/inc/DadiTreeES.h"

cFERender* cFERender::mFERenderInstance = nullptr;
unsigned char clipHack = 0;

void cFERender::FERenderInit()
{
    if (mFERenderInstance == nullptr)
        mFERenderInstance = new (bMalloc(sizeof(cFERender), 0x10)) cFERender();
}

void bBuildIdentityMatrix(bMatrix4x4& m)
{
    m = bMatrix4x4{1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
}

void bSetTranslationComponents(float x, float y, float z, bMatrix4x4& m)
{
    m.m41 = x;
    m.m42 = y;
    m.m43 = z;
}

// The 128 rounds to nearest before the shift divides by 256, so 255 with 255 gives 254 and 128
// with 255 gives 128.
FEColor FEModulateByContext(const FEColor& object, const FEColor& context)
{
    FEColor c;
    c.r = (object.r * context.r + 128) >> 8;
    c.g = (object.g * context.g + 128) >> 8;
    c.b = (object.b * context.b + 128) >> 8;
    c.a = (object.a * context.a + 128) >> 8;
    return c;
}

const RenderContext* cFERender::ContextOf(const FEObject* object) const
{
    const unsigned short c = object->RenderContext;
    if (c == 0 || c >= MAX_RENDER_CONTEXTS)
        return nullptr;
    return &RContext[c];
}

// Tells an index past the table from index 0, since ContextOf answers null for both.
bool cFERender::OutsideContextTable(const FEObject* object)
{
    return object->RenderContext >= MAX_RENDER_CONTEXTS;
}

namespace {

// What an object without a full data block is drawn as: white, unmoved,
// unrotated, unit size.
const FEObjData& DataOf(const FEObject* object)
{
    static const FEObjData kDefault = {FEColor(255, 255, 255, 255), {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f},
                                       {0.0f, 0.0f, 0.0f, 1.0f}, {1.0f, 1.0f, 1.0f}};
    return object->HasData(sizeof(FEObjData)) ? *object->pData : kDefault;
}

void Translation(bMatrix4x4& m, float x, float y, float z)
{
    bBuildIdentityMatrix(m);
    bSetTranslationComponents(x, y, z, m);
}

void Scale(bMatrix4x4& m, float x, float y, float z)
{
    bBuildIdentityMatrix(m);
    m.m11 = x;
    m.m22 = y;
    m.m33 = z;
}

// The conjugate under the standard formula rotates row vectors by q.
void Rotation(bMatrix4x4& m, const FEQuaternion& q)
{
    arQUATERNION c = {q.w, -q.x, -q.y, -q.z};
    QuaternionToMatrix(&m, &c);
}

// With row vectors, multiplying next on the right makes it act after what m already holds.
void Then(bMatrix4x4& m, const bMatrix4x4& next) { bMultMatrices(&m, &m, &next); }

}  // namespace

void cFERender::GenMatrix(FEObject* object, bMatrix4x4* out, float offsetX, float offsetY)
{
    const FEObjData& d = DataOf(object);
    bMatrix4x4 step;
    Translation(*out, offsetX, offsetY, 0.0f);
    Scale(step, d.Size.x, d.Size.y, d.Size.z);
    Then(*out, step);
    // The pivot goes to the origin so that the rotation turns about it. It is subtracted after
    // scaling, so it is in scaled units: with Size.x 2 and Pivot.x 10, the point at x 5 is the one
    // that stays put.
    Translation(step, -d.Pivot.x, -d.Pivot.y, -d.Pivot.z);
    Then(*out, step);
    Rotation(step, d.Rot);
    Then(*out, step);
    Translation(step, d.Pivot.x + d.Pos.x, d.Pivot.y + d.Pos.y, d.Pivot.z + d.Pos.z);
    Then(*out, step);
    if (const RenderContext* context = ContextOf(object))
        Then(*out, context->Matrix);
}

void cFERender::GenerateRenderContext(unsigned short context, FEObject* group)
{
    // The table holds 79 groups a frame; the groups past it are not drawn,
    // and nor is anything in them (ContextOf answers null for their index).
    if (context == 0 || context >= MAX_RENDER_CONTEXTS || !group) {
        ++mSkippedContexts;
        return;
    }
    RenderContext& rc = RContext[context];
    const FEObjData& d = DataOf(group);
    // The group's own RenderContext names its parent, while the context argument is the slot being
    // filled.
    if (const RenderContext* parent = ContextOf(group))
        rc.Color = FEModulateByContext(d.Col, parent->Color);
    else
        rc.Color = d.Col;
    GenMatrix(group, &rc.Matrix, 0.0f, 0.0f);
}
