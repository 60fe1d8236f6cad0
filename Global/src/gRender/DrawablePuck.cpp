/*
 * Draws the puck and its blur trail, and converts its state to and from replay packets. Draw
 * enlarges the puck with camera distance for the picture only, records it during play and then
 * restores the matrix. DrawEffects keeps a short history of matrices and draws them fading out.
 * Owners travel as a side and roster number, made by PlayerReplayCode and resolved by
 * PlayerFromReplayCode, because a pointer would mean nothing in a recording. ApplyPuckPacket puts
 * a decoded packet back into a puck.
 */
#include "Global/src/gRender/DrawablePuck.h"

#include "Global/src/ai/Team.h"
#include "Global/src/ai/player.h"
#include "Global/src/db/DBLittleEndian.h"
#include "Global/src/gRender/DrawableState.h"
#include "Global/src/physics/PhysicsEngine.h"
#include "Global/src/physics/Pmath.h"
#include "Global/src/replay/ReplayBuffer.h"
#include "psx2/dadi/inc/DadiMatrixSystem.h"
#include "psx2/dadi/inc/DadiRigidModelProps.h"
#include "psx2/dadi/inc/DadiTreeES.h"

float gPuckScale = 1.0f;
int gRenderPuckBlur = 1;
int gNumBlurPucks = 5;
float gPuckBlurAlpha = 16.0f;
float rOfficialPuckRadius = 0.0378f;
float rOfficialPuckHalfHeight = 0.0126f;

uint32_t tDrawablePuck::uReplayTypeUID = 0;
tDrawablePuck* tDrawablePuck::spGamePuck = nullptr;
bVector3 tDrawablePuck::v3Scale(1.0f, 1.0f, 1.0f);
float tDrawablePuck::rRadius = 0.0378f;
float tDrawablePuck::rHalfHeight = 0.0126f;
float tDrawablePuck::sfDistanceToCamera = 0.0f;
const float tDrawablePuck::sfMinDistanceToScale = 10.0f;
const float tDrawablePuck::sfMaxDistanceToScale = 20.0f;
const float tDrawablePuck::sfMinScale = 1.0f;
const float tDrawablePuck::sfMaxScale = 1.5f;

namespace {

constexpr uint32_t kModeChoosers = 0x60;
constexpr uint32_t kModeBits = 0xE0;
constexpr uint32_t kNoBlurBits = 0x60 | 0x03;

// True when the two positions share any coordinate.
bool SharesACoordinate(const bMatrix4x4& a, const bMatrix4x4& b)
{
    return a.m41 == b.m41 || a.m42 == b.m42 || a.m43 == b.m43;
}

}  // namespace

tDrawablePuck::tDrawablePuck()
{
    bIdentityMatrix(&WorldMatrix);
    for (bMatrix4x4& m : pBlurPuckMat)
        bIdentityMatrix(&m);
    v3RenderScale = v3Scale;
    // The first puck built while none is registered becomes the game puck; later ones leave it
    // alone.
    if (spGamePuck == nullptr)
        spGamePuck = this;
    RegisterReplayObject("APuck", pPuckReplayHandler, &uReplayTypeUID, &uReplayUID);
}

tDrawablePuck::~tDrawablePuck()
{
    // Only the game puck clears the pointer, so destroying another puck does no harm to it. No
    // remaining puck is promoted here.
    if (spGamePuck == this)
        spGamePuck = nullptr;
}

// Linear between the two distances and flat outside them: up to 10 gives 1.0, 15 gives 1 + 5/10 *
// 0.5 = 1.25, and 20 or more gives 1.5.
float tDrawablePuck::DistanceScale(float distanceToCamera)
{
    const float span = sfMaxDistanceToScale - sfMinDistanceToScale;
    float d = distanceToCamera - sfMinDistanceToScale;
    if (d < 0.0f)
        d = 0.0f;
    if (d > span)
        d = span;
    return sfMinScale + (d / span) * (sfMaxScale - sfMinScale);
}

// The scale, radius and half height are static, so one call resizes every puck. The sizes are
// computed from the official ones, not the current ones, so repeated calls do not add up.
void tDrawablePuck::ReScale()
{
    v3Scale = bVector3(gPuckScale, gPuckScale, gPuckScale);
    v3RenderScale = v3Scale;
    rRadius = rOfficialPuckRadius * gPuckScale;
    rHalfHeight = rOfficialPuckHalfHeight * gPuckScale;
}

