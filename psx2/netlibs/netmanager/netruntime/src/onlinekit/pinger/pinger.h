// Round-trip times between consoles over small UDP datagrams on one socket
// of the pinger's own. A ping is three trips, so both ends learn the time:
// the console that pinged gets its reply callback, the one pinged its pinged
// callback. One pinger a program, on one thread.
#pragma once

#include <cstdint>

enum PINGERBool { PINGERFalse = 0, PINGERTrue = 1 };

// IP in network byte order, port in host order; `data` is the other side's
// 24 bytes (null, length 0, for a ping that timed out).
using pingerReplyCallback = void (*)(unsigned int IP, unsigned short port, int ping, const char* data, int len,
                                     void* param);
using pingerPingedCallback = pingerReplyCallback;
// Fills the 24 bytes sent to the other side.
using pingerSetDataCallback = void (*)(unsigned int IP, unsigned short port, char* data, int len, void* param);

enum { PINGER_DATA_SIZE = 24, PINGER_DATAGRAM_SIZE = 32 };

// Local address null or empty: any. Port 0 opens no socket.
PINGERBool pingerInit(const char* localAddress, unsigned short localPort, pingerPingedCallback pinged,
                      void* pingedParam, pingerSetDataCallback setData, void* setDataParam);
void pingerShutdown();
void pingerThink();
// Timeout in ms, 0 for none (then a blocking ping without an answer never
// ends: blocking callers give one). PINGERFalse when the first datagram did
// not go out: then no reply ever comes.
PINGERBool pingerPing(unsigned int IP, unsigned short port, pingerReplyCallback reply, void* replyParam,
                      PINGERBool blocking, unsigned int timeout);

// The decoded header of a ping datagram.
struct piUDPPing {
    uint8_t magic;
    uint8_t version;
    uint16_t trip;
    uint16_t ID_A;
    uint16_t ID_B;
};
enum { PI_MAGIC = 145, PI_VERSION = 1 };
// The 32 bytes of a datagram, big-endian fields, the data zeros when null.
void piWritePing(const piUDPPing& ping, const char* data, unsigned char out[PINGER_DATAGRAM_SIZE]);
// False unless magic, version and trip (1 to 3) are right.
bool piReadPing(const unsigned char in[PINGER_DATAGRAM_SIZE], piUDPPing* ping);
// One received datagram (its first 32 bytes count; fewer are none), stamped
// `now`, from IP (network order) and port: what the receive pass does with
// each.
void piProcessDatagram(const unsigned char* data, int length, unsigned int IP, unsigned short port, uint64_t now);
