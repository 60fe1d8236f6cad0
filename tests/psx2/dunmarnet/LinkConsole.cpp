/*
 * Runs one end of a lock-step link in a forked process, and reads and compares the logs that two
 * such ends leave. Spawn forks into RunConsole, which brings up the managers and network layers,
 * then loops: pump the network, set the scripted pads, update the pad exchange, log the consumed
 * frames. The log and the exit status are what the test gets back; ReadLog parses the one and Reap
 * collects the other. DifferingFrames computes the script again to check both logs. Settings, push
 * counter and events are file-wide, so a process can run one console.
 */
#include "tests/psx2/dunmarnet/LinkConsole.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "Global/src/ai/Game.h"
#include "Global/src/clock/Clock.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/pad/GlobalPadManager.h"
#include "Global/src/taskman/TaskMan.h"
#include "host/net/NetHost.h"
#include "psx2/netlibs/netmanager/netruntime/inc/EventQue.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Host.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Lobby.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Platform.h"
#include "psx2/netlibs/netmanager/netruntime/inc/PlatformTime.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Protocol.h"
#include "psx2/netlibs/netmanager/netruntime/inc/ReliableUDP.h"
#include "psx2/netlibs/netmanager/netruntime/inc/RootObject.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Session.h"
#include "psx2/netlibs/netmanager/netruntime/inc/SessionClock.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/natneg/natneg.h"
#include "psx2/src/dunmarnet/DunmarNetInterface.h"
#include "psx2/src/dunmarnet/NetPadManager.h"

