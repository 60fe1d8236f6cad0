// The online service the consoles talk to, for tests and runs by hand: a
// handful of small servers on one loopback address, each on its own thread,
// and the commands that ready folders for them (user folders for consoles,
// accounts). Each server lives in a file of its own and is named once in
// Servers.cpp.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace testservice {

struct Options {
    // The service's own folder: accounts, what the servers write, their log.
    std::string dir;
    // Every server listens on this address.
    std::string address = "127.0.0.9";
    // Misbehaviours asked for with "--mode NAME" (a server says which it knows).
    std::vector<std::string> modes;
    // The title's secret key when "--key K" gave one (see SecretKey).
    std::string key;

    bool HasMode(const std::string& mode) const;
};

// One server of the service. Start binds its sockets and reads what it needs
// from the options (false with a message when it cannot); Run then serves
// until `stop` is set, waking at least every 50 ms to look at it.
class Server {
public:
    virtual ~Server() = default;
    virtual const char* Name() const = 0;
    virtual bool Start(const Options& options, std::string* error) = 0;
    virtual void Run(const std::atomic<bool>& stop) = 0;
};

// The title's secret key the servers share: "--key K", else the first line of
// the file "secret_key" in the service's folder, else the title's own default.
// Never logged or written anywhere.
std::string SecretKey(const Options& options);

// A misbehaviour a server knows, for the tool's usage; the list ends with a
// null name.
struct ModeInfo {
    const char* name;
    const char* meaning;
};
extern const ModeInfo kModes[];

// Every server the service runs, in the order they start.
std::vector<std::unique_ptr<Server>> MakeServers();

// A command of the tool other than serving: "--NAME ARG...", run with its
// arguments; returns the program's exit code.
struct Command {
    const char* name;
    int arguments;
    const char* usage;
    int (*run)(char** arguments);
};
// Every command, ending with one whose name is null.
extern const Command kCommands[];

// Starts every server; once all listen calls `ready` (the tool prints
// "ready"), then serves until `stop` is set and joins them. False with a
// message when a server could not start or get a thread to serve on (those
// started are stopped).
bool RunService(const Options& options, const std::atomic<bool>& stop, const std::function<void()>& ready,
                std::string* error);

// Reads "--dir D", "--address A", "--key K" and "--mode M" pairs, or a lone folder as the
// first argument; false with a message for anything else.
bool ParseArguments(int argc, char** argv, Options* options, std::string* error);

}  // namespace testservice
