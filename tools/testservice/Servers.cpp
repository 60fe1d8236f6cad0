// The servers of the service, one line each, and the tool's other commands.
#include "tools/testservice/ChatServer.h"
#include "tools/testservice/PingerServer.h"
#include "tools/testservice/Service.h"

namespace testservice {

std::vector<std::unique_ptr<Server>> MakeServers()
{
    std::vector<std::unique_ptr<Server>> servers;
    servers.push_back(std::make_unique<ChatServer>());
    servers.push_back(std::make_unique<PingerServer>());
    return servers;
}

const Command kCommands[] = {
    {nullptr, 0, nullptr, nullptr},
};

}  // namespace testservice

namespace testservice {

const ModeInfo kModes[] = {
    {"chat-split", "chat: every byte sent apart"},
    {"chat-oversized", "chat: lines of 10,000 and 20,000 characters after the welcome"},
    {"chat-empty-challenge", "chat: CRYPT answered with an empty second challenge"},
    {"chat-unknown-numerics", "chat: unknown numerics and odd lines around the replies"},
    {"chat-unknown-cookies", "chat: key and names replies for requests never made"},
    {"chat-silent", "chat: connections taken, nothing ever answered"},
    {"chat-unfinished", "chat: requests answered without their last line (JOIN, NAMES, LIST, keys)"},
    {nullptr, nullptr},
};

}  // namespace testservice
