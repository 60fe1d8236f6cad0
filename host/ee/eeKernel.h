// Kernel services of the Emotion Engine beyond ee.h: interrupt handlers for
// the vertical blank and counting semaphores.
//
// The vertical blank interrupt is delivered on the main thread: whenever a
// field has begun since the last delivery, the enabled handlers run once for
// each such field. Delivery happens when the main thread waits on a
// semaphore (the wait advances to the next field; headless, virtual time
// moves one field at once) or calls eeDeliverVBlanks. A handler therefore
// never runs beside the code it interrupts, which keeps headless runs
// repeatable.
#pragma once

enum eeIntcCause { INTC_VBLANK_S = 2, INTC_VBLANK_E = 3 };

// An interrupt handler: returns 0 to let later handlers of the cause run.
using eeIntcHandler = int (*)(int cause);

// Adds a handler for a cause; returns its id (> 0) or -1. `next` is
// accepted for the kernel's signature; handlers run in the order added.
int AddIntcHandler(int cause, eeIntcHandler handler, int next);
int RemoveIntcHandler(int cause, int id);
int EnableIntc(int cause);
int DisableIntc(int cause);
// Re-enables interrupts at the end of a handler; nothing to do here.
void ExitHandler();

// Semaphores. CreateSema returns an id >= 0, or -1 when the table is full.
int CreateSema(int initialCount, int maxCount);
int DeleteSema(int id);
int SignalSema(int id);
// The form for interrupt handlers.
int iSignalSema(int id);
// Blocks until the count is above 0 and takes one. On the main thread the
// wait lets vertical blanks pass (and delivers them) until a handler signals;
// a semaphore that nothing signals within 600 fields stops the program.
int WaitSema(int id);
// Takes one without blocking; returns the id, or -1 when the count is 0.
int PollSema(int id);
// The semaphore's count; -1 for an unknown id.
int eeSemaCount(int id);

// Writes the data cache back before a transfer reads what the processor
// wrote (operation 0). Memory here is always coherent; returns 0.
int FlushCache(int operation);

// Runs the vertical-blank handlers once for every field begun since the last
// delivery and presents the picture; returns how many fields were delivered.
unsigned eeDeliverVBlanks();
// Forgets every handler and semaphore (tests).
void eeKernelReset();
