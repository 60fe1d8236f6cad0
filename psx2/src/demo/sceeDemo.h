// The demo-disc library: what a demo disc's menu program hands a game it
// starts, and the way back to that menu program when the game is done.
#pragma once

// Keeps argc and argv for sceeDemoEnd. With six or more arguments it parses
// arguments 1 to 5 (language, aspect, play mode, inactivity time-out, total
// play time-out) into the outputs and returns 1; with fewer it leaves the
// outputs alone and returns 0.
int sceeDemoStart(int argc, char** argv, unsigned short* language, unsigned short* aspect,
                  unsigned short* playmode, unsigned short* inactiveTimeout, unsigned short* gameplayTimeout);

// Blanks the screen and hands control back to the menu program with the kept
// arguments. There is no menu program to chain to here: the run ends after
// the current frame, so unlike on the console this call returns.
void sceeDemoEnd();

// The kept launch arguments (0 and null before sceeDemoStart).
int sceeDemoArgc();
char** sceeDemoArgv();
