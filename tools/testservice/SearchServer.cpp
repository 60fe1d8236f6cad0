/*
 * Answers one profile search on each connection, then has it closed. OnMessage filters the
 * accounts by nick and e-mail, skips as many matches as the client asks, and sends a page with a
 * flag that tells whether more remain.
 */
#include "tools/testservice/SearchServer.h"

#include <cctype>
#include <cstdlib>

#include "tools/testservice/Accounts.h"
#include "tools/testservice/KeyValueServer.h"

namespace testservice {

namespace {

constexpr int kSearchPort = 29901;

std::string lower(std::string text)
{
    // tolower is undefined for negative values, so each char passes through unsigned char first.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

class SearchServer : public KeyValueServer {
public:
    SearchServer() : KeyValueServer(kSearchPort) {}
    const char* Name() const override { return "search"; }

protected:
    bool OnConnect(KeyValueClient&) override { return true; }

    void OnMessage(KeyValueClient& client, const std::string& message) override
    {
        // Set before anything else, so that a refused request ends the connection as well.
        client.closing = true;
        if (message.rfind("\\search\\", 0) != 0) {
            Send(client, "\\error\\\\err\\3328\\errmsg\\Not a search.\\final\\");
            return;
        }
        std::string nick, email, skipText;
        Value(message, "nick", &nick);
        Value(message, "email", &email);
        Value(message, "skip", &skipText);
        int skip = std::atoi(skipText.c_str());
        // A negative skip would turn into a huge index when cast to size_t below.
        if (skip < 0)
            skip = 0;
        // A nick matches as the start of an account's nick; an e-mail exactly.
        std::vector<Account> found;
        for (const Account& a : LoadAccounts(ServiceOptions().dir)) {
            // An empty nick or e-mail does not filter; with both empty every account matches.
            if (!nick.empty() && lower(a.nick).rfind(lower(nick), 0) != 0)
                continue;
            if (!email.empty() && lower(a.email) != lower(email))
                continue;
            found.push_back(a);
        }
        std::string reply;
        int shown = 0;
        for (size_t i = static_cast<size_t>(skip); i < found.size() && shown < kSearchPageSize; ++i, ++shown) {
            const Account& a = found[i];
            reply += "\\bsr\\" + std::to_string(a.profileid) + "\\nick\\" + a.nick + "\\firstname\\\\lastname\\\\email\\" +
                     a.email;
        }
        // With 7 matches and pages of 3, skip 3 shows 3 and 6 < 7 sets the flag; skip 6 shows 1
        // and 7 < 7 clears it.
        bool more = static_cast<size_t>(skip + shown) < found.size();
        reply += std::string("\\bsrdone\\\\more\\") + (more ? "1" : "0") + "\\final\\";
        Record("search.log", "search " + nick + " skip " + std::to_string(skip) + " shown " + std::to_string(shown));
        Send(client, reply);
    }
};

}  // namespace

std::unique_ptr<Server> MakeSearchServer() { return std::make_unique<SearchServer>(); }

}  // namespace testservice
