/*
 * Emits, ages and retires the particles of one sfx_Effect record. The constructor allocates the
 * whole pool as a single block and threads it into the free list; from then on particles move only
 * between pFree and pActive. Update advances the emitter's clock, lets Emitter refresh the target
 * positions and take particles from pFree through AddPart, then hands the live list to
 * ParticleUpdateFunc, which returns dead ones to pFree. A record may also carry a glow light,
 * which Update moves along and the destructor removes. Random values come from the shared
 * bDefaultSeed, so adding, dropping or reordering draws changes later ones.
 */
#include "Global/src/effects/EffectsParticle.h"

#include <cmath>
#include <cstring>

#include "Global/src/arenascript/ScriptObject.h"
#include "Global/src/db/DBManager.h"
#include "Global/src/effects/EffectDirector.h"
#include "Global/src/lights/IndepLights.h"
#include "bWare/inc/bMath.h"
#include "bWare/inc/bMemory.h"
#include "psx2/src/render/EffectsPlatRender.h"
#include "psx2/src/texture/tTextureManager.h"

namespace {

// A full colour channel becomes 0.4, which draws as about 51 of 128, while a full alpha becomes
// 1.0.
constexpr float kColourScale = 0.4f / 255.0f;
constexpr float kAlphaScale = 1.0f / 255.0f;
constexpr float kForever = 99.9f;
// Seconds per particle. EmitFountain divides by the rate and adds it to leave its loop, so it has
// to stay above zero.
constexpr float kMinEmitRate = 0.0001f;
constexpr float kDegreesToRadians = 0.0174532f;
constexpr float kQuarterTurn = 1.5707964f;
constexpr int kMaxKeysPerUpdate = 1024;

// A value in [-x/2, x/2).
float Var(float x)
{
    return x * -0.5f + bRandom(x, &bDefaultSeed);
}

float Cos(float radians)
{
    return bSin(radians + kQuarterTurn);
}

// Unpacks red from the top byte down to alpha in the lowest. 0xFF800040 gives red 0.4, green about
// 0.2, blue 0 and alpha about 0.25.
sfx_Vector4 Diffuse(uint32_t colour)
{
    return {static_cast<float>(colour >> 24) * kColourScale, static_cast<float>((colour >> 16) & 0xFF) * kColourScale,
            static_cast<float>((colour >> 8) & 0xFF) * kColourScale, static_cast<float>(colour & 0xFF) * kAlphaScale};
}

bVector3 Plus(const bVector3& a, const bVector3& b) { return bVector3(a.x + b.x, a.y + b.y, a.z + b.z); }
bVector3 Minus(const bVector3& a, const bVector3& b) { return bVector3(a.x - b.x, a.y - b.y, a.z - b.z); }
bVector3 Times(const bVector3& a, float s) { return bVector3(a.x * s, a.y * s, a.z * s); }
float Length(const bVector3& a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }

// A texture grid of no rows or columns is one cell.
int Cells(uint32_t n) { return n == 0 ? 1 : static_cast<int>(n); }

void AdvanceFrame(PlatParticle* p, const sfx_Effect& fx, float t)
{
    p->tFrame += t;
    if (p->tFrame > fx.animRate) {
        p->tFrame -= fx.animRate;
        if (++p->tIndexX >= Cells(fx.tColumns)) {
            p->tIndexX = 0;
            if (++p->tIndexY >= Cells(fx.tRows))
                p->tIndexY = 0;
        }
    }
}

}  // namespace

