/*
 * Queues outgoing lines, enciphering them once the link is secure, and turns received bytes into
 * parsed messages. ciSocketInit must come first; ciSocketConnect then opens the TCP link, and
 * repeated ciSocketThink calls move bytes between the socket and the two queues as far as they can
 * go without waiting. ciSocketRecv takes one complete line per call from the input queue and
 * parses it into lastMessage, which the next parsed line replaces. Once connectState is
 * ciDisconnected, new lines are dropped and ciSocketThink does nothing.
 */
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/Chat/chatSocket.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "host/net/eenet.h"
#include "psx2/netlibs/netmanager/netruntime/inc/RootObject.h"

namespace {

constexpr int kSendChunk = 1024;
constexpr int kReceiveChunk = 4096;
// Reading pauses while this much waits unconsumed, so the lines taken in
// between keep the queue near one line's limit.
constexpr int kInputHighWater = 2 * CI_MAX_LINE;

// Shared by the ciSocketSendf calls of all connections; ciSocketSend copies the text into the
// queue before returning, so it need not outlive the call.
char g_formatBuffer[CI_FORMAT_BUFFER];

bool bufferInit(ciBuffer* buffer)
{
    // One byte more than the recorded size, so the terminator still fits when length equals size.
    buffer->buffer = static_cast<char*>(NetRuntimeOnlineKitMalloc(CI_QUEUE_STEP + 1));
    if (!buffer->buffer)
        return false;
    buffer->buffer[0] = '\0';
    buffer->length = 0;
    buffer->size = CI_QUEUE_STEP;
    return true;
}

void bufferFree(ciBuffer* buffer)
{
    NetRuntimeOnlineKitFree(buffer->buffer);
    buffer->buffer = nullptr;
    buffer->length = 0;
    buffer->size = 0;
}

// The count must lie between 0 and length. The remaining bytes slide to the front: with length 10
// and count 4, six bytes move. The ranges may overlap, hence memmove.
void bufferDrop(ciBuffer* buffer, int count)
{
    std::memmove(buffer->buffer, buffer->buffer + count, static_cast<size_t>(buffer->length - count));
    buffer->length -= count;
    buffer->buffer[buffer->length] = '\0';
}

bool ready(int sock, bool forWriting)
{
    // Turns down the -1 of an unconnected link as well as descriptors an sceEENetFdSet cannot
    // hold.
    if (sock < 0 || sock >= SCE_EENET_FD_SETSIZE)
        return false;
    sceEENetFdSet set;
    sceEENetFdZero(&set);
    sceEENetFdAdd(sock, &set);
    // A zero timeout makes select a poll that returns at once; a select error counts as not ready.
    sceEENetTimeval wait = {0, 0};
    const int result = forWriting ? sceEENetSelect(SCE_EENET_FD_SETSIZE, nullptr, &set, nullptr, &wait)
                                  : sceEENetSelect(SCE_EENET_FD_SETSIZE, &set, nullptr, nullptr, &wait);
    return result > 0;
}

// Copies by length, so zero bytes inside the text are kept. A length of 0 gives an allocated empty
// string; null means that memory ran out. The caller owns the copy.
char* copyOf(const char* text, size_t length)
{
    char* copy = static_cast<char*>(NetRuntimeOnlineKitMalloc(static_cast<unsigned int>(length + 1)));
    if (!copy)
        return nullptr;
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

bool isBlank(char c) { return c == ' '; }

// Received bytes in place: deciphered once the link is secure, except the
// key line's own LF when it comes apart from its CR.
void decipherReceived(ciSocket* sock, char* data, int length)
{
    if (!sock->secure || length <= 0)
        return;
    // The flag covers just the first byte after the key line, so it is cleared whether or not that
    // byte is an LF. A skipped LF stays in the queue in clear, where ciSocketRecv passes over it
    // as a line end.
    if (sock->clearLineFeedDue) {
        sock->clearLineFeedDue = CHATFalse;
        if (data[0] == '\n') {
            ++data;
            --length;
        }
    }
    gs_crypt(reinterpret_cast<unsigned char*>(data), length, &sock->inKey);
}

void thinkSend(ciSocket* sock)
{
    // Sends until the queue is empty or the socket takes no more: 3000 queued bytes go out as
    // 1024, 1024 and 952 if each send is accepted whole. After a partial send, the rest stays at
    // the front for the next round. A failed send keeps the bytes queued and leaves connectState
    // alone.
    while (sock->outputQueue.length > 0) {
        if (!ready(sock->sock, true))
            return;
        const int count = sock->outputQueue.length < kSendChunk ? sock->outputQueue.length : kSendChunk;
        const int sent = sceEENetSend(sock->sock, sock->outputQueue.buffer, count, 0);
        if (sent <= 0)
            return;
        bufferDrop(&sock->outputQueue, sent);
    }
}

void thinkRecv(ciSocket* sock)
{
    for (;;) {
        // The mark is 32768, and a read may still start at 32767, so this loop leaves at most
        // 32767 + 4096 = 36863 bytes in the queue.
        if (sock->inputQueue.length >= kInputHighWater || !ready(sock->sock, false))
            return;
        if (!ciBufferPreAppend(&sock->inputQueue, kReceiveChunk))
            return;
        // Taken after ciBufferPreAppend, which may have moved the buffer.
        char* space = sock->inputQueue.buffer + sock->inputQueue.length;
        const int received = sceEENetRecv(sock->sock, space, kReceiveChunk, 0);
        // Zero means the peer closed the connection, a negative value an error; both end the link.
        // The queue is kept, so lines that arrived earlier can still be taken with ciSocketRecv.
        if (received <= 0) {
            (void)*__sceEENetThreadErrno();
            sock->connectState = ciDisconnected;
            return;
        }
        // Deciphering happens before length grows, so each byte is deciphered once and what the
        // queue counts as content is plain text.
        decipherReceived(sock, space, received);
        sock->inputQueue.length += received;
        sock->inputQueue.buffer[sock->inputQueue.length] = '\0';
    }
}

}  // namespace

CHATBool ciBufferPreAppend(ciBuffer* buffer, int n)
{
    if (n < 0)
        return CHATFalse;
    // Summed in 64 bits, since length + n could overflow an int.
    const long long need = static_cast<long long>(buffer->length) + n;
    if (need <= buffer->size)
        return CHATTrue;
    // Rounds up to the next step: a need of 8193 gives 16384, while a need of exactly 16384 gives
    // 24576.
    const long long capacity = need + CI_QUEUE_STEP - need % CI_QUEUE_STEP;
    // Keeps capacity within the int that size holds, with room for the extra terminator byte.
    if (capacity >= 0x7FFFFFFF)
        return CHATFalse;
    void* grown = NetRuntimeOnlineKitRealloc(buffer->buffer, static_cast<unsigned int>(capacity + 1));
    if (!grown)
        return CHATFalse;
    buffer->buffer = static_cast<char*>(grown);
    buffer->size = static_cast<int>(capacity);
    return CHATTrue;
}

// Zeroes the record without freeing anything, so it must not be called on one that still owns
// queues or a socket. Zeroing also sets ciNotConnected; in that state sent lines just collect in
// the output queue.
CHATBool ciSocketInit(ciSocket* sock)
{
    std::memset(sock, 0, sizeof *sock);
    // Zero could be a real descriptor, so -1 marks the absence of a socket.
    sock->sock = -1;
    if (!bufferInit(&sock->inputQueue))
        return CHATFalse;
    if (!bufferInit(&sock->outputQueue)) {
        bufferFree(&sock->inputQueue);
        return CHATFalse;
    }
    return CHATTrue;
}

CHATBool ciSocketConnect(ciSocket* sock, const char* serverAddress, int port)
{
    if (!serverAddress || port < 0 || port > 65535)
        return CHATFalse;
    std::snprintf(sock->serverAddress, sizeof sock->serverAddress, "%s", serverAddress);
    uint32_t address = sceEENetInetAddr(sock->serverAddress);
    // This value means the text is not a dotted address, so it is looked up as a host name. The
    // looked-up bytes are already in network order and are copied unchanged.
    if (address == 0xFFFFFFFFu) {
        sceEENetHostent* host = sceEENetGethostbyname(sock->serverAddress);
        if (!host || !host->h_addr_list || !host->h_addr_list[0])
            return CHATFalse;
        std::memcpy(&address, host->h_addr_list[0], 4);
    }
    sceEENetSockaddrIn to{};
    to.sin_len = sizeof to;
    to.sin_family = SCE_EENET_AF_INET;
    to.sin_port = sceEENetHtons(static_cast<uint16_t>(port));
    to.sin_addr.s_addr = address;
    const int s = sceEENetSocket(SCE_EENET_AF_INET, SCE_EENET_SOCK_STREAM, 0);
    if (s < 0)
        return CHATFalse;
    const int on = 1;
    // Keepalive probes let a peer that vanished silently show up in time as a failed receive.
    sceEENetSetsockopt(s, SCE_EENET_SOL_SOCKET, SCE_EENET_SO_KEEPALIVE, &on, sizeof on);
    if (sceEENetConnect(s, reinterpret_cast<const sceEENetSockaddr*>(&to), sizeof to) < 0) {
        sceEENetClose(s);
        return CHATFalse;
    }
    // Stored only once connected, so a failed attempt leaves the descriptor and the state as they
    // were.
    sock->sock = s;
    sock->connectState = ciConnected;
    return CHATTrue;
}

// Drops output not yet sent and frees the last message, so a record obtained from ciSocketRecv
// must not be used afterwards. The descriptor check keeps a second call from closing the socket
// twice.
void ciSocketDisconnect(ciSocket* sock)
{
    if (sock->sock >= 0) {
        sceEENetShutdown(sock->sock, SCE_EENET_SHUT_RDWR);
        sceEENetClose(sock->sock);
        sock->sock = -1;
    }
    sock->connectState = ciDisconnected;
    bufferFree(&sock->inputQueue);
    bufferFree(&sock->outputQueue);
    ciFreeMessage(&sock->lastMessage);
}

void ciSocketThink(ciSocket* sock)
{
    if (sock->connectState == ciDisconnected)
        return;
    thinkSend(sock);
    thinkRecv(sock);
}

CHATBool ciSocketSend(ciSocket* sock, const char* line)
{
    // A line for a lost link is dropped and reported as success; false means that the queue could
    // not grow.
    if (sock->connectState == ciDisconnected)
        return CHATTrue;
    const int length = static_cast<int>(std::strlen(line));
    if (!ciBufferPreAppend(&sock->outputQueue, length + 2))
        return CHATFalse;
    char* start = sock->outputQueue.buffer + sock->outputQueue.length;
    std::memcpy(start, line, static_cast<size_t>(length));
    start[length] = '\r';
    start[length + 1] = '\n';
    // The cipher runs when the line is queued, CR and LF included. A line queued before the link
    // became secure therefore still goes out in clear, even if it is sent later.
    if (sock->secure)
        gs_crypt(reinterpret_cast<unsigned char*>(start), length + 2, &sock->outKey);
    sock->outputQueue.length += length + 2;
    sock->outputQueue.buffer[sock->outputQueue.length] = '\0';
    return CHATTrue;
}

CHATBool ciSocketSendf(ciSocket* sock, const char* format, ...)
{
    if (sock->connectState == ciDisconnected)
        return CHATTrue;
    va_list arguments;
    va_start(arguments, format);
    // Text is cut at 4095 characters. ciSocketSend adds the CR and LF afterwards, so a cut line
    // still ends properly.
    const int written = std::vsnprintf(g_formatBuffer, sizeof g_formatBuffer, format, arguments);
    va_end(arguments);
    if (written < 0)
        g_formatBuffer[sizeof g_formatBuffer - 1] = '\0';
    return ciSocketSend(sock, g_formatBuffer);
}

// Appends in the same order as thinkRecv, but without a socket and without the high-water pause.
CHATBool ciSocketReceived(ciSocket* sock, const char* data, int length)
{
    if (length <= 0)
        return CHATTrue;
    if (!ciBufferPreAppend(&sock->inputQueue, length))
        return CHATFalse;
    char* space = sock->inputQueue.buffer + sock->inputQueue.length;
    std::memcpy(space, data, static_cast<size_t>(length));
    decipherReceived(sock, space, length);
    sock->inputQueue.length += length;
    sock->inputQueue.buffer[sock->inputQueue.length] = '\0';
    return CHATTrue;
}

ciServerMessage* ciSocketRecv(ciSocket* sock)
{
    ciBuffer* queue = &sock->inputQueue;
    if (!queue->buffer || queue->length == 0)
        return nullptr;
    int start = 0;
    // Skips the end left behind by the previous line, and empty lines with it.
    while (start < queue->length && (queue->buffer[start] == '\r' || queue->buffer[start] == '\n'))
        ++start;
    if (start > 0)
        bufferDrop(queue, start);
    if (queue->length == 0)
        return nullptr;
    // The contents may hold zero bytes from the wire: look for the end by
    // length, not by terminator.
    int end = 0;
    while (end < queue->length && queue->buffer[end] != '\r' && queue->buffer[end] != '\n')
        ++end;
    // Tested before asking whether an end was found, so an overlong line ends the link whether it
    // is complete or not.
    if (end > CI_MAX_LINE) {
        sock->connectState = ciDisconnected;
        return nullptr;
    }
    // No CR or LF yet: the partial line waits for more bytes.
    if (end == queue->length)
        return nullptr;
    // Trailing blanks are cut. A line of blanks alone still yields a record, but its command is
    // null.
    int cut = end;
    while (cut > 0 && isBlank(queue->buffer[cut - 1]))
        --cut;
    // When memory runs out the line stays queued, and the next call tries it again.
    if (!ciParseMessage(&sock->lastMessage, queue->buffer, cut))
        return nullptr;
    // The line's CR or LF stays in the queue for the next call to skip, so an LF that arrives
    // later than its CR needs no special case.
    bufferDrop(queue, end);
    return &sock->lastMessage;
}

// The record must be zeroed or filled by an earlier parse. Zeroing it at the end makes it ready
// for reuse.
void ciFreeMessage(ciServerMessage* message)
{
    char** texts[] = {&message->message, &message->server, &message->nick,   &message->user,
                      &message->host,    &message->command, &message->middle, &message->param};
    for (char** text : texts)
        NetRuntimeOnlineKitFree(*text);
    for (int i = 0; i < message->numParams; ++i)
        NetRuntimeOnlineKitFree(message->params[i]);
    NetRuntimeOnlineKitFree(message->params);
    std::memset(message, 0, sizeof *message);
}

namespace {

// The caller keeps capacity, which starts at 0 and grows by 8, so the ninth parameter raises it to
// 16. numParams goes up only after the copy is stored, so ciFreeMessage can clean up after a
// failure at any point.
bool addParam(ciServerMessage* message, const char* text, size_t length, int& capacity)
{
    if (message->numParams == capacity) {
        const int grown = capacity + 8;
        void* array = NetRuntimeOnlineKitRealloc(message->params, static_cast<unsigned int>(sizeof(char*) * grown));
        if (!array)
            return false;
        message->params = static_cast<char**>(array);
        capacity = grown;
    }
    char* copy = copyOf(text, length);
    if (!copy)
        return false;
    message->params[message->numParams++] = copy;
    return true;
}

// Splits "#room bob :hello there" into "#room", "bob" and "hello there". Runs of blanks separate
// words, while the trailing part keeps its blanks and may be empty.
bool parseParams(ciServerMessage* message, const char* text, const char* end)
{
    int capacity = 0;
    if (text < end && *text == ':')
        return addParam(message, text + 1, static_cast<size_t>(end - text - 1), capacity);
    // The trailing parameter begins at the first blank followed by ":".
    const char* trailing = nullptr;
    for (const char* p = text; p + 1 < end; ++p)
        if (p[0] == ' ' && p[1] == ':') {
            trailing = p;
            break;
        }
    const char* wordsEnd = trailing ? trailing : end;
    const char* p = text;
    while (p < wordsEnd) {
        while (p < wordsEnd && isBlank(*p))
            ++p;
        const char* word = p;
        while (p < wordsEnd && !isBlank(*p))
            ++p;
        if (p > word && !addParam(message, word, static_cast<size_t>(p - word), capacity))
            return false;
    }
    if (trailing)
        return addParam(message, trailing + 2, static_cast<size_t>(end - trailing - 2), capacity);
    return true;
}

// The line ":bob!b1@host PRIVMSG #room :hi there" gives server "bob!b1@host", nick "bob", user
// "b1", host "host", command "PRIVMSG", middle "#room" and param ":hi there", colon included.
// Parts the line lacks stay null, except param, which becomes an empty string. On failure the
// caller frees what was filled in.
bool parseInto(ciServerMessage* message, const char* line, int length)
{
    const char* p = line;
    const char* end = line + length;
    message->message = copyOf(line, static_cast<size_t>(length));
    if (!message->message)
        return false;
    if (p < end && *p == ':') {
        const char* prefix = ++p;
        while (p < end && !isBlank(*p))
            ++p;
        const size_t prefixLength = static_cast<size_t>(p - prefix);
        if (prefixLength > 0) {
            message->server = copyOf(prefix, prefixLength);
            const char* bang = static_cast<const char*>(std::memchr(prefix, '!', prefixLength));
            // Without a "!" the whole prefix serves as both server and nick, and user and host
            // stay null.
            const char* nickEnd = bang ? bang : p;
            message->nick = copyOf(prefix, static_cast<size_t>(nickEnd - prefix));
            if (!message->server || !message->nick)
                return false;
            if (bang) {
                const char* userStart = bang + 1;
                const char* at = static_cast<const char*>(std::memchr(userStart, '@', static_cast<size_t>(p - userStart)));
                message->user = copyOf(userStart, static_cast<size_t>((at ? at : p) - userStart));
                if (!message->user)
                    return false;
                if (at) {
                    message->host = copyOf(at + 1, static_cast<size_t>(p - at - 1));
                    if (!message->host)
                        return false;
                }
            }
        }
    }
    while (p < end && isBlank(*p))
        ++p;
    const char* command = p;
    while (p < end && !isBlank(*p))
        ++p;
    if (p > command) {
        message->command = copyOf(command, static_cast<size_t>(p - command));
        if (!message->command)
            return false;
    }
    while (p < end && isBlank(*p))
        ++p;
    const char* middle = nullptr;
    if (p < end && *p != ':') {
        middle = p;
        while (p < end && !isBlank(*p))
            ++p;
        message->middle = copyOf(middle, static_cast<size_t>(p - middle));
        if (!message->middle)
            return false;
    }
    while (p < end && isBlank(*p))
        ++p;
    message->param = copyOf(p, static_cast<size_t>(end - p));
    if (!message->param)
        return false;
    // Starts from middle when there is one, so that word is also the first entry of params.
    return parseParams(message, middle ? middle : p, end);
}

}  // namespace

CHATBool ciParseMessage(ciServerMessage* message, const char* line, int length)
{
    // The old contents go first, so the line must not point into this same record. A failed parse
    // leaves the record all zero, not half filled.
    ciFreeMessage(message);
    if (!parseInto(message, line, length)) {
        ciFreeMessage(message);
        return CHATFalse;
    }
    return CHATTrue;
}
