/*
 * Computes the corners, texture coordinates and colours of effect quads on the CPU and hands them
 * to the post-render batch. Both entry points set the texture, blending and depth test first, then
 * add their rectangles. Particles are spanned by two axes, the camera's right and up or the
 * world's x and y for effects lying on the ice, and are partly depth-sorted beforehand. Bolts walk
 * their links and carry each trailing edge over to the next quad. The view matrix in
 * DadiMatrixSystem must already be the current camera's.
 */
#include "psx2/src/render/EffectsPlatRender.h"

#include <cmath>

#include "Global/src/camera/CameraManager.h"
#include "Global/src/effects/EffectsBolt.h"
#include "Global/src/effects/EffectsData.h"
#include "Global/src/effects/EffectsParticle.h"
#include "Global/src/taskman/TaskMan.h"
#include "bWare/inc/bMath.h"
#include "bWare/inc/bStrings.h"
#include "psx2/dadi/inc/DadiMatrixSystem.h"
#include "psx2/dadi/inc/DadiTexture.h"
#include "psx2/src/render/PostRender.h"

namespace {

bVector3 Add(const bVector3& a, const bVector3& b) { return bVector3(a.x + b.x, a.y + b.y, a.z + b.z); }
bVector3 Sub(const bVector3& a, const bVector3& b) { return bVector3(a.x - b.x, a.y - b.y, a.z - b.z); }
bVector3 Scaled(const bVector3& v, float s) { return bVector3(v.x * s, v.y * s, v.z * s); }

// The camera's right and up in the world: the first two columns of the
// world-to-view rotation.
bVector3 CameraRight()
{
    const bMatrix4x4& m = DadiMatrixSystem::arW2V;
    return bVector3(m.m11, m.m21, m.m31);
}

// Vectors are rows multiplied from the left, so a view axis is read down a column of the matrix,
// not along a row.
bVector3 CameraUp()
{
    const bMatrix4x4& m = DadiMatrixSystem::arW2V;
    return bVector3(m.m12, m.m22, m.m32);
}

float ViewZ(const bVector3& p)
{
    const bMatrix4x4& m = DadiMatrixSystem::arW2V;
    return p.x * m.m13 + p.y * m.m23 + p.z * m.m33 + m.m43;
}

bool LiesOnIce(SFX_RENDER_MODE mode) { return mode == GROUNDBOARD_SFX || mode == GROUNDER_SFX; }

// 1.0 is the console's full intensity, 128; wider values wrap as the
// hardware's 8-bit channels do.
unsigned int Channel(float value) { return static_cast<uint8_t>(static_cast<int>(128.0f * value)); }

// The masks keep an oversized channel from spilling into its neighbour. Alpha is the top byte and
// blue the lowest.
unsigned int ColourWord(unsigned int r, unsigned int g, unsigned int b, unsigned int a)
{
    return (a & 0xFF) << 24 | (r & 0xFF) << 16 | (g & 0xFF) << 8 | (b & 0xFF);
}

// Glows are lights seen from the stands' height: from a replay camera down
// at the ice they fade out, fully gone at 1.5 m.
float GlowFade(const DadiTexture* texture)
{
    if (pTaskManager == nullptr || pTaskManager->GetState() != nTS_USERREPLAY)
        return 1.0f;
    if (texture->name == nullptr || bStrICmp(texture->name, "glow") != 0)
        return 1.0f;
    bVector3 camera;
    if (!tCameraManager::GetCameraPosition(camera))
        return 1.0f;
    // The fade reaches 1 at 1.5 + 8 = 9.5 m; a camera at 5.5 m gives (5.5 - 1.5) / 8 = 0.5.
    float fade = (camera.z - 1.5f) / 8.0f;
    if (fade < 0.0f)
        fade = 0.0f;
    if (fade > 1.0f)
        fade = 1.0f;
    return fade;
}

void AddParticle(const PlatParticle& p, SFX_RENDER_MODE mode, const bVector3& right, const bVector3& up,
                 unsigned int colour, float uStep, float vStep)
{
    // The extra eighth and a half of a turn puts the corners on the
    // diagonals, so an unturned particle is an upright square.
    // Spinning particles gather whole turns; only the angle within one counts.
    const float product = 65536.0f * (135.0f + p.Angle);
    // Converting a float outside the range of long long is undefined, so such a product, or one
    // that is not finite, counts as 0. The limit lies just under 2^63, about 9.22e18.
    const long long turns = std::isfinite(product) && std::fabs(product) < 9.0e18f ? static_cast<long long>(product) : 0;
    // A full turn is 65536 units, so the cast to 16 bits drops whole turns, also for negative
    // angles. An Angle of 0 gives 65536 * 135 / 360 = 24576, three eighths of a turn.
    const unsigned short angle = static_cast<unsigned short>(turns / 360);
    float s, c;
    bSinCos(&s, &c, angle);
    // d1 and d2 are perpendicular half diagonals of length `size`, not half sides: a size of 1
    // gives a square with sides of about 1.41.
    const bVector3 d1 = Scaled(Sub(Scaled(right, c), Scaled(up, s)), p.size);
    const bVector3 d2 = Scaled(Add(Scaled(right, s), Scaled(up, c)), p.size);
    const bVector3 centre = Add(p.sPos, p.vPos);
    bVector3 q[4] = {Add(centre, d1), Add(centre, d2), Sub(centre, d1), Sub(centre, d2)};
    // Flattening every corner matters because the centre keeps the particle's own height;
    // GROUNDBOARD_SFX shares the flat axes but stays at that height.
    if (mode == GROUNDER_SFX)
        for (bVector3& corner : q)
            corner.z = EFFECT_GROUND_HEIGHT;
    // One corner is pinned to the start position while the other three move with the centre, so
    // the quad stretches as vPos grows.
    if (mode == PIVOTELOCKED_SFX)
        q[1] = p.sPos;

    // The tile indices pick one cell of the texture: index 2 with a step of 0.25 covers 0.5 to
    // 0.75.
    const float x = static_cast<float>(p.tIndexX), y = static_cast<float>(p.tIndexY);
    bVector2 uv0(x * uStep, y * vStep), uv1((x + 1.0f) * uStep, y * vStep);
    bVector2 uv2((x + 1.0f) * uStep, (y + 1.0f) * vStep), uv3(x * uStep, (y + 1.0f) * vStep);
    pPostR->addRectangle(&q[0], &q[1], &q[2], &q[3], &uv0, &uv1, &uv2, &uv3, colour, 1);
}

} // namespace

