// The chat connection's TCP link: growing output and input queues moved
// without waiting, the cipher once the link is secure, lines framed by CR
// and LF and parsed in IRC's message syntax into one reusable record.
#pragma once

#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/Chat/chat.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/Chat/chatCrypt.h"

enum ciConnectState { ciNotConnected = 0, ciConnected = 1, ciDisconnected = 2 };

struct ciBuffer {
    char* buffer;  // size + 1 bytes, the contents always terminated
    int length;
    int size;
};

struct ciServerMessage {
    char* message;
    char* server;
    char* nick;
    char* user;
    char* host;
    char* command;
    char* middle;
    char* param;
    char** params;
    int numParams;
};

struct ciSocket {
    int sock;
    ciConnectState connectState;
    char serverAddress[256];
    ciBuffer inputQueue;
    ciBuffer outputQueue;
    CHATBool secure;
    _gs_crypt_key inKey;
    _gs_crypt_key outKey;
    ciServerMessage lastMessage;
    // The line that keyed the link ended in a CR whose LF had not come yet:
    // that LF was sent before the cipher started and arrives in clear.
    CHATBool clearLineFeedDue;
};

constexpr int CI_QUEUE_STEP = 8192;
// A received line longer than this ends the link as lost: a peer that never
// ends its line cannot make the queue grow without bound.
constexpr int CI_MAX_LINE = 16 * 1024;
// The one buffer formatted lines go through; a longer line is cut.
constexpr int CI_FORMAT_BUFFER = 4096;

CHATBool ciSocketInit(ciSocket* sock);
CHATBool ciSocketConnect(ciSocket* sock, const char* serverAddress, int port);
void ciSocketDisconnect(ciSocket* sock);
void ciSocketThink(ciSocket* sock);
CHATBool ciSocketSend(ciSocket* sock, const char* line);
CHATBool ciSocketSendf(ciSocket* sock, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;
ciServerMessage* ciSocketRecv(ciSocket* sock);

// Bytes as they come off the link (deciphered when secure) added to the
// input queue; false when it cannot grow.
CHATBool ciSocketReceived(ciSocket* sock, const char* data, int length);
// Room for n more bytes: capacity in steps of 8,192, strictly above the need.
CHATBool ciBufferPreAppend(ciBuffer* buffer, int n);
// Parses one line (without its end) into the record, replacing what it held.
CHATBool ciParseMessage(ciServerMessage* message, const char* line, int length);
void ciFreeMessage(ciServerMessage* message);
