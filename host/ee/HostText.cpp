#include "host/ee/HostText.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace {

// How long a FIFO may go without a writer before the script is given up:
// a program meant to feed it is started alongside, and a second is plenty
// for it to open its end; a FIFO nobody feeds would otherwise hold the
// program at its start for ever.
constexpr int kWriterWaitMilliseconds = 1000;

class ScopedFd {
public:
    explicit ScopedFd(int fd) : mFd(fd) {}
    ~ScopedFd()
    {
        if (mFd >= 0)
            ::close(mFd);
    }
    ScopedFd(const ScopedFd&) = delete;
    ScopedFd& operator=(const ScopedFd&) = delete;
    int get() const { return mFd; }

private:
    int mFd;
};

int millisecondsLeft(std::chrono::steady_clock::time_point deadline)
{
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

} // namespace

// The open never waits: a FIFO opened for reading the ordinary way blocks
// until something opens it for writing. Reading then tells the cases apart:
// with no writer yet a FIFO reads as empty, with a writer that has nothing
// to say yet it reads "try again", and once a writer has come and gone the
// empty read is the end of the script.
bool hostReadTextFile(const char* path, const char* what, size_t maxBytes, std::string* text,
                      std::string* error)
{
    const std::string name(path);
    ScopedFd file(::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (file.get() < 0) {
        *error = name + ": cannot open the " + what + ": " + std::strerror(errno);
        return false;
    }
    struct stat info;
    if (::fstat(file.get(), &info) != 0) {
        *error = name + ": cannot read the " + what + ": " + std::strerror(errno);
        return false;
    }
    if (S_ISDIR(info.st_mode)) {
        *error = name + ": is a folder, not a " + what;
        return false;
    }
    // A terminal or another device could keep the program waiting on input
    // nobody types, or pour out bytes without end.
    const bool pipe = S_ISFIFO(info.st_mode);
    if (!pipe && !S_ISREG(info.st_mode)) {
        *error = name + ": the " + what + " must be a file or a pipe, not a device or socket";
        return false;
    }
    const std::string tooLarge =
        name + ": the " + what + " is larger than " + std::to_string(maxBytes >> 20) + " MB";
    if (!pipe && static_cast<unsigned long long>(info.st_size) > maxBytes) {
        *error = tooLarge;
        return false;
    }

    text->clear();
    bool writerSeen = !pipe;
    bool waitedLongEnough = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWriterWaitMilliseconds);
    char chunk[65536];
    for (;;) {
        ssize_t n = ::read(file.get(), chunk, sizeof chunk);
        if (n > 0) {
            writerSeen = true;
            text->append(chunk, static_cast<size_t>(n));
            if (text->size() > maxBytes) {
                *error = tooLarge;
                return false;
            }
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN) {
            *error = name + ": cannot read the " + what + ": " + std::strerror(errno);
            return false;
        }
        if (n == 0 && writerSeen)
            return true;
        if (n < 0) {
            // A writer holds the pipe and has more to come: its pace is its own.
            writerSeen = true;
        } else if (waitedLongEnough) {
            *error = name + ": nothing writes to the " + what + " (a FIFO that no program opened for writing within " +
                     std::to_string(kWriterWaitMilliseconds / 1000) + " s)";
            return false;
        }
        struct pollfd wait = {file.get(), POLLIN, 0};
        int ready = ::poll(&wait, 1, writerSeen ? -1 : millisecondsLeft(deadline));
        if (ready < 0 && errno != EINTR) {
            *error = name + ": cannot read the " + what + ": " + std::strerror(errno);
            return false;
        }
        if (ready > 0 && (wait.revents & (POLLIN | POLLHUP)) == 0) {
            *error = name + ": cannot read the " + what;
            return false;
        }
        if (ready > 0)
            writerSeen = true;
        else if (ready == 0)
            waitedLongEnough = true;
    }
}

std::string hostScriptErrorMessage(const char* name, const HostScriptError& error)
{
    return std::string(name) + " line " + std::to_string(error.line) + ": " + error.reason;
}
