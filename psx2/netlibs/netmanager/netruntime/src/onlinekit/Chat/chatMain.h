// The chat connection record the client's parts share.
#pragma once

#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/Chat/chat.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/Chat/chatSocket.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/common/darray.h"

struct ciServerMessageFilter;

struct ciConnection {
    CHATBool connected;
    CHATBool connecting;
    CHATBool disconnected;
    chatNickErrorCallback nickErrorCallback;
    chatFillInUserCallback fillInUserCallback;
    chatConnectCallback connectCallback;
    void* connectParam;
    ciSocket chatSocket;
    char nick[64];
    char name[128];
    char user[128];
    char server[128];
    int port;
    chatGlobalCallbacks globalCallbacks;
    HashTable channelTable;
    DArray enteringChannelList;
    ciServerMessageFilter* filterList;
    ciServerMessageFilter* lastFilter;
    int nextID;
    DArray callbackList;
    char secretKey[128];
    // Callbacks running at the moment, and a disconnection asked for by one
    // of them: it waits until the outermost call returns.
    int callbackDepth;
    CHATBool disconnectRequested;
};

// A connection without a link, for feeding it lines directly; `secretKey`
// may be null. Null when memory runs out.
ciConnection* ciNewConnection(const char* nick, const char* name, const char* server, int port,
                              const chatGlobalCallbacks* callbacks, const char* secretKey);
// Takes every complete received line and runs its handler.
void ciHandleLines(ciConnection* connection);
// Sends the nick and user lines of the connection sequence.
void ciSendNickAndUser(ciConnection* connection);
// Ends connecting with the result, calling the connect callback at once.
void ciConnectDone(ciConnection* connection, CHATBool success);
// Whether the text can go out inside one command line.
bool ciLineSafe(const char* text);
// Frees everything; the handle is invalid afterwards.
void ciFreeConnection(ciConnection* connection);
