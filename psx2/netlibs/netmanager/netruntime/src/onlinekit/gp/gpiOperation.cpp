// The pending operations that match the server's replies to requests, and
// the failure callbacks they leave behind.
#include <cstdlib>
#include <cstring>

#include "host/net/eenet.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/gp/gpi.h"

// Keeps the list of requests still awaiting an answer, routes each reply to the handler for its
// type, and builds the callback that reports a failure. gpiAddOperation gives a request an id and
// links it in; gpiFindOperationByID finds it again by that id, and gpiProcessOperation dispatches
// the reply. A handler that succeeds queues its callback first and then calls gpiRemoveOperation,
// which frees the operation and its data. For failures, gpiFailedOpCallback reads the code left in
// operation->result.
GPResult gpiAddOperation(GPConnection* connection, int type, void* data, GPIOperation_s** op, GPEnum blocking,
                         GPCallback callback, void* param)
{
    GPIClient* client = gpiClient(connection);
    GPIOperation_s* operation = static_cast<GPIOperation_s*>(gpiMalloc(sizeof(GPIOperation_s)));
    if (!operation) {
        gpiSetError(connection, GP_GENERAL, "Out of memory.");
        return GP_MEMORY_ERROR;
    }
    std::memset(operation, 0, sizeof *operation);
    operation->type = type;
    operation->data = data;
    operation->blocking = blocking == GP_BLOCKING ? GPITrue : GPIFalse;
    operation->callback = GPICallback{callback, param};
    operation->state = 0;
    operation->result = GP_NO_ERROR;
    // Id 1 is kept for the connect operation. Others count from 2: a counter of 0 is raised to 2,
    // the operation gets 2 and the counter moves on to 3.
    if (type == GPI_CONNECT) {
        operation->id = 1;
    } else {
        if (client->nextOperationID < 2)
            client->nextOperationID = 2;
        operation->id = client->nextOperationID++;
    }
    // New operations go to the front, so walks of the list meet the newest first.
    operation->pnext = client->operationList;
    client->operationList = operation;
    if (op)
        *op = operation;
    return GP_NO_ERROR;
}

// The type decides how data is released, so it must still be the type the data was stored under.
static void freeOperationData(GPIOperation_s* operation)
{
    if (!operation->data)
        return;
    if (operation->type == GPI_PROFILE_SEARCH) {
        gpiFreeSearch(static_cast<GPISearchRequest*>(operation->data));
    } else {
        // Login data is overwritten before it is freed, so that its contents do not linger in the
        // heap.
        if (operation->type == GPI_CONNECT)
            gpiWipe(operation->data, sizeof(GPILoginData));
        gpiFree(operation->data);
    }
    operation->data = nullptr;
}

// Unlinks and frees the operation together with its data; the pointer is dead afterwards. An
// operation that is not on the list is left alone, without being freed.
void gpiRemoveOperation(GPConnection* connection, GPIOperation_s* operation)
{
    GPIClient* client = gpiClient(connection);
    // link points at the pointer that leads to the current entry, so removing the head needs no
    // special case.
    GPIOperation_s** link = &client->operationList;
    while (*link && *link != operation)
        link = &(*link)->pnext;
    if (!*link)
        return;
    *link = operation->pnext;
    if (operation->type == GPI_PROFILE_SEARCH) {
        // The count of running searches follows the list and is held at 0 or above.
        --client->numSearches;
        if (client->numSearches < 0)
            client->numSearches = 0;
    }
    freeOperationData(operation);
    gpiFree(operation);
}

// The out pointer is optional. When it is given, it is set to null if no operation has the id.
GPIBool gpiFindOperationByID(const GPConnection* connection, GPIOperation_s** operation, int id)
{
    for (GPIOperation_s* op = gpiClient(connection)->operationList; op; op = op->pnext) {
        if (op->id == id) {
            if (operation)
                *operation = op;
            return GPITrue;
        }
    }
    if (operation)
        *operation = nullptr;
    return GPIFalse;
}

// Searches are skipped even if they were started as blocking, so they do not hold up the caller of
// this test.
GPIBool gpiOperationsAreBlocking(const GPConnection* connection)
{
    for (GPIOperation_s* op = gpiClient(connection)->operationList; op; op = op->pnext)
        if (op->blocking && op->type != GPI_PROFILE_SEARCH)
            return GPITrue;
    return GPIFalse;
}