void tDrawablePuck::Draw()
{
    const int state = DrawableTaskState();
    if (state == nTS_USERPAUSE || state == nTS_INTERMISSION)
        return;
    if (bVisible) {
        // Scaling overwrites the matrix, which the effects and the next frame need unscaled, hence
        // the copy put back below.
        const bMatrix4x4 saved = WorldMatrix;
        const float scale = DrawableInReplay() ? sfMinScale : DistanceScale(sfDistanceToCamera);
        ScaleRotationRows(WorldMatrix, scale);
        DadiMatrixSystem::SetTransform(ARESTRANSFORMSTATE_WORLD, WorldMatrix);
        DadiMatrixSystem::RebuildCTM(0);
        // The clip test and PuckDraw are given no matrix of their own, so the transform has to be
        // set and rebuilt first.
        if (!DadiMatrixSystem::IsLocalClipped(nullptr, nullptr)) {
            // Bit 7 counts only together with bit 5 or 6: attributes 0xA0 give mode 0xA0, while
            // 0x80 alone gives mode 0.
            const int mode = (uDrawAttributes & kModeChoosers) ? static_cast<int>(uDrawAttributes & kModeBits) : 0;
            PuckDraw(nullptr, 0, mode);
        }
        // The matrix is still enlarged here. The packet is unaffected, since MakePuckPacket splits
        // the scale off and keeps only position and rotation.
        if (state == nTS_INGAME)
            StoreReplayPacket(tPhysicsEngine::rT0);
        WorldMatrix = saved;
    }
    // The distance serves one drawing only; unless it is set again the next one uses 0 and so
    // scale 1.0.
    sfDistanceToCamera = 0.0f;
}

void tDrawablePuck::DrawEffects()
{
    if (!bVisible || (uDrawAttributes & kNoBlurBits) || pOwner != nullptr || !gRenderPuckBlur)
        return;
    // The count is clamped to the matrix array, because last itself is used as an index below.
    int last = gNumBlurPucks;
    if (last < 0)
        last = 0;
    if (last > NUM_BLUR_MATRICES - 1)
        last = NUM_BLUR_MATRICES - 1;
    // A puck that kept any coordinate, lying still or sliding flat on the
    // ice, leaves no trail.
    if (last < 1 || SharesACoordinate(WorldMatrix, pBlurPuckMat[last - 1]))
        return;
    // Runs from the oldest matrix to the newest, drawing each before its newer neighbour is copied
    // over it; the other direction would spread one matrix through the whole history. The current
    // position enters at 0 after the old entry there is drawn. With alpha 16 and five pucks,
    // indices 0 to 5 get 16, 16, 8, 5.3, 4 and 3.2; index 0 is a separate case to avoid dividing
    // by zero.
    for (int i = last; i >= 0; --i) {
        const float alpha = i == 0 ? gPuckBlurAlpha : gPuckBlurAlpha / static_cast<float>(i);
        bVector4 colour(10.0f, 10.0f, 10.0f, alpha);
        DadiMatrixSystem::SetTransform(ARESTRANSFORMSTATE_WORLD, pBlurPuckMat[i]);
        DadiMatrixSystem::RebuildCTM(0);
        if (!DadiMatrixSystem::IsLocalClipped(nullptr, nullptr))
            PuckDraw(&colour, 0, 0);
        pBlurPuckMat[i] = i == 0 ? WorldMatrix : pBlurPuckMat[i - 1];
    }
}

// There is no timer here, unlike for nets and props: each call tries to store a packet, except for
// a virtual puck.
void tDrawablePuck::StoreReplayPacket(float dt)
{
    if (bIsVirtualPuck)
        return;
    uint8_t* out = OpenReplayPacket(uReplayTypeUID, uReplayUID, dt);
    if (out == nullptr)
        return;
    pNewReplayBuffer->ClosePacket(EncodePuckPacket(MakePuckPacket(*this), out));
}

// Side times 256 plus the roster number: away number 12 gives 256 + 12 = 268. A player not among
// those now playing has no code.
uint32_t PlayerReplayCode(const tPlayer* player)
{
    if (player == nullptr)
        return NO_PLAYER_CODE;
    const tTeam* sides[2] = {pHome, pAway};
    for (uint32_t side = 0; side < 2; ++side) {
        const tTeam* team = sides[side];
        if (team == nullptr)
            continue;
        for (const tPlayer* p : team->m_aNowPlaying)
            if (p == player)
                return side * 256u + static_cast<uint32_t>(player->nRosterNumber & 0xFF);
    }
    return NO_PLAYER_CODE;
}

