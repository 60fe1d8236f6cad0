/*
 * Draws one goal and records it for the replay. Draw culls the goal as a whole, then renders the
 * frame, the bottle and the netting panels in that order, and during play hands the frame time to
 * StoreReplayPacket. A packet is built in two steps: MakeNetPacket takes the state from the net,
 * and EncodeNetPacket writes as much of it as the attribute word calls for. DecodeNetPacket
 * reverses the second step, and NetPacketSize is the one rule for length that both sides share.
 */
#include "Global/src/gRender/DrawableNet.h"

#include <cmath>

#include "Global/src/db/DBLittleEndian.h"
#include "Global/src/gRender/DrawableState.h"
#include "Global/src/gRender/RenderGame.h"
#include "Global/src/phobject/NetMesh.h"
#include "Global/src/phobject/PhysicsProp.h"
#include "Global/src/physics/PhysicsEngine.h"
#include "Global/src/physics/Pmath.h"
#include "Global/src/replay/ReplayBuffer.h"
#include "psx2/dadi/inc/DadiMatrixSystem.h"
#include "psx2/dadi/inc/DadiRigidModel.h"
#include "psx2/dadi/inc/DadiRigidModelProps.h"
#include "psx2/dadi/inc/DadiTreeES.h"
#include "psx2/dadi/inc/DadiTexture.h"
#include "psx2/src/render/VUdb.h"
#include "psx2/src/texture/tTextureManager.h"
#include "host/gs/libgraph.h"

geomSOLID* Net_SOLID = nullptr;
DadiTexture* netTex = nullptr;

uint32_t tDrawableNet::uReplayTypeUID = 0;

namespace {

constexpr float kNetPacketInterval = 0.25f;
// The whole goal, frame and netting, fits this sphere round its position.
constexpr float kNetViewRadius = 1.758f;
// Netting texels of alpha 64 and up pass; depth greater-or-equal.
constexpr uint64_t kNettingTest = 0x5040D;
constexpr int kNettingProgramFull = 11;
constexpr int kNettingProgramFast = 12;
// Bits 0 to 4, 0x1F. A new attribute has to be added here too, or DecodeNetPacket refuses the
// packets that carry it.
constexpr uint32_t kKnownAttributes = NET_RIPPLING | NET_LIGHT_BITS | NET_POSITIVE_END | NET_MOVED;

// A view of the matrix as rows of four floats, not a copy: the matrix must outlive the pointer,
// and writes through it change the matrix.
float (*Rows(bMatrix4x4& m))[4] { return reinterpret_cast<float (*)[4]>(&m); }

// An offset of 0.1 becomes 50 + 512 = 562. The conversion cuts towards zero, so a point between
// two steps is drawn towards the origin. The range that survives is -1.024 to 1.022; anything
// beyond sticks at 0 or 1023. The first test is written with a negation so that a NaN, which fails
// every comparison, also ends at 0.
uint32_t PackAxis(float offset)
{
    float scaled = offset * 500.0f;
    // Clamped before the conversion so that no float is out of int range.
    if (!(scaled > -1024.0f))
        scaled = -1024.0f;
    if (scaled > 1024.0f)
        scaled = 1024.0f;
    int v = static_cast<int>(scaled) + 512;
    if (v < 0)
        v = 0;
    if (v > 1023)
        v = 1023;
    return static_cast<uint32_t>(v);
}

}  // namespace

tDrawableNet::tDrawableNet(int whichEnd) : nWhichEndOfIce(whichEnd)
{
    bIdentityMatrix(&WorldMatrix);
    NetOpening = tCollisionFace4{};
    // During a replay nothing is registered and uReplayUID stays at 0xFFFFFFFF.
    if (!DrawableInReplay())
        RegisterReplayObject("Net", pNetReplayHandler, &uReplayTypeUID, &uReplayUID);
}

tDrawableNet::~tDrawableNet() {}

