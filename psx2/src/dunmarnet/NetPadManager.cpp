#include "psx2/src/dunmarnet/NetPadManager.h"

#include <cstdio>
#include <cstring>

#include "Global/src/ai/Game.h"
#include "Global/src/ai/Team.h"
#include "Global/src/ai/aipuck.h"
#include "Global/src/ai/player.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/fe/overlays/PKPauseMenuNew.h"
#include "Global/src/nis/NisScripter.h"
#include "Global/src/pad/GlobalPadManager.h"
#include "Global/src/taskman/TaskMan.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Host.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Message.h"
#include "psx2/netlibs/netmanager/netruntime/inc/PlatformTime.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Protocol.h"
#include "psx2/netlibs/netmanager/netruntime/inc/ReliableUDP.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Session.h"
#include "Global/src/debug/MatchState.h"
#include "psx2/src/dunmarnet/DunmarNetInterface.h"
#include "psx2/src/pad/PlatPad.h"

bool cNetPadManager::m_bConnected = false;
bool cNetPadManager::m_bSendingEvents = false;
int cNetPadManager::m_nEventsReadyCountdown = 0;
unsigned char cNetPadManager::m_nNISClearableEvent = 0;
cMessage* cNetPadManager::m_pPushMessage = nullptr;
cMessage* cNetPadManager::m_pLocalPopMessage = nullptr;
cMessage* cNetPadManager::m_pRemotePopMessage = nullptr;
cTXDeltaCompressor* cNetPadManager::m_pRemotePacker = nullptr;
cRXDeltaCompressor* cNetPadManager::m_pLocalUnpacker = nullptr;
cRXDeltaCompressor* cNetPadManager::m_pRemoteUnpacker = nullptr;
bool cNetPadManager::m_bEverLinked = false;
unsigned int cNetPadManager::m_uiFramesConsumed = 0;
uint32_t cNetPadManager::m_uiLastAgreedSeed = 0;
uint64_t cNetPadManager::m_uLinkEndChecksum = 0;
unsigned int cNetPadManager::m_uiDesyncs = 0;
cNetPadManager::eLinkEnd cNetPadManager::m_eEnd = cNetPadManager::kEndNone;
cNetPadManager::eLinkEnd cNetPadManager::m_eNextEnd = cNetPadManager::kEndLeft;
void (*cNetPadManager::m_fcnRecordHook)(tNetworkPacket*) = nullptr;

namespace {

void put32(unsigned char* at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<unsigned char>(value >> (8 * i));
}

uint32_t get32(const unsigned char* at)
{
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
           static_cast<uint32_t>(at[3]) << 24;
}

uint32_t bits(float value)
{
    uint32_t word;
    std::memcpy(&word, &value, sizeof word);
    return word;
}

void postEvent(tEventType type)
{
    if (pEventManager)
        pEventManager->MakeEvent(type);
}

tNetworkPad* networkPad(int n)
{
    return pPadManager ? dynamic_cast<tNetworkPad*>(pPadManager->m_aPads[n]) : nullptr;
}

// Positions of a body's current state, none while it has no state yet.
template <class tBody>
const float* currentPosition(tBody* body)
{
    if (!body || body->nCurrState < 0 || body->nCurrState > 1)
        return nullptr;
    return &body->SV[body->nCurrState].a.v4Position.x;
}

void addTeam(uint32_t& sum, tTeam* team)
{
    if (!team)
        return;
    const int count = team->m_nNumOnIcePlayers < tTeam::MAX_PLAYERS ? team->m_nNumOnIcePlayers : tTeam::MAX_PLAYERS;
    for (int i = 0; i < count; ++i) {
        tPlayer* player = team->m_aNowPlaying[i];
        if (!player || player->nCurrState < 0 || player->nCurrState > 1)
            continue;
        const bVector4& at = player->SV[player->nCurrState].a.v4Position;
        sum += bits(at.x);
        sum += bits(at.y);
    }
}

}  // namespace

