// The program's entry on the host: reads the command line, sets up the
// console substitute, then starts the game as the console's loader would.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Global/src/main/main.h"
#include "bWare/inc/bEntryPoint.h"
#include "host/ee/ee.h"

namespace {

const char* kUsage =
    "usage: krexpro [options]\n"
    "  --headless       run without a window, in virtual time (one field per frame)\n"
    "  --frames N       stop after N frames and print the frame count and times\n"
    "  --heap-mb N      memory handed to the game's allocator, in MB (8-1023, default 64)\n"
    "  --pal            50 Hz fields instead of 59.94 Hz\n"
    "  --help           show this text\n";

[[noreturn]] void usageError(const char* fmt, const char* arg)
{
    std::fprintf(stderr, "krexpro: ");
    std::fprintf(stderr, fmt, arg);
    std::fprintf(stderr, "\n%s", kUsage);
    std::exit(2);
}

// Parses a whole decimal number within [lo, hi]; anything else is refused.
bool parseLong(const char* text, long lo, long hi, long* out)
{
    if (!text || !*text)
        return false;
    errno = 0;
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (errno != 0 || *end != '\0' || value < lo || value > hi)
        return false;
    *out = value;
    return true;
}

eeConfig parseCommandLine(int argc, char** argv)
{
    eeConfig config;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc)
                usageError("option %s needs a value", name);
            return argv[++i];
        };
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            std::exit(0);
        } else if (arg == "--headless") {
            config.headless = true;
        } else if (arg == "--pal") {
            config.pal = true;
        } else if (arg == "--frames") {
            const char* text = value("--frames");
            long frames = 0;
            if (!parseLong(text, 0, 1000000000L, &frames))
                usageError("bad frame count '%s'", text);
            config.frameLimit = frames;
        } else if (arg == "--heap-mb") {
            const char* text = value("--heap-mb");
            long mb = 0;
            // The allocation header keeps a block's size in 30 bits.
            if (!parseLong(text, 8, 1023, &mb))
                usageError("bad heap size '%s' (8 to 1023 MB)", text);
            config.heapMegabytes = static_cast<int>(mb);
        } else {
            usageError("unknown option '%s'", argv[i]);
        }
    }
    return config;
}

} // namespace

int main(int argc, char** argv)
{
    eeConfig config = parseCommandLine(argc, argv);
    eeInit(config);
    bEntryPoint();

    char programName[] = "krexpro";
    char* gameArgv[] = {programName, nullptr};
    GameMain(1, gameArgv);

    std::printf("krexpro: %ld frames, %.3f s console time, %.3f s real time\n",
                eeMainLoopPasses(), eeConsoleSeconds(), eeRealSeconds());
    return 0;
}