void tDrawableNet::Draw()
{
    const bool inGame = DrawableTaskState() == nTS_INGAME;
    bVector3 centre(WorldMatrix.m41, WorldMatrix.m42, WorldMatrix.m43);
    if (DadiMatrixSystem::IsSphereInFrustum(&centre, kNetViewRadius)) {
        if (Net_SOLID != nullptr) {
            DadiMatrixSystem::SetTransform(ARESTRANSFORMSTATE_WORLD, WorldMatrix);
            // The renderer gets a local copy, so whatever it does to the rows does not reach
            // arL2W.
            bMatrix4x4 m = DadiMatrixSystem::arL2W;
            RenderSOLIDinplace(Net_SOLID, Rows(m), nullptr, LM_DIRECTIONAL, 0);
        }
        if (inGame && pWaterBottle != nullptr)
            static_cast<tDrawableProp*>(pWaterBottle)->Draw();
        // The alpha test, the VU1 program and the texture are set up after the frame and the
        // bottle and before the panels, so these settings are in place for DrawNetMesh.
        if (pTextureManager != nullptr)
            pTextureManager->SendGSad(GS_TEST_1, kNettingTest, true);
        // LinkVU1Program returns the new end of the packet under construction, which has to be
        // stored back; with no packet open the link is skipped.
        if (CURdbP != nullptr)
            CURdbP = LinkVU1Program(fullgeom ? kNettingProgramFull : kNettingProgramFast, CURdbP);
        if (netTex != nullptr && pTextureManager != nullptr) {
            pTextureManager->CachedUploadTexture(netTex, true);
            pTextureManager->SendGSad(GS_TEX0_1, netTex->TEX0, true);
        }
        for (tNetMesh* mesh : pNetMeshes)
            if (mesh != nullptr && mesh->v3MeshVerticies != nullptr)
                DrawNetMesh(mesh->v3MeshVerticies, mesh->bIsTopMesh != 0, mesh->bIsRippling != 0);
    }
    // Recording stands outside the view test, so a goal the camera does not see still gets its
    // packets.
    if (inGame)
        StoreReplayPacket(tPhysicsEngine::rT0);
}

void tDrawableNet::StoreReplayPacket(float dt)
{
    fTimeSinceReplayStored += dt;
    if (fTimeSinceReplayStored < kNetPacketInterval)
        return;
    fTimeSinceReplayStored = 0.0f;
    uint8_t* out = OpenReplayPacket(uReplayTypeUID, uReplayUID, dt);
    if (out == nullptr)
        return;
    pNewReplayBuffer->ClosePacket(EncodeNetPacket(MakeNetPacket(*this), out));
}

// The comparison is exact, with no tolerance: a net at rest must hold NET_REST_Y itself or its
// negative, and 24.330 already counts as moved.
bool IsNetMoved(const bMatrix4x4& world)
{
    return world.m42 != NET_REST_Y && world.m42 != -NET_REST_Y;
}

// x sits in bits 0-9, y in bits 10-19 and z in bits 20-29. A point at the origin gives 512 on each
// axis, the word 0x20080200. Bits 30 and 31 stay clear, and DecodeNetPacket relies on that.
uint32_t PackNetVertex(const bVector3& point, const bVector3& origin)
{
    return PackAxis(point.x - origin.x) | (PackAxis(point.y - origin.y) << 10) | (PackAxis(point.z - origin.z) << 20);
}

// Inverse of PackNetVertex up to the rounding: 562 gives 50 / 500 = 0.1. The origin must be the
// position the word was packed against.
bVector3 UnpackNetVertex(uint32_t word, const bVector3& origin)
{
    auto axis = [word](int shift) { return static_cast<float>(static_cast<int>((word >> shift) & 1023u) - 512) / 500.0f; };
    return bVector3(axis(0) + origin.x, axis(10) + origin.y, axis(20) + origin.z);
}

