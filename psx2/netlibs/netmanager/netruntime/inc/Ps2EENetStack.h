// The console's network stack: the I/O processor's network modules, the EE
// network library and its interface control, brought up step by step from
// the runtime's frame and taken down again.
#pragma once

#include "host/iop/sifrpc.h"
#include "host/net/netcnf.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Platform.h"

// The values are contiguous from 0 to 11, with the start-up steps numbered below the shutdown and
// detach steps.
enum eNetRuntimePs2EENetState {
    NETRUNTIME_PS2_EENET_STATE_NULL = 0,
    NETRUNTIME_PS2_EENET_STATE_DEVICE_CONFIG_INIT = 1,
    NETRUNTIME_PS2_EENET_STATE_DEVICE_ATTACHING = 2,
    NETRUNTIME_PS2_EENET_STATE_DEVICE_ATTACHED = 3,
    NETRUNTIME_PS2_EENET_STATE_DEVICE_CONFIG_LOADING = 4,
    NETRUNTIME_PS2_EENET_STATE_DEVICE_CONFIG_SETTING = 5,
    NETRUNTIME_PS2_EENET_STATE_DEVICE_STARTUP_PENDING = 6,
    NETRUNTIME_PS2_EENET_STATE_DEVICE_STARTUP_COMPLETE = 7,
    NETRUNTIME_PS2_EENET_STATE_DEVICE_SHUTDOWN_PENDING = 8,
    NETRUNTIME_PS2_EENET_STATE_DEVICE_SHUTDOWN_COMPLETE = 9,
    NETRUNTIME_PS2_EENET_STATE_DEVICE_DETACHING = 10,
    NETRUNTIME_PS2_EENET_STATE_DEVICE_DETACHED = 11,
};

// The interface's status as GetStatus copies it out (320 bytes).
struct ezEENetCtlStatus {
    char ifname[16];
    char ifname2[16];
    int iftype;  // 2 Ethernet, 3 PPP, 4 PPPoE, 0 unknown
    int error;
    int state;
    int phase;
    // Three-valued: -1 is non-zero, so a plain truth test would take an unknown link for an active
    // one. Compare with 1.
    int link;  // -1 unknown, 0 no carrier, 1 active
    unsigned char pad[12];
    char message[256];
};
// The sum is 16 + 16 for the names, 20 for the five ints, 12 of padding and 256 of text, 320 in
// all. The padding puts the message at offset 64; a new field must come out of it, or this check
// stops the build.
static_assert(sizeof(ezEENetCtlStatus) == 320);

// Raw storage with byte alignment only, so reading wider values out of it calls for memcpy rather
// than a cast.
struct tIfStat {
    unsigned char bytes[136];
};

class cPs2EENetStack : public cStack {
public:
    cPs2EENetStack();
    ~cPs2EENetStack() override;

    const char* GetStatusString() override;
    int IsIfDeviceLinkConnected() override;
    int GetIfDeviceState() override;
    const char* GetIfDeviceName() override;
    const char* GetIfDeviceVendorName() override;
    const char* GetIfDeviceProductName() override;
    const unsigned char* GetIfDeviceHardwareAddress() override;
    // Does nothing, so its 1 does not mean that the network is up. The work belongs to
    // BeginStartup and the DoWork calls that follow; Shutdown and BeginShutdown are split the same
    // way.
    int Startup() override { return 1; }
    int BeginStartup() override;
    int DoWork() override;
    int Shutdown() override { return 1; }
    int BeginShutdown() override;

    int GetStatus(ezEENetCtlStatus* out);
    void Ps2LibEENetEventHandler(const char* ifname, int event, int arg);
    int LoadModules(sceNetcnfifData* config);
    void UnloadIOPModules();
    int UnregisterInterfaceDriver(sceNetcnfifData* config);
    static const char* PlatformUniqueID();

    eNetRuntimePs2EENetState m_libEENetState;
    char m_szStatusString[256];
    // Held by value, so the stack has its own storage for a configuration over the frames that a
    // start takes.
    sceNetcnfifData m_configProperties;
    int m_eventFlag;
    unsigned char m_bRunning;
    int m_eeNetCtlSema;
    // Room for 15 characters and the NUL, the same size as ifname in ezEENetCtlStatus.
    char m_szLibEENetIfName[16];
    ezEENetCtlStatus m_ezStatus;
    tIfStat m_ifstat;
    int m_powerOffSema;
    int m_powerOffTid;

private:
    bool TakeControlSema();
    void WaitForFlag(int bit);
    void FailStartup();
};

class cPs2IfInfo : public cIfInfo {
public:
    void ShowIfInfo() override;
};

extern cPs2EENetStack* s_pStackDevice;
// One set of ids for the whole program, not one per stack object.
extern int netcnf_mid, ent_devm_mid, eenetctl_mid, ent_cnf_mid, dev9_mid, ent_smap_mid;
// The library's dump of one interface.
void sceEENetShowIfinfo(const char* ifname);
