/*
 * Draws the aids that belong to a marked player: a textured square and a turbo gauge just above
 * the ice under him, or a square near the screen's edge while he is clipped. DrawEffects picks the
 * path from isClipped, which must already be up to date, and from uDrawAttributes, whose bits also
 * decide texture, height and gauge colour. The on-ice path turns local corners into world space
 * and hands them to pPostR; the off-screen path projects his position and works in screen pixels.
 * Angles are 16-bit, 65536 to a full turn, so sums wrap on the cast.
 */
#include "Global/src/gRender/DrawableBipedEffects.h"

#include <cmath>

#include "Global/src/ai/Game.h"
#include "Global/src/ai/player.h"
#include "Global/src/camera/BaseCameraController.h"
#include "Global/src/camera/CameraManager.h"
#include "Global/src/gRender/DrawableBiped.h"
#include "Global/src/gRender/DrawableState.h"
#include "Global/src/effects/IndicatorSprites.h"
#include "Global/src/physics/ps2math.h"
#include "bWare/inc/bMath.h"
#include "psx2/dadi/inc/DadiCamera.h"
#include "psx2/dadi/inc/DadiDevice.h"
#include "psx2/dadi/inc/DadiMatrixSystem.h"
#include "psx2/dadi/inc/DadiTreeES.h"
#include "psx2/dadi/inc/DadiTexture.h"
#include "psx2/src/render/IndicatorPSX.h"
#include "psx2/src/render/PostRender.h"
#include "psx2/src/render/VUpacket.h"
#include "psx2/src/texture/tTextureManager.h"
#include "host/gs/libgraph.h"

int gDrawPlayerIcons = 1;
DadiTexture* pTurboTexture = nullptr;

// One row per user: [0] colours the gauge's fixed upper half, [1] the part that grows with turbo.
// RenderPlayerTurbo rewrites [1] to white on each draw, so another value stored there does not
// last.
float turboRGBA[8][2][4] = {
    {{0.0f / 255, 67.0f / 255, 255.0f / 255, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}},
    {{180.0f / 255, 0.0f / 255, 0.0f / 255, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}},
    {{0.0f / 255, 184.0f / 255, 17.0f / 255, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}},
    {{227.0f / 255, 227.0f / 255, 0.0f / 255, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}},
    {{210.0f / 255, 120.0f / 255, 0.0f / 255, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}},
    {{140.0f / 255, 0.0f / 255, 230.0f / 255, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}},
    {{0.0f / 255, 230.0f / 255, 180.0f / 255, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}},
    {{220.0f / 255, 0.0f / 255, 220.0f / 255, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}},
};

// The gauge of a player whose bits name no single user (several users, or
// only bit 19): the colour table has no row for him.
const float kNeutralTurboRGBA[4] = {0.5f, 0.5f, 0.5f, 1.0f};

namespace {

// Bits 0-7 stand for the users. Bit 19 stays in the mask so that a user bit combined with it
// matches no single user.
constexpr unsigned kUserIndexBits = 0x800FFu;
// GS registers written for the off-screen marker.
constexpr uint64_t ALPHA_SOURCE_OVER = 0x44;
constexpr float kMarkerHalf = 0.6f;
constexpr float kGaugeHalf = 0.75f;
constexpr float kOffScreenQ = 0.000781f;
constexpr float kOffScreenDepth = 65536.0f;
constexpr unsigned kNeutralColour = 0x80808080u;

// Row vectors: a point (x, y) ends at (x cos a - y sin a, x sin a + y cos a).
void TurnAbout(bMatrix4x4& m, unsigned short a)
{
    // Starting from identity leaves the translation at zero; callers fill in m41 to m43
    // afterwards.
    bIdentityMatrix(&m);
    const float c = bCos(a);
    const float s = bSin(a);
    m.m11 = c;
    m.m12 = s;
    m.m21 = -s;
    m.m22 = c;
}

bVector3 Transformed(float x, float y, float z, const bMatrix4x4& m)
{
    bVector4 out;
    Mult(out, bVector4(x, y, z, 1.0f), m);
    return bVector3(out.x, out.y, out.z);
}

// The camera the match is seen through; null when none is up.
DadiCamera* ActiveCamera()
{
    if (tCameraManager::controllerList.IsEmpty())
        return nullptr;
    tBaseCameraController* c = tCameraManager::GetCameraController();
    return c != nullptr ? c->arCamera : nullptr;
}

// A shootout counts as live for the gauge, whereas CalculateIndicatorRotation snaps only in
// PSS_GAME_PLAY.
bool LivePlay()
{
    return tGame::ePlaySubState == PSS_GAME_PLAY || tGame::ePlaySubState == PSS_SHOOTOUT;
}

}  // namespace

