// A relay between two consoles that behaves like a bad network: each
// console sends to its own face of the relay, and the relay passes the
// datagram on from its other face, losing, duplicating, cutting short,
// reordering and delaying them as its seeded settings say.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace udprelay {

struct Settings {
    // Where each console sends, and where each console really is.
    std::string faceA = "127.0.0.3", faceB = "127.0.0.4";
    std::string consoleA = "127.0.0.1", consoleB = "127.0.0.2";
    uint16_t port = 3658;
    // Shares of the datagrams, 0 to 1.
    double loss = 0.0, duplicate = 0.0, truncate = 0.0, reorder = 0.0;
    // Every datagram waits a random time up to this, milliseconds.
    unsigned int jitterMs = 0;
    uint32_t seed = 1;
    // As a translating router does: each console is sent to at the port it
    // last sent from (its datagrams may come from any port), and nothing
    // reaches a console before it has sent something itself.
    bool translator = false;
};

// Reads "--name value" pairs; false with a message for a bad one.
bool ParseArguments(int argc, char** argv, Settings* settings, std::string* error);

struct Counts {
    uint64_t received = 0, forwarded = 0, lost = 0, duplicated = 0, truncated = 0;
    // Translator: dropped for want of the console's port.
    uint64_t unmapped = 0;
};

// Runs until `stop` is set; false when a face could not be bound.
bool Run(const Settings& settings, const std::atomic<bool>& stop, Counts* counts, std::string* error);

}  // namespace udprelay
