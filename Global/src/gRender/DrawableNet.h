// The drawing half of a goal: the frame model, the water bottle on its roof
// and the two netting panels, and the net's replay packet. The goal's
// physics body derives from it and keeps the matrix, meshes and light state
// current.
#pragma once

#include <cstdint>

#include "Global/src/physics/AABBTree.h"
#include "Global/src/physics/CollisionTests.h"
#include "bWare/inc/bVector.h"

class tNetMesh;
class tPhysicsProp;
struct geomSOLID;
class DadiTexture;

// The arena's net frame model and its netting texture; the arena set-up
// loads them, null until then.
extern geomSOLID* Net_SOLID;
extern DadiTexture* netTex;

class tDrawableNet {
public:
    // Registers the net packet type and an object id unless a replay is
    // playing.
    explicit tDrawableNet(int whichEnd);
    virtual ~tDrawableNet();
    tDrawableNet(const tDrawableNet&) = delete;
    tDrawableNet& operator=(const tDrawableNet&) = delete;

    void Draw();
    // Gathers dt; a packet at most every quarter second.
    void StoreReplayPacket(float dt);

    uint32_t uReplayUID = 0xFFFFFFFFu;
    float fTimeSinceReplayStored = 0.0f;
    bMatrix4x4 WorldMatrix;
    tCollisionFace4 NetOpening;  // the goal-mouth face
    tNetMesh* pNetMeshes[2] = {nullptr, nullptr};  // 0 side panel, 1 top panel
    tAABBTree* pAABBTree = nullptr;
    uint32_t uGoalLightState = 0;  // two bits are recorded
    tPhysicsProp* pWaterBottle = nullptr;
    int nWhichEndOfIce;  // +1 or -1

    static uint32_t uReplayTypeUID;
};

// The net packet: 4 bytes for a net at its place, 36 with the pose of a
// moved net, 276 with the pose and the rippling netting.
constexpr uint32_t NET_RIPPLING = 1u << 0;
constexpr uint32_t NET_LIGHT_SHIFT = 1;
constexpr uint32_t NET_LIGHT_BITS = 3u << NET_LIGHT_SHIFT;
constexpr uint32_t NET_POSITIVE_END = 1u << 3;
constexpr uint32_t NET_MOVED = 1u << 4;
constexpr int NET_PACKET_VERTICES = 60;
constexpr unsigned int NET_PACKET_SIZE_AT_REST = 4;
constexpr unsigned int NET_PACKET_SIZE_MOVED = 36;
constexpr unsigned int NET_PACKET_SIZE_RIPPLING = 276;
// The goal lines the nets stand on.
constexpr float NET_REST_Y = 24.331f;

struct tNetReplayPacket {
    uint32_t uAttributes;
    bVector3 v3Position;
    float q[4];  // orientation, scalar first
    uint32_t aNetting[NET_PACKET_VERTICES];  // 10:10:10 offsets from the position
};
// The size the attribute word asks for.
unsigned int NetPacketSize(uint32_t attributes);
// Writes the packet; returns its size.
unsigned int EncodeNetPacket(const tNetReplayPacket& packet, uint8_t* out);
// False (out untouched) when the size is not the one the attribute word
// asks for or an unknown attribute bit is set.
bool DecodeNetPacket(const uint8_t* in, unsigned int size, tNetReplayPacket& out);
tNetReplayPacket MakeNetPacket(const tDrawableNet& net);
// One netting point as a packet word: each axis of point - origin in 2 mm
// steps around 512, clamped to 0..1023.
uint32_t PackNetVertex(const bVector3& point, const bVector3& origin);
bVector3 UnpackNetVertex(uint32_t word, const bVector3& origin);
// A net is moved once its y is neither goal line's.
bool IsNetMoved(const bMatrix4x4& world);
