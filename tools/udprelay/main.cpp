// udprelay: passes datagrams between two consoles through a bad network.
//   udprelay [--face-a A] [--face-b B] [--console-a CA] [--console-b CB]
//            [--port P] [--loss X] [--duplicate X] [--truncate X]
//            [--reorder X] [--jitter-ms N] [--seed N] [--translator 1]
// Console A names face A as its peer, console B face B. Runs until
// interrupted, then prints what it did. As translator it passes datagrams
// to the port each console last sent from, none before it has.
#include <csignal>
#include <cstdio>

#include "tools/udprelay/UdpRelay.h"

namespace {
std::atomic<bool> gStop{false};
void onSignal(int) { gStop.store(true); }
}  // namespace

int main(int argc, char** argv)
{
    udprelay::Settings settings;
    std::string error;
    if (!udprelay::ParseArguments(argc, argv, &settings, &error)) {
        std::fprintf(stderr, "udprelay: %s\n", error.c_str());
        return 2;
    }
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    udprelay::Counts counts;
    if (!udprelay::Run(settings, gStop, &counts, &error)) {
        std::fprintf(stderr, "udprelay: %s\n", error.c_str());
        return 1;
    }
    std::printf("udprelay: %llu received, %llu forwarded, %llu lost, %llu duplicated, %llu cut short",
                static_cast<unsigned long long>(counts.received), static_cast<unsigned long long>(counts.forwarded),
                static_cast<unsigned long long>(counts.lost), static_cast<unsigned long long>(counts.duplicated),
                static_cast<unsigned long long>(counts.truncated));
    if (settings.translator)
        std::printf(", %llu for a console not yet heard", static_cast<unsigned long long>(counts.unmapped));
    std::printf("\n");
    return 0;
}
