// The statistics server's replies: scrambled bytes unscrambled with the link
// key and read for their keys, and the challenge's response made from
// whatever the challenge holds. Values keep to their 255 characters.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "host/net/OnlineServiceDefaults.h"
#include "fuzz/common/OnlineKitFuzzSupport.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/gstats/gstats.h"

namespace {

[[noreturn]] void Broken(const char* what) { onlinekitfuzz::Broken("stats_replies", what); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    onlinekitfuzz::InstallHooks();
    if (size == 0 || size > 4096)
        return 0;
    char text[4097];
    std::memcpy(text, data, size);
    StatsScramble(text, static_cast<int>(size), onlinedefaults::kStatsLinkKey);
    text[size] = '\0';
    for (const char* key : {"challenge", "sesskey", ""}) {
        const char* value = StatsValueForKey(text, key);
        if (value && std::strlen(value) > 255)
            Broken("a value longer than 255 characters");
        if (value) {
            char response[33];
            StatsChallengeResponse(value, onlinedefaults::kStatsMultiplier, onlinedefaults::kSecretKey, response);
            if (std::strlen(response) != 32)
                Broken("a response that is not 32 digits");
        }
    }
    // A snapshot of whatever the bytes say, through a game's buckets.
    bucketset_t set = NewBucketSet();
    if (set) {
        BucketNew(set, text, bt_string, text);
        BucketConcat(set, text, text);
        char* dump = DumpBucketSet(set);
        NetRuntimeOnlineKitFree(dump);
        FreeBucketSet(set);
    }
    return 0;
}
