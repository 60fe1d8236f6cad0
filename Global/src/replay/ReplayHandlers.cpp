/*
 * Rebuilds people, puck, nets, props, glass and game state from stored replay packets.
 * HandlePacket gets the packet before the shown moment and the one after it, with t as the
 * position between them; moving objects are blended, while glass and game state use the first
 * packet only. For drawn objects a frame runs BeginFrame, HandlePacket for its packets, then Draw,
 * tied together by bUsedThisFrame. ExitReplay frees the objects made for the replay or, for glass,
 * shows the live state again. The biped slots are static and shared with the prop handler, which
 * hangs carried props on the people in them.
 */
#include "Global/src/replay/ReplayHandlers.h"

#include <cmath>

#include "Global/src/animation/Animation.h"
#include "Global/src/animation/Animator.h"
#include "Global/src/camera/ReplayCameraController.h"
#include "Global/src/db/DBLittleEndian.h"
#include "Global/src/gRender/DrawableBiped.h"
#include "Global/src/gRender/DrawableBipedReplay.h"
#include "Global/src/gRender/DrawableNet.h"
#include "Global/src/gRender/DrawableProp.h"
#include "Global/src/gRender/DrawablePuck.h"
#include "Global/src/phobject/NetMesh.h"
#include "Global/src/physics/Pmath.h"
#include "Global/src/replay/ReplayInterface.h"
#include "psx2/src/stadium/Glass.h"

cGlassReplayHandler* pGlassReplayHandler = nullptr;
cGamestateReplayHandler* pGamestateReplayHandler = nullptr;
tGamestateReplayPacket gGamestateReplayPacket = {};

tDrawableBiped* tBipedReplayHandler::Biped[NUM_BIPEDS] = {};
unsigned int tBipedReplayHandler::uOrdinal[NUM_BIPEDS] = {};
// While this is set, the slot stays bound from frame to frame to the person in uOrdinal; Draw
// clears it once a frame brings no packet for that person.
bool tBipedReplayHandler::bAllocated[NUM_BIPEDS] = {};
bool tBipedReplayHandler::bUsedThisFrame[NUM_BIPEDS] = {};
tDrawableNet* tNetReplayHandler::Nets[NUM_NETS] = {};
bool tNetReplayHandler::bUsedThisFrame[NUM_NETS] = {};

namespace {

// Both ends exact: t 0 gives a and t 1 gives b, bit for bit, so a replay
// stopped on a stored packet shows exactly what was stored.
float Lerp(float a, float b, float t)
{
    // The shorter a + (b - a) * t can miss b at t 1, since b - a may round.
    return a * (1.0f - t) + b * t;
}

bVector3 Lerp(const bVector3& a, const bVector3& b, float t)
{
    return bVector3(Lerp(a.x, b.x, t), Lerp(a.y, b.y, t), Lerp(a.z, b.z, t));
}

tQuaternion QuatOf(const float q[4])
{
    return tQuaternion(q[0], q[1], q[2], q[3]);
}

tQuaternion QuatOf(const int16_t q[4])
{
    tQuaternion r(FixedToFloat_2_14(q[0]), FixedToFloat_2_14(q[1]), FixedToFloat_2_14(q[2]), FixedToFloat_2_14(q[3]));
    Normalize(r);
    return r;
}

void PoseMatrix(bMatrix4x4& m, const tQuaternion& q, const bVector3& scale, const bVector3& position)
{
    tMatrix3x3 rotation;
    QuaternionToMatrix(rotation, q);
    RecomposeMatrix(m, rotation, scale, position);
}

const bVector3 kUnitScale(1.0f, 1.0f, 1.0f);

}  // namespace

