/*
 * Decides for each skate of a biped whether its blade scrapes the ice, and keeps the puffs it
 * throws in a ring that drops the oldest. MakeSpray takes the blade through the foot and body
 * matrices, smooths its velocity, turns that into the foot's frame and calls AddSpray while the
 * skate sprays. The update task ages the ring; the render task hands its live part to the
 * PlatSpray functions, whose bodies are empty. Tasks and bipeds reach the manager through
 * pSprayManager, and ageing and velocity share the time step from InGameFrameTime.
 */
#include "Global/src/gRender/SprayManager.h"

#include <cmath>

#include "Global/src/ai/FightManager.h"
#include "Global/src/ai/Game.h"
#include "Global/src/db/DBManager.h"
#include "Global/src/gRender/DrawableBiped.h"
#include "Global/src/taskman/TaskMan.h"
#include "bWare/inc/bMath.h"
#include "psx2/dadi/inc/DadiTreeES.h"
#include "psx2/src/stadium/Ice.h"

tSprayManager* pSprayManager = nullptr;

float fSprayHeightLimit = 0.05f;
float fSprayHistCoef = 0.75f;
float fSprayDuration = 1.0f;
float fSprayLift = 0.7f;
float fSpraySkateInfluence = 1.0f;
float fSprayVelocityInfluence = 1.0f;
// Each on limit must stay above its off limit: the gap keeps a skate whose speed hovers near one
// value from switching its spray on and off every update.
float fSprayOnNisLimit = 1.0f;
float fSprayOffNisLimit = 0.5f;
float fSprayOnVelocityLimit = 4.0f;
float fSprayOffVelocityLimit = 0.8f;
float fSpraySpread = 1.0f;
float fSprayMinVel = 2.0f;
float fSprayMaxVel = 10.0f;
float fSprayTeleportVel = 100.0f;
int bDrawSpray = 1;

const bVector3 vBladeTip(0.265f, 0.22f, 0.0f);
const bVector3 vBladeEnd(0.265f, -0.028f, 0.0f);
const bVector3 vTipVelocity(-0.2f, 0.2f, -1.0f);
const bVector3 vEndVelocity(-0.2f, -0.2f, -1.0f);

bVector4 vDefaultSprayColourInit(240.0f, 240.0f, 240.0f, 128.0f);
bVector4 vSprayColourInit(240.0f, 240.0f, 240.0f, 128.0f);
bVector4 vSprayColourDelta(0.0f, 0.0f, 0.0f, -64.0f);
bVector4 vSprayNisInit(160.0f, 160.0f, 160.0f, 100.0f);
bVector4 vSprayNisDelta(0.0f, 0.0f, 0.0f, -100.0f);