tEffectsParticle::tEffectsParticle(sfx_Effect* fx, bVector3* pos, tPlayer* player, cScriptObject* object, float delay)
{
    mPlayMode = FX_PLAYIN_GAME | FX_PLAYIN_REPLAY | FX_PLAYIN_NIS | FX_PLAYIN_FE;
    pParticleTexture = tEffectsGetTexture(fx->texture);
    if (pParticleTexture == nullptr)
        pParticleTexture = tTextureManager::GetTexture("fire");
    bEmit = true;
    mnIndexAndTeamData = PackPlayerAndTeamData(player);
    // The cap bounds the pool and keeps the byte count below within an int.
    const int amount = static_cast<int>(fx->amount > 100000u ? 100000u : fx->amount);
    if (amount > 0) {
        const int bytes = static_cast<int>(sizeof(PlatParticle)) * amount;
        pPool = static_cast<PlatParticle*>(bMalloc(bytes, BMALLOC_LOW_END | BMALLOC_ALIGN_32));
        std::memset(static_cast<void*>(pPool), 0, static_cast<size_t>(bytes));
        // The last particle's pNext stays null from the memset, which ends the free list.
        for (int i = 0; i + 1 < amount; ++i)
            pPool[i].pNext = &pPool[i + 1];
    }
    pFree = pPool;
    pScriptObject = object;
    vCurrentPos[0] = pos != nullptr ? *pos : bVector3(0.0f, 0.0f, 0.0f);
    vCurrentPos[1] = vCurrentPos[0];
    lastPos[0] = lastPos[1] = vCurrentPos[0];
    if (numPositions < 1)
        numPositions = 1;
    fTotalActiveTime = fx->emitterLife;
    // The clock starts below zero by the delay, and Update emits nothing until it reaches zero.
    fCurrentActiveTime = -delay;
    Setup(fx);
    if (fx->replay == PLAY_DEFAULT_EXCEPT_NIS)
        mPlayMode = FX_PLAYIN_GAME | FX_PLAYIN_REPLAY | FX_PLAYIN_FE;
    else if (fx->replay == PLAY_DEFAULT_EXCEPT_REPLAY)
        mPlayMode = FX_PLAYIN_GAME | FX_PLAYIN_NIS | FX_PLAYIN_FE;
    ParticleUpdateFunc = tEffectsPlatUpdateParts;
    // The choice is made once, here; a later change of StaticCamera does not switch the update
    // function. The cheap one never moves the particle away from its starting offset.
    if (fx->amount == 1 && fx->numKeyFrames == 1 && !tEffectDirector::StaticCamera)
        ParticleUpdateFunc = QuickParticleUpdate;
}

// The light belongs to gLights and would outlive the emitter if not removed. Both lists thread
// through the one pool block, so a single free releases live and free particles alike.
tEffectsParticle::~tEffectsParticle()
{
    RemoveGlow();
    if (pPool != nullptr)
        bFree(pPool);
}

// Writes its results into the record itself (blend mode and key-frame colours), so each emitter
// using that record sees them. They are derived from Colour, so running it again gives the same
// values. A record without key frames returns early, and Update then never emits for it.
void tEffectsParticle::Setup(sfx_Effect* fx)
{
    attribs = fx;
    if (fx->numKeyFrames < 1)
        return;
    numPositions = EffectSystem::GetPosition(vCurrentPos, fx->tMode, ExtractPlayerFromIndexData(mnIndexAndTeamData),
                                             pScriptObject);
    float total = 0.0f;
    for (int i = 0; i < fx->numKeyFrames; ++i) {
        sfx_KeyFrame& k = fx->Key[i];
        total += k.Duration;
        if (fx->overLay == BLEND_ALPHA)
            fx->overLay = BLEND_COLOUR;
        k.iDiffuse = Diffuse(k.Colour);
        // dDiffuse is the whole change up to the next key, scaled later by the fraction of the key
        // elapsed. Red going from 0.4 to 0 stores -0.4, and halfway the update shows 0.4 - 0.2 =
        // 0.2. The last key has nothing to blend to and holds its colour.
        if (i + 1 < fx->numKeyFrames) {
            const sfx_Vector4 next = Diffuse(fx->Key[i + 1].Colour);
            k.dDiffuse = {next.x - k.iDiffuse.x, next.y - k.iDiffuse.y, next.z - k.iDiffuse.z, next.w - k.iDiffuse.w};
        } else {
            k.dDiffuse = {0.0f, 0.0f, 0.0f, 0.0f};
        }
    }
    bEmitForever = fx->emitterLife >= kForever;
    // An empty pool emits nothing: the rate then only has to be defined.
    const float span = fx->emitterLife < total ? fx->emitterLife : total;
    // Spreads the pool over the shorter of the emitter's life and one particle's key frames. Life
    // 5, keys totalling 2 seconds and 40 particles give one every 0.05 seconds.
    emitRate = fx->amount > 0 ? span / static_cast<float>(fx->amount) : span;
    // Written as a negated test so that a NaN rate is also replaced.
    if (!(emitRate >= kMinEmitRate))
        emitRate = kMinEmitRate;
    emitStep = 0.0f;
    currentPosIndex = 0;
    emitDistLeft[0] = emitDistLeft[1] = 0.0f;
    uStep = 1.0f / static_cast<float>(Cells(fx->tColumns));
    vStep = 1.0f / static_cast<float>(Cells(fx->tRows));
    glowHandle = -1;
    // An emitter of one particle gets no light here: Update creates it when the particle is alive
    // and ties it to that particle.
    if (fx->Glow != 0 && fx->amount != 1 && fx->GlowRadius > 0.0f)
        AddGlow(vCurrentPos[0]);
}

