/*
 * Turns the chat client's callbacks into text lines and runs the clients' think steps until a
 * condition holds. Each callback gets a Recorder through its param, joins its arguments into a
 * line that starts with a fixed word, and appends it, so tests compare plain strings in the order
 * of the calls. GlobalCallbacks and ChannelCallbacks put these functions and the recorder's
 * address into the client's callback tables, while callbacks for a single request, such as
 * entering a channel, go with that request. The tables hold only the address, so the recorder must
 * outlive the connection.
 */
#include "ChatFixture.h"

#include <chrono>
#include <thread>

#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/nonport/nonport.h"

// Returns the address of current_time without calling it. ChatLines::TearDown stores it in
// chatClock to end the use of the test clock.
uint64_t (*ChatLines::current_timeHook())() { return current_time; }

namespace chattest {

namespace {
std::string I(int value) { return std::to_string(value); }
}  // namespace

void RawCallback(CHAT, const char* raw, void* param) { Recorder::Of(param).Add("raw " + S(raw)); }
void DisconnectedCallback(CHAT, const char* reason, void* param) { Recorder::Of(param).Add("disconnected " + S(reason)); }
void PrivateMessageCallback(CHAT, const char* user, const char* message, int type, void* param)
{
    // The type stands before the message, so the free text, which may contain spaces, comes last
    // and the fields before it stay easy to match.
    Recorder::Of(param).Add("private " + S(user) + " " + I(type) + " " + S(message));
}
void InvitedCallback(CHAT, const char* channel, const char* user, void* param)
{
    Recorder::Of(param).Add("invited " + S(channel) + " " + S(user));
}
void ChannelMessageCallback(CHAT, const char* channel, const char* user, const char* message, int type, void* param)
{
    Recorder::Of(param).Add("message " + S(channel) + " " + S(user) + " " + I(type) + " " + S(message));
}
void KickedCallback(CHAT, const char* channel, const char* user, const char* reason, void* param)
{
    Recorder::Of(param).Add("kicked " + S(channel) + " " + S(user) + " " + S(reason));
}
void UserJoinedCallback(CHAT, const char* channel, const char* user, int mode, void* param)
{
    Recorder::Of(param).Add("joined " + S(channel) + " " + S(user) + " " + I(mode));
}
void UserPartedCallback(CHAT, const char* channel, const char* user, int why, const char* reason, const char* kicker,
                        void* param)
{
    // Reason and kicker go through S, so a null one shows as "(null)" and an empty one as nothing
    // between the spaces.
    Recorder::Of(param).Add("parted " + S(channel) + " " + S(user) + " " + I(why) + " " + S(reason) + " " + S(kicker));
}
void UserChangedNickCallback(CHAT, const char* channel, const char* oldNick, const char* newNick, void* param)
{
    Recorder::Of(param).Add("nick " + S(channel) + " " + S(oldNick) + " " + S(newNick));
}
void TopicChangedCallback(CHAT, const char* channel, const char* topic, void* param)
{
    Recorder::Of(param).Add("topic " + S(channel) + " " + S(topic));
}
void ChannelModeChangedCallback(CHAT, const char* channel, CHATChannelMode* mode, void* param)
{
    // The mode is read and turned into text during the call, so nothing depends on the pointer
    // afterwards. It must not be null.
    Recorder::Of(param).Add("mode " + S(channel) + " " + ModeText(*mode));
}
void UserModeChangedCallback(CHAT, const char* channel, const char* user, int mode, void* param)
{
    Recorder::Of(param).Add("usermode " + S(channel) + " " + S(user) + " " + I(mode));
}
void UserListUpdatedCallback(CHAT, const char* channel, void* param) { Recorder::Of(param).Add("users " + S(channel)); }
void BroadcastKeyChangedCallback(CHAT, const char* channel, const char* user, const char* key, const char* value,
                                 void* param)
{
    Recorder::Of(param).Add("bcast " + S(channel) + " " + S(user) + " " + S(key) + "=" + S(value));
}
void ConnectCallback(CHAT, CHATBool success, void* param) { Recorder::Of(param).Add("connect " + I(success)); }
void NickErrorCallback(CHAT, int type, const char* nick, void* param)
{
    Recorder::Of(param).Add("nickerror " + I(type) + " " + S(nick));
}
void EnterCallback(CHAT, CHATBool success, CHATEnterResult result, const char* channel, void* param)
{
    Recorder::Of(param).Add("enter " + I(success) + " " + I(result) + " " + S(channel));
}
void EnumEachCallback(CHAT, CHATBool success, int index, const char* channel, const char* topic, int numUsers,
                      void* param)
{
    Recorder::Of(param).Add("each " + I(success) + " " + I(index) + " " + S(channel) + " " + S(topic) + " " +
                            I(numUsers));
}
void EnumAllCallback(CHAT, CHATBool success, int numChannels, const char** channels, const char** topics,
                     int* numUsers, void* param)
{
    // One count per channel, joined by commas: 3 and 5 users give "3,5". Without a count array
    // each entry is -1, which no real count can be.
    std::string counts;
    for (int i = 0; i < numChannels; ++i)
        counts += (i ? "," : "") + I(numUsers ? numUsers[i] : -1);
    Recorder::Of(param).Add("all " + I(success) + " " + I(numChannels) + " " + List(numChannels, channels) + " " +
                            List(numChannels, topics) + " " + counts);
}
void EnumUsersCallback(CHAT, CHATBool success, const char* channel, int numUsers, const char** users, int* modes,
                       void* param)
{
    // Both arrays are read without a null check, so each must hold numUsers entries. A channel
    // with two users gives, for example, "names 1 #room 2 me/0 other/2".
    std::string text = "names " + I(success) + " " + S(channel) + " " + I(numUsers);
    for (int i = 0; i < numUsers; ++i)
        text += " " + S(users[i]) + "/" + I(modes[i]);
    Recorder::Of(param).Add(text);
}
void GlobalKeysCallback(CHAT, CHATBool success, const char* user, int num, const char** keys, const char** values,
                        void* param)
{
    // "(novalues)" means that the whole array was null; a single missing value in an existing
    // array shows as "(null)". With num 0 the lists are empty and only the spaces remain.
    Recorder::Of(param).Add("globalkeys " + I(success) + " " + S(user) + " " + I(num) + " " + List(num, keys) + " " +
                            (values ? List(num, values) : "(novalues)"));
}
void ChannelKeysCallback(CHAT, CHATBool success, const char* channel, const char* user, int num, const char** keys,
                         const char** values, void* param)
{
    Recorder::Of(param).Add("channelkeys " + I(success) + " " + S(channel) + " " + S(user) + " " + I(num) + " " +
                            List(num, keys) + " " + (values ? List(num, values) : "(novalues)"));
}

chatGlobalCallbacks GlobalCallbacks(Recorder* recorder)
{
    // Filled by position, so the order must match the struct. The first slot stays null:
    // RawCallback is not installed here, and a test that wants raw lines has to set it.
    return chatGlobalCallbacks{nullptr, DisconnectedCallback, PrivateMessageCallback, InvitedCallback, recorder};
}

chatChannelCallbacks ChannelCallbacks(Recorder* recorder)
{
    // Also by position; the null holds the place of a slot that is not recorded. The recorder
    // comes last and is what each callback receives as param.
    return chatChannelCallbacks{ChannelMessageCallback,     KickedCallback,          UserJoinedCallback,
                                UserPartedCallback,         UserChangedNickCallback, TopicChangedCallback,
                                ChannelModeChangedCallback, UserModeChangedCallback, UserListUpdatedCallback,
                                nullptr,                    BroadcastKeyChangedCallback, recorder};
}

// Letters come in a fixed order, whatever order the modes were set in. Invite-only, moderated and
// a limit of 8 give "iml8"; a limit of 0 adds nothing, and with no mode at all the text is "-" so
// that the event line never ends empty.
std::string ModeText(const CHATChannelMode& mode)
{
    std::string text;
    text += mode.InviteOnly ? "i" : "";
    text += mode.Private ? "p" : "";
    text += mode.Secret ? "s" : "";
    text += mode.Moderated ? "m" : "";
    text += mode.NoExternalMessages ? "n" : "";
    text += mode.OnlyOpsChangeTopic ? "t" : "";
    if (mode.Limit)
        text += "l" + I(mode.Limit);
    return text.empty() ? "-" : text;
}

bool Pump(const std::vector<std::unique_ptr<Client>>& clients, const std::function<bool()>& until, int milliseconds)
{
    // Measured with the steady clock and not with g_now, so the wait ends even when a test leaves
    // its own clock standing.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < end) {
        // All clients think before the condition is asked, since one client's lines may be what
        // another is waiting for. Clients without a connection are skipped.
        for (const auto& client : clients)
            if (client->chat)
                chatThink(client->chat);
        if (until())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Asked once more after the time is up, for a change that came with the last step. With 0
    // milliseconds no client thinks and this is the only check.
    return until();
}

}  // namespace chattest
