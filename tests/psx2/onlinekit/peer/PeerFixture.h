// What the peer layer's tests share: a recorder of every peer callback as
// one text line, and the callback table that fills it.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/peer/peer.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/peer/peerMain.h"
#include "tests/psx2/onlinekit/Chat/ChatFixture.h"

namespace peertest {

// The online kit's allocation hooks, as the chat client's tests set them.
using chattest::InstallHooks;

// As an inline variable this is one value for every source file that includes the header. Clock()
// returns it as it stands, so time moves only when something writes to g_now, and a changed value
// carries over into later tests in the same program unless it is set back.
inline uint64_t g_now = 10000000;
inline uint64_t Clock() { return g_now; }

// Building a std::string from a null pointer is undefined, so null becomes the text "(null)". An
// empty string stays empty, which keeps the two cases apart in the recorded lines.
inline std::string S(const char* text) { return text ? text : "(null)"; }

// Keeps events in the order they were delivered. The callbacks reach it through a raw pointer, so
// it must outlive any peer that can still call them.
struct Recorder {
    std::vector<std::string> events;
    // Run inside the next callback delivered (then cleared).
    std::function<void(PEER)> inside;
    void Add(PEER peer, const std::string& event)
    {
        // Recorded before the hook runs, so events raised from inside the hook land after the one
        // that triggered it.
        events.push_back(event);
        if (inside) {
            // The hook is moved out and cleared before it is called. A callback nested inside it
            // therefore does not run it again, and the hook may set a new one for the next event.
            auto run = std::move(inside);
            inside = nullptr;
            run(peer);
        }
    }
    bool Has(const std::string& event) const
    {
        for (const std::string& e : events)
            if (e == event)
                return true;
        return false;
    }
    int Count(const std::string& event) const
    {
        int n = 0;
        for (const std::string& e : events)
            n += e == event;
        return n;
    }
    bool HasPrefix(const std::string& prefix) const
    {
        // Searching backwards from position 0 can only match at the start. "join 1" matches "join
        // 1 0 2", but would also match "join 10".
        for (const std::string& e : events)
            if (e.rfind(prefix, 0) == 0)
                return true;
        return false;
    }
    // The cast is unchecked: param must be the Recorder pointer given to Callbacks() or passed
    // along with a completion callback.
    static Recorder& Of(void* param) { return *static_cast<Recorder*>(param); }
};

inline std::string N(int n) { return std::to_string(n); }

inline void Disconnected(PEER p, const char* reason, void* param) { Recorder::Of(param).Add(p, "disconnected " + S(reason)); }
inline void RoomMessage(PEER p, RoomType r, const char* nick, const char* message, MessageType type, void* param)
{
    // The message goes last because it may contain spaces; the fields before it keep their places.
    Recorder::Of(param).Add(p, "roomMessage " + N(r) + " " + S(nick) + " " + N(type) + " " + S(message));
}
inline void RoomUTM(PEER p, RoomType r, const char* nick, const char* command, const char* parameters,
                    PEERBool authenticated, void* param)
{
    // Only the length of the parameters is recorded, not their text: "xyz" ends the line with 3.
    // Null counts as 6, the length of "(null)".
    Recorder::Of(param).Add(p, "roomUTM " + N(r) + " " + S(nick) + " " + S(command) + " " + N(authenticated) + " " +
                                   N(static_cast<int>(std::string(S(parameters)).size())));
}
inline void RoomNameChanged(PEER p, RoomType r, void* param) { Recorder::Of(param).Add(p, "roomNameChanged " + N(r)); }
inline void PlayerMessage(PEER p, const char* nick, const char* message, MessageType type, void* param)
{
    Recorder::Of(param).Add(p, "playerMessage " + S(nick) + " " + N(type) + " " + S(message));
}
inline void PlayerUTM(PEER p, const char* nick, const char* command, const char* parameters, PEERBool authenticated,
                      void* param)
{
    Recorder::Of(param).Add(p, "playerUTM " + S(nick) + " " + S(command) + " " + N(authenticated) + " " +
                                   N(static_cast<int>(std::string(S(parameters)).size())));
}
inline void PlayerJoined(PEER p, RoomType r, const char* nick, void* param)
{
    Recorder::Of(param).Add(p, "playerJoined " + N(r) + " " + S(nick));
}
inline void PlayerLeft(PEER p, RoomType r, const char* nick, const char* reason, void* param)
{
    Recorder::Of(param).Add(p, "playerLeft " + N(r) + " " + S(nick) + " " + S(reason));
}
inline void Kicked(PEER p, RoomType r, const char* nick, const char* reason, void* param)
{
    Recorder::Of(param).Add(p, "kicked " + N(r) + " " + S(nick) + " " + S(reason));
}
inline void PlayerChangedNick(PEER p, RoomType r, const char* oldNick, const char* newNick, void* param)
{
    Recorder::Of(param).Add(p, "playerChangedNick " + N(r) + " " + S(oldNick) + " " + S(newNick));
}
inline void PlayerInfo(PEER p, RoomType r, const char* nick, unsigned int IP, int profileID, void* param)
{
    // The address is unsigned, so it skips N(), whose int parameter would turn values above
    // 2147483647 negative.
    Recorder::Of(param).Add(p, "playerInfo " + N(r) + " " + S(nick) + " " + std::to_string(IP) + " " + N(profileID));
}
inline void PlayerFlagsChanged(PEER p, RoomType r, const char* nick, int oldFlags, int newFlags, void* param)
{
    Recorder::Of(param).Add(p, "playerFlagsChanged " + N(r) + " " + S(nick) + " " + N(oldFlags) + " " + N(newFlags));
}
// The ping time is left out of the line, so a test can match "ping bob" exactly whatever time was
// measured.
inline void Ping(PEER p, const char* nick, int, void* param) { Recorder::Of(param).Add(p, "ping " + S(nick)); }
inline void CrossPing(PEER p, const char* a, const char* b, int ping, void* param)
{
    Recorder::Of(param).Add(p, "crossPing " + S(a) + " " + S(b) + " " + N(ping));
}
inline void GlobalKeyChanged(PEER p, const char* nick, const char* key, const char* value, void* param)
{
    Recorder::Of(param).Add(p, "globalKeyChanged " + S(nick) + " " + S(key) + " " + S(value));
}
inline void RoomKeyChanged(PEER p, RoomType r, const char* nick, const char* key, const char* value, void* param)
{
    Recorder::Of(param).Add(p, "roomKeyChanged " + N(r) + " " + S(nick) + " " + S(key) + " " + S(value));
}

inline PEERCallbacks Callbacks(Recorder* recorder)
{
    // Zero-initialised, so a callback not assigned below would be null rather than garbage.
    PEERCallbacks c{};
    c.disconnected = Disconnected;
    c.roomMessage = RoomMessage;
    c.roomUTM = RoomUTM;
    c.roomNameChanged = RoomNameChanged;
    c.playerMessage = PlayerMessage;
    c.playerUTM = PlayerUTM;
    c.playerJoined = PlayerJoined;
    c.playerLeft = PlayerLeft;
    c.kicked = Kicked;
    c.playerChangedNick = PlayerChangedNick;
    c.playerInfo = PlayerInfo;
    c.playerFlagsChanged = PlayerFlagsChanged;
    c.ping = Ping;
    c.crossPing = CrossPing;
    c.globalKeyChanged = GlobalKeyChanged;
    c.roomKeyChanged = RoomKeyChanged;
    c.param = recorder;
    return c;
}

// This and the two functions after it are not in the table above; each needs the Recorder passed
// as its own param.
inline void ConnectDone(PEER p, PEERBool success, void* param)
{
    Recorder::Of(param).Add(p, "connect " + N(success));
}
inline void JoinDone(PEER p, PEERBool success, PEERJoinResult result, RoomType r, void* param)
{
    Recorder::Of(param).Add(p, "join " + N(success) + " " + N(result) + " " + N(r));
}
inline void RoomKeys(PEER p, PEERBool success, RoomType r, const char* nick, int num, char** keys, char** values,
                     void* param)
{
    std::string text = "roomKeys " + N(success) + " " + N(r) + " " + S(nick) + " " + N(num);
    // A null key array skips the loop, yet num still shows in the line. With keys a and b and
    // values 1 and null, the line ends "2 a=1 b=(null)"; with no value array at all, each key gets
    // "(no values)" instead.
    for (int i = 0; keys && i < num; ++i)
        text += " " + S(keys[i]) + "=" + (values ? S(values[i]) : std::string("(no values)"));
    Recorder::Of(param).Add(p, text);
}

}  // namespace peertest