// Blends two rotations along the shorter way at an even angular speed. For quaternions 45 degrees
// apart and t 0.5, both weights are 0.3827 / 0.7071 = 0.541. At or beyond either end the input is
// returned untouched, not even normalized.
void ReplaySlerp(tQuaternion& out, const tQuaternion& a, const tQuaternion& b, float t)
{
    if (t <= 0.0f) {
        out = a;
        return;
    }
    if (t >= 1.0f) {
        out = b;
        return;
    }
    float cosine = a.q0 * b.q0 + a.q1 * b.q1 + a.q2 * b.q2 + a.q3 * b.q3;
    float sign = 1.0f;
    // q and -q are the same rotation; a negative cosine means b is the farther one of the pair, so
    // its weight is negated.
    if (cosine < 0.0f) {
        cosine = -cosine;
        sign = -1.0f;
    }
    float wa = 1.0f - t;
    float wb = t;
    // Nearly the same rotation: the straight line is as good and keeps the
    // division by the sine away from zero.
    if (cosine < 0.9995f) {
        // The test above also keeps a cosine that rounding pushed past 1 away from acos, which
        // would return NaN.
        const float angle = std::acos(cosine);
        const float s = std::sin(angle);
        wa = std::sin((1.0f - t) * angle) / s;
        wb = std::sin(t * angle) / s;
    }
    wb *= sign;
    out = tQuaternion(wa * a.q0 + wb * b.q0, wa * a.q1 + wb * b.q1, wa * a.q2 + wb * b.q2, wa * a.q3 + wb * b.q3);
    Normalize(out);
}

// Angles are 16-bit and wrap, so the difference read as signed gives the shorter way round. From
// 65000 to 500 it is 1036, not -64500; at t 0.75 the sum 65777 wraps to 241.
unsigned short ReplayAngleLerp(unsigned short a, unsigned short b, float t)
{
    const int16_t difference = static_cast<int16_t>(static_cast<uint16_t>(b - a));
    return static_cast<unsigned short>(a + static_cast<int>(static_cast<float>(difference) * t));
}

// People.

tBipedReplayHandler::~tBipedReplayHandler()
{
    for (tDrawableBiped*& biped : Biped) {
        delete biped;
        biped = nullptr;
    }
}

void tBipedReplayHandler::MakeBipeds()
{
    for (int i = 0; i < NUM_BIPEDS; ++i)
        if (Biped[i] == nullptr)
            Biped[i] = new tDrawableBiped(i < NUM_GOALIES ? GOALIE : SKATER);
}

void tBipedReplayHandler::EnterReplay()
{
    MakeBipeds();
    for (int i = 0; i < NUM_BIPEDS; ++i)
        bAllocated[i] = bUsedThisFrame[i] = false;
}

void tBipedReplayHandler::ExitReplay()
{
    // The copies go with their props: the match keeps no memory of its
    // replays, and the next replay binds them to the rosters afresh.
    for (int i = 0; i < NUM_BIPEDS; ++i) {
        bAllocated[i] = bUsedThisFrame[i] = false;
        if (Biped[i] == nullptr)
            continue;
        for (tDrawableProp*& prop : Biped[i]->pProps) {
            delete prop;
            prop = nullptr;
        }
        delete Biped[i];
        Biped[i] = nullptr;
    }
}

void tBipedReplayHandler::BeginFrame()
{
    for (int i = 0; i < NUM_BIPEDS; ++i) {
        bUsedThisFrame[i] = false;
        if (!bAllocated[i] || Biped[i] == nullptr)
            continue;
        // Carried props are hidden here and shown again by tPropReplayHandler::HandlePacket, so
        // one without a packet this frame stays out of sight.
        for (tDrawableProp* prop : Biped[i]->pProps)
            if (prop != nullptr)
                prop->bVisible = 0;
    }
}

// Also lets go of people: a slot without a packet this frame loses its binding here and is free
// for someone else in the next one.
void tBipedReplayHandler::Draw()
{
    for (int i = 0; i < NUM_BIPEDS; ++i) {
        if (!bAllocated[i])
            continue;
        if (bUsedThisFrame[i])
            Biped[i]->Draw();
        else
            bAllocated[i] = false;
    }
}

void tBipedReplayHandler::DrawEffects()
{
    for (int i = 0; i < NUM_BIPEDS; ++i)
        if (bAllocated[i] && bUsedThisFrame[i])
            Biped[i]->DrawEffects();
}

// Looks at the spine joint and seeks the person's position at height 0. nUID carries the ordinal,
// which GetReplayBipedFromUID turns back into the biped. Once Take returns null, the remaining
// people are left out.
void tBipedReplayHandler::GetCameraTarget(bList* targets)
{
    for (int i = 0; i < NUM_BIPEDS; ++i) {
        if (!bAllocated[i] || !bUsedThisFrame[i] || Biped[i]->WorldMatrix == nullptr)
            continue;
        tReplayTarget* target = tReplayTarget::Take();
        if (target == nullptr)
            return;
        const bMatrix4x4& m = *Biped[i]->WorldMatrix;
        target->nUID = static_cast<int>(uOrdinal[i]);
        target->nNumTargets = 1;
        target->v3LookAtPoint[0] = Biped[i]->GetJointCentre(eBJI_Spine2);
        target->v3SeekToPoint[0] = bVector3(m.m41, m.m42, 0.0f);
        targets->AddHead(target);
    }
}

