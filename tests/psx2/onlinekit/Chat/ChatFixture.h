// What the chat client's tests share: a connection without a link, fed
// server lines directly, whose sent lines are read back from its queue; a
// clock the tests move; and a recorder of every callback.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "psx2/netlibs/netmanager/netruntime/inc/RootObject.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/Chat/chat.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/Chat/chatCrypt.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/Chat/chatMain.h"

namespace chattest {

// An inline variable, so every test file that includes this header shares one clock. It stands
// still unless a test moves it, and SetUp puts it back to 1000000.
inline uint64_t g_now = 1000000;
inline uint64_t Clock() { return g_now; }

// A size of 0 becomes 1, because malloc(0) may return null and that would look like a failed
// allocation. Realloc does the same, as a size of 0 there could free the block.
inline void* Malloc(unsigned int size) { return std::malloc(size ? size : 1); }
inline void* Realloc(void* block, unsigned int size) { return std::realloc(block, size ? size : 1); }
inline void Free(void* block) { std::free(block); }

// The three belong together: a block taken through one hook is resized or freed through the
// others. They must be in place before a connection is made.
inline void InstallHooks()
{
    cMemoryManager::s_fcnOnlineKitMalloc = Malloc;
    cMemoryManager::s_fcnOnlineKitRealloc = Realloc;
    cMemoryManager::s_fcnOnlineKitFree = Free;
}

// Every callback as one text line.
struct Recorder {
    std::vector<std::string> events;
    void Add(const std::string& event) { events.push_back(event); }
    // Compares whole lines, so each field must match; Client::HasPrefix is there when the end of a
    // line is not known.
    bool Has(const std::string& event) const
    {
        for (const std::string& e : events)
            if (e == event)
                return true;
        return false;
    }
    // The cast is unchecked, so the param registered with a callback must be the address of a
    // Recorder, not of the Client or fixture that holds it.
    static Recorder& Of(void* param) { return *static_cast<Recorder*>(param); }
};

// Keeps null apart from empty text, and avoids making a std::string from a null pointer, which is
// undefined.
inline std::string S(const char* text) { return text ? text : "(null)"; }
// A null array still gives one "(null)" per entry: n of 2 gives "(null),(null)". With n of 0 the
// result is empty.
inline std::string List(int n, const char** texts)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += (i ? "," : "") + S(texts ? texts[i] : nullptr);
    return out;
}

void RawCallback(CHAT, const char* raw, void* param);
void DisconnectedCallback(CHAT, const char* reason, void* param);
void PrivateMessageCallback(CHAT, const char* user, const char* message, int type, void* param);
void InvitedCallback(CHAT, const char* channel, const char* user, void* param);
void ChannelMessageCallback(CHAT, const char* channel, const char* user, const char* message, int type, void* param);
void KickedCallback(CHAT, const char* channel, const char* user, const char* reason, void* param);
void UserJoinedCallback(CHAT, const char* channel, const char* user, int mode, void* param);
void UserPartedCallback(CHAT, const char* channel, const char* user, int why, const char* reason, const char* kicker,
                        void* param);
void UserChangedNickCallback(CHAT, const char* channel, const char* oldNick, const char* newNick, void* param);
void TopicChangedCallback(CHAT, const char* channel, const char* topic, void* param);
void ChannelModeChangedCallback(CHAT, const char* channel, CHATChannelMode* mode, void* param);
void UserModeChangedCallback(CHAT, const char* channel, const char* user, int mode, void* param);
void UserListUpdatedCallback(CHAT, const char* channel, void* param);
void BroadcastKeyChangedCallback(CHAT, const char* channel, const char* user, const char* key, const char* value,
                                 void* param);
// This and the callbacks below are not in the two callback tables; a test hands them to the
// connection or request they belong to, with a Recorder as param.
void ConnectCallback(CHAT, CHATBool success, void* param);
void NickErrorCallback(CHAT, int type, const char* nick, void* param);
void EnterCallback(CHAT, CHATBool success, CHATEnterResult result, const char* channel, void* param);
void EnumEachCallback(CHAT, CHATBool success, int index, const char* channel, const char* topic, int numUsers,
                      void* param);
void EnumAllCallback(CHAT, CHATBool success, int numChannels, const char** channels, const char** topics,
                     int* numUsers, void* param);
void EnumUsersCallback(CHAT, CHATBool success, const char* channel, int numUsers, const char** users, int* modes,
                       void* param);
void GlobalKeysCallback(CHAT, CHATBool success, const char* user, int num, const char** keys, const char** values,
                        void* param);
void ChannelKeysCallback(CHAT, CHATBool success, const char* channel, const char* user, int num, const char** keys,
                         const char** values, void* param);

chatGlobalCallbacks GlobalCallbacks(Recorder* recorder);
chatChannelCallbacks ChannelCallbacks(Recorder* recorder);
std::string ModeText(const CHATChannelMode& mode);

