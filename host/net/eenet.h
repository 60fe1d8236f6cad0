// The EE network library as the game sees it: BSD-style sockets over the
// host's own, address conversions, and the interface control that brings the
// console's one network interface up and down.
//
// One interface per console: its address is the one the chosen network
// configuration names (two instances on one machine use 127.0.0.1 and
// 127.0.0.2). A socket bound to "any", or sending or connecting before it is
// bound, is bound to that address; with the interface down such a socket
// cannot be bound and the call fails. Nothing here waits unless the socket
// was left blocking by its owner.
#pragma once

#include <cstdint>

enum {
    SCE_EENET_AF_INET = 2,
    SCE_EENET_SOCK_STREAM = 1,
    SCE_EENET_SOCK_DGRAM = 2,
    SCE_EENET_IPPROTO_TCP = 6,
    SCE_EENET_IPPROTO_UDP = 17,
    SCE_EENET_SOL_SOCKET = 0xFFFF,
    SCE_EENET_SO_REUSEADDR = 4,
    SCE_EENET_SO_KEEPALIVE = 8,
    SCE_EENET_SO_BROADCAST = 32,
    SCE_EENET_SO_SNDBUF = 4097,
    SCE_EENET_SO_RCVBUF = 4098,
    SCE_EENET_SO_NBIO = 4105,
    SCE_EENET_SHUT_RDWR = 2,
    SCE_EENET_FD_SETSIZE = 256,
};

// Error numbers (__sceEENetThreadErrno).
enum {
    SCE_EENET_EBADF = 9,
    SCE_EENET_EAGAIN = 11,       // the call would block
    SCE_EENET_EINVAL = 22,
    SCE_EENET_EMFILE = 24,
    SCE_EENET_EADDRINUSE = 112,
    SCE_EENET_ECONNREFUSED = 111,
    SCE_EENET_EINPROGRESS = 119, // a non-blocking connect is under way
    SCE_EENET_EMSGSIZE = 122,    // the datagram was longer than the buffer; its first bytes arrived
    SCE_EENET_EADDRNOTAVAIL = 125,
    SCE_EENET_EIO = 5,
};

struct sceEENetInAddr {
    uint32_t s_addr;  // network byte order
};

// 16 bytes: length, family, then the family's data.
struct sceEENetSockaddr {
    uint8_t sa_len;
    uint8_t sa_family;
    char sa_data[14];
};
struct sceEENetSockaddrIn {
    uint8_t sin_len;
    uint8_t sin_family;
    uint16_t sin_port;  // network byte order
    sceEENetInAddr sin_addr;
    char sin_zero[8];
};
static_assert(sizeof(sceEENetSockaddr) == 16);
static_assert(sizeof(sceEENetSockaddrIn) == 16);

struct sceEENetTimeval {
    long tv_sec;
    long tv_usec;
};

// A set of descriptors below SCE_EENET_FD_SETSIZE.
struct sceEENetFdSet {
    uint32_t bits[SCE_EENET_FD_SETSIZE / 32];
};
void sceEENetFdZero(sceEENetFdSet* set);
void sceEENetFdAdd(int fd, sceEENetFdSet* set);
void sceEENetFdClr(int fd, sceEENetFdSet* set);
bool sceEENetFdIsSet(int fd, const sceEENetFdSet* set);

struct sceEENetHostent {
    char* h_name;
    char** h_aliases;
    int h_addrtype;
    int h_length;
    char** h_addr_list;  // null-terminated, each 4 bytes in network order
};

int sceEENetSocket(int family, int type, int protocol);
int sceEENetBind(int s, const sceEENetSockaddr* address, int length);
int sceEENetConnect(int s, const sceEENetSockaddr* address, int length);
int sceEENetListen(int s, int backlog);
int sceEENetAccept(int s, sceEENetSockaddr* address, int* length);
int sceEENetSend(int s, const void* data, int length, int flags);
int sceEENetRecv(int s, void* data, int length, int flags);
int sceEENetSendto(int s, const void* data, int length, int flags, const sceEENetSockaddr* to, int toLength);
int sceEENetRecvfrom(int s, void* data, int length, int flags, sceEENetSockaddr* from, int* fromLength);
int sceEENetSelect(int count, sceEENetFdSet* read, sceEENetFdSet* write, sceEENetFdSet* error,
                   sceEENetTimeval* timeout);