tDrawableBiped* tBipedReplayHandler::GetReplayBipedFromUID(int ordinal)
{
    for (int i = 0; i < NUM_BIPEDS; ++i)
        if (bAllocated[i] && bUsedThisFrame[i] && uOrdinal[i] == static_cast<unsigned int>(ordinal))
            return Biped[i];
    return nullptr;
}

tDrawableBiped* tBipedReplayHandler::GetUsedBiped(int n)
{
    if (n < 0 || n >= NUM_BIPEDS || !bAllocated[n] || !bUsedThisFrame[n])
        return nullptr;
    return Biped[n];
}

// Binds the packet's person to a biped slot, copies the attributes, then blends heading, position
// and animation between the two packets. Without a readable second packet the first stands in for
// it and the pose holds still.
void tBipedReplayHandler::HandlePacket(unsigned int uid, const tPacketBuffer* data, const tPacketBuffer* data2,
                                       float t)
{
    tBipedReplayPacket before, after;
    if (data == nullptr || !DecodeBipedPacket(data->aData, data->uSize, before))
        return;
    if (data2 == nullptr || !DecodeBipedPacket(data2->aData, data2->uSize, after))
        after = before;
    const int kind = static_cast<int>(GetBits(before.uOtherAttributes, 3, 3));
    int first, last;
    if (kind == GOALIE) {
        first = 0;
        last = NUM_GOALIES;
    } else if (kind == SKATER) {
        first = NUM_GOALIES;
        last = NUM_BIPEDS;
    } else {
        // Referee and coaches are not replayed.
        return;
    }
    const unsigned int ordinal = ReplayPacketOrdinal(uid);
    // Three passes, in order of preference: the slot already bound to this ordinal, a free one,
    // then one bound to a person who has had no packet yet this frame. Putting the bound slot
    // first keeps people from swapping slots between frames. If all slots of the kind are used,
    // the packet is dropped.
    int slot = -1;
    for (int i = first; i < last && slot < 0; ++i)
        if (bAllocated[i] && uOrdinal[i] == ordinal)
            slot = i;
    for (int i = first; i < last && slot < 0; ++i)
        if (!bAllocated[i])
            slot = i;
    for (int i = first; i < last && slot < 0; ++i)
        if (!bUsedThisFrame[i])
            slot = i;
    if (slot < 0 || Biped[slot] == nullptr)
        return;
    uOrdinal[slot] = ordinal;
    bAllocated[slot] = true;
    bUsedThisFrame[slot] = true;
    tDrawableBiped& b = *Biped[slot];

    // Flags and numbers cannot be blended, so each comes from one packet. The fields read in this
    // method fill the low 16 bits: team 0, handedness 1, bench 2, kind 3 to 5, body type 6 and 7,
    // roster number 8 to 15.
    const uint32_t other = before.uOtherAttributes;
    b.nTeamType = static_cast<int>(GetBits(other, 0, 1));
    b.bIsBenchGuy = static_cast<uint8_t>(GetBits(other, 2, 1));
    b.nBodyType = static_cast<int16_t>(GetBits(other, 6, 2));
    b.nRosterNumber = static_cast<int16_t>(GetBits(other, 8, 8));
    b.uDrawAttributes = before.uDrawAttributes;
    b.bVisible = 1;
    b.SetRosterEntry(b.nTeamType, b.nRosterNumber, nullptr);
    b.bHandedness = static_cast<uint8_t>(GetBits(after.uOtherAttributes, 1, 1));
    b.aTheta = ReplayAngleLerp(before.aTheta, after.aTheta, t);
    b.aAITheta = b.aTheta;
    b.aHeadSpin = ReplayAngleLerp(before.aHeadSpin, after.aHeadSpin, t);
    b.aHeadTilt = ReplayAngleLerp(before.aHeadTilt, after.aHeadTilt, t);
    bVector4 position(Lerp(FixedToFloat_10_6(before.x), FixedToFloat_10_6(after.x), t),
                      Lerp(FixedToFloat_10_6(before.y), FixedToFloat_10_6(after.y), t), 0.0f, 1.0f);

    // Both poses go through the same biped, one after the other: the earlier packet's slots are
    // loaded and blended first, then the later packet's are loaded and blended with weight t.
    // AnimatePose has to wait for both.
    LoadBipedPacketSlots(b, before);
    b.AnimateQuats();
    b.BlendQuats(0.0f, true);
    LoadBipedPacketSlots(b, after);
    b.AnimateQuats();
    b.BlendQuats(t, false);
    b.AnimatePose();
    b.RebuildWorldMatrix(position, b.aTheta);
    b.AnimateFinish();
    AnimatorUpdateEnd(&b);
}

