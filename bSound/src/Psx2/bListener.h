// The ear of positional sound. The game places it each frame from the
// camera; sources measure their distance and direction from it.
#pragma once

#include <cstdint>

#include "bWare/inc/bVector.h"

class bListener {
public:
    // A null position puts the listener just above the origin.
    explicit bListener(bVector3* position = nullptr);
    virtual ~bListener() = default;

    // A null pointer changes nothing.
    void SetPosition(bVector3* position);
    // A null front changes nothing; a null top becomes (0, 1, 0).
    void SetOrientation(bVector3* front, bVector3* top);

    // Distance in all three axes.
    virtual float GetDistanceFromListener(const bVector3& point);
    // Direction of the point in the horizontal plane, 65536 to a turn:
    // 0 ahead, 0x4000 right, 0x8000 behind, 0xC000 left.
    virtual unsigned short GetAzimuthTo(const bVector3& point);

    bVector3 m_orientationFront;  // only x and y are used
    bVector3 m_orientationTop;
    bVector3 m_position;
    bVector3 m_velocity;
    float m_fDistanceFactor;
    float m_fDopplerFactor;
    float m_fRolloffFactor;
    uint32_t m_nMode;
};
