// The puck's drawing half: its world matrix, the scale that keeps it
// visible from afar, the motion-blur trail and its replay packet. The puck
// body and the look-ahead puck derive from it and keep the matrix current.
#pragma once

#include <cstdint>

#include "bWare/inc/bVector.h"

class tPlayer;

class tDrawablePuck {
public:
    // Registers the puck packet type and takes an object id; the blur trail
    // starts as identities.
    tDrawablePuck();
    virtual ~tDrawablePuck();
    tDrawablePuck(const tDrawablePuck&) = delete;
    tDrawablePuck& operator=(const tDrawablePuck&) = delete;

    void Draw();
    void DrawEffects();
    // The collision and drawing sizes from gPuckScale.
    void ReScale();
    // The puck's packet with the physics step dt; never for the look-ahead
    // puck.
    void StoreReplayPacket(float dt);
    // The drawing scale at a distance from the camera: 1 up to 10 m, growing
    // to 1.5 at 20 m and beyond, so that a far puck stays visible.
    static float DistanceScale(float distanceToCamera);

    bMatrix4x4 WorldMatrix;
    tPlayer* pOwner = nullptr;  // the carrier, or null
    uint32_t uOwnerReplayUid = 0;
    unsigned char bVisible = 1;
    unsigned char bIsVirtualPuck = 0;
    uint32_t uReplayUID = 0xFFFFFFFFu;
    static constexpr int NUM_BLUR_MATRICES = 10;
    bMatrix4x4 pBlurPuckMat[NUM_BLUR_MATRICES];
    // Bits 0x60 choose the model's mode (0xE0); 0x60 or 0x03 stop the blur.
    uint32_t uDrawAttributes = 0;
    bVector3 v3RenderScale;

    static uint32_t uReplayTypeUID;
    // The match's puck, whose position paces the people's packets: the
    // first puck made (the look-ahead puck is made from it), null when none.
    static tDrawablePuck* spGamePuck;
    static bVector3 v3Scale;
    // A regulation puck: three inches across, one inch thick.
    static float rRadius;
    static float rHalfHeight;
    // Written by the camera each frame, cleared by every draw.
    static float sfDistanceToCamera;
    static const float sfMinDistanceToScale;
    static const float sfMaxDistanceToScale;
    static const float sfMinScale;
    static const float sfMaxScale;
};

extern float gPuckScale;
extern int gRenderPuckBlur;
extern int gNumBlurPucks;
extern float gPuckBlurAlpha;
extern float rOfficialPuckRadius;
extern float rOfficialPuckHalfHeight;

// A player as the packets carry him: side x 256 + roster number, never an
// address. NO_PLAYER_CODE stands for no owner (or one who is not on the
// ice); side 0 roster 0 is a real player, so 0 cannot mean "none".
constexpr uint32_t NO_PLAYER_CODE = 0xFFFFFFFFu;
uint32_t PlayerReplayCode(const tPlayer* player);
// The player on the ice with that code now, or null.
tPlayer* PlayerFromReplayCode(uint32_t code);

// The puck packet, 48 bytes on the wire.
struct tPuckReplayPacket {
    bVector3 v3Position;
    int16_t q[4];  // rotation, 2.14 fixed point, scalar first
    uint8_t bIsVirtualPuck;
    uint32_t uDrawAttributes;
    uint32_t uOwnerCode;  // PlayerReplayCode of the carrier
    uint32_t uOwnerUid;   // the carrier's replay object id, 0 when free
};
constexpr unsigned int PUCK_PACKET_SIZE = 48;
// Writes the 48 bytes; returns PUCK_PACKET_SIZE.
unsigned int EncodePuckPacket(const tPuckReplayPacket& packet, uint8_t* out);
// False (out untouched) unless the payload is exactly one puck packet.
bool DecodePuckPacket(const uint8_t* in, unsigned int size, tPuckReplayPacket& out);
// The packet of a puck as it stands.
tPuckReplayPacket MakePuckPacket(const tDrawablePuck& puck);
// Poses a replay puck from one packet: rotation, the class-wide scale and
// position into its world matrix; attributes, owner (looked up by code)
// and owner id.
void ApplyPuckPacket(tDrawablePuck& puck, const tPuckReplayPacket& packet);
