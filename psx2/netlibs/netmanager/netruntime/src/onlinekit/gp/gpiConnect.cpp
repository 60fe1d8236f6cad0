// The login: the connection manager's challenge, the proofs both ways, the
// optional creation of the account first, and the disconnect.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/ee/HostRandom.h"
#include "host/net/OnlineSettings.h"
#include "host/net/eenet.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/gp/gpi.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/md5/md5.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/nonport/nonport.h"

// Logs the client in and takes it down again. gpiConnect checks and stores the credentials, adds
// an operation and has gpiStartConnect open the sockets; gpiCheckConnect then notices when the
// connection is up. gpiProcessConnect handles the server's answers by operation->state: 1 waits
// for the challenge, 3 for a new account, 2 for the server's proof. GPILoginData carries both
// challenges and the password hash between these steps. gpiDisconnect closes the sockets and
// clears the login, also after a failed start.
char GPConnectionManagerHostname[64] = "";

namespace {

// Kept in host byte order and converted where the address is filled in.
constexpr int kConnectionManagerPort = 29900;

// Records the text, reports it as fatal and returns the code, so callers can fail in one
// statement.
GPResult networkFailure(GPConnection* connection, const char* text)
{
    gpiSetError(connection, GP_NETWORK, text);
    gpiCallErrorCallback(connection, GP_NETWORK_ERROR, GP_FATAL);
    return GP_NETWORK_ERROR;
}

// Returns the same result as networkFailure; only the recorded error code, GP_PARSE, tells the two
// apart.
GPResult parseFailure(GPConnection* connection, const char* text)
{
    gpiSetError(connection, GP_PARSE, text);
    gpiCallErrorCallback(connection, GP_NETWORK_ERROR, GP_FATAL);
    return GP_NETWORK_ERROR;
}

const char kUnexpected[] = "Unexpected data was received from the server.";
// Spelled as the client has always spelled it.
const char kUnexepected[] = "Unexepected data was received from the server.";

// A challenge nobody can predict: the operating system's random source.
bool makeUserChallenge(char out[33])
{
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    int made = 0;
    // Some bytes are rejected, so one batch of 64 may not yield 32 characters; the loop then draws
    // another.
    while (made < 32) {
        unsigned char bytes[64];
        // On failure the output is incomplete and has no terminator, so the caller must not use
        // it.
        if (!eeRandomBytes(bytes, sizeof bytes))
            return false;
        // Byte 65 gives 65 % 62 = 3, the letter D, while byte 250 is skipped. Bytes left over
        // after the 32nd character are ignored.
        for (unsigned char b : bytes) {
            // 248 = 4 x 62: larger bytes would favour the first letters.
            if (b < 248 && made < 32)
                out[made++] = kAlphabet[b % 62];
        }
    }
    out[32] = '\0';
    return true;
}

// Queues the account request from the fields gpiConnect stored. The login itself has to wait for
// the answer, which gpiProcessConnect expects in state 3.
GPResult queueNewUser(GPConnection* connection)
{
    GPIClient* client = gpiClient(connection);
    GPITextBuffer* out = &client->outputBuffer;
    GPResult r = gpiAppendStringToBuffer(connection, out, "\\newuser\\\\email\\");
    if (r == GP_NO_ERROR)
        r = gpiAppendStringToBuffer(connection, out, client->email);
    if (r == GP_NO_ERROR)
        r = gpiAppendStringToBuffer(connection, out, "\\nick\\");
    if (r == GP_NO_ERROR)
        r = gpiAppendStringToBuffer(connection, out, client->nick);
    // The service must learn the new account's password.
    if (r == GP_NO_ERROR)
        r = gpiAppendStringToBuffer(connection, out, "\\password\\");
    if (r == GP_NO_ERROR)
        r = gpiAppendStringToBuffer(connection, out, client->password);
    if (r == GP_NO_ERROR)
        r = gpiAppendStringToBuffer(connection, out, "\\productid\\");
    if (r == GP_NO_ERROR)
        r = gpiAppendIntToBuffer(connection, out, client->productID);
    if (r == GP_NO_ERROR)
        r = gpiAppendStringToBuffer(connection, out, "\\id\\1\\final\\");
    return r;
}

}  // namespace

