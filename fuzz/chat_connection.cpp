// A chat connection fed arbitrary bytes from its server, in clear or on a
// ciphered link, with a channel being entered and requests pending: no
// line the server sends makes the client read out of bounds, lose track of
// its queues, or send anything but whole single lines.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "psx2/netlibs/netmanager/netruntime/inc/RootObject.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/Chat/chat.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/Chat/chatCrypt.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/Chat/chatMain.h"

namespace {

[[noreturn]] void Broken(const char* what)
{
    std::fprintf(stderr, "chat_connection: %s\n", what);
    std::abort();
}

// Asks for at least one byte, since malloc(0) may return null and would then look like a failed
// allocation.
void* Malloc(unsigned int size) { return std::malloc(size ? size : 1); }
// A realloc to zero bytes may free the block and return null, so zero becomes one here as well.
void* Realloc(void* block, unsigned int size) { return std::realloc(block, size ? size : 1); }
void Free(void* block) { std::free(block); }

// Time as the kit sees it through Clock: it moves only when the main loop adds to it, so no result
// depends on how fast the run goes.
uint64_t g_now = 1;
uint64_t Clock() { return g_now; }

// Both ends use this key: the connection is made with it, and the mirror that deciphers the sent
// bytes is derived from it.
const char kKey[] = "Qw7mZp";

// Null passes, because some callback arguments are optional; other text is measured up to its
// terminator.
void CheckText(const char* text)
{
    if (text)
        (void)std::strlen(text);
}

void Message(CHAT, const char* channel, const char* user, const char* message, int, void*)
{
    // Channel and text are required, while the user may be null and is only read when present.
    if (!channel || !message)
        Broken("a channel message without its channel or text");
    CheckText(user);
}
void Parted(CHAT, const char* channel, const char* user, int, const char* reason, const char* kicker, void*)
{
    if (!channel || !user || !reason)
        Broken("a part without its channel, nick or reason");
    CheckText(kicker);
}
void Keys(CHAT, CHATBool, const char* channel, const char* user, int num, const char** keys, const char** values,
          void*)
{
    CheckText(channel);
    CheckText(user);
    for (int i = 0; i < num; ++i) {
        // Either array may be null as a whole, and so may each entry in it.
        CheckText(keys ? keys[i] : nullptr);
        CheckText(values ? values[i] : nullptr);
    }
}
void GlobalKeys(CHAT, CHATBool, const char* user, int num, const char** keys, const char** values, void*)
{
    CheckText(user);
    for (int i = 0; i < num; ++i) {
        CheckText(keys ? keys[i] : nullptr);
        CheckText(values ? values[i] : nullptr);
    }
}
void Users(CHAT, CHATBool, const char* channel, int num, const char** users, int*, void*)
{
    CheckText(channel);
    for (int i = 0; i < num; ++i)
        CheckText(users[i]);
}
void All(CHAT, CHATBool, int num, const char** channels, const char** topics, int*, void*)
{
    for (int i = 0; i < num; ++i) {
        CheckText(channels[i]);
        CheckText(topics[i]);
    }
}
void NickError(CHAT chat, int, const char* nick, void*)
{
    CheckText(nick);
    // Retries from inside the callback, with the same nick however often the server refuses it.
    chatRetryWithNick(chat, "fuzzer1");
}

// The sent bytes hold only whole lines without a CR or LF inside.
void CheckSent(ciConnection* chat, _gs_crypt_key* mirror)
{
    ciBuffer& queue = chat->chatSocket.outputQueue;
    if (!queue.buffer)
        return;
    // Takes the queued bytes and empties the queue, so each byte is checked once and passes
    // through the mirror once, in order. The mirror's cipher state carries over between calls, so
    // skipping or repeating bytes would garble everything after them.
    std::string bytes(queue.buffer, static_cast<size_t>(queue.length));
    queue.length = 0;
    queue.buffer[0] = '\0';
    if (mirror && chat->chatSocket.secure)
        gs_crypt(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(bytes.size()), mirror);
    // An empty queue is fine. The size test comes first because size() - 2 would wrap for a single
    // byte.
    if (!bytes.empty() && (bytes.size() < 2 || bytes.compare(bytes.size() - 2, 2, "\r\n") != 0))
        Broken("a sent line is not ended");
    size_t start = 0;
    // For "a\rb\r\n" the first end is 3, and the piece "a\rb" holds a CR, so the run stops.
    for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
        if (bytes.substr(start, end - start).find_first_of("\r\n") != std::string::npos)
            Broken("a sent line holds a line end");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    // The hooks go in before the connection is made, so that its blocks come from and return to
    // the same heap.
    cMemoryManager::s_fcnOnlineKitMalloc = Malloc;
    cMemoryManager::s_fcnOnlineKitRealloc = Realloc;
    cMemoryManager::s_fcnOnlineKitFree = Free;
    chatClock = Clock;
    const bool secure = data[0] & 1;
    const bool welcomed = data[0] & 2;
    // Ranges from 1 to 64, so the loop below always advances: a byte of 130 gives 1 + 2 = 3.
    const unsigned chunk = 1 + data[1] % 64;
    data += 2;
    size -= 2;

    chatGlobalCallbacks global{};
    ciConnection* chat = ciNewConnection("fuzzer", "name", "server", 6667, &global, secure ? kKey : nullptr);
    if (!chat)
        return 0;
    // Set by hand, as no socket is opened here; the receiving loop runs only while this state
    // holds.
    chat->chatSocket.connectState = ciConnected;
    chat->nickErrorCallback = NickError;
    _gs_crypt_key mirror{};
    if (secure) {
        // The challenge reaches the client in clear, and its first word, "abcdef", seeds the
        // mirror below. The copy in c1 and both lengths of 6 must match that word.
        const std::string challenge = ":s 705 * abcdef 0123\r\n";
        ciSocketReceived(&chat->chatSocket, challenge.data(), static_cast<int>(challenge.size()));
        chatThink(chat);
        char c1[] = "abcdef";
        // Scrambles the challenge in place with the shared key; the result, not the plain word,
        // prepares the mirror.
        gs_xcode_buf(c1, 6, kKey);
        gs_prepare_key(reinterpret_cast<unsigned char*>(c1), 6, &mirror);
        CheckSent(chat, &mirror);
    }
    if (welcomed) {
        // Marks the login as finished without a server welcome, so the requests below are made as
        // on a connected chat.
        chat->connected = CHATTrue;
        chat->connecting = CHATFalse;
        chatChannelCallbacks callbacks{};
        callbacks.channelMessage = Message;
        callbacks.userParted = Parted;
        chatEnterChannel(chat, "#c", "pw", &callbacks, nullptr, nullptr, CHATFalse);
        chatEnumChannels(chat, nullptr, nullptr, All, nullptr, CHATFalse);
        chatEnumUsers(chat, "", Users, nullptr, CHATFalse);
        const char* keys[] = {"a", "b_*", "c"};
        chatGetChannelKeys(chat, "#c", "*", 3, keys, Keys, nullptr, CHATFalse);
        // Asks again with a null user instead of "*", to cover the other form of the request.
        chatGetChannelKeys(chat, "#c", nullptr, 3, keys, Keys, nullptr, CHATFalse);
        chatGetGlobalKeys(chat, "#c", 3, keys, GlobalKeys, nullptr, CHATFalse);
        CheckSent(chat, &mirror);
    }
    // The server's bytes arrive in chunks, deciphered when the link is.
    for (size_t at = 0; at < size && chat->chatSocket.connectState == ciConnected; at += chunk) {
        // The last chunk may be shorter: 10 bytes in chunks of 4 arrive as 4, 4 and 2.
        const size_t n = size - at < chunk ? size - at : chunk;
        ciSocketReceived(&chat->chatSocket, reinterpret_cast<const char*>(data + at), static_cast<int>(n));
        chatThink(chat);
        // Lets pending requests age between chunks, so code that depends on elapsed time gets its
        // turn.
        g_now += 7000;
        chatEnumUsers(chat, "#c", Users, nullptr, CHATFalse);
        const char* user = nullptr;
        const char* address = nullptr;
        chatGetBasicUserInfoNoWait(chat, "x", &user, &address);
        // Checked after every chunk, which keeps the mirror in step and ties a failure to the
        // bytes just received.
        CheckSent(chat, &mirror);
    }
    // Reached also when the server's bytes ended the connected state and left input unread.
    chatDisconnect(chat);
    return 0;
}
