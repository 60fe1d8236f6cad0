// The web client's reply parser and address checks, without a network:
// bodies by length, in chunks and to the close, fed whole and a byte at a
// time; every malformed or oversized reply refused with its reason.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "psx2/netlibs/netmanager/netruntime/inc/RootObject.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/ghttp/ghttp.h"

namespace {

// Feeds hand-written replies to ghiResponse and checks the verdict, the status and the body. Parse
// plays one exchange: it feeds the pieces, closes if the case says so, and takes the body only on
// success. The two tables run their replies through it at several piece sizes, because the outcome
// must not depend on how the bytes were split on arrival. The last test leaves the parser and goes
// through ghttpGet, for the addresses it refuses and the limited slots that open requests hold.
struct Outcome {
    bool fedAll = true;  // Feed never refused
    GHTTPResult result = GHTTPSuccess;
    int status = 0;
    // Filled only when the result is GHTTPSuccess; a failed reply leaves it empty.
    std::string body;
};

// Feeds `reply` in pieces of `step` bytes (0: whole), then closes if asked.
Outcome Parse(const std::string& reply, size_t step, bool close)
{
    ghiResponse response;
    Outcome out;
    // Stops at the first refusal; the reason is then read from Result, not from Feed.
    for (size_t at = 0; at < reply.size() && out.fedAll;) {
        // The last piece is cut to what remains: seven bytes in steps of three go as 3, 3 and 1.
        const size_t n = step == 0 ? reply.size() : std::min(step, reply.size() - at);
        out.fedAll = response.Feed(reply.data() + at, n);
        at += n;
    }
    // The close is what completes a body without a length. For a reply that promised more, it
    // turns the outcome into GHTTPFileIncomplete.
    if (close)
        response.Closed();
    out.result = response.Result();
    out.status = response.Status();
    if (out.result == GHTTPSuccess) {
        // Starts at a value no body can have, so TakeBody has to set it.
        int length = -1;
        char* body = response.TakeBody(&length);
        // An empty body still comes as a real block, so null is a failure even for a 204 reply.
        EXPECT_NE(body, nullptr);
        if (body) {
            // Copied by length, not up to the first zero, because a body may hold zeros. The
            // closing zero checked below is not counted in the length.
            out.body.assign(body, static_cast<size_t>(length));
            EXPECT_EQ(body[length], '\0') << "the body ends with a 0";
        }
        // The caller owns the block it took and gives it back through the kit's own hook, which
        // the fixture has set.
        NetRuntimeOnlineKitFree(body);
    }
    return out;
}

// Only the status line; each case adds its headers and the blank line that ends the head.
const char kOK[] = "HTTP/1.1 200 OK\r\n";

class WebReplies : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A request for 0 bytes asks for 1, since malloc(0) may return null and that would look
        // like exhausted memory. The same holds for realloc, where a size of 0 may also free the
        // block.
        cMemoryManager::s_fcnOnlineKitMalloc = [](unsigned int n) { return std::malloc(n ? n : 1); };
        cMemoryManager::s_fcnOnlineKitRealloc = [](void* p, unsigned int n) { return std::realloc(p, n ? n : 1); };
        cMemoryManager::s_fcnOnlineKitFree = [](void* p) { std::free(p); };
    }
    void TearDown() override
    {
        // The hooks are global, so they are cleared to keep them from reaching past this test.
        cMemoryManager::s_fcnOnlineKitMalloc = nullptr;
        cMemoryManager::s_fcnOnlineKitRealloc = nullptr;
        cMemoryManager::s_fcnOnlineKitFree = nullptr;
    }
};

}  // namespace