// Hashes, in this order, the password hash, the filler, nick@email, the two challenges and the
// password hash again. The client's response puts its own challenge first and the server's proof
// puts the server's first, so the two digests differ and the response sent back would not pass as
// the proof. The output is 32 hex digits and a terminator.
void gpiLoginDigest(const char* passwordHash, const char* filler, const char* nick, const char* email,
                    const char* firstChallenge, const char* secondChallenge, char out[33])
{
    MD5Context context;
    MD5Init(&context);
    MD5Update(&context, passwordHash, std::strlen(passwordHash));
    MD5Update(&context, filler, std::strlen(filler));
    MD5Update(&context, nick, std::strlen(nick));
    MD5Update(&context, "@", 1);
    MD5Update(&context, email, std::strlen(email));
    MD5Update(&context, firstChallenge, std::strlen(firstChallenge));
    MD5Update(&context, secondChallenge, std::strlen(secondChallenge));
    MD5Update(&context, passwordHash, std::strlen(passwordHash));
    unsigned char digest[16];
    MD5Final(digest, &context);
    MD5Print(digest, out);
}

// In non-blocking use, GP_NO_ERROR means only that the login has started; its outcome comes
// through the callback. A client that is already connecting or connected is refused.
GPResult gpiConnect(GPConnection* connection, const char nick[], const char email[], const char password[],
                    GPEnum firewall, GPIBool newuser, GPEnum blocking, GPCallback callback, void* param)
{
    GPIClient* client = gpiClient(connection);
    // A client that was disconnected earlier is reset first, so the same object can log in again.
    if (client->connectState == GPI_DISCONNECTED) {
        GPResult result = gpiReset(connection);
        if (result != GP_NO_ERROR)
            return result;
    }
    if (client->connectState != GPI_NOT_CONNECTED) {
        gpiSetErrorString(connection, "Invalid connection.");
        return GP_PARAMETER_ERROR;
    }
    if (!nick || !nick[0]) {
        gpiSetErrorString(connection, "Invalid nick.");
        return GP_PARAMETER_ERROR;
    }
    if (!email || !email[0]) {
        gpiSetErrorString(connection, "Invalid email.");
        return GP_PARAMETER_ERROR;
    }
    if (!password || !password[0]) {
        gpiSetErrorString(connection, "Invalid password.");
        return GP_PARAMETER_ERROR;
    }
    if (firewall != GP_NO_FIREWALL && firewall != GP_FIREWALL) {
        gpiSetErrorString(connection, "Invalid firewall.");
        return GP_PARAMETER_ERROR;
    }
    client->firewall = firewall == GP_FIREWALL ? GPITrue : GPIFalse;
    // Copied through temporaries: a retry passes the client's own fields.
    char nickCopy[31], emailCopy[51], passwordCopy[31];
    // The sizes include the terminator, which limits nick and password to 30 characters and the
    // email to 50.
    strzcpy(nickCopy, nick, sizeof nickCopy);
    strzcpy(emailCopy, email, sizeof emailCopy);
    strzcpy(passwordCopy, password, sizeof passwordCopy);
    std::memcpy(client->nick, nickCopy, sizeof nickCopy);
    std::memcpy(client->email, emailCopy, sizeof emailCopy);
    // The stored email feeds the digests, the requests and the profile lookup, so it is lowered
    // once here and they all see the same spelling.
    _strlwr(client->email);
    std::memcpy(client->password, passwordCopy, sizeof passwordCopy);
    // Only the temporary copy is wiped; client->password is still needed for the account request
    // and the login hash.
    gpiWipe(passwordCopy, sizeof passwordCopy);

    GPILoginData* data = static_cast<GPILoginData*>(gpiMalloc(sizeof(GPILoginData)));
    if (!data) {
        gpiSetError(connection, GP_GENERAL, "Out of memory.");
        return GP_MEMORY_ERROR;
    }
    std::memset(data, 0, sizeof *data);
    data->newuser = newuser;
    GPIOperation_s* operation = nullptr;
    GPResult result = gpiAddOperation(connection, GPI_CONNECT, data, &operation, blocking, callback, param);
    // The data is freed here only because no operation took it over; after a successful add it is
    // reached through operation->data.
    if (result != GP_NO_ERROR) {
        gpiFree(data);
        return result;
    }
    result = gpiStartConnect(connection, operation);
    // The result is stored before the operation is passed on as failed, and the disconnect comes
    // last. It also closes the sockets that a half-finished start left open.
    if (result != GP_NO_ERROR) {
        operation->result = result;
        gpiFailedOpCallback(connection, operation);
        gpiDisconnect(connection, GPIFalse);
        return result;
    }
    // Blocking use handles the login inside this call and returns the outcome of the processing.
    if (blocking == GP_BLOCKING)
        return gpiProcess(connection, 1);
    return GP_NO_ERROR;
}

