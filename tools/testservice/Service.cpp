/*
 * Turns the command line into Options, then starts the servers one after another and keeps them
 * running on threads until told to stop. ParseArguments fills the Options that RunService hands to
 * each Start, and servers consult them through HasMode and SecretKey. RunService works in two
 * passes, first Start on every server and then one thread each for Run, so a failed Start can
 * return before there is a thread to join.
 */
#include "tools/testservice/Service.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <system_error>
#include <thread>

namespace testservice {

// The match is exact, case included, and a mode given twice counts as once.
bool Options::HasMode(const std::string& mode) const
{
    return std::find(modes.begin(), modes.end(), mode) != modes.end();
}

std::string SecretKey(const Options& options)
{
    if (!options.key.empty()) {
        return options.key;
    }
    std::ifstream file(options.dir + "/secret_key");
    std::string line;
    if (file && std::getline(file, line)) {
        // getline has already taken the "\n", so this drops the "\r" of a file with CRLF endings
        // and any spaces before it: "abc \r" becomes "abc". A first line left empty by this counts
        // as no key, and the default applies.
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) {
            line.pop_back();
        }
        if (!line.empty()) {
            return line;
        }
    }
    return "Qw7mZp";
}

bool RunService(const Options& options, const std::atomic<bool>& stop, const std::function<void()>& ready,
                std::string* error)
{
    std::vector<std::unique_ptr<Server>> servers = MakeServers();
    for (std::unique_ptr<Server>& server : servers) {
        std::string why;
        if (!server->Start(options, &why)) {
            *error = std::string(server->Name()) + ": " + why;
            return false;  // the started ones have only bound sockets; their destructors close them
        }
    }
    if (ready) {
        ready();
    }
    // The servers follow a flag of the service's own, so that a server
    // whose thread cannot be made stops the others too (a thread left
    // running at the return would end the program).
    std::atomic<bool> halt{false};
    std::vector<std::thread> threads;
    // With the room reserved, emplace_back never has to grow the vector, so inside the try only
    // making the thread itself can fail.
    threads.reserve(servers.size());
    bool started = true;
    for (std::unique_ptr<Server>& server : servers) {
        Server* s = server.get();
        try {
            // The server's pointer is captured by value because the loop variable changes. `halt`
            // is captured by reference and must outlive the threads, which the joins below ensure.
            threads.emplace_back([s, &halt] { s->Run(halt); });
        } catch (const std::system_error& e) {
            *error = std::string(s->Name()) + ": no thread to serve on: " + e.what();
            started = false;
            break;
        }
    }
    while (started && !stop.load()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // This must come before the joins, since Run returns only once it sees the flag. It also runs
    // when a thread could not be made, to release those already serving.
    halt.store(true);
    for (std::thread& thread : threads) {
        thread.join();
    }
    return started;
}

bool ParseArguments(int argc, char** argv, Options* options, std::string* error)
{
    int i = 1;
    // A lone folder shifts the pairs by one place. A later "--dir" still replaces it, as the last
    // value given wins for every option but "--mode", whose values add up.
    if (i < argc && argv[i][0] != '-') {
        options->dir = argv[i++];
    }
    for (; i < argc; i += 2) {
        const std::string name = argv[i];
        if (i + 1 >= argc) {
            *error = name + " needs a value";
            return false;
        }
        const std::string value = argv[i + 1];
        if (name == "--dir") {
            options->dir = value;
        } else if (name == "--address") {
            options->address = value;
        } else if (name == "--key") {
            options->key = value;
        } else if (name == "--mode") {
            options->modes.push_back(value);
        } else {
            *error = "unknown argument " + name;
            return false;
        }
    }
    if (options->dir.empty()) {
        *error = "no service folder given";
        return false;
    }
    return true;
}

}  // namespace testservice
