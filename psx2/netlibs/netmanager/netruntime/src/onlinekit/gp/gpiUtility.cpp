// Readers of backslash key/value messages, the server's error reply, error
// reports, the connect check and the client's memory.
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "host/net/eenet.h"
#include "psx2/netlibs/netmanager/netruntime/inc/RootObject.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/gp/gpi.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/nonport/nonport.h"

void* gpiMalloc(size_t size)
{
    if (size > 0x7FFFFFFF)
        return nullptr;
    return NetRuntimeOnlineKitMalloc(static_cast<unsigned int>(size ? size : 1));
}

void* gpiRealloc(void* block, size_t size)
{
    if (!block)
        return gpiMalloc(size);
    if (size > 0x7FFFFFFF)
        return nullptr;
    return NetRuntimeOnlineKitRealloc(block, static_cast<unsigned int>(size ? size : 1));
}

void gpiFree(void* block) { NetRuntimeOnlineKitFree(block); }

char* gpiStrdup(const char* text) { return goastrdup(text ? text : ""); }

void gpiWipe(void* data, size_t length)
{
    volatile unsigned char* bytes = static_cast<volatile unsigned char*>(data);
    for (size_t i = 0; i < length; ++i)
        bytes[i] = 0;
}

void strzcpy(char* dest, const char* src, size_t len)
{
    if (!dest || len == 0)
        return;
    size_t i = 0;
    if (src)
        for (; i + 1 < len && src[i]; ++i)
            dest[i] = src[i];
    dest[i] = '\0';
}

GPIBool gpiValueForKeyLen(const char* command, int length, const char* key, char* value, int len)
{
    if (!command || !key || length < 0)
        return GPIFalse;
    const char delimiter = key[0];
    const size_t keyLength = std::strlen(key);
    if (keyLength < 2 || key[keyLength - 1] != delimiter)
        return GPIFalse;
    const char* name = key + 1;
    const size_t nameLength = keyLength - 2;
    int index = 0;
    // Pairs only: a key is recognised where a pair begins, so no value can
    // pose as one.
    while (index < length && command[index] == delimiter) {
        int keyStart = index + 1;
        int keyEnd = keyStart;
        while (keyEnd < length && command[keyEnd] != delimiter && command[keyEnd] != '\0')
            ++keyEnd;
        if (keyEnd >= length || command[keyEnd] != delimiter)
            return GPIFalse;
        int valueStart = keyEnd + 1;
        int valueEnd = valueStart;
        while (valueEnd < length && command[valueEnd] != delimiter && command[valueEnd] != '\0')
            ++valueEnd;
        if (static_cast<size_t>(keyEnd - keyStart) == nameLength &&
            std::strncmp(command + keyStart, name, nameLength) == 0) {
            if (value && len > 0) {
                int copy = valueEnd - valueStart;
                if (copy > len - 1)
                    copy = len - 1;
                std::memcpy(value, command + valueStart, static_cast<size_t>(copy));
                value[copy] = '\0';
            }
            return GPITrue;
        }
        if (valueEnd >= length || command[valueEnd] == '\0')
            break;
        index = valueEnd;
    }
    return GPIFalse;
}

GPIBool gpiValueForKey(const char* command, const char* key, char* value, int len)
{
    if (!command)
        return GPIFalse;
    return gpiValueForKeyLen(command, static_cast<int>(std::strlen(command)), key, value, len);
}

GPIBool gpiHasKey(const char* command, const char* key) { return gpiValueForKey(command, key, nullptr, 0); }

static GPResult parseError(GPConnection* connection)
{
    gpiSetError(connection, GP_PARSE, "Parse Error.");
    gpiCallErrorCallback(connection, GP_NETWORK_ERROR, GP_FATAL);
    return GP_NETWORK_ERROR;
}

GPResult gpiReadKeyAndValue(GPConnection* connection, const char* buffer, int* index, char key[512],
                            char value[512])
{
    const char* p = buffer + *index;
    if (*p != '\\')
        return parseError(connection);
    ++p;
    int n = 0;
    while (*p && *p != '\\') {
        if (n >= 511)
            return parseError(connection);
        key[n++] = *p++;
    }
    key[n] = '\0';
    if (*p != '\\')
        return parseError(connection);
    ++p;
    n = 0;
    while (*p && *p != '\\') {
        if (n >= 511)
            return parseError(connection);
        value[n++] = *p++;
    }
    value[n] = '\0';
    *index = static_cast<int>(p - buffer);
    return GP_NO_ERROR;
}

GPIBool gpiCheckForError(GPConnection* connection, const char* input, GPIBool callErrorCallback)
{
    if (std::strncmp(input, "\\error\\", 7) != 0)
        return GPIFalse;
    GPIClient* client = gpiClient(connection);
    char code[16];
    if (gpiValueForKey(input, "\\err\\", code, sizeof code))
        client->errorCode = static_cast<GPErrorCode>(std::atoi(code));
    if (!gpiValueForKey(input, "\\errmsg\\", client->errorString, sizeof client->errorString))
        client->errorString[0] = '\0';
    if (callErrorCallback)
        gpiCallErrorCallback(connection, GP_SERVER_ERROR, gpiHasKey(input, "\\fatal\\") ? GP_FATAL : GP_NON_FATAL);
    return GPITrue;
}

void gpiSetError(GPConnection* connection, GPErrorCode errorCode, const char* errorString)
{
    GPIClient* client = gpiClient(connection);
    strzcpy(client->errorString, errorString, sizeof client->errorString);
    client->errorCode = errorCode;
}

void gpiSetErrorString(GPConnection* connection, const char* errorString)
{
    GPIClient* client = gpiClient(connection);
    strzcpy(client->errorString, errorString, sizeof client->errorString);
}

GPResult gpiCallErrorCallback(GPConnection* connection, GPResult result, GPEnum fatal)
{
    GPIClient* client = gpiClient(connection);
    if (fatal == GP_FATAL)
        client->fatalError = GPITrue;
    GPICallback callback = client->callbacks[GP_ERROR];
    if (!callback.callback)
        return GP_NO_ERROR;
    GPErrorArg* arg = static_cast<GPErrorArg*>(gpiMalloc(sizeof(GPErrorArg)));
    if (!arg)
        return GP_MEMORY_ERROR;
    arg->result = result;
    arg->errorCode = client->errorCode;
    arg->errorString = client->errorString;
    arg->fatal = fatal;
    return gpiAddCallback(connection, callback, arg, nullptr, GPI_ADD_ERROR);
}

GPResult gpiCheckSocketConnect(GPConnection* connection, int sock, int* state)
{
    sceEENetFdSet writeSet, errorSet;
    sceEENetFdZero(&writeSet);
    sceEENetFdZero(&errorSet);
    sceEENetFdAdd(sock, &writeSet);
    sceEENetFdAdd(sock, &errorSet);
    sceEENetTimeval none{0, 0};
    int ready = sceEENetSelect(sock + 1, nullptr, &writeSet, &errorSet, &none);
    if (ready < 0) {
        gpiSetError(connection, GP_NETWORK, "There was an error checking for a completed connection.");
        gpiCallErrorCallback(connection, GP_NETWORK_ERROR, GP_FATAL);
        return GP_NETWORK_ERROR;
    }
    if (sceEENetFdIsSet(sock, &errorSet))
        *state = GPI_CHECK_REFUSED;
    else if (sceEENetFdIsSet(sock, &writeSet))
        *state = GPI_CHECK_CONNECTED;
    else
        *state = GPI_CHECK_PENDING;
    return GP_NO_ERROR;
}

void gpiDebug(const char*, ...) {}
