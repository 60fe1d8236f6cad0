// The spine of the program: start-up in a fixed order, then the endless
// main loop that runs every task once per frame; and the set-up and
// tear-down of everything that lives for one match.
#pragma once

class tTask;

// The game's main: fills the launch parameters, runs mainINIT, then loops.
// On the console it never returns; here it returns when the host ends the
// run (a frame limit, or the window closed).
int GameMain(int argc, char** argv);

void mainINIT();
// Match set-up and tear-down; they always come in pairs.
void gameINIT();
void gameDESTROY();
// The computer players' playbooks and scripts, loaded by the boot screens.
void GlobalInitialLoad();

void bMonitorService();
void fpsUpdate();

void ServiceFileSystem(tTask* task, float time, float dt);

extern tTask* pEventManagerTask;
extern tTask* pServiceFileSystemTask;
extern tTask* pGlobalPadManagerTask;
extern tTask* pSoundUpdateTask;
// One byte; the replay profiler is not part of the shipped program.
extern void* pReplayProfiler;

// The start-up steps in the order they ran, for the start-up log and for
// checking that order.
constexpr int MAX_TRACE_STEPS = 96;
void mainTraceStep(const char* step);
int mainTraceCount();
const char* mainTraceAt(int index);
void mainTraceClear();

// What the program is doing right now, in a few words: the scheduler's
// state, the front end's, and the match's (or that there is none) with the
// checksum of its state.
const char* GameStateSummary();
