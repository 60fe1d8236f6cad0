#include "Global/src/effects/EffectSystem.h"

#include "Global/src/effects/FXGroup.h"
#include "bWare/inc/bPrintf.h"
#include "psx2/src/texture/tTextureManager.h"

#include <cstring>

EffectSystem gEffectsSystem;

int EffectSystem::Effects_LoadRegion(char* path)
{
    for (int n = 0; n < NUM_REGIONS; ++n) {
        if (m_abUsed[n])
            continue;
        m_abUsed[n] = true;
        bSNPrintf(m_aszPath[n], PATH_SIZE, "%s", path);
        return n + 1;
    }
    return -1;
}

void EffectSystem::Effects_UnLoadRegion(int region)
{
    for (int n = 0; n < NUM_REGIONS; ++n) {
        if (region == 0 || region == n + 1) {
            m_abUsed[n] = false;
            m_aszPath[n][0] = '\0';
        }
    }
}

int EffectSystem::NumLoadedRegions() const
{
    int count = 0;
    for (bool used : m_abUsed)
        count += used ? 1 : 0;
    return count;
}

void EffectSystem::Create(EffectGroup*, FXGroup*, bVector3*, tPlayer*, cScriptObject*) {}

void EffectSystem::Remove(FXGroup* handle)
{
    if (handle != nullptr)
        handle->InitList();
}

DadiTexture* tEffectsGetTexture(const char* name)
{
    if (name == nullptr)
        return nullptr;
    char shortName[64];
    bSNPrintf(shortName, sizeof shortName, "%s", name);
    const size_t length = std::strlen(shortName);
    if (length >= 4 && std::strcmp(shortName + length - 4, ".tga") == 0)
        shortName[length - 4] = '\0';
    return tTextureManager::GetTexture(shortName);
}
