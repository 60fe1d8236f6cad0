/*
 * Keeps one network session in static state that its methods share: a role, a state, a table of
 * hosts and the last error. Initialize must run first; CreateSession then takes the master role,
 * or JoinSession takes the slave role and adds the master as a host. Repeated DoWork calls carry
 * the session on from there, linking hosts, letting the clock exchange pulses with them and moving
 * the state to running once the clock is synchronized. TerminateSession empties the table and
 * drops the role but keeps the session object, which Destroy deletes.
 */
#include "psx2/netlibs/netmanager/netruntime/inc/Session.h"

#include <cstring>

#include "psx2/netlibs/netmanager/netruntime/inc/Host.h"
#include "psx2/netlibs/netmanager/netruntime/inc/NetRuntimeResults.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Platform.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Protocol.h"
#include "psx2/netlibs/netmanager/netruntime/inc/SessionClock.h"

cSession* cSession::m_pInstance = nullptr;
int cSession::m_role = 0;
unsigned int cSession::m_state = 0;
cHost* cSession::m_pHostTable[cSession::kMaxHosts] = {};
unsigned int cSession::m_hostCount = 0;
cSessionDescription* cSession::m_pDescription = nullptr;
cSessionCtrlInterface* cSession::m_pCtrlInterface = nullptr;
int cSession::m_lastError = 1;
unsigned short cSession::m_ui16PortNum = cSession::kDefaultPort;

// A null text zeroes the field and counts as success. Text must leave room for its terminator, so
// kTextSize - 1 characters is the longest accepted; anything longer gives -1 and leaves the field
// as it was.
int cSessionDescription::Set(char* field, const char* text)
{
    if (!text) {
        std::memset(field, 0, kTextSize);
        return 1;
    }
    size_t length = std::strlen(text);
    if (length >= kTextSize)
        return -1;
    std::memcpy(field, text, length + 1);
    return 1;
}

cSessionCtrlInterface* cSessionCtrlInterface::m_pInstance = nullptr;

cSessionCtrlInterface::cSessionCtrlInterface() { m_pInstance = this; }

cSessionCtrlInterface::~cSessionCtrlInterface()
{
    if (m_pInstance == this)
        m_pInstance = nullptr;
}

cSessionCtrlInterface* cSessionCtrlInterface::Instance()
{
    // The constructor stores itself in m_pInstance, so the result of new needs no assignment here.
    if (!m_pInstance)
        new cSessionCtrlInterface();
    return m_pInstance;
}

int cSessionCtrlInterface::TerminateSession()
{
    cSession::SetSystemState(cSession::kStateTerminating);
    // Running a turn now makes the teardown happen inside this call instead of at the caller's
    // next DoWork.
    cSession::DoWork();
    return 1;
}

cSession::~cSession()
{
    ClearHostTable();
    delete m_pDescription;
    m_pDescription = nullptr;
    if (m_pCtrlInterface == cSessionCtrlInterface::m_pInstance)
        cSessionCtrlInterface::m_pInstance = nullptr;
    delete m_pCtrlInterface;
    m_pCtrlInterface = nullptr;
    cSessionClock::DestroyInstance();
    m_lastError = 1;
    m_role = 0;
    m_ui16PortNum = kDefaultPort;
    m_hostCount = 0;
    m_state = 0;
    if (m_pInstance == this)
        m_pInstance = nullptr;
}

int cSession::Initialize()
{
    if (!m_pInstance) {
        m_pInstance = new cSession();
        m_pDescription = new cSessionDescription();
        m_pCtrlInterface = new cSessionCtrlInterface();
    }
    // Outside the creation check, so a further call hands the port to a transport that appeared
    // later.
    if (cProtocol::m_pTransport)
        cProtocol::m_pTransport->SetWellKnownPort(m_ui16PortNum);
    return 1;
}

void cSession::Destroy() { delete m_pInstance; }

void cSession::OwnURL(cSessionDescription* description)
{
    cHostURL own;
    const char* local = cPlatform::GetLocalAddressString();
    // The transport's port is the one the peer sends to.
    unsigned short port = cProtocol::m_pTransport ? cProtocol::m_pTransport->GetWellKnownPort() : m_ui16PortNum;
    cTransport::GetURLFromAddress(local ? local : "0.0.0.0", port, &own);
    description->SetHostURL(own.GetURL());
}