// Overwrites glowHandle, so both callers reach it with the handle at -1. The colour channels are
// passed on as 0 to 255, without the scaling used for particles.
void tEffectsParticle::AddGlow(const bVector3& at)
{
    IndepLight light;
    light.type = eLIGHT_POINT;
    light.colour = bVector3(static_cast<float>(attribs->Glow >> 24), static_cast<float>((attribs->Glow >> 16) & 0xFF),
                            static_cast<float>((attribs->Glow >> 8) & 0xFF));
    light.position = at;
    light.fallOff = 0.0f;
    light.range = attribs->GlowRadius;
    light.influence = LIGHT_FULLPLAYERS;
    light.flareType = FT_None;
    light.castsShadows = 0;
    light.castsBumps = 0;
    glowHandle = gLights.AddLight(&light);
}

// Resetting the handle makes repeated calls harmless; Update calls this each time a one-particle
// emitter has nothing alive.
void tEffectsParticle::RemoveGlow()
{
    if (glowHandle != -1)
        gLights.RemoveLight(glowHandle);
    glowHandle = -1;
}

int tEffectsParticle::NumLive() const
{
    int n = 0;
    for (const PlatParticle* p = pActive; p != nullptr; p = p->pNext)
        ++n;
    return n;
}

void tEffectsParticle::Render()
{
    tEffectsPlatRenderParts(this);
}

void tEffectsParticle::Update(float dt)
{
    // Once the script object is inactive, emission ends and the live particles vanish instead of
    // living out their keys.
    if (pScriptObject != nullptr && !pScriptObject->IsActive()) {
        ForceFinish();
        // The particles go back to the pool at once.
        while (PlatParticle* p = pActive) {
            pActive = p->pNext;
            p->pNext = pFree;
            pFree = p;
        }
        return;
    }
    fCurrentActiveTime += dt;
    if (fCurrentActiveTime < 0.0f)
        return;
    if (attribs->numKeyFrames < 1)
        return;
    if (fCurrentActiveTime >= fTotalActiveTime && !bEmitForever)
        bEmit = false;
    float step = dt;
    // Here the step is metres travelled by position 0, not seconds. EmitDistFountain refreshes
    // dDelta during Emitter, which is why it is read again afterwards. Key durations then count
    // metres, and particles freeze while the emitter stands still.
    if (attribs->flow == SFX_MOTION_ACTIVATED) {
        Emitter(dDelta[0]);
        step = dDelta[0];
    } else {
        Emitter(dt);
    }
    ParticleUpdateFunc(this, step);

    if (attribs->Glow == 0 || !(attribs->GlowRadius > 0.0f))
        return;
    // With many particles the light follows the emitter. With one it follows the particle,
    // appearing and disappearing with it.
    if (attribs->amount != 1) {
        if (glowHandle != -1)
            gLights.MoveLight(glowHandle, &vCurrentPos[0]);
    } else if (pActive == nullptr) {
        RemoveGlow();
    } else {
        bVector3 at = Plus(pActive->vPos, vCurrentPos[0]);
        if (glowHandle == -1)
            AddGlow(at);
        else
            gLights.MoveLight(glowHandle, &at);
    }
}

