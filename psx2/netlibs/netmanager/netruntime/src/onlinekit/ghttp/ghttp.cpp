/*
 * Runs up to four HTTP GETs at once from a fixed table of slots, each a small state machine that
 * goes from lookup through connecting and sending to receiving. ghttpGet checks the address,
 * builds the request text and claims a slot; ghttpThink then moves it on, feeding received bytes
 * to the slot's ghiResponse, which reads the head line by line and gathers the body. When the
 * parser ends, the socket fails or time runs out, finish takes the body out, empties the slot and
 * calls the callback. The table, the generation counter and the time limit are shared without
 * locking, so calls are expected from one thread.
 */
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/ghttp/ghttp.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "host/net/eenet.h"
#include "psx2/netlibs/netmanager/netruntime/inc/RootObject.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/nonport/nonport.h"

// ---- The reply's parser ----

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Compares a counted slice of a line with a terminated word, ignoring ASCII case. The lengths must
// match first, which also keeps the loop inside b.
bool sameWord(const char* a, size_t length, const char* b)
{
    if (std::strlen(b) != length)
        return false;
    for (size_t i = 0; i < length; ++i)
        if (lower(a[i]) != lower(b[i]))
            return false;
    return true;
}

// The -1 for any other character is what ends the digit loop of a chunk's size line.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = lower(c);
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// 404 has to be tested before the final catch-all: 404 gives GHTTPFileNotFound, 503
// GHTTPServerError, 301 GHTTPRequestRejected. An interim 1xx would count as rejected too, so
// line() asks only from 200 up.
GHTTPResult resultOfStatus(int status)
{
    if (status >= 200 && status <= 299)
        return GHTTPSuccess;
    if (status == 404)
        return GHTTPFileNotFound;
    if (status >= 500 && status <= 599)
        return GHTTPServerError;
    return GHTTPRequestRejected;
}

}  // namespace

ghiResponse::ghiResponse() { m_line[0] = '\0'; }

ghiResponse::~ghiResponse() { NetRuntimeOnlineKitFree(m_body); }

// Returns false so that a caller can record the reason and leave in one statement; Feed passes
// that false on and refuses all later bytes.
bool ghiResponse::fail(GHTTPResult why)
{
    m_state = kFailed;
    m_failure = why;
    return false;
}

GHTTPResult ghiResponse::Result() const
{
    if (m_state == kFailed)
        return m_failure;
    if (m_state == kDone)
        return resultOfStatus(m_status);
    // Still in the middle of a reply: neither side has reached a verdict yet.
    return GHTTPFileIncomplete;
}

char* ghiResponse::TakeBody(int* length)
{
    if (!m_body) {
        // An empty body is still a body: the caller gets "" to own.
        m_body = static_cast<char*>(NetRuntimeOnlineKitMalloc(1));
        if (m_body)
            m_body[0] = '\0';
        m_bodyLength = 0;
    }
    char* body = m_body;
    if (length)
        *length = body ? m_bodyLength : 0;
    // Ownership leaves with the pointer. Clearing it keeps the destructor from freeing the
    // caller's buffer, and the capacity must drop to 0 with it or the next append would write
    // through null.
    m_body = nullptr;
    m_bodyLength = 0;
    m_bodyCapacity = 0;
    return body;
}

bool ghiResponse::append(const char* data, size_t length)
{
    if (length == 0)
        return true;
    // Comparing with the room left, rather than adding first, keeps the sum in int range. With
    // 262000 bytes held, 144 more are accepted and 145 are refused.
    if (length > static_cast<size_t>(GHTTP_MAX_BODY - m_bodyLength))
        return fail(GHTTPFileTooBig);
    const int need = m_bodyLength + static_cast<int>(length);
    if (need > m_bodyCapacity) {
        // Doubling keeps the number of reallocations low: a first piece of 3000 bytes steps 1024,
        // 2048, 4096, and 4097 bytes are requested, the extra one for the terminating 0.
        int capacity = m_bodyCapacity ? m_bodyCapacity : 1024;
        while (capacity < need)
            capacity *= 2;
        if (capacity > GHTTP_MAX_BODY)
            capacity = GHTTP_MAX_BODY;
        void* grown = NetRuntimeOnlineKitRealloc(m_body, static_cast<unsigned int>(capacity + 1));
        if (!grown)
            return fail(GHTTPOutOfMemory);
        // Replaced only once growth has succeeded, so after a failure the destructor still holds
        // the old pointer to free.
        m_body = static_cast<char*>(grown);
        m_bodyCapacity = capacity;
    }
    std::memcpy(m_body + m_bodyLength, data, length);
    m_bodyLength = need;
    m_body[m_bodyLength] = '\0';
    return true;
}