int cSession::CreateSession(const char* name, const char* password)
{
    if (!m_pInstance) {
        m_lastError = NETRUNTIME_NOT_INITIALIZED;
        return 0;
    }
    if (m_role != kRoleNone) {
        m_lastError = NETRUNTIME_ALREADY_CREATED;
        return 0;
    }
    // The role has to be set before PerformInitialSynchronization, which returns early without one
    // and reads it to choose the master's pulse count.
    m_role = kRoleMaster;
    cSessionClock* clock = cSessionClock::Instance();
    m_pDescription->SetSessionName(name);
    m_pDescription->SetSessionPassword(password);
    OwnURL(m_pDescription);
    if (clock)
        clock->PerformInitialSynchronization();
    return 1;
}

int cSession::JoinSession(cHostURL* masterURL)
{
    if (!masterURL)
        return 0;
    cSessionDescription master;
    master.SetHostURL(masterURL->GetURL());
    return JoinSession(&master);
}

int cSession::JoinSession(cSessionDescription* signature)
{
    if (!m_pInstance) {
        m_lastError = NETRUNTIME_NOT_INITIALIZED;
        return 0;
    }
    if (m_role != kRoleNone) {
        m_lastError = NETRUNTIME_ALREADY_JOINED;
        return 0;
    }
    // Tested before the role is taken, so a null signature leaves the session free to join later.
    if (!signature)
        return 0;
    m_role = kRoleSlave;
    cSessionClock* clock = cSessionClock::Instance();
    OwnURL(m_pDescription);
    cHostURL master;
    master.SetURL(signature->m_hostURL);
    AddHost(master);
    if (clock)
        clock->PerformInitialSynchronization();
    return 1;
}

// URLs are compared as text. Only a return of 1 means a host was added; a duplicate or a full
// table gives its own result code and changes nothing.
int cSession::AddHost(cHostURL& url)
{
    for (cHost* host : m_pHostTable)
        if (host && std::strcmp(host->m_url.GetURL(), url.GetURL()) == 0)
            return NETRUNTIME_HOST_EXISTS;
    for (cHost*& slot : m_pHostTable) {
        if (slot)
            continue;
        cHost* host = new cHost();
        if (!host)
            return 0;
        host->m_url.SetURL(url.GetURL());
        host->Initialize();
        slot = host;
        ++m_hostCount;
        return 1;
    }
    return NETRUNTIME_HOST_TABLE_FULL;
}

cHost* cSession::GetHost(cHostURL* url)
{
    if (!url)
        return nullptr;
    for (cHost* host : m_pHostTable)
        if (host && std::strcmp(host->m_url.GetURL(), url->GetURL()) == 0)
            return host;
    return nullptr;
}

void cSession::ClearHostTable()
{
    for (cHost*& host : m_pHostTable) {
        delete host;
        host = nullptr;
    }
    m_hostCount = 0;
}

int cSession::DoWork()
{
    if (!m_pInstance)
        return 1;
    // Back in synchronizing with no role, the session waits: the step to running below needs a
    // role, which CreateSession or JoinSession must take again.
    if (m_state == kStateTerminating) {
        ClearHostTable();
        cSessionClock::DestroyInstance();
        m_role = kRoleNone;
        m_state = kStateSynchronizing;
        return 1;
    }
    if (m_state == kStateSynchronizing && m_role != kRoleNone && cSessionClock::IsSynchronized())
        m_state = kStateRunning;
    if (m_state == kStateSynchronizing || m_state == kStateRunning)
        cSessionClock::DoWork();
    for (cHost* host : m_pHostTable) {
        if (!host)
            continue;
        // Until a host is connected, a turn either starts its direct connection or, once that is
        // in progress, runs the clock's pulse exchange with it.
        if (!host->IsConnected()) {
            if (host->m_bDirectConnectionInProgress)
                cSessionClock::DoWork(host);
            else
                host->InitiateDirectConnection(false);
        }
        host->DoWork();
    }
    return 1;
}
