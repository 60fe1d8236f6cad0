// Profile searches on the search server: one short connection a page.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/net/eenet.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/gp/gpi.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/nonport/nonport.h"

// Runs profile searches as operations on the client's operation list, each with its own socket and
// buffers. gpiProfileSearch checks the criteria, adds the operation and starts a non-blocking
// connect. gpiProcessSearches then drives it from connecting to sent to done: the request is
// queued once the connection is up, and the reply is collected until its end marker, parsed and
// handed to the callback. If more matches remain, the callback's answer decides whether a new
// search is started for the next page. Finished searches are flagged with remove and taken off the
// list at the end of a pass.
char GPSearchManagerHostname[64] = "";

namespace {

constexpr int kSearchPort = 29901;
constexpr int kSearchBuffer = 4096;
// A reply is a page of matches; one much longer is not a search reply.
constexpr int kSearchReplyLimit = 1024 * 1024;

// Reports a fatal error through the error callback and returns the code, so callers can fail in
// one statement.
GPResult networkFailure(GPConnection* connection, const char* text)
{
    gpiSetError(connection, GP_NETWORK, text);
    gpiCallErrorCallback(connection, GP_NETWORK_ERROR, GP_FATAL);
    return GP_NETWORK_ERROR;
}

GPResult searchParseError(GPConnection* connection)
{
    gpiSetError(connection, GP_PARSE, "Error reading from the search server.");
    gpiCallErrorCallback(connection, GP_NETWORK_ERROR, GP_FATAL);
    return GP_NETWORK_ERROR;
}

// The value is not appended if the key failed, and the first error is the one returned.
GPResult appendPair(GPConnection* connection, GPITextBuffer* out, const char* key, const char* value)
{
    GPResult r = gpiAppendStringToBuffer(connection, out, key);
    if (r == GP_NO_ERROR)
        r = gpiAppendStringToBuffer(connection, out, value);
    return r;
}

// Builds the whole request in the output buffer without sending it. Each step runs only while r is
// still GP_NO_ERROR, so the first failure skips the rest. Empty strings, a zero icquin and a zero
// skip are left out: a search by nick alone carries sesskey, profileid and nick, then the final
// marker.
GPResult queueRequest(GPConnection* connection, GPISearchRequest* search)
{
    GPIClient* client = gpiClient(connection);
    GPITextBuffer* out = &search->outputBuffer;
    // The longest int, -2147483648, takes 11 characters and a terminator, so 16 is enough.
    char number[16];
    GPResult r = gpiAppendStringToBuffer(connection, out, "\\search\\\\sesskey\\");
    if (r == GP_NO_ERROR)
        r = gpiAppendIntToBuffer(connection, out, client->sessKey);
    if (r == GP_NO_ERROR)
        r = gpiAppendStringToBuffer(connection, out, "\\profileid\\");
    if (r == GP_NO_ERROR)
        r = gpiAppendIntToBuffer(connection, out, client->profileid);
    if (r == GP_NO_ERROR && search->nick[0])
        r = appendPair(connection, out, "\\nick\\", search->nick);
    if (r == GP_NO_ERROR && search->email[0])
        r = appendPair(connection, out, "\\email\\", search->email);
    if (r == GP_NO_ERROR && search->firstname[0])
        r = appendPair(connection, out, "\\firstname\\", search->firstname);
    if (r == GP_NO_ERROR && search->lastname[0])
        r = appendPair(connection, out, "\\lastname\\", search->lastname);
    if (r == GP_NO_ERROR && search->icquin != 0) {
        std::snprintf(number, sizeof number, "%d", search->icquin);
        r = appendPair(connection, out, "\\icquin\\", number);
    }
    if (r == GP_NO_ERROR && search->skip > 0) {
        std::snprintf(number, sizeof number, "%d", search->skip);
        r = appendPair(connection, out, "\\skip\\", number);
    }
    if (r == GP_NO_ERROR)
        r = gpiAppendStringToBuffer(connection, out, "\\final\\");
    return r;
}

}  // namespace

