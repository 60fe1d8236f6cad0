// The chat server's picture of its clients and channels, shared by the link
// (ChatServer.cpp) and the command handlers (ChatServerCommands.cpp).
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tools/testservice/ChatServer.h"

namespace testservice {

using ChatClock = std::chrono::steady_clock;

// Bounds that keep one bad client from growing the server without end.
constexpr std::size_t kChatMaxLine = 8192;  // the client cuts its own lines at 4,095
constexpr std::size_t kChatMaxOutput = 1u << 20;
constexpr std::size_t kChatMaxNick = 63;
constexpr std::size_t kChatMaxUser = 127;
constexpr std::size_t kChatMaxChannelName = 256;
constexpr std::size_t kChatMaxTopic = 511;
constexpr std::size_t kChatMaxKeyName = 64;
constexpr std::size_t kChatMaxKeyValue = 255;
constexpr std::size_t kChatMaxKeys = 32;  // keeps a full key reply far below the client's 16 KB line
constexpr std::size_t kChatMaxClients = 256;
constexpr std::size_t kChatMaxChannelsPerUser = 20;

using ChatKeys = std::map<std::string, std::string>;

struct ChatClient {
    int fd = -1;
    std::string ip;
    std::string in;
    std::string out;
    bool secure = false;
    bool cryptDone = false;
    // 705 went out ciphered-to-be: nothing more may be sent until the client
    // has keyed its side and spoken.
    bool awaitingCipher = false;
    bool dropClearLf = false;
    bool justSecured = false;
    ChatCipher inKey;
    ChatCipher outKey;
    std::string nick;
    std::string user;
    std::string realName;
    bool gotUser = false;
    bool registered = false;
    std::set<std::string> channels;  // folded names
    ChatKeys keys;
    ChatClock::time_point lastHeard;
    bool pinged = false;
    bool closing = false;
    ChatClock::time_point closingSince;
    bool dead = false;
    std::string quitReason;
};

struct ChatMember {
    ChatClient* client = nullptr;
    int mode = 0;  // 1 voice, 2 operator
    ChatKeys keys;
};

struct ChatChannel {
    std::string name;
    std::string topic;
    std::string group;
    bool inviteOnly = false;
    bool isPrivate = false;
    bool secret = false;
    bool moderated = false;
    bool noExternal = true;
    bool opsTopic = true;
    int limit = 0;
    std::string password;
    std::vector<ChatMember> members;  // in order of joining
    std::vector<std::string> bans;
    std::set<std::string> invited;  // folded nicks
    ChatKeys keys;
    // One of the service's lobby rooms: kept when its last member leaves.
    bool permanent = false;

    ChatMember* Find(const ChatClient* client);
};

struct ChatServer::State {
    Settings settings;
    Options options;
    std::string key;
    int listenFd = -1;
    std::vector<std::unique_ptr<ChatClient>> clients;
    std::map<std::string, ChatChannel> channels;  // by folded name

    bool split = false;
    bool oversized = false;
    bool emptyChallenge = false;
    bool unknownNumerics = false;
    bool unknownCookies = false;
    bool silent = false;
    bool unfinished = false;

    // The link.
    void Send(ChatClient& c, const std::string& line, const char* ending = "\r\n");
    void Numeric(ChatClient& c, const char* number, const std::string& rest, const char* ending = "\r\n");
    void Close(ChatClient& c, const std::string& reason);
    void Drop(ChatClient& c, const std::string& reason);

    // Bytes a client sent, as they came off its socket: deciphered when the
    // link is secure, then every complete line handled.
    void Received(ChatClient& c, const char* bytes, std::size_t length);
    // Drops the clients marked dead, telling their channels.
    void Sweep();

    // The commands (ChatServerCommands.cpp).
    void HandleLine(ChatClient& c, const std::string& line);
    void Noise(ChatClient& c);

    // The service's lobby rooms (ChatRooms.cpp): the folder's "rooms", else
    // the default three. False with a message for a malformed line.
    bool LoadRooms(std::string* error);

    ChatClient* FindNick(const std::string& nick);
    ChatChannel* FindChannel(const std::string& name);
    void RemoveMember(ChatChannel& channel, ChatClient& c);
};

std::string ChatFold(const std::string& text);
std::string ChatPrefix(const ChatClient& c);

}  // namespace testservice
