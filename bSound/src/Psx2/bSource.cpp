/*
 * Turns a sound's position into a volume and an azimuth relative to the library's listener. The
 * volume is left in m_volume, while the azimuth is pushed to the sample.
 */
#include "bSound/src/Psx2/bSource.h"

#include "bSound/src/Psx2/bListener.h"
#include "bSound/src/Psx2/bSample.h"
#include "bSound/src/Psx2/bSound.h"

bSource::bSource(bSample* sample)
    : m_volume(0.0f), m_maxVolume(1.0f), m_azimuth(0), m_position(0.0f, 0.0f, 0.0f),
      m_orientation(0.0f, 1.0f, 0.0f), m_velocity(0.0f, 0.0f, 0.0f), m_minDist(0.0f), m_maxDist(0.0f),
      m_distanceUnits(1.0f), m_fConeVolume(1.0f), m_distance(0.0f), m_fInsideAngle(360.0f),
      m_fOutsideAngle(360.0f), m_pSample(sample)
{
    // Without a record both distances stay 0, so the source is silent anywhere but at the
    // listener.
    if (sample && sample->m_pSampleDataEx) {
        m_minDist = sample->m_pSampleDataEx->fEnvRange0;
        m_maxDist = sample->m_pSampleDataEx->fEnvRange1;
    }
}

void bSource::SetPosition(bVector3* position)
{
    if (position)
        m_position = *position;
}

void bSource::SetPosition(bVector3 position) { m_position = position; }

void bSource::Update()
{
    bListener* listener = bSnd->m_pListener;
    m_azimuth = listener->GetAzimuthTo(m_position);
    m_distance = listener->GetDistanceFromListener(m_position);
    // With distances 10 and 50, a sound at 30 gets half of m_maxVolume. The division is reached
    // only when m_maxDist exceeds m_minDist.
    if (m_distance <= m_minDist)
        m_volume = m_maxVolume;
    else if (m_distance < m_maxDist)
        m_volume = m_maxVolume * (1.0f - (m_distance - m_minDist) / (m_maxDist - m_minDist));
    else
        m_volume = 0.0f;
    if (m_pSample)
        m_pSample->SetAzimuth(m_azimuth);
}