// Closes the socket and frees the request with both buffers; the pointer is dead afterwards.
void gpiFreeSearch(GPISearchRequest* search)
{
    if (!search)
        return;
    // Zero counts as an open descriptor, so -1 is what marks a request without a socket.
    if (search->sock >= 0) {
        sceEENetShutdown(search->sock, SCE_EENET_SHUT_RDWR);
        sceEENetClose(search->sock);
    }
    gpiFreeBuffer(&search->inputBuffer);
    gpiFreeBuffer(&search->outputBuffer);
    gpiFree(search);
}

// On failure nothing stays allocated and *searchData is not written. The input buffer is left for
// gpiStartProfileSearch to allocate.
GPResult gpiInitSearchData(GPConnection* connection, GPISearchRequest** searchData, int type)
{
    GPISearchRequest* search = static_cast<GPISearchRequest*>(gpiMalloc(sizeof(GPISearchRequest)));
    if (!search) {
        gpiSetError(connection, GP_GENERAL, "Out of memory.");
        return GP_MEMORY_ERROR;
    }
    std::memset(search, 0, sizeof *search);
    search->type = type;
    // The memset left 0 here, which gpiFreeSearch would take for a socket to close.
    search->sock = -1;
    // The extra byte leaves room for a terminator beyond the recorded size.
    search->outputBuffer.buffer = static_cast<char*>(gpiMalloc(kSearchBuffer + 1));
    if (!search->outputBuffer.buffer) {
        gpiFree(search);
        gpiSetError(connection, GP_GENERAL, "Out of memory.");
        return GP_MEMORY_ERROR;
    }
    search->outputBuffer.size = kSearchBuffer;
    search->outputBuffer.buffer[0] = '\0';
    *searchData = search;
    return GP_NO_ERROR;
}

// Failures return without releasing anything: the socket and buffers stay in the search, where
// gpiFreeSearch finds them.
GPResult gpiStartProfileSearch(GPConnection* connection, GPIOperation_s* operation)
{
    GPISearchRequest* search = static_cast<GPISearchRequest*>(operation->data);
    search->inputBuffer.buffer = static_cast<char*>(gpiMalloc(kSearchBuffer + 1));
    if (!search->inputBuffer.buffer) {
        gpiSetError(connection, GP_GENERAL, "Out of memory.");
        return GP_MEMORY_ERROR;
    }
    search->inputBuffer.size = kSearchBuffer;
    search->inputBuffer.buffer[0] = '\0';
    search->sock = sceEENetSocket(SCE_EENET_AF_INET, SCE_EENET_SOCK_STREAM, 0);
    if (search->sock < 0)
        return networkFailure(connection, "There was an error creating a socket.");
    // Has to precede the connect, which would otherwise hold up the caller until the server
    // answers.
    if (!SetSockBlocking(search->sock, 0))
        return networkFailure(connection, "There was an error making a socket non-blocking.");
    // A zero address and port let the network stack choose both.
    sceEENetSockaddrIn local{};
    local.sin_len = sizeof local;
    local.sin_family = SCE_EENET_AF_INET;
    if (sceEENetBind(search->sock, reinterpret_cast<sceEENetSockaddr*>(&local), sizeof local) < 0)
        return networkFailure(connection, "There was an error binding a socket.");
    sceEENetHostent* host = sceEENetGethostbyname(GPSearchManagerHostname);
    if (!GPSearchManagerHostname[0] || !host || !host->h_addr_list || !host->h_addr_list[0])
        return networkFailure(connection, "Could not resolve search mananger host name.");
    sceEENetSockaddrIn remote{};
    remote.sin_len = sizeof remote;
    remote.sin_family = SCE_EENET_AF_INET;
    // The resolver's address is already in network byte order and is copied as it is; only the
    // port needs converting.
    std::memcpy(&remote.sin_addr.s_addr, host->h_addr_list[0], 4);
    remote.sin_port = sceEENetHtons(kSearchPort);
    if (sceEENetConnect(search->sock, reinterpret_cast<sceEENetSockaddr*>(&remote), sizeof remote) < 0) {
        // On a non-blocking socket these two codes mean the connect is still under way, and
        // processSearchOnce checks later how it ended.
        int error = *__sceEENetThreadErrno();
        if (error != SCE_EENET_EAGAIN && error != SCE_EENET_EINPROGRESS)
            return networkFailure(connection, "There was an error connecting a socket.");
    }
    operation->state = GPI_SEARCH_CONNECTING;
    return GP_NO_ERROR;
}

