// The drawing half of a loose piece of equipment or the net's water bottle:
// its world matrix and its replay packet. Gloves, sticks and helmets are
// drawn with their person; only the bottle is drawn here.
#pragma once

#include <cstdint>

#include "bWare/inc/bVector.h"

class tDrawableBiped;

enum ePropType {
    ebp_RightGlove = 0,
    ebp_LeftGlove = 1,
    ebp_Stick = 2,
    ebp_Helmet = 3,
    ebp_WaterBottle = 4,
    ebp_NumProps = 5,
};

class tDrawableProp {
public:
    // An unattached prop; it registers nothing.
    tDrawableProp();
    // A prop of a person (or none): registers the prop packet type and an
    // object id unless a replay is playing; visible.
    tDrawableProp(tDrawableBiped* owner, ePropType type);
    virtual ~tDrawableProp();
    tDrawableProp(const tDrawableProp&) = delete;
    tDrawableProp& operator=(const tDrawableProp&) = delete;

    void Draw();
    // Gathers dt; stores a packet once a quarter second has gathered, or at
    // once while the prop handler asks for it.
    void StoreReplayPacket(float dt);

    tDrawableBiped* pBiped = nullptr;
    ePropType PropID = ebp_RightGlove;
    bMatrix4x4 WorldMatrix;
    unsigned char bVisible = 1;
    uint32_t uReplayUID = 0xFFFFFFFFu;
    float fTimeSinceReplayStored = 0.0f;

    static uint32_t uReplayTypeUID;
};

// The prop packet, 48 bytes on the wire. Side 3 and roster slot 63 stand
// for a prop nobody owns.
struct tPropReplayPacket {
    bVector3 v3Position;
    float q[4];  // orientation, scalar first
    uint8_t uPropType;  // 6 bits
    uint8_t uSide;      // 2 bits
    uint8_t uRosterSlot;  // 6 bits
};
constexpr unsigned int PROP_PACKET_SIZE = 48;
constexpr uint8_t PROP_NO_SIDE = 3;
constexpr uint8_t PROP_NO_ROSTER_SLOT = 63;
unsigned int EncodePropPacket(const tPropReplayPacket& packet, uint8_t* out);
// False (out untouched) unless the payload is exactly one prop packet of a
// known prop type.
bool DecodePropPacket(const uint8_t* in, unsigned int size, tPropReplayPacket& out);
tPropReplayPacket MakePropPacket(const tDrawableProp& prop);
