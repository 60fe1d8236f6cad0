// The servers of the service, one line each, and the tool's other commands.
#include "tools/testservice/Service.h"

#include "tools/testservice/ConsoleFolder.h"
#include "tools/testservice/NatNegServer.h"

namespace testservice {

std::vector<std::unique_ptr<Server>> MakeServers()
{
    std::vector<std::unique_ptr<Server>> servers;
    servers.push_back(MakeNatNegServer());
    return servers;
}

const Command kCommands[] = {
    {"console", 2, "USERDIR ADDRESS    ready USERDIR for a console at ADDRESS against the service", ConsoleCommand},
    {nullptr, 0, nullptr, nullptr},
};

}  // namespace testservice
