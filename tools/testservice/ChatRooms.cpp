// The lobby rooms of the service: channels that always exist, whose topic
// names the room and its player limit ("\topic\NAME\limit\N"), the way the
// game's lobby lists rooms. The folder's file "rooms" gives them, one a line:
// "CHANNEL TOPIC [PASSWORD]"; without the file the service keeps three. A
// server run without a folder of its own (as most of its tests run it) has
// none.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tools/testservice/ChatServerState.h"

namespace testservice {

namespace {

const char* const kDefaultRooms[] = {
    "#krex!Open12 \\topic\\Open12\\limit\\300",
    "#krex!Beginners \\topic\\Beginners\\limit\\300",
    "#krex!Open3 \\topic\\Open3\\limit\\300",
};

// The value of `key` in a backslash key/value text, empty when absent.
std::string topicValue(const std::string& topic, const std::string& key)
{
    const std::string marker = "\\" + key + "\\";
    const std::size_t at = topic.find(marker);
    if (at == std::string::npos) {
        return std::string();
    }
    const std::size_t start = at + marker.size();
    return topic.substr(start, topic.find('\\', start) - start);
}

}  // namespace

bool ChatServer::State::LoadRooms(std::string* error)
{
    std::vector<std::string> lines;
    std::error_code ec;
    if (options.dir.empty() || !std::filesystem::is_directory(options.dir, ec)) {
        return true;
    }
    std::ifstream in(options.dir + "/rooms");
    if (in) {
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
    } else {
        lines.assign(std::begin(kDefaultRooms), std::end(kDefaultRooms));
    }
    int number = 0;
    for (const std::string& line : lines) {
        ++number;
        std::istringstream fields(line);
        std::string name;
        std::string topic;
        std::string password;
        if (!(fields >> name)) {
            continue;  // blank
        }
        fields >> topic >> password;
        if (name.size() < 2 || name[0] != '#' || name.size() > kChatMaxChannelName || topic.size() > kChatMaxTopic) {
            *error = "rooms: line " + std::to_string(number) + " is not \"CHANNEL TOPIC [PASSWORD]\"";
            return false;
        }
        ChatChannel room;
        room.name = name;
        room.topic = topic;
        room.password = password;
        room.permanent = true;
        room.limit = std::atoi(topicValue(topic, "limit").c_str());
        channels[ChatFold(name)] = std::move(room);
    }
    return true;
}

}  // namespace testservice