namespace linktest {

namespace {

// malloc(0) may return null, which a caller could take for exhausted memory, so an empty request
// gets one byte.
void* heapMalloc(unsigned int size) { return std::malloc(size ? size : 1); }
// A size of 0 could free the block instead of shrinking it; one byte keeps it alive.
void* heapRealloc(void* block, unsigned int size) { return std::realloc(block, size ? size : 1); }
void heapFree(void* block) { std::free(block); }

// Scrambles 32 bits without any state, so the console and the checking test compute the same
// values. The shifts and odd multipliers can be undone, so two different inputs never give the
// same result.
uint32_t mix(uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

// A console pad whose state the script sets each frame.
class ScriptPad : public tGlobalPad {
public:
    explicit ScriptPad(int n) : tGlobalPad(n) {}
    int IsConnected() override { return input.connected; }
    // A remapped query reads as not pressed; the script answers raw masks alone.
    int IsPressed(int mask, int remap) override { return remap ? 0 : (input.buttons & static_cast<unsigned>(mask)) != 0; }
    int Analog1x() override { return input.analog[0]; }
    int Analog1y() override { return input.analog[1]; }
    int Analog2x() override { return input.analog[2]; }
    int Analog2y() override { return input.analog[3]; }
    int TriggerLeft() override { return input.trigger; }
    ScriptedInput input{};
};

ConsoleSettings gSettings;
// Counts the records that passed through adjustRecord. It also picks the script step and the
// checksum term, so the consoles agree on a frame by its number and not by time.
unsigned int gPushes = 0;
std::vector<std::string> gEvents;

// Installed as the pad manager's record hook. Both consoles add the same term for the same push,
// so their checksums stay equal until one is nudged.
void adjustRecord(tNetworkPacket* record)
{
    // Different frame times on the two consoles: both step with the smaller.
    record->fFrameTime = gSettings.role == 1 ? 0.0166f : 0.0200f;
    // A match that moves alike on both: the checksum follows the frames.
    record->nGameChecksum += mix(gPushes + 1);
    // Counted from 0: a setting of 5 spoils the sixth record, and the default of -1 leaves the
    // records alone.
    if (static_cast<int>(gPushes) == gSettings.nudgeAtPush)
        record->nGameChecksum += 1;
    ++gPushes;
}

// Collects the two link events by name; other types are ignored. RunConsole writes them out after
// the frames.
int recordEvent(tEvent* event)
{
    if (event->m_type == ET_ONLINE_DESYNC)
        gEvents.push_back("desync");
    else if (event->m_type == ET_ONLINE_CONNECTION_LOST)
        gEvents.push_back("lost");
    return 0;
}

// One word without blanks: four hex digits of buttons, a colon and two digits for each stick axis,
// as in "4001:80808080". ReadLog splits the line at blanks and scans this same layout, so the two
// must change together.
std::string padText(const tNetworkInput& in)
{
    char text[32];
    std::snprintf(text, sizeof text, "%04x:%02x%02x%02x%02x", in.nButtons, in.nAnalog1X, in.nAnalog1Y, in.nAnalog2X,
                  in.nAnalog2Y);
    return text;
}

}  // namespace

// Depends on nothing but its arguments, which lets DifferingFrames recompute what a console
// pressed. Dividing by 3 holds an input for three pushes: pushes 6, 7 and 8 share step 2. The pad
// number sits in the low three bits, so pad 1 mixes 2 * 8 + 1 = 17 and pads do not repeat one
// another.
ScriptedInput Script(int role, unsigned int push, int pad)
{
    // Pads change every few frames, as hands do.
    const uint32_t r = mix(static_cast<uint32_t>(role) * 0x9E3779B9u ^ mix((push / 3) * 8u + static_cast<unsigned>(pad)));
    ScriptedInput in{};
    // Pads 0 and 1 are always plugged in; pads 2 and 3 come and go with the top bit, so unplugged
    // pads are exercised too.
    in.connected = pad < 2 || (r & 0x80000000u);
    // Mixed once more so that the buttons do not mirror the stick bytes. The mask keeps bits 8 and
    // 9 clear.
    in.buttons = (mix(r) & 0xFCFFu);
    in.analog[0] = static_cast<unsigned char>(r);
    in.analog[1] = static_cast<unsigned char>(r >> 8);
    in.analog[2] = static_cast<unsigned char>(r >> 16);
    in.analog[3] = static_cast<unsigned char>(r >> 24);
    in.trigger = static_cast<int>((r >> 3) & 0xFF);
    return in;
}

// An unconnected pad encodes to all zeros whatever its script holds, since Script fills buttons
// and sticks in any case.
tNetworkInput Encoded(const ScriptedInput& input)
{
    tNetworkInput out{0, 0, 0, 0, 0};
    if (!input.connected)
        return out;
    out.nAnalog1X = input.analog[0];
    out.nAnalog1Y = input.analog[1];
    out.nAnalog2X = input.analog[2];
    out.nAnalog2Y = input.analog[3];
    uint16_t word = NETPAD_CONNECTED;
    // Bit n of the word stands for the button mask at place n of the table. The connected and
    // trigger flags are added apart from these 14.
    for (unsigned int bit = 0; bit < 14; ++bit)
        if (input.buttons & networkPadButtonSource[bit])
            word = static_cast<uint16_t>(word | (1u << bit));
    // The analog trigger becomes one bit at half its range: 127 leaves it off, 128 sets it.
    if (input.trigger >= 128)
        word |= NETPAD_LEFT_TRIGGER;
    out.nButtons = word;
    return out;
}

// Leaves through _exit on each path, so exit handlers and stream buffers inherited from the test
// process do not run or flush twice. Its own log must therefore be flushed or closed by hand.
// Status 10 means no log file, 11 no transport, 12 a pad exchange that did not start, 13 no peer
// host, 14 a failed negotiation; a custom meeting passes its own status through.
void RunConsole(const ConsoleSettings& settings)
{
    gSettings = settings;
    std::FILE* log = std::fopen(settings.log.c_str(), "w");
    if (!log)
        _exit(10);
    // Set before the runtime is used, since its allocations through cMemoryManager go to these
    // hooks.
    cMemoryManager::s_fcnMalloc = heapMalloc;
    cMemoryManager::s_fcnRealloc = heapRealloc;
    cMemoryManager::s_fcnFree = heapFree;
    netHostReset();
    netHostStartInterfaceForTests(settings.address.c_str());
    cPlatform::m_localAddr = netHostInterfaceAddress();
    cTime time;
    // The new objects are reached through globals such as pEventManager and pPadManager, so the
    // results are not kept. The event manager has to exist before the handler is added below.
    new tEventManager();
    new tTaskManager(nTS_FRONTEND);
    tClockManager::Initialize();
    pEventManager->AddEventHandler(recordEvent, 100, -1, 1);
    new tGlobalPadManager();
    ScriptPad* pads[4];
    for (int k = 0; k < 4; ++k) {
        // The scripted pad takes over the slot. The typed pointer is kept beside it because the
        // loop writes its input directly.
        delete pPadManager->m_aPads[k];
        pPadManager->m_aPads[k] = pads[k] = new ScriptPad(k);
    }

    cEventQue::m_uiMaxEventSize = 128;
    cNetPadManager::m_fcnRecordHook = adjustRecord;
    if (settings.meet) {
        std::string line;
        const int met = settings.meet(&line);
        if (!line.empty())
            std::fprintf(log, "%s\n", line.c_str());
        std::fflush(log);
        if (met != 0)
            _exit(met);
    } else {
        cHost::m_fcnConfigurationMethod = cDunmarNetInterface::ApplicationHostConfigurationMethod;
        cProtocol::Initialize();
        cReliableUDP::Initialize();
        cSession::Initialize();
        // Both consoles use this port and differ in address alone, so the peer's URL below is
        // built with the same number.
        cProtocol::m_pTransport->SetWellKnownPort(3658);
        cProtocol::Startup();
        if (cProtocol::m_pTransport->GetState() != cTransport::kStateInService)
            _exit(11);
        cHostURL peer;
        cTransport::GetURLFromAddress(settings.peer.c_str(), 3658, &peer);
        // The master creates the session and names the peer as a host; the slave joins at the
        // master's URL.
        if (settings.role == 1) {
            cSession::CreateSession("LobbySession", "");
            cSession::AddHost(peer);
        } else {
            cSession::JoinSession(&peer);
        }
        if (settings.natnegCookie != 0) {
            // As the lobby leaves it: the peer host is reached through the
            // service, under the match's cookie.
            NNSetServerNames(settings.natneg1.c_str(), settings.natneg2.c_str());
            cLobby::m_connectionCookie = settings.natnegCookie;
            cHost::m_fcnNegotiationWait = [] { usleep(1000); };
            cHost* host = cSession::GetPeerHost();
            if (!host)
                _exit(13);
            host->m_bNatNegotiation = 1;
            if (host->HostConnectionNegotiation(10) != 1)
                _exit(14);
            std::fprintf(log, "negotiated %s\n", host->m_url.GetURL());
        }
    }

    const auto start = std::chrono::steady_clock::now();
    auto elapsedMs = [&]() {
        return static_cast<unsigned int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
    };
    bool linked = false;
    bool stopped = false;
    unsigned int logged = 0;
    int status = 0;
    while (elapsedMs() < settings.deadlineMs) {
        // The layers run before the session state is tested, so a session that starts running in
        // this pass is linked in the same pass.
        cProtocol::DoWork();
        cSession::DoWork();
        cEventQue::DoWork();
        if (!linked && cSession::m_state == cSession::kStateRunning) {
            cNetPadManager::Startup();
            // The handshake under loss waits out whole seconds: the
            // tolerance the test asks for is for the frames after it.
            cSyncManager::m_uiMaxErrorTime = std::max(settings.maxErrorMs, cSyncManager::kDefaultMaxErrorTime);
            if (cNetPadManager::StartSendingEvents() != 1) {
                status = 12;
                break;
            }
            // The raised limit covered the handshake; from here a short one, as a test of a lost
            // link needs, applies to the frames.
            cSyncManager::m_uiMaxErrorTime = settings.maxErrorMs;
            linked = true;
        }
        // Set before Update, so that push n carries Script(role, n, k). DifferingFrames depends on
        // this pairing.
        for (int k = 0; k < 4; ++k)
            pads[k]->input = Script(settings.role, gPushes, k);
        if (linked)
            cNetPadManager::Update();
        tEventManager::SendAllPostedEvents(nullptr, 0.0f, 0.0f);
        // Catches up with the frames consumed so far, and stops once the link is gone.
        while (logged < cNetPadManager::m_uiFramesConsumed && cNetPadManager::m_bConnected) {
            ++logged;
            std::string line;
            // Read in the game's numbering, the master's four pads first, so both consoles write
            // their pads in the same order.
            for (int g = 0; g < 8; ++g) {
                const tNetworkPad* pad =
                    static_cast<const tNetworkPad*>(pPadManager->m_aPads[tGlobalPadManager::RemapPadIndex(g)]);
                line += " " + padText(pad->currentInputData);
            }
            // The time is rounded to four decimals, enough for 0.0166 and 0.0200; equal texts
            // parse back to equal floats.
            std::fprintf(log, "frame %u %08x %.4f%s\n", logged, static_cast<unsigned>(g_unGameRandomSeed),
                         static_cast<double>(g_fDeterministicFrameTime), line.c_str());
        }
        // The sleep blocks the whole loop, so no layer is pumped meanwhile, and it counts towards
        // the deadline. The flag keeps a restarted console from stopping again.
        if (!stopped && settings.stopAtFrame >= 0 && logged >= static_cast<unsigned int>(settings.stopAtFrame)) {
            cNetPadManager::StopSendingEvents();
            usleep(settings.stopIdleMs * 1000);
            if (!settings.restartAfterStop)
                break;
            stopped = true;
            if (cNetPadManager::StartSendingEvents() != 1) {
                status = 12;
                break;
            }
        }
        // Leaves without telling the peer. The log then has its frames but no end line, so
        // ConsoleLog::end stays empty.
        if (settings.dieAfterFrames >= 0 && logged >= static_cast<unsigned int>(settings.dieAfterFrames)) {
            std::fflush(log);
            _exit(0);
        }
        if (linked && !cNetPadManager::m_bConnected)
            break;
        if (logged >= settings.frames)
            break;
        if (settings.framePauseUs)
            usleep(settings.framePauseUs);
    }
    // Tells how far the link got, with -1 where there is no session clock. ReadLog skips this
    // line.
    if (!linked) {
        cSessionClock* clock = cSessionClock::m_pInstance;
        std::fprintf(stderr, "console %d unlinked: session %u clock %d/%d/%d pulses %u queue %u\n", settings.role, cSession::m_state,
                     clock ? clock->m_bSyncInProgress : -1, clock ? clock->m_bFinalSyncWait : -1,
                     clock ? clock->m_bSynchronized : -1, clock ? clock->m_uiNumSyncPulse : 0, cEventQue::m_state);
        std::fprintf(log, "unlinked session %u clock %d/%d/%d pulses %u queue %u\n", cSession::m_state,
                     clock ? clock->m_bSyncInProgress : -1, clock ? clock->m_bFinalSyncWait : -1,
                     clock ? clock->m_bSynchronized : -1, clock ? clock->m_uiNumSyncPulse : 0, cEventQue::m_state);
    }
    if (cNetPadManager::m_bConnected) {
        // Both ran their frames: the link ends as a finished match's does.
        cNetPadManager::SetEnd(cNetPadManager::kEndGameOver);
        // The other console may still wait for this one's last records:
        // they are resent until acknowledged, for a while.
        cMessage scratch(1024);
        cHost* host = cSession::GetPeerHost();
        // At most 1000 rounds of a millisecond's sleep, about a second or more, so a vanished peer
        // cannot hold the process. Shutdown waits until after this.
        for (int i = 0; i < 1000 && host && host->m_outQueue.HasPending(); ++i) {
            cProtocol::DoWork();
            cReliableUDP::ResendMessages(host, &scratch);
            usleep(1000);
        }
        cNetPadManager::Shutdown();
    }
    // Delivers what was posted after the loop's last pass, so that it still reaches gEvents before
    // the list is written.
    tEventManager::SendAllPostedEvents(nullptr, 0.0f, 0.0f);
    for (const std::string& event : gEvents)
        std::fprintf(log, "event %s\n", event.c_str());
    std::fprintf(log, "end %s desyncs %u\n", cNetPadManager::EndName(), cNetPadManager::m_uiDesyncs);
    std::fclose(log);
    _exit(status);
}

// False means the file could not be opened; unknown line kinds are skipped. Frames and events are
// appended, so the caller passes a fresh log.
bool ReadLog(const std::string& path, ConsoleLog* out)
{
    std::ifstream in(path);
    if (!in)
        return false;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "frame") {
            LoggedFrame f{};
            std::string seed;
            words >> f.frame >> seed >> f.frameTime;
            f.seed = static_cast<uint32_t>(std::stoul(seed, nullptr, 16));
            for (tNetworkInput& pad : f.pads) {
                std::string text;
                words >> text;
                unsigned int b = 0, a0 = 0, a1 = 0, a2 = 0, a3 = 0;
                std::sscanf(text.c_str(), "%4x:%2x%2x%2x%2x", &b, &a0, &a1, &a2, &a3);
                pad = tNetworkInput{static_cast<uint8_t>(a0), static_cast<uint8_t>(a1), static_cast<uint8_t>(a2),
                                    static_cast<uint8_t>(a3), static_cast<uint16_t>(b)};
            }
            out->frames.push_back(f);
        } else if (kind == "event") {
            std::string event;
            words >> event;
            out->events.push_back(event);
        } else if (kind == "negotiated") {
            words >> out->negotiated;
        } else if (kind == "end") {
            std::string word;
            // The middle word is the label "desyncs". The end name has to be a single word for the
            // count to land in its place.
            words >> out->end >> word >> out->desyncs;
        }
    }
    return true;
}