// Opens a listening socket for peer links, unless there is a firewall, and then begins connecting
// to the server. Failures return at once without closing anything; the cleanup is left to
// gpiConnect.
GPResult gpiStartConnect(GPConnection* connection, GPIOperation_s* operation)
{
    GPIClient* client = gpiClient(connection);
    if (client->firewall) {
        // Behind a firewall other players cannot reach this client, so there is no listening
        // socket, and port 0 is what the login will announce.
        client->peerSocket = -1;
        client->peerPort = 0;
    } else {
        client->peerSocket = sceEENetSocket(SCE_EENET_AF_INET, SCE_EENET_SOCK_STREAM, 0);
        if (client->peerSocket < 0)
            return networkFailure(connection, "There was an error creating a socket.");
        // Non-blocking, so that accepting peers cannot stall the process pass.
        if (!SetSockBlocking(client->peerSocket, 0))
            return networkFailure(connection, "There was an error making a socket non-blocking.");
        // The port and address stay zero, which lets the system choose a free port on any local
        // interface.
        sceEENetSockaddrIn local{};
        local.sin_len = sizeof local;
        local.sin_family = SCE_EENET_AF_INET;
        if (sceEENetBind(client->peerSocket, reinterpret_cast<sceEENetSockaddr*>(&local), sizeof local) < 0)
            return networkFailure(connection, "There was an error binding a socket.");
        if (sceEENetListen(client->peerSocket, 128) < 0)
            return networkFailure(connection, "There was an error listening on a socket.");
        sceEENetSockaddrIn bound{};
        int length = sizeof bound;
        // Asks which port the system chose, since the login has to announce it.
        if (sceEENetGetsockname(client->peerSocket, reinterpret_cast<sceEENetSockaddr*>(&bound), &length) < 0)
            return networkFailure(connection, "There was an error getting a socket's addres.");
        // Stays in network byte order; gpiSendLogin converts it when writing the port.
        client->peerPort = bound.sin_port;
    }
    client->cmSocket = sceEENetSocket(SCE_EENET_AF_INET, SCE_EENET_SOCK_STREAM, 0);
    if (client->cmSocket < 0)
        return networkFailure(connection, "There was an error creating a socket.");
    if (!SetSockBlocking(client->cmSocket, 0))
        return networkFailure(connection, "There was an error making a socket non-blocking.");
    // An empty host name skips the lookup and ends in the same error as a name that cannot be
    // resolved.
    sceEENetHostent* host = GPConnectionManagerHostname[0] ? sceEENetGethostbyname(GPConnectionManagerHostname) : nullptr;
    if (!host || !host->h_addr_list || !host->h_addr_list[0])
        return networkFailure(connection, "Could not resolve connection mananger host name.");
    sceEENetSockaddrIn remote{};
    remote.sin_len = sizeof remote;
    remote.sin_family = SCE_EENET_AF_INET;
    // The resolved IPv4 address is already in network byte order, so its 4 bytes are copied
    // unchanged.
    std::memcpy(&remote.sin_addr.s_addr, host->h_addr_list[0], 4);
    remote.sin_port = sceEENetHtons(kConnectionManagerPort);
    if (sceEENetConnect(client->cmSocket, reinterpret_cast<sceEENetSockaddr*>(&remote), sizeof remote) < 0) {
        int error = *__sceEENetThreadErrno();
        // A non-blocking connect usually cannot finish at once. These two codes mean that it is
        // under way, and gpiCheckConnect follows it from there.
        if (error != SCE_EENET_EAGAIN && error != SCE_EENET_EINPROGRESS)
            return networkFailure(connection, "There was an error connecting a socket.");
    }
    // Set only after every step has succeeded: the operation now waits for the challenge, and the
    // client counts as connecting.
    operation->state = 1;
    client->connectState = GPI_CONNECTING;
    return GP_NO_ERROR;
}