// Undoes PlayerReplayCode: 268 gives side 1 and number 12. Codes of 512 and up name no side and
// return null, as does a number nobody now playing has.
tPlayer* PlayerFromReplayCode(uint32_t code)
{
    const uint32_t side = code >> 8;
    if (side > 1)
        return nullptr;
    const tTeam* team = side == 0 ? pHome : pAway;
    if (team == nullptr)
        return nullptr;
    for (tPlayer* p : team->m_aNowPlaying)
        if (p != nullptr && static_cast<uint32_t>(p->nRosterNumber & 0xFF) == (code & 0xFFu))
            return p;
    return nullptr;
}

tPuckReplayPacket MakePuckPacket(const tDrawablePuck& puck)
{
    tMatrix3x3 rotation;
    bVector3 scale, position;
    DecomposeMatrix(rotation, scale, position, puck.WorldMatrix);
    tQuaternion q;
    MatrixToQuaternion(q, rotation);
    tPuckReplayPacket p{};
    p.v3Position = position;
    // In 2.14 form 1.0 is 16384, so the components of a unit quaternion, -1 to 1, fit a signed
    // 16-bit word.
    p.q[0] = FloatToFixed_2_14(q.q0);
    p.q[1] = FloatToFixed_2_14(q.q1);
    p.q[2] = FloatToFixed_2_14(q.q2);
    p.q[3] = FloatToFixed_2_14(q.q3);
    p.bIsVirtualPuck = puck.bIsVirtualPuck;
    p.uDrawAttributes = puck.uDrawAttributes;
    p.uOwnerCode = PlayerReplayCode(puck.pOwner);
    p.uOwnerUid = puck.pOwner != nullptr ? puck.uOwnerReplayUid : 0u;
    return p;
}

// The fields add up to 48 bytes: position and padding 16, quaternion 8, virtual flag and padding
// 4, three words 12, and 8 cleared at the end.
unsigned int EncodePuckPacket(const tPuckReplayPacket& p, uint8_t* out)
{
    cDBByteWriter w(out);
    w.F32(p.v3Position.x);
    w.F32(p.v3Position.y);
    w.F32(p.v3Position.z);
    w.Zero(4);
    for (int16_t q : p.q)
        w.U16(static_cast<uint16_t>(q));
    w.U8(p.bIsVirtualPuck);
    w.Zero(3);
    w.U32(p.uDrawAttributes);
    w.U32(p.uOwnerCode);
    w.U32(p.uOwnerUid);
    w.Zero(8);
    return PUCK_PACKET_SIZE;
}

// Only null and the exact size are checked; the values pass through as read, and an owner code
// that fits nobody is resolved to null later, in ApplyPuckPacket.
bool DecodePuckPacket(const uint8_t* in, unsigned int size, tPuckReplayPacket& out)
{
    if (in == nullptr || size != PUCK_PACKET_SIZE)
        return false;
    cDBByteReader r(in);
    tPuckReplayPacket p{};
    p.v3Position.x = r.F32();
    p.v3Position.y = r.F32();
    p.v3Position.z = r.F32();
    r.Skip(4);
    for (int16_t& q : p.q)
        q = r.S16();
    p.bIsVirtualPuck = r.U8();
    r.Skip(3);
    p.uDrawAttributes = r.U32();
    p.uOwnerCode = r.U32();
    p.uOwnerUid = r.U32();
    out = p;
    return true;
}

void ApplyPuckPacket(tDrawablePuck& puck, const tPuckReplayPacket& p)
{
    tQuaternion q(FixedToFloat_2_14(p.q[0]), FixedToFloat_2_14(p.q[1]), FixedToFloat_2_14(p.q[2]),
                  FixedToFloat_2_14(p.q[3]));
    // Rounding to 2.14 leaves the quaternion slightly off unit length, which would distort the
    // rotation matrix built from it.
    Normalize(q);
    tMatrix3x3 rotation;
    QuaternionToMatrix(rotation, q);
    // The packet holds no scale, so the current shared one is used. The virtual flag in the packet
    // is not applied to the puck.
    RecomposeMatrix(puck.WorldMatrix, rotation, tDrawablePuck::v3Scale, p.v3Position);
    puck.uDrawAttributes = p.uDrawAttributes;
    puck.pOwner = p.uOwnerCode == NO_PLAYER_CODE ? nullptr : PlayerFromReplayCode(p.uOwnerCode);
    puck.uOwnerReplayUid = p.uOwnerUid;
}
