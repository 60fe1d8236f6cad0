// Camera animations of the asset inventory: key frames 1/30 s apart, looked
// up by the hash of their name.
#pragma once

#include <cstdint>

// One key as stored (40 bytes).
struct CameraKey {
    float position[3];     // metres
    float orientation[4];  // quaternion r, i, j, k
    float fovx;            // half the horizontal field of view, 16-bit angle units
    float fovy;
    float targetDistance;  // millimetres
};
static_assert(sizeof(CameraKey) == 40, "a camera key is 40 bytes");

struct CameraAnimation {
    int32_t numKeys;
    float ticksPerFrame;
    char* name;
    int32_t id;            // bStringHash of the name
    CameraKey* cameraKeys; // numKeys keys
};

// The record as stored: the payload of the camera chunk's first sub-chunk.
// The name and key fields are the console's addresses and mean nothing here.
struct CameraAnimationRecord {
    int32_t numKeys;
    float ticksPerFrame;
    uint32_t name;
    int32_t id;
    uint32_t cameraKeys;
};
static_assert(sizeof(CameraAnimationRecord) == 20, "the stored camera record is 20 bytes");