// One header line, without its line end.
bool ghiResponse::header(const char* text, size_t length)
{
    // A folded line continues one before it, which nothing here needs; it
    // could as well hide a second length.
    if (text[0] == ' ' || text[0] == '\t')
        return fail(GHTTPBadResponse);
    // The name ends at the first colon, so colons inside the value stay in it. A line with no
    // colon, or with nothing before it, fails the reply.
    const char* colon = static_cast<const char*>(std::memchr(text, ':', length));
    if (!colon || colon == text)
        return fail(GHTTPBadResponse);
    const size_t nameLength = static_cast<size_t>(colon - text);
    const char* value = colon + 1;
    const char* end = text + length;
    while (value < end && (*value == ' ' || *value == '\t'))
        ++value;
    while (end > value && (end[-1] == ' ' || end[-1] == '\t'))
        --end;
    const size_t valueLength = static_cast<size_t>(end - value);
    if (sameWord(text, nameLength, "content-length")) {
        if (valueLength == 0)
            return fail(GHTTPBadResponse);
        // The limit is tested after each digit, so n is at most 262144 before the next
        // multiplication and a long run of digits cannot overflow it.
        long long n = 0;
        for (size_t i = 0; i < valueLength; ++i) {
            if (!isDigit(value[i]))
                return fail(GHTTPBadResponse);
            n = n * 10 + (value[i] - '0');
            if (n > GHTTP_MAX_BODY)
                return fail(GHTTPFileTooBig);
        }
        // Two lengths that differ leave the body's end unknown.
        if (m_haveLength && n != m_contentLength)
            return fail(GHTTPBadResponse);
        m_haveLength = true;
        m_contentLength = n;
        return true;
    }
    if (sameWord(text, nameLength, "transfer-encoding")) {
        // Only chunks: a body coded in any other way could not be read.
        if (!sameWord(value, valueLength, "chunked"))
            return fail(GHTTPBadResponse);
        m_chunked = true;
    }
    return true;
}

// A whole line of the status, headers, chunk sizes or trailers.
bool ghiResponse::line(const char* text, size_t length)
{
    // Each case consumes one line and picks the next state. The body states never come here, since
    // Feed handles their bytes itself.
    switch (m_state) {
    case kStatusLine: {
        // "HTTP/1.x NNN reason"
        if (length < 12 || std::strncmp(text, "HTTP/1.", 7) != 0 || !isDigit(text[7]) || text[8] != ' ' ||
            !isDigit(text[9]) || !isDigit(text[10]) || !isDigit(text[11]) || (length > 12 && text[12] != ' '))
            return fail(GHTTPBadResponse);
        // The digits were checked above, so "HTTP/1.1 206 Partial" gives 2 * 100 + 0 * 10 + 6 =
        // 206.
        m_status = (text[9] - '0') * 100 + (text[10] - '0') * 10 + (text[11] - '0');
        if (m_status < 100)
            return fail(GHTTPBadResponse);
        // An interim reply is followed by the real one; any other status
        // outside 2xx ends the request without waiting for its body.
        if (m_status >= 200 && resultOfStatus(m_status) != GHTTPSuccess)
            return fail(resultOfStatus(m_status));
        m_state = kHeaders;
        return true;
    }
    case kHeaders:
        if (length > 0)
            return header(text, length);
        // The blank line closed an interim reply. What its headers said about a body must not leak
        // into the real reply, so the framing fields are reset. m_headerBytes is kept, so a run of
        // interim replies still meets the header limit.
        if (m_status < 200) {
            m_state = kStatusLine;
            m_haveLength = false;
            m_chunked = false;
            m_contentLength = 0;
            return true;
        }
        // The order decides how the body is framed: a status without a body comes first, then
        // chunks, which win over a Content-Length, then a counted body. A length of 0 is done at
        // once, because kBody would otherwise wait for a byte that never comes.
        if (m_status == 204 || m_status == 304) {
            m_state = kDone;
        } else if (m_chunked) {
            m_state = kChunkSize;
        } else if (m_haveLength) {
            m_state = m_contentLength == 0 ? kDone : kBody;
        } else {
            m_state = kBody;
        }
        return true;
    // The size is hexadecimal and an extension after ';' is ignored: "1a;x=y" gives 1 * 16 + 10 =
    // 26. Testing the limit at each digit keeps size from overflowing.
    case kChunkSize: {
        long long size = 0;
        size_t i = 0;
        for (; i < length && hexValue(text[i]) >= 0; ++i) {
            size = size * 16 + hexValue(text[i]);
            if (size > GHTTP_MAX_BODY)
                return fail(GHTTPFileTooBig);
        }
        while (i < length && (text[i] == ' ' || text[i] == '\t'))
            ++i;
        if (i == 0 || (i < length && text[i] != ';'))
            return fail(GHTTPBadResponse);
        // A chunk may be small enough alone and still not fit after the earlier ones, so it is
        // refused here, before any of its data is taken.
        if (size > GHTTP_MAX_BODY - m_bodyLength)
            return fail(GHTTPFileTooBig);
        m_chunkLeft = size;
        m_state = size == 0 ? kTrailers : kChunkData;
        return true;
    }
    case kChunkEnd:
        if (length != 0)
            return fail(GHTTPBadResponse);
        m_state = kChunkSize;
        return true;
    // Trailer lines are read and dropped; the empty one ends the reply.
    case kTrailers:
        if (length == 0)
            m_state = kDone;
        return true;
    default:
        return true;
    }
}

