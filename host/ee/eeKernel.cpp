/*
 * Turns the running field count into interrupt handler calls and keeps a table of counting
 * semaphores, all behind one recursive mutex. eeDeliverVBlanks compares the field clock with the
 * last field delivered and runs the handlers for each one between. WaitSema leans on it: the main
 * thread alternates field waits and deliveries until a signal arrives, a game thread yields its
 * turn, and other host threads sleep on the condition variable.
 */
#include "host/ee/eeKernel.h"

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <vector>

#include "host/ee/ee.h"
#include "host/ee/eeThread.h"
#include "host/iop/sound/SoundModule.h"
#include "host/video/Video.h"

namespace {

struct Handler {
    int id;
    int cause;
    eeIntcHandler function;
};

struct Semaphore {
    bool used = false;
    int count = 0;
    int maxCount = 0;
};

constexpr int kMaxSemaphores = 64;
constexpr unsigned kFieldsBeforeDeadlock = 600;

// Recursive because handlers run with it held and may call back into SignalSema or
// RemoveIntcHandler on the same thread.
std::recursive_mutex gMutex;
std::condition_variable_any gSignalled;
std::vector<Handler> gHandlers;
// Not rewound by eeKernelReset, so an id from before a reset cannot match a newer handler.
int gNextHandlerId = 1;
bool gEnabled[8] = {};
Semaphore gSemaphores[kMaxSemaphores];
bool gDeliveredValid = false;
unsigned gDelivered = 0;

bool validSema(int id) { return id >= 0 && id < kMaxSemaphores && gSemaphores[id].used; }

} // namespace

int AddIntcHandler(int cause, eeIntcHandler handler, int)
{
    if (!handler || cause < 0 || cause >= 8)
        return -1;
    std::lock_guard<std::recursive_mutex> lock(gMutex);
    if (!gDeliveredValid) {
        // Blanks before the first handler was installed are never delivered.
        gDelivered = eeGetVBlankCount();
        gDeliveredValid = true;
    }
    gHandlers.push_back({gNextHandlerId, cause, handler});
    return gNextHandlerId++;
}

int RemoveIntcHandler(int cause, int id)
{
    std::lock_guard<std::recursive_mutex> lock(gMutex);
    for (size_t i = 0; i < gHandlers.size(); ++i) {
        if (gHandlers[i].id == id && gHandlers[i].cause == cause) {
            gHandlers.erase(gHandlers.begin() + static_cast<long>(i));
            return 0;
        }
    }
    return -1;
}

int EnableIntc(int cause)
{
    if (cause < 0 || cause >= 8)
        return -1;
    std::lock_guard<std::recursive_mutex> lock(gMutex);
    gEnabled[cause] = true;
    return 0;
}

int DisableIntc(int cause)
{
    if (cause < 0 || cause >= 8)
        return -1;
    std::lock_guard<std::recursive_mutex> lock(gMutex);
    gEnabled[cause] = false;
    return 0;
}

void ExitHandler() {}

int CreateSema(int initialCount, int maxCount)
{
    std::lock_guard<std::recursive_mutex> lock(gMutex);
    for (int id = 0; id < kMaxSemaphores; ++id) {
        if (!gSemaphores[id].used) {
            gSemaphores[id] = {true, initialCount, maxCount};
            return id;
        }
    }
    return -1;
}

int DeleteSema(int id)
{
    std::lock_guard<std::recursive_mutex> lock(gMutex);
    if (!validSema(id))
        return -1;
    gSemaphores[id] = {};
    // Waiters must wake here too, since their condition also ends on an id that is no longer
    // valid.
    gSignalled.notify_all();
    return id;
}

int SignalSema(int id)
{
    std::lock_guard<std::recursive_mutex> lock(gMutex);
    if (!validSema(id))
        return -1;
    // A maxCount of 0 or less sets no ceiling. With count 1 and maxCount 1 the count stays 1, yet
    // the id is still returned.
    Semaphore& s = gSemaphores[id];
    // Like the kernel's, a signal beyond the maximum is lost.
    if (s.maxCount <= 0 || s.count < s.maxCount)
        ++s.count;
    // One condition variable serves all semaphores, so waking a single waiter could pick one that
    // waits on another id.
    gSignalled.notify_all();
    return id;
}

int iSignalSema(int id) { return SignalSema(id); }

int PollSema(int id)
{
    std::lock_guard<std::recursive_mutex> lock(gMutex);
    if (!validSema(id) || gSemaphores[id].count <= 0)
        return -1;
    --gSemaphores[id].count;
    return id;
}

int eeSemaCount(int id)
{
    std::lock_guard<std::recursive_mutex> lock(gMutex);
    return validSema(id) ? gSemaphores[id].count : -1;
}

int WaitSema(int id)
{
    if (eeIsMainThread()) {
        // Fields already begun are delivered first, as their handlers may signal without a further
        // wait.
        eeDeliverVBlanks();
        // The loop keeps no lock between polls: eeWaitVBlank runs the game threads, which need the
        // mutex to signal.
        for (unsigned fields = 0; PollSema(id) < 0; ++fields) {
            if (!validSema(id))
                return -1;
            if (fields >= kFieldsBeforeDeadlock) {
                char message[96];
                std::snprintf(message, sizeof message, "semaphore %d is never signalled: the program cannot go on", id);
                eeFatal(message);
            }
            eeWaitVBlank();
            eeDeliverVBlanks();
        }
        return id;
    }
    if (eeOnGameThread()) {
        // A game thread runs only while the main thread waits for the blank:
        // the signal it waits for can come only after it gives way.
        while (PollSema(id) < 0) {
            if (!validSema(id))
                return -1;
            eeThreadYield();
        }
        return id;
    }
    // The wait releases one level of the mutex, so the caller must not already hold it.
    std::unique_lock<std::recursive_mutex> lock(gMutex);
    gSignalled.wait(lock, [id] { return !validSema(id) || gSemaphores[id].count > 0; });
    if (!validSema(id))
        return -1;
    --gSemaphores[id].count;
    return id;
}

unsigned eeDeliverVBlanks()
{
    unsigned delivered = 0;
    {
        std::lock_guard<std::recursive_mutex> lock(gMutex);
        unsigned now = eeGetVBlankCount();
        if (!gDeliveredValid) {
            gDelivered = now;
            gDeliveredValid = true;
        }
        // The signed difference survives the counter's wrap: from 0xFFFFFFFE to 2 gives 4 fields.
        while (static_cast<int>(now - gDelivered) > 0) {
            // Advanced before the handlers run, so a nested delivery from a handler does not
            // repeat this field.
            ++gDelivered;
            ++delivered;
            // The sound module's clock moves with the fields.
            sndModuleOnField();
            // A field that passes while the cause is disabled is used up; enabling it later does
            // not replay it.
            if (!gEnabled[INTC_VBLANK_S])
                continue;
            // Copied: a handler may remove itself.
            std::vector<Handler> handlers = gHandlers;
            for (const Handler& h : handlers) {
                if (h.cause == INTC_VBLANK_S && h.function(INTC_VBLANK_S) != 0)
                    break;
            }
        }
    }
    // Outside the lock and once per call: three late fields run three rounds of handlers but
    // present one picture.
    if (delivered && eeIsMainThread())
        videoOnVBlank();
    return delivered;
}

void eeKernelReset()
{
    std::lock_guard<std::recursive_mutex> lock(gMutex);
    gHandlers.clear();
    for (bool& e : gEnabled)
        e = false;
    for (Semaphore& s : gSemaphores)
        s = {};
    gDeliveredValid = false;
    gDelivered = 0;
}
