/*
 * Gives the puck, net and prop drawables an identity world matrix to start from and counts their
 * replay packets. The two StoreReplayPacket methods read their argument differently: the puck
 * keeps it as the time of the packet, the prop adds it up as time passed.
 */
#include "Global/src/phobject/PhysicsDrawables.h"

namespace {

void SetIdentity(bMatrix4x4& m)
{
    m = bMatrix4x4{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

// A prop records its flight a few times a second; the replay interpolates.
constexpr float kPropPacketInterval = 0.25f;

}  // namespace

float tDrawablePuck::rRadius = 0.0381f;
float tDrawablePuck::rHalfHeight = 0.0127f;
bVector3 tDrawablePuck::v3Scale(1.0f, 1.0f, 1.0f);

tDrawablePuck::tDrawablePuck()
{
    SetIdentity(WorldMatrix);
}

tDrawablePuck::~tDrawablePuck() {}

void tDrawablePuck::StoreReplayPacket(float t)
{
    if (bIsVirtualPuck)
        return;
    ++nReplayPackets;
    rLastPacketTime = t;
}

tDrawableNet::tDrawableNet(int whichEnd) : nWhichEndOfIce(whichEnd)
{
    SetIdentity(WorldMatrix);
    NetOpening = tCollisionFace4{};
}

tDrawableNet::~tDrawableNet() {}

tDrawableProp::tDrawableProp(tDrawableBiped* owner, ePropType type) : pBiped(owner), PropID(type)
{
    SetIdentity(WorldMatrix);
}

tDrawableProp::~tDrawableProp() {}

void tDrawableProp::StoreReplayPacket(float t)
{
    rTimeSinceLastPacket += t;
    if (rTimeSinceLastPacket < kPropPacketInterval)
        return;
    // The excess is dropped, not carried over: steps of 0.1 store a packet at 0.3 and start again
    // from zero.
    rTimeSinceLastPacket = 0.0f;
    ++nReplayPackets;
}
