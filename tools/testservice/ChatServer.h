// The service's chat server: IRC lines on port 6667 with the service's own
// additions (the ciphered link started by CRYPT, USRIP, UTM and ATM, key and
// value storage per user and per channel, channel groups).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "tools/testservice/Service.h"

namespace testservice {

// The link cipher: a stream cipher whose schedule starts from the reversed
// identity. The same call enciphers and deciphers; successive calls continue
// one stream.
struct ChatCipher {
    std::uint8_t state[256];
    std::uint8_t x = 0;
    std::uint8_t y = 0;

    // An empty key leaves the state unkeyed; callers never key from one.
    void Key(const std::uint8_t* key, std::size_t length);
    void Apply(std::uint8_t* data, std::size_t length);
};

// Mixes the title's key into a challenge, cycling over the key's characters.
void ChatMixKey(std::string* text, const std::string& key);

class ChatServer : public Server {
public:
    struct Settings {
        int port = 6667;
        // A client silent this long is pinged; twice as long, it is dropped.
        int pingMs = 90000;
    };

    ChatServer();
    explicit ChatServer(const Settings& settings);
    ~ChatServer() override;

    const char* Name() const override { return "chat"; }
    bool Start(const Options& options, std::string* error) override;
    void Run(const std::atomic<bool>& stop) override;

    struct State;

private:
    std::unique_ptr<State> m_state;
};

}  // namespace testservice
