// The program's start-up, run once per test program on the test disc, and
// helpers that look at the scheduler's lists.
#pragma once

#include <string>
#include <vector>

class bList;
class tTask;

// Runs mainINIT on the test disc the first time it is called.
void StartTheProgram();
// Runs whole frames of the main loop.
void RunFrames(int frames);
// Runs frames until the front end has finished the boot's initial load.
void RunUntilMenus();

std::vector<std::string> TaskNames(const bList* list);
tTask* FindTask(const char* name);
int CountTasks(const char* name);
// Bytes of memory pool 0 has been given, lent ranges included.
long PoolZeroSize();
