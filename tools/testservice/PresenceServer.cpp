/*
 * Logs players in by challenge and proof, then passes status and buddy messages between them. A
 * connecting client is sent a challenge and stays in kChallenged until login accepts its proof and
 * moves it to kLoggedIn; the messages handled after that must carry the session key from the login
 * reply. Accounts are loaded again from the service folder for each request that needs them, while
 * session state lives in the KeyValueClient. Errors go through fail, which for fatal ones also
 * marks the client to be closed.
 */
#include "tools/testservice/PresenceServer.h"

#include <arpa/inet.h>

#include <cstdlib>
#include <ctime>

#include "host/net/OnlineServiceDefaults.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/md5/md5.h"
#include "tools/testservice/Accounts.h"
#include "tools/testservice/KeyValueServer.h"

namespace testservice {

namespace {

constexpr int kPresencePort = 29900;
constexpr int kKeepAliveSeconds = 20;

// An MD5 digest in hex takes 32 characters, and the terminating zero makes 33.
std::string md5(const std::string& text)
{
    char digest[33];
    MD5Digest(text.data(), text.size(), digest);
    return digest;
}

enum Stage { kChallenged = 0, kLoggedIn = 1 };

class PresenceServer : public KeyValueServer {
public:
    PresenceServer() : KeyValueServer(kPresencePort) {}
    const char* Name() const override { return "presence"; }

protected:
    bool OnConnect(KeyValueClient& client) override
    {
        client.challenge = RandomText(10);
        client.stage = kChallenged;
        return Send(client, "\\lc\\1\\challenge\\" + client.challenge + "\\id\\1\\final\\");
    }

    void OnTick() override
    {
        auto now = std::chrono::steady_clock::now();
        // The loop calls this far more often than every 20 seconds, so the time check sets the
        // pace. One clock serves all clients: a player who has just logged in may get the first
        // keep-alive after less than 20 seconds.
        if (now - m_lastKeepAlive < std::chrono::seconds(kKeepAliveSeconds))
            return;
        m_lastKeepAlive = now;
        for (KeyValueClient& c : Clients())
            if (c.stage == kLoggedIn && !c.closing)
                Send(c, "\\ka\\\\final\\");
    }

    void OnClose(KeyValueClient& client) override
    {
        if (client.stage == kLoggedIn)
            Record("presence.log", "closed " + client.nick);
    }

    void OnMessage(KeyValueClient& client, const std::string& message) override
    {
        // New accounts and logins come before the stage check, as a client has no session yet when
        // it sends them.
        if (message.rfind("\\newuser\\", 0) == 0)
            return newUser(client, message);
        if (message.rfind("\\login\\", 0) == 0)
            return login(client, message);
        if (client.stage != kLoggedIn)
            return fail(client, 0, "You are not logged in.", true, "");
        std::string value;
        Value(message, "sesskey", &value);
        // atoi gives 0 for text that is not a number, and login hands out keys above 0, so such
        // text does not match. The error is not fatal: the client stays connected and logged in.
        if (std::atoi(value.c_str()) != client.sesskey)
            return fail(client, 3, "Bad session key.", false, "");
        if (message.rfind("\\status\\", 0) == 0)
            return status(client, message);
        if (message.rfind("\\bm\\", 0) == 0)
            return buddyMessage(client, message);
        if (message.rfind("\\getprofile\\", 0) == 0)
            return getProfile(client, message);
        if (message.rfind("\\logout\\", 0) == 0) {
            Record("presence.log", "logout " + client.nick);
            // Leaving kLoggedIn keeps OnClose from adding a "closed" record after the "logout"
            // one, and stops keep-alives and other players' messages to this client.
            client.stage = kChallenged;
            client.closing = true;
        }
    }

private:
    // Builds the error reply, with extra pairs placed before the id. The reply is handed to Send
    // before closing is set, so the client still hears why it is cut off.
    void fail(KeyValueClient& client, int code, const std::string& text, bool fatal, const std::string& extra)
    {
        std::string reply = "\\error\\\\err\\" + std::to_string(code) + "\\errmsg\\" + text;
        if (fatal)
            reply += "\\fatal\\";
        reply += extra + "\\id\\1\\final\\";
        Send(client, reply);
        if (fatal)
            client.closing = true;
    }

