// The queue through which every result reaches the caller: callbacks are
// called from the process pass, never from inside the call that caused them.
#include <cstring>

#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/gp/gpi.h"

// Queues results and later hands them to the caller's functions. gpiAddCallback appends to a
// linked list on the client, gpiProcessCallbacks detaches that list and runs it, either whole or
// only for one blocking operation, and gpiFreeCallbackQueue discards it. The queue owns the
// arguments: they are released after the callback returns, so a callback must copy what it wants
// to keep.
GPResult gpiAddCallback(GPConnection* connection, GPICallback callback, void* arg, const GPIOperation_s* operation,
                        int type)
{
    GPIClient* client = gpiClient(connection);
    GPICallbackData* data = static_cast<GPICallbackData*>(gpiMalloc(sizeof(GPICallbackData)));
    if (!data) {
        // The argument is released on failure too, so callers must not touch it after this call.
        gpiFree(arg);
        gpiSetError(connection, GP_GENERAL, "Out of memory.");
        return GP_MEMORY_ERROR;
    }
    data->callback = callback;
    data->arg = arg;
    data->type = type;
    // Only the id is kept, so the operation itself may be removed while its callback still waits.
    // Id 0 marks entries that belong to no operation.
    data->operationID = operation ? operation->id : 0;
    data->pnext = nullptr;
    if (client->lastCallback)
        client->lastCallback->pnext = data;
    else
        client->callbackList = data;
    client->lastCallback = data;
    return GP_NO_ERROR;
}

static void freeCallbackData(GPICallbackData* data)
{
    if (data->arg) {
        // Two argument types hold a further allocation, which must go before the argument that
        // points to it.
        switch (data->type) {
        case GPI_ADD_MESSAGE:
            gpiFree(static_cast<GPBuddyMessageArg*>(data->arg)->message);
            break;
        case GPI_ADD_PMATCH:
            gpiFree(static_cast<GPSearchResultArg*>(data->arg)->matches);
            break;
        default:
            break;
        }
        gpiFree(data->arg);
    }
    gpiFree(data);
}

void gpiCallCallback(GPConnection* connection, GPICallbackData* data)
{
    if (data->callback.callback)
        data->callback.callback(connection, data->arg, data->callback.param);
    freeCallbackData(data);
}

// With id 0 everything queued is run; with another id only that operation's entries and errors
// are.
GPResult gpiProcessCallbacks(GPConnection* connection, int blockingOperationID)
{
    GPIClient* client = gpiClient(connection);
    if (blockingOperationID == 0) {
        while (client->callbackList) {
            GPICallbackData* list = client->callbackList;
            // The list is detached before it runs, so entries added by a callback form a new list,
            // which the outer loop then takes up.
            client->callbackList = client->lastCallback = nullptr;
            while (list) {
                // The entry is freed by the call below, so its successor is read first.
                GPICallbackData* next = list->pnext;
                gpiCallCallback(connection, list);
                list = next;
            }
        }
        return GP_NO_ERROR;
    }
    GPICallbackData* list = client->callbackList;
    client->callbackList = client->lastCallback = nullptr;
    GPICallbackData* keptHead = nullptr;
    GPICallbackData* keptTail = nullptr;
    while (list) {
        GPICallbackData* next = list->pnext;
        list->pnext = nullptr;
        // With blocking id 5 and queued ids 5, 0, 7 and 5, the first and last run while 0 and 7
        // are kept in that order. Errors run whatever their id.
        if (list->operationID == blockingOperationID || list->type == GPI_ADD_ERROR) {
            gpiCallCallback(connection, list);
        } else {
            if (keptTail)
                keptTail->pnext = list;
            else
                keptHead = list;
            keptTail = list;
        }
        list = next;
    }
    // Callbacks may have queued new entries meanwhile; the kept ones are joined on behind them.
    if (keptHead) {
        if (client->lastCallback)
            client->lastCallback->pnext = keptHead;
        else
            client->callbackList = keptHead;
        client->lastCallback = keptTail;
    }
    return GP_NO_ERROR;
}

// Releases the waiting entries without calling their callbacks.
void gpiFreeCallbackQueue(GPConnection* connection)
{
    GPIClient* client = gpiClient(connection);
    GPICallbackData* list = client->callbackList;
    client->callbackList = client->lastCallback = nullptr;
    while (list) {
        GPICallbackData* next = list->pnext;
        freeCallbackData(list);
        list = next;
    }
}
