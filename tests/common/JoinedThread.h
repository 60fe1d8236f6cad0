// A thread that is told to finish and joined on every way out of its scope,
// a failed assertion's early return included: a std::thread destroyed while
// it can still be joined ends the whole test program.
#pragma once

#include <atomic>
#include <thread>
#include <utility>

namespace testthread {

class JoinedThread {
public:
    // `stop` (when given) is set before the join, for a loop that runs
    // until it is.
    template <class Body>
    explicit JoinedThread(Body&& body, std::atomic<bool>* stop = nullptr)
        : m_stop(stop), m_thread(std::forward<Body>(body))
    {
    }
    ~JoinedThread() { Join(); }
    JoinedThread(const JoinedThread&) = delete;
    JoinedThread& operator=(const JoinedThread&) = delete;

    void Join()
    {
        if (!m_thread.joinable())
            return;
        if (m_stop)
            m_stop->store(true);
        m_thread.join();
    }

private:
    std::atomic<bool>* m_stop;
    std::thread m_thread;
};

}  // namespace testthread
