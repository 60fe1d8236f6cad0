#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/net/NetInternal.h"

int netReadSmallFile(const std::string& path, size_t maxBytes, std::string& text)
{
    // Never follows a link, never waits on a FIFO.
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return 0;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > static_cast<off_t>(maxBytes)) {
        close(fd);
        return -1;
    }
    text.assign(static_cast<size_t>(st.st_size), '\0');
    size_t done = 0;
    while (done < text.size()) {
        ssize_t got = read(fd, &text[done], text.size() - done);
        if (got <= 0)
            break;
        done += static_cast<size_t>(got);
    }
    close(fd);
    text.resize(done);
    return 1;
}

std::string netTrim(const std::string& s)
{
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos)
        return std::string();
    return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}