    // Refuses a taken nick and names the profile id that holds it; otherwise adds the account and
    // replies with its ids. The stage does not change, so the client must still log in.
    void newUser(KeyValueClient& client, const std::string& message)
    {
        std::string email, nick, password;
        Value(message, "email", &email);
        Value(message, "nick", &nick);
        Value(message, "password", &password);
        for (const Account& a : LoadAccounts(ServiceOptions().dir)) {
            if (SameNick(a.nick, nick))
                return fail(client, 513, "The nick is already in use.", true,
                            "\\pid\\" + std::to_string(a.profileid));
        }
        Account made;
        std::string why;
        if (!AddAccount(ServiceOptions().dir, nick, email, password, &made, &why))
            return fail(client, 512, "The account could not be made.", true, "");
        Record("presence.log", "newuser " + made.nick + " " + std::to_string(made.profileid));
        Send(client, "\\nur\\\\userid\\" + std::to_string(made.userid) + "\\profileid\\" +
                         std::to_string(made.profileid) + "\\id\\1\\final\\");
    }

    // Checks the client's proof, then answers with the server's own over the same values with the
    // two challenges swapped, so each side shows it knows the password digest. The session fields
    // are filled in before the reply goes out.
    void login(KeyValueClient& client, const std::string& message)
    {
        std::string userChallenge, user, response, port, profileid;
        if (!Value(message, "challenge", &userChallenge) || !Value(message, "user", &user) ||
            !Value(message, "response", &response))
            return fail(client, 0, "The login was malformed.", true, "");
        size_t at = user.find('@');
        // The nick is the part before the '@'; without one, find gives npos and substr takes the
        // whole text. The proofs below use the full user text as sent.
        std::string nick = user.substr(0, at);
        const Account* account = nullptr;
        // Kept in a local because account points into it until the end of the method; looping over
        // LoadAccounts directly would leave the pointer dangling.
        std::vector<Account> accounts = LoadAccounts(ServiceOptions().dir);
        for (const Account& a : accounts)
            if (SameNick(a.nick, nick))
                account = &a;
        if (!account)
            return fail(client, 258, "The nick provided is incorrect.", true, "");
        // Stands before the proof check, so in this mode a login that names a profile id gets this
        // error whatever its proof. It is not fatal, and the client can try again on the same
        // connection.
        if (ServiceOptions().HasMode("presence-deleted-profile") && Value(message, "profileid", &profileid))
            return fail(client, 262, "The profile has been deleted.", false, "");
        std::string expected = LoginProof(account->passwordDigest, user, userChallenge, client.challenge);
        if (response != expected) {
            Record("presence.log", "refused " + account->nick);
            return fail(client, 260, "The password provided is incorrect.", true, "");
        }
        std::string proof = LoginProof(account->passwordDigest, user, client.challenge, userChallenge);
        // Changes the first digit to one that surely differs: '0' becomes '1', anything else
        // becomes '0'.
        if (ServiceOptions().HasMode("presence-wrong-proof"))
            proof[0] = proof[0] == '0' ? '1' : '0';
        client.stage = kLoggedIn;
        client.nick = account->nick;
        client.email = account->email;
        client.profileid = account->profileid;
        client.text = account->passwordDigest;
        // The random byte sets the thousands: byte 65 and profile id 7 give 1 + 65000 + 7 = 65008.
        // The leading 1 keeps the key above 0 even for byte 0 and profile id 0.
        client.sesskey = 1 + static_cast<int>(static_cast<unsigned char>(RandomText(1)[0])) * 1000 + account->profileid;
        Value(message, "port", &port);
        client.port = static_cast<uint16_t>(std::atoi(port.c_str()));
        Record("presence.log", "login " + account->nick + " " + std::to_string(account->profileid));
        Send(client, "\\lc\\2\\sesskey\\" + std::to_string(client.sesskey) + "\\userid\\" +
                         std::to_string(account->userid) + "\\profileid\\" + std::to_string(account->profileid) +
                         "\\proof\\" + proof + "\\id\\1\\final\\");
        // The login reply has already been handed to Send, so the client sees a successful login
        // first and the fatal error right after it.
        if (ServiceOptions().HasMode("presence-forced-disconnect")) {
            Send(client, "\\error\\\\err\\6\\errmsg\\The session was ended by the service.\\fatal\\\\final\\");
            client.closing = true;
        }
    }