// Polls the connection without waiting. While it is pending nothing changes and the call can be
// repeated; once it is up the client moves to negotiating.
GPResult gpiCheckConnect(GPConnection* connection)
{
    GPIClient* client = gpiClient(connection);
    int state = GPI_CHECK_PENDING;
    GPResult result = gpiCheckSocketConnect(connection, client->cmSocket, &state);
    if (result != GP_NO_ERROR)
        return result;
    // A refusal is reported as a fatal server error with its own code, apart from failures of the
    // socket check itself.
    if (state == GPI_CHECK_REFUSED) {
        gpiSetError(connection, GP_LOGIN_CONNECTION_FAILED, "The server has refused the connection.");
        gpiCallErrorCallback(connection, GP_SERVER_ERROR, GP_FATAL);
        return GP_SERVER_ERROR;
    }
    if (state == GPI_CHECK_CONNECTED)
        client->connectState = GPI_NEGOTIATING;
    return GP_NO_ERROR;
}

// Queues the login request. It needs the server's challenge in data, and it leaves the user
// challenge and password hash there because checking the server's proof needs them again.
GPResult gpiSendLogin(GPConnection* connection, GPILoginData* data)
{
    GPIClient* client = gpiClient(connection);
    if (!makeUserChallenge(data->userChallenge))
        return networkFailure(connection, "There was an error making the login challenge.");
    MD5DigestText(client->password, data->passwordHash);
    const std::string& filler = netHostOnlineSettings().loginFiller;
    char response[33];
    // The client's own challenge comes first here; the check of the server's proof swaps the two.
    gpiLoginDigest(data->passwordHash, filler.c_str(), client->nick, client->email, data->userChallenge,
                   data->serverChallenge, response);
    if (client->infoCaching) {
        // A cached profile for this nick and email supplies the ids known from an earlier login.
        GPIProfile* profile = gpiFindProfileByUser(connection, client->nick, client->email);
        if (profile) {
            client->userid = profile->userId;
            client->profileid = profile->profileId;
        }
    }
    GPITextBuffer* out = &client->outputBuffer;
    GPResult r = gpiAppendStringToBuffer(connection, out, "\\login\\\\challenge\\");
    if (r == GP_NO_ERROR)
        r = gpiAppendStringToBuffer(connection, out, data->userChallenge);
    if (r == GP_NO_ERROR)
        r = gpiAppendStringToBuffer(connection, out, "\\user\\");
    if (r == GP_NO_ERROR)
        r = gpiAppendStringToBuffer(connection, out, client->nick);
    if (r == GP_NO_ERROR)
        r = gpiAppendCharToBuffer(connection, out, '@');
    if (r == GP_NO_ERROR)
        r = gpiAppendStringToBuffer(connection, out, client->email);
    // An id of 0 means unknown, and its key is then left out of the request.
    if (r == GP_NO_ERROR && client->userid != 0) {
        r = gpiAppendStringToBuffer(connection, out, "\\userid\\");
        if (r == GP_NO_ERROR)
            r = gpiAppendIntToBuffer(connection, out, client->userid);
    }
    if (r == GP_NO_ERROR && client->profileid != 0) {
        r = gpiAppendStringToBuffer(connection, out, "\\profileid\\");
        if (r == GP_NO_ERROR)
            r = gpiAppendIntToBuffer(connection, out, client->profileid);
    }
    if (r == GP_NO_ERROR)
        r = gpiAppendStringToBuffer(connection, out, "\\response\\");
    if (r == GP_NO_ERROR)
        r = gpiAppendStringToBuffer(connection, out, response);
    if (r == GP_NO_ERROR && client->firewall)
        r = gpiAppendStringToBuffer(connection, out, "\\firewall\\1");
    if (r == GP_NO_ERROR)
        r = gpiAppendStringToBuffer(connection, out, "\\port\\");
    // The port goes out as a signed 16-bit number, so 50000 is written as -15536, while ports up
    // to 32767 look as usual.
    if (r == GP_NO_ERROR)
        r = gpiAppendIntToBuffer(connection, out, static_cast<int16_t>(sceEENetNtohs(static_cast<uint16_t>(client->peerPort))));
    if (r == GP_NO_ERROR)
        r = gpiAppendStringToBuffer(connection, out, "\\id\\1\\final\\");
    return r;
}

