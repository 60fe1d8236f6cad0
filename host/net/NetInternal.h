// What the network's host files share among themselves.
#pragma once

#include <cstdint>
#include <string>

void netCloseAllSockets();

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