// Works on pieces cut anywhere: the state, the partial line and the bytes still due live in
// members, so a line or chunk may span several calls. Body bytes are copied in runs, line bytes
// gathered one at a time.
bool ghiResponse::Feed(const char* data, size_t length)
{
    size_t at = 0;
    while (at < length) {
        if (m_state == kDone)
            return true;
        if (m_state == kFailed)
            return false;
        if (m_state == kBody || m_state == kChunkData) {
            size_t take = length - at;
            const bool counted = m_state == kChunkData || m_haveLength;
            // Bound to the counter in use, so m_contentLength counts down as the body arrives.
            // With 10 bytes due and 15 at hand, 10 are taken, the counter reaches 0, the state
            // becomes kDone and the other 5 are ignored.
            long long& left = m_state == kChunkData ? m_chunkLeft : m_contentLength;
            if (counted && static_cast<long long>(take) > left)
                take = static_cast<size_t>(left);
            if (!append(data + at, take))
                return false;
            at += take;
            if (counted) {
                left -= static_cast<long long>(take);
                if (left == 0)
                    m_state = m_state == kChunkData ? kChunkEnd : kDone;
            }
            continue;
        }
        // Line states: gather up to the line feed. The status, headers and
        // trailers share one limit; a chunk's size line has its own.
        const char c = data[at++];
        if (m_state == kStatusLine || m_state == kHeaders || m_state == kTrailers) {
            if (++m_headerBytes > GHTTP_MAX_HEADERS)
                return fail(GHTTPFileTooBig);
        }
        if (c != '\n') {
            // This is the only limit on a chunk's size line. It also leaves the last place of
            // m_line for the terminating 0.
            if (m_lineLength >= GHTTP_MAX_HEADERS)
                return fail(GHTTPFileTooBig);
            m_line[m_lineLength++] = c;
            continue;
        }
        // A carriage return before the line feed is dropped, and a bare line feed ends a line as
        // well.
        size_t lineLength = m_lineLength;
        if (lineLength > 0 && m_line[lineLength - 1] == '\r')
            --lineLength;
        m_line[lineLength] = '\0';
        m_lineLength = 0;
        // A line of the head with a 0 in it is not text.
        if (std::memchr(m_line, '\0', lineLength))
            return fail(GHTTPBadResponse);
        if (!line(m_line, lineLength))
            return false;
    }
    return m_state != kFailed;
}

// Only a body with no announced length may end this way. In any other state the close changes
// nothing, so Done() stays false and receive reports the reply as cut short.
void ghiResponse::Closed()
{
    if (m_state == kBody && !m_haveLength)
        m_state = kDone;
}

// ---- The client ----

namespace {

// One slot of the table. It owns its socket, request text and response, all given back by release;
// kFree marks a slot ghttpGet may claim.
struct ghiConnection {
    enum Stage { kFree, kLookup, kConnecting, kSending, kReceiving };

