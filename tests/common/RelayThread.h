// The bad network's relay on a thread of the test's own, stopped and joined
// on every way out of the test (the folders that use it link the relay).
#pragma once

#include <atomic>
#include <string>

#include "tests/common/JoinedThread.h"
#include "tools/udprelay/UdpRelay.h"

namespace relaytest {

// A relay that stands for two translating routers: console A sends to face
// A and is heard from it, console B likewise with face B.
inline udprelay::Settings Translating(const std::string& consoleA, const std::string& faceA,
                                      const std::string& consoleB, const std::string& faceB)
{
    udprelay::Settings s;
    s.consoleA = consoleA;
    s.faceA = faceA;
    s.consoleB = consoleB;
    s.faceB = faceB;
    s.translator = true;
    return s;
}

class RelayThread {
public:
    explicit RelayThread(const udprelay::Settings& settings)
        : m_settings(settings),
          m_thread([this] { m_ran = udprelay::Run(m_settings, m_stop, &m_counts, &m_error); }, &m_stop)
    {
    }
    // Stops it: what it did is final from then on.
    void Join() { m_thread.Join(); }
    bool Ran() const { return m_ran; }
    const std::string& Error() const { return m_error; }
    const udprelay::Counts& Counts() const { return m_counts; }

private:
    udprelay::Settings m_settings;
    std::atomic<bool> m_stop{false};
    udprelay::Counts m_counts;
    bool m_ran = true;
    std::string m_error;
    testthread::JoinedThread m_thread;
};

}  // namespace relaytest
