// The online kit's web client: HTTP/1.1 GET of "http://host[:port]/path"
// over the EE network library, polled by ghttpThink. Every request is
// non-blocking unless asked otherwise, bounded in the size of what it takes
// (headers and body) and in time, and ends with exactly one call of its
// completion callback, from inside ghttpThink (or ghttpGet when blocking).
// Bodies may come with a Content-Length, in chunks, or up to the close of
// the connection. Redirections are not followed: they fail as any other
// status outside 2xx does.
#pragma once

#include <cstddef>

enum GHTTPBool {
    GHTTPFalse = 0,
    GHTTPTrue = 1,
};

// How a request ended.
enum GHTTPResult {
    GHTTPSuccess = 0,
    GHTTPOutOfMemory,
    GHTTPParseURLFailed,    // not an "http://" address of ours
    GHTTPHostLookupFailed,
    GHTTPSocketFailed,
    GHTTPConnectFailed,     // refused, or closed before any reply
    GHTTPBadResponse,       // not a readable HTTP/1.x reply
    GHTTPFileNotFound,      // 404
    GHTTPRequestRejected,   // any other status outside 2xx (redirections too)
    GHTTPServerError,       // 5xx
    GHTTPFileTooBig,        // headers or body over the client's limits
    GHTTPFileIncomplete,    // closed before the whole body arrived
    GHTTPTimedOut,          // the reply did not complete in time
    GHTTPRequestCancelled,
};

// A request's handle: 0 and up; a failure to start is a negative GHTTPResult.
using GHTTPRequest = int;

// The request ended. `buffer` holds the body with a terminating 0 after its
// `bufferLen` bytes (a null buffer when the request failed). Returning
// GHTTPTrue lets the client free the buffer; GHTTPFalse hands it to the
// caller, who frees it with NetRuntimeOnlineKitFree.
using ghttpCompletedCallback = GHTTPBool (*)(GHTTPRequest request, GHTTPResult result, char* buffer, int bufferLen,
                                             void* param);

// The client's limits.
constexpr int GHTTP_MAX_REQUESTS = 4;
constexpr int GHTTP_MAX_URL = 512;
constexpr int GHTTP_MAX_HEADERS = 8 * 1024;
constexpr int GHTTP_MAX_BODY = 256 * 1024;
// A request that has not completed in this many milliseconds fails
// (GHTTPTimedOut); longer than any wait of the game's own.
constexpr unsigned int GHTTP_REQUEST_TIMEOUT_MS = 75 * 1000;

// Counted: every ghttpStartup is paired with one ghttpCleanup; the last
// cleanup cancels what is still open.
void ghttpStartup();
void ghttpCleanup();
// Starts a GET. A blocking request runs to its end before returning (its
// handle is then no longer valid); a failure that needs no network (a bad
// address, no free slot, no memory) returns its negative result and calls
// nothing.
GHTTPRequest ghttpGet(const char* url, GHTTPBool blocking, ghttpCompletedCallback completed, void* param);
// Advances every open request as far as it can without waiting.
void ghttpThink();
// Ends a request without calling its callback; unknown handles are ignored.
void ghttpCancelRequest(GHTTPRequest request);
// Closes every connection still open, without calling their callbacks.
void ghiCleanupConnections();

// Open requests (tests check that nothing leaks).
int ghttpOpenRequests();
// For the game's own time limits to be tested against the client's: the
// milliseconds a request may run (0 restores GHTTP_REQUEST_TIMEOUT_MS).
void ghttpSetRequestTimeout(unsigned int milliseconds);

// The reply's parser, fed the bytes as they arrive; used by the client and
// by the fuzz target.
class ghiResponse {
public:
    enum State {
        kStatusLine,
        kHeaders,
        kBody,       // Content-Length or to the close
        kChunkSize,
        kChunkData,
        kChunkEnd,   // the CRLF after a chunk's data
        kTrailers,
        kDone,
        kFailed,
    };

    ghiResponse();
    ~ghiResponse();
    ghiResponse(const ghiResponse&) = delete;
    ghiResponse& operator=(const ghiResponse&) = delete;

    // Takes the next bytes; false once the reply is wrong or too big
    // (Result() says which). Bytes after a complete reply are ignored.
    bool Feed(const char* data, size_t length);
    // The connection closed: a body read to the close is then complete.
    void Closed();

    State GetState() const { return m_state; }
    bool Done() const { return m_state == kDone; }
    int Status() const { return m_status; }
    // GHTTPSuccess once done with a 2xx status; the failure otherwise.
    GHTTPResult Result() const;
    // The body so far, with a terminating 0; hands it over (null when none
    // was taken), leaving the parser without it.
    char* TakeBody(int* length);
    int BodyLength() const { return m_bodyLength; }

private:
    bool fail(GHTTPResult why);
    bool line(const char* text, size_t length);
    bool header(const char* text, size_t length);
    bool append(const char* data, size_t length);

    State m_state = kStatusLine;
    GHTTPResult m_failure = GHTTPSuccess;
    int m_status = 0;
    bool m_chunked = false;
    bool m_haveLength = false;
    long long m_contentLength = 0;
    long long m_chunkLeft = 0;
    int m_headerBytes = 0;
    // The line being gathered (status, header, chunk size, trailer).
    char m_line[GHTTP_MAX_HEADERS + 1];
    size_t m_lineLength = 0;
    char* m_body = nullptr;
    int m_bodyLength = 0;
    int m_bodyCapacity = 0;
};