// Returns a row of turboRGBA, or -1 unless exactly one user bit is set: 0x4 gives 2, while 0x6,
// 0x80004 and 0 give -1. Callers must test for -1 before indexing.
int GetIndicatorRGBIndex(unsigned int attributes)
{
    const unsigned m = attributes & kUserIndexBits;
    for (int user = 0; user < 8; ++user)
        if (m == 1u << user)
            return user;
    return -1;
}

// Gives the first six users heights 0.003 apart, so their markers do not share a plane when
// players overlap. User 0, users 6 and 7 and combined bits take the default of 0.016.
float IndicatorHeight(unsigned int attributes)
{
    switch (attributes & kUserIndexBits) {
    case 2: return 0.013f;
    case 4: return 0.010f;
    case 8: return 0.007f;
    case 16: return 0.004f;
    case 32: return 0.001f;
    default: return 0.016f;
    }
}

// Pulls headings around the half turn and the three-quarter turn onto them, so the marker holds
// still while the camera swings a little. Headings around 0 and 16384 pass through, as do exactly
// 24576 and 40960: 30000 becomes 32768, 10000 stays 10000.
unsigned short SnapIndicatorHeading(unsigned short h, bool live)
{
    if (!live)
        return h;
    // The lower bounds sit one above the eighth turn.
    if (h >= 24577 && h < 40960)
        return 32768;
    if (h >= 40961 && h < 57344)
        return 49152;
    return h;
}

unsigned short SnapFacingAngle(unsigned short a)
{
    if (a >= 8193 && a < 24576)
        return 16384;
    if (a >= 24577 && a < 40960)
        return 32768;
    return a;
}

unsigned short CameraFacingAngle()
{
    bVector3 away(0.0f, -1.0f, 0.0f);
    if (DadiCamera* camera = ActiveCamera()) {
        bVector3 position, target;
        camera->GetPosition(&position);
        camera->GetTarget(&target);
        away = bVector3(position.x - target.x, position.y - target.y, 0.0f);
        bNormalize(&away, &away);
    }
    // The result runs from 0 (away.y = 1) through 16384 (away.y = 0) to 32768 (away.y = -1). Only
    // y is used, so cameras on either side in x give the same angle. Without a camera the default
    // vector gives 32768.
    return SnapFacingAngle(static_cast<unsigned short>(16384 - bASin(away.y)));
}

bool PlaceOffScreenMarker(const bVector4& p, float H, tOffScreenMarker& out)
{
    if (p.w == 0.0f)
        return false;
    // Offsets from the screen centre in pixels; the picture reaches 256 to each side and H up and
    // down.
    const float sx = 256.0f * p.x / p.w;
    const float sy = H * p.y / p.w;
    const float ax = std::fabs(sx);
    const float ay = std::fabs(sy);
    auto clampSize = [](float s) { return s < MIN_WIDTH ? MIN_WIDTH : (s > MAX_WIDTH ? MAX_WIDTH : s); };
    // The larger offset decides which edge the marker sits on. The size is MAX_WIDTH at that edge
    // and shrinks with distance beyond it; the limits apply to half the square's side. Insetting
    // by s keeps the whole square in the picture. With ax = 100 and ay = 400 the marker sits H - s
    // from the middle vertically and a quarter of 256 - s sideways.
    if (ax <= ay) {
        // Above or below the picture.
        const float s = clampSize(MAX_WIDTH - MAX_WIDTH * (ay - H) / MAX_OFFSCREEN_AMT);
        out.halfSize = s;
        out.y = sy <= 0.0f ? SCREEN_MIDDLE_Y - (H - s) : SCREEN_MIDDLE_Y + (H - s);
        // A point dead centre (behind the camera) goes to the top middle
        // rather than dividing by nothing.
        const float along = ay > 0.0f ? (256.0f - s) * ax / ay : 0.0f;
        out.x = sx <= 0.0f ? SCREEN_MIDDLE_X - along : SCREEN_MIDDLE_X + along;
    } else {
        const float s = clampSize(MAX_WIDTH - MAX_WIDTH * (ax - 256.0f) / MAX_OFFSCREEN_AMT);
        out.halfSize = s;
        out.x = sx <= 0.0f ? SCREEN_MIDDLE_X - (256.0f - s) : SCREEN_MIDDLE_X + (256.0f - s);
        // Here ax is greater than ay, hence above zero, so this division needs no guard.
        const float along = (H - s) * ay / ax;
        out.y = sy <= 0.0f ? SCREEN_MIDDLE_Y - along : SCREEN_MIDDLE_Y + along;
    }
    return true;
}

