// Two consoles linked in lock-step, each a process of its own: the network
// runtime's layers, the pad exchange, scripted pads and the event bus, with
// every consumed frame written to a log the test compares.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "psx2/src/dunmarnet/NetworkPad.h"

namespace linktest {

struct ConsoleSettings {
    std::string address;      // this console's interface
    std::string peer;         // where it sends: the other console or a relay face
    int role = 1;             // 1 master, 2 slave
    unsigned int frames = 2000;
    std::string log;          // one line per consumed frame, then the end
    int nudgeAtPush = -1;     // this console's checksum of that record is off by one
    int dieAfterFrames = -1;  // leaves without a word once it consumed this many
    unsigned int maxErrorMs = 10000;
    unsigned int framePauseUs = 0;
    unsigned int deadlineMs = 60000;
    // Stops exchanging once it consumed this many frames, as a console does
    // to load the match, then does nothing for `stopIdleMs` (a load, or a
    // negotiation that blocks) and ends.
    int stopAtFrame = -1;
    unsigned int stopIdleMs = 0;
    // Starts exchanging again after that idle time, as a console does once
    // the match has loaded, and runs on to `frames`.
    bool restartAfterStop = false;
    // The peer's address is negotiated through the service's two servers
    // under this cookie (0: the peer is where `peer` says).
    int natnegCookie = 0;
    std::string natneg1, natneg2;
    // When set, the console meets its peer its own way (through a lobby
    // room, say) once its pads and events are up: it brings the network up
    // itself and returns 0 when the session's peer host is connected, else
    // the status the console exits with. A line it returns is logged.
    std::function<int(std::string* line)> meet;
};

// The input a console's pad k has on its push n (console-pad buttons).
struct ScriptedInput {
    unsigned int buttons;
    unsigned char analog[4];
    int trigger;
    bool connected;
};
ScriptedInput Script(int role, unsigned int push, int pad);
// What the network pad of the other side then reads.
tNetworkInput Encoded(const ScriptedInput& input);

// Runs one console and exits the process: 0 when it ran to its end.
[[noreturn]] void RunConsole(const ConsoleSettings& settings);

struct LoggedFrame {
    unsigned int frame;
    uint32_t seed;
    float frameTime;
    tNetworkInput pads[8];  // in the game's numbering: the master's first
};
struct ConsoleLog {
    std::vector<LoggedFrame> frames;
    std::vector<std::string> events;  // "desync", "lost"
    std::string end;                  // cNetPadManager's end name
    unsigned int desyncs = 0;
    std::string negotiated;  // the peer's URL the negotiation gave
};
bool ReadLog(const std::string& path, ConsoleLog* log);

// The frames (up to `limit` of them) where the master's log `a` and the
// slave's log `b` differ, or where a pad is not what its console's script
// gave; empty when every frame both consumed is alike and as scripted.
std::string DifferingFrames(const ConsoleLog& a, const ConsoleLog& b, int limit);

// Forks a console; -1 when the fork failed.
int Spawn(const ConsoleSettings& settings);
// Waits at most `ms` for the child; kills it then. Its exit status, or -1.
int Reap(int pid, unsigned int ms);

}  // namespace linktest
