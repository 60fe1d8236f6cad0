// The client record: creation, reset, destruction, the process pass that
// drives everything, the traffic with the connection manager and the status.
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "host/net/OnlineSettings.h"
#include "host/net/eenet.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/gp/gpi.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/nonport/nonport.h"

namespace {

// Runs a client record from creation to destruction and moves its traffic. gpiProcess drives a
// pass: it finishes a pending connect, exchanges data with the server, serves peers and searches,
// fails broken operations and only then runs callbacks. Incoming text collects in socketBuffer
// until a whole message can be cut out and routed, while outgoing text waits in outputBuffer for
// the next pass. connectState decides which of these steps run. gpiInitialize has to come first,
// and after gpiDestroy the handle is null.
int64_t realClockSeconds() { return sceEENetTime(nullptr); }

// Records the error without calling the error callback; the caller learns of it from the returned
// code.
GPResult outOfMemory(GPConnection* connection)
{
    gpiSetError(connection, GP_GENERAL, "Out of memory.");
    return GP_MEMORY_ERROR;
}

}  // namespace

// A message with an id goes to the operation that waits for it. Others are tried as an error, then
// as a buddy message, and anything else is dropped. An unfinished message stays in the socket
// buffer until more data arrives.
GPResult gpiHandleServerMessages(GPConnection* connection)
{
    GPIClient* client = gpiClient(connection);
    while (client->socketBuffer.buffer) {
        char* end = std::strstr(client->socketBuffer.buffer, "\\final\\");
        if (!end)
            break;
        // The length leaves out the end marker. For "\ka\\final\" the marker is found at 4, so the
        // message is "\ka\" and the next one starts at 4 + 7 = 11.
        int length = static_cast<int>(end - client->socketBuffer.buffer);
        if (client->inputBufferSize < length + 1) {
            // Grows by at least 16384 bytes so that small messages seldom cause another
            // allocation.
            int size = client->inputBufferSize + (length < 16384 ? 16384 : length);
            // Needed when the first message is long: with no buffer yet and a length of 20000, the
            // sum above is 20000, one byte short of room for the ending zero.
            if (size < length + 1)
                size = length + 1;
            // The result goes into a separate pointer, so on failure the client keeps its old
            // buffer and size for gpiFreeLinkState to release.
            char* grown = static_cast<char*>(gpiRealloc(client->inputBuffer, static_cast<size_t>(size)));
            if (!grown)
                return outOfMemory(connection);
            client->inputBuffer = grown;
            client->inputBufferSize = size;
        }
        std::memcpy(client->inputBuffer, client->socketBuffer.buffer, static_cast<size_t>(length));
        client->inputBuffer[length] = '\0';
        client->socketBuffer.pos = length + 7;
        // The message leaves the socket buffer before it is handled, so an early return below does
        // not leave it there to be handled a second time.
        gpiClipBufferToPosition(connection, &client->socketBuffer);

        const char* input = client->inputBuffer;
        // Large enough for any 32-bit number: "-2147483648" takes 11 characters and the ending
        // zero.
        char value[16];
        if (gpiValueForKey(input, "\\id\\", value, sizeof value)) {
            GPIOperation_s* operation = nullptr;
            // A reply whose operation is no longer in the list is ignored. Messages with an id
            // skip the error check below, so errors in them are left to gpiProcessOperation.
            if (gpiFindOperationByID(connection, &operation, std::atoi(value))) {
                GPResult result = gpiProcessOperation(connection, operation, input);
                if (result != GP_NO_ERROR)
                    return result;
            }
        } else if (gpiCheckForError(connection, input, GPITrue)) {
            return GP_SERVER_ERROR;
        } else if (std::strncmp(input, "\\bm\\", 4) == 0) {
            GPResult result = gpiProcessRecvBuddyMessage(connection, input);
            if (result != GP_NO_ERROR)
                return result;
        } else if (std::strcmp(input, "\\ka\\") == 0) {
            // The server's keep-alive.
        }
        // Handling a message can end the link; whatever follows it is then not processed.
        if (client->connectState == GPI_DISCONNECTED)
            break;
    }
    return GP_NO_ERROR;
}

int64_t (*gpiClockSeconds)() = realClockSeconds;

