/*
 * Holds the place and facing of the ear and answers how far away and in which direction a point
 * lies. The setters copy the caller's vectors, and both queries compute afresh from the stored
 * values at each call.
 */
#include "bSound/src/Psx2/bListener.h"

#include <cmath>

#include "bWare/inc/bMath.h"

bListener::bListener(bVector3* position)
    : m_orientationFront(1.0f, 0.0f, 0.0f), m_orientationTop(0.0f, 0.0f, 0.0f),
      m_position(0.0f, 0.0f, 0.1f), m_velocity(0.0f, 0.0f, 0.0f), m_fDistanceFactor(1.0f),
      m_fDopplerFactor(1.0f), m_fRolloffFactor(1.0f), m_nMode(1)
{
    if (position)
        m_position = *position;
}

void bListener::SetPosition(bVector3* position)
{
    if (position)
        m_position = *position;
}

void bListener::SetOrientation(bVector3* front, bVector3* top)
{
    if (!front)
        return;
    m_orientationFront = *front;
    m_orientationTop = top ? *top : bVector3(0.0f, 1.0f, 0.0f);
}

float bListener::GetDistanceFromListener(const bVector3& point)
{
    const float dx = point.x - m_position.x;
    const float dy = point.y - m_position.y;
    const float dz = point.z - m_position.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

unsigned short bListener::GetAzimuthTo(const bVector3& point)
{
    // A point straight above or below has no horizontal direction; the
    // floor on the length keeps the division finite and yields a zero
    // direction, which the arcsine places at the side.
    float dx = point.x - m_position.x;
    float dy = point.y - m_position.y;
    float length = std::sqrt(dx * dx + dy * dy);
    if (length < 0.01f)
        length = 0.01f;
    const float nx = dx / length;
    const float ny = dy / length;

    float fx = m_orientationFront.x;
    float fy = m_orientationFront.y;
    float frontLength = std::sqrt(fx * fx + fy * fy);
    // A front pointing straight up or down has no horizontal part; dividing by 1 leaves a zero
    // direction, and each point then yields 16384.
    if (frontLength == 0.0f)
        frontLength = 1.0f;
    const float ux = fx / frontLength;
    const float uy = fy / frontLength;

    // The dot product is the cosine of the angle to the front, so its arcsine is a quarter turn
    // less that angle, and the sign of side tells left from right. Facing (1, 0), a point towards
    // (0, -1) has a = 0 and side = 1, giving 16384, the right; towards (0, 1) side is -1 and the
    // result wraps to 49152, the left.
    const unsigned a = bASin(nx * ux + ny * uy);
    const float side = nx * uy - ny * ux;
    const unsigned turn = side < 0.0f ? a - 16384u : 16384u - a;
    return static_cast<unsigned short>(turn & 0xFFFFu);
}