TEST_F(WebReplies, BodiesAreReadByLengthInChunksOrToTheClose)
{
    struct Case {
        const char* what;
        std::string reply;
        bool close;          // the server closes after the reply
        std::string body;
        int status;
    };
    // In the chunked case "5;x=y" means five bytes, the extension being ignored, and "A" is
    // hexadecimal for the ten bytes of ", 0123456\n". The size 0 ends the body, and the trailer
    // line after it is not part of it.
    const Case cases[] = {
        {"by length", std::string(kOK) + "Content-Length: 5\r\n\r\nhello", false, "hello", 200},
        {"bytes after the length are not the body's", std::string(kOK) + "Content-Length: 2\r\n\r\nhello", false,
         "he", 200},
        {"header names in any case, blanks around values", std::string(kOK) + "content-LENGTH:   3  \r\n\r\nabc",
         false, "abc", 200},
        {"bare line feeds end lines too", "HTTP/1.0 200 OK\nContent-Length: 2\n\nok", false, "ok", 200},
        {"an empty body by length", std::string(kOK) + "Content-Length: 0\r\n\r\n", false, "", 200},
        {"chunks, with an extension and a trailer",
         std::string(kOK) + "Transfer-Encoding: chunked\r\n\r\n5;x=y\r\nhello\r\nA\r\n, 0123456\n\r\n0\r\nT: v\r\n\r\n",
         false, "hello, 0123456\n", 200},
        {"chunks win over a length",
         std::string(kOK) + "Content-Length: 99\r\nTransfer-Encoding: Chunked\r\n\r\n2\r\nab\r\n0\r\n\r\n", false,
         "ab", 200},
        {"no length: the body runs to the close", std::string(kOK) + "Server: x\r\n\r\nto the end", true,
         "to the end", 200},
        {"no content", "HTTP/1.1 204 No Content\r\n\r\n", false, "", 204},
        {"an interim reply before the real one",
         "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\nz", false, "z", 200},
        {"a body with zeros and high bytes", std::string(kOK) + "Content-Length: 4\r\n\r\n" + std::string("a\0\xFFz", 4),
         false, std::string("a\0\xFFz", 4), 200},
    };
    for (const Case& c : cases) {
        // One byte at a time puts every boundary inside a token, such as between a carriage return
        // and its line feed. In the case with bytes after the length, it also offers the surplus
        // "llo" after the body is already complete.
        for (size_t step : {size_t(0), size_t(1), size_t(3)}) {
            const Outcome out = Parse(c.reply, step, c.close);
            EXPECT_EQ(out.result, GHTTPSuccess) << c.what << " (step " << step << ")";
            EXPECT_EQ(out.body, c.body) << c.what << " (step " << step << ")";
            // For the interim case this must be the 200 of the real reply, not the 100 before it.
            EXPECT_EQ(out.status, c.status) << c.what;
        }
    }
}

TEST_F(WebReplies, BrokenRefusedAndOversizedRepliesFailWithTheirReason)
{
    struct Case {
        const char* what;
        std::string reply;
        bool close;
        GHTTPResult result;
    };
    // The value alone is as long as the limit for the whole head, so this single line passes it.
    const std::string longLine = std::string(kOK) + "X: " + std::string(GHTTP_MAX_HEADERS, 'a') + "\r\n\r\n";
    std::string manyHeaders = kOK;
    // Here each line is short, 22 bytes, and only their sum passes the limit. The reply is
    // otherwise valid and ends in a one-byte body, so nothing but its size can fail it.
    while (manyHeaders.size() <= static_cast<size_t>(GHTTP_MAX_HEADERS))
        manyHeaders += "X-Filler: 0123456789\r\n";
    manyHeaders += "Content-Length: 1\r\n\r\nz";
    std::string tooManyChunks = std::string(kOK) + "Transfer-Encoding: chunked\r\n\r\n";
    // Hexadecimal 1000 is 4096. Running up to and including the quotient makes one chunk more than
    // fits, so the sum passes the limit whatever the limit is, though no single chunk needs to.
    for (int i = 0; i <= GHTTP_MAX_BODY / 4096; ++i)
        tooManyChunks += "1000\r\n" + std::string(4096, 'c') + "\r\n";
    // The status cases are settled by the head alone: the 503 has neither a length nor a close,
    // yet its result is final. The huge length has more digits than 64 bits can hold and must
    // count as too big, not wrap round to a small number.
    const Case cases[] = {
        {"not HTTP", "SSH-2.0-OpenSSH\r\n\r\n", false, GHTTPBadResponse},
        {"a status of two digits", "HTTP/1.1 20 OK\r\n\r\n", false, GHTTPBadResponse},
        {"a status run into its reason", "HTTP/1.1 200OK\r\n\r\n", false, GHTTPBadResponse},
        {"HTTP/2 framing", "HTTP/2 200\r\n\r\n", false, GHTTPBadResponse},
        {"a header without a colon", std::string(kOK) + "Content-Length 5\r\n\r\nhello", false, GHTTPBadResponse},
        {"a folded header", std::string(kOK) + "X: a\r\n b\r\n\r\n", false, GHTTPBadResponse},
        {"a length that is not a number", std::string(kOK) + "Content-Length: -5\r\n\r\n", false, GHTTPBadResponse},
        {"two lengths that differ", std::string(kOK) + "Content-Length: 1\r\nContent-Length: 2\r\n\r\nab", false,
         GHTTPBadResponse},
        {"a coding other than chunks", std::string(kOK) + "Transfer-Encoding: gzip\r\n\r\n", false,
         GHTTPBadResponse},
        {"a chunk size that is not hexadecimal", std::string(kOK) + "Transfer-Encoding: chunked\r\n\r\nzz\r\n", false,
         GHTTPBadResponse},
        {"a chunk without its line end", std::string(kOK) + "Transfer-Encoding: chunked\r\n\r\n2\r\nabX\r\n", false,
         GHTTPBadResponse},
        {"a zero inside the head", std::string(kOK) + std::string("X: a\0b\r\n\r\n", 9), false, GHTTPBadResponse},
        {"not found", "HTTP/1.1 404 Not Found\r\nContent-Length: 3\r\n\r\nno!", false, GHTTPFileNotFound},
        {"a server error", "HTTP/1.1 503 Busy\r\n\r\n", false, GHTTPServerError},
        {"a redirection is not followed", "HTTP/1.1 301 Moved\r\nLocation: http://elsewhere/\r\n\r\n", false,
         GHTTPRequestRejected},
        {"forbidden", "HTTP/1.1 403 Forbidden\r\n\r\n", false, GHTTPRequestRejected},
        {"a header line over the limit", longLine, false, GHTTPFileTooBig},
        {"a head over the limit", manyHeaders, false, GHTTPFileTooBig},
        {"a length over the limit", std::string(kOK) + "Content-Length: " + std::to_string(GHTTP_MAX_BODY + 1) + "\r\n\r\n",
         false, GHTTPFileTooBig},
        {"a huge length", std::string(kOK) + "Content-Length: 99999999999999999999999\r\n\r\n", false,
         GHTTPFileTooBig},
        {"a chunk over the limit", std::string(kOK) + "Transfer-Encoding: chunked\r\n\r\nFFFFFFFFFFFF\r\n", false,
         GHTTPFileTooBig},
        {"chunks that add up past the limit", tooManyChunks, false, GHTTPFileTooBig},
        {"closed before the whole length", std::string(kOK) + "Content-Length: 10\r\n\r\nshort", true,
         GHTTPFileIncomplete},
        {"closed inside the chunks", std::string(kOK) + "Transfer-Encoding: chunked\r\n\r\n5\r\nhel", true,
         GHTTPFileIncomplete},
        {"closed inside the head", std::string(kOK) + "Content-Le", true, GHTTPFileIncomplete},
    };
    for (const Case& c : cases) {
        // Seven does not divide 4096, so the cuts fall at a different place in successive chunks.
        for (size_t step : {size_t(0), size_t(7)}) {
            const Outcome out = Parse(c.reply, step, c.close);
            EXPECT_EQ(out.result, c.result) << c.what << " (step " << step << ")";
        }
    }
}

