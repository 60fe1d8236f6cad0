// mkdisc OUT: builds the test disc. Writes the folder OUT/KREXPRO/... (which
// --host-dir OUT runs from) and the image OUT.iso (which --disc runs from).
#include <cstdio>
#include <cstring>
#include <string>

#include "bWare/inc/bEntryPoint.h"
#include "host/ee/ee.h"
#include "tools/mkdisc/League.h"
#include "tools/mkdisc/mkdisc.h"

namespace {

const char kUsage[] = "usage: mkdisc OUT\n  writes OUT/KREXPRO/... and OUT.iso\n"
                      "       mkdisc --dump-league\n  prints the test disc's league\n"
                      "       mkdisc --help\n  shows this text\n";

} // namespace

int main(int argc, char** argv)
{
    const char* arg = argc == 2 ? argv[1] : "";
    if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    bool dumpLeague = std::strcmp(arg, "--dump-league") == 0;
    // Anything else that looks like an option is one we do not know: never
    // a folder to write into.
    if (argc != 2 || !arg[0] || (arg[0] == '-' && !dumpLeague)) {
        if (argc == 2 && arg[0] == '-')
            std::fprintf(stderr, "mkdisc: unknown option '%s'\n", arg);
        std::fputs(kUsage, stderr);
        return 2;
    }
    // The writers share the game's own code (hashes, encoders), which wants
    // its memory pool like the game.
    eeConfig config;
    config.headless = true;
    // The whole disc is held in memory while it is packed and imaged, each
    // file more than once: the pool must hold several copies of the disc.
    config.heapMegabytes = 256;
    eeInit(config);
    bEntryPoint();
    if (dumpLeague) {
        DumpLeague(MakeLeague(), stdout);
        return 0;
    }

    std::string out = argv[1];
    while (out.size() > 1 && out.back() == '/')
        out.pop_back();

    DiscBuilder disc;
    AddTestDiscFiles(disc);

    std::string error;
    if (!disc.WriteTree(out, &error) || !disc.WriteImage(out + ".iso", &error)) {
        std::fprintf(stderr, "mkdisc: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
