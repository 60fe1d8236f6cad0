// A real IRC server for the chat client's tests: ngircd started in the
// foreground on a loopback address of the test's own, with a generated
// configuration (no DNS, ident or PAM), and stopped when the test ends.
#pragma once

#include <string>

#include "tests/common/ForegroundServer.h"

class NgircdServer {
public:
    // Where the packaged server lives; empty when it is not installed.
    static std::string Program();

    NgircdServer() = default;
    ~NgircdServer() { Stop(); }
    NgircdServer(const NgircdServer&) = delete;
    NgircdServer& operator=(const NgircdServer&) = delete;

    // Starts it on address:port and waits (at most 5 s) until it accepts.
    bool Start(const std::string& address, int port, int pingTimeout = 120);
    void Stop();

private:
    ForegroundServer m_server;
    std::string m_folder;
};