// At least one criterion is required; skip alone does not count. A blocking call returns the
// result of gpiProcess for this operation, while a non-blocking one returns once the connect has
// started.
GPResult gpiProfileSearch(GPConnection* connection, const char nick[], const char email[], const char firstname[],
                          const char lastname[], int icquin, int skip, GPEnum blocking, GPCallback callback,
                          void* param)
{
    GPIClient* client = gpiClient(connection);
    auto present = [](const char* text) { return text && text[0]; };
    if (!present(nick) && !present(email) && !present(firstname) && !present(lastname) && icquin == 0) {
        gpiSetErrorString(connection, "No search criteria.");
        return GP_PARAMETER_ERROR;
    }
    GPISearchRequest* search = nullptr;
    GPResult result = gpiInitSearchData(connection, &search, 1);
    if (result != GP_NO_ERROR)
        return result;
    strzcpy(search->nick, nick, sizeof search->nick);
    strzcpy(search->email, email, sizeof search->email);
    // The email is sent in lower case, and a follow-up page reuses this stored form.
    _strlwr(search->email);
    strzcpy(search->firstname, firstname, sizeof search->firstname);
    strzcpy(search->lastname, lastname, sizeof search->lastname);
    search->icquin = icquin;
    search->skip = skip < 0 ? 0 : skip;
    GPIOperation_s* operation = nullptr;
    result = gpiAddOperation(connection, GPI_PROFILE_SEARCH, search, &operation, blocking, callback, param);
    if (result != GP_NO_ERROR) {
        // The operation was not added, so the search is still ours to free. Past this point it is
        // reached through the operation, and a failed start is recorded there instead.
        gpiFreeSearch(search);
        return result;
    }
    ++client->numSearches;
    result = gpiStartProfileSearch(connection, operation);
    if (result != GP_NO_ERROR) {
        operation->result = result;
        return result;
    }
    if (blocking == GP_BLOCKING)
        return gpiProcess(connection, operation->id);
    return GP_NO_ERROR;
}

// Expects a list of matches, each opened by bsr with the profile id and followed by its fields,
// closed by bsrdone and an optional more. On success the caller frees *matchesOut with gpiFree; it
// is null with a count of 0 when bsrdone comes first. On failure the outputs keep their empty
// values and there is nothing to free.
GPResult gpiParseSearchReply(GPConnection* connection, const char* input, GPSearchMatch** matchesOut, int* countOut,
                             GPEnum* moreOut)
{
    *matchesOut = nullptr;
    *countOut = 0;
    *moreOut = GP_DONE;
    GPSearchMatch* matches = nullptr;
    int count = 0, capacity = 0;
    GPEnum more = GP_DONE;
    GPResult result;
    int index = 0;
    char key[512], value[512];
    bool done = false;
    GPSearchMatch* current = nullptr;
    while (input[index]) {
        result = gpiReadKeyAndValue(connection, input, &index, key, value);
        if (result != GP_NO_ERROR) {
            gpiFree(matches);
            return result;
        }
        if (std::strcmp(key, "bsr") == 0) {
            // Room grows 16 matches at a time: the first match allocates 16 and the 17th raises
            // that to 32.
            if (count == capacity) {
                int grown = capacity + 16;
                GPSearchMatch* list =
                    static_cast<GPSearchMatch*>(gpiRealloc(matches, sizeof(GPSearchMatch) * static_cast<size_t>(grown)));
                if (!list) {
                    gpiFree(matches);
                    gpiSetError(connection, GP_GENERAL, "Out of memory.");
                    return GP_MEMORY_ERROR;
                }
                matches = list;
                capacity = grown;
            }
            // Set again for each bsr, after any reallocation, because growing the array may move
            // it.
            current = &matches[count++];
            // Fields the server leaves out then read as empty strings.
            std::memset(current, 0, sizeof *current);
            current->profile = std::atoi(value);
        } else if (std::strcmp(key, "bsrdone") == 0) {
            done = true;
            // Only the pair directly after bsrdone is looked at. A more with any value but 0 gives
            // GP_MORE; another key, or none, leaves GP_DONE.
            if (input[index]) {
                result = gpiReadKeyAndValue(connection, input, &index, key, value);
                if (result != GP_NO_ERROR) {
                    gpiFree(matches);
                    return result;
                }
                if (std::strcmp(key, "more") == 0 && std::strcmp(value, "0") != 0)
                    more = GP_MORE;
            }
            break;
        } else if (!current) {
            // A field or unknown key before the first bsr belongs to no match, so the reply is
            // rejected. After a bsr, unknown keys are skipped.
            gpiFree(matches);
            return searchParseError(connection);
        } else if (std::strcmp(key, "nick") == 0) {
            strzcpy(current->nick, value, sizeof current->nick);
        } else if (std::strcmp(key, "firstname") == 0) {
            strzcpy(current->firstname, value, sizeof current->firstname);
        } else if (std::strcmp(key, "lastname") == 0) {
            strzcpy(current->lastname, value, sizeof current->lastname);
        } else if (std::strcmp(key, "email") == 0) {
            strzcpy(current->email, value, sizeof current->email);
        }
    }
    // The text ended without bsrdone, so the list may be cut short and is not handed out.
    if (!done) {
        gpiFree(matches);
        return searchParseError(connection);
    }
    *matchesOut = matches;
    *countOut = count;
    *moreOut = more;
    return GP_NO_ERROR;
}