// The puck.

tPuckReplayHandler::~tPuckReplayHandler()
{
    ExitReplay();
}

void tPuckReplayHandler::EnterReplay()
{
    for (int i = 0; i < NUM_PUCKS; ++i) {
        // The pointers are dropped, not deleted, so an ExitReplay has to come before each further
        // EnterReplay.
        Puck[i] = nullptr;
        bUsedThisFrame[i] = false;
    }
}

void tPuckReplayHandler::ExitReplay()
{
    for (int i = 0; i < NUM_PUCKS; ++i) {
        delete Puck[i];
        Puck[i] = nullptr;
        bUsedThisFrame[i] = false;
    }
}

void tPuckReplayHandler::BeginFrame()
{
    for (bool& used : bUsedThisFrame)
        used = false;
}

// Only puck 0 is drawn, has effects and serves as a camera target; a packet for another index just
// updates that puck's state.
void tPuckReplayHandler::Draw()
{
    if (Puck[0] != nullptr && bUsedThisFrame[0])
        Puck[0]->Draw();
}

void tPuckReplayHandler::DrawEffects()
{
    if (Puck[0] != nullptr && bUsedThisFrame[0])
        Puck[0]->DrawEffects();
}

void tPuckReplayHandler::GetCameraTarget(bList* targets)
{
    if (Puck[0] == nullptr)
        return;
    tReplayTarget* target = tReplayTarget::Take();
    if (target == nullptr)
        return;
    const bMatrix4x4& m = Puck[0]->WorldMatrix;
    target->nUID = static_cast<int>(Puck[0]->uReplayUID);
    target->nNumTargets = 1;
    target->v3LookAtPoint[0] = bVector3(m.m41, m.m42, m.m43);
    target->v3SeekToPoint[0] = bVector3(m.m41, m.m42, 0.0f);
    targets->AddHead(target);
}

void tPuckReplayHandler::HandlePacket(unsigned int uid, const tPacketBuffer* data, const tPacketBuffer* data2,
                                      float t)
{
    tPuckReplayPacket before, after;
    if (data == nullptr || !DecodePuckPacket(data->aData, data->uSize, before))
        return;
    if (data2 == nullptr || !DecodePuckPacket(data2->aData, data2->uSize, after))
        after = before;
    const int index = before.bIsVirtualPuck;
    if (index < 0 || index >= NUM_PUCKS)
        return;
    if (Puck[index] == nullptr) {
        Puck[index] = new tDrawablePuck();
        // Set only when the puck is made, so it stays the first packet's ordinal until ExitReplay.
        Puck[index]->uReplayUID = ReplayPacketOrdinal(uid);
    }
    tDrawablePuck& puck = *Puck[index];
    // Attributes and owner come from the earlier packet; the pose lies
    // between the two.
    ApplyPuckPacket(puck, before);
    tQuaternion q;
    ReplaySlerp(q, QuatOf(before.q), QuatOf(after.q), t);
    PoseMatrix(puck.WorldMatrix, q, tDrawablePuck::v3Scale, Lerp(before.v3Position, after.v3Position, t));
    bUsedThisFrame[index] = true;
}

// The nets.

tNetReplayHandler::~tNetReplayHandler()
{
    ExitReplay();
}

void tNetReplayHandler::EnterReplay()
{
    for (int i = 0; i < NUM_NETS; ++i) {
        if (Nets[i] == nullptr)
            Nets[i] = new tDrawableNet(i == 0 ? 1 : -1);
        bUsedThisFrame[i] = false;
    }
}

void tNetReplayHandler::ExitReplay()
{
    for (int i = 0; i < NUM_NETS; ++i) {
        bUsedThisFrame[i] = false;
        if (Nets[i] == nullptr)
            continue;
        for (tNetMesh*& mesh : Nets[i]->pNetMeshes) {
            delete mesh;
            mesh = nullptr;
        }
        delete Nets[i];
        Nets[i] = nullptr;
    }
}

