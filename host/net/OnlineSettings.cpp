/*
 * Reads the online service's settings from "online.cfg" once and serves them from memory after
 * that. The first request takes the lock, resets the settings to their defaults and sends each
 * line through a check for its key; a value that passes replaces the default, and one that fails
 * is reported by line number and leaves the setting as it was. When a key is repeated, the last
 * valid line wins. Forgetting the settings only marks them stale, and the next request does the
 * reading.
 */
#include "host/net/OnlineSettings.h"

#include <arpa/inet.h>

#include <cstdlib>
#include <mutex>

#include "host/ee/ee.h"
#include "host/net/NetInternal.h"

namespace {

constexpr size_t kMaxSettingsBytes = 16 * 1024;

// Guards gLoaded and the loading of gSettings.
std::mutex gLock;
bool gLoaded = false;
netOnlineSettings gSettings;

// Callers pass fixed texts for why, never the key or value, so a secret mistyped in the file does
// not reach the log.
void complain(const std::string& path, int line, const char* why)
{
    std::string message = path + " line " + std::to_string(line) + ": " + why + "; ignored";
    eeWarn(message.c_str());
}

// Checks the form only and looks nothing up. 253 characters is the longest a DNS name can be. An
// empty value fails, so "chat =" is reported.
bool hostName(const std::string& value)
{
    if (value.empty() || value.size() > 253)
        return false;
    for (char c : value)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-'))
            return false;
    return true;
}

// Printable characters without blanks: a setting that goes into a command
// line must not carry another.
bool printableWord(const std::string& value)
{
    for (char c : value)
        if (static_cast<unsigned char>(c) <= ' ' || static_cast<unsigned char>(c) >= 127)
            return false;
    return true;
}

void apply(const std::string& path, int line, const std::string& key, const std::string& value)
{
    // The two arrays run in parallel: a new host goes at the same place in both, and the loop's
    // count of 6 must follow.
    std::string* hosts[] = {&gSettings.chat,    &gSettings.presence, &gSettings.search, &gSettings.stats,
                            &gSettings.natneg1, &gSettings.natneg2};
    const char* names[] = {"chat", "presence", "search", "stats", "natneg1", "natneg2"};
    for (size_t i = 0; i < 6; ++i) {
        if (key == names[i]) {
            if (!hostName(value))
                return complain(path, line, "not a host name");
            *hosts[i] = value;
            return;
        }
    }
    // The port is optional: "host:8080" gives port 8080 and "host" gives 80. Both parts are
    // checked before either is stored, so a bad port does not leave a new host with the old port.
    if (key == "web") {
        std::string host = value;
        unsigned short port = 80;
        size_t colon = value.find(':');
        if (colon != std::string::npos) {
            host = value.substr(0, colon);
            std::string digits = value.substr(colon + 1);
            char* end = nullptr;
            long n = std::strtol(digits.c_str(), &end, 10);
            // The empty test is needed because strtol on "" also stops at the terminating NUL and
            // would pass the *end check.
            if (digits.empty() || *end || n < 1 || n > 65535)
                return complain(path, line, "not a port from 1 to 65535");
            port = static_cast<unsigned short>(n);
        }
        if (!hostName(host))
            return complain(path, line, "not a host name");
        gSettings.web = host;
        gSettings.webPort = port;
        return;
    }
    if (key == "link_peer") {
        in_addr address;
        if (value.size() > 15 || inet_pton(AF_INET, value.c_str(), &address) != 1)
            return complain(path, line, "not a dotted address");
        gSettings.linkPeer = value;
        return;
    }
    if (key == "link_cookie") {
        char* end = nullptr;
        long n = std::strtol(value.c_str(), &end, 10);
        if (value.empty() || *end || n < 1 || n > 0x7FFFFFFF)
            return complain(path, line, "not a cookie from 1 to 2147483647");
        gSettings.linkCookie = static_cast<int>(n);
        return;
    }
    if (key == "chat_secure") {
        if (value != "0" && value != "1")
            return complain(path, line, "not 0 or 1");
        gSettings.chatSecure = value == "1";
        return;
    }
    if (key == "chat_nick") {
        if (value.empty() || value.size() > 63 || !printableWord(value))
            return complain(path, line, "not a nick of 1 to 63 characters without blanks");
        gSettings.chatNick = value;
        return;
    }
    if (key == "chat_channel") {
        // The size test comes first, so value[0] is there to read. The comma needs its own test
        // because printableWord lets it through.
        if (value.size() < 2 || value.size() > 256 || (value[0] != '#' && value[0] != '&') || !printableWord(value) ||
            value.find(',') != std::string::npos)
            return complain(path, line, "not a channel name (# or & and up to 255 more characters)");
        gSettings.chatChannel = value;
        return;
    }
    if (key == "secret_key") {
        // Said to be wrong without saying what it is.
        if (value.empty() || value.size() > 64)
            return complain(path, line, "a key that is empty or longer than 64 characters");
        gSettings.secretKey = value;
        return;
    }
    if (key == "login_filler") {
        if (value.size() != 48)
            return complain(path, line, "a filler that is not 48 characters");
        gSettings.loginFiller = value;
        return;
    }
    if (key == "stats_link_key") {
        if (value.empty() || value.size() > 15)
            return complain(path, line, "a link key that is empty or longer than 15 characters");
        gSettings.statsLinkKey = value;
        return;
    }
    if (key == "stats_multiplier") {
        char* end = nullptr;
        // Base 0 takes decimal, 0x hexadecimal and leading-0 octal, so "0x10" is 16 and "010" is
        // 8. "-1" wraps to the largest 64-bit value and is refused by the range test.
        unsigned long long n = std::strtoull(value.c_str(), &end, 0);
        if (value.empty() || *end || n > 0xFFFFFFFFull)
            return complain(path, line, "not a 32-bit number");
        gSettings.statsMultiplier = static_cast<uint32_t>(n);
        return;
    }
    complain(path, line, "an unknown setting");
}

void load()
{
    // Reset first, so each early return below leaves complete defaults and nothing from an earlier
    // read.
    gSettings = netOnlineSettings{};
    const char* dir = eeExistingUserDirectory();
    if (!dir)
        return;
    std::string path = std::string(dir) + "/online.cfg";
    std::string text;
    int found = netReadSmallFile(path, kMaxSettingsBytes, text);
    if (found == 0)
        return;
    if (found < 0) {
        std::string message = path + " is not a file of at most 16 KB; ignored";
        eeWarn(message.c_str());
        return;
    }
    netForEachSettingLine(text, [&](int line, const std::string& raw) {
        size_t eq = raw.find('=');
        if (eq == std::string::npos)
            complain(path, line, "not a 'key = value' line");
        else
            apply(path, line, netTrim(raw.substr(0, eq)), netTrim(raw.substr(eq + 1)));
        // Goes on after a bad line, so one mistake costs only its own setting.
        return true;
    });
}

}  // namespace

const netOnlineSettings& netHostOnlineSettings()
{
    // Held through the load, so threads that ask at the same time wait for one complete read. The
    // returned reference outlives the lock, which holds up only while nobody forces a reload.
    std::lock_guard<std::mutex> lock(gLock);
    if (!gLoaded) {
        eeHostHeap hostHeap;
        load();
        gLoaded = true;
    }
    return gSettings;
}

void netHostForgetOnlineSettings()
{
    std::lock_guard<std::mutex> lock(gLock);
    // The old values stay readable through earlier references until the next request overwrites
    // them in place.
    gLoaded = false;
}