// Rippling is tested first because its packet carries the pose as well, whether or not the net has
// moved.
unsigned int NetPacketSize(uint32_t attributes)
{
    if (attributes & NET_RIPPLING)
        return NET_PACKET_SIZE_RIPPLING;
    if (attributes & NET_MOVED)
        return NET_PACKET_SIZE_MOVED;
    return NET_PACKET_SIZE_AT_REST;
}

tNetReplayPacket MakeNetPacket(const tDrawableNet& net)
{
    tNetReplayPacket p{};
    tMatrix3x3 rotation;
    bVector3 scale;
    // The scale is split off and not recorded; the packet keeps only position and rotation.
    DecomposeMatrix(rotation, scale, p.v3Position, net.WorldMatrix);
    tQuaternion q;
    MatrixToQuaternion(q, rotation);
    p.q[0] = q.q0;
    p.q[1] = q.q1;
    p.q[2] = q.q2;
    p.q[3] = q.q3;

    // The first panel alone decides whether the net ripples and supplies the points; the other is
    // not consulted.
    const tNetMesh* first = net.pNetMeshes[0];
    const bool rippling = first != nullptr && first->bIsRippling;
    // A rippling net at the positive end, on its line, with light state 2 gives 1 + 4 + 8 = 13.
    p.uAttributes = (rippling ? NET_RIPPLING : 0u) | ((net.uGoalLightState & 3u) << NET_LIGHT_SHIFT) |
                    (net.nWhichEndOfIce > 0 ? NET_POSITIVE_END : 0u) | (IsNetMoved(net.WorldMatrix) ? NET_MOVED : 0u);
    if (rippling) {
        // The cloth's particles are the netting that moves; a mesh with
        // fewer records its missing points at the net's position.
        const unsigned have = first->X.uDimension;
        for (unsigned i = 0; i < static_cast<unsigned>(NET_PACKET_VERTICES); ++i) {
            bVector3 point = p.v3Position;
            if (i < have)
                point = bVector3(first->X[i].x, first->X[i].y, first->X[i].z);
            p.aNetting[i] = PackNetVertex(point, p.v3Position);
        }
    }
    return p;
}

// The layouts are nested, so the writer simply stops early: 4 bytes of attributes, then 32 of pose
// for 36, then 60 words for 276. The caller must provide room for NetPacketSize bytes.
unsigned int EncodeNetPacket(const tNetReplayPacket& p, uint8_t* out)
{
    const unsigned int size = NetPacketSize(p.uAttributes);
    cDBByteWriter w(out);
    w.U32(p.uAttributes);
    if (size == NET_PACKET_SIZE_AT_REST)
        return size;
    w.F32(p.v3Position.x);
    w.F32(p.v3Position.y);
    w.F32(p.v3Position.z);
    w.Zero(4);
    for (float q : p.q)
        w.F32(q);
    if (size == NET_PACKET_SIZE_MOVED)
        return size;
    for (uint32_t v : p.aNetting)
        w.U32(v);
    return size;
}

bool DecodeNetPacket(const uint8_t* in, unsigned int size, tNetReplayPacket& out)
{
    if (in == nullptr || size < NET_PACKET_SIZE_AT_REST)
        return false;
    cDBByteReader r(in);
    tNetReplayPacket p{};
    p.uAttributes = r.U32();
    if ((p.uAttributes & ~kKnownAttributes) != 0 || NetPacketSize(p.uAttributes) != size)
        return false;
    // For a 4-byte packet the position and q stay zero; they are not a pose and must not be
    // applied as one.
    if (size >= NET_PACKET_SIZE_MOVED) {
        p.v3Position.x = r.F32();
        p.v3Position.y = r.F32();
        p.v3Position.z = r.F32();
        r.Skip(4);
        for (float& q : p.q)
            q = r.F32();
    }
    if (size == NET_PACKET_SIZE_RIPPLING) {
        for (uint32_t& v : p.aNetting) {
            v = r.U32();
            // PackNetVertex leaves the top two bits clear, so a word with either set did not come
            // from it.
            if (v >> 30)
                return false;
        }
    }
    out = p;
    return true;
}
