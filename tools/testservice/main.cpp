// testservice: the online service for consoles on this machine.
//   testservice DIR [--address A] [--key K] [--mode M]...   serve until interrupted
//   testservice --COMMAND ARG...                  see the usage lines
// Prints "ready" once every server listens.
#include <csignal>
#include <cstdio>
#include <cstring>

#include "tools/testservice/Service.h"

namespace {
// Shared by the signal handler and RunService's waiting loop. The handler only stores the flag, as
// little else is allowed inside a signal handler.
std::atomic<bool> gStop{false};
void onSignal(int) { gStop.store(true); }

void usage()
{
    std::fprintf(stderr, "usage: testservice DIR [--address A] [--key K] [--mode M]...\n");
    for (const testservice::Command* c = testservice::kCommands; c->name != nullptr; ++c) {
        std::fprintf(stderr, "       testservice --%s %s\n", c->name, c->usage);
    }
    std::fprintf(stderr, "modes:\n");
    for (const testservice::ModeInfo* m = testservice::kModes; m->name != nullptr; ++m) {
        std::fprintf(stderr, "  %-24s %s\n", m->name, m->meaning);
    }
}
}  // namespace

int main(int argc, char** argv)
{
    // Commands are tried first. An option such as "--dir" matches none of them and falls through
    // to ParseArguments below.
    if (argc >= 2 && std::strncmp(argv[1], "--", 2) == 0) {
        for (const testservice::Command* c = testservice::kCommands; c->name != nullptr; ++c) {
            if (std::strcmp(argv[1] + 2, c->name) == 0) {
                // The program's name and the command's are not counted. A wrong count exits with
                // 2, like any other bad command line; 1 is kept for a service that could not run.
                if (argc - 2 != c->arguments) {
                    usage();
                    return 2;
                }
                return c->run(argv + 2);
            }
        }
    }
    testservice::Options options;
    std::string error;
    if (!testservice::ParseArguments(argc, argv, &options, &error)) {
        std::fprintf(stderr, "testservice: %s\n", error.c_str());
        usage();
        return 2;
    }
    // Set before the servers start, so an interrupt during the start is remembered and ends the
    // service as soon as it begins to wait.
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    const bool served = testservice::RunService(
        options, gStop,
        [] {
            std::printf("ready\n");
            // Output to a pipe is held back in a buffer, so without the flush a program waiting
            // for "ready" would not see it.
            std::fflush(stdout);
        },
        &error);
    if (!served) {
        std::fprintf(stderr, "testservice: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
