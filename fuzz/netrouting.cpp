// Received datagrams: arbitrary bytes through the protocol's routing and a
// handler that reads them the way the runtime's layers do (words, halves,
// strings, a length-prefixed block). Every read stays inside the datagram;
// a failed one leaves the cursor where it was.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "psx2/netlibs/netmanager/netruntime/inc/Protocol.h"
#include "psx2/netlibs/netmanager/netruntime/inc/RootObject.h"

namespace {

// Ends the process with abort, so a broken rule stops the run as a crash on the input that caused
// it.
[[noreturn]] void Broken(const char* what)
{
    std::fprintf(stderr, "netrouting: %s\n", what);
    std::abort();
}

// A request for 0 bytes gets 1, because malloc(0) may return null and look like exhausted memory.
void* Malloc(unsigned int size) { return std::malloc(size ? size : 1); }
void Free(void* block) { std::free(block); }

// Calls of Read so far in this process. It is never reset; the entry point compares it before and
// after one Receive.
unsigned int gRouted = 0;

void Read(cTransport*, cMessage* m, cHostURL* from)
{
    ++gRouted;
    if (!from || m->m_currentOffset > m->GetContentSize())
        Broken("the cursor starts past the datagram");
    cMessage copy(64);
    // Each step takes at least its kind byte, so the loop ends by itself; 64 only caps the work on
    // long datagrams.
    for (int step = 0; step < 64 && m->GetRemaining() > 0; ++step) {
        unsigned int before = m->m_currentOffset;
        unsigned char kind = 0;
        if (!m->ExtractData(&kind, 1, 1))
            Broken("a byte that is there could not be read");
        int ok = 1;
        // The kind byte chooses the read: 7 gives 7 % 5 = 2, a string.
        switch (kind % 5) {
        case 0: {
            unsigned int word;
            ok = m->ExtractData(&word, 1);
            break;
        }
        case 1: {
            unsigned short halves[3];
            ok = m->ExtractData(halves, 3);
            break;
        }
        case 2: {
            char text[32];
            ok = m->ExtractDataString(text, sizeof text);
            // Looked at only after success, since a failed read may leave text uninitialised.
            if (ok && !std::memchr(text, 0, sizeof text))
                Broken("an unterminated string");
            break;
        }
        case 3: {
            unsigned short length = 0;
            // If the length cannot be read, the block is not tried. If only the block fails, the
            // cursor may rest after the length.
            ok = m->ExtractData(&length, 1) && m->ExtractAddData(copy, length);
            break;
        }
        // The kind byte is also the count here, so this read is asked for 4, 9, 14 and so on up to
        // 254.
        default: ok = m->ExtractData(nullptr, kind, 1); break;
        }
        if (m->m_currentOffset > m->GetContentSize())
            Broken("a read passed the datagram's end");
        // The kind byte stays consumed: with before at 10, a failed read must leave the cursor at
        // 11 or later.
        if (!ok && m->m_currentOffset < before + 1)
            Broken("a failed read moved the cursor back");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    cMemoryManager::s_fcnMalloc = Malloc;
    cMemoryManager::s_fcnFree = Free;
    // The protocol outlives one input, so both handlers are registered only on the first run.
    if (!cProtocol::m_pInstance) {
        cProtocol::Initialize();
        cProtocolMessageHandlerInfo reliable;
        reliable.fcnMessageHandler = Read;
        reliable.byMagicCookieData[0] = NETRUNTIME_RELIABLE_COOKIE;
        reliable.byMagicCookieDataLen = 1;
        cProtocol::RegisterProtocolMessageHandler(&reliable);
        cProtocolMessageHandlerInfo natneg;
        natneg.fcnMessageHandler = Read;
        // Must stay equal to the bytes compared after Receive, or the expected routing is wrong.
        const unsigned char magic[6] = {0xFD, 0xFC, 0x1E, 0x66, 0x6A, 0xB2};
        std::memcpy(natneg.byMagicCookieData, magic, 6);
        natneg.byMagicCookieDataLen = 6;
        cProtocol::RegisterProtocolMessageHandler(&natneg);
    }
    // As the transport hands it over: at most its 4096-byte buffer.
    cBuffer buffer(cTransport::kReceiveBufferSize);
    unsigned int length = size > cTransport::kReceiveBufferSize ? cTransport::kReceiveBufferSize
                                                                : static_cast<unsigned int>(size);
    buffer.AppendData(data, length, 0);
    cHostURL from;
    from.SetURL("netruntime://127.0.0.2:3658");
    unsigned int before = gRouted;
    cProtocol::m_pInstance->Receive(cProtocol::m_pTransport, &buffer, &from);
    bool reliable = length >= 1 && data[0] == NETRUNTIME_RELIABLE_COOKIE;
    bool natneg = length >= 6 && std::memcmp(data, "\xFD\xFC\x1E\x66\x6A\xB2", 6) == 0;
    // Two bools compared for difference: this catches a datagram routed without a cookie as well
    // as one with a cookie that was dropped.
    if ((gRouted != before) != (reliable || natneg))
        Broken("routed against its cookie");
    char address[47];
    unsigned short port = 0;
    cHostURL url;
    std::string text(reinterpret_cast<const char*>(data), length > 300 ? 300 : length);
    url.SetURL(text.c_str());
    int got = cTransport::GetAddressFromURL(&url, address, sizeof address, &port);
    // A result of 0 leaves address unread, as it may be unset; a positive one must equal the
    // text's length.
    if (got < 0 || got >= static_cast<int>(sizeof address) || (got > 0 && std::strlen(address) != static_cast<size_t>(got)))
        Broken("an address that does not fit what was said");
    return 0;
}
