// A packaged server program (a chat or web server) that a test runs in the
// foreground with a configuration of its own, waits for until it accepts,
// and stops when done.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

// Starts the command (its first word the program) with its output and
// errors in `log`; its process id, or -1 when it could not start.
int SpawnWithLog(const std::vector<std::string>& command, const std::string& log);

class ForegroundServer {
public:
    // The first of the paths that is an executable; empty when none is.
    static std::string FindProgram(std::initializer_list<const char*> paths);

    ForegroundServer() = default;
    ~ForegroundServer() { Stop(); }
    ForegroundServer(const ForegroundServer&) = delete;
    ForegroundServer& operator=(const ForegroundServer&) = delete;

    // Runs the command (its first word the program) with its output and
    // errors in `log`, and waits at most 5 s until address:port accepts.
    // False when it could not start, ended or never accepted (then stopped).
    bool Start(const std::vector<std::string>& command, const std::string& log, const std::string& address,
               int port);
    // Asks it to end, and makes it after 3 s.
    void Stop();

private:
    int m_pid = -1;
};
