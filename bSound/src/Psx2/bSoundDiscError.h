// Damage in one of the sound library's files on the disc. The game asks for
// the same banks before every match and again after it; the player hears
// the damage every time, but one line on the error stream says it all, so
// each file is named once for the life of the program.
#pragma once

// Names the file ("damaged file NAME: WHAT") unless it was named before.
void bSnd_ReportDamagedFile(const char* file, const char* what);
// The same, with what is wrong formatted as bSNPrintf formats it.
void bSnd_ReportDamagedFilef(const char* file, const char* format, ...);
// Forgets every file named so far.
void bSnd_ForgetDamagedFiles();