// Moves one search a single step forward without waiting. *handled becomes true once a complete
// reply has arrived, even if that reply then proves to be an error. GP_NO_ERROR with *handled
// false means try again later.
static GPResult processSearchOnce(GPConnection* connection, GPIOperation_s* operation, bool* handled)
{
    GPISearchRequest* search = static_cast<GPISearchRequest*>(operation->data);
    *handled = false;
    GPIBool closed = GPIFalse;
    // The buffer is empty while connecting; in later passes this call offers what an earlier send
    // left behind.
    GPResult result = gpiSendFromBuffer(connection, search->sock, &search->outputBuffer, &closed, GPITrue, "SM");
    if (result != GP_NO_ERROR)
        return result;
    if (operation->state == GPI_SEARCH_CONNECTING) {
        int state = GPI_CHECK_PENDING;
        result = gpiCheckSocketConnect(connection, search->sock, &state);
        if (result != GP_NO_ERROR)
            return result;
        if (state == GPI_CHECK_REFUSED) {
            gpiSetError(connection, GP_SEARCH_CONNECTION_FAILED, "Could not connect to the search manager.");
            gpiCallErrorCallback(connection, GP_SERVER_ERROR, GP_NON_FATAL);
            // A refused connection ends only this search, which is why the error is reported as
            // non-fatal.
            search->remove = GPITrue;
            return GP_SERVER_ERROR;
        }
        if (state == GPI_CHECK_CONNECTED) {
            // Queued only now, so nothing is in the buffer for the send above before the
            // connection is up.
            result = queueRequest(connection, search);
            if (result != GP_NO_ERROR)
                return result;
            operation->state = GPI_SEARCH_SENT;
            result = gpiSendFromBuffer(connection, search->sock, &search->outputBuffer, &closed, GPITrue, "SM");
            if (result != GP_NO_ERROR)
                return result;
        }
        return GP_NO_ERROR;
    }
    if (operation->state != GPI_SEARCH_SENT)
        return GP_NO_ERROR;
    int bytes = 0;
    result = gpiRecvToBuffer(connection, search->sock, &search->inputBuffer, &bytes, &closed, "SM");
    if (result == GP_NETWORK_ERROR) {
        gpiSetError(connection, GP_SEARCH_CONNECTION_FAILED, "There was an error reading from the server.");
        gpiCallErrorCallback(connection, GP_NETWORK_ERROR, GP_NON_FATAL);
        search->remove = GPITrue;
        return result;
    }
    if (result != GP_NO_ERROR)
        return result;
    // Searched for before closed is considered, so a server that sends its full reply and hangs up
    // at once is still accepted.
    char* end = search->inputBuffer.buffer ? std::strstr(search->inputBuffer.buffer, "\\final\\") : nullptr;
    if (!end) {
        // The limit applies only while the marker is missing: more than 1048576 bytes without it
        // ends the search.
        if (closed || search->inputBuffer.len > kSearchReplyLimit) {
            gpiSetError(connection, GP_SEARCH_CONNECTION_FAILED, "There was an error reading from the server.");
            gpiCallErrorCallback(connection, GP_NETWORK_ERROR, GP_NON_FATAL);
            search->remove = GPITrue;
            return GP_NETWORK_ERROR;
        }
        return GP_NO_ERROR;
    }
    *end = '\0';
    // Set before the callback runs, because gpiProcessSearches passes over searches in this state
    // and so will not deliver the reply twice.
    operation->state = GPI_SEARCH_DONE;
    *handled = true;
    const char* input = search->inputBuffer.buffer;
    // An error reply from the server is caught here, before the parser would reject it as
    // malformed.
    if (gpiCheckForError(connection, input, GPITrue)) {
        search->remove = GPITrue;
        return GP_SERVER_ERROR;
    }

    GPSearchMatch* matches = nullptr;
    int count = 0;
    GPEnum more = GP_DONE;
    result = gpiParseSearchReply(connection, input, &matches, &count, &more);
    if (result != GP_NO_ERROR)
        return result;
    // Without a callback the matches are dropped and no further page is requested.
    if (operation->callback.callback) {
        // The matches are freed after the callback returns, so it must copy what it wants to keep.
        GPSearchResultArg arg{GP_NO_ERROR, count, more, matches};
        operation->callback.callback(connection, &arg, operation->callback.param);
        // The callback may write to arg.more, and setting it to something other than GP_MORE stops
        // the paging. Otherwise a new search starts past the matches seen so far: a skip of 20
        // with 10 matches asks for 30 next.
        if (more == GP_MORE && arg.more == GP_MORE) {
            GPResult next = gpiProfileSearch(connection, search->nick, search->email, search->firstname,
                                             search->lastname, search->icquin, search->skip + count,
                                             operation->blocking ? GP_BLOCKING : GP_NON_BLOCKING,
                                             operation->callback.callback, operation->callback.param);
            (void)next;
        }
    }
    gpiFree(matches);
    search->remove = GPITrue;
    return GP_NO_ERROR;
}

