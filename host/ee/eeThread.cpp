#include "host/ee/eeThread.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "host/ee/ee.h"

namespace {

enum ThreadState { Unknown, Created, Ready, Running, Sleeping, Waiting, Ended };

// Thrown at a terminated thread's block point; unwinds its stack to the
// trampoline.
struct ThreadTerminated {};

struct GameThread {
    int id = 0;
    ThreadState state = Created;
    void (*entry)(void*) = nullptr;
    void* argument = nullptr;
    int wakeups = 0;
    bool terminate = false;
    bool deleted = false;
};

// Never destroyed: at the program's exit a thread may still wait on them,
// and destroying a condition variable with a waiter blocks.
std::mutex& gLock = *new std::mutex;
std::condition_variable& gTurn = *new std::condition_variable;
// Records are never freed: a detached std::thread may still be on its way
// out of the trampoline when the game deletes it.
std::vector<GameThread*> gThreads;
int gCurrent = 0;
bool gHeld = false;  // the game thread holding the processor, 0 = the main thread
thread_local GameThread* tSelf = nullptr;

GameThread* find(int id)
{
    for (GameThread* t : gThreads)
        if (t->id == id && !t->deleted)
            return t;
    return nullptr;
}

// Called with the lock held, on the game thread: hands the processor back and
// waits for the next turn.
void block(std::unique_lock<std::mutex>& lock, GameThread* self, ThreadState state)
{
    self->state = state;
    gCurrent = 0;
    gTurn.notify_all();
    gTurn.wait(lock, [self] { return gCurrent == self->id; });
    self->state = Running;
    if (self->terminate)
        throw ThreadTerminated{};
}

void trampoline(GameThread* self)
{
    tSelf = self;
    {
        std::unique_lock<std::mutex> lock(gLock);
        gTurn.wait(lock, [self] { return gCurrent == self->id; });
        self->state = Running;
    }
    if (!self->terminate) {
        try {
            self->entry(self->argument);
        } catch (const ThreadTerminated&) {
        }
    }
    std::lock_guard<std::mutex> lock(gLock);
    self->state = Ended;
    gCurrent = 0;
    gTurn.notify_all();
}

// With the lock held, on the main thread: lets one thread run until it blocks.
void giveTurn(std::unique_lock<std::mutex>& lock, GameThread* t)
{
    gCurrent = t->id;
    gTurn.notify_all();
    gTurn.wait(lock, [] { return gCurrent == 0; });
}

} // namespace

int CreateThread(ThreadParam* param)
{
    if (!param || !param->entry)
        return -1;
    std::lock_guard<std::mutex> lock(gLock);
    GameThread* t = new GameThread;
    // Id 1 is the main thread's.
    t->id = static_cast<int>(gThreads.size()) + 2;
    t->entry = param->entry;
    gThreads.push_back(t);
    return t->id;
}

int StartThread(int id, void* argument)
{
    std::lock_guard<std::mutex> lock(gLock);
    GameThread* t = find(id);
    if (!t || t->state != Created)
        return -1;
    t->argument = argument;
    t->state = Ready;
    std::thread(trampoline, t).detach();
    return 0;
}

int SleepThread()
{
    GameThread* self = tSelf;
    if (!self)
        return -1;
    std::unique_lock<std::mutex> lock(gLock);
    if (self->wakeups > 0) {
        --self->wakeups;
        return 0;
    }
    block(lock, self, Sleeping);
    return 0;
}

int WakeupThread(int id)
{
    std::lock_guard<std::mutex> lock(gLock);
    GameThread* t = find(id);
    if (!t || t->state == Ended || t->state == Created)
        return -1;
    if (t->state == Sleeping)
        t->state = Ready;
    else
        ++t->wakeups;
    return 0;
}

int iWakeupThread(int id) { return WakeupThread(id); }

int TerminateThread(int id)
{
    if (tSelf)
        return -1;  // only the main thread ends others here
    std::unique_lock<std::mutex> lock(gLock);
    GameThread* t = find(id);
    if (!t)
        return -1;
    if (t->state == Ended || t->state == Created) {
        t->state = Ended;
        return 0;
    }
    t->terminate = true;
    giveTurn(lock, t);
    return 0;
}

int DeleteThread(int id)
{
    std::lock_guard<std::mutex> lock(gLock);
    GameThread* t = find(id);
    if (!t || (t->state != Ended && t->state != Created))
        return -1;
    t->deleted = true;
    return 0;
}

int GetThreadId() { return tSelf ? tSelf->id : 1; }

int DIntr() { return 1; }
int EIntr() { return 1; }

void eeRunThreads()
{
    if (tSelf)
        return;
    std::unique_lock<std::mutex> lock(gLock);
    if (gThreads.empty() || gHeld)
        return;
    // Waiting threads get one try per blank; ready ones run until nobody is
    // ready (a thread may wake another).
    std::vector<GameThread*> order = gThreads;
    for (GameThread* t : order)
        if (!t->deleted && (t->state == Ready || t->state == Waiting))
            giveTurn(lock, t);
    for (bool again = true; again;) {
        again = false;
        for (GameThread* t : order) {
            if (!t->deleted && t->state == Ready) {
                giveTurn(lock, t);
                again = true;
            }
        }
    }
}

void eeHoldThreads(bool hold)
{
    std::lock_guard<std::mutex> lock(gLock);
    gHeld = hold;
}

void eeThreadYield()
{
    GameThread* self = tSelf;
    if (!self)
        return;
    std::unique_lock<std::mutex> lock(gLock);
    block(lock, self, Waiting);
}

bool eeOnGameThread() { return tSelf != nullptr; }

int eeThreadState(int id)
{
    std::lock_guard<std::mutex> lock(gLock);
    GameThread* t = find(id);
    return t ? static_cast<int>(t->state) : 0;
}
