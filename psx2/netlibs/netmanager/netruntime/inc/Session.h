// The one play session two consoles share: this console's role, the table
// of remote hosts, the description of the game, the session's state.
#pragma once

#include "psx2/netlibs/netmanager/netruntime/inc/HostURL.h"
#include "psx2/netlibs/netmanager/netruntime/inc/RootObject.h"

class cHost;

// The game's identity on the online service, and the session's name.
class cSessionDescription : public cRootObject {
public:
    static constexpr unsigned int kTextSize = 256;

    // A null text clears the field; one of 256 characters or more is refused
    // with -1 and leaves it as it was.
    int SetApplicationTitle(const char* text) { return Set(m_applicationTitle, text); }
    // Kept in memory only: never shown, logged or stored.
    int SetApplicationSecretKey(const char* text) { return Set(m_applicationSecretKey, text); }
    int SetSessionName(const char* text) { return Set(m_sessionName, text); }
    int SetSessionPassword(const char* text) { return Set(m_sessionPassword, text); }
    int SetHostURL(const char* text) { return Set(m_hostURL, text); }

    char m_applicationTitle[kTextSize] = {};
    char m_applicationSecretKey[kTextSize] = {};
    char m_applicationVersion[kTextSize] = {};
    char m_sessionName[kTextSize] = {};
    char m_sessionPassword[kTextSize] = {};
    char m_hostURL[kTextSize] = {};
    unsigned int m_uiApplicationVersionNumber = 0;
    unsigned int m_uiApplicationProductID = 0;

private:
    static int Set(char* field, const char* text);
};

// Lets outside code end the session.
class cSessionCtrlInterface : public cRootObject {
public:
    cSessionCtrlInterface();
    ~cSessionCtrlInterface() override;
    static cSessionCtrlInterface* Instance();
    int TerminateSession();
    static cSessionCtrlInterface* m_pInstance;
};

class cSession : public cRootObject {
public:
    static constexpr unsigned short kDefaultPort = 9103;
    static constexpr unsigned int kMaxHosts = 2;
    enum { kRoleNone = 0, kRoleMaster = 1, kRoleSlave = 2 };
    enum { kStateSynchronizing = 0, kStateRunning = 1, kStateTerminating = 3 };

    ~cSession() override;

    // Once; every call hands the session port to the transport.
    static int Initialize();
    // Tests and the program's end: everything back to the start values.
    static void Destroy();
    static int CreateSession(const char* name, const char* password);
    static int JoinSession(cHostURL* masterURL);
    static int JoinSession(cSessionDescription* signature);
    static int AddHost(cHostURL& url);
    static cHost* GetHost(cHostURL* url);
    static cHost* GetPeerHost() { return m_pHostTable[0]; }
    static void ClearHostTable();
    static int SetSystemState(unsigned int state)
    {
        m_state = state;
        return 1;
    }
    static int DoWork();

    static cSession* m_pInstance;
    // 0 none; 1 master (created the session, owns the clock, keeps its own
    // pad numbers when the two consoles trade pads); 2 slave.
    static int m_role;
    static unsigned int m_state;
    static cHost* m_pHostTable[kMaxHosts];
    static unsigned int m_hostCount;
    static cSessionDescription* m_pDescription;
    static cSessionCtrlInterface* m_pCtrlInterface;
    static int m_lastError;
    static unsigned short m_ui16PortNum;

private:
    static void OwnURL(cSessionDescription* description);
};
