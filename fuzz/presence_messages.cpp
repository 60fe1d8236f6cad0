// Bytes from the presence server and from peers: the server link's framing
// and every handler behind it (login replies in each state, error replies,
// buddy messages, profile info, keep-alives), the key readers, and the peer
// link's framed messages. Nothing may read outside the bytes, and the
// client must come out whole.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "fuzz/common/OnlineKitFuzzSupport.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/gp/gpi.h"

namespace {

void Ignore(GPConnection*, void*, void*) {}
[[noreturn]] void Broken(const char* what) { onlinekitfuzz::Broken("presence_messages", what); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    onlinekitfuzz::InstallHooks();
    if (size < 1)
        return 0;
    GPConnection connection = nullptr;
    if (gpInitialize(&connection, 765) != GP_NO_ERROR)
        return 0;
    for (int kind = 0; kind <= 5; ++kind)
        gpSetCallback(&connection, static_cast<GPEnum>(kind), Ignore, nullptr);
    GPIClient* client = gpiClient(&connection);
    std::strcpy(client->nick, "alpha");
    std::strcpy(client->email, "alpha@krex2004ps2.com");
    std::strcpy(client->password, "Secret42");

    // The first byte picks what the client waits for.
    const uint8_t mode = data[0];
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    const int length = static_cast<int>(size - 1);
    client->connectState = (mode & 1) ? GPI_CONNECTED : GPI_NEGOTIATING;
    GPILoginData* login = static_cast<GPILoginData*>(gpiMalloc(sizeof(GPILoginData)));
    std::memset(login, 0, sizeof *login);
    login->newuser = (mode & 2) ? GPITrue : GPIFalse;
    GPIOperation_s* operation = nullptr;
    gpiAddOperation(&connection, GPI_CONNECT, login, &operation, GP_NON_BLOCKING, Ignore, nullptr);
    operation->state = 1 + (mode >> 2) % 3;
    gpiAddOperation(&connection, GPI_GET_INFO, nullptr, nullptr, GP_NON_BLOCKING, Ignore, nullptr);

    gpiAppendStringToBufferLen(&connection, &client->socketBuffer, bytes, length);
    gpiHandleServerMessages(&connection);
    if (client->socketBuffer.len > length)
        Broken("the socket buffer grew while messages were cut from it");
    gpiProcessCallbacks(&connection, 0);

    // The readers over the bytes as one text.
    char* text = static_cast<char*>(std::malloc(static_cast<size_t>(length) + 1));
    std::memcpy(text, bytes, static_cast<size_t>(length));
    text[length] = '\0';
    char value[64];
    for (const char* key : {"\\id\\", "\\sig\\", "\\msg\\", "|s|", "|p|", "\\\\"})
        if (gpiValueForKey(text, key, value, sizeof value) && std::strlen(value) >= sizeof value)
            Broken("a value longer than its room");
    gpiCheckForError(&connection, text, GPITrue);
    int index = 0;
    char pairKey[512], pairValue[512];
    for (int step = 0; step < 1000 && text[index]; ++step) {
        int before = index;
        if (gpiReadKeyAndValue(&connection, text, &index, pairKey, pairValue) != GP_NO_ERROR)
            break;
        if (index <= before || index > length)
            Broken("the pair reader did not move forward inside the text");
    }
    GPIProfileInfo info;
    char sig[64];
    int profileid = 0;
    if (gpiParseProfileInfo(&connection, text, &info, sig, &profileid) == GP_NO_ERROR)
        gpiFreeInfo(&info);
    std::free(text);

    // The same bytes as a peer link's stream.
    GPITextBuffer peer{};
    gpiAppendStringToBufferLen(&connection, &peer, bytes, length);
    for (int step = 0; step < 1000; ++step) {
        char* message = nullptr;
        int type = 0, messageLength = 0;
        if (gpiReadMessageFromBuffer(&connection, &peer, &message, &type, &messageLength) != GP_NO_ERROR || !message)
            break;
        if (message < peer.buffer || message + messageLength > peer.buffer + peer.len || messageLength < 0)
            Broken("a peer message outside its buffer");
        gpiClipBufferToPosition(&connection, &peer);
    }
    gpiFreeBuffer(&peer);
    gpiProcessCallbacks(&connection, 0);
    gpDestroy(&connection);
    return 0;
}
