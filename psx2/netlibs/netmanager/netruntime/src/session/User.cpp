/*
 * Signs the local user in to the online service through the GP library and holds that user's name,
 * address, password and public attributes. beginConnect replaces the user in m_pLocalUser, whose
 * constructor opens a GP connection because its URL matches the transport's, and starts a
 * non-blocking connect. DoWork must then be called regularly, since replies arrive through
 * gpProcess; the callbacks turn them into a new m_state, and errors also reach the registered
 * handler. Disconnect destroys the connection before the user, because the library holds a pointer
 * to the user for its callbacks.
 */
#include "psx2/netlibs/netmanager/netruntime/inc/User.h"

#include <cstdio>
#include <cstring>

#include "host/net/OnlineSettings.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Protocol.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Session.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Transport.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/gp/gp.h"

cUser* cUser::m_pLocalUser = nullptr;
cUser::tErrorHandler cUser::m_fcnErrorHandler = nullptr;
void* cUser::m_pErrorHandlerUserData = nullptr;

namespace {

// Without a session description the address still names the game.
const char kFallbackDomain[] = "krexpro";
constexpr int kProductID = 765;

// The volatile writes keep the compiler from dropping the clearing of memory that is about to be
// freed, as it could with a plain memset.
void wipe(void* data, size_t length)
{
    volatile unsigned char* bytes = static_cast<volatile unsigned char*>(data);
    for (size_t i = 0; i < length; ++i)
        bytes[i] = 0;
}

// The transport's own URL; an empty one before the transport exists.
cHostURL localURL()
{
    cHostURL url;
    if (cProtocol::m_pTransport)
        url = cProtocol::m_pTransport->GetLocalURL();
    return url;
}

// Needs a non-null source and a size of at least 1. The result is cut to fit and terminated: with
// size 8, a source of 12 characters keeps 7.
void copyBounded(char* destination, size_t size, const char* source)
{
    size_t n = std::strlen(source);
    if (n >= size)
        n = size - 1;
    std::memcpy(destination, source, n);
    destination[n] = '\0';
}

}  // namespace

cUser::cUser() { Clear(); }

cUser::cUser(const char* szNameString, const char* szPasswordString, const char* szEmailString, cHostURL* pHostURL)
{
    Clear();
    m_state = kUserNotConnected;
    cHostURL local = localURL();
    // beginConnect passes the transport's own URL, so the user it makes is local. m_bIsLocal has
    // to be set first, as InitializeLocalData does nothing without it.
    if (pHostURL && std::strcmp(pHostURL->GetURL(), local.GetURL()) == 0) {
        m_bIsLocal = 1;
        InitializeLocalData(this);
        m_hostURL = local;
        InitializeConnection();
    }
    m_profile.SetName(szNameString);
    // An address over 50 characters is not cut here but replaced, like a missing one, by one built
    // from the name and the application title.
    if (szEmailString && std::strlen(szEmailString) <= 50) {
        SetEmail(szEmailString);
    } else {
        const char* domain = kFallbackDomain;
        if (cSession::m_pDescription && cSession::m_pDescription->m_applicationTitle[0])
            domain = cSession::m_pDescription->m_applicationTitle;
        char address[320];
        std::snprintf(address, sizeof address, "%s@%s.com", szNameString ? szNameString : "", domain);
        SetEmail(address);
    }
    SetPassword(szPasswordString);
}

// The connection is not closed here; DestroyConnection has to run before a user with an open one
// is deleted.
cUser::~cUser()
{
    if (m_bIsLocal)
        CleanupLocalData(this);
    wipe(m_passwordString, sizeof m_passwordString);
}

void cUser::Clear()
{
    m_state = kUserNotConnected;
    m_lastError = 1;
    m_bIgnored = 0;
    m_bIsLocal = 0;
    m_emailString[0] = '\0';
    m_emailValid = 0;
    wipe(m_passwordString, sizeof m_passwordString);
    m_passwordValid = 0;
    m_uiIPAddr = 0;
    m_fPing = 0.0f;
    m_profile.Clear();
    std::memset(m_publicStringKeys, 0, sizeof m_publicStringKeys);
    std::memset(m_publicStringValues, 0, sizeof m_publicStringValues);
    m_uiPublicAttribIndex = 0;
    m_uiNumPublicAttributes = 0;
}

