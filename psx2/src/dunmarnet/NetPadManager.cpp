#include "psx2/src/dunmarnet/NetPadManager.h"

#include "Global/src/fe/overlays/PKPauseMenuNew.h"

bool cNetPadManager::m_bSendingEvents = false;
bool cNetPadManager::m_bConnected = false;
unsigned char cNetPadManager::m_nNISClearableEvent = 0;

void cNetPadManager::Shutdown()
{
    m_bSendingEvents = false;
    m_bConnected = false;
    cPKPauseMenuNew::HandleNetPadDisconnect();
}