// A non-blocking operation gets one step for each call. A blocking one is stepped until it fails,
// is handled or is flagged for removal, sleeping 10 ms between steps so as not to spin.
GPResult gpiProcessSearch(GPConnection* connection, GPIOperation_s* operation)
{
    for (;;) {
        bool handled = false;
        GPResult result = processSearchOnce(connection, operation, &handled);
        if (result != GP_NO_ERROR || handled || !operation->blocking)
            return result;
        GPISearchRequest* search = static_cast<GPISearchRequest*>(operation->data);
        if (search->remove)
            return result;
        msleep(10);
    }
}

// Returns GP_NO_ERROR whatever happens to the searches; a failure is stored in the result of its
// own operation.
GPResult gpiProcessSearches(GPConnection* connection)
{
    GPIClient* client = gpiClient(connection);
    if (client->numSearches < 1)
        return GP_NO_ERROR;
    // The searches to run are gathered first, because callbacks can add operations to the list
    // while they are being processed. At most 64 are taken in a pass, and others stay unmarked for
    // a later one.
    GPIOperation_s* ops[64];
    int n = 0;
    for (GPIOperation_s* op = client->operationList; op && n < 64; op = op->pnext) {
        if (op->type != GPI_PROFILE_SEARCH || op->state == GPI_SEARCH_DONE)
            continue;
        GPISearchRequest* search = static_cast<GPISearchRequest*>(op->data);
        // Already taken by a pass that is still running, as when a callback leads back into this
        // function.
        if (search->processing)
            continue;
        search->processing = GPITrue;
        ops[n++] = op;
    }
    for (int i = 0; i < n; ++i) {
        GPResult result = gpiProcessSearch(connection, ops[i]);
        if (result != GP_NO_ERROR)
            ops[i]->result = result;
    }
    for (int i = 0; i < n; ++i)
        static_cast<GPISearchRequest*>(ops[i]->data)->processing = GPIFalse;
    GPIOperation_s* op = client->operationList;
    while (op) {
        // Read before the removal, after which op can no longer be relied on.
        GPIOperation_s* next = op->pnext;
        // A search that holds an error result is not removed here, even when it is flagged.
        if (op->type == GPI_PROFILE_SEARCH && static_cast<GPISearchRequest*>(op->data)->remove &&
            op->result == GP_NO_ERROR)
            gpiRemoveOperation(connection, op);
        op = next;
    }
    return GP_NO_ERROR;
}