// Handles one server message for the login. A normal login goes from state 1 to 2; with a new
// account it goes from 1 to 3 and then 2. Error messages are looked at before the state.
GPResult gpiProcessConnect(GPConnection* connection, GPIOperation_s* operation, const char* input)
{
    GPIClient* client = gpiClient(connection);
    GPILoginData* data = static_cast<GPILoginData*>(operation->data);
    if (gpiCheckForError(connection, input, GPIFalse)) {
        // The ids sent with the login belong to a deleted profile. The profile is forgotten, the
        // error and both ids are cleared, and a retry is asked for instead of failing. Without the
        // ids the next login identifies the user by nick and email alone.
        if (client->errorCode == GP_LOGIN_PROFILE_DELETED && client->profileid != 0) {
            // Must run before profileid is set to 0 below, since it needs the old id.
            gpiRemoveProfileByID(connection, client->profileid);
            client->errorCode = GP_GENERAL;
            client->errorString[0] = '\0';
            client->fatalError = GPIFalse;
            client->userid = 0;
            client->profileid = 0;
            client->retryConnect = GPITrue;
            return GP_NO_ERROR;
        }
        char value[16];
        // This refusal may name a profile id, which is stored in the client before the error
        // callback is called.
        if (client->errorCode == GP_NEWUSER_BAD_NICK && gpiValueForKey(input, "\\pid\\", value, sizeof value))
            client->profileid = std::atoi(value);
        gpiCallErrorCallback(connection, GP_SERVER_ERROR, gpiHasKey(input, "\\fatal\\") ? GP_FATAL : GP_NON_FATAL);
        return GP_SERVER_ERROR;
    }
    char value[128];
    if (operation->state == 1) {
        if (std::strncmp(input, "\\lc\\1", 5) != 0)
            return parseFailure(connection, kUnexpected);
        // Stored in data rather than in a local because the login digest and the later proof check
        // both use it.
        if (!gpiValueForKey(input, "\\challenge\\", data->serverChallenge, sizeof data->serverChallenge))
            return parseFailure(connection, kUnexpected);
        GPResult r;
        if (data->newuser) {
            r = queueNewUser(connection);
            // With a new account the login has to wait, and state 3 makes the next message be read
            // as the answer to the account request.
            operation->state = 3;
        } else {
            r = gpiSendLogin(connection, data);
            operation->state = 2;
        }
        return r;
    }
    if (operation->state == 3) {
        if (std::strncmp(input, "\\nur\\", 5) != 0)
            return parseFailure(connection, kUnexpected);
        char userid[16], profileid[16];
        if (!gpiValueForKey(input, "\\userid\\", userid, sizeof userid) ||
            !gpiValueForKey(input, "\\profileid\\", profileid, sizeof profileid))
            return parseFailure(connection, kUnexepected);
        // The ids of the new account are stored first, so that gpiSendLogin includes them.
        client->userid = std::atoi(userid);
        client->profileid = std::atoi(profileid);
        operation->state = 2;
        // No new challenge is needed: the one received in state 1 is still in data.
        return gpiSendLogin(connection, data);
    }
    if (operation->state == 2) {
        if (std::strncmp(input, "\\lc\\2", 5) != 0)
            return parseFailure(connection, kUnexpected);
        char sesskey[16], userid[16], profileid[16];
        // All four values are required. The proof gets 33 bytes, room for 32 hex digits and the
        // terminator.
        if (!gpiValueForKey(input, "\\sesskey\\", sesskey, sizeof sesskey) ||
            !gpiValueForKey(input, "\\userid\\", userid, sizeof userid) ||
            !gpiValueForKey(input, "\\profileid\\", profileid, sizeof profileid) ||
            !gpiValueForKey(input, "\\proof\\", value, 33))
            return parseFailure(connection, kUnexepected);
        client->sessKey = std::atoi(sesskey);
        client->userid = std::atoi(userid);
        client->profileid = std::atoi(profileid);
        const std::string& filler = netHostOnlineSettings().loginFiller;
        char proof[33];
        // Computes what the server should have sent, with the server's challenge first. Matching
        // it takes the password hash, so the proof shows that the server knows it.
        gpiLoginDigest(data->passwordHash, filler.c_str(), client->nick, client->email, data->serverChallenge,
                       data->userChallenge, proof);
        // A mismatch ends the login with a fatal error before the client is marked as connected.
        if (std::strncmp(value, proof, 32) != 0) {
            gpiSetError(connection, GP_LOGIN_SERVER_AUTH_FAILED, "Could not authenticate server.");
            gpiCallErrorCallback(connection, GP_NETWORK_ERROR, GP_FATAL);
            return GP_NETWORK_ERROR;
        }
        if (client->infoCaching) {
            GPIProfile* profile = gpiProfileListAdd(connection, client->profileid);
            // The cache entry is a convenience: if it cannot be made, the login still succeeds.
            if (profile)
                profile->userId = client->userid;
        }
        // Set before the callback is queued, so the client already counts as connected when the
        // caller hears of it.
        client->connectState = GPI_CONNECTED;
        if (operation->callback.callback) {
            GPConnectResponseArg* arg = static_cast<GPConnectResponseArg*>(gpiMalloc(sizeof(GPConnectResponseArg)));
            if (!arg) {
                gpiSetError(connection, GP_GENERAL, "Out of memory.");
                return GP_MEMORY_ERROR;
            }
            arg->result = GP_NO_ERROR;
            arg->profile = client->profileid;
            // The operation is passed so that its id goes into the queue entry, which is how a
            // blocking pass picks out this result. Only the id is kept, so the operation can be
            // removed right after.
            GPResult r = gpiAddCallback(connection, operation->callback, arg, operation, GPI_ADD_NORMAL);
            if (r != GP_NO_ERROR)
                return r;
        }
        gpiRemoveOperation(connection, operation);
        return GP_NO_ERROR;
    }
    return GP_NO_ERROR;
}