int sceEENetSetsockopt(int s, int level, int option, const void* value, int length);
int sceEENetGetsockopt(int s, int level, int option, void* value, int* length);
int sceEENetGetsockname(int s, sceEENetSockaddr* address, int* length);
int sceEENetShutdown(int s, int how);
int sceEENetClose(int s);
int* __sceEENetThreadErrno();

uint32_t sceEENetInetAddr(const char* dotted);  // 0xFFFFFFFF for a bad text
// The text is reused by the next call.
char* sceEENetInetNtoa(sceEENetInAddr address);
int sceEENetInetPton(int family, const char* text, void* address);  // 1, or 0 for a bad text
uint16_t sceEENetHtons(uint16_t value);
uint16_t sceEENetNtohs(uint16_t value);
uint32_t sceEENetHtonl(uint32_t value);
uint32_t sceEENetNtohl(uint32_t value);
// IPv4 look-up; a dotted address is taken as it stands. Null when unknown.
sceEENetHostent* sceEENetGethostbyname(const char* name);
int sceEENetSleep(unsigned int seconds);
int sceEENetUsleep(unsigned int microseconds);

// ---- Library start and interface control ----

// Events of the interface control (the callback's third argument).
enum {
    SCE_EENETCTL_IEV_ATTACH = 1,
    SCE_EENETCTL_IEV_UP = 3,        // a session interface (PPPoE) came up
    SCE_EENETCTL_IEV_ERROR = 5,
    SCE_EENETCTL_IEV_CONF = 6,      // the interface took its configuration
    SCE_EENETCTL_IEV_START = 10,
    SCE_EENETCTL_IEV_STOP = 11,
    SCE_EENETCTL_IEV_DETACH = 12,
};
// Interface states of sceEENetCtlGetState.
enum {
    SCE_EENETCTL_STATE_DETACHED = 0,
    SCE_EENETCTL_STATE_CONNECTING = 1,
    SCE_EENETCTL_STATE_CONNECTED = 3,
    SCE_EENETCTL_STATE_DISCONNECTED = 5,
};
// Interface information codes of sceEENetGetIfinfo.
enum {
    SCE_EENET_IFINFO_VENDOR = 1,    // text
    SCE_EENET_IFINFO_PRODUCT = 2,   // text
    SCE_EENET_IFINFO_LINKTYPE = 3,  // 4 bytes: 2 Ethernet, 4 PPPoE
    SCE_EENET_IFINFO_HWADDR = 5,    // 6 bytes
    SCE_EENET_IFINFO_MEDIA = 6,     // 2 bytes: bit 0 valid, bit 1 active, 0x200 100baseTX, 0x20 full duplex
    SCE_EENET_IFINFO_MTU = 7,       // 4 bytes
    SCE_EENET_IFINFO_ADDRESS = 8,   // 4 bytes, network order
    SCE_EENET_IFINFO_FLAGS = 9,     // 4 bytes
};

using sceEENetCtlHandler = void (*)(const char* ifname, int unused, int event, int arg);

int sceEENetInit(void* pool, int poolSize, int tcpThreads, int stackSize, int priority);
int sceEENetTerm();
int sceEENetCtlInit(int s1, int p1, int s2, int p2, int s3, int p3, int verbose, int autoUp);
int sceEENetCtlTerm();
int sceEENetCtlRegisterEventHandler(sceEENetCtlHandler handler);
int sceEENetCtlUnregisterEventHandler(sceEENetCtlHandler handler);
// Attaches the network adaptor's interface "smap0" (events ATTACH, CONF).
int sceEENetDeviceSMAPReg(int sendBuffer, int receiveBuffer);
int sceEENetDeviceSMAPUnreg();
// Starts the configured interface (START, and for PPPoE UP of "pppoe0").
int sceEENetCtlUpInterface(const char* ifname);
// Stops it (STOP, then DETACH once the adaptor is unregistered).
int sceEENetCtlDownInterface(const char* ifname);
// 0 and the state, or negative for an unknown interface.
int sceEENetCtlGetState(const char* ifname, int* state);
// The interface's two error codes (0 when none).
int sceEENetCtlGetErrorCode(const char* ifname, int arg, int* first, int* second);
// Bytes written, or negative for an unknown interface or code.
int sceEENetGetIfinfo(const char* ifname, int code, void* out, int length);
// Statistics: code 2 (Ethernet, 12 bytes: phase, sent, received) or 3 (PPPoE,
// 136 bytes: phase, error, then the server's message from byte 8).
int sceEENetGetIfstat(const char* ifname, int code, void* out, int length);
// Interface names, 16 bytes each; the number of interfaces.
int sceEENetGetIfnames(char* names, int count);