// If the first allocation fails, the handle is left as it was; after any later failure it is null.
GPResult gpiInitialize(GPConnection* connection, int productID)
{
    GPIClient* client = static_cast<GPIClient*>(gpiMalloc(sizeof(GPIClient)));
    if (!client)
        return GP_MEMORY_ERROR;
    // Zeroing gives null pointers, empty lists and GPI_NOT_CONNECTED, which is 0.
    std::memset(client, 0, sizeof *client);
    client->errorString[0] = '\0';
    client->errorCode = GP_GENERAL;
    client->infoCaching = GPITrue;
    client->firewall = GPIFalse;
    client->productID = productID;
    // Zero would count as an open socket, and gpiReset below closes any socket that is not
    // negative.
    client->cmSocket = -1;
    client->peerSocket = -1;
    *connection = client;
    // Until the profile list exists only the record has to be released. Later failures go through
    // gpiDestroy, which also works on that list.
    if (!gpiInitProfiles(connection)) {
        gpiFree(client);
        *connection = nullptr;
        return GP_MEMORY_ERROR;
    }
    GPResult result = gpiReset(connection);
    if (result != GP_NO_ERROR) {
        gpiDestroy(connection);
        return result;
    }
    SocketStartUp();
    result = gpiLoadDiskProfiles(connection);
    if (result != GP_NO_ERROR) {
        gpiDestroy(connection);
        return result;
    }
    // The hosts come from the online settings.
    const netOnlineSettings& settings = netHostOnlineSettings();
    strzcpy(GPConnectionManagerHostname, settings.presence.c_str(), sizeof GPConnectionManagerHostname);
    strzcpy(GPSearchManagerHostname, settings.search.c_str(), sizeof GPSearchManagerHostname);
    return GP_NO_ERROR;
}

// Each socket is set to -1 once closed, so calling this again does nothing.
void gpiCloseSockets(GPConnection* connection)
{
    GPIClient* client = gpiClient(connection);
    for (int* sock : {&client->cmSocket, &client->peerSocket}) {
        if (*sock >= 0) {
            sceEENetShutdown(*sock, SCE_EENET_SHUT_RDWR);
            sceEENetClose(*sock);
        }
        *sock = -1;
    }
}

void gpiFreeLinkState(GPConnection* connection)
{
    GPIClient* client = gpiClient(connection);
    gpiFreeBuffer(&client->socketBuffer);
    if (client->inputBuffer) {
        // The whole allocation is wiped, not just the current text, because a longer earlier
        // message can leave its tail behind the ending zero.
        gpiWipe(client->inputBuffer, static_cast<size_t>(client->inputBufferSize));
        gpiFree(client->inputBuffer);
    }
    client->inputBuffer = nullptr;
    client->inputBufferSize = 0;
    gpiFreeBuffer(&client->outputBuffer);
    while (client->operationList)
        gpiRemoveOperation(connection, client->operationList);
    // The head moves on before the peer is destroyed, since its pnext cannot be read afterwards.
    while (client->peerList) {
        GPIPeer_s* peer = client->peerList;
        client->peerList = peer->pnext;
        gpiDestroyPeer(connection, peer);
    }
}

// Puts the record back to its state before a connection. The password, the registered callbacks,
// the callback queue and the firewall setting are not touched.
GPResult gpiReset(GPConnection* connection)
{
    GPIClient* client = gpiClient(connection);
    client->nick[0] = '\0';
    client->email[0] = '\0';
    // A server that closed the link left its socket behind.
    gpiCloseSockets(connection);
    client->connectState = GPI_NOT_CONNECTED;
    gpiFreeLinkState(connection);
    client->peerSocket = -1;
    // Id 1 belongs to the login, which gpiProcess looks up by that number, so other operations
    // count from 2.
    client->nextOperationID = 2;
    client->profileList.numBuddies = 0;
    gpiProfileMap(connection, gpiProfilesResetCleanup, nullptr);
    client->userid = 0;
    client->profileid = 0;
    client->sessKey = 0;
    client->numSearches = 0;
    client->fatalError = GPIFalse;
    client->retryConnect = GPIFalse;
    // With 0 here, a first status of GP_OFFLINE with empty texts would look like a repeat and
    // gpiSetStatus would not send it.
    client->lastStatus = static_cast<GPEnum>(-1);
    client->lastStatusString[0] = '\0';
    client->lastLocationString[0] = '\0';
    return GP_NO_ERROR;
}

void gpiDestroy(GPConnection* connection)
{
    GPIClient* client = gpiClient(connection);
    // This comes first because telling the server needs the socket that gpiCloseSockets closes
    // next.
    gpiDisconnect(connection, GPITrue);
    // A link the server closed is disconnected without having been freed.
    gpiCloseSockets(connection);
    gpiFreeLinkState(connection);
    // Saving has to happen before gpiFreeProfiles releases the list it reads.
    if (client->infoCaching)
        gpiSaveDiskProfiles(connection);
    // Results still queued here are dropped, not delivered.
    gpiFreeCallbackQueue(connection);
    gpiFreeProfiles(connection);
    // The password lives only as long as the client.
    gpiWipe(client, sizeof *client);
    gpiFree(client);
    *connection = nullptr;
}

