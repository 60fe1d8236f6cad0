/*
 * Animates a bolt drawn as a chain of points between two targets. The constructor takes look and
 * targets from the sfx_Bolt record, and Init spreads the points evenly and gives each a random
 * jiggle and texture cell. Update looks the targets up again, so the bolt follows moving ends,
 * then scrolls, shakes and animates the points; Render hands the result to the platform renderer.
 * The points form a ring in one block owned by the effect, with firstLink marking where the chain
 * starts.
 */
#include "Global/src/effects/EffectsBolt.h"

#include <cmath>

#include "Global/src/db/DBManager.h"
#include "bWare/inc/bMath.h"
#include "bWare/inc/bMemory.h"
#include "psx2/src/render/EffectsPlatRender.h"
#include "psx2/src/texture/tTextureManager.h"

namespace {

// A Life of exactly this value means the bolt never expires by itself.
constexpr float kForever = 100.0f;
// Keeps divisions by the length finite when both ends coincide.
constexpr float kMinLength = 0.0001f;
// A bolt longer than this is a record gone wrong, not a look.
constexpr uint32_t kMaxLinks = 1024;

// A record with no rows or columns counts as a single cell, which keeps 1 / Cells finite.
int Cells(uint32_t n) { return n == 0 ? 1 : static_cast<int>(n); }

// Splits a packed colour from the top byte down: 0xFF000080 with scale 1/255 gives (1, 0, 0,
// 0.502).
sfx_Vector4 Diffuse(uint32_t colour, float scale)
{
    return {static_cast<float>(colour >> 24) * scale, static_cast<float>((colour >> 16) & 0xFF) * scale,
            static_cast<float>((colour >> 8) & 0xFF) * scale, static_cast<float>(colour & 0xFF) * scale};
}

// The first position of a target; the origin when it has none.
bVector3 End(SFX_TARGET target, tPlayer* player, cScriptObject* object)
{
    // Two entries because paired targets such as SFX_FEET write both; the zeros are what remains
    // when the lookup fails.
    bVector3 at[2] = {bVector3(0.0f, 0.0f, 0.0f), bVector3(0.0f, 0.0f, 0.0f)};
    EffectSystem::GetPosition(at, target, player, object);
    return at[0];
}

}  // namespace

// The derived colours and steps are written back into the shared record, so the record must be
// writable and outlive the bolt.
tEffectsBolt::tEffectsBolt(sfx_Bolt* bolt, bVector3*, bVector3*, tPlayer* player, cScriptObject* object)
{
    // Every mode except pause, so pausing moves the bolt to the paused list, where it freezes.
    mPlayMode = FX_PLAYIN_GAME | FX_PLAYIN_REPLAY | FX_PLAYIN_NIS | FX_PLAYIN_FE;
    attribs = bolt;
    pParticleTexture = tEffectsGetTexture(bolt->texture);
    if (pParticleTexture == nullptr)
        pParticleTexture = tTextureManager::GetTexture("fire");
    fTotalActiveTime = bolt->Life;
    fCurrentActiveTime = 0.0f;
    // No links still draws one: the bolt is then a single point.
    const uint32_t links = bolt->Links < kMaxLinks ? bolt->Links : kMaxLinks;
    // A chain of 10 links has 11 points.
    numLinks = static_cast<int>(links) + 1;
    boltLinks = static_cast<tEffectsBoltLink*>(
        bMalloc(static_cast<int>(sizeof(tEffectsBoltLink)) * numLinks, BMALLOC_LOW_END | BMALLOC_ALIGN_32));

    // For other blend modes a full colour byte of 255 becomes 0.4 instead of 1.
    const float scale = bolt->overLay == BLEND_ALPHA || bolt->overLay == BLEND_COLOUR ? 1.0f / 255.0f
                                                                                        : 0.4f * (1.0f / 255.0f);
    bolt->TopDiffuse = Diffuse(bolt->TopColour, scale);
    bolt->BotDiffuse = Diffuse(bolt->BotColour, scale);
    const float n = static_cast<float>(numLinks);
    bolt->dDiffuse = {(bolt->BotDiffuse.x - bolt->TopDiffuse.x) / n, (bolt->BotDiffuse.y - bolt->TopDiffuse.y) / n,
                      (bolt->BotDiffuse.z - bolt->TopDiffuse.z) / n, (bolt->BotDiffuse.w - bolt->TopDiffuse.w) / n};
    bolt->dWidth = (bolt->BotWidth - bolt->TopWidth) / n;
    bolt->dSpread = (bolt->BotSpread - bolt->TopSpread) / n;

    mnIndexAndTeamData = PackPlayerAndTeamData(player);
    pScriptObject = object;
    bVector3 start = End(bolt->From, player, object);
    bVector3 end = End(bolt->To, player, object);
    // Comes last because Init needs the record, the point count and the allocated block.
    Init(&start, &end);
}

tEffectsBolt::~tEffectsBolt()
{
    if (boltLinks != nullptr)
        bFree(boltLinks);
}