    void status(KeyValueClient& client, const std::string& message)
    {
        std::string status, text, location;
        Value(message, "status", &status);
        Value(message, "statstring", &text);
        Value(message, "locstring", &location);
        Record("presence.log", "status " + client.nick + " " + status + " " + text + " " + location);
        // Every other player hears of it, with the address its peers reach.
        std::string msg = "|s|" + status + "|ss|" + text + "|ls|" + location + "|ip|" +
                          std::to_string(ntohl(client.address)) + "|p|" + std::to_string(client.port);
        for (KeyValueClient& other : Clients())
            if (&other != &client && other.stage == kLoggedIn && !other.closing)
                Send(other, "\\bm\\100\\f\\" + std::to_string(client.profileid) + "\\msg\\" + msg + "\\final\\");
    }

    // Delivers to every open session of the target profile, so a player logged in twice gets it
    // twice. If the target is not logged in, the message is recorded but nobody is told. The
    // sender id comes from the session, not from the message.
    void buddyMessage(KeyValueClient& client, const std::string& message)
    {
        std::string type, target, text;
        Value(message, "bm", &type);
        Value(message, "t", &target);
        Value(message, "msg", &text);
        Record("presence.log", "bm " + std::to_string(client.profileid) + " " + target + " " + type + " " + text);
        for (KeyValueClient& other : Clients()) {
            if (other.stage == kLoggedIn && other.profileid == std::atoi(target.c_str()) && !other.closing) {
                Send(other, "\\bm\\" + type + "\\f\\" + std::to_string(client.profileid) + "\\date\\" +
                                std::to_string(static_cast<long long>(std::time(nullptr))) + "\\msg\\" + text +
                                "\\final\\");
            }
        }
    }

    void getProfile(KeyValueClient& client, const std::string& message)
    {
        std::string profile, id;
        Value(message, "profileid", &profile);
        Value(message, "id", &id);
        for (const Account& a : LoadAccounts(ServiceOptions().dir)) {
            if (a.profileid != std::atoi(profile.c_str()))
                continue;
            // The signature covers the target's digest and both ids, so it holds for this
            // requester alone. The request's id is echoed to let the client match the reply.
            Send(client, "\\pi\\\\profileid\\" + std::to_string(a.profileid) + "\\nick\\" + a.nick + "\\email\\" +
                             a.email + "\\sig\\" + PeerSignature(a.passwordDigest, a.profileid, client.profileid) +
                             "\\id\\" + id + "\\final\\");
            return;
        }
        Send(client, "\\error\\\\err\\2561\\errmsg\\There is no such profile.\\id\\" + id + "\\final\\");
    }

    std::chrono::steady_clock::time_point m_lastKeepAlive = std::chrono::steady_clock::now();
};

}  // namespace

// The order of the ids matters: target 7 and requester 9 append "79" to the digest, the reverse
// appends "97".
std::string PeerSignature(const std::string& targetDigest, int targetProfile, int requesterProfile)
{
    return md5(targetDigest + std::to_string(targetProfile) + std::to_string(requesterProfile));
}

// The client's proof puts its own challenge first, the server's proof puts the server's first;
// swapping them gives a different digest.
std::string LoginProof(const std::string& digest, const std::string& user, const std::string& first,
                       const std::string& second)
{
    return md5(digest + onlinedefaults::kLoginFiller + user + first + second + digest);
}

std::unique_ptr<Server> MakePresenceServer() { return std::make_unique<PresenceServer>(); }

}  // namespace testservice
