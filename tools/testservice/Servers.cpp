// The servers of the service, one line each, and the tool's other commands.
#include "tools/testservice/Service.h"

#include "tools/testservice/Accounts.h"
#include "tools/testservice/PresenceServer.h"
#include "tools/testservice/SearchServer.h"
#include "tools/testservice/StatsServer.h"

namespace testservice {

std::vector<std::unique_ptr<Server>> MakeServers()
{
    std::vector<std::unique_ptr<Server>> servers;
    servers.push_back(MakePresenceServer());
    servers.push_back(MakeSearchServer());
    servers.push_back(MakeStatsServer());
    return servers;
}

const Command kCommands[] = {
    {"account", 3, "DIR NAME PASSWORD   add an account", AccountCommand},
    {nullptr, 0, nullptr, nullptr},
};

}  // namespace testservice
