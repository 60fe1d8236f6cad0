#include "psx2/src/dunmarnet/NetPadManager.h"

bool cNetPadManager::m_bSendingEvents = false;
bool cNetPadManager::m_bConnected = false;
unsigned char cNetPadManager::m_nNISClearableEvent = 0;