TEST_F(WebReplies, AddressesOutsideOursAreRefusedBeforeAnythingIsSent)
{
    // A port must be a whole number from 1 to 65535. Blanks and control characters are refused
    // because the address goes into the request's text, where a line break would end the request
    // line and begin a header.
    const char* bad[] = {
        nullptr,
        "",
        "ftp://host/file",
        "http://",
        "http:///path",
        "http://host:0/",
        "http://host:65536/",
        "http://host:/",
        "http://host:80x/",
        "http://ho st/",
        "http://host/with space",
        "http://host/line\r\nX-Injected: 1",
        "http://host/\x7F",
        "http://user@host/",
    };
    // Errors come back negated, which keeps them apart from handles, which are 0 or more.
    for (const char* url : bad)
        EXPECT_EQ(ghttpGet(url, GHTTPFalse, nullptr, nullptr), -GHTTPParseURLFailed) << (url ? url : "(null)");
    const std::string tooLong = "http://host/" + std::string(GHTTP_MAX_URL, 'a');
    EXPECT_EQ(ghttpGet(tooLong.c_str(), GHTTPFalse, nullptr, nullptr), -GHTTPParseURLFailed);
    // A refused address must not keep a slot.
    EXPECT_EQ(ghttpOpenRequests(), 0);

    // A good address takes a slot until cancelled; when all are taken the
    // next is refused.
    GHTTPRequest requests[GHTTP_MAX_REQUESTS];
    for (GHTTPRequest& r : requests) {
        // The scheme may be in capitals, and a port and a query are accepted. Nothing here steps
        // the requests, so they stay open.
        r = ghttpGet("HTTP://Example.test:8080/krex2004ps2/a.txt?1", GHTTPFalse, nullptr, nullptr);
        EXPECT_GE(r, 0);
    }
    EXPECT_EQ(ghttpGet("http://example.test/", GHTTPFalse, nullptr, nullptr), -GHTTPOutOfMemory);
    EXPECT_EQ(ghttpOpenRequests(), GHTTP_MAX_REQUESTS);
    ghttpCancelRequest(requests[0]);
    ghttpCancelRequest(requests[0]);  // a handle already gone is ignored
    EXPECT_EQ(ghttpOpenRequests(), GHTTP_MAX_REQUESTS - 1);
    // Only the slot just freed can be taken, so this request must reuse it. Its handle differs all
    // the same, so the old handle kept by a caller does not name the new request.
    const GHTTPRequest again = ghttpGet("http://example.test/", GHTTPFalse, nullptr, nullptr);
    EXPECT_GE(again, 0);
    EXPECT_NE(again, requests[0]) << "a slot used again has a new handle";
    // Drops all the requests at once; every slot was in use again by now.
    ghiCleanupConnections();
    EXPECT_EQ(ghttpOpenRequests(), 0);
}
