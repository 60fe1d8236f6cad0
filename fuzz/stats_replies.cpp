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
#include "psx2/netlibs/netmanager/netruntime/inc/RootObject.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/gstats/gstats.h"

namespace {

void* Malloc(unsigned int size) { return std::malloc(size ? size : 1); }
void* Realloc(void* block, unsigned int size) { return std::realloc(block, size ? size : 1); }
void Free(void* block) { std::free(block); }

[[noreturn]] void Broken(const char* what)
{
    std::fprintf(stderr, "stats_replies: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    cMemoryManager::s_fcnOnlineKitMalloc = Malloc;
    cMemoryManager::s_fcnOnlineKitRealloc = Realloc;
    cMemoryManager::s_fcnOnlineKitFree = Free;
    cMemoryManager::s_fcnMalloc = Malloc;
    cMemoryManager::s_fcnRealloc = Realloc;
    cMemoryManager::s_fcnFree = Free;
    if (size > 4096)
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
