// A real web server for the downloads' tests: lighttpd started in the
// foreground on a loopback address of the test's own, serving a folder of
// pages with a generated configuration, and stopped when the test ends.
#pragma once

#include <map>
#include <string>

#include "tests/common/ForegroundServer.h"

class LighttpdServer {
public:
    // Where the packaged server lives; empty when it is not installed.
    static std::string Program() { return ForegroundServer::FindProgram({"/usr/sbin/lighttpd", "/usr/bin/lighttpd"}); }

    LighttpdServer() = default;
    ~LighttpdServer() { Stop(); }
    LighttpdServer(const LighttpdServer&) = delete;
    LighttpdServer& operator=(const LighttpdServer&) = delete;

    // Writes the pages (path under the document root -> content), starts it
    // on address:port and waits (at most 5 s) until it accepts.
    bool Start(const std::string& address, int port, const std::map<std::string, std::string>& pages);
    void Stop();

private:
    ForegroundServer m_server;
    std::string m_folder;
};