int cUser::SetEmail(const char* szEmailString)
{
    if (!szEmailString)
        return 0;
    // The field holds 50 characters; a longer address is cut there.
    copyBounded(m_emailString, sizeof m_emailString, szEmailString);
    m_emailValid = 1;
    return 1;
}

int cUser::SetPassword(const char* szPasswordString)
{
    // Refused instead of cut, since a shortened password would be a different one. The previous
    // password and its flag then stay.
    if (!szPasswordString || std::strlen(szPasswordString) >= sizeof m_passwordString)
        return 0;
    std::strcpy(m_passwordString, szPasswordString);
    m_passwordValid = 1;
    return 1;
}

void cUser::SetHostURL(cHostURL* pHostURL)
{
    if (pHostURL)
        m_hostURL.SetURL(pHostURL->GetURL());
}

int cUser::SetPublicAttribute(const char* szKey, const char* szValue)
{
    if (!szKey || !szValue || m_uiNumPublicAttributes >= kMaxPublicAttributes)
        return 0;
    for (unsigned int i = 0; i < kMaxPublicAttributes; ++i) {
        // Stored keys are cut to kAttributeSize - 1 characters, so the comparison stops there too;
        // longer keys that agree up to that point share one slot. An empty first character marks a
        // free slot.
        if (m_publicStringKeys[i][0] && std::strncmp(m_publicStringKeys[i], szKey, kAttributeSize - 1) == 0) {
            copyBounded(m_publicStringValues[i], kAttributeSize, szValue);
            // An update answers 0, as a failure does; callers have always
            // read it so.
            return 0;
        }
    }
    for (unsigned int i = 0; i < kMaxPublicAttributes; ++i) {
        if (!m_publicStringKeys[i][0]) {
            copyBounded(m_publicStringKeys[i], kAttributeSize, szKey);
            copyBounded(m_publicStringValues[i], kAttributeSize, szValue);
            ++m_uiNumPublicAttributes;
            return 1;
        }
    }
    return 0;
}

// The whole slot is copied, so szValue must have room for kAttributeSize bytes however short the
// value is. It is left untouched when the key is not found.
int cUser::GetPublicAttribute(const char* szKey, char* szValue) const
{
    if (!szKey || !szValue)
        return 0;
    for (unsigned int i = 0; i < kMaxPublicAttributes; ++i) {
        if (m_publicStringKeys[i][0] && std::strncmp(m_publicStringKeys[i], szKey, kAttributeSize - 1) == 0) {
            std::memcpy(szValue, m_publicStringValues[i], kAttributeSize);
            return 1;
        }
    }
    return 0;
}

int cUser::FindFirstPublicAttribute(char* szKey)
{
    m_uiPublicAttribIndex = 0;
    return FindNextPublicAttribute(szKey);
}

// The position is kept in the user and moves past a slot before that slot is examined, so the next
// call goes on behind the key just returned. Two enumerations at once would disturb each other.
// szKey needs kAttributeSize bytes.
int cUser::FindNextPublicAttribute(char* szKey)
{
    if (!szKey)
        return 0;
    while (m_uiPublicAttribIndex < kMaxPublicAttributes) {
        unsigned int slot = m_uiPublicAttribIndex++;
        if (m_publicStringKeys[slot][0]) {
            std::memcpy(szKey, m_publicStringKeys[slot], kAttributeSize);
            return 1;
        }
    }
    return 0;
}

// Buffers already present are kept. A failed allocation leaves a null pointer, which
// HandleErrorResult checks for before copying an error text.
void cUser::InitializeLocalData(cUser* pLocalUser)
{
    if (!pLocalUser || !pLocalUser->m_bIsLocal)
        return;
    if (!pLocalUser->m_pLastErrorString) {
        pLocalUser->m_pLastErrorString = static_cast<char*>(cMemoryManager::Allocate(kErrorStringSize));
        if (pLocalUser->m_pLastErrorString)
            pLocalUser->m_pLastErrorString[0] = '\0';
    }
    if (!pLocalUser->m_pStatusString) {
        pLocalUser->m_pStatusString = static_cast<char*>(cMemoryManager::Allocate(kStatusStringSize));
        if (pLocalUser->m_pStatusString)
            pLocalUser->m_pStatusString[0] = '\0';
    }
}

