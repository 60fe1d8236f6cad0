#include "psx2/src/platDB/MC.h"

bool cMC::m_bInitialized = false;

void cMC::MCInit()
{
    m_bInitialized = true;
}
