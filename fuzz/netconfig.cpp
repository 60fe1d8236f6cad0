// The network configuration database: arbitrary text through the reader. A
// text it accepts gives at most ten combinations, each name and text within
// its field and terminated, at most one default, and numbers in file order.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/net/NetHost.h"
#include "host/net/netcnf.h"

namespace {

[[noreturn]] void Broken(const char* what)
{
    std::fprintf(stderr, "netconfig: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ezNetCnfCombinationList list;
    int n = netHostReadDatabaseText(reinterpret_cast<const char*>(data), size, &list);
    if (n != EZNETCNF_MAGIC_ERROR && n != EZNETCNF_NO_DATABASE && (n < 1 || n > EZNETCNF_MAX_COMBINATIONS))
        Broken("a count outside 1 to 10");
    if (n <= 0)
        return 0;
    if (list.listLength != n || list.defaultNumber > static_cast<uint32_t>(n))
        Broken("the list disagrees with its count");
    for (int i = 0; i < n; ++i) {
        if (list.netdbOrder[i] != i + 1)
            Broken("numbers out of file order");
        const ezNetCnfCombination* c = ezNetCnfGetCombination(&list, i + 1);
        if (!c || !std::memchr(c->combinationName, 0, 32) || !std::memchr(c->ifcName, 0, 32) ||
            !std::memchr(c->devName, 0, 32) || c->combinationName[0] == 0)
            Broken("a name that is empty or unterminated");
    }
    if (list.netdbOrder[n] != 0 || ezNetCnfGetCombination(&list, n + 1) != nullptr)
        Broken("the list goes on past its end");
    return 0;
}
