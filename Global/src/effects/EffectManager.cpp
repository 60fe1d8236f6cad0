#include "Global/src/effects/EffectManager.h"

tEffectManager* pEffectManager = nullptr;

tEffectManager::tEffectManager(unsigned int large, unsigned int medium, unsigned int small)
    : m_nLarge(large), m_nMedium(medium), m_nSmall(small)
{
}

tEffectManager::~tEffectManager() {}
