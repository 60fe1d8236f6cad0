// The chat server fed what three clients might send: the first byte picks the
// misbehaviours, then records of a client byte, a length byte and that many
// bytes arrive as if off the clients' sockets. Nobody reads what the server
// answers; the clients it drops are swept as the serving loop sweeps them.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "tools/testservice/ChatServerState.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    testservice::ChatServer::State s;
    s.key = "Qw7mZp";
    if (size > 0) {
        s.unknownNumerics = (data[0] & 1) != 0;
        s.unknownCookies = (data[0] & 2) != 0;
        s.unfinished = (data[0] & 4) != 0;
        s.emptyChallenge = (data[0] & 8) != 0;
        s.oversized = (data[0] & 16) != 0;
        ++data;
        --size;
    }
    for (int i = 0; i < 3; ++i) {
        auto c = std::make_unique<testservice::ChatClient>();
        c->ip = "127.0.0." + std::to_string(i + 1);
        c->lastHeard = testservice::ChatClock::now();
        s.clients.push_back(std::move(c));
    }
    size_t at = 0;
    while (at + 2 <= size && !s.clients.empty()) {
        testservice::ChatClient& c = *s.clients[data[at] % s.clients.size()];
        const size_t length = data[at + 1] < size - at - 2 ? data[at + 1] : size - at - 2;
        s.Received(c, reinterpret_cast<const char*>(data + at + 2), length);
        for (std::unique_ptr<testservice::ChatClient>& each : s.clients) {
            each->out.clear();
            if (each->closing) {
                each->dead = true;
            }
        }
        s.Sweep();
        at += 2 + length;
    }
    return 0;
}
