// The servers of the service, one line each, and the tool's other commands.
#include "tools/testservice/Accounts.h"
#include "tools/testservice/ChatServer.h"
#include "tools/testservice/ConsoleFolder.h"
#include "tools/testservice/HttpServer.h"
#include "tools/testservice/NatNegServer.h"
#include "tools/testservice/PingerServer.h"
#include "tools/testservice/PresenceServer.h"
#include "tools/testservice/SearchServer.h"
#include "tools/testservice/Service.h"
#include "tools/testservice/StatsServer.h"

namespace testservice {

// The caller owns the servers, and their order here is the order RunService starts them in. It
// stops at the first one that fails, so the servers placed after that one are then never started.
std::vector<std::unique_ptr<Server>> MakeServers()
{
    std::vector<std::unique_ptr<Server>> servers;
    servers.push_back(MakeNatNegServer());
    servers.push_back(std::make_unique<ChatServer>());
    servers.push_back(MakePresenceServer());
    servers.push_back(MakeSearchServer());
    servers.push_back(MakeStatsServer());
    servers.push_back(std::make_unique<PingerServer>());
    servers.push_back(MakeHttpServer());
    return servers;
}

// The number is the exact count of arguments after the command's name: main compares it with argc
// - 2 before it calls the function. "testservice --console USERDIR ADDRESS" has argc 4, which
// gives the 2 of the first row. Names stand without their "--", and one equal to an option such as
// "mode" would hide that option, since main looks for commands first. The null row ends main's
// loops and must stay last.
const Command kCommands[] = {
    {"console", 2, "USERDIR ADDRESS    ready USERDIR for a console at ADDRESS against the service", ConsoleCommand},
    {"account", 3, "DIR NAME PASSWORD   add an account", AccountCommand},
    {nullptr, 0, nullptr, nullptr},
};

}  // namespace testservice

namespace testservice {

// These rows only feed the usage text. ParseArguments stores whatever "--mode" is given without
// looking here, and a server acts on a mode by asking HasMode for the same spelling. A new mode
// therefore needs a row here and a check in its server. The null row ends the printing and must
// stay last.
const ModeInfo kModes[] = {
    {"chat-split", "chat: every byte sent apart"},
    {"chat-oversized", "chat: lines of 10,000 and 20,000 characters after the welcome"},
    {"chat-empty-challenge", "chat: CRYPT answered with an empty second challenge"},
    {"chat-unknown-numerics", "chat: unknown numerics and odd lines around the replies"},
    {"chat-unknown-cookies", "chat: key and names replies for requests never made"},
    {"chat-silent", "chat: connections taken, nothing ever answered"},
    {"chat-unfinished", "chat: requests answered without their last line (JOIN, NAMES, LIST, keys)"},
    {"natneg-silent", "natneg: registrations never acknowledged, nobody connected"},
    {"natneg-refuse", "natneg: every pair told its registration timed out"},
    {"presence-deleted-profile", "presence: a login that names a profile id is told the profile was deleted"},
    {"presence-wrong-proof", "presence: the service's proof of the password is wrong"},
    {"presence-forced-disconnect", "presence: every login is ended by the service at once"},
    {"stats-silent", "statistics: connections taken, no challenge ever sent"},
    {"stats-no-sesskey", "statistics: a link answered without its session key"},
    {"web-silent", "web: requests taken, never answered"},
    {"web-early-close", "web: a page's head promises more than is sent before the close"},
    {"web-oversized", "web: every page a chunked body of 1 MiB"},
    {"web-error", "web: every request answered 500"},
    {"web-chunked", "web: every page sent in chunks of 7 bytes"},
    {nullptr, nullptr},
};

}  // namespace testservice