void tEffectsParticle::Emitter(float step)
{
    // Returning here also stops the position refresh, so locked particles stay where the emitter
    // last was. Emitters that run forever and the SFX_FOUNTAIN_LOCK_FOREVER flow go on tracking
    // the target.
    if (!bEmit && !bEmitForever && attribs->flow != SFX_FOUNTAIN_LOCK_FOREVER)
        return;
    tPlayer* player = ExtractPlayerFromIndexData(mnIndexAndTeamData);
    auto copy = [this] {
        const int n = numPositions < 1 ? 1 : numPositions;
        for (int i = 0; i < n; ++i)
            lastPos[i] = vCurrentPos[i];
    };
    // Normally lastPos keeps the previous position, so the distance moved can be measured. After a
    // count of -1 it is copied from the new position instead, making the movement zero so that no
    // trail is laid across the gap.
    if (numPositions != -1) {
        copy();
        numPositions = EffectSystem::GetPosition(vCurrentPos, attribs->tMode, player, pScriptObject);
    } else {
        numPositions = EffectSystem::GetPosition(vCurrentPos, attribs->tMode, player, pScriptObject);
        copy();
    }
    if (!bEmit)
        return;
    const int positions = numPositions < 1 ? 1 : numPositions;
    switch (attribs->flow) {
    case SFX_BURST:
        // Empties the whole free list at once, dealing particles to the positions in turn: five
        // particles over two positions, starting at the first, go three and two.
        while (PlatParticle* p = pFree) {
            pFree = p->pNext;
            p->basePosIndex = currentPosIndex;
            p->sPos = vCurrentPos[currentPosIndex];
            AddPart(p);
            if (++currentPosIndex >= positions)
                currentPosIndex = 0;
        }
        bEmit = false;
        break;
    case SFX_FOUNTAIN:
    case SFX_MOTION_ACTIVATED:
        if (attribs->emitDist > 0.0f)
            EmitDistFountain(step);
        else
            EmitFountain(step);
        break;
    default: break;
    }
}

void tEffectsParticle::EmitFountain(float step)
{
    if (attribs->amount == 0)
        return;
    const int positions = numPositions < 1 ? 1 : numPositions;
    const float perPosition = step / static_cast<float>(positions) / emitRate;
    // Converting a float too large for int is undefined, and a tiny emitRate can make the quotient
    // huge.
    const int n = perPosition < 2.0e9f ? static_cast<int>(perPosition) : 2000000000;
    bVector3 d[MAX_POSITIONS];
    for (int i = 0; i < positions; ++i) {
        d[i] = Minus(vCurrentPos[i], lastPos[i]);
        if (n > 0)
            d[i] = Times(d[i], 1.0f + 1.0f / static_cast<float>(n));
    }
    // emitStep is the time until the next particle is due. With emitRate 0.05, a step of 0.12 from
    // zero goes -0.12, -0.07, -0.02, 0.03: three particles, the next due in 0.03 seconds. If the
    // pool runs dry it stays negative, and the overdue particles come out as others are freed.
    emitStep -= step;
    while (emitStep <= 0.0f) {
        PlatParticle* p = pFree;
        if (p == nullptr)
            break;
        pFree = p->pNext;
        p->basePosIndex = currentPosIndex;
        p->sPos = lastPos[currentPosIndex];
        lastPos[currentPosIndex] = Plus(lastPos[currentPosIndex], d[currentPosIndex]);
        AddPart(p);
        if (++currentPosIndex >= positions)
            currentPosIndex = 0;
        emitStep += emitRate;
    }
}

void tEffectsParticle::EmitDistFountain(float step)
{
    const int positions = numPositions < 1 ? 1 : numPositions;
    const float spacing = attribs->emitDist;
    for (int i = 0; i < positions; ++i) {
        // Setup leaves this at zero, so the first call lays a particle at the starting point
        // before any distance is covered.
        if (emitDistLeft[i] == 0.0f) {
            if (PlatParticle* p = pFree) {
                pFree = p->pNext;
                p->basePosIndex = i;
                p->sPos = lastPos[i];
                AddPart(p);
            }
            emitDistLeft[i] = spacing;
        }
        const bVector3 D = Minus(vCurrentPos[i], lastPos[i]);
        float d = Length(D);
        const float d0 = d;
        dDelta[i] = d;
        const bool motion = attribs->flow == SFX_MOTION_ACTIVATED;
        // Seconds per metre, used to turn distance along the path into age. It is zero without
        // movement, avoiding the division, and for motion-activated flow, where age is already in
        // metres.
        const float k = d == 0.0f || motion ? 0.0f : step / d;
        if (d > emitDistLeft[i]) {
            // P is the first point due on the path and S the stride between points. With spacing
            // 1, 0.4 left and 2.5 metres moved, particles land at 0.4, 1.4 and 2.4, and 0.9
            // remains to the next.
            bVector3 P = Plus(lastPos[i], Times(D, emitDistLeft[i] / d));
            const bVector3 S = Times(D, spacing / d);
            // The oldest particle is taken again once the pool is used up, so
            // more than a pool's worth in one update would only lay them anew.
            uint32_t laid = 0;
            while (d > emitDistLeft[i] && laid++ < attribs->amount) {
                PlatParticle* p = ForceFreeParticle();
                if (p == nullptr)
                    break;
                p->basePosIndex = i;
                p->sPos = P;
                AddPart(p);
                // A negative lifetime is taken off the particle's first update step, so those laid
                // later along the path start out younger.
                p->lifetime -= motion ? d0 - d : k * (d0 - d);
                P = Plus(P, S);
                d -= emitDistLeft[i];
                emitDistLeft[i] = spacing;
            }
            if (d > 0.0f)
                emitDistLeft[i] -= d;
            else
                emitDistLeft[i] = -d;
        } else {
            emitDistLeft[i] -= d;
        }
    }
}

