// The I/O processor's replacement image and module files. The program runs
// its modules built in, so the files only have to be where the console would
// load them from; each carries a header that names it as ours.
#include <string>

#include "host/iop/iop.h"
#include "tools/mkdisc/mkdisc.h"

const char* const kSystemModuleNames[11] = {
    "SIO2MAN.IRX", "MTAPMAN.IRX", "PADMAN.IRX", "LIBSD.IRX", "SDRDRV.IRX", "MCMAN.IRX",
    "MCSERV.IRX",  "DEV9.IRX",    "USBD.IRX",   "USBKB.IRX", "STREAM.IRX",
};

namespace {

// Loaded only once a player goes online.
const char* const kNetworkModuleNames[] = {
    "NETCNF.IRX", "ENT_DEVM.IRX", "EENETCTL.IRX", "ENT_CNF.IRX", "ENT_SMAP.IRX", "EZNETCNF.IRX",
};

Bytes systemFile(const std::string& name, const std::string& what)
{
    Bytes b;
    PutString(b, IOP_BUILT_IN_MAGIC);
    PutString(b, name);
    PutString(b, what);
    PutAlign(b, 16);
    return b;
}

} // namespace

void AddSystemFiles(DiscBuilder& disc)
{
    std::string folder = std::string(kSystemFolder) + "/";
    disc.AddLoose(folder + kSystemImageName,
                  systemFile(kSystemImageName, "I/O processor replacement image (modules are built in)"));
    for (const char* module : kSystemModuleNames)
        disc.AddLoose(folder + module, systemFile(module, "I/O processor module (built in)"));
    for (const char* module : kNetworkModuleNames)
        disc.AddLoose(folder + module, systemFile(module, "I/O processor module (built in)"));
    // The memory card's save icon goes onto the card as it is; the host's
    // card folders are never browsed by a console menu, so ours only names
    // itself.
    disc.Add("tkbkrex.ico", systemFile("tkbkrex.ico", "memory-card save icon"));
}
