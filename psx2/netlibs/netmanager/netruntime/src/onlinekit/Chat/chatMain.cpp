/*
 * Drives a chat connection from login to teardown and turns the public calls into protocol lines.
 * A request that expects an answer sends its line and registers a filter under an ID; the answer
 * is handled when a think step reads the socket, runs the message handlers and then the queued
 * callbacks. Callers repeat chatThink to make that happen, while blocking calls pump the same
 * steps themselves until nothing is pending for their ID. A disconnect asked for while
 * callbackDepth is above zero is only noted in disconnectRequested, and the connection is freed
 * later, when no callback is using it.
 */
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/Chat/chatMain.h"

#include <cstdio>
#include <cstring>

#include "psx2/netlibs/netmanager/netruntime/inc/RootObject.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/Chat/chatCallbacks.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/Chat/chatChannel.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/Chat/chatHandlers.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/nonport/nonport.h"

namespace {

// Buffer size of a key line with its terminator, so the text itself holds at most 511 characters.
constexpr int kKeyLine = 512;
constexpr unsigned int kBlockingSleep = 10;
// Digits are listed because they may follow the first character; nickValid refuses them at the
// start.
const char kNickCharacters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789[]\\`_^{|}-";

// Shared by every connection: the key requests' cookies.
int g_cookie = 0;

ciConnection* connectionOf(CHAT chat) { return static_cast<ciConnection*>(chat); }
// Requests need a finished login. chatThink, chatDisconnect and chatRetryWithNick test the handle
// themselves because they must also work before that.
bool live(ciConnection* chat) { return chat && chat->connected; }
const char* orEmpty(const char* text) { return text ? text : ""; }

bool nickValid(const char* nick)
{
    if (!nick || !*nick || (*nick >= '0' && *nick <= '9'))
        return false;
    for (const char* p = nick; *p; ++p)
        if (!std::strchr(kNickCharacters, *p))
            return false;
    return true;
}

// Three digits and the terminator fill the four bytes exactly. The counter runs from 000 to 999
// and starts over, so a cookie text comes back after 1000 key requests.
void nextCookie(char out[4])
{
    std::snprintf(out, 4, "%03d", g_cookie);
    g_cookie = g_cookie >= 999 ? 0 : g_cookie + 1;
}

// A name or value inside a backslash-separated key line: its own
// backslashes would split it, so they become "/".
void appendKeyText(char* line, size_t& length, const char* text)
{
    // Stops while one byte is still free for the terminator. Text that does not fit is cut
    // silently, so callers check the length first.
    for (const char* p = text; *p && length + 1 < kKeyLine; ++p)
        line[length++] = *p == '\\' ? '/' : *p;
    // Written even for an empty text, because the caller has just put a backslash over the
    // previous terminator.
    line[length] = '\0';
}

// The socket part of the think step.
void thinkSocket(ciConnection* chat)
{
    // Lines are handled before the state is tested again, so what arrived ahead of a lost
    // connection still reaches its handlers.
    if (chat->chatSocket.connectState == ciConnected) {
        ciSocketThink(&chat->chatSocket);
        ciHandleLines(chat);
    }
    // The disconnected flag makes this happen once, and disconnectNow reads it so as not to report
    // the same loss again.
    if (chat->chatSocket.connectState == ciDisconnected && !chat->disconnected) {
        chat->connected = CHATFalse;
        chat->connecting = CHATFalse;
        chat->disconnected = CHATTrue;
        if (chat->globalCallbacks.disconnected) {
            ciCallbackDisconnectedParams params{const_cast<char*>("Disconnected")};
            ciAddCallback(chat, CALLBACK_DISCONNECTED, chat->globalCallbacks.disconnected, params,
                          chat->globalCallbacks.param, 0, nullptr);
        }
    }
}

void disconnectNow(ciConnection* chat);

// A disconnection a callback asked for happens once no callback runs.
bool finishDeferred(ciConnection* chat)
{
    // After true the connection is freed and the caller must not touch it again.
    if (chat->disconnectRequested && chat->callbackDepth == 0) {
        disconnectNow(chat);
        return true;
    }
    return false;
}

// Blocking calls: pump until the request and its callbacks are done.
void blockOn(ciConnection* chat, int ID)
{
    // ID 0 means that no request was registered, so there is nothing to wait for.
    if (!ID)
        return;
    // A finished request may still have callbacks waiting under its ID, hence both tests. An
    // unanswered request leaves the loop through the filter time-out.
    while (!chat->disconnectRequested &&
           (ciCheckFiltersForID(chat, ID) || ciCheckCallbacksForID(chat, ID))) {
        thinkSocket(chat);
        ciFilterThink(chat);
        ciCallCallbacks(chat, ID);
        msleep(kBlockingSleep);
    }
    // May free the connection, so a blocking call has to make blockOn its last step. Inside an
    // outer callback the depth is not zero and the teardown is left to the outer caller.
    finishDeferred(chat);
}

// Ends the connection at once, without looking at callbackDepth; callers make sure that no
// callback is running. The pointer is invalid afterwards.
void disconnectNow(ciConnection* chat)
{
    ciCleanupFilters(chat);
    if (!chat->disconnected && chat->globalCallbacks.disconnected) {
        // With the depth raised, a chatDisconnect from inside this callback only sets the flag.
        // Otherwise it would enter this function again and free the connection twice.
        ++chat->callbackDepth;
        chat->globalCallbacks.disconnected(chat, "", chat->globalCallbacks.param);
        --chat->callbackDepth;
    }
    // thinkSocket clears connected when the socket is lost, so QUIT goes out only on a session
    // that still stands. The think step has to come before ciFreeConnection closes the socket.
    if (chat->connected) {
        ciSocketSend(&chat->chatSocket, "QUIT :Later!");
        ciSocketThink(&chat->chatSocket);
    }
    ciFreeConnection(chat);
    // Balances the SocketStartUp of chatConnectSecure.
    SocketShutDown();
}

// Expects arguments that messageSendable has accepted. An action is an ordinary PRIVMSG whose text
// is wrapped in \001 marks, so "waves" to #room becomes "PRIVMSG #room :\001ACTION waves\001".
void sendMessage(ciConnection* chat, const char* target, const char* message, int type)
{
    ciSocket* sock = &chat->chatSocket;
    switch (type) {
    case CHAT_MESSAGE: ciSocketSendf(sock, "PRIVMSG %s :%s", target, message); break;
    case CHAT_ACTION: ciSocketSendf(sock, "PRIVMSG %s :\001ACTION %s\001", target, message); break;
    case CHAT_NOTICE: ciSocketSendf(sock, "NOTICE %s :%s", target, message); break;
    case CHAT_UTM: ciSocketSendf(sock, "UTM %s :%s", target, message); break;
    case CHAT_ATM: ciSocketSendf(sock, "ATM %s :%s", target, message); break;
    default: break;
    }
}

bool messageSendable(ciConnection* chat, const char* target, const char* message, int type)
{
    // The type test relies on CHAT_MESSAGE and CHAT_ATM being the lowest and highest of the
    // message types.
    return live(chat) && message && *message && type >= CHAT_MESSAGE && type <= CHAT_ATM && target && *target &&
           ciLineSafe(target) && ciLineSafe(message);
}

// The key names after the cookie: each non-empty one as "\name". False
// when a name would make the line reach 512 bytes (GETKEY sends nothing
// then); `skipLong` skips such a name instead.
bool appendKeyNames(char* line, size_t& length, int num, const char** keys, bool skipLong, bool& allBroadcast)
{
    // A null key array counts as no names and succeeds, leaving the line with its header alone.
    for (int i = 0; keys && i < num; ++i) {
        const char* key = keys[i];
        if (!key || !*key)
            continue;
        // Only noted here: the caller adds one "\b_*" at the end of the line, however often the
        // name was listed.
        if (skipLong && std::strcmp(key, "b_*") == 0) {
            allBroadcast = true;
            continue;
        }
        // The 1 is for the backslash. At length 500 a name of 10 characters ends at 511 and fits
        // with its terminator; one of 11 reaches 512 and does not.
        if (length + std::strlen(key) + 1 >= kKeyLine) {
            if (skipLong)
                continue;
            return false;
        }
        line[length++] = '\\';
        appendKeyText(line, length, key);
    }
    return true;
}

// Null entries pass, since the line builders skip them or send them as empty text. It checks
// values as well as names.
bool keysSafe(int num, const char** keys)
{
    for (int i = 0; keys && i < num; ++i)
        if (keys[i] && !ciLineSafe(keys[i]))
            return false;
    return true;
}

}  // namespace

bool ciLineSafe(const char* text)
{
    // A line break inside a parameter would end the command early and make the rest a command of
    // its own. Null passes, so optional texts need no test of their own.
    return !text || (!std::strchr(text, '\r') && !std::strchr(text, '\n'));
}

ciConnection* ciNewConnection(const char* nick, const char* name, const char* server, int port,
                              const chatGlobalCallbacks* callbacks, const char* secretKey)
{
    auto* chat = static_cast<ciConnection*>(NetRuntimeOnlineKitMalloc(sizeof(ciConnection)));
    if (!chat)
        return nullptr;
    // Later code counts on the zeros: no flag set, callbackDepth 0, and an empty user, for which
    // ciSendNickAndUser puts in the nick.
    std::memset(chat, 0, sizeof *chat);
    std::snprintf(chat->nick, sizeof chat->nick, "%s", orEmpty(nick));
    std::snprintf(chat->name, sizeof chat->name, "%s", orEmpty(name));
    std::snprintf(chat->server, sizeof chat->server, "%s", orEmpty(server));
    chat->port = port;
    if (callbacks)
        chat->globalCallbacks = *callbacks;
    // IDs start at 1 because 0 stands for "no request".
    chat->nextID = 1;
    chat->connecting = CHATTrue;
    if (secretKey)
        std::snprintf(chat->secretKey, sizeof chat->secretKey, "%s", secretKey);
    // Each failure below undoes the steps that succeeded before it, in reverse order.
    if (!ciInitChannels(chat)) {
        NetRuntimeOnlineKitFree(chat);
        return nullptr;
    }
    if (!ciInitCallbacks(chat)) {
        ciCleanupChannels(chat);
        NetRuntimeOnlineKitFree(chat);
        return nullptr;
    }
    if (!ciSocketInit(&chat->chatSocket)) {
        ciCleanupCallbacks(chat);
        ciCleanupChannels(chat);
        NetRuntimeOnlineKitFree(chat);
        return nullptr;
    }
    return chat;
}

// Releases memory and socket only. Pending requests and the disconnected callback are the business
// of disconnectNow, which deals with them first.
void ciFreeConnection(ciConnection* chat)
{
    ciCleanupChannels(chat);
    ciCleanupCallbacks(chat);
    ciSocketDisconnect(&chat->chatSocket);
    // The key is wiped before the memory goes back.
    std::memset(chat->secretKey, 0, sizeof chat->secretKey);
    std::memset(&chat->chatSocket.inKey, 0, sizeof chat->chatSocket.inKey);
    std::memset(&chat->chatSocket.outKey, 0, sizeof chat->chatSocket.outKey);
    NetRuntimeOnlineKitFree(chat);
}

void ciHandleLines(ciConnection* chat)
{
    ciServerMessage* message;
    // Once a handler's callback has asked for a disconnect, the remaining lines are left unread.
    while (!chat->disconnectRequested && (message = ciSocketRecv(&chat->chatSocket)) != nullptr) {
        // Queued before the handler runs, so the raw line stands ahead of the callbacks the
        // handler queues for it.
        if (chat->globalCallbacks.raw) {
            ciCallbackRawParams params{message->message};
            ciAddCallback(chat, CALLBACK_RAW, chat->globalCallbacks.raw, params, chat->globalCallbacks.param, 0,
                          nullptr);
        }
        ciHandleMessage(chat, message);
    }
}

void ciSendNickAndUser(ciConnection* chat)
{
    // Only the line sent carries the substitute; chat->nick keeps the invalid text.
    const char* nick = nickValid(chat->nick) ? chat->nick : "1";
    ciSocketSendf(&chat->chatSocket, "NICK %s", nick);
    // A server answers USER without a user name with an error and never
    // registers: without one the nick stands in.
    const char* user = chat->user[0] ? chat->user : nick;
    ciSocketSendf(&chat->chatSocket, "USER %s %s %s :%s", user, "127.0.0.1", chat->server, chat->name);
}

void ciConnectDone(ciConnection* chat, CHATBool success)
{
    // Cleared even without a callback, because the blocking loop in chatConnectSecure waits on
    // this flag.
    chat->connecting = CHATFalse;
    if (!chat->connectCallback)
        return;
    // Lets the callback call chatDisconnect without freeing the connection under the code that is
    // still running here.
    ++chat->callbackDepth;
    chat->connectCallback(chat, success, chat->connectParam);
    --chat->callbackDepth;
}

CHAT chatConnectSecure(const char* serverAddress, int port, const char* nick, const char* name, const char* gameName,
                       const char* secretKey, chatGlobalCallbacks* callbacks, chatNickErrorCallback nickErrorCallback,
                       chatFillInUserCallback fillInUserCallback, chatConnectCallback connectCallback, void* param,
                       CHATBool blocking)
{
    // What cannot be kept whole, or would end the line it goes in, is
    // refused rather than cut.
    const char* texts[] = {serverAddress, nick, name, gameName, secretKey};
    for (const char* text : texts)
        if (text && (!ciLineSafe(text) || std::strlen(text) > CHAT_MAX_FIELD))
            return nullptr;
    if (!serverAddress || (nick && std::strlen(nick) > CHAT_MAX_NICK))
        return nullptr;
    SocketStartUp();
    // Both texts are needed. With either one missing the login is plain and the key is not stored.
    const bool secure = gameName && *gameName && secretKey && *secretKey;
    ciConnection* chat = ciNewConnection(nick, name, serverAddress, port, callbacks, secure ? secretKey : nullptr);
    if (!chat) {
        SocketShutDown();
        return nullptr;
    }
    if (!ciSocketConnect(&chat->chatSocket, serverAddress, port)) {
        // No disconnected or connect callback runs for a socket that could not be opened; the null
        // result is the only report.
        ciFreeConnection(chat);
        SocketShutDown();
        return nullptr;
    }
    chat->nickErrorCallback = nickErrorCallback;
    chat->fillInUserCallback = fillInUserCallback;
    chat->connectCallback = connectCallback;
    chat->connectParam = param;
    // The first line sent picks the login path. NICK and USER go out here only when there is
    // neither encryption to agree on nor user data to fill in.
    if (secure)
        ciSocketSendf(&chat->chatSocket, "CRYPT des 1 %s", gameName);
    else if (fillInUserCallback)
        ciSocketSend(&chat->chatSocket, "USRIP");
    else
        ciSendNickAndUser(chat);
    // The connection is still logging in at this point, and the caller has to run chatThink to
    // finish it.
    if (!blocking)
        return chat;
    // A server that never answers must not hold the caller for ever: a
    // blocking connection gives up as a request does.
    const uint64_t giveUp = chatClock() + FILTER_TIMEOUT;
    while (chat->connecting && !chat->disconnectRequested) {
        // ciConnectDone reports the failure to the callback; the code after the loop then frees
        // the connection.
        if (chatClock() > giveUp) {
            ciConnectDone(chat, CHATFalse);
            break;
        }
        thinkSocket(chat);
        ciFilterThink(chat);
        ciCallCallbacks(chat, 0);
        if (chat->connecting)
            msleep(kBlockingSleep);
    }
    // A login that succeeded still counts as failed when a callback asked for a disconnect
    // meanwhile.
    if (chat->connected && !chat->disconnectRequested)
        return chat;
    disconnectNow(chat);
    return nullptr;
}

CHAT chatConnect(const char* serverAddress, int port, const char* nick, const char* name,
                 chatGlobalCallbacks* callbacks, chatNickErrorCallback nickErrorCallback,
                 chatFillInUserCallback fillInUserCallback, chatConnectCallback connectCallback, void* param,
                 CHATBool blocking)
{
    // The null game name and key select the plain login.
    return chatConnectSecure(serverAddress, port, nick, name, nullptr, nullptr, callbacks, nickErrorCallback,
                             fillInUserCallback, connectCallback, param, blocking);
}

void chatRetryWithNick(CHAT handle, const char* nick)
{
    ciConnection* chat = connectionOf(handle);
    // Meant for a login whose nick was refused; once connected the call does nothing.
    if (!chat || chat->connected)
        return;
    // A missing, overlong or multi-line nick gives up the login and reports failure. The character
    // set is not checked here.
    if (!nick || !*nick || std::strlen(nick) > CHAT_MAX_NICK || !ciLineSafe(nick)) {
        ciConnectDone(chat, CHATFalse);
        // Left set: the caller ends the connection.
        chat->connecting = CHATTrue;
        return;
    }
    std::snprintf(chat->nick, sizeof chat->nick, "%s", nick);
    ciSocketSendf(&chat->chatSocket, "NICK :%s", nick);
}

void chatDisconnect(CHAT handle)
{
    ciConnection* chat = connectionOf(handle);
    if (!chat || chat->disconnectRequested)
        return;
    // finishDeferred picks the flag up at the end of the running think step or blocking call, or
    // at the start of the next chatThink.
    if (chat->callbackDepth > 0) {
        chat->disconnectRequested = CHATTrue;
        return;
    }
    disconnectNow(chat);
}

void chatThink(CHAT handle)
{
    ciConnection* chat = connectionOf(handle);
    if (!chat || finishDeferred(chat))
        return;
    // Handlers can call user code directly, as ciConnectDone does. The raised depth keeps the
    // connection alive until the socket and filter steps have returned.
    ++chat->callbackDepth;
    thinkSocket(chat);
    ciFilterThink(chat);
    --chat->callbackDepth;
    // A requested disconnect drops the callbacks still queued.
    if (!chat->disconnectRequested)
        ciCallCallbacks(chat, 0);
    finishDeferred(chat);
}

void chatSendRaw(CHAT handle, const char* command)
{
    ciConnection* chat = connectionOf(handle);
    if (live(chat) && command && ciLineSafe(command))
        ciSocketSend(&chat->chatSocket, command);
}

const char* chatGetNick(CHAT handle)
{
    ciConnection* chat = connectionOf(handle);
    // Never null. The pointer leads into the connection and is valid only as long as that is.
    return live(chat) ? chat->nick : "";
}

void chatEnumChannels(CHAT handle, const char* filter, chatEnumChannelsCallbackEach callbackEach,
                      chatEnumChannelsCallbackAll callbackAll, void* param, CHATBool blocking)
{
    ciConnection* chat = connectionOf(handle);
    if (!live(chat) || !ciLineSafe(filter))
        return;
    ciSocketSendf(&chat->chatSocket, "LIST %s", orEmpty(filter));
    // Registering after sending loses no answer, because lines are read only in a think step.
    const int ID = ciAddLISTFilter(chat, callbackEach, callbackAll, param);
    if (blocking)
        blockOn(chat, ID);
}

void chatEnterChannel(CHAT handle, const char* channel, const char* password, chatChannelCallbacks* callbacks,
                      chatEnterChannelCallback callback, void* param, CHATBool blocking)
{
    ciConnection* chat = connectionOf(handle);
    // A refused argument ends the call without running the callback. The 255 limit matches the
    // 256-byte password field of JOINData.
    if (!live(chat) || !channel || !*channel || std::strlen(channel) > CI_MAX_CHANNEL_NAME || !ciLineSafe(channel) ||
        !ciLineSafe(password) || (password && std::strlen(password) > 255))
        return;
    ciSocketSendf(&chat->chatSocket, "JOIN %s %s", channel, orEmpty(password));
    const int ID = ciAddJOINFilter(chat, channel, callback, param, callbacks, password);
    if (!ID)
        return;
    // Has to come before blockOn, which may already handle the server's answer to the JOIN.
    ciChannelEntering(chat, channel);
    if (blocking)
        blockOn(chat, ID);
}

void chatLeaveChannel(CHAT handle, const char* channel, const char* reason)
{
    ciConnection* chat = connectionOf(handle);
    if (!live(chat) || !channel || !ciLineSafe(channel) || !ciLineSafe(reason))
        return;
    ciSocketSendf(&chat->chatSocket, "PART %s :%s", channel, orEmpty(reason));
    // The channel is dropped at once, without waiting for the server to confirm.
    ciChannelLeft(chat, channel);
}

void chatSendChannelMessage(CHAT handle, const char* channel, const char* message, int type)
{
    ciConnection* chat = connectionOf(handle);
    if (!messageSendable(chat, channel, message, type))
        return;
    sendMessage(chat, channel, message, type);
    // The sender's own message is queued for the channel's callback under the own nick, as if it
    // had arrived. Private messages get no such echo.
    chatChannelCallbacks* callbacks = ciGetChannelCallbacks(chat, channel);
    if (callbacks && callbacks->channelMessage) {
        ciCallbackChannelMessageParams params{const_cast<char*>(channel), chat->nick, const_cast<char*>(message), type};
        ciAddCallback(chat, CALLBACK_CHANNEL_MESSAGE, callbacks->channelMessage, params, callbacks->param, 0, channel);
    }
}

void chatSetChannelTopic(CHAT handle, const char* channel, const char* topic)
{
    ciConnection* chat = connectionOf(handle);
    // A null topic is sent as an empty one, which clears the topic.
    if (live(chat) && channel && ciLineSafe(channel) && ciLineSafe(topic))
        ciSocketSendf(&chat->chatSocket, "TOPIC %s :%s", channel, orEmpty(topic));
}

void chatSetChannelMode(CHAT handle, const char* channel, CHATChannelMode* mode)
{
    ciConnection* chat = connectionOf(handle);
    if (!live(chat) || !channel || !mode || !ciLineSafe(channel))
        return;
    // Seven two-character modes, a space, a limit of up to 11 characters and the terminator need
    // at most 27 bytes.
    char text[64];
    ciModeText(mode, text);
    ciSocketSendf(&chat->chatSocket, "MODE %s %s", channel, text);
}

void chatSetChannelPassword(CHAT handle, const char* channel, CHATBool enable, const char* password)
{
    ciConnection* chat = connectionOf(handle);
    if (!live(chat) || !channel || !ciLineSafe(channel) || !ciLineSafe(password))
        return;
    ciSocketSendf(&chat->chatSocket, enable ? "MODE %s +k %s" : "MODE %s -k %s", channel, orEmpty(password));
}

void chatSetChannelGroup(CHAT handle, const char* channel, const char* group)
{
    ciConnection* chat = connectionOf(handle);
    if (!live(chat) || !channel || !group || !*group || !ciLineSafe(channel) || !ciLineSafe(group))
        return;
    ciSocketSendf(&chat->chatSocket, "SETGROUP %s %s", channel, group);
}

void chatEnumUsers(CHAT handle, const char* channel, chatEnumUsersCallback callback, void* param, CHATBool blocking)
{
    ciConnection* chat = connectionOf(handle);
    if (!live(chat) || !ciLineSafe(channel))
        return;
    // For a joined channel the local user list answers directly, with no line sent, no filter and
    // no waiting.
    if (channel && ciInChannel(chat, channel)) {
        ciChannelListUsers(chat, channel, callback, param);
        return;
    }
    ciSocketSendf(&chat->chatSocket, "NAMES %s", orEmpty(channel));
    // An empty channel name is registered as null, just as if none had been given.
    const int ID = ciAddNAMESFilter(chat, channel && *channel ? channel : nullptr, callback, param);
    if (blocking)
        blockOn(chat, ID);
}

void chatSendUserMessage(CHAT handle, const char* user, const char* message, int type)
{
    ciConnection* chat = connectionOf(handle);
    if (messageSendable(chat, user, message, type))
        sendMessage(chat, user, message, type);
}

CHATBool chatGetBasicUserInfoNoWait(CHAT handle, const char* nick, const char** user, const char** address)
{
    ciConnection* chat = connectionOf(handle);
    if (!live(chat) || !nick)
        return CHATFalse;
    return ciGetUserBasicInfo(chat, nick, user, address);
}

void chatGetGlobalKeys(CHAT handle, const char* target, int num, const char** keys, chatGetGlobalKeysCallback callback,
                       void* param, CHATBool blocking)
{
    ciConnection* chat = connectionOf(handle);
    if (!live(chat) || !ciLineSafe(target) || !keysSafe(num, keys))
        return;
    // Without a target the own nick is asked for.
    if (!target || !*target)
        target = chat->nick;
    char cookie[4];
    nextCookie(cookie);
    char line[kKeyLine];
    int written = std::snprintf(line, sizeof line, "GETKEY %s %s 0 :", target, cookie);
    bool allBroadcast = false;
    if (written > 0 && written < kKeyLine) {
        size_t length = static_cast<size_t>(written);
        // A name that does not fit suppresses the whole line, yet the filter below is registered,
        // so the request ends by time-out.
        if (appendKeyNames(line, length, num, keys, false, allBroadcast))
            ciSocketSend(&chat->chatSocket, line);
    }
    // Only a target starting with "#" is passed on as a channel.
    const int ID = ciAddGETKEYFilter(chat, cookie, callback, param, num, keys, target[0] == '#' ? target : nullptr);
    if (blocking)
        blockOn(chat, ID);
}

void chatSetChannelKeys(CHAT handle, const char* channel, const char* user, int num, const char** keys,
                        const char** values)
{
    ciConnection* chat = connectionOf(handle);
    if (!live(chat) || !channel || !ciLineSafe(channel) || !ciLineSafe(user) || !keysSafe(num, keys) ||
        !keysSafe(num, values))
        return;
    char line[kKeyLine];
    const int written = user && *user ? std::snprintf(line, sizeof line, "SETCKEY %s %s :", channel, user)
                                      : std::snprintf(line, sizeof line, "SETCHANKEY %s :", channel);
    if (written <= 0 || written >= kKeyLine)
        return;
    size_t length = static_cast<size_t>(written);
    // Builds "\name\value" pairs, so the key "score" with value "10" adds "\score\10". The return
    // inside the loop gives up the whole line, including pairs already added.
    for (int i = 0; keys && i < num; ++i) {
        const char* key = orEmpty(keys[i]);
        const char* value = values ? orEmpty(values[i]) : "";
        // A pair that does not fit whole is not sent at all: a cut one would
        // store a wrong value.
        if (length + 2 + std::strlen(key) + std::strlen(value) >= kKeyLine)
            return;
        // The 2 in the test above covers both backslashes: at length 500, a key of 5 and a value
        // of 4 end at 511 and fit, while a value of 5 does not.
        line[length++] = '\\';
        appendKeyText(line, length, key);
        line[length++] = '\\';
        appendKeyText(line, length, value);
    }
    ciSocketSend(&chat->chatSocket, line);
}

void chatGetChannelKeys(CHAT handle, const char* channel, const char* user, int num, const char** keys,
                        chatGetChannelKeysCallback callback, void* param, CHATBool blocking)
{
    ciConnection* chat = connectionOf(handle);
    if (!live(chat) || !channel || !ciLineSafe(channel) || !ciLineSafe(user) || !keysSafe(num, keys))
        return;
    char cookie[4];
    nextCookie(cookie);
    const bool forUser = user && *user;
    char line[kKeyLine];
    const int written = forUser ? std::snprintf(line, sizeof line, "GETCKEY %s %s %s 0 :", channel, user, cookie)
                                : std::snprintf(line, sizeof line, "GETCHANKEY %s %s 0 :", channel, cookie);
    bool allBroadcast = false;
    if (written > 0 && written < kKeyLine) {
        size_t length = static_cast<size_t>(written);
        // The result can be ignored: with skipLong set, long names are skipped and the call
        // returns true.
        appendKeyNames(line, length, num, keys, true, allBroadcast);
        // The five bytes copied are the four characters and the terminator, so the last length
        // that fits is 507.
        if (allBroadcast && length + 4 < kKeyLine) {
            std::memcpy(line + length, "\\b_*", 5);
            length += 4;
        }
        ciSocketSend(&chat->chatSocket, line);
    } else {
        // Still registered: it fails by time-out like any unanswered request.
        for (int i = 0; keys && i < num; ++i)
            if (keys[i] && std::strcmp(keys[i], "b_*") == 0)
                allBroadcast = true;
    }
    // The cookie ties the answer to this filter. A user of "*" sets the filter's channel flag, and
    // a missing user selects the GETCHANKEY kind.
    const int ID = forUser ? ciAddGETCKEYFilter(chat, cookie, callback, param, num, keys,
                                                std::strcmp(user, "*") == 0 ? CHATTrue : CHATFalse,
                                                allBroadcast ? CHATTrue : CHATFalse)
                           : ciAddGETCHANKEYFilter(chat, cookie, callback, param, num, keys,
                                                   allBroadcast ? CHATTrue : CHATFalse);
    if (blocking)
        blockOn(chat, ID);
}