void tNetworkPacket::Write(unsigned char* out) const
{
    std::memset(out, 0, kWireSize);
    for (int k = 0; k < 4; ++k)
        aPeerPads[k].Write(out + 6 * k);
    put32(out + 24, bits(fFrameTime));
    put32(out + 28, nGameChecksum);
    out[32] = nNISClearableEvent;
}

void tNetworkPacket::Read(const unsigned char* in)
{
    for (int k = 0; k < 4; ++k)
        aPeerPads[k].Read(in + 6 * k);
    const uint32_t time = get32(in + 24);
    std::memcpy(&fFrameTime, &time, sizeof fFrameTime);
    nGameChecksum = get32(in + 28);
    nNISClearableEvent = in[32];
}

uint32_t NetMatchChecksum(uint32_t seed)
{
    uint32_t sum = seed;
    if (!pTheGame || (tGame::ePlaySubState != PSS_GAME_PLAY && tGame::ePlaySubState != PSS_POST_WHISTLE))
        return sum;
    if (pPuck && pPuck->nCurrState >= 0 && pPuck->nCurrState <= 1) {
        const tRigidBodyState& puck = pPuck->Current();
        sum += bits(puck.v4Position.x);
        sum += bits(puck.v4Position.y);
        sum += bits(puck.v4Position.z);
    }
    addTeam(sum, pHome);
    addTeam(sum, pAway);
    return sum;
}

void cNetPadManager::Startup()
{
    m_pPushMessage = new cMessage();
    m_pLocalPopMessage = new cMessage();
    m_pRemotePopMessage = new cMessage();
    m_pPushMessage->Clear();
    m_pLocalPopMessage->Clear();
    m_pRemotePopMessage->Clear();
    m_nNISClearableEvent = 0;
    m_bConnected = true;
    m_bSendingEvents = false;
    m_nEventsReadyCountdown = 0;
    if (pPadManager) {
        for (int k = 0; k < 4; ++k) {
            tNetworkPad* pad = new tNetworkPad(k);
            pad->m_pLocalPad = pPadManager->m_aPads[k];
            pPadManager->m_aPads[k] = pad;
        }
        for (int k = 4; k < 8; ++k) {
            delete pPadManager->m_aPads[k];
            pPadManager->m_aPads[k] = new tNetworkPad(k);
        }
    }
    cSyncManager::Initialize();
    m_pRemotePacker = new cTXDeltaCompressor();
    m_pLocalUnpacker = new cRXDeltaCompressor();
    m_pRemoteUnpacker = new cRXDeltaCompressor();
    m_bEverLinked = true;
    m_uiFramesConsumed = 0;
    m_uiDesyncs = 0;
    m_eEnd = kEndRunning;
    m_eNextEnd = kEndLeft;
}

int cNetPadManager::StartSendingEvents()
{
    g_unGameRandomSeed = 0;
    // Records go out up to the queue's delay ahead of the frame consumed,
    // and those still on their way when the exchange stopped were dropped
    // with the queue: the packer last packed a record the other console
    // never unpacked. Both consoles start every exchange from blank
    // records, so the first records pack and unpack alike.
    if (m_pRemotePacker)
        *m_pRemotePacker = cTXDeltaCompressor();
    if (m_pLocalUnpacker)
        *m_pLocalUnpacker = cRXDeltaCompressor();
    if (m_pRemoteUnpacker)
        *m_pRemoteUnpacker = cRXDeltaCompressor();
    cEventQue::SetEventDelay(APPLICATION_ONLINE_NETRUNTIME_EVENT_QUE_MAX_EVENT_DELAY);
    cEventQue::Initialize();
    cEventQue::Startup();
    cEventQue::DoWork();
    if (cEventQue::m_state == cEventQue::kStateRunning) {
        if (pTaskManager)
            pTaskManager->ResetSystemTime();
        m_bSendingEvents = true;
        m_nEventsReadyCountdown = static_cast<int>(cEventQue::GetEventDelay());
        return 1;
    }
    // A handshake given up has already said why; one that never met its
    // peer is a lost connection.
    if (m_eNextEnd == kEndLeft)
        m_eNextEnd = kEndConnectionLost;
    Shutdown();
    return 0;
}