// Compares the stretch both logs cover; a log that is shorter is not reported, so frame counts
// need a check of their own. Matching logs are not enough: both could hold the same wrong input,
// hence the second test against the script.
std::string DifferingFrames(const ConsoleLog& a, const ConsoleLog& b, int limit)
{
    auto samePad = [](const tNetworkInput& x, const tNetworkInput& y) {
        return x.nButtons == y.nButtons && x.nAnalog1X == y.nAnalog1X && x.nAnalog1Y == y.nAnalog1Y &&
               x.nAnalog2X == y.nAnalog2X && x.nAnalog2Y == y.nAnalog2Y;
    };
    std::string found;
    int differing = 0;
    const size_t frames = std::min(a.frames.size(), b.frames.size());
    for (size_t i = 0; i < frames && differing < limit; ++i) {
        const LoggedFrame& fa = a.frames[i];
        const LoggedFrame& fb = b.frames[i];
        bool same = fa.seed == fb.seed && fa.frameTime == fb.frameTime;
        bool scripted = true;
        for (int g = 0; g < 8; ++g) {
            same = same && samePad(fa.pads[g], fb.pads[g]);
            // Game pad 5 is the slave's pad 1, and the first logged frame must hold push 0.
            scripted = scripted && samePad(fa.pads[g], Encoded(Script(g < 4 ? 1 : 2, static_cast<unsigned>(i), g % 4)));
        }
        if (!same || !scripted) {
            ++differing;
            // Frames are numbered from 1 as in the log. One that both differs and strays from the
            // script is reported as differing.
            found += "frame " + std::to_string(i + 1) + (same ? " is not what the scripts gave; " : " differs; ");
        }
    }
    return found;
}

// RunConsole does not return, so the child never reaches the return below.
int Spawn(const ConsoleSettings& settings)
{
    pid_t pid = fork();
    if (pid == 0)
        RunConsole(settings);
    return pid;
}

// Polls every 10 ms: with 50 it looks five times before it kills. A child ended by a signal gives
// -1 as a timeout does.
int Reap(int pid, unsigned int ms)
{
    int status = 0;
    for (unsigned int waited = 0; waited < ms; waited += 10) {
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        usleep(10000);
    }
    kill(pid, SIGKILL);
    // Waits for the killed child too, so that it does not stay behind as a zombie.
    waitpid(pid, &status, 0);
    return -1;
}

}  // namespace linktest
