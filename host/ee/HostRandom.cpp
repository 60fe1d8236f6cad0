/*
 * Fills the whole buffer from getrandom, asking again after an interrupting signal or a short
 * count; any other error ends the attempt.
 */
#include "host/ee/HostRandom.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdint>

bool eeRandomBytes(void* out, size_t n)
{
    uint8_t* bytes = static_cast<uint8_t*>(out);
    size_t done = 0;
    while (done < n) {
        ssize_t got = getrandom(bytes + done, n - done, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<size_t>(got);
    }
    return true;
}