namespace {

// How long a console that stops exchanging goes on resending its last
// records before it gives them up.
constexpr unsigned int kFlushMilliseconds = 3000;

// The records this console sent last may still be on their way (or lost):
// the other console consumes the same frames only once it has them. A
// console that stops exchanging (to load the match, or at its end) and
// then stops resending would leave the other stalled on those frames until
// it calls the link lost. So they are resent until acknowledged, for a
// while. The queue has been shut down, so what arrives meanwhile is
// acknowledged at once.
void FlushSentRecords()
{
    cHost* peer = cSession::GetPeerHost();
    if (!peer || !peer->m_outQueue.HasPending())
        return;
    cMessage scratch(NETRUNTIME_MAX_DATAGRAM);
    const unsigned int start = cTime::GetTime();
    while (peer->m_outQueue.HasPending() && cTime::GetTime() - start < kFlushMilliseconds) {
        cProtocol::DoWork();
        cReliableUDP::ResendMessages(peer, &scratch);
        if (cEventQue::m_fcnIdle)
            cEventQue::m_fcnIdle();
    }
}

}  // namespace

int cNetPadManager::StopSendingEvents()
{
    if (cEventQue::m_state != cEventQue::kStateNone) {
        cEventQue::Shutdown();
        FlushSentRecords();
        cEventQue::Cleanup();
    }
    if (pTaskManager)
        pTaskManager->ResetSystemTime();
    m_nEventsReadyCountdown = 0;
    m_bSendingEvents = false;
    return 1;
}

void cNetPadManager::Update()
{
    if (!m_bSendingEvents)
        return;
    // A ring that overflowed stops the queue for good: its error lasts
    // until the handler calls the connection lost, instead of a match
    // frozen in place.
    if (cEventQue::m_state == cEventQue::kStateOverflow) {
        if (cSyncManager::m_pInstance)
            cSyncManager::m_pInstance->HandleError();
        return;
    }
    SendDataFromLocalPad();
    // The record may have ended the link (a ring overflow reported lost).
    if (m_bSendingEvents)
        ReceiveDataAndUpdateNetPads();
}

void cNetPadManager::SendDataFromLocalPad()
{
    tNetworkPacket record;
    for (tNetworkInput& input : record.aPeerPads)
        input = tNetworkInput{0, 0, 0, 0, 0};
    for (int k = 0; k < 4; ++k)
        if (tNetworkPad* pad = networkPad(k))
            pad->GetLocalPadData(&record.aPeerPads[k]);
    if (pTaskManager) {
        const tTaskTimer& timer = pTaskManager->m_SystemTimer;
        record.fFrameTime = static_cast<float>(timer.m_nRunningSeconds - timer.m_nOldRunningSeconds) +
                            (timer.m_fFractionalSeconds - timer.m_fOldFractionalSeconds);
    }
    record.nNISClearableEvent = m_nNISClearableEvent;
    m_nNISClearableEvent = 0;
    record.nGameChecksum = NetMatchChecksum(g_unGameRandomSeed);
    if (m_fcnRecordHook)
        m_fcnRecordHook(&record);

    unsigned char wire[tNetworkPacket::kWireSize];
    record.Write(wire);
    char packed[cTXDeltaCompressor::kMaxPacked];
    int size = 0;
    m_pRemotePacker->Pack(packed, size, reinterpret_cast<const char*>(wire));
    m_pPushMessage->AddData(reinterpret_cast<unsigned char*>(packed), static_cast<unsigned int>(size), 1);
    cEventQue::PushMessage(cSession::GetPeerHost(), m_pPushMessage);
    m_pPushMessage->Clear();
}

