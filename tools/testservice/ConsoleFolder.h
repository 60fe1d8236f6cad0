// User folders for consoles that play against the service: the network
// configuration on the card in port 0 and "online.cfg" naming the service.
#pragma once

#include <string>

namespace testservice {

// The card of `user` (made when missing) with one default configuration,
// "Home LAN" on the network adaptor with this address; an empty address
// leaves the card without a configuration database.
bool WriteNetworkCard(const std::string& user, const std::string& address, std::string* error);

// The card as above and "online.cfg" naming the service's hosts at
// `service` (the negotiation's second server at the next address). Lines of
// an existing online.cfg with other keys (the key, the link's peer) stay.
bool ReadyConsoleFolder(const std::string& user, const std::string& address, const std::string& service,
                        std::string* error);

// "--console USERDIR ADDRESS": the folder readied against the service at
// its default address; 0, or 1 with the reason on the error stream.
int ConsoleCommand(char** arguments);

}  // namespace testservice
