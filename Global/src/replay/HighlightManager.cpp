#include "Global/src/replay/HighlightManager.h"

cHighlightManager* pHighlightManager = nullptr;

cHighlightManager::cHighlightManager()
{
    pHighlightManager = this;
}

cHighlightManager::~cHighlightManager()
{
    if (pHighlightManager == this)
        pHighlightManager = nullptr;
}

void cHighlightManager::Init(int slots)
{
    m_nNumSlots = slots;
    m_nNumUsed = 0;
}
