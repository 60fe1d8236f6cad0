#include "psx2/src/dunmarnet/DunmarNetInterface.h"

#include "bWare/inc/bMemory.h"
#include "bWare/inc/bPlatformFile.h"
#include "host/net/OnlineSettings.h"
#include "psx2/netlibs/netmanager/netruntime/inc/NetRuntime.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Platform.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Protocol.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Session.h"
#include "psx2/src/dunmarnet/netmem.h"
#include "psx2/src/platmain/Overlay.h"

void cDunmarNetInterface::Initialize()
{
    InstallNetMemoryHooks();
    m_pLibeenetMemory = bMalloc(LIBEENET_MEMORY_SIZE, __FILE__, __LINE__, 0x30);
    cPlatform::SetMemory(m_pLibeenetMemory, LIBEENET_MEMORY_SIZE);
    cNetRuntime::Initialize();
    if (cProtocol::m_pTransport)
        cProtocol::m_pTransport->SetWellKnownPort(WELL_KNOWN_PORT);
    cPlatform::SetBasePath(bGetIOPFileSystemPrefix());
    cPlatform::SetRelModulePath("irx");
    cSessionDescription::SetApplicationTitle("krex2004ps2");
    // The title's key is a setting of the installation, "Qw7mZp" unless
    // online.cfg names another.
    cSessionDescription::SetApplicationSecretKey(netHostOnlineSettings().secretKey.c_str());
    cSessionDescription::SetVersionNumber(1002);
    cSessionDescription::SetProductId(765);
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