void cNetPadManager::Desync()
{
    ++m_uiDesyncs;
    std::fprintf(stderr, "krexpro: online match out of step at frame %u (seed %08x)\n", m_uiFramesConsumed,
                 static_cast<unsigned>(g_unGameRandomSeed));
    postEvent(ET_ONLINE_DESYNC);
    m_eNextEnd = kEndDesync;
    Shutdown();
    cDunmarNetInterface::m_eApplicationState = cDunmarNetInterface::APPLICATION_DISCONNECTED;
}

void cNetPadManager::ReceiveDataAndUpdateNetPads()
{
    m_pLocalPopMessage->Clear();
    m_pRemotePopMessage->Clear();
    cHost* peer = cSession::GetPeerHost();
    const bool master = cSession::m_role == cSession::kRoleMaster;
    cMessage* first = master ? m_pLocalPopMessage : m_pRemotePopMessage;
    cMessage* second = master ? m_pRemotePopMessage : m_pLocalPopMessage;
    int result = cEventQue::PopMessage(peer, first);
    if (result > 0)
        result = cEventQue::PopMessage(peer, second);
    // A pop that stalled may have ended the link.
    if (!m_bConnected)
        return;
    if (m_nEventsReadyCountdown > 0) {
        --m_nEventsReadyCountdown;
        return;
    }
    if (result <= 0)
        return;

    char localBytes[tNetworkPacket::kWireSize];
    char remoteBytes[tNetworkPacket::kWireSize];
    const int localWhole =
        m_pLocalUnpacker->Unpack(localBytes, reinterpret_cast<const char*>(m_pLocalPopMessage->GetBuffer()->GetData()),
                                 static_cast<int>(m_pLocalPopMessage->GetContentSize()));
    const int remoteWhole = m_pRemoteUnpacker->Unpack(
        remoteBytes, reinterpret_cast<const char*>(m_pRemotePopMessage->GetBuffer()->GetData()),
        static_cast<int>(m_pRemotePopMessage->GetContentSize()));
    tNetworkPacket local, remote;
    local.Read(reinterpret_cast<unsigned char*>(localBytes));
    remote.Read(reinterpret_cast<unsigned char*>(remoteBytes));
    // A record that was not exactly one record cannot be trusted to match.
    if (!localWhole || !remoteWhole || local.nGameChecksum != remote.nGameChecksum) {
        Desync();
        return;
    }
    g_fDeterministicFrameTime = local.fFrameTime < remote.fFrameTime ? local.fFrameTime : remote.fFrameTime;
    g_unGameRandomSeed = local.nGameChecksum + remote.nGameChecksum;
    ++m_uiFramesConsumed;
    m_uiLastAgreedSeed = g_unGameRandomSeed;
    if (pScripter) {
        pScripter->m_nLocalWaitClearable |= local.nNISClearableEvent;
        pScripter->m_nRemoteWaitClearable |= remote.nNISClearableEvent;
    }
    for (int k = 0; k < 4; ++k) {
        if (tNetworkPad* pad = networkPad(k))
            pad->UpdatePadData(&local.aPeerPads[k]);
        if (tNetworkPad* pad = networkPad(k + 4))
            pad->UpdatePadData(&remote.aPeerPads[k]);
    }
}