// Works on the links themselves, so the head pointer needs no special case, and lists of none or
// one fall straight through. After a swap the same particle is compared with its next neighbour,
// so the nearest one sinks to the end in a single pass: depths 1, 5, 3 become 5, 1, 3 and then 5,
// 3, 1. Equal depths are not swapped, which keeps their order steady from frame to frame.
void Sort(tEffectsParticle* effect)
{
    PlatParticle** link = &effect->pActive;
    while (*link != nullptr && (*link)->pNext != nullptr) {
        PlatParticle* first = *link;
        PlatParticle* second = first->pNext;
        if (ViewZ(first->vPos) < ViewZ(second->vPos)) {
            first->pNext = second->pNext;
            second->pNext = first;
            *link = second;
        }
        link = &(*link)->pNext;
    }
}

void tEffectsPlatRenderParts(tEffectsParticle* effect)
{
    DadiTexture* texture = effect->pParticleTexture;
    if (texture == nullptr || pPostR == nullptr)
        return;
    const float fade = GlowFade(texture);
    const SFX_RENDER_MODE mode = effect->attribs->rMode;
    pPostR->setTextureAndAlpha(texture, effect->attribs->overLay);
    pPostR->setTest(EFFECT_PARTICLE_TEST);

    bVector3 right(1.0f, 0.0f, 0.0f), up(0.0f, 1.0f, 0.0f);
    if (!LiesOnIce(mode)) {
        right = CameraRight();
        up = CameraUp();
    }
    Sort(effect);

    for (const PlatParticle* p = effect->pActive; p != nullptr; p = p->pNext) {
        // The fade is applied after the wrap to 8 bits and scales the colour but not the alpha:
        // 1.0 at a fade of 0.5 gives 128 * 0.5 = 64.
        const unsigned int r = static_cast<unsigned int>(static_cast<float>(Channel(p->cDiffuse.x)) * fade);
        const unsigned int g = static_cast<unsigned int>(static_cast<float>(Channel(p->cDiffuse.y)) * fade);
        const unsigned int b = static_cast<unsigned int>(static_cast<float>(Channel(p->cDiffuse.z)) * fade);
        const unsigned int colour = ColourWord(r, g, b, Channel(p->cDiffuse.w));
        AddParticle(*p, mode, right, up, colour, effect->uStep, effect->vStep);
    }
}

