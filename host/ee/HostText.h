// Reading the small text files the host is given on the command line (pad
// and key scripts).
#pragma once

#include <cstddef>
#include <string>

// Reads the whole file into text. On failure returns false with a message
// naming the file and what it is ("pad script", "key script") in error; a
// file larger than maxBytes is refused.
bool hostReadTextFile(const char* path, const char* what, size_t maxBytes, std::string* text,
                      std::string* error);

// Stops the program with exit code 2 (a usage error) and the message.
[[noreturn]] void hostUsageFailure(const std::string& message);
