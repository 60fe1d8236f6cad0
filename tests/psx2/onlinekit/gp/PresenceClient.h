// One presence client in a test, with what its callbacks heard.
#pragma once

#include <string>
#include <vector>

#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/gp/gpi.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/md5/md5.h"
#include "tests/psx2/onlinekit/ServiceFixture.h"

namespace presencetest {

// Wraps one presence connection for a test. Client opens it, points the global host names at the
// test's server and destroys it at the end; the callbacks copy what they are told into its Heard,
// which the test reads after pumping Process. The callbacks hold the address of that Heard, so a
// Client must stay where it was built. The text helpers serve tests that read or answer the
// client's messages by hand.
inline std::string digestOf(const std::string& text)
{
    char out[33];
    MD5DigestText(text.c_str(), out);
    return out;
}

// The value of a key in a message the client sent.
inline std::string valueOf(const std::string& message, const std::string& key)
{
    // Both backslashes belong to the search, so a key is not found inside a longer one: "id" does
    // not match "\profileid\".
    size_t at = message.find("\\" + key + "\\");
    if (at == std::string::npos)
        return "";
    size_t start = at + key.size() + 2;
    // In "\nick\al\x" the key is at 0 and the value starts at 0 + 4 + 2 = 6. If no backslash
    // follows, the count is larger than the rest and substr stops at the end of the message.
    return message.substr(start, message.find('\\', start) - start);
}

// A plain copy of an argument keeps only its pointers, so error texts and matches are copied into
// lists of their own, with the same index as errors and pages.
struct Heard {
    std::vector<GPErrorArg> errors;
    std::vector<std::string> errorTexts;
    bool loginDone = false;
    GPConnectResponseArg login{};
    std::vector<std::pair<int, std::string>> messages;
    std::vector<std::pair<int, std::string>> requests;
    std::vector<GPBuddyStatusArg> statuses;
    std::vector<GPGameInviteArg> invites;
    std::vector<GPProfileInfoArg> infos;
    std::vector<GPSearchResultArg> pages;
    std::vector<std::vector<GPSearchMatch>> pageMatches;
    // 0 reads every page.
    int stopAfterPages = 0;
};

inline void OnError(GPConnection*, void* arg, void* param)
{
    Heard* heard = static_cast<Heard*>(param);
    GPErrorArg* e = static_cast<GPErrorArg*>(arg);
    heard->errors.push_back(*e);
    heard->errorTexts.push_back(e->errorString ? e->errorString : "");
}
inline void OnLogin(GPConnection*, void* arg, void* param)
{
    Heard* heard = static_cast<Heard*>(param);
    heard->loginDone = true;
    heard->login = *static_cast<GPConnectResponseArg*>(arg);
}
inline void OnMessage(GPConnection*, void* arg, void* param)
{
    GPBuddyMessageArg* m = static_cast<GPBuddyMessageArg*>(arg);
    static_cast<Heard*>(param)->messages.emplace_back(m->profile, m->message);
}
inline void OnRequest(GPConnection*, void* arg, void* param)
{
    GPBuddyRequestArg* r = static_cast<GPBuddyRequestArg*>(arg);
    static_cast<Heard*>(param)->requests.emplace_back(r->profile, r->reason);
}
inline void OnStatus(GPConnection*, void* arg, void* param)
{
    static_cast<Heard*>(param)->statuses.push_back(*static_cast<GPBuddyStatusArg*>(arg));
}
inline void OnInvite(GPConnection*, void* arg, void* param)
{
    static_cast<Heard*>(param)->invites.push_back(*static_cast<GPGameInviteArg*>(arg));
}
inline void OnInfo(GPConnection*, void* arg, void* param)
{
    static_cast<Heard*>(param)->infos.push_back(*static_cast<GPProfileInfoArg*>(arg));
}
inline void OnPage(GPConnection*, void* arg, void* param)
{
    Heard* heard = static_cast<Heard*>(param);
    GPSearchResultArg* page = static_cast<GPSearchResultArg*>(arg);
    heard->pages.push_back(*page);
    heard->pageMatches.emplace_back(page->matches, page->matches + page->numMatches);
    if (heard->stopAfterPages && static_cast<int>(heard->pages.size()) >= heard->stopAfterPages)
        page->more = GP_DONE;
}

struct Client {
    GPConnection connection = nullptr;
    Heard heard;

    explicit Client(const char* presenceHost)
    {
        EXPECT_EQ(gpInitialize(&connection, 765), GP_NO_ERROR);
        // These names are global: the Client built last decides where later logins go.
        std::snprintf(GPConnectionManagerHostname, sizeof GPConnectionManagerHostname, "%s", presenceHost);
        std::snprintf(GPSearchManagerHostname, sizeof GPSearchManagerHostname, "%s", presenceHost);
        gpSetCallback(&connection, GP_ERROR, OnError, &heard);
    }
    ~Client() { gpDestroy(&connection); }
    GPIClient* operator->() const { return gpiClient(&connection); }
    void Process() { gpProcess(&connection); }
    std::function<void()> Pump()
    {
        // Captures this, so the function must not outlive the Client.
        return [this] { Process(); };
    }
    GPResult Login(const char* nick, const char* password, bool newUser = false)
    {
        std::string email = std::string(nick) + "@krex2004ps2.com";
        return newUser ? gpConnectNewUser(&connection, nick, email.c_str(), password, GP_NO_FIREWALL,
                                          GP_NON_BLOCKING, OnLogin, &heard)
                       : gpConnect(&connection, nick, email.c_str(), password, GP_NO_FIREWALL, GP_NON_BLOCKING,
                                   OnLogin, &heard);
    }
    bool WaitLogin(double seconds = 5.0)
    {
        // loginDone is set by refusals too, so callers still check login.result. It stays set
        // until Heard is cleared.
        return servicetest::PumpUntil([this] { return heard.loginDone; }, Pump(), seconds);
    }
    int State() const { return gpiClient(&connection)->connectState; }
};

}  // namespace presencetest