// Prefers a free particle and otherwise unlinks the oldest live one, walking the whole list to
// find it. It returns null only when both lists are empty. The result is in neither list, so the
// caller must pass it to AddPart.
PlatParticle* tEffectsParticle::ForceFreeParticle()
{
    if (PlatParticle* p = pFree) {
        pFree = p->pNext;
        return p;
    }
    if (pActive == nullptr)
        return nullptr;
    // The oldest live particle is the last of the list.
    PlatParticle** at = &pActive;
    while ((*at)->pNext != nullptr)
        at = &(*at)->pNext;
    PlatParticle* p = *at;
    *at = nullptr;
    return p;
}

// The caller must already have unlinked p and set basePosIndex and sPos. The record needs at least
// one key frame, which Update checks before emitting.
void tEffectsParticle::AddPart(PlatParticle* p)
{
    const sfx_Effect& fx = *attribs;
    const sfx_KeyFrame& k0 = fx.Key[0];
    p->key = 0;
    p->keyLifeLeft = p->keyLength = k0.Duration;
    p->lifetime = 0.0f;
    p->cDiffuse = bVector4(k0.iDiffuse.x, k0.iDiffuse.y, k0.iDiffuse.z, k0.iDiffuse.w);
    // One draw per statement: the order of the draws is the effect's look.
    p->size = fx.size;
    p->size += Var(fx.sizeVar);
    p->Angle = fx.rotationInt;
    p->iRot = k0.Rotation;
    p->iRot += Var(k0.RotationVar);
    p->iScale = k0.Scale;
    p->iScale += Var(k0.ScaleVar);
    p->iSpeed = k0.Velocity;
    p->iSpeed += Var(k0.VelocityVar);
    // The i values hold at the start of a key and the d values are the change by its end. Rotation
    // from 90 to 30 stores iRot 90 and dRot -60, which gives 60 halfway.
    if (fx.numKeyFrames >= 2) {
        const sfx_KeyFrame& k1 = fx.Key[1];
        p->dRot = k1.Rotation;
        p->dRot += Var(k1.RotationVar);
        p->dRot -= p->iRot;
        p->dScale = k1.Scale;
        p->dScale += Var(k1.ScaleVar);
        p->dScale -= p->iScale;
        p->dSpeed = k1.Velocity;
        p->dSpeed += Var(k1.VelocityVar);
        p->dSpeed -= p->iSpeed;
    } else {
        p->dRot = p->dScale = p->dSpeed = 0.0f;
    }
    const float ax = Var(fx.area);
    const float ay = Var(fx.area);
    p->vPos = tEffectDirector::StaticCamera ? bVector3(ax, 0.0f, ay) : bVector3(ax, ay, 0.0f);
    // A separate draw from iSpeed, so the two can differ by up to VelocityVar; the update uses
    // iSpeed only to work out later speed changes.
    float speed = k0.Velocity;
    speed += Var(k0.VelocityVar);
    const float s = kDegreesToRadians * fx.Spread;
    const float a1 = Var(s);
    const float a2 = Var(s);
    // Under the static camera up is negative y, otherwise positive z; the emission square above
    // lies across that axis. Each angle is drawn within half of Spread either way, so a Spread of
    // 60 tilts by up to 30 degrees.
    if (tEffectDirector::StaticCamera)
        p->vDir = bVector3(-bSin(a1) * Cos(a2), -Cos(a1) * Cos(a2), bSin(a2));
    else
        p->vDir = bVector3(-bSin(a1) * Cos(a2), bSin(a2), Cos(a1) * Cos(a2));
    p->vVel = Times(p->vDir, speed);
    p->tIndexX = bRandom(Cells(fx.tColumns), &bDefaultSeed);
    p->tIndexY = bRandom(Cells(fx.tRows), &bDefaultSeed);
    p->tFrame = 0.0f;
    // Adding at the head keeps the list newest first, which ForceFreeParticle relies on to find
    // the oldest at the tail.
    p->pNext = pActive;
    pActive = p;
}