void tDrawableBiped::DrawEffects()
{
    if (!gDrawPlayerIcons || !bVisible)
        return;
    if (uDrawAttributes & MARKER_ATTRIBUTE_MASK) {
        if (!isClipped) {
            RenderPlayerIndicator();
        } else {
            bMatrix4x4 identity;
            bIdentityMatrix(&identity);
            // The position taken from WorldMatrix is already in world space, so a world transform
            // left by earlier drawing would shift it a second time.
            DadiMatrixSystem::SetTransform(ARESTRANSFORMSTATE_WORLD, identity);
            DadiMatrixSystem::RebuildCTM(0);
            bVector4 screen;
            DadiMatrixSystem::GetScreenCoordinates(WorldMatrix->m41, WorldMatrix->m42, WorldMatrix->m43, &screen);
            RenderOffScreenIndicator(screen);
        }
    }
    // Runs for unmarked and clipped players too; only the icon switch and bVisible hold it back.
    gIndicator.Draw(this);
}

void tDrawableBiped::CalculateIndicatorRotation(bMatrix4x4& out)
{
    bVector3 look(0.0f, 1.0f, 0.0f);
    tCameraManager::GetLookAtVector(look);
    look.z = 0.0f;
    bNormalize(&look, &look);
    const bool live = !DrawableInReplay() && tGame::ePlaySubState == PSS_GAME_PLAY;
    const unsigned short h = SnapIndicatorHeading(bATan(look.x, look.y), live);
    // Adding 49152 takes off a quarter turn: a heading of 16384 wraps to 0 and leaves the square
    // unturned.
    TurnAbout(out, static_cast<unsigned short>(h + 49152));
}

void tDrawableBiped::RenderPlayerIndicator()
{
    const float z = IndicatorHeight(uDrawAttributes);
    DadiTexture* texture = GetIndicatorTexture(uDrawAttributes);
    if (texture != nullptr && pPostR != nullptr)
        AddMarker(texture, z);
    if (DrawableTaskState() == nTS_INGAME)
        RenderPlayerTurbo(z);
}

void tDrawableBiped::AddMarker(DadiTexture* texture, float z)
{
    bMatrix4x4 m;
    CalculateIndicatorRotation(m);
    m.m41 = WorldMatrix->m41;
    m.m42 = WorldMatrix->m42;
    // The height comes from the corners' z alone, so the marker stays at the ice when the body's
    // own origin rises.
    m.m43 = 0.0f;
    m.m44 = 1.0f;
    bVector3 c0 = Transformed(-kMarkerHalf, kMarkerHalf, z, m);
    bVector3 c1 = Transformed(kMarkerHalf, kMarkerHalf, z, m);
    bVector3 c2 = Transformed(kMarkerHalf, -kMarkerHalf, z, m);
    bVector3 c3 = Transformed(-kMarkerHalf, -kMarkerHalf, z, m);
    bVector2 uv0(0.0f, 0.0f), uv1(1.0f, 0.0f), uv2(1.0f, 1.0f), uv3(0.0f, 1.0f);
    pPostR->setTexture(texture);
    pPostR->addRectangle(&c0, &c1, &c2, &c3, &uv0, &uv1, &uv2, &uv3, 128.0f, 128.0f, 128.0f, 128.0f);
}

void tDrawableBiped::RenderOffScreenIndicator(bVector4 p)
{
    DadiTexture* texture = GetIndicatorTexture(uDrawAttributes);
    if (texture == nullptr || pTextureManager == nullptr)
        return;
    pTextureManager->CachedUploadTexture(texture, true);
    pTextureManager->SendGSadinline(GS_TEX0_1, texture->TEX0);
    // The GS must drop its cached texels after an upload, or the square could be drawn with the
    // previous texture's.
    pTextureManager->SendGSadinline(GS_TEXFLUSH, 0);
    pTextureManager->SendGSadinline(GS_ALPHA_1, ALPHA_SOURCE_OVER);
    if (DrawableTaskState() != nTS_INGAME)
        return;
    const float H = IAMPAL ? 256.0f : 224.0f;
    tOffScreenMarker at;
    if (!PlaceOffScreenMarker(p, H, at))
        return;
    const float s = at.halfSize;
    // The strip runs top-left, top-right, bottom-left, bottom-right.
    bVector3 tl(at.x - s, at.y - s, kOffScreenDepth), tr(at.x + s, at.y - s, kOffScreenDepth);
    bVector3 bl(at.x - s, at.y + s, kOffScreenDepth), br(at.x + s, at.y + s, kOffScreenDepth);
    // The GS divides S and T by Q at each pixel, so the corners are given premultiplied: q / q = 1
    // reaches the far edge of the texture. All corners share one q, which makes the mapping flat.
    const float q = kOffScreenQ;
    bVector3 st0(0.0f, 0.0f, q), st1(q, 0.0f, q), st2(0.0f, q, q), st3(q, q, q);
    TexRectSTQinplace(&tl, &tr, &bl, &br, &st0, &st1, &st2, &st3, kNeutralColour);
}

