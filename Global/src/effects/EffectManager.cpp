#include "Global/src/effects/EffectManager.h"

#include "Global/src/phobject/PuckCollision.h"

tEffectManager* pEffectManager = nullptr;

tEffectManager::tEffectManager(unsigned int large, unsigned int medium, unsigned int small)
    : m_nLarge(large), m_nMedium(medium), m_nSmall(small)
{
}

tEffectManager::~tEffectManager() {}

float Stadium_GetGlassHeight(bVector3*)
{
    return DEFAULT_GLASS_HEIGHT;
}