void tEffectsPlatUpdateParts(tEffectsParticle* fx, float dt)
{
    if (dt == 0.0f)
        return;
    const sfx_Effect& a = *fx->attribs;
    const bool still = tEffectDirector::StaticCamera;
    PlatParticle* previous = nullptr;
    PlatParticle* p = fx->pActive;
    while (p != nullptr) {
        PlatParticle* next = p->pNext;
        float age = p->lifetime;
        float t = dt;
        // A particle laid partway through the step only lives the rest of it: lifetime -0.016 and
        // dt 0.05 leave 0.034.
        if (age < 0.0f) {
            t = dt + age;
            age = 0.0f;
            p->lifetime = 0.0f;
        }
        p->lifetime += t;
        // Keys of no length that loop would never let the walk end.
        int keysWalked = 0;
        // Spends the step across as many keys as it covers: with 0.02 left in the key and t 0.05,
        // the remaining 0.03 goes to the next one. Running past the last key without looping
        // leaves key equal to numKeyFrames, and the test after the loop retires the particle.
        while (p->keyLifeLeft < t && keysWalked++ < kMaxKeysPerUpdate) {
            t -= p->keyLifeLeft;
            if (++p->key >= a.numKeyFrames) {
                if (a.KeyAction != sfx_LOOP) {
                    t = 0.0f;
                    break;
                }
                p->key = 0;
            }
            const sfx_KeyFrame& k = a.Key[p->key];
            p->keyLifeLeft = p->keyLength = k.Duration;
            // Adding the full change lands on the value the old key was heading for, random part
            // included, so nothing jumps between keys. A looping particle likewise carries its
            // values on rather than restarting from key 0.
            p->iRot += p->dRot;
            p->iScale += p->dScale;
            p->iSpeed += p->dSpeed;
            if (p->key + 1 < a.numKeyFrames) {
                const sfx_KeyFrame& kn = a.Key[p->key + 1];
                p->dRot = kn.Rotation + bRandom(kn.RotationVar, &bDefaultSeed) - p->iRot;
                p->dScale = kn.Scale + bRandom(kn.ScaleVar, &bDefaultSeed) - p->iScale;
                p->dSpeed = kn.Velocity + bRandom(kn.VelocityVar, &bDefaultSeed) - p->iSpeed;
            } else {
                p->dRot = p->dScale = p->dSpeed = 0.0f;
            }
        }
        // A particle dies by running out of keys or by shrinking to size zero or less.
        if (p->key < a.numKeyFrames && p->size > 0.0f) {
            const sfx_KeyFrame& k = a.Key[p->key];
            p->keyLifeLeft -= t;
            // The first case also covers a key of zero length, where the division would be by
            // zero.
            const float f = p->keyLifeLeft <= 0.0f ? 1.0f : 1.0f - p->keyLifeLeft / p->keyLength;
            AdvanceFrame(p, a, t);
            p->cDiffuse = bVector4(k.iDiffuse.x + f * k.dDiffuse.x, k.iDiffuse.y + f * k.dDiffuse.y,
                                   k.iDiffuse.z + f * k.dDiffuse.z, k.iDiffuse.w + f * k.dDiffuse.w);
            // Gravity is applied as the difference between the total drops at the old and new
            // ages, not through vVel, so it does not depend on the step size. With Gravity 10,
            // ageing from 0.1 to 0.2 takes back 0.05 and adds 0.2, a net fall of 0.15.
            const float oldDrop = 0.5f * a.Gravity * age * age;
            if (still)
                p->vPos.y -= oldDrop;
            else
                p->vPos.z += oldDrop;
            if (a.lock)
                p->sPos = fx->vCurrentPos[p->basePosIndex];
            p->vPos = Plus(p->vPos, Times(p->vVel, t));
            p->vVel = Plus(p->vVel, Times(p->vDir, p->dSpeed * f * t));
            const float newDrop = 0.5f * a.Gravity * p->lifetime * p->lifetime;
            if (still)
                p->vPos.y += newDrop;
            else
                p->vPos.z -= newDrop;
            p->Angle += (p->iRot + p->dRot * f) * t;
            p->size += (p->iScale + p->dScale * f) * t;
            previous = p;
        } else {
            // previous stays put when a particle is removed, since it still precedes the next one.
            // next was read at the top because pNext is now reused for the free list.
            if (previous != nullptr)
                previous->pNext = next;
            else
                fx->pActive = next;
            p->pNext = fx->pFree;
            fx->pFree = p;
        }
        p = next;
    }
}

