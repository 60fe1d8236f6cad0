// A pinger peer of the service: it answers every console's first ping
// datagram on UDP port 13139 with the second, without measuring (so the
// console sends no third), as a console without a pinged handler would.
#pragma once

#include <cstdint>
#include <memory>

#include "tools/testservice/Service.h"

namespace testservice {

constexpr std::uint16_t kPingerPort = 13139;

class PingerServer : public Server {
public:
    PingerServer();
    ~PingerServer() override;

    const char* Name() const override { return "pinger"; }
    bool Start(const Options& options, std::string* error) override;
    void Run(const std::atomic<bool>& stop) override;

    // The answer to one received datagram (its first 32 bytes count): false
    // when it gets none (not a first trip, or shorter than a ping).
    static bool Answer(const std::uint8_t* in, std::size_t length, std::uint8_t out[32]);
    // Answers sent so far.
    int Answered() const { return m_answered; }

private:
    int m_socket = -1;
    int m_answered = 0;
};

}  // namespace testservice
