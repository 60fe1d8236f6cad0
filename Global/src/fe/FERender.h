// Draws the front end's objects: the engine walks its packages and, through
// the game interface, asks for a render context per group and a draw per
// visible object. cFERenderBase draws nothing; cFERender is the console's.
#pragma once

#include "Global/src/FEng/FETypes.h"
#include "bWare/inc/bVector.h"

class CFEGeoResourceHandler;
class DadiTexture;
class FECodeListBox;
class FEImage;
class FEListBox;
class FEModel;
class FEMovie;
class FEObject;
class FEPackage;
class FEString;
struct FEListBoxCell;

// One group drawn this frame: its whole transformation (its parents'
// included) and its colour (modulated by its parents').
struct RenderContext {
    bMatrix4x4 Matrix;
    FEColor Color;
};

class tDrawableBiped;
enum eAnimIndex : int;

class cFERenderBase {
public:
    virtual ~cFERenderBase() {}
    // Animates a biped shown on a screen, once a frame: starts the animation
    // in a new slot (the older ones blending out) when it is not the current
    // one or restart is set, then advances blends and times by dt seconds.
    // True when the current animation has come within its notice time of
    // its end, so that the screen can pick the next idle.
    static bool UpdateAnimLogic(tDrawableBiped* biped, eAnimIndex animation, float dt, bool restart);
    // When false the screens' bipeds keep their pose.
    static bool mAnimate;
    virtual void DrawBegin() {}
    virtual void DrawEnd() {}
    virtual void PlatDrawBegin() {}
    virtual void PlatDrawEnd() {}
    virtual void FlushTextures() {}
    virtual void GenerateRenderContext(unsigned short, FEObject*) {}
    virtual void RenderImage(FEImage*) {}
    virtual void RenderPoly(FEObject*) {}
    virtual void RenderString(FEString*) {}
    virtual void RenderModel(CFEGeoResourceHandler*, FEModel*) {}
    virtual void RenderPlayer(FEObject*) {}
    virtual void RenderMovie(FEMovie*) {}
    virtual void RenderEffect(FEObject*) {}
    virtual void CachePackage(FEPackage*) {}
    virtual void UncachePackage(FEPackage*) {}
    virtual void CacheTexture(DadiTexture*) {}
    virtual void UncacheTexture(DadiTexture*) {}
    virtual void ClearZ() {}
};

class cFERender : public cFERenderBase {
public:
    // Index 0 means "not in a group", so a frame draws at most 79 groups.
    static constexpr int MAX_RENDER_CONTEXTS = 80;
    // Front-end units to the Graphics Synthesizer's primitive space, whose
    // centre is (2048, 2048).
    static constexpr float xRatio = 1.11f;
    static constexpr float yRatio = 1.1428571f;

    ~cFERender() override {}
    void DrawBegin() override;
    void DrawEnd() override;
    void PlatDrawBegin() override;
    void PlatDrawEnd() override;
    void FlushTextures() override {}
    void GenerateRenderContext(unsigned short context, FEObject* group) override;
    void RenderImage(FEImage* image) override;
    void RenderPoly(FEObject*) override {}
    void RenderString(FEString* string) override;
    void RenderModel(CFEGeoResourceHandler* handler, FEModel* model) override;
    void RenderPlayer(FEObject* player) override;
    void RenderMovie(FEMovie* movie) override;
    void RenderEffect(FEObject*) override {}
    void CachePackage(FEPackage*) override {}
    void UncachePackage(FEPackage*) override {}
    void CacheTexture(DadiTexture* texture) override;
    void UncacheTexture(DadiTexture*) override {}

    void RenderListBox(FEListBox* box);
    void RenderCodeListBox(FECodeListBox* box);
    void RenderListBoxImage(DadiTexture* texture, unsigned int colour, unsigned int justification, FERect* box,
                            const FERect* clip, const FEPoint* size, const FERect* uv);
    // T(offset) x S(Size) x T(-Pivot) x R(Rot) x T(Pivot + Pos) x the
    // object's group context.
    void GenMatrix(FEObject* object, bMatrix4x4* out, float offsetX, float offsetY);
    // corners go round the quad; uv is {uL, vT, uR, vB}.
    void DrawQuadUV2(bVector3* corners, bVector2* uv, unsigned int colour);

    static void FERenderInit();

    // The group context of an object, or null for none (or a context this
    // frame could not hold).
    const RenderContext* ContextOf(const FEObject* object) const;
    // An object of a group whose context did not fit this frame: not drawn.
    static bool OutsideContextTable(const FEObject* object);
    // Groups this run that found the context table full and were not drawn.
    unsigned int mSkippedContexts = 0;

    bMatrix4x4 ProjMatStore;
    bMatrix4x4 storeL2W;
    bMatrix4x4 storeW2V;
    bMatrix4x4 storeV2S;
    RenderContext RContext[MAX_RENDER_CONTEXTS];

    static cFERender* mFERenderInstance;

private:
    // The list-box matrix pushed on the matrix stack and the box colour.
    void BeginListBox(FEObject* box, const FEPoint& view, FEColor* colour);
    void DrawCell(const FEListBoxCell& cell, const FEColor& boxColour, unsigned int justification, FERect* rect,
                  const FERect* clip);
};

// The renderer's matrix helpers (row vectors, translation in row 3).
void bBuildIdentityMatrix(bMatrix4x4& m);
void bSetTranslationComponents(float x, float y, float z, bMatrix4x4& m);
// Each channel (object x context + 128) >> 8.
FEColor FEModulateByContext(const FEColor& object, const FEColor& context);
// A packed 0..255 colour as the GS takes it, where 128 is full: each colour
// channel halved, and the alpha rounded up so that an opaque 255 becomes
// 128, which covers what lies below; a halved 127 would let 1/128 of it
// through, and a stack of screens shows the one beneath.
inline unsigned int FEColourForGS(unsigned int packed)
{
    const unsigned int alpha = ((packed >> 24) + 1) >> 1;
    return (alpha << 24) | ((packed >> 1) & 0x007F7F7Fu);
}

// The screen-space clamp of the front end's corners (1024..3072); only the
// playoff and tournament tree screens set it.
extern unsigned char clipHack;
