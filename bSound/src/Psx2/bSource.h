// Where one positioned sample sounds from. Updating it turns its distance
// and direction from the listener into the sample's volume and azimuth.
#pragma once

#include <cstdint>

#include "bWare/inc/bVector.h"

class bSample;

class bSource {
public:
    // Takes the full-volume and silent distances from the sample's record.
    explicit bSource(bSample* sample);

    void SetPosition(bVector3* position);  // null is ignored
    void SetPosition(bVector3 position);
    // Azimuth, distance and volume from the library's listener; the sample
    // gets the azimuth.
    void Update();

    float m_volume;
    float m_maxVolume;
    uint16_t m_azimuth;
    bVector3 m_position;
    bVector3 m_orientation;
    bVector3 m_velocity;
    float m_minDist;
    float m_maxDist;
    float m_distanceUnits;
    float m_fConeVolume;
    float m_distance;
    float m_fInsideAngle;
    float m_fOutsideAngle;
    bSample* m_pSample;
};