// One turn sends, receives and handles messages. A link closed by the server is reported through
// the error callback and connectState, yet returns GP_NO_ERROR, so gpiProcess skips the peers but
// still serves searches.
GPResult gpiProcessConnectionManager(GPConnection* connection)
{
    GPIClient* client = gpiClient(connection);
    for (;;) {
        GPIBool closed = GPIFalse;
        GPResult result = gpiSendFromBuffer(connection, client->cmSocket, &client->outputBuffer, &closed, GPITrue, "CM");
        if (result != GP_NO_ERROR)
            return result;
        int bytes = 0;
        result = gpiRecvToBuffer(connection, client->cmSocket, &client->socketBuffer, &bytes, &closed, "CM");
        if (result == GP_NETWORK_ERROR) {
            gpiSetError(connection, GP_NETWORK, "There was an error reading from the server.");
            gpiCallErrorCallback(connection, GP_NETWORK_ERROR, GP_FATAL);
            return result;
        }
        if (result != GP_NO_ERROR)
            return result;
        // Messages are handled before the closed flag is looked at, so what the server sent just
        // before closing still counts.
        result = gpiHandleServerMessages(connection);
        if (result != GP_NO_ERROR)
            return result;
        // A server that sends a megabyte without ending a message is not
        // talking this protocol.
        if (client->socketBuffer.len > GPI_SERVER_BUFFER_LIMIT) {
            // Complete messages have already been cut out, so the length covers only the
            // unfinished rest; a large burst of whole messages does not end up here.
            gpiSetError(connection, GP_PARSE, "The server sent a message that was too long.");
            gpiCallErrorCallback(connection, GP_NETWORK_ERROR, GP_FATAL);
            return GP_NETWORK_ERROR;
        }
        if (closed) {
            client->connectState = GPI_DISCONNECTED;
            gpiSetError(connection, GP_CONNECTION_CLOSED, "The server has closed the connection.");
            gpiCallErrorCallback(connection, GP_NETWORK_ERROR, GP_FATAL);
            return GP_NO_ERROR;
        }
        // Without a blocking operation a single turn is enough; with one, the turns repeat until
        // it is gone or the link ends.
        if (!gpiOperationsAreBlocking(connection) || client->connectState == GPI_DISCONNECTED)
            return GP_NO_ERROR;
        msleep(10);
    }
}

// A blockingOperationID of 0 asks for a single pass. A failure in the early steps is held back
// until broken operations and callbacks have been dealt with, then returned.
GPResult gpiProcess(GPConnection* connection, int blockingOperationID)
{
    GPIClient* client = gpiClient(connection);
    GPResult failure = GP_NO_ERROR;
    if (client->connectState == GPI_CONNECTING) {
        GPResult result;
        // Checks once per call when not blocking; otherwise it checks every 10 ms until the
        // connect succeeds or fails.
        do {
            result = gpiCheckConnect(connection);
            if (result != GP_NO_ERROR || blockingOperationID == 0 || client->connectState != GPI_CONNECTING)
                break;
            msleep(10);
        } while (true);
        if (result != GP_NO_ERROR) {
            // Marking the login as failed lets the sweep below report and remove it like any other
            // operation.
            failure = result;
            GPIOperation_s* login = nullptr;
            if (gpiFindOperationByID(connection, &login, 1))
                login->result = GP_SERVER_ERROR;
        }
    }
    if (failure == GP_NO_ERROR &&
        (client->connectState == GPI_NEGOTIATING || client->connectState == GPI_CONNECTED)) {
        failure = gpiProcessConnectionManager(connection);
        // The peers are skipped when the server link closed during this same pass.
        if (failure == GP_NO_ERROR && client->connectState != GPI_DISCONNECTED)
            failure = gpiProcessPeers(connection);
    }
    if (failure == GP_NO_ERROR)
        failure = gpiProcessSearches(connection);

    GPIOperation_s* operation = client->operationList;
    while (operation) {
        // Read now because the operation may be removed before the loop moves on.
        GPIOperation_s* next = operation->pnext;
        if (operation->result != GP_NO_ERROR) {
            gpiFailedOpCallback(connection, operation);
            gpiRemoveOperation(connection, operation);
        }
        operation = next;
    }

    GPResult result = gpiProcessCallbacks(connection, blockingOperationID);
    if (result != GP_NO_ERROR)
        return result;
    // A callback may have destroyed the client.
    if (!*connection)
        return GP_NO_ERROR;
    // The disconnect waits until the callbacks have run, so they are called before the link is
    // taken down.
    if (client->fatalError)
        gpiDisconnect(connection, GPIFalse);

    GPIOperation_s* login = nullptr;
    if (client->retryConnect && gpiFindOperationByID(connection, &login, 1)) {
        // The login details are copied out first, because disconnecting can clear the record and
        // remove the login operation they come from.
        char nick[31], email[51], password[31];
        std::memcpy(nick, client->nick, sizeof nick);
        std::memcpy(email, client->email, sizeof email);
        std::memcpy(password, client->password, sizeof password);
        GPEnum firewall = client->firewall ? GP_FIREWALL : GP_NO_FIREWALL;
        GPEnum blocking = login->blocking ? GP_BLOCKING : GP_NON_BLOCKING;
        GPICallback callback = login->callback;
        // The old attempt makes way for the new one.
        gpiDisconnect(connection, GPIFalse);
        // The third argument from the end of the settings, newuser, is GPIFalse: a retry logs in
        // and does not create an account.
        result = gpiConnect(connection, nick, email, password, firewall, GPIFalse, blocking, callback.callback,
                            callback.param);
        gpiWipe(password, sizeof password);
        return result;
    }
    return failure;
}

