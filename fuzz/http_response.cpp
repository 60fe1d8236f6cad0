// The web client's replies: any bytes, fed whole and in pieces of a size the
// first byte chooses, then a close. Both readings agree on the outcome and
// the body; a body is never longer than the client's limit and always ends
// with a 0; only a complete reply with a 2xx status succeeds.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/common/OnlineKitFuzzSupport.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/ghttp/ghttp.h"

namespace {

[[noreturn]] void Broken(const char* what) { onlinekitfuzz::Broken("http_response", what); }

struct Reading {
    GHTTPResult result;
    std::string body;
};

Reading Read(const char* data, size_t size, size_t step)
{
    ghiResponse response;
    for (size_t at = 0; at < size;) {
        const size_t n = step == 0 || step > size - at ? size - at : step;
        const bool fed = response.Feed(data + at, n);
        if (!fed && response.GetState() != ghiResponse::kFailed)
            Broken("a refusal that is not a failure");
        if (!fed)
            break;
        at += n;
    }
    response.Closed();
    Reading out{response.Result(), std::string()};
    if (out.result == GHTTPSuccess) {
        if (!response.Done() || response.Status() < 200 || response.Status() > 299)
            Broken("a success that is not a complete 2xx reply");
        int length = -1;
        char* body = response.TakeBody(&length);
        if (!body || length < 0 || length > GHTTP_MAX_BODY)
            Broken("a body outside the limit");
        if (body[length] != '\0')
            Broken("a body without its 0");
        out.body.assign(body, static_cast<size_t>(length));
        NetRuntimeOnlineKitFree(body);
    } else if (response.BodyLength() > GHTTP_MAX_BODY) {
        Broken("a failed body outside the limit");
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    onlinekitfuzz::InstallHooks();
    if (size == 0 || size > 512 * 1024)
        return 0;
    const size_t step = data[0] % 17;
    const char* reply = reinterpret_cast<const char*>(data + 1);
    const Reading whole = Read(reply, size - 1, 0);
    const Reading pieces = Read(reply, size - 1, step);
    if (whole.result != pieces.result || whole.body != pieces.body)
        Broken("pieces read otherwise than the whole");
    return 0;
}
