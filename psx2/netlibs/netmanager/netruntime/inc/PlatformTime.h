// The runtime's millisecond clock.
#pragma once

#include <cstdint>

class cTime {
public:
    // Registers itself as the time source and starts the clock.
    cTime();
    ~cTime();
    // Milliseconds since the time source was made, 0 while there is none.
    static unsigned int GetTime();

private:
    uint64_t m_startMicroseconds;
};
