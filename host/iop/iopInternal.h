// What the I/O processor's parts share among themselves.
#pragma once

// Whether the name ("cdrom:..." or "host:...") is a file the processor could
// open for reading. A host name that leads to a special file stops the
// program, as sceOpen does.
bool iopFileExists(const char* name);
// Closes every descriptor, dropping operations still executing.
void iopCloseAllFiles();
