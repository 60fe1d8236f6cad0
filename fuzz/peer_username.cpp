// Chat user names of other players: whatever the server says they are. A
// name that decodes gives an address and a non-negative id, and the name
// built from those decodes to the same again.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/peer/peerMangle.h"

namespace {

[[noreturn]] void Broken(const char* what)
{
    std::fprintf(stderr, "peer_username: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const unsigned int address = DecodeIPAddr(text.c_str());
    unsigned int ip = 0;
    int id = -1;
    if (piDemangleUser(text.c_str(), &ip, &id) != PEERTrue)
        return 0;
    if (ip == 0 || ip != address || id < 0)
        Broken("a decoded name without its address or with a negative id");
    char again[32];
    piMangleUser(again, ip, id);
    unsigned int ip2 = 0;
    int id2 = -1;
    if (piDemangleUser(again, &ip2, &id2) != PEERTrue || ip2 != ip || id2 != id)
        Broken("a name built from a decoded one decodes differently");
    return 0;
}
