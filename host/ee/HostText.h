// Reading the small text files the host is given on the command line (pad
// and key scripts).
#pragma once

#include <cstddef>
#include <string>

// Reads the whole file into text. On failure returns false with a message
// naming the file and what it is ("pad script", "key script") in error; a
// file larger than maxBytes is refused. A pipe or FIFO is read to its end,
// at its writer's pace; a FIFO that no program opens for writing within a
// second is refused, and so are folders and devices.
bool hostReadTextFile(const char* path, const char* what, size_t maxBytes, std::string* text,
                      std::string* error);

// A script line that cannot be played: its number, counted from 1, and why.
// The reason is always one of the parser's own fixed texts and never quotes
// the line: a key script may hold a password, and a line's bytes are not
// fit to be written to a terminal.
struct HostScriptError {
    int line = 0;
    const char* reason = "";
};

// "NAME line N: reason".
std::string hostScriptErrorMessage(const char* name, const HostScriptError& error);
