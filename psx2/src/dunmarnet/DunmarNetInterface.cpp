#include "psx2/src/dunmarnet/DunmarNetInterface.h"

#include "psx2/src/platmain/Overlay.h"

void cDunmarNetInterface::Initialize()
{
    m_bInitialized = true;
}

void cDunmarNetInterface::Startup()
{
    if (GetNetOverlayState() != 2)
        LoadNetOverlay();
}

void cDunmarNetInterface::SendGameExit()
{
    ++m_nGameExitsSent;
}