// A connection over a real link with every callback recorded.
struct Client {
    // The callback tables hold its address. Members are destroyed only after the destructor's
    // body, so the recorder is still there if chatDisconnect calls back.
    Recorder rec;
    chatGlobalCallbacks global{};
    chatChannelCallbacks channel{};
    // Null until a test connects; Pump and the destructor skip it until then.
    CHAT chat = nullptr;
    // The address the fill-in-user callback was given.
    unsigned int ip = 0;
    Client() : global(GlobalCallbacks(&rec)), channel(ChannelCallbacks(&rec)) {}
    ~Client()
    {
        if (chat)
            chatDisconnect(chat);
    }
    // A copy would carry tables pointing at the first client's recorder, and both destructors
    // would disconnect the same chat.
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;
    ciConnection* c() const { return static_cast<ciConnection*>(chat); }
    bool Has(const std::string& event) const { return rec.Has(event); }
    // rfind with position 0 can only match at the start. "joined #room" finds "joined #room me 0",
    // but also "joined #room2 me 0", so end the prefix with a space where that matters.
    bool HasPrefix(const std::string& prefix) const
    {
        for (const std::string& e : rec.events)
            if (e.rfind(prefix, 0) == 0)
                return true;
        return false;
    }
};

// Thinks every client until the condition holds; false after the time.
bool Pump(const std::vector<std::unique_ptr<Client>>& clients, const std::function<bool()>& until,
          int milliseconds = 5000);

}  // namespace chattest

// A connection as if its socket were up, without a socket.
class ChatLines : public ::testing::Test {
protected:
    void SetUp() override
    {
        chattest::InstallHooks();
        chattest::g_now = 1000000;
        // From here on the chat code reads the test clock, so its timeouts pass only when a test
        // changes g_now.
        chatClock = chattest::Clock;
    }
    void TearDown() override
    {
        // Null when the test never opened a connection. The disconnect comes before the real clock
        // returns, so the connection sees one clock for its whole life.
        if (chat)
            chatDisconnect(chat);
        chatClock = current_timeHook();
    }
public:
    static uint64_t (*current_timeHook())();

protected:

    // A connection that has had its welcome unless `welcomed` is false.
    void Open(bool welcomed = true, const char* nick = "me", const char* secretKey = nullptr)
    {
        global = chattest::GlobalCallbacks(&recorder);
        chat = ciNewConnection(nick, "a name", "chat.test", 6667, &global, secretKey);
        ASSERT_NE(chat, nullptr);
        // Set by hand in place of a real connect. Lines the client sends then stay in the output
        // queue, where Sent finds them.
        chat->chatSocket.connectState = ciConnected;
        chat->connectCallback = chattest::ConnectCallback;
        chat->nickErrorCallback = chattest::NickErrorCallback;
        chat->connectParam = &recorder;
        // The welcome is fed as the server's 001 line for this nick. What was queued or recorded
        // up to then is thrown away, so the test starts from nothing. Without a welcome the queue
        // is left for the test to read.
        if (welcomed) {
            Feed(std::string(":irc.test 001 ") + nick + " :Welcome\r\n");
            Sent();
            recorder.events.clear();
        }
    }
    // Bytes from the server, then one think step.
    void Feed(const std::string& bytes)
    {
        // The length comes from the string, not from a terminator, so enciphered bytes with zeros
        // arrive whole. A test may also feed part of a line and the rest in a later call.
        ciSocketReceived(&chat->chatSocket, bytes.data(), static_cast<int>(bytes.size()));
        chatThink(chat);
    }
    // The lines sent since the last call (deciphered with `peerOut` when set).
    std::vector<std::string> Sent()
    {
        ciBuffer& queue = chat->chatSocket.outputQueue;
        // Copied out before the queue is emptied, since resetting the length and the first byte
        // below destroys the content. Each line is therefore returned only once.
        std::string bytes(queue.buffer, static_cast<size_t>(queue.length));
        queue.length = 0;
        queue.buffer[0] = '\0';
        if (peerIn)
            gs_crypt(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(bytes.size()), peerIn);
        std::vector<std::string> lines;
        size_t start = 0;
        // Cuts at each line end and steps over its two bytes. "A\r\nB" gives "A" and then
        // "(unended) B", so a line sent without its ending shows up in the comparison. An empty
        // queue gives no lines.
        for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
            lines.push_back(bytes.substr(start, end - start));
        if (start < bytes.size())
            lines.push_back("(unended) " + bytes.substr(start));
        return lines;
    }
    // Joins a channel with the channel callbacks and its users.
    void Join(const char* channel, const char* names = "me other")
    {
        channelCallbacks = chattest::ChannelCallbacks(&recorder);
        // The callbacks are kept in a fixture member, so they are still valid after Join returns.
        chatEnterChannel(chat, channel, nullptr, &channelCallbacks, chattest::EnterCallback, &recorder, CHATFalse);
        // The server's answer to a join in three lines: the client's own JOIN, the list of names,
        // and the end of that list. The nick is written as "me", so this fits only a connection
        // opened with the default nick.
        Feed(std::string(":me!u@h JOIN :") + channel + "\r\n:irc.test 353 me = " + channel + " :" + names +
             "\r\n:irc.test 366 me " + channel + " :End of NAMES list\r\n");
        // Drops the lines and events of joining, among them any from EnterCallback; a test that
        // checks the entering itself must feed these lines on its own.
        Sent();
        recorder.events.clear();
    }

    ciConnection* chat = nullptr;
    chattest::Recorder recorder;
    chatGlobalCallbacks global{};
    chatChannelCallbacks channelCallbacks{};
    // Set by a test whose connection enciphers what it sends; Sent then deciphers the queue with
    // it. Null means the lines are plain text. The fixture does not free it.
    _gs_crypt_key* peerIn = nullptr;
};
