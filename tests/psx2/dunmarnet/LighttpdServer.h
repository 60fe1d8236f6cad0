// A real web server for the downloads' tests: lighttpd started in the
// foreground on a loopback address of the test's own, serving a folder of
// pages with a generated configuration, and stopped when the test ends.
#pragma once

#include <map>
#include <string>

class LighttpdServer {
public:
    // Where the packaged server lives; empty when it is not installed.
    static std::string Program();

    LighttpdServer() = default;
    ~LighttpdServer() { Stop(); }
    LighttpdServer(const LighttpdServer&) = delete;
    LighttpdServer& operator=(const LighttpdServer&) = delete;

    // Writes the pages (path under the document root -> content), starts it
    // on address:port and waits (at most 5 s) until it accepts.
    bool Start(const std::string& address, int port, const std::map<std::string, std::string>& pages);
    void Stop();

private:
    int m_pid = -1;
    std::string m_folder;
};