    Stage stage = kFree;
    GHTTPRequest id = -1;
    char host[256] = {};
    unsigned short port = 80;
    int sock = -1;
    char* request = nullptr;
    int requestLength = 0;
    int requestSent = 0;
    ghiResponse* response = nullptr;
    bool receivedAny = false;
    uint64_t started = 0;
    ghttpCompletedCallback completed = nullptr;
    void* param = nullptr;
};

// A request keeps its slot to the end, and find works the slot out from the handle.
ghiConnection g_connections[GHTTP_MAX_REQUESTS];
int g_startups = 0;
int g_generation = 0;
// Read at each think, so a change also applies to requests already open.
unsigned int g_timeoutMs = GHTTP_REQUEST_TIMEOUT_MS;

constexpr int kReceiveChunk = 4096;
// Reads of one think: a frame never waits on a fast server's stream.
constexpr int kReceivesPerThink = 32;

// The first character outside this set ends the host, so user names and bracketed addresses do not
// parse.
bool hostCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || isDigit(c) || c == '.' || c == '-';
}

// "http://host[:port][/path]": the host, the port and the path ("/" when
// none). Only printable characters without blanks: the address goes into
// the request's first line.
bool parseURL(const char* url, char* host, size_t hostSize, unsigned short* port, const char** path)
{
    if (!url || std::strlen(url) >= static_cast<size_t>(GHTTP_MAX_URL))
        return false;
    // The scheme is matched without regard to case. The terminating 0 of a shorter address differs
    // from the scheme's character there, so the loop stops before reading past it.
    static const char kScheme[] = "http://";
    for (size_t i = 0; i < sizeof kScheme - 1; ++i)
        if (lower(url[i]) != kScheme[i])
            return false;
    const char* at = url + sizeof kScheme - 1;
    size_t hostLength = 0;
    while (hostCharacter(at[hostLength]))
        ++hostLength;
    if (hostLength == 0 || hostLength >= hostSize)
        return false;
    std::memcpy(host, at, hostLength);
    host[hostLength] = '\0';
    at += hostLength;
    *port = 80;
    if (*at == ':') {
        ++at;
        long n = 0;
        int digits = 0;
        // Six digits are enough to see a port above 65535 while n stays small: "655360" is refused
        // by the range check. A seventh digit is left unread and fails the test for '/' or the
        // end.
        while (isDigit(*at) && digits < 6) {
            n = n * 10 + (*at++ - '0');
            ++digits;
        }
        if (digits == 0 || n < 1 || n > 65535)
            return false;
        *port = static_cast<unsigned short>(n);
    }
    if (*at != '\0' && *at != '/')
        return false;
    for (const char* p = at; *p; ++p)
        if (static_cast<unsigned char>(*p) <= ' ' || static_cast<unsigned char>(*p) >= 127)
            return false;
    *path = *at ? at : "/";
    return true;
}

// The slot is the handle modulo GHTTP_MAX_REQUESTS, and the stored id must match too. Handle 9
// looks in slot 1, but is not found once a later request has taken that slot.
ghiConnection* find(GHTTPRequest id)
{
    if (id < 0)
        return nullptr;
    ghiConnection& c = g_connections[id % GHTTP_MAX_REQUESTS];
    return c.stage != ghiConnection::kFree && c.id == id ? &c : nullptr;
}

void release(ghiConnection& c)
{
    if (c.sock >= 0) {
        sceEENetShutdown(c.sock, SCE_EENET_SHUT_RDWR);
        sceEENetClose(c.sock);
    }
    NetRuntimeOnlineKitFree(c.request);
    if (c.response) {
        // The response was built by placement new in the kit's memory, so its destructor is called
        // by hand, which frees any body left, before the block is returned.
        c.response->~ghiResponse();
        NetRuntimeOnlineKitFree(c.response);
    }
    // Back to the defaults: stage kFree, id -1 and sock -1, so old handles stop matching and
    // nothing is released twice.
    c = ghiConnection{};
}