// May be called repeatedly: once the client is disconnected, further calls do nothing. A client
// that has not connected keeps its state and only has its sockets and remaining data cleaned up.
void gpiDisconnect(GPConnection* connection, GPIBool tellServer)
{
    GPIClient* client = gpiClient(connection);
    if (client->connectState == GPI_DISCONNECTED)
        return;
    if (client->connectState != GPI_NOT_CONNECTED) {
        // A logout needs the session key, which exists only after a completed login.
        if (tellServer && client->connectState == GPI_CONNECTED) {
            gpiAppendStringToBuffer(connection, &client->outputBuffer, "\\logout\\\\sesskey\\");
            gpiAppendIntToBuffer(connection, &client->outputBuffer, client->sessKey);
            gpiAppendStringToBuffer(connection, &client->outputBuffer, "\\final\\");
        }
        // One last try to send, which must come before the sockets are closed. The result is
        // ignored and what the socket does not take is not waited for.
        if (client->cmSocket >= 0 && client->outputBuffer.len > 0) {
            GPIBool closed = GPIFalse;
            gpiSendFromBuffer(connection, client->cmSocket, &client->outputBuffer, &closed, GPITrue, "CM");
        }
        gpiCloseSockets(connection);
        // This state makes the next gpiConnect reset the client first.
        client->connectState = GPI_DISCONNECTED;
        client->userid = 0;
        client->profileid = 0;
    } else {
        // A login start that failed before it connected leaves sockets open.
        gpiCloseSockets(connection);
    }
    gpiFreeLinkState(connection);
    // The profile walk is repeated until a full pass leaves removed false, so it ends only when
    // the cleanup has nothing more to remove.
    bool removed = true;
    while (removed) {
        removed = false;
        gpiProfileMap(connection, gpiProfilesDisconnectCleanup, &removed);
    }
}