void tNetReplayHandler::BeginFrame()
{
    for (bool& used : bUsedThisFrame)
        used = false;
}

void tNetReplayHandler::Draw()
{
    for (int i = 0; i < NUM_NETS; ++i)
        if (Nets[i] != nullptr && bUsedThisFrame[i])
            Nets[i]->Draw();
}

tDrawableNet* tNetReplayHandler::GetNet(int n)
{
    if (n < 0 || n >= NUM_NETS || !bUsedThisFrame[n])
        return nullptr;
    return Nets[n];
}

namespace {

// A packet without a pose is the net standing on its goal line.
void RestingPose(tNetReplayPacket& p)
{
    if (p.uAttributes & (NET_RIPPLING | NET_MOVED))
        return;
    const bool positive = (p.uAttributes & NET_POSITIVE_END) != 0;
    p.v3Position = bVector3(0.0f, positive ? NET_REST_Y : -NET_REST_Y, 0.0f);
    // The two quaternions are at right angles, which makes the rotations half a turn apart, one
    // for each end of the ice.
    const float rest[2][4] = {{0.0f, 0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f, 0.0f}};
    for (int i = 0; i < 4; ++i)
        p.q[i] = rest[positive ? 1 : 0][i];
}

}  // namespace

void tNetReplayHandler::HandlePacket(unsigned int, const tPacketBuffer* data, const tPacketBuffer* data2, float t)
{
    tNetReplayPacket before, after;
    if (data == nullptr || !DecodeNetPacket(data->aData, data->uSize, before))
        return;
    if (data2 == nullptr || !DecodeNetPacket(data2->aData, data2->uSize, after))
        after = before;
    // The uid is not used: nets take slots in the order their packets arrive in the frame, and a
    // packet that finds no free slot is ignored.
    int slot = -1;
    for (int i = 0; i < NUM_NETS && slot < 0; ++i)
        if (Nets[i] != nullptr && !bUsedThisFrame[i])
            slot = i;
    if (slot < 0)
        return;
    bUsedThisFrame[slot] = true;
    tDrawableNet& net = *Nets[slot];
    // A net at rest in one packet and moved in the other can be blended only if both have a pose.
    RestingPose(before);
    RestingPose(after);
    tQuaternion q;
    ReplaySlerp(q, QuatOf(before.q), QuatOf(after.q), t);
    PoseMatrix(net.WorldMatrix, q, kUnitScale, Lerp(before.v3Position, after.v3Position, t));
    net.nWhichEndOfIce = (before.uAttributes & NET_POSITIVE_END) ? 1 : -1;
    // The earlier packet's light counts when it is lit, otherwise the later one's, so the light
    // shows over the whole interval if either packet has it.
    const uint32_t light = (before.uAttributes & NET_LIGHT_BITS) != 0 ? before.uAttributes : after.uAttributes;
    net.uGoalLightState = (light & NET_LIGHT_BITS) >> NET_LIGHT_SHIFT;

    if (net.pNetMeshes[0] == nullptr) {
        net.pNetMeshes[0] = new tNetMesh(&net);
        net.pNetMeshes[0]->InitAsSideMesh();
    }
    if (net.pNetMeshes[1] == nullptr) {
        net.pNetMeshes[1] = new tNetMesh(&net);
        net.pNetMeshes[1]->InitAsTopMesh();
    }
    tNetMesh& mesh = *net.pNetMeshes[0];
    const bool rippleBefore = (before.uAttributes & NET_RIPPLING) != 0;
    const bool rippleAfter = (after.uAttributes & NET_RIPPLING) != 0;
    mesh.bIsRippling = (rippleBefore || rippleAfter) ? 1 : 0;
    if (!mesh.bIsRippling)
        return;
    const unsigned int count = mesh.X.uDimension < static_cast<unsigned>(NET_PACKET_VERTICES)
                                   ? mesh.X.uDimension
                                   : static_cast<unsigned>(NET_PACKET_VERTICES);
    for (unsigned int i = 0; i < count; ++i) {
        // For a packet without ripple the mesh's current vertex stands in, so the blend starts
        // from or heads for the shape the mesh holds now.
        const bVector3 now(mesh.X[i].x, mesh.X[i].y, mesh.X[i].z);
        const bVector3 a = rippleBefore ? UnpackNetVertex(before.aNetting[i], before.v3Position) : now;
        const bVector3 b = rippleAfter ? UnpackNetVertex(after.aNetting[i], after.v3Position) : now;
        const bVector3 v = Lerp(a, b, t);
        mesh.X[i] = bVector4(v.x, v.y, v.z, mesh.X[i].w);
    }
    mesh.UpdateMeshVertices();
}

