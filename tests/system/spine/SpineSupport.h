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
// One frame as the program's own loop runs it: a field of the vertical
// blank passes (the pads' scripts and hands count them), and the disc's
// reads it started are waited for, so that the frames repeat on any machine.
void RunFlowFrame();
// Runs frames until the menus are up, as a player gets there: the legal
// screen shows while the initial data loads, the title follows, and the
// title's request to leave the boot screens brings the main menu.
void RunUntilMenus();
// From the menus (or the post-game screens, through the menus) into a
// match, the way the match-up screen starts one: the match database is the
// caller's to set up first, and the menus' own reset of the match record
// comes before it. Runs the loading chain
// until the match runs in the in-game task state.
void EnterMatchFromMenus();
// Out of the match, the way the pause menu leaves it, to the post-game
// screens, where the match's record is still there to show.
void LeaveMatchToPostGame();
// From the post-game screens back to the menus, which start the next match
// afresh; nothing to do at the menus.
void ReturnToMenus();
// Both of the above.
void LeaveMatchToMenus();
// The front end stands in the menus: running, in the front-end context,
// with the background and the area's hub loaded.
bool AtTheMenus();
// The match runs: the loading chain is done and the scheduler is in game
// (a hockey-school lesson keeps the front end's context).
bool InTheMatch();

std::vector<std::string> TaskNames(const bList* list);
tTask* FindTask(const char* name);
int CountTasks(const char* name);
// Bytes of memory pool 0 has been given, lent ranges included.
long PoolZeroSize();