static GPResult processNewProfile(GPConnection* connection, GPIOperation_s* operation, const char* input)
{
    if (gpiCheckForError(connection, input, GPITrue))
        return GP_SERVER_ERROR;
    char value[16];
    if (std::strncmp(input, "\\npr\\", 5) != 0 || !gpiValueForKey(input, "\\profileid\\", value, sizeof value)) {
        gpiSetError(connection, GP_PARSE, "Unexpected data was received from the server.");
        gpiCallErrorCallback(connection, GP_NETWORK_ERROR, GP_FATAL);
        return GP_NETWORK_ERROR;
    }
    if (operation->callback.callback) {
        GPConnectResponseArg* arg = static_cast<GPConnectResponseArg*>(gpiMalloc(sizeof(GPConnectResponseArg)));
        if (!arg) {
            gpiSetError(connection, GP_GENERAL, "Out of memory.");
            return GP_MEMORY_ERROR;
        }
        // Both fields are set by hand here, since the block comes from gpiMalloc and is not
        // zeroed.
        arg->result = GP_NO_ERROR;
        arg->profile = std::atoi(value);
        GPResult result = gpiAddCallback(connection, operation->callback, arg, operation, GPI_ADD_NORMAL);
        if (result != GP_NO_ERROR)
            return result;
    }
    // The callback was queued with this operation as an argument, so the removal comes last.
    gpiRemoveOperation(connection, operation);
    return GP_NO_ERROR;
}

GPResult gpiProcessOperation(GPConnection* connection, GPIOperation_s* operation, const char* input)
{
    GPResult result = GP_NO_ERROR;
    switch (operation->type) {
    case GPI_CONNECT:
        result = gpiProcessConnect(connection, operation, input);
        break;
    case GPI_NEW_PROFILE:
        result = processNewProfile(connection, operation, input);
        break;
    case GPI_GET_INFO:
        result = gpiProcessGetInfo(connection, operation, input);
        break;
    // Types without a handler here are left as they are and count as success.
    default:
        break;
    }
    if (result != GP_NO_ERROR) {
        // The handler may have removed the operation before it failed.
        GPIOperation_s* still = nullptr;
        if (gpiFindOperationByID(connection, &still, operation->id) && still == operation)
            operation->result = result;
    }
    return result;
}

// Queues a callback shaped for the operation's type, carrying operation->result. It does not
// remove the operation, and does nothing when no callback was registered.
GPResult gpiFailedOpCallback(GPConnection* connection, GPIOperation_s* operation)
{
    GPIClient* client = gpiClient(connection);
    if (!operation->callback.callback)
        return GP_NO_ERROR;
    void* arg = nullptr;
    if (operation->type == GPI_CONNECT || operation->type == GPI_NEW_PROFILE) {
        GPConnectResponseArg* response = static_cast<GPConnectResponseArg*>(gpiMalloc(sizeof(GPConnectResponseArg)));
        if (response) {
            response->result = operation->result;
            response->profile = 0;
            // After a bad nick on connect, the profile id held by the client is handed to the
            // user, then cleared so that it is not kept as the client's own.
            if (operation->type == GPI_CONNECT && client->errorCode == GP_NEWUSER_BAD_NICK) {
                response->profile = client->profileid;
                client->profileid = 0;
            }
        }
        arg = response;
    } else if (operation->type == GPI_GET_INFO) {
        GPProfileInfoArg* info = static_cast<GPProfileInfoArg*>(gpiMalloc(sizeof(GPProfileInfoArg)));
        if (info) {
            // Everything but the result is zero, so the user's callback sees empty fields rather
            // than stale heap contents.
            std::memset(info, 0, sizeof *info);
            info->result = operation->result;
        }
        arg = info;
    } else if (operation->type == GPI_PROFILE_SEARCH) {
        GPSearchResultArg* search = static_cast<GPSearchResultArg*>(gpiMalloc(sizeof(GPSearchResultArg)));
        if (search) {
            std::memset(search, 0, sizeof *search);
            search->result = operation->result;
        }
        arg = search;
    } else {
        // Other types have no argument layout here, so their failure produces no callback.
        return GP_NO_ERROR;
    }
    if (!arg) {
        gpiSetError(connection, GP_GENERAL, "Out of memory.");
        return GP_MEMORY_ERROR;
    }
    return gpiAddCallback(connection, operation->callback, arg, operation, GPI_ADD_NORMAL);
}
