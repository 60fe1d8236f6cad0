/*
 * Draws the water bottle and turns a prop's pose, type and owner into a fixed 48-byte replay
 * packet. Draw leaves at once for other prop types; for the bottle it draws and, during play,
 * passes the frame time to StoreReplayPacket. That method opens a packet, has MakePropPacket
 * collect the state and EncodePropPacket write it, and closes the packet with the size returned.
 * DecodePropPacket reads the same layout back.
 */
#include "Global/src/gRender/DrawableProp.h"

#include "Global/src/db/DBLittleEndian.h"
#include "Global/src/gRender/DrawableBiped.h"
#include "Global/src/gRender/DrawableState.h"
#include "Global/src/physics/PhysicsEngine.h"
#include "Global/src/physics/Pmath.h"
#include "Global/src/replay/ReplayInterface.h"
#include "psx2/dadi/inc/DadiRigidModelProps.h"
#include "psx2/dadi/inc/DadiTreeES.h"

uint32_t tDrawableProp::uReplayTypeUID = 0;

namespace {

// A prop records its flight a few times a second; the replay interpolates.
constexpr float kPropPacketInterval = 0.25f;

}  // namespace

tDrawableProp::tDrawableProp()
{
    bIdentityMatrix(&WorldMatrix);
}

tDrawableProp::tDrawableProp(tDrawableBiped* owner, ePropType type) : pBiped(owner), PropID(type)
{
    bIdentityMatrix(&WorldMatrix);
    // In a replay the prop stays unregistered and keeps the id 0xFFFFFFFF.
    if (!DrawableInReplay())
        RegisterReplayObject("Prop", pPropReplayHandler, &uReplayTypeUID, &uReplayUID);
}

tDrawableProp::~tDrawableProp() {}

void tDrawableProp::Draw()
{
    if (PropID != ebp_WaterBottle)
        return;
    DrawWaterBottle(WorldMatrix);
    if (DrawableTaskState() == nTS_INGAME)
        StoreReplayPacket(tPhysicsEngine::rT0);
}

void tDrawableProp::StoreReplayPacket(float dt)
{
    fTimeSinceReplayStored += dt;
    const bool forced = pPropReplayHandler != nullptr && pPropReplayHandler->nForceStorePacket >= 1;
    // Time is gathered even when a packet is forced, and a forced packet restarts the quarter
    // second like a regular one.
    if (fTimeSinceReplayStored < kPropPacketInterval && !forced)
        return;
    fTimeSinceReplayStored = 0.0f;
    uint8_t* out = OpenReplayPacket(uReplayTypeUID, uReplayUID, dt);
    if (out == nullptr)
        return;
    pNewReplayBuffer->ClosePacket(EncodePropPacket(MakePropPacket(*this), out));
}

tPropReplayPacket MakePropPacket(const tDrawableProp& prop)
{
    tMatrix3x3 rotation;
    bVector3 scale, position;
    // The scale is separated out and dropped, so it cannot disturb the quaternion made from the
    // rotation.
    DecomposeMatrix(rotation, scale, position, prop.WorldMatrix);
    tQuaternion q;
    MatrixToQuaternion(q, rotation);
    tPropReplayPacket p{};
    p.v3Position = position;
    p.q[0] = q.q0;
    p.q[1] = q.q1;
    p.q[2] = q.q2;
    p.q[3] = q.q3;
    p.uPropType = static_cast<uint8_t>(prop.PropID);
    p.uSide = PROP_NO_SIDE;
    p.uRosterSlot = PROP_NO_ROSTER_SLOT;
    // The no-owner values set above stand unless there is a biped; the masks keep its side and
    // roster slot within their 2 and 6 bits.
    if (prop.pBiped != nullptr) {
        p.uSide = static_cast<uint8_t>(prop.pBiped->nTeamType & 3);
        p.uRosterSlot = static_cast<uint8_t>(prop.pBiped->nRosterNumber & 63);
    }
    return p;
}

unsigned int EncodePropPacket(const tPropReplayPacket& p, uint8_t* out)
{
    cDBByteWriter w(out);
    w.F32(p.v3Position.x);
    w.F32(p.v3Position.y);
    w.F32(p.v3Position.z);
    w.Zero(4);
    for (float q : p.q)
        w.F32(q);
    // Type in the low six bits, side in the top two: a bottle (4) with side 1 gives 4 + 64 = 68,
    // which the reader splits into 68 & 63 = 4 and 68 >> 6 = 1.
    w.U8(static_cast<uint32_t>(p.uPropType & 63) | (static_cast<uint32_t>(p.uSide & 3) << 6));
    w.U8(p.uRosterSlot & 63);
    // Fills up the 34 bytes written so far to 48, so no stale buffer bytes are stored.
    w.Zero(14);
    return PROP_PACKET_SIZE;
}

bool DecodePropPacket(const uint8_t* in, unsigned int size, tPropReplayPacket& out)
{
    if (in == nullptr || size != PROP_PACKET_SIZE)
        return false;
    cDBByteReader r(in);
    tPropReplayPacket p{};
    p.v3Position.x = r.F32();
    p.v3Position.y = r.F32();
    p.v3Position.z = r.F32();
    r.Skip(4);
    for (float& q : p.q)
        q = r.F32();
    const uint8_t typeAndSide = r.U8();
    p.uPropType = typeAndSide & 63;
    p.uSide = typeAndSide >> 6;
    p.uRosterSlot = r.U8() & 63;
    // Six bits can say up to 63 but only 0 to 4 name a prop type.
    if (p.uPropType >= ebp_NumProps)
        return false;
    out = p;
    return true;
}