bool cReplayUpdateTimer::TestForUpdate(float dt)
{
    return ReplayPacketDue(mfTime, mfUpdateRate, dt);
}

// Three 32-bit fields in the order ReadGamestatePacket takes them; the two must change together.
void WriteGamestatePacket(const tGamestateReplayPacket& packet, uint8_t* out)
{
    cDBByteWriter w(out);
    w.U32(static_cast<uint32_t>(packet.score[0]));
    w.U32(static_cast<uint32_t>(packet.score[1]));
    w.U32(static_cast<uint32_t>(packet.period));
}

tGamestateReplayPacket ReadGamestatePacket(const uint8_t* in)
{
    cDBByteReader r(in);
    tGamestateReplayPacket packet;
    packet.score[0] = r.S32();
    packet.score[1] = r.S32();
    packet.period = r.S32();
    return packet;
}

cGamestateReplayHandler::cGamestateReplayHandler()
{
    RegisterReplayObject("cGState", this, &uReplayTypeUID, &uReplayUID);
}

// Scores and period are not blended: the first packet's values hold until another packet replaces
// them. A missing or short packet leaves the last state as it is.
void cGamestateReplayHandler::HandlePacket(unsigned int, const tPacketBuffer* data, const tPacketBuffer*, float)
{
    if (data == nullptr || data->uSize < nGamestatePacketBytes)
        return;
    gGamestateReplayPacket = ReadGamestatePacket(data->aData);
}

cGlassReplayHandler::cGlassReplayHandler()
{
    RegisterReplayObject("cGlass", this, &uReplayTypeUID, &uReplayUID);
}

// Adds the pane to the live list, unless the list is full, and zeroes the timer so that the next
// StoreReplayPacket tries to write at once instead of waiting out the interval.
void cGlassReplayHandler::BreakGlass(int pane)
{
    if (nNumBrokenPanes < MAX_BROKEN_PANES)
        nBrokenPanes[nNumBrokenPanes++] = pane;
    fTimeToSave = 0.0f;
}

void cGlassReplayHandler::MakeGlass(int pane)
{
    // Closes the gaps in place; kept never passes i, so no entry is overwritten before it is read.
    // Removing 4 from 4, 7, 4 leaves just 7, so a pane listed twice goes entirely.
    int kept = 0;
    for (int i = 0; i < nNumBrokenPanes; ++i)
        if (nBrokenPanes[i] != pane)
            nBrokenPanes[kept++] = nBrokenPanes[i];
    nNumBrokenPanes = kept;
    fTimeToSave = 0.0f;
}

namespace {

// Every pane whole, then the listed ones broken.
void ShowPanes(const int* panes, int count)
{
    for (int i = 0; i < numbars; ++i)
        MakeOrBreakPane(i, 0);
    for (int i = 0; i < count; ++i)
        if (panes[i] >= 0 && panes[i] < numbars)
            MakeOrBreakPane(panes[i], 1);
}

}  // namespace

// Shows the packet's panes without touching nBrokenPanes, which keeps the live state for
// ExitReplay.
void cGlassReplayHandler::HandlePacket(unsigned int, const tPacketBuffer* data, const tPacketBuffer*, float)
{
    if (data == nullptr || data->uSize < 2)
        return;
    cDBByteReader r(data->aData);
    int count = static_cast<int>(r.U16());
    // What the packet holds, never more than the list's room.
    const int held = static_cast<int>((data->uSize - 2) / 2);
    // A count of 5 in an 8-byte packet is cut to (8 - 2) / 2 = 3.
    if (count > held)
        count = held;
    if (count > MAX_BROKEN_PANES)
        count = MAX_BROKEN_PANES;
    int panes[MAX_BROKEN_PANES];
    for (int i = 0; i < count; ++i)
        panes[i] = static_cast<int>(r.U16());
    ShowPanes(panes, count);
}

void cGlassReplayHandler::ExitReplay()
{
    ShowPanes(nBrokenPanes, nNumBrokenPanes);
}

