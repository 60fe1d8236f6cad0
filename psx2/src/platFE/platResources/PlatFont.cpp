/*
 * Draws strings of 16-bit characters as textured quads, one glyph after another along a pen
 * position. Both Render overloads measure the text to place it, then pass each glyph through
 * kerning, CreateCharacter and DrawQuad, while negative codes change the colour through Markup.
 * The first lays out several lines about an origin; the second draws a single scaled line placed
 * in a box and clipped. Drawing happens inside a ScreenSpaceScope, which shifts the matrix that
 * DrawQuad reads.
 */
#include "psx2/src/platFE/platResources/PlatFont.h"

#include "Global/src/FEng/FETypes.h"
#include "Global/src/FEng/FEWideString.h"
#include "Global/src/fe/FERender.h"
#include "bWare/inc/bMatrix.h"
#include "psx2/dadi/inc/DadiDevice.h"
#include "psx2/dadi/inc/DadiMatrixSystem.h"
#include "psx2/dadi/inc/DadiTexture.h"
#include "psx2/src/render/VUdb.h"
#include "psx2/src/render/VUpacket.h"
#include "psx2/src/texture/tTextureManager.h"

namespace {

// The console's drawing space is centred at 2048; the front end's at 0.
constexpr float SCREEN_CENTRE = 2048.0f;
// The state word markup starts from.
constexpr int MARKUP_START_MODE = -16128;

bMatrix4* CurrentMatrix()
{
    // This points into the live stack, so a write through it changes the matrix itself until it is
    // undone.
    return reinterpret_cast<bMatrix4*>(&DadiMatrixSystem::MS[DadiMatrixSystem::MS_SP]);
}

// Puts the quad, transformed by the current matrix, on the screen.
void DrawQuad(tFontVertex* v, unsigned int colour, bool clamp)
{
    bVector3 p[4];
    bVector3 stq[4];
    for (int i = 0; i < 4; ++i) {
        bVector3 in(v[i].position.x, v[i].position.y, v[i].position.z);
        bMulMatrix(&p[i], CurrentMatrix(), &in);
        if (clamp) {
            // The limits lie 1024 either side of the centre, so a corner at 848 becomes 1024.
            // Texture coordinates are left alone, so a glyph over the edge is squeezed, not cut.
            p[i].x = p[i].x < 1024.0f ? 1024.0f : (p[i].x > 3072.0f ? 3072.0f : p[i].x);
            p[i].y = p[i].y < 1024.0f ? 1024.0f : (p[i].y > 3072.0f ? 3072.0f : p[i].y);
        }
        stq[i] = bVector3(v[i].fUV[0], v[i].fUV[1], 1.0f);
    }
    if (underSJC) {
        // The last two corners swap places here, and their texture coordinates must swap with
        // them.
        TexRectSTQinplaceFE(&p[0], &p[1], &p[3], &p[2], &stq[0], &stq[1], &stq[3], &stq[2], colour);
        return;
    }
    const float corners[4][3] = {{p[0].x, p[0].y, p[0].z}, {p[1].x, p[1].y, p[1].z}, {p[2].x, p[2].y, p[2].z},
                                 {p[3].x, p[3].y, p[3].z}};
    const float uv[4][2] = {{stq[0].x, stq[0].y}, {stq[1].x, stq[1].y}, {stq[2].x, stq[2].y}, {stq[3].x, stq[3].y}};
    arDrawRectangle2D(corners, uv, colour);
}

// Moves the current matrix into the console's screen space for a call.
struct ScreenSpaceScope {
    ScreenSpaceScope()
    {
        CurrentMatrix()->v3.x += SCREEN_CENTRE;
        CurrentMatrix()->v3.y += SCREEN_CENTRE;
    }
    // Undoes the shift however the block is left. The matrix stack must be at the same level as
    // when the scope was opened.
    ~ScreenSpaceScope()
    {
        CurrentMatrix()->v3.x -= SCREEN_CENTRE;
        CurrentMatrix()->v3.y -= SCREEN_CENTRE;
    }
};

// Markup colour changes, from white and the text's own colour.
struct Markup {
    // One object serves one Render call, so colour changes do not carry over to the next string.
    explicit Markup(const FEColor& text) : base(text), current(255, 255, 255, 255), mode(unsigned(MARKUP_START_MODE)) {}
    unsigned int Apply(short command)
    {
        FEColor out;
        HandleWideStringCommand(command, out, current, base, mode);
        return FEColourForGS(static_cast<unsigned int>(out));
    }
    FEColor base;
    FEColor current;
    unsigned int mode;
};

}  // namespace

rPlatFont::~rPlatFont()
{
    // With no new texture this only takes the old one out of the renderer's cache.
    OnSetTexture(nullptr, mpTexture);
}

void rPlatFont::OnSetTexture(DadiTexture* newTexture, DadiTexture* oldTexture)
{
    cFERender* render = cFERender::mFERenderInstance;
    if (render == nullptr)
        return;
    if (oldTexture != nullptr)
        render->UncacheTexture(oldTexture);
    if (newTexture != nullptr)
        render->CacheTexture(newTexture);
}

