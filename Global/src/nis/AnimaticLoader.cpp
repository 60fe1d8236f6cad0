#include "Global/src/nis/AnimaticLoader.h"

bool AnimaticLoader::m_bInitialized = false;

void AnimaticLoader::Initialize()
{
    m_bInitialized = true;
}

void AnimaticLoader::Shutdown()
{
    m_bInitialized = false;
}
