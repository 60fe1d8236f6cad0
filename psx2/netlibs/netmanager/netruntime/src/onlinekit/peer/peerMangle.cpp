/*
 * Packs an IPv4 address into ten printable characters and back, and builds the chat names of
 * players and title rooms. Encoding masks the address with XOR, prints eight hex digits and swaps
 * each through a table; decoding finds each character's place in that table and applies the same
 * mask again. The user functions add or read "|" and a decimal profile id. Zero means failure when
 * decoding, so a user name whose address decodes to zero is refused.
 */
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/peer/peerMangle.h"

#include <cstdio>
#include <cstring>

#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/peer/peerMangleKeys.h"

namespace {

const char digits_hex[] = "0123456789abcdef";
// Every encoded address is written here first.
char ip_cryptbuffer[32];

int cryptIndex(char c)
{
    // Just the 16 digits are compared, not the table's closing zero, so the end of a short text
    // gives -1.
    for (int i = 0; i < 16; ++i)
        if (peermangle::kDigitsCrypt[i] == c)
            return i;
    return -1;
}

}  // namespace

char* EncodeIPAddr(unsigned int ulIPAddr, char* lpszEncodedAddr)
{
    std::snprintf(ip_cryptbuffer, sizeof ip_cryptbuffer, "X%08xX", ulIPAddr ^ peermangle::kAddressMask);
    for (int i = 1; i <= 8; ++i)
        ip_cryptbuffer[i] = peermangle::kDigitsCrypt[std::strchr(digits_hex, ip_cryptbuffer[i]) - digits_hex];
    if (lpszEncodedAddr == nullptr)
        return ip_cryptbuffer;
    std::memcpy(lpszEncodedAddr, ip_cryptbuffer, 11);
    return lpszEncodedAddr;
}

unsigned int DecodeIPAddr(const char* lpszEncodedAddr)
{
    if (lpszEncodedAddr == nullptr || lpszEncodedAddr[0] != 'X')
        return 0;
    unsigned int value = 0;
    for (int i = 1; i <= 8; ++i) {
        const int digit = cryptIndex(lpszEncodedAddr[i]);  // also stops at the text's end
        if (digit < 0)
            return 0;
        value = value << 4 | static_cast<unsigned int>(digit);
    }
    if (lpszEncodedAddr[9] != 'X')
        return 0;
    return value ^ peermangle::kAddressMask;
}

void piMangleIP(char* buffer, unsigned int IP) { EncodeIPAddr(IP, buffer); }

unsigned int piDemangleIP(const char* buffer) { return buffer == nullptr ? 0 : DecodeIPAddr(buffer); }

void piMangleUser(char* buffer, unsigned int IP, int profileID)
{
    char address[11];
    EncodeIPAddr(IP, address);
    std::snprintf(buffer, 32, "%s|%d", address, profileID);
}

PEERBool piDemangleUser(const char* buffer, unsigned int* IP, int* profileID)
{
    // Ten characters of address, the separator and at least one digit make 12, so the reads up to
    // index 11 below stay inside the text.
    if (buffer == nullptr || std::strlen(buffer) < 12)
        return PEERFalse;
    const unsigned int address = DecodeIPAddr(buffer);
    if (address == 0)
        return PEERFalse;
    if (buffer[11] < '0' || buffer[11] > '9')
        return PEERFalse;
    // A number past the largest id is no id (it would overflow).
    long long id = 0;
    for (const char* c = buffer + 11; *c >= '0' && *c <= '9'; ++c) {
        id = id * 10 + (*c - '0');
        if (id > 0x7FFFFFFF)
            return PEERFalse;
    }
    // The results are written after the checks have passed, so a refused name leaves the caller's
    // values as they were.
    if (IP != nullptr)
        *IP = address;
    if (profileID != nullptr)
        *profileID = static_cast<int>(id);
    return PEERTrue;
}

void piMangleTitleRoom(char* buffer, const char* title)
{
    std::snprintf(buffer, PI_ROOM_NAME_SIZE, "#GSP!%s", title != nullptr ? title : "");
}
