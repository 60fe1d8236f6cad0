// The spine of the program: start-up in a fixed order, then the endless
// main loop that runs every task once per frame.
#pragma once

class tTask;

// The game's main: fills the launch parameters, runs mainINIT, then loops.
// On the console it never returns; here it returns when the host ends the
// run (a frame limit, or the window closed).
int GameMain(int argc, char** argv);

void mainINIT();
void bMonitorService();
void fpsUpdate();

void ServiceFileSystem(tTask* task, float time, float dt);

extern tTask* pEventManagerTask;
extern tTask* pServiceFileSystemTask;
extern tTask* pGlobalPadManagerTask;
