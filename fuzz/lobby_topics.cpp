// Channel listings as a chat server may send them, one channel a line
// ("CHANNEL USERS TOPIC"): the lobby's room list never grows past its
// memory, every name and channel ends inside its field, and what it hands
// out are named rooms only.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/OnlineKitFuzzSupport.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Lobby.h"
#include "psx2/netlibs/netmanager/netruntime/src/lobby/LobbyPrivate.h"

namespace {

// Far below the 64 channels one input can carry, so a long listing has to meet the list's limit.
constexpr unsigned int kRooms = 4;

// The search is bounded by the field's size, so a text without its 0 is reported rather than read
// past.
bool ends(const char* field, size_t size) { return std::memchr(field, '\0', size) != nullptr; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    onlinekitfuzz::InstallHooks();
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> channels, topics;
    std::vector<int> users;
    // The test is <= so that empty text still gives one channel with an empty name, as does a line
    // break at the very end.
    for (size_t start = 0; start <= text.size() && channels.size() < 64;) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        const size_t a = line.find(' ');
        // "room 3 Hello all" gives a = 4 and b = 6, hence channel "room", 3 users and the topic
        // "Hello all". Without a second space, as in "room 3", b is npos: the count becomes 0 and
        // the topic empty.
        const size_t b = a == std::string::npos ? a : line.find(' ', a + 1);
        channels.push_back(line.substr(0, a));
        users.push_back(b == std::string::npos ? 0 : std::atoi(line.substr(a + 1, b - a - 1).c_str()));
        topics.push_back(b == std::string::npos ? "" : line.substr(b + 1));
        start = end + 1;
    }
    // The pointers are taken only once both string vectors are complete, since a later push_back
    // could move the strings and leave them dangling.
    std::vector<const char*> channelTexts, topicTexts;
    for (size_t i = 0; i < channels.size(); ++i) {
        channelTexts.push_back(channels[i].c_str());
        topicTexts.push_back(topics[i].c_str());
    }

    // Static, so the array outlives each run and the lobby never holds a pointer into a dead stack
    // frame.
    static cLobbyRoomDescription rooms[kRooms];
    cLobby::SetRoomListMemory(kRooms, rooms);
    cLobby::SetPlayerListMemory(300, nullptr);
    int marker = 0;
    lobby::ChatChannelEnumAllCallback(nullptr, CHATTrue, static_cast<int>(channels.size()), channelTexts.data(),
                                      topicTexts.data(), users.data(), &marker);
    if (!cLobby::GetRoomEnumerateResultsStatus())
        onlinekitfuzz::Broken("lobby_topics", "the listing left the lobby busy");
    if (cLobby::m_uiNumRooms > kRooms)
        onlinekitfuzz::Broken("lobby_topics", "more rooms than the list holds");
    // Goes over all four slots, not just the first m_uiNumRooms, so unfilled ones must hold
    // terminated texts too.
    for (const cLobbyRoomDescription& room : rooms) {
        if (!ends(room.m_szNameString, sizeof room.m_szNameString) ||
            !ends(room.m_szChannelNameString, sizeof room.m_szChannelNameString))
            onlinekitfuzz::Broken("lobby_topics", "a text runs past its field");
    }
    // Smaller than kRooms, so the lobby can hold more rooms than are asked for here.
    cLobbyRoomDescription out[2];
    unsigned int returned = 0;
    if (cLobby::RoomsGetLatest(2, out, &returned) == 1) {
        // Must come before the loop, which indexes out by this count.
        if (returned > 2)
            onlinekitfuzz::Broken("lobby_topics", "more rooms handed out than asked for");
        for (unsigned int i = 0; i < returned; ++i)
            if (!out[i].m_szNameString[0] || cLobby::GetRoom(out[i].m_szNameString) == nullptr)
                onlinekitfuzz::Broken("lobby_topics", "a room handed out that the list does not name");
    }
    // Whatever the text, a value the lookup gives back fits its buffer.
    const char* value = lobby::KeyValue(text.c_str(), "topic");
    if (value && std::strlen(value) > lobby::kMaxValueLength)
        onlinekitfuzz::Broken("lobby_topics", "a value longer than the lookup keeps");
    cLobby::SetRoomListMemory(0, nullptr);
    return 0;
}