// The request's end: its one callback, after the slot is free again (the
// callback may start the next request).
void finish(ghiConnection& c, GHTTPResult result)
{
    char* body = nullptr;
    int length = 0;
    if (result == GHTTPSuccess) {
        // The body must be taken before release, which destroys the response that owns it.
        body = c.response->TakeBody(&length);
        if (!body)
            result = GHTTPOutOfMemory;
    }
    // Copied out because release wipes the slot, and the callback may already have it filled with
    // another request.
    const GHTTPRequest id = c.id;
    const ghttpCompletedCallback completed = c.completed;
    void* const param = c.param;
    release(c);
    const GHTTPBool freeIt = completed ? completed(id, result, body, length, param) : GHTTPTrue;
    if (freeIt)
        NetRuntimeOnlineKitFree(body);
}

void connectTo(ghiConnection& c)
{
    // A dotted address is used as it is; 0xFFFFFFFF means the text was not one, and the name is
    // then looked up.
    uint32_t address = sceEENetInetAddr(c.host);
    if (address == 0xFFFFFFFFu) {
        sceEENetHostent* found = sceEENetGethostbyname(c.host);
        if (!found || !found->h_addr_list || !found->h_addr_list[0])
            return finish(c, GHTTPHostLookupFailed);
        std::memcpy(&address, found->h_addr_list[0], 4);
    }
    c.sock = sceEENetSocket(SCE_EENET_AF_INET, SCE_EENET_SOCK_STREAM, 0);
    if (c.sock < 0)
        return finish(c, GHTTPSocketFailed);
    // The socket must be non-blocking before the connect, or connecting would hold up the caller's
    // think.
    const int on = 1;
    if (sceEENetSetsockopt(c.sock, SCE_EENET_SOL_SOCKET, SCE_EENET_SO_NBIO, &on, sizeof on) < 0)
        return finish(c, GHTTPSocketFailed);
    sceEENetSockaddrIn to{};
    to.sin_len = sizeof to;
    to.sin_family = SCE_EENET_AF_INET;
    to.sin_port = sceEENetHtons(c.port);
    to.sin_addr.s_addr = address;
    if (sceEENetConnect(c.sock, reinterpret_cast<const sceEENetSockaddr*>(&to), sizeof to) == 0) {
        c.stage = ghiConnection::kSending;
        return;
    }
    // EINPROGRESS is the normal answer of a non-blocking connect; think then waits until the
    // socket can be written.
    if (*__sceEENetThreadErrno() != SCE_EENET_EINPROGRESS)
        return finish(c, GHTTPConnectFailed);
    c.stage = ghiConnection::kConnecting;
}

void send(ghiConnection& c)
{
    while (c.requestSent < c.requestLength) {
        if (!CanSendOnSocket(c.sock))
            return;
        const int sent = sceEENetSend(c.sock, c.request + c.requestSent, c.requestLength - c.requestSent, 0);
        if (sent < 0) {
            if (*__sceEENetThreadErrno() == SCE_EENET_EAGAIN)
                return;
            // A refused connection shows here, as the first send's failure.
            return finish(c, GHTTPConnectFailed);
        }
        // A send may take only part of the text, so the rest goes out from this offset, in this
        // think or a later one.
        c.requestSent += sent;
    }
    c.stage = ghiConnection::kReceiving;
}

void receive(ghiConnection& c)
{
    // Reads at most 32 * 4096 = 131072 bytes for a request in one think and leaves the rest to the
    // next.
    char chunk[kReceiveChunk];
    for (int n = 0; n < kReceivesPerThink; ++n) {
        if (!CanReceiveOnSocket(c.sock))
            return;
        const int got = sceEENetRecv(c.sock, chunk, sizeof chunk, 0);
        if (got < 0 && *__sceEENetThreadErrno() == SCE_EENET_EAGAIN)
            return;
        if (got <= 0) {
            // The server closed (or reset) the connection.
            c.response->Closed();
            if (c.response->Done())
                return finish(c, c.response->Result());
            // With no byte received the server never answered, which counts as a failed connection
            // rather than a broken reply.
            return finish(c, c.receivedAny ? GHTTPFileIncomplete : GHTTPConnectFailed);
        }
        c.receivedAny = true;
        if (!c.response->Feed(chunk, static_cast<size_t>(got)) || c.response->Done())
            return finish(c, c.response->Result());
    }
}