// Handles just the head of the live list, as the pool holds one particle. It follows the emitter
// whether or not lock is set, keeps its offset and colour, and retires when its key runs out
// without consulting KeyAction.
void QuickParticleUpdate(tEffectsParticle* fx, float dt)
{
    PlatParticle* p = fx->pActive;
    if (dt == 0.0f || p == nullptr)
        return;
    p->lifetime += dt;
    if (p->keyLifeLeft > dt && p->size > 0.0f) {
        p->keyLifeLeft -= dt;
        const float g = 1.0f - p->keyLifeLeft / p->keyLength;
        p->sPos = fx->vCurrentPos[p->basePosIndex];
        AdvanceFrame(p, *fx->attribs, dt);
        p->Angle += (p->iRot + p->dRot * g) * dt;
        p->size += (p->iScale + p->dScale * g) * dt;
        return;
    }
    fx->pActive = p->pNext;
    p->pNext = fx->pFree;
    fx->pFree = p;
}

// Waits for live particles to die out after the time is up, so an effect is not cut off while
// still visible.
bool tEffectsParticle::isFinished()
{
    return fCurrentActiveTime > fTotalActiveTime && pActive == nullptr && !bEmitForever;
}

// Stops emission but leaves live particles to finish; with the total time at zero, isFinished
// turns true once they are gone and the clock is past zero. The result is true only for
// one-particle emitters, and the null test covers an effect built without a record.
bool tEffectsParticle::ForceFinish()
{
    bEmitForever = bEmit = false;
    fTotalActiveTime = 0.0f;
    return attribs != nullptr && attribs->amount == 1;
}

void tEffectsParticle::SetPos(bVector3* pos)
{
    // numPositions can be -1 after a position lookup, so it is clamped to the array's range.
    // Emitter passes the same array to GetPosition on its next run.
    const int n = numPositions < 1 ? 1 : (numPositions > MAX_POSITIONS ? MAX_POSITIONS : numPositions);
    for (int i = 0; i < n; ++i)
        vCurrentPos[i] = pos != nullptr ? *pos : bVector3(0.0f, 0.0f, 0.0f);
}

void tEffectsParticle::NextSequence()
{
    ++itemInGroup;
    if (partOfGroup == nullptr)
        return;
    // With three entries, index 2 advances to 3 and wraps to 0 for SEQUENTIAL_LOOP; other actions
    // start nothing more.
    if (itemInGroup >= partOfGroup->numEffects) {
        if (partOfGroup->effectsAction != SEQUENTIAL_LOOP)
            return;
        itemInGroup = 0;
    }
    const EffectScript& entry = partOfGroup->effectList[itemInGroup];
    if (entry.effect == nullptr)
        return;
    auto* fx = NewEffect<tEffectsParticle>(BMALLOC_LOW_END, entry.effect, &vCurrentPos[0],
                                           ExtractPlayerFromIndexData(mnIndexAndTeamData), pScriptObject,
                                           entry.delay);
    gEffectsSystem.Insert(fx, link.Group);
    // The new emitter inherits the group and index, so its own NextSequence carries on from there.
    fx->partOfGroup = partOfGroup;
    fx->itemInGroup = itemInGroup;
}
