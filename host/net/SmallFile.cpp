/*
 * Reads a settings file whole into a string, then walks its lines, handing each trimmed one that
 * is neither blank nor a comment to a callback that can stop the walk.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/net/NetInternal.h"

int netReadSmallFile(const std::string& path, size_t maxBytes, std::string& text)
{
    // Never follows a link, never waits on a FIFO.
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    // A failed open gives 0, while a file that opened but is not regular or is too long gives -1.
    if (fd < 0)
        return 0;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > static_cast<off_t>(maxBytes)) {
        close(fd);
        return -1;
    }
    text.assign(static_cast<size_t>(st.st_size), '\0');
    size_t done = 0;
    // read may return fewer bytes than asked; if the file shrank meanwhile, the text is cut to
    // what arrived.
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

bool netForEachSettingLine(const std::string& text, const std::function<bool(int, const std::string&)>& visit)
{
    int line = 0;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        std::string raw = netTrim(text.substr(at, end - at));
        at = end + 1;
        // Counted before blank lines are skipped, so numbers match the file.
        ++line;
        if (raw.empty() || raw[0] == '#')
            continue;
        if (!visit(line, raw))
            return false;
    }
    return true;
}