void cUser::CleanupLocalData(cUser* pLocalUser)
{
    if (!pLocalUser || !pLocalUser->m_bIsLocal)
        return;
    cMemoryManager::Release(pLocalUser->m_pLastErrorString);
    cMemoryManager::Release(pLocalUser->m_pStatusString);
    pLocalUser->m_pLastErrorString = nullptr;
    pLocalUser->m_pStatusString = nullptr;
}

void cUser::InitializeConnection()
{
    int product = cSession::m_pDescription && cSession::m_pDescription->m_uiApplicationProductID
                      ? static_cast<int>(cSession::m_pDescription->m_uiApplicationProductID)
                      : kProductID;
    // The library stores its handle in the m_pConnection field, so its calls get the field's
    // address, while a null field means there is no connection to work on.
    GPConnection* connection = reinterpret_cast<GPConnection*>(&m_pConnection);
    if (gpInitialize(connection, product) != GP_NO_ERROR) {
        m_pConnection = nullptr;
        return;
    }
    gpSetCallback(connection, GP_ERROR, OnlineKitErrorCallback, this);
}

void cUser::ProcessConnection()
{
    if (!m_pConnection)
        return;
    if (m_state != kUserConnectPending && m_state != kNewUserConnectPending && m_state != kUserConnected)
        return;
    GPConnection* connection = reinterpret_cast<GPConnection*>(&m_pConnection);
    GPEnum connected = GP_NOT_CONNECTED;
    gpIsConnected(connection, &connected);
    gpProcess(connection);
}

void cUser::CloseConnection()
{
    if (m_state == kUserConnected && m_pConnection) {
        gpDisconnect(reinterpret_cast<GPConnection*>(&m_pConnection));
        m_state = kUserNotConnected;
    }
}

// CloseConnection acts on a connected user alone, so gpDestroy is what ends an attempt still
// pending. The state ends as kUserNull either way.
void cUser::DestroyConnection()
{
    CloseConnection();
    if (m_pConnection)
        gpDestroy(reinterpret_cast<GPConnection*>(&m_pConnection));
    m_pConnection = nullptr;
    m_state = kUserNull;
}

void cUser::HandleConnectionResult(int result)
{
    // An error callback may already have moved the state to a failure; a connect result that comes
    // after it is then ignored.
    if (m_state != kUserConnectPending && m_state != kNewUserConnectPending)
        return;
    if (result == 1)
        m_state = kUserConnected;
    else
        m_state = m_state == kUserConnectPending ? kUserConnectFailure : kNewUserConnectFailure;
}

// State, last error and text are settled before the handler is called, so it can read them. An
// error while connected leaves the state as it is, and a text of kErrorStringSize characters or
// more is dropped, keeping the earlier one.
void cUser::HandleErrorResult(int localError, int backendError, const char* szErrorString)
{
    m_lastError = localError;
    if (m_state == kNewUserConnectPending)
        m_state = kNewUserConnectFailure;
    else if (m_state == kUserConnectPending)
        m_state = kUserConnectFailure;
    if (m_bIsLocal && m_pLastErrorString && szErrorString && std::strlen(szErrorString) < kErrorStringSize)
        std::strcpy(m_pLastErrorString, szErrorString);
    // An unmapped error has code 0 and is reported as well; only 1 means no error.
    if (localError != 1 && m_fcnErrorHandler)
        m_fcnErrorHandler(localError, backendError, szErrorString, m_pErrorHandlerUserData);
}

// errorCode counts for GP_SERVER_ERROR alone. For example, GP_LOGIN_BAD_PASSWORD gives -66 there,
// but a network error gives -77 whatever errorCode holds, and anything not listed gives 0.
int cUser::RuntimeCodeOf(int result, int errorCode)
{
    if (result == GP_NETWORK_ERROR)
        return -77;
    if (result != GP_SERVER_ERROR)
        return 0;
    switch (errorCode) {
    case GP_GENERAL: return -72;
    case GP_FORCED_DISCONNECT: return -82;
    case GP_LOGIN: return -62;
    case GP_LOGIN_TIMEOUT: return -63;
    case GP_LOGIN_BAD_NICK: return -64;
    case GP_LOGIN_BAD_EMAIL: return -65;
    case GP_LOGIN_BAD_PASSWORD: return -66;
    case GP_LOGIN_CONNECTION_FAILED: return -67;
    case GP_NEWUSER: return -68;
    case GP_NEWUSER_BAD_NICK: return -69;
    case GP_NEWUSER_BAD_PASSWORD: return -70;
    case GP_NEWPROFILE: return -71;
    case GP_CHECK: return -72;
    case GP_CHECK_BAD_EMAIL: return -73;
    case GP_CHECK_BAD_NICK: return -74;
    case GP_CHECK_BAD_PASSWORD: return -75;
    default: return 0;
    }
}