// The stages are tested in order, so a request can pass through several in one think. After finish
// the slot is free, or holds a new request in kLookup, which none of the later tests match.
void think(ghiConnection& c)
{
    if (current_time() - c.started > g_timeoutMs)
        return finish(c, GHTTPTimedOut);
    if (c.stage == ghiConnection::kLookup)
        connectTo(c);
    if (c.stage == ghiConnection::kConnecting && CanSendOnSocket(c.sock))
        c.stage = ghiConnection::kSending;
    if (c.stage == ghiConnection::kSending)
        send(c);
    if (c.stage == ghiConnection::kReceiving)
        receive(c);
}

}  // namespace

void ghttpStartup() { ++g_startups; }

void ghttpCleanup()
{
    // A cleanup without a matching startup is ignored, so the count never goes below 0.
    if (g_startups > 0 && --g_startups == 0)
        ghiCleanupConnections();
}

GHTTPRequest ghttpGet(const char* url, GHTTPBool blocking, ghttpCompletedCallback completed, void* param)
{
    char host[256];
    unsigned short port = 80;
    const char* path = nullptr;
    if (!parseURL(url, host, sizeof host, &port, &path))
        return -GHTTPParseURLFailed;
    // The slot is only marked as taken after both allocations succeed, so the early returns leave
    // the table unchanged.
    int slot = 0;
    while (slot < GHTTP_MAX_REQUESTS && g_connections[slot].stage != ghiConnection::kFree)
        ++slot;
    if (slot == GHTTP_MAX_REQUESTS)
        return -GHTTPOutOfMemory;
    ghiConnection& c = g_connections[slot];

    char portText[8] = "";
    if (port != 80)
        std::snprintf(portText, sizeof portText, ":%u", static_cast<unsigned>(port));
    static const char kFormat[] =
        "GET %s HTTP/1.1\r\nHost: %s%s\r\nUser-Agent: krex2004ps2\r\nAccept: */*\r\nConnection: close\r\n\r\n";
    // An upper bound: sizeof kFormat counts the terminating 0 and the %s marks that the texts
    // replace.
    const size_t size = std::strlen(path) + std::strlen(host) + sizeof kFormat + sizeof portText;
    char* request = static_cast<char*>(NetRuntimeOnlineKitMalloc(static_cast<unsigned int>(size)));
    void* place = NetRuntimeOnlineKitMalloc(sizeof(ghiResponse));
    if (!request || !place) {
        NetRuntimeOnlineKitFree(request);
        NetRuntimeOnlineKitFree(place);
        return -GHTTPOutOfMemory;
    }
    const int length = std::snprintf(request, size, kFormat, path, host, portText);

    // The wrap keeps handles in int range: the largest generation is 536870910, and 536870910 * 4
    // + 3 = 2147483643. The first request of all, in slot 0, gets handle 4.
    g_generation = (g_generation + 1) % (0x7FFFFFFF / GHTTP_MAX_REQUESTS);
    c.stage = ghiConnection::kLookup;
    c.id = g_generation * GHTTP_MAX_REQUESTS + slot;
    std::strcpy(c.host, host);
    c.port = port;
    c.request = request;
    c.requestLength = length;
    c.requestSent = 0;
    c.response = new (place) ghiResponse();
    c.started = current_time();
    c.completed = completed;
    c.param = param;
    const GHTTPRequest id = c.id;
    if (blocking) {
        // The loop asks by handle, not by stage, because the callback may have started another
        // request in this same slot. Only this request advances meanwhile; the others wait for
        // ghttpThink.
        while (find(id)) {
            think(c);
            if (find(id))
                msleep(1);
        }
    }
    return id;
}

void ghttpThink()
{
    for (ghiConnection& c : g_connections)
        if (c.stage != ghiConnection::kFree)
            think(c);
}

void ghttpCancelRequest(GHTTPRequest request)
{
    // A finished request's handle no longer matches its slot, so a late cancel cannot hit the
    // slot's next user.
    if (ghiConnection* c = find(request))
        release(*c);
}

void ghiCleanupConnections()
{
    for (ghiConnection& c : g_connections)
        if (c.stage != ghiConnection::kFree)
            release(c);
}

int ghttpOpenRequests()
{
    int n = 0;
    for (const ghiConnection& c : g_connections)
        n += c.stage != ghiConnection::kFree ? 1 : 0;
    return n;
}

void ghttpSetRequestTimeout(unsigned int milliseconds)
{
    g_timeoutMs = milliseconds ? milliseconds : GHTTP_REQUEST_TIMEOUT_MS;
}
