// The servers of the service, one line each, and the tool's other commands.
#include "tools/testservice/Service.h"

namespace testservice {

std::vector<std::unique_ptr<Server>> MakeServers()
{
    std::vector<std::unique_ptr<Server>> servers;
    return servers;
}

const Command kCommands[] = {
    {nullptr, 0, nullptr, nullptr},
};

}  // namespace testservice
