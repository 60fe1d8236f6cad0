#include "host/ee/HostText.h"

#include <fstream>

bool hostReadTextFile(const char* path, const char* what, size_t maxBytes, std::string* text,
                      std::string* error)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        *error = std::string(path) + ": cannot open the " + what;
        return false;
    }
    text->clear();
    char chunk[65536];
    while (file.read(chunk, sizeof chunk) || file.gcount() > 0) {
        text->append(chunk, static_cast<size_t>(file.gcount()));
        if (text->size() > maxBytes) {
            *error = std::string(path) + ": the " + what + " is larger than " +
                     std::to_string(maxBytes >> 20) + " MB";
            return false;
        }
    }
    if (file.bad()) {
        *error = std::string(path) + ": cannot read the " + what;
        return false;
    }
    return true;
}

std::string hostScriptErrorMessage(const char* name, const HostScriptError& error)
{
    return std::string(name) + " line " + std::to_string(error.line) + ": " + error.reason;
}
