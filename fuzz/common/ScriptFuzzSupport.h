// What every refused pad or key script must show: the error names one of
// the script's lines with a reason of the parser's own, and the lines before
// it make a script on their own.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/ee/HostText.h"

namespace scriptfuzz {

[[noreturn]] inline void Broken(const char* target, const char* what)
{
    std::fprintf(stderr, "%s: %s\n", target, what);
    std::abort();
}

inline int CountLines(const std::string& text)
{
    int lines = 0;
    for (char c : text)
        lines += c == '\n';
    return lines + (!text.empty() && text.back() != '\n');
}

// The offset where line `line` (from 1) begins.
inline size_t LineStart(const std::string& text, int line)
{
    size_t at = 0;
    for (int n = 1; n < line; ++n)
        at = text.find('\n', at) + 1;
    return at;
}

// parsesAlone(prefix) says whether the parser accepts the prefix.
template <class Parse>
void CheckRefusal(const char* target, const std::string& text, const HostScriptError& error, Parse parsesAlone)
{
    if (error.line < 1 || error.line > CountLines(text))
        Broken(target, "the error names no line of the script");
    if (error.reason == nullptr || error.reason[0] == '\0')
        Broken(target, "an error without a reason");
    if (error.reason >= text.data() && error.reason <= text.data() + text.size())
        Broken(target, "the reason is taken from the script");
    for (const char* p = error.reason; *p; ++p) {
        if (*p < 0x20 || *p > 0x7E)
            Broken(target, "a reason that is not printable text");
    }
    if (!parsesAlone(text.substr(0, LineStart(text, error.line))))
        Broken(target, "the lines before the bad one are refused on their own");
}

} // namespace scriptfuzz