void cUser::ConnectResponseCallback(void** connection, void* arg_, void* param)
{
    GPConnectResponseArg* arg = static_cast<GPConnectResponseArg*>(arg_);
    cUser* user = static_cast<cUser*>(param);
    if (!arg || !user)
        return;
    // Zero stands for a failure other than the network's; HandleConnectionResult treats every
    // value but 1 as failed.
    int outcome = 0;
    if (arg->result == GP_NO_ERROR) {
        user->m_hostURL = localURL();
        user->m_profile.m_profileID = static_cast<unsigned int>(arg->profile);
        // Publishes the host's URL as the location string of the user's online status.
        gpSetStatus(reinterpret_cast<GPConnection*>(connection), GP_ONLINE, "Online", user->m_hostURL.GetURL());
        outcome = 1;
    } else if (arg->result == GP_NETWORK_ERROR) {
        outcome = -77;
    }
    user->HandleConnectionResult(outcome);
}

void cUser::OnlineKitErrorCallback(void**, void* arg_, void* param)
{
    GPErrorArg* arg = static_cast<GPErrorArg*>(arg_);
    cUser* user = static_cast<cUser*>(param);
    if (!arg || !user)
        return;
    int errorCode = arg->result == GP_SERVER_ERROR ? arg->errorCode : 0;
    int code = RuntimeCodeOf(arg->result, arg->errorCode);
    std::printf("cUser::Error %d GPResult:%d GPErrorCode:%d GPErrorString:%s\n", code, arg->result, errorCode,
                arg->errorString ? arg->errorString : "");
    user->HandleErrorResult(code, errorCode, arg->errorString);
}

int cUser::beginConnect(const char* name, const char* password, const char* email, bool newUser)
{
    // A failed attempt, or one still standing, makes way for the new one.
    if (m_pLocalUser)
        Disconnect();
    cHostURL url = localURL();
    cUser* user = new cUser(name, password, email, &url);
    if (!user)
        return 0;
    m_pLocalUser = user;
    // Set before the connect call, because HandleConnectionResult ignores a result that finds no
    // pending state.
    user->m_state = newUser ? kNewUserConnectPending : kUserConnectPending;
    GPConnection* connection = reinterpret_cast<GPConnection*>(&user->m_pConnection);
    GPCallback callback = ConnectResponseCallback;
    if (newUser)
        gpConnectNewUser(connection, user->m_profile.m_name, user->m_emailString, user->m_passwordString,
                         GP_NO_FIREWALL, GP_NON_BLOCKING, callback, user);
    else
        gpConnect(connection, user->m_profile.m_name, user->m_emailString, user->m_passwordString, GP_NO_FIREWALL,
                  GP_NON_BLOCKING, callback, user);
    return 1;
}

int cUser::BeginUserConnect(const char* szNameString, const char* szPasswordString, const char* szEmailString)
{
    return beginConnect(szNameString, szPasswordString, szEmailString, false);
}

int cUser::BeginNewUserConnect(const char* szNameString, const char* szPasswordString, const char* szEmailString)
{
    return beginConnect(szNameString, szPasswordString, szEmailString, true);
}

int cUser::Disconnect()
{
    if (!m_pLocalUser)
        return 0;
    m_pLocalUser->DestroyConnection();
    delete m_pLocalUser;
    m_pLocalUser = nullptr;
    return 1;
}

int cUser::DoWork()
{
    if (m_pLocalUser)
        m_pLocalUser->ProcessConnection();
    return 1;
}

// Both values are static, so the handler outlives any one user and may be set before the first
// connect. A null handler turns the reports off.
void cUser::SetErrorHandlerMethod(tErrorHandler fcnErrorHandler, void* pUserData)
{
    m_fcnErrorHandler = fcnErrorHandler;
    m_pErrorHandlerUserData = pUserData;
}