void tEffectsPlatRenderBolt(tEffectsBolt* bolt)
{
    DadiTexture* texture = bolt->pParticleTexture;
    if (texture == nullptr || pPostR == nullptr)
        return;
    const sfx_Bolt& fx = *bolt->attribs;
    pPostR->setTextureAndAlpha(texture, fx.overLay);
    pPostR->setTest(EFFECT_BOLT_TEST);
    const bVector3 side = LiesOnIce(fx.rMode) ? bVector3(0.0f, 1.0f, 0.0f) : CameraRight();
    const unsigned int colour =
        ColourWord(Channel(fx.TopDiffuse.x), Channel(fx.TopDiffuse.y), Channel(fx.TopDiffuse.z), Channel(fx.TopDiffuse.w));

    const tEffectsBoltLink* link = bolt->firstLink;
    if (link == nullptr || bolt->numLinks < 2)
        return;
    // The links travel along the bolt, so the first one drawn may be part
    // way down it, already wider and more spread.
    const float k = link->linearPos * static_cast<float>(bolt->numLinks - 1);
    // `w` is half the ribbon's width, since the edge is laid off to both sides of the centre; this
    // is why dWidth is halved too.
    float w = 0.5f * fx.TopWidth + 0.5f * fx.dWidth * k;
    float s = fx.TopSpread + fx.dSpread * k;
    bVector3 c = Add(link->pos, Scaled(side, link->jiggle * s));
    bVector3 e = Scaled(side, w);
    const float u = bolt->uStep, v = bolt->vStep;
    // n links make at most n - 1 quads, and the check on `next` ends the ribbon early if the list
    // is shorter than numLinks.
    for (int n = 0; n < bolt->numLinks - 1 && link->next != nullptr; ++n) {
        const tEffectsBoltLink* next = link->next;
        w += 0.5f * fx.dWidth;
        s += fx.dSpread;
        const bVector3 c2 = Add(next->pos, Scaled(side, next->jiggle * s));
        const bVector3 e2 = Scaled(side, w);
        bVector3 p[4] = {Sub(c, e), Add(c, e), Add(c2, e2), Sub(c2, e2)};
        if (fx.rMode == GROUNDER_SFX)
            for (bVector3& corner : p)
                corner.z = EFFECT_GROUND_HEIGHT;
        const float x = static_cast<float>(link->tIndexX), y = static_cast<float>(link->tIndexY);
        bVector2 uv0((x + 1.0f) * u, y * v), uv1((x + 1.0f) * u, (y + 1.0f) * v);
        bVector2 uv2(x * u, (y + 1.0f) * v), uv3(x * u, y * v);
        pPostR->addRectangle(&p[0], &p[1], &p[2], &p[3], &uv0, &uv1, &uv2, &uv3, colour, 1);
        // Reusing the far edge as the next near edge keeps neighbouring quads joined without gaps.
        c = c2;
        e = e2;
        link = next;
    }
}
