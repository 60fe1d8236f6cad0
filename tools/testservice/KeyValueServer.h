// A TCP server of backslash key/value messages ending with "\final\": the
// frame of the presence, search and statistics servers. One thread serves
// every client with poll, waking at least every 50 ms.
#pragma once

#include <netinet/in.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <list>
#include <string>

#include "tools/testservice/Service.h"

namespace testservice {

// A client's input stops here: a client that sends more without ending a
// message is cut off.
constexpr size_t kMaxClientInput = 1024 * 1024;

struct KeyValueClient {
    int fd = -1;
    uint32_t address = 0;  // network order
    std::string input;
    bool closing = false;  // close once the output is sent
    std::chrono::steady_clock::time_point since = std::chrono::steady_clock::now();
    // What the server keeps of the client.
    int profileid = 0;
    int sesskey = 0;
    int stage = 0;
    std::string nick, email, challenge, text;
    int port = 0;
};

class KeyValueServer : public Server {
public:
    explicit KeyValueServer(int port) : m_port(port) {}
    ~KeyValueServer() override;
    bool Start(const Options& options, std::string* error) override;
    void Run(const std::atomic<bool>& stop) override;

protected:
    // A new client; false closes it at once.
    virtual bool OnConnect(KeyValueClient& client) = 0;
    // One whole message (without "\final\").
    virtual void OnMessage(KeyValueClient& client, const std::string& message) = 0;
    virtual void OnClose(KeyValueClient&) {}
    // Called every turn of the loop.
    virtual void OnTick() {}
    // Cuts the messages out of the client's input; the statistics link's
    // scrambled messages override it.
    virtual void Deliver(KeyValueClient& client);

    bool Send(KeyValueClient& client, const std::string& bytes);
    std::list<KeyValueClient>& Clients() { return m_clients; }
    const Options& ServiceOptions() const { return m_options; }
    // Appends a line to DIR/NAME (the servers' records for tests and people).
    void Record(const char* file, const std::string& line) const;

    // The value of a key where a pair begins, or false.
    static bool Value(const std::string& message, const std::string& key, std::string* value);
    static bool Has(const std::string& message, const std::string& key) { return Value(message, key, nullptr); }
    static std::string RandomText(size_t length);

private:
    int m_port;
    int m_listen = -1;
    Options m_options;
    std::list<KeyValueClient> m_clients;
};

}  // namespace testservice
