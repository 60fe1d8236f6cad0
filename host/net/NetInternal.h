// What the network's host files share among themselves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

void netCloseAllSockets();

// A small text file of the user's folder: 1 read into text, 0 not there (or
// not to be opened), -1 not a regular file or larger than maxBytes.
int netReadSmallFile(const std::string& path, size_t maxBytes, std::string& text);
// Without its leading and trailing blanks, tabs and carriage returns.
std::string netTrim(const std::string& text);
// Each line of a settings text that is neither blank nor a '#' comment,
// trimmed, with its number (from 1); stops when the visit answers false,
// and then answers false itself.
bool netForEachSettingLine(const std::string& text, const std::function<bool(int, const std::string&)>& visit);

// One combination of the configuration database "NETCONF/net.cfg".
struct netHostCombination {
    std::string name;        // [name]
    std::string connection;  // connection = (the provider's settings name)
    std::string kind;        // ethernet, pppoe, ppp or modem
    uint32_t address = 0;    // address = (network order); 0 when not given
    bool isDefault = false;  // default = yes
};
// The interface's configuration, set by the configuration server.
void netCtlConfigure(const netHostCombination& combination);
