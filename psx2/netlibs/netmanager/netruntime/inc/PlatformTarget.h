// The runtime's assertion: a failed precondition is a programming error.
#pragma once

// Reports the failure (this build prints nothing) and returns non-zero; the
// caller then stops the program.
int NetRuntimeAssert(const char* expression, const char* file, int line);

// Checks a precondition; a failure stops the program.
#define NETRUNTIME_ASSERT(expression)                                        \
    do {                                                                     \
        if (!(expression) && NetRuntimeAssert(#expression, __FILE__, __LINE__)) \
            NetRuntimeStop(#expression);                                     \
    } while (0)

[[noreturn]] void NetRuntimeStop(const char* expression);