void tEffectsBolt::Span()
{
    travel = bVector3(endPos.x - startPos.x, endPos.y - startPos.y, endPos.z - startPos.z);
    length = std::sqrt(travel.x * travel.x + travel.y * travel.y + travel.z * travel.z);
    // Written as a negated test so that a NaN length, which fails every comparison, is replaced as
    // well.
    if (!(length >= kMinLength))
        length = kMinLength;
    direction = bVector3(travel.x / length, travel.y / length, travel.z / length);
}

void tEffectsBolt::Init(bVector3* start, bVector3* end)
{
    startPos = *start;
    endPos = *end;
    uStep = 1.0f / static_cast<float>(Cells(attribs->tColumns));
    vStep = 1.0f / static_cast<float>(Cells(attribs->tRows));
    // The share of the bolt between neighbours: 5 points give 0.25, so point 2 starts at 0.5, the
    // middle. A single point has no gap and would divide by zero.
    segmentPercent = numLinks > 1 ? 1.0f / static_cast<float>(numLinks - 1) : 1.0f;
    Span();
    for (int i = 0; i < numLinks; ++i) {
        tEffectsBoltLink& l = boltLinks[i];
        // One draw per statement: the order of the draws is the bolt's look.
        l.jiggleDir = bRandom(1.0f, &bDefaultSeed) > 0.5f ? 1.0f : -1.0f;
        l.jiggle = -1.0f;
        l.jiggle += bRandom(2.0f, &bDefaultSeed);
        const float share = static_cast<float>(i) * segmentPercent;
        l.pos = bVector3(startPos.x + travel.x * share, startPos.y + travel.y * share, startPos.z + travel.z * share);
        l.linearPos = share;
        l.tIndexX = bRandom(Cells(attribs->tColumns), &bDefaultSeed);
        l.tIndexY = bRandom(Cells(attribs->tRows), &bDefaultSeed);
        l.tFrame = bRandom(attribs->animRate, &bDefaultSeed);
        // The last point leads back to the first, so scrolling can move the chain's start without
        // moving any data.
        l.next = &boltLinks[i + 1 < numLinks ? i + 1 : 0];
    }
    firstLink = &boltLinks[0];
}

void tEffectsBolt::Render()
{
    tEffectsPlatRenderBolt(this);
}

void tEffectsBolt::Update(float dt)
{
    fCurrentActiveTime += dt;
    // At exactly the end time the bolt stops moving but is not yet finished, as isFinished asks
    // for more than the total.
    if (fCurrentActiveTime >= fTotalActiveTime && fTotalActiveTime != kForever)
        return;
    tPlayer* player = ExtractPlayerFromIndexData(mnIndexAndTeamData);
    startPos = End(attribs->From, player, pScriptObject);
    endPos = End(attribs->To, player, pScriptObject);
    Span();
    // Scroll is a distance per time unit, turned into a share of the bolt: 2 * 0.5 / 4 = 0.25.
    // Very short bolts give huge shares, so whole turns are dropped and 2.3 becomes 0.3.
    float s = attribs->Scroll * dt / length;
    if (s > 1.0f || s < -1.0f)
        s -= std::trunc(s);
    tEffectsBoltLink* l = firstLink;
    for (int i = 0; i < numLinks; ++i) {
        tEffectsBoltLink* next = l->next;
        if (attribs->Scroll != 0.0f) {
            l->linearPos += s;
            if (l->linearPos < 0.0f) {
                l->linearPos = 1.0f - l->linearPos;
                firstLink = l->next;
            }
            // The ring is one gap longer than the bolt, as N points have N - 1 gaps. With 5 points
            // it measures 1.25: a point reaching 1.3 returns at 0.05 and becomes the first.
            if (l->linearPos > 1.0f + segmentPercent) {
                l->linearPos -= 1.0f + segmentPercent;
                firstLink = l;
            }
        }
        // The bolt follows its ends even while its links stand still.
        l->pos = bVector3(startPos.x + travel.x * l->linearPos, startPos.y + travel.y * l->linearPos,
                              startPos.z + travel.z * l->linearPos);
        l->jiggle += l->jiggleDir * dt * attribs->Shake;
        // The product exceeds 1 only when the point has passed the limit it is heading for; it is
        // set on the limit and turned round, keeping jiggle within -1 to 1.
        if (l->jiggle * l->jiggleDir > 1.0f) {
            l->jiggle = l->jiggleDir;
            l->jiggleDir = -l->jiggleDir;
        }
        l->tFrame += dt;
        // Advances at most one cell per update, along the columns and then the rows: in a 4 by 2
        // sheet (3, 0) leads to (0, 1), and (3, 1) back to (0, 0).
        if (l->tFrame > attribs->animRate) {
            l->tFrame -= attribs->animRate;
            if (++l->tIndexX >= Cells(attribs->tColumns)) {
                l->tIndexX = 0;
                if (++l->tIndexY >= Cells(attribs->tRows))
                    l->tIndexY = 0;
            }
        }
        l = next;
    }
}

bool tEffectsBolt::isFinished()
{
    if (fTotalActiveTime == kForever)
        return false;
    return fCurrentActiveTime > fTotalActiveTime;
}