void cNetPadManager::Shutdown()
{
    if (!m_bConnected)
        return;
    // Taken while the pads still carry the game's numbering.
    m_uLinkEndChecksum = MatchStateChecksum();
    if (cEventQue::m_state != cEventQue::kStateNone) {
        cEventQue::Shutdown();
        // At a finished match the other console may still wait for this
        // one's last records; a link lost or out of step has nothing to wait for.
        if (m_eNextEnd == kEndGameOver)
            FlushSentRecords();
        cEventQue::Cleanup();
    }
    m_nEventsReadyCountdown = 0;
    if (pTaskManager)
        pTaskManager->ResetSystemTime();
    m_bSendingEvents = false;
    if (cSessionCtrlInterface* control = cSessionCtrlInterface::m_pInstance) {
        control->TerminateSession();
        cSession::DoWork();
    }
    delete m_pPushMessage;
    delete m_pLocalPopMessage;
    delete m_pRemotePopMessage;
    m_pPushMessage = m_pLocalPopMessage = m_pRemotePopMessage = nullptr;
    if (pPadManager) {
        tGameData* data = cDBGame::mDBGameInstance ? cDBGame::mDBGameInstance->mGameData : nullptr;
        for (int k = 4; k < 8; ++k) {
            if (data)
                data->padSides[k] = 3;
            delete pPadManager->m_aPads[k];
            pPadManager->m_aPads[k] = new tPlatPad(k);
        }
        for (int k = 0; k < 4; ++k) {
            tNetworkPad* pad = networkPad(k);
            if (!pad)
                continue;
            pPadManager->m_aPads[k] = pad->m_pLocalPad ? pad->m_pLocalPad : new tPlatPad(k);
            delete pad;
        }
        pPadManager->initPadData();
    }
    // The pads' table is the console's again before anyone claims from it.
    m_bConnected = false;
    if (pHome)
        pHome->ClaimControllers();
    if (pAway)
        pAway->ClaimControllers();
    cPKPauseMenuNew::HandleNetPadDisconnect();
    if (pScripter)
        pScripter->ClearOutstandingWaitables();
    cSyncManager::Cleanup();
    delete m_pRemotePacker;
    delete m_pLocalUnpacker;
    delete m_pRemoteUnpacker;
    m_pRemotePacker = nullptr;
    m_pLocalUnpacker = m_pRemoteUnpacker = nullptr;
    m_eEnd = m_eNextEnd;
    m_eNextEnd = kEndLeft;
}

const char* cNetPadManager::EndName()
{
    switch (m_eEnd) {
    case kEndRunning: return "running";
    case kEndGameOver: return "game-over";
    case kEndLeft: return "left";
    case kEndDesync: return "desync";
    case kEndConnectionLost: return "connection-lost";
    default: return "none";
    }
}

// ---- the queue's error handler ----

cSyncManager* cSyncManager::m_pInstance = nullptr;
unsigned int cSyncManager::m_uiLastErrorTime = 0;
unsigned int cSyncManager::m_uiMaxErrorTime = cSyncManager::kDefaultMaxErrorTime;

cSyncManager::~cSyncManager()
{
    if (m_pInstance == this)
        m_pInstance = nullptr;
    m_uiLastErrorTime = 0;
}

int cSyncManager::Initialize()
{
    if (!m_pInstance)
        m_pInstance = new cSyncManager();
    cEventQue::RegisterErrorHandler(m_pInstance);
    return 1;
}

int cSyncManager::Cleanup()
{
    if (cEventQue::m_pErrorHandler == m_pInstance)
        cEventQue::RegisterErrorHandler(nullptr);
    delete m_pInstance;
    return 1;
}

int cSyncManager::HandleError()
{
    if (cEventQue::m_lastError == 1) {
        m_uiLastErrorTime = 0;
        return 1;
    }
    const unsigned int now = cTime::GetTime();
    if (m_uiLastErrorTime == 0)
        m_uiLastErrorTime = now;
    if (now - m_uiLastErrorTime <= m_uiMaxErrorTime)
        return 1;
    cHost* peer = cSession::GetPeerHost();
    std::fprintf(stderr, "krexpro: connection to %s lost after %u ms of errors (%d)\n",
                 peer ? peer->m_url.GetURL() : "the other console", now - m_uiLastErrorTime, cEventQue::m_lastError);
    cNetPadManager::SetEnd(cNetPadManager::kEndConnectionLost);
    if (cEventQue::m_state != cEventQue::kStateStarted)
        cNetPadManager::Shutdown();
    cDunmarNetInterface::m_eApplicationState = cDunmarNetInterface::APPLICATION_DISCONNECTED;
    postEvent(ET_ONLINE_CONNECTION_LOST);
    return 0;
}