// Only queues the message; gpiProcessConnectionManager sends it on a later pass.
GPResult gpiSetStatus(GPConnection* connection, GPEnum status, const char* statusString, const char* locationString)
{
    GPIClient* client = gpiClient(connection);
    if (client->connectState == GPI_DISCONNECTED) {
        gpiSetErrorString(connection, "The connection has already been disconnected.");
        return GP_PARAMETER_ERROR;
    }
    // Null is refused, but an empty text is a valid status or location.
    if (!statusString) {
        gpiSetErrorString(connection, "Invalid statusString.");
        return GP_PARAMETER_ERROR;
    }
    if (!locationString) {
        gpiSetErrorString(connection, "Invalid locationString.");
        return GP_PARAMETER_ERROR;
    }
    // These sizes have to match lastStatusString and lastLocationString, because the copies below
    // take the full size of the local arrays.
    char statusText[256], locationText[256];
    strzcpy(statusText, statusString, sizeof statusText);
    strzcpy(locationText, locationString, sizeof locationText);
    // A backslash separates keys and values, so one inside the text would break the message:
    // "a\final\" would end it early and is sent as "a/final/".
    for (char* p = statusText; *p; ++p)
        if (*p == '\\')
            *p = '/';
    for (char* p = locationText; *p; ++p)
        if (*p == '\\')
            *p = '/';
    // The comparison uses the cleaned texts, so "a\b" followed by "a/b" is a repeat and nothing is
    // queued.
    if (status == client->lastStatus && std::strcmp(statusText, client->lastStatusString) == 0 &&
        std::strcmp(locationText, client->lastLocationString) == 0)
        return GP_NO_ERROR;
    client->lastStatus = status;
    std::memcpy(client->lastStatusString, statusText, sizeof statusText);
    std::memcpy(client->lastLocationString, locationText, sizeof locationText);
    GPITextBuffer* out = &client->outputBuffer;
    // Each append runs only if the one before succeeded, so r keeps the first failure. Status 2
    // with session key 77, "Race" and "Track 3" gives
    // "\status\2\sesskey\77\statstring\Race\locstring\Track 3\final\".
    GPResult r = gpiAppendStringToBuffer(connection, out, "\\status\\");
    if (r == GP_NO_ERROR)
        r = gpiAppendIntToBuffer(connection, out, status);
    if (r == GP_NO_ERROR)
        r = gpiAppendStringToBuffer(connection, out, "\\sesskey\\");
    if (r == GP_NO_ERROR)
        r = gpiAppendIntToBuffer(connection, out, client->sessKey);
    if (r == GP_NO_ERROR)
        r = gpiAppendStringToBuffer(connection, out, "\\statstring\\");
    if (r == GP_NO_ERROR)
        r = gpiAppendStringToBuffer(connection, out, statusText);
    if (r == GP_NO_ERROR)
        r = gpiAppendStringToBuffer(connection, out, "\\locstring\\");
    if (r == GP_NO_ERROR)
        r = gpiAppendStringToBuffer(connection, out, locationText);
    if (r == GP_NO_ERROR)
        r = gpiAppendStringToBuffer(connection, out, "\\final\\");
    return r;
}