void rPlatFont::Render(const FEColor& colour, const short* text, unsigned int justify, int lineSpacing)
{
    if (text == nullptr || mpTexture == nullptr || mpHeader == nullptr)
        return;
    // Static, so the array is shared by all calls and its contents hold only until the next one.
    static tTTGlyph* cache[FONT_GLYPH_CACHE];
    const int count = GetGlyphs(cache, FONT_GLYPH_CACHE, text);
    float y = CalculateYOffset(justify, GetTextHeight(text, lineSpacing));
    float x = CalculateXOffset(justify, GetLineWidth(text, cache, count));
    unsigned int drawColour = FEColourForGS(static_cast<unsigned int>(colour));
    Markup markup(colour);
    // The first glyph's height stands for every line; a font without glyphs gives 0.
    const float lineHeight = mpHeader->mNumGlyphs > 0 ? mpHeader->mGlyph[0].mHeight : 0.0f;

    ScreenSpaceScope screen;
    if (pTextureManager != nullptr)
        pTextureManager->SetTextureEnvFast(mpTexture, underSJC != 0, 0, true, true);
    for (int i = 0; text[i] != 0; ++i) {
        const short c = text[i];
        if (c == 10) {
            // A newline that ends the text opens no further line.
            if (text[i + 1] == 0)
                break;
            // Cache entries run parallel to the text, newlines included. With count 10 and a
            // newline at 3, the next line is measured from index 4 with 6 entries left; past the
            // cache's end it is measured without one.
            const int rest = count - i - 1;
            x = CalculateXOffset(justify, GetLineWidth(text + i + 1, rest > 0 ? cache + i + 1 : nullptr, rest > 0 ? rest : 0));
            y += lineHeight + float(lineSpacing);
            continue;
        }
        if (c < 0) {
            drawColour = markup.Apply(c);
            continue;
        }
        // Text longer than the cache is still drawn, by looking up the remaining glyphs singly.
        tTTGlyph* g = i < count ? cache[i] : GetGlyph(c);
        if (g == nullptr)
            continue;
        if (i > 0)
            x += KerningAgainst(g, text[i - 1]);
        tFontVertex v[4];
        CreateCharacter(g, x, y, v);
        x += g->mAdvance;
        DrawQuad(v, drawColour, clipHack != 0);
    }
}

void rPlatFont::Render(const FEColor& colour, const short* text, unsigned int justify, FERect* box,
                       const FERect* clip, const FEPoint& scale)
{
    if (text == nullptr || mpTexture == nullptr || mpHeader == nullptr || box == nullptr || clip == nullptr)
        return;
    if (pTextureManager != nullptr) {
        pTextureManager->CachedUploadTexture(mpTexture, underSJC != 0);
        pTextureManager->SetTextureEnvFast(mpTexture, underSJC != 0, 0, true, true);
    }
    const float width = GetLineWidth(text, nullptr, 0);
    const float height = GetTextHeight(text, 0);
    float x = box->left;
    float y = box->top;
    // Width is measured unscaled, so it is scaled here. A box from 100 to 300 with width 80 and
    // scale 0.5 starts at 200 - 20 = 180. Centring wins if both flags are set.
    if (justify & FONT_JUSTIFY_CENTRE_X)
        x = (box->left + box->right) / 2.0f - scale.h * width / 2.0f;
    else if (justify & FONT_JUSTIFY_RIGHT)
        x = box->right - scale.h * width;
    if (justify & FONT_JUSTIFY_CENTRE_Y)
        y = (box->top + box->bottom) / 2.0f - scale.v * height / 2.0f;
    else if (justify & FONT_JUSTIFY_BOTTOM)
        y = box->bottom - scale.v * height;

    unsigned int drawColour = FEColourForGS(static_cast<unsigned int>(colour));
    Markup markup(colour);
    {
        ScreenSpaceScope screen;
        for (int i = 0; text[i] != 0 && text[i] != 10; ++i) {
            const short c = text[i];
            if (c < 0) {
                drawColour = markup.Apply(c);
                continue;
            }
            tTTGlyph* g = GetGlyph(c);
            if (g == nullptr)
                continue;
            if (i > 0)
                x += scale.h * KerningAgainst(g, text[i - 1]);
            const float start = x;
            x += g->mAdvance * scale.h;
            // The pen has already moved, so this tests the glyph's far edge and skips those wholly
            // left of the clip.
            if (x >= clip->left) {
                tFontVertex v[4];
                if (CreateCharacter(g, start, y, v, clip, &scale) == 4)
                    DrawQuad(v, drawColour, false);
            }
            // Tested after drawing, so the glyph that crosses the right edge still appears.
            // Leaving by break keeps FreeSpace below reachable.
            if (x > clip->right)
                break;
        }
    }
    if (pTextureManager != nullptr)
        pTextureManager->FreeSpace(mpTexture);
}
