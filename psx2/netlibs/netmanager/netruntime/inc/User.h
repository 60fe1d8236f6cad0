// The runtime's record of a player: the local player, who logs in to the
// online service's presence server through the presence client, and the
// remote players the lobby lists. Each carries up to 32 public attributes.
#pragma once

#include "psx2/netlibs/netmanager/netruntime/inc/HostURL.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Profile.h"
#include "psx2/netlibs/netmanager/netruntime/inc/RootObject.h"

// The numbers do not measure progress: kNewUserConnectPending (4) is above kUserConnectFailure
// (3). Test for named values, not for ranges.
enum eUserState {
    kUserNull = 0,
    kUserNotConnected = 1,
    kUserConnectPending = 2,
    kUserConnectFailure = 3,
    kNewUserConnectPending = 4,
    kNewUserConnectFailure = 5,
    kUserConnected = 6,
};

struct GPErrorArg;

class cUser : public cRootObject {
public:
    static constexpr unsigned int kMaxPublicAttributes = 32;
    // Size of one key or value slot, NUL included, so 31 characters of text. With 32 slots for
    // keys and 32 for values, the two tables take 2048 bytes in every cUser.
    static constexpr unsigned int kAttributeSize = 32;
    static constexpr unsigned int kErrorStringSize = 255;
    static constexpr unsigned int kStatusStringSize = 32;

    using tErrorHandler = void (*)(int localError, int backendError, const char* szErrorString, void* pUserData);

    cUser();
    cUser(const char* szNameString, const char* szPasswordString, const char* szEmailString, cHostURL* pHostURL);
    ~cUser() override;

    virtual void HandleConnectionResult(int result);
    virtual void HandleErrorResult(int localError, int backendError, const char* szErrorString);
    virtual void InitializeConnection();
    virtual void CloseConnection();
    virtual void DestroyConnection();
    virtual void ProcessConnection();
    virtual void InitializeLocalData(cUser* pLocalUser);
    virtual void CleanupLocalData(cUser* pLocalUser);

    // Static, as is the rest of the login interface, because it concerns the one m_pLocalUser. The
    // outcome is followed through GetLocalUserState while cNetRuntime::DoWork calls cUser::DoWork
    // each frame.
    static int BeginUserConnect(const char* szNameString, const char* szPasswordString, const char* szEmailString);
    static int BeginNewUserConnect(const char* szNameString, const char* szPasswordString,
                                   const char* szEmailString);
    static int Disconnect();
    static int DoWork();
    static cUser* GetLocalUser() { return m_pLocalUser; }
    // kUserNull has two meanings here: no local user exists, or one exists whose state is still
    // the initial one.
    static eUserState GetLocalUserState() { return m_pLocalUser ? m_pLocalUser->m_state : kUserNull; }
    // The handler and its data are static, one pair for all users, so whatever pUserData points to
    // must live as long as the handler may use it.
    static void SetErrorHandlerMethod(tErrorHandler fcnErrorHandler, void* pUserData);
    // The runtime code of a presence result and error code.
    static int RuntimeCodeOf(int result, int errorCode);

    void Clear();
    int SetEmail(const char* szEmailString);
    int SetPassword(const char* szPasswordString);
    void SetHostURL(cHostURL* pHostURL);
    int SetPublicAttribute(const char* szKey, const char* szValue);
    // No capacity is passed, so szValue needs room for a whole slot of kAttributeSize bytes.
    int GetPublicAttribute(const char* szKey, char* szValue) const;
    // The walk's position is not handed to the caller, so FindNextPublicAttribute depends on state
    // left by the earlier call. Keep to one walk at a time on a user.
    int FindFirstPublicAttribute(char* szKey);
    int FindNextPublicAttribute(char* szKey);

    const char* GetEmail() const { return m_emailString; }
    // Gives an empty string rather than null when no error text is held, so the result can be
    // printed directly.
    const char* GetLastErrorString() const { return m_pLastErrorString ? m_pLastErrorString : ""; }
    eUserState GetState() const { return m_state; }

    // The presence client's callbacks.
    static void ConnectResponseCallback(void** connection, void* arg, void* param);
    static void OnlineKitErrorCallback(void** connection, void* arg, void* param);

    eUserState m_state = kUserNull;
    // 1 is the runtime's success value, so a new user starts without an error.
    int m_lastError = 1;
    unsigned char m_bIgnored = 0;
    char* m_pLastErrorString = nullptr;
    char* m_pStatusString = nullptr;
    unsigned char m_bIsLocal = 0;
    // At most 50 characters and the NUL; the password below has room for 30, as has the name in
    // cProfile.
    char m_emailString[51] = {};
    unsigned char m_emailValid = 0;
    char m_passwordString[31] = {};
    unsigned char m_passwordValid = 0;
    cHostURL m_hostURL;
    unsigned int m_uiIPAddr = 0;
    cProfile m_profile;
    float m_fPing = 0.0f;
    void* m_pConnection = nullptr;
    char m_publicStringKeys[kMaxPublicAttributes][kAttributeSize] = {};
    char m_publicStringValues[kMaxPublicAttributes][kAttributeSize] = {};
    unsigned int m_uiPublicAttribIndex = 0;
    unsigned int m_uiNumPublicAttributes = 0;

    static cUser* m_pLocalUser;
    static tErrorHandler m_fcnErrorHandler;
    static void* m_pErrorHandlerUserData;

private:
    static int beginConnect(const char* name, const char* password, const char* email, bool newUser);
};
