#include "Global/src/nis/AnimaticLoader.h"

bool AnimaticLoader::m_bInitialized = false;

void AnimaticLoader::Initialize()
{
    m_bInitialized = true;
    m_nCurrentBuffer = 0;
    m_nReleasedBuffers = 0;
}

void AnimaticLoader::Shutdown()
{
    m_bInitialized = false;
}