void cGlassReplayHandler::StoreReplayPacket(float dt)
{
    fTimeToSave -= dt;
    if (fTimeToSave > 0.0f)
        return;
    // Set before the packet is opened, so after a failed open the next try waits a full interval,
    // unless a pane changes first.
    fTimeToSave = STORE_INTERVAL;
    uint8_t* out = OpenReplayPacket(uReplayTypeUID, uReplayUID, dt);
    if (out == nullptr)
        return;
    cDBByteWriter w(out);
    w.U16(static_cast<uint32_t>(nNumBrokenPanes));
    for (int i = 0; i < nNumBrokenPanes; ++i)
        w.U16(static_cast<uint32_t>(nBrokenPanes[i]));
    // Two bytes for the count and two per pane: 3 panes close at 8 bytes.
    pNewReplayBuffer->ClosePacket(2u + 2u * static_cast<unsigned int>(nNumBrokenPanes));
}

// Props.

void tPropReplayHandler::EnterReplay()
{
    for (int i = 0; i < NUM_PROPS; ++i)
        bUsedThisFrame[i] = false;
}

// Props holds just the water bottles; carried props hang on the bipeds and are deleted by
// tBipedReplayHandler::ExitReplay.
void tPropReplayHandler::ExitReplay()
{
    for (int i = 0; i < NUM_PROPS; ++i) {
        delete Props[i];
        Props[i] = nullptr;
        bUsedThisFrame[i] = false;
    }
}

void tPropReplayHandler::BeginFrame()
{
    for (bool& used : bUsedThisFrame)
        used = false;
}

void tPropReplayHandler::Draw()
{
    for (int i = 0; i < NUM_PROPS; ++i)
        if (Props[i] != nullptr && bUsedThisFrame[i])
            Props[i]->Draw();
}

// A water bottle takes a free slot of Props, while any other prop is found through the person who
// carries it. Both paths end in the same blend of the pose.
void tPropReplayHandler::HandlePacket(unsigned int uid, const tPacketBuffer* data, const tPacketBuffer* data2,
                                      float t)
{
    tPropReplayPacket before, after;
    if (data == nullptr || !DecodePropPacket(data->aData, data->uSize, before))
        return;
    if (data2 == nullptr || !DecodePropPacket(data2->aData, data2->uSize, after))
        after = before;
    const unsigned int ordinal = ReplayPacketOrdinal(uid);
    tDrawableProp* prop = nullptr;
    if (before.uPropType == ebp_WaterBottle) {
        // Bottles are not matched by ordinal: the first slot unused this frame serves, so an
        // object may stand for another bottle in the next frame and its type and uid are set anew
        // each time.
        for (int i = 0; i < NUM_PROPS && prop == nullptr; ++i) {
            if (bUsedThisFrame[i])
                continue;
            if (Props[i] == nullptr)
                Props[i] = new tDrawableProp();
            bUsedThisFrame[i] = true;
            prop = Props[i];
        }
        if (prop == nullptr)
            return;
        prop->PropID = ebp_WaterBottle;
        prop->uReplayUID = ordinal;
    } else {
        tDrawableBiped* owner = nullptr;
        // The packet names its owner by side and the low 6 bits of the roster number, so number 70
        // answers to 70 & 63 = 6. The person must already be bound to a biped slot; on a first
        // appearance the biped packet therefore has to be handled before the prop's, or the prop
        // is skipped.
        for (int i = 0; i < tBipedReplayHandler::NUM_BIPEDS && owner == nullptr; ++i) {
            tDrawableBiped* b = tBipedReplayHandler::Biped[i];
            if (tBipedReplayHandler::bAllocated[i] && b != nullptr && (b->nRosterNumber & 63) == before.uRosterSlot &&
                b->nTeamType == before.uSide)
                owner = b;
        }
        if (owner == nullptr || before.uPropType >= NUM_BIPED_PROPS)
            return;
        // A reference, so that a new prop lands in the biped's own array, where BeginFrame hides
        // it and ExitReplay deletes it.
        tDrawableProp*& own = owner->pProps[before.uPropType];
        if (own == nullptr) {
            own = new tDrawableProp(owner, static_cast<ePropType>(before.uPropType));
            own->uReplayUID = ordinal;
        }
        own->bVisible = 1;
        prop = own;
    }
    tQuaternion q;
    ReplaySlerp(q, QuatOf(before.q), QuatOf(after.q), t);
    PoseMatrix(prop->WorldMatrix, q, kUnitScale, Lerp(before.v3Position, after.v3Position, t));
}