namespace {

// The order fixes the skate index s used throughout MakeSpray: 0 is the left foot, 1 the right.
const eBipedJointIndex aSkateJoints[2] = {eBJI_L_Foot, eBJI_R_Foot};

float Dot(const bVector3& a, const bVector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
bVector3 Scaled(const bVector3& v, float s) { return bVector3(v.x * s, v.y * s, v.z * s); }

// p x m, the point carried by the translation row.
bVector3 PointThrough(const bVector3& p, const bMatrix4x4& m)
{
    return bVector3(p.x * m.m11 + p.y * m.m21 + p.z * m.m31 + m.m41, p.x * m.m12 + p.y * m.m22 + p.z * m.m32 + m.m42,
                    p.x * m.m13 + p.y * m.m23 + p.z * m.m33 + m.m43);
}

// A velocity is a direction: the translation row does not apply.
bVector3 DirectionThrough(const bVector3& v, const bMatrix4x4& m)
{
    return bVector3(v.x * m.m11 + v.y * m.m21 + v.z * m.m31, v.x * m.m12 + v.y * m.m22 + v.z * m.m32,
                    v.x * m.m13 + v.y * m.m23 + v.z * m.m33);
}

// The world direction d in the frame m: l such that l x m = d. The body's
// scale is in the foot's rows, so the rotation is inverted in full rather
// than transposed.
bVector3 DirectionInto(const bVector3& d, const bMatrix4x4& m)
{
    const float a = m.m11, b = m.m12, c = m.m13;
    const float e = m.m21, f = m.m22, g = m.m23;
    const float h = m.m31, i = m.m32, j = m.m33;
    const float c0 = f * j - g * i, c1 = g * h - e * j, c2 = e * i - f * h;
    const float det = a * c0 + b * c1 + c * c2;
    // A flattened matrix has no inverse; the zero vector gives a speed of 0, which never starts a
    // spray.
    if (det == 0.0f)
        return bVector3(0.0f, 0.0f, 0.0f);
    const float r = 1.0f / det;
    // Row vectors: l = d x m^-1, so l's component k is d dotted with row k
    // of the cofactors, over the determinant.
    return bVector3((d.x * c0 + d.y * c1 + d.z * c2) * r,
                    (d.x * (c * i - b * j) + d.y * (a * j - c * h) + d.z * (b * h - a * i)) * r,
                    (d.x * (b * g - c * f) + d.y * (c * e - a * g) + d.z * (a * f - b * e)) * r);
}

// Gives 0 without a task manager, so Age then adds nothing and MakeSpray falls back to a fixed
// rate.
float InGameFrameTime()
{
    return pTaskManager != nullptr ? pTaskManager->GetStateElapsedTime(nTS_INGAME) : 0.0f;
}

} // namespace

void PlatSprayInit() {}
void PlatSprayStart() {}
void PlatDrawSpray(sSprayFrame*, int) {}
void PlatSprayEnd() {}

// The task manager must exist before this runs, since its pointer is used unchecked. The tasks are
// static functions without an instance, so pSprayManager is set before they are created.
tSprayManager::tSprayManager()
{
    pSprayManager = this;
    m_pFrames = new sSprayFrame[SPRAY_FRAMES]();
    m_pUpdateTask = pTaskManager->CreateTask(Update, "Update Skate Spray", 24, nTS_INGAME);
    m_pRenderTask = pTaskManager->CreateTask(Render, "Render Skate Spray", 41, nTS_INGAME);
    vSprayColourInit = bVector4(240.0f, 240.0f, 240.0f, 128.0f);
    PlatSprayInit();
}

tSprayManager::~tSprayManager()
{
    if (pTaskManager != nullptr) {
        pTaskManager->DeleteTask(m_pUpdateTask);
        pTaskManager->DeleteTask(m_pRenderTask);
    }
    delete[] m_pFrames;
    // Another manager may have taken over the global since; only this one's own registration is
    // cleared.
    if (pSprayManager == this)
        pSprayManager = nullptr;
}

void tSprayManager::AddSpray(bVector3& vTip, bVector3& vEnd, bVector3& vVel, bMatrix4x4& l2w, float fSprayMag)
{
    sSprayFrame& f = m_pFrames[m_nHead];
    m_nHead = (m_nHead + 1) % SPRAY_FRAMES;
    // Equal indices mean an empty ring, so a full one gives up its oldest puff instead of letting
    // the head meet the tail. At most 99 of the 100 frames are therefore live.
    if (m_nHead == m_nTail)
        m_nTail = (m_nTail + 1) % SPRAY_FRAMES;

    f.nSeed = static_cast<unsigned int>(bRandom(0x7FFFFFFF, &bDefaultSeed));
    f.fTime = 0.0f;
    f.fSpread = fSpraySpread;
    f.pad = 0.0f;
    f.vBladeTip = vTip;
    f.vBladeEnd = vEnd;

    // The sign of the speed picks the side. With fSprayMag -5, k is 5 and s is -1, so the tip's z
    // part is -1 * -1 * 5 = 5 on top of the skate's own z velocity; MakeSpray gives a negative
    // speed for motion towards positive z, so the puff leaves along the slide.
    const float k = fSprayVelocityInfluence * std::fabs(fSprayMag);
    const float s = fSprayMag < 0.0f ? -1.0f : 1.0f;
    // Thrown out from the blade's side, harder the faster the scrape, and
    // kept low: a stop sprays across the ice rather than up into the air.
    f.vTipVelocity = DirectionThrough(bVector3(vTipVelocity.x * k, vTipVelocity.y * k,
                                               vVel.z * fSpraySkateInfluence + s * vTipVelocity.z * k),
                                      l2w);
    // Scaled after the turn into the world, where z is height; before it, the foot's tilt would
    // decide which part shrank.
    f.vTipVelocity.z *= fSprayLift;
    f.vEndVelocity = DirectionThrough(bVector3(vEndVelocity.x * k, vEndVelocity.y * k, s * vEndVelocity.z * k), l2w);
    f.vEndVelocity.z *= fSprayLift;
}

void tSprayManager::Age(float dt)
{
    // Every puff ages by the same dt and new ones enter at the head with age 0, so the expired
    // ones sit together at the tail. Moving the tail past the last of them drops them all, and an
    // empty ring skips the loop.
    int expiredUpTo = -1;
    for (int n = m_nTail; n != m_nHead; n = (n + 1) % SPRAY_FRAMES) {
        m_pFrames[n].fTime += dt;
        if (m_pFrames[n].fTime > fSprayDuration)
            expiredUpTo = n;
    }
    if (expiredUpTo >= 0)
        m_nTail = (expiredUpTo + 1) % SPRAY_FRAMES;
}

int tSprayManager::NumLive() const
{
    // Adding SPRAY_FRAMES keeps the difference from going negative after a wrap: head 3 and tail
    // 98 give (3 - 98 + 100) % 100 = 5.
    return (m_nHead - m_nTail + SPRAY_FRAMES) % SPRAY_FRAMES;
}

const sSprayFrame& tSprayManager::Live(int n) const
{
    return m_pFrames[(m_nTail + n) % SPRAY_FRAMES];
}

void tSprayManager::Draw()
{
    PlatSprayStart();
    // A wrapped ring goes out oldest first in two runs: with tail 98 and head 3, frames 98 to 99
    // and then 0 to 2. With the head at 0 the second run has a count of 0.
    if (m_nHead < m_nTail) {
        PlatDrawSpray(&m_pFrames[m_nTail], SPRAY_FRAMES - m_nTail);
        PlatDrawSpray(&m_pFrames[0], m_nHead);
    } else {
        PlatDrawSpray(&m_pFrames[m_nTail], m_nHead - m_nTail);
    }
    PlatSprayEnd();
}

void tSprayManager::Update(tTask*, float, float)
{
    if (pSprayManager != nullptr)
        pSprayManager->Age(InGameFrameTime());
}

// These tests only hold back drawing; Update goes on ageing the puffs meanwhile.
void tSprayManager::Render(tTask*, float, float)
{
    tSprayManager* m = pSprayManager;
    if (m == nullptr || !ArenaHasIce() || !bDrawSpray || m->NumLive() == 0)
        return;
    if (tGame::ePlaySubState == PSS_FIGHT || (pFightManager != nullptr && pFightManager->IsFightInProgress()))
        return;
    m->Draw();
}

void tDrawableBiped::MakeSpray()
{
    if (bIsBenchGuy)
        return;
    const float dt = InGameFrameTime();
    // A zero time step would divide by zero, so 60 updates a second is assumed.
    const float r = dt != 0.0f ? 1.0f / dt : 60.0f;

    bMatrix4x4 foot[2];
    for (int s = 0; s < 2; ++s) {
        // The pose of this update is not yet turned into the world joints:
        // the foot goes through the body's own world matrix.
        bMultMatrices(&foot[s], &PhysicsMatrixBuffers[nJointBufferIndexT1][aSkateJoints[s]], WorldMatrix);
        vLastPosition[s][1] = vLastPosition[s][0];
        vLastPosition[s][0] = PointThrough(vBladeTip, foot[s]);
        if (nPosCounter <= 0)
            continue;
        bVector3 v = Scaled(vLastPosition[s][0] - vLastPosition[s][1], r);
        const float speed2 = Dot(v, v);
        // Both limits are compared with the squared speed, so 2 and 100 stand for about 1.41 and
        // 10 units a second. A rejected step still enters the smoothing below as zero, letting the
        // old velocity fade instead of freezing.
        if (speed2 < fSprayMinVel || speed2 > fSprayTeleportVel)
            v = bVector3(0.0f, 0.0f, 0.0f);
        else if (speed2 > fSprayMaxVel)
            v = Scaled(v, fSprayMaxVel / std::sqrt(speed2));
        // With the coefficient at 0.75, a steady 4 starting from rest reads 1, then 1.75, then
        // about 2.31, so one jerky pose cannot start a spray by itself.
        vHistoricalVelocity[s] =
            Scaled(vHistoricalVelocity[s], fSprayHistCoef) + Scaled(v, 1.0f - fSprayHistCoef);
    }
    // The first update only has positions to go on.
    if (nPosCounter <= 0) {
        ++nPosCounter;
        return;
    }

    bVector3 tip[2], end[2], local[2];
    float speed[2] = {0.0f, 0.0f};
    for (int s = 0; s < 2; ++s) {
        tip[s] = PointThrough(vBladeTip, foot[s]);
        end[s] = PointThrough(vBladeEnd, foot[s]);
        local[s] = bVector3(0.0f, 0.0f, 0.0f);
        // One raised blade end is enough to stop the spray at once, whatever the speed; local and
        // speed stay 0, so the limits below cannot restart it in this update.
        if (tip[s].z >= fSprayHeightLimit || end[s].z >= fSprayHeightLimit) {
            bSpraying[s] = 0;
            continue;
        }
        local[s] = DirectionInto(vHistoricalVelocity[s], foot[s]);
        // Motion towards negative x counts as no scrape: the product below becomes 0.
        if (local[s].x < 0.0f)
            local[s].x = 0.0f;
        // The geometric mean needs both parts: x 2 and z -8 give 4, while a skate moving purely
        // along x or z gives 0.
        speed[s] = std::sqrt(std::fabs(local[s].x * local[s].z));
        if (local[s].z > 0.0f)
            speed[s] = -speed[s];
    }

    const bool nis = tGame::ePlaySubState == PSS_NIS;
    const float on = nis ? fSprayOnNisLimit : fSprayOnVelocityLimit;
    const float off = nis ? fSprayOffNisLimit : fSprayOffVelocityLimit;
    // Between the limits the flag keeps its state: outside cinematics a speed of 2 continues a
    // running spray but does not start one.
    for (int s = 0; s < 2; ++s) {
        const float magnitude = std::fabs(speed[s]);
        if (bSpraying[s] && magnitude < off)
            bSpraying[s] = 0;
        else if (!bSpraying[s] && magnitude > on)
            bSpraying[s] = 1;
    }
    for (int s = 0; s < 2; ++s)
        if (bSpraying[s] && pSprayManager != nullptr)
            pSprayManager->AddSpray(tip[s], end[s], local[s], foot[s], speed[s]);
}