void tDrawableBiped::RenderPlayerTurbo(float z)
{
    if (!LivePlay() || (ObjectType != SKATER && ObjectType != GOALIE) || pPostR == nullptr)
        return;
    // Replay figures are bare drawables: only a player has a controller.
    tPlayer* player = dynamic_cast<tPlayer*>(this);
    if (player == nullptr || player->m_pController == nullptr)
        return;
    const float* turbo = player->GetTurboPointer();
    if (turbo == nullptr)
        return;
    const float T = *turbo;
    // Looked up on first use and then shared by all players; a failed lookup is tried again at the
    // next draw.
    if (pTurboTexture == nullptr)
        pTurboTexture = tTextureManager::GetTexture("turbo");

    const unsigned short facing = CameraFacingAngle();
    bMatrix4x4 R;
    TurnAbout(R, static_cast<unsigned short>(facing + 32768));
    R.m41 = WorldMatrix->m41;
    R.m42 = WorldMatrix->m42;
    R.m43 = 0.0f;

    // The fill opens as a fan from the centre. Up to 50, f widens the bottom wedge; above that, g
    // lifts two side wedges from the lower corners. T = 25 gives f = 0.5, half the bottom edge; T
    // = 75 gives f = 1 and g = 0.5, halfway up the sides; T = 100 gives g = 0, level with the
    // centre.
    const float f = std::fmin(1.0f, 2.0f * T / 100.0f);
    const float g = 1.0f - (T - 50.0f) / 50.0f;
    const float h = kGaugeHalf;
    bVector3 q0 = Transformed(-h, h, z, R), q1 = Transformed(h, h, z, R);
    bVector3 q2 = Transformed(h, 0.0f, z, R), q3 = Transformed(-h, 0.0f, z, R);
    bVector3 pa = Transformed(-h * f, -h, z, R), pb = Transformed(h * f, -h, z, R);
    bVector3 pc = Transformed(-h, -h * g, z, R), pd = Transformed(h, -h * g, z, R);
    bVector3 centre(WorldMatrix->m41, WorldMatrix->m42, z);

    static const float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const int user = GetIndicatorRGBIndex(uDrawAttributes);
    const float* first = kNeutralTurboRGBA;
    const float* second = kWhite;
    if (user >= 0) {
        float* fill = turboRGBA[user][1];
        fill[0] = fill[1] = fill[2] = fill[3] = 1.0f;
        first = turboRGBA[user][0];
        second = fill;
    }
    int A[4], B[4];
    for (int i = 0; i < 4; ++i) {
        // 128 is full intensity for the GS, so 1.0 maps to 128 and 67/255 truncates to 33.
        A[i] = static_cast<int>(128.0f * first[i]);
        B[i] = static_cast<int>(128.0f * second[i]);
    }

    pPostR->setTexture(pTurboTexture);
    bVector2 t0(0.0f, 0.0f), t1(1.0f, 0.0f), t2(1.0f, 0.5f), t3(0.0f, 0.5f);
    pPostR->addRectangle(&q0, &q1, &q2, &q3, &t0, &t1, &t2, &t3, A);
    bVector2 tCentre(0.5f, 0.5f);
    // Texture coordinates follow the corner positions, so a growing fill uncovers more of the
    // picture instead of stretching it: f = 0.5 spans u from 0.25 to 0.75.
    bVector2 tA(0.5f - 0.5f * f, 1.0f), tB(0.5f + 0.5f * f, 1.0f);
    // Below 50, g exceeds 1 and would put the side corners outside the square, so these wedges are
    // left out. At exactly 50 they have no area, which makes the change seamless.
    if (T >= 50.0f) {
        bVector2 tC(0.0f, 0.5f + 0.5f * g), tD(1.0f, 0.5f + 0.5f * g);
        pPostR->newAddTriStripPoint(&pc, &tC, B, true);
        pPostR->newAddTriStripPoint(&centre, &tCentre, B, false);
        pPostR->newAddTriStripPoint(&pa, &tA, B, false);
        pPostR->newAddTriStripPoint(&pb, &tB, B, true);
        pPostR->newAddTriStripPoint(&centre, &tCentre, B, false);
        pPostR->newAddTriStripPoint(&pd, &tD, B, false);
    }
    pPostR->newAddTriStripPoint(&pa, &tA, B, true);
    pPostR->newAddTriStripPoint(&centre, &tCentre, B, false);
    pPostR->newAddTriStripPoint(&pb, &tB, B, false);
}
