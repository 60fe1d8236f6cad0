// FIFOs for the tests of hostile files: making one, and running a call that
// must come back without waiting on it. Should the call wait all the same,
// the FIFO's other end is opened after a while, so that the call comes back
// and the test fails with a reason instead of hanging.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace hosttest {

inline bool MakeFifo(const std::string& path)
{
    ::unlink(path.c_str());
    return ::mkfifo(path.c_str(), 0600) == 0;
}

// True when call returned by itself; false when it waited on the FIFO and
// had to be released.
inline bool ReturnsWithoutWaitingOn(const std::string& fifo, const std::function<void()>& call)
{
    std::atomic<bool> done{false};
    std::atomic<bool> released{false};
    std::thread watchdog([&] {
        for (int i = 0; i < 1000 && !done; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (done)
            return;
        released = true;
        // Both ends, so that an open waiting for either partner goes on; the
        // writer's close then ends a read waiting for data.
        int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
        int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (writer >= 0)
            ::close(writer);
        while (!done)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (reader >= 0)
            ::close(reader);
    });
    call();
    done = true;
    watchdog.join();
    return !released;
}

} // namespace hosttest
