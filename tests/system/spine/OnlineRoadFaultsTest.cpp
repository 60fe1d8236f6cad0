// The online road when it goes wrong: two players meet in the lobby as in
// the whole road (each logs in, enters the first room; one offers a game,
// the other joins it), their consoles reach each other through the
// service's NAT negotiation and a lossy translating relay, and one console
// is killed in the middle of the linked match. The other shows the lost
// connection (its error overlay, a line on the error stream naming the
// peer, the summary's end) and its player is taken back to the online
// screens. The service runs in this process. Addresses 127.0.51.51 ..
// 127.0.51.59.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "host/video/Png.h"
#include "tests/common/ForegroundServer.h"
#include "tests/common/ProgramRunner.h"
#include "tests/common/RelayThread.h"
#include "tests/system/spine/OnlineRoadSupport.h"
#include "tests/psx2/onlinekit/ServiceFixture.h"
#include "tools/testservice/Accounts.h"
#include "tools/testservice/ConsoleFolder.h"

namespace {

namespace fs = std::filesystem;
using onlineroad::Pads;

const char kService[] = "127.0.51.51";  // its second negotiation server on .52
const char kHost[] = "127.0.51.53";
const char kJoiner[] = "127.0.51.54";
const char kHostFace[] = "127.0.51.55";  // where the host sends, and hears the joiner from
const char kJoinerFace[] = "127.0.51.56";
// The host's frame at which the joining console is killed (the match is
// some 2,000 frames in), and its last frame.
constexpr int kKilledAt = 5600;
constexpr int kHostFrames = 9500;

// One krexpro of its own, its output and errors in a file, killed when the
// test says so or when it outlives its time.
class Console {
public:
    ~Console() { Kill(); }
    bool Start(const std::vector<std::string>& arguments, const fs::path& log)
    {
        m_log = log;
        std::vector<std::string> words = {programrun::ProgramPath()};
        words.insert(words.end(), arguments.begin(), arguments.end());
        m_pid = SpawnWithLog(words, log.string());
        return m_pid > 0;
    }
    // Its exit status once it ended by itself within `seconds`; -1 when it
    // did not (it is killed then).
    int Wait(int seconds)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (m_pid > 0 && std::chrono::steady_clock::now() < until) {
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        Kill();
        return -1;
    }
    // As a console switched off: no word to anyone.
    void Kill()
    {
        if (m_pid <= 0)
            return;
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }
    std::string Output() const
    {
        std::ifstream in(m_log);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    pid_t m_pid = -1;
    fs::path m_log;
};

// True once `file` exists, within `seconds`.
bool AppearsWithin(const fs::path& file, int seconds)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < until) {
        if (fs::exists(file))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// Whether a screenshot shows the lost connection's overlay: its dark panel
// (wider than the pause frame's) across the middle of the picture, and its
// white lines of text in it.
bool ShowsTheErrorOverlay(const fs::path& file, std::string* why)
{
    std::vector<uint32_t> rgba;
    int w = 0, h = 0;
    if (!pngReadRGBA(file.c_str(), &rgba, &w, &h) || w != 512 || h != 448) {
        *why = "no 512x448 picture in " + file.string();
        return false;
    }
    auto channel = [&](int x, int y, int shift) { return static_cast<int>((rgba[y * w + x] >> shift) & 0xFF); };
    auto brightest = [&](int x, int y) { return std::max({channel(x, y, 0), channel(x, y, 8), channel(x, y, 16)}); };
    auto darkest = [&](int x, int y) { return std::min({channel(x, y, 0), channel(x, y, 8), channel(x, y, 16)}); };
    int panel = 0, dark = 0, text = 0;
    for (int y = 150; y < 300; ++y) {
        // The panel's edges, beyond the pause frame's.
        for (int x : {90, 100, 110, 400, 410, 420}) {
            ++panel;
            dark += brightest(x, y) < 120;
        }
    }
    for (int y = 200; y < 250; ++y)
        for (int x = 150; x < 360; ++x)
            text += darkest(x, y) > 200;
    *why = std::to_string(dark) + " of " + std::to_string(panel) + " panel pixels dark, " + std::to_string(text) +
           " text pixels";
    return dark * 10 > panel * 9 && text > 100;
}

class OnlineRoadFaults : public onlineroad::RoadService {
protected:
    OnlineRoadFaults() : RoadService({kService, kHost, kHostFace, kJoiner, kJoinerFace}) {}
    // The console's folder, its pads and keys; the arguments that run it.
    std::vector<std::string> Ready(const std::string& name, const char* address, const Pads& pads,
                                   const std::string& password, int frames, const std::vector<std::string>& more)
    {
        const fs::path user = ConsoleFolder(name, address);
        std::ofstream(user / "pads.txt") << pads.Text();
        std::ofstream(user / "keys.txt") << onlineroad::Keys(name, password);
        std::vector<std::string> arguments = {"--headless", "--user-dir", user.string(),
                                              "--pads",     (user / "pads.txt").string(),
                                              "--keys",     (user / "keys.txt").string(),
                                              "--frames",   std::to_string(frames)};
        arguments.insert(arguments.end(), more.begin(), more.end());
        return arguments;
    }
};

TEST_F(OnlineRoadFaults, AConsoleKilledInTheMatchShowsTheOtherTheLostConnectionAndItsPlayerGoesBackOnline)
{
    ASSERT_TRUE(fs::exists(programrun::ProgramPath())) << "build the target krexpro first";
    ASSERT_TRUE(Account("alpha", "Pw-9x!"));
    ASSERT_TRUE(Account("bravo", "Br-77"));
    service->Start();

    relaytest::RelayThread relay(onlineroad::LossyRelay(kHost, kHostFace, kJoiner, kJoinerFace));

    // Alpha offers a game with one-minute periods and accepts what follows
    // (the join request, the team choice, the match-up) once a second.
    Pads hostPads;
    hostPads.ToTheRoom().OfferOneMinutePeriods().AcceptEverySecond(1860, 4400);
    // Bravo is switched off once alpha's frame kKilledAt has passed; while
    // the link is in error alpha's frames wait, so the error shows a few
    // frames later. Then its player takes the error in (X), goes up from
    // RESUME GAME to QUIT GAME, and answers YES; and accepts once a second
    // on whatever follows.
    hostPads.Press(kKilledAt + 300, "cross").Press(kKilledAt + 340, "up").Press(kKilledAt + 380, "cross");
    hostPads.Press(kKilledAt + 420, "down").Press(kKilledAt + 460, "cross");
    hostPads.AcceptEverySecond(kKilledAt + 800, kHostFrames - 500);
    // Bravo comes 20 s later and joins alpha's offer (then the room's first
    // entry).
    Pads joinerPads;
    joinerPads.ToTheRoom().AcceptEverySecond(1700, 3000);
    const fs::path killNow = folder / "alpha_kill.png";
    const fs::path overlay = folder / "alpha_overlay.png";

    Console host, joiner;
    ASSERT_TRUE(host.Start(Ready("alpha", kHost, hostPads, "Pw-9x!", kHostFrames,
                                 {"--screenshot", std::to_string(kKilledAt) + ":" + killNow.string(), "--screenshot",
                                  std::to_string(kKilledAt + 250) + ":" + overlay.string()}),
                           folder / "alpha.out"));
    std::this_thread::sleep_for(std::chrono::seconds(20));
    ASSERT_TRUE(joiner.Start(Ready("bravo", kJoiner, joinerPads, "Br-77", 40000, {}), folder / "bravo.out"));
    ASSERT_TRUE(AppearsWithin(killNow, 400)) << host.Output() << joiner.Output();
    joiner.Kill();
    const int hostExit = host.Wait(600);
    const std::string out = host.Output();
    relay.Join();
    ASSERT_TRUE(relay.Ran()) << relay.Error();

    EXPECT_EQ(hostExit, 0) << out;
    // The line on the error stream names the console that went.
    EXPECT_NE(out.find(std::string("connection to netruntime://") + kHostFace + ":3658 lost"), std::string::npos)
        << out;
    const onlineroad::LinkEnd link = onlineroad::LinkOf(out);
    ASSERT_TRUE(link.found) << out;
    EXPECT_GT(link.frames, 1000u) << "the match was well under way";
    EXPECT_EQ(link.desyncs, 0u);
    EXPECT_EQ(link.end, "connection-lost");
    EXPECT_GT(relay.Counts().lost, 0u) << "the relay lost nothing";
    // Its player was told why over the stopped match, and is back on the
    // online screens, logged in.
    std::string why;
    EXPECT_TRUE(ShowsTheErrorOverlay(overlay, &why)) << why;
    static const std::regex online("task state FRONTEND, front-end state running, screen [a-z_]*online[a-z_]*\\.fng");
    EXPECT_TRUE(std::regex_search(out, online)) << out;
    EXPECT_NE(out.find("user alpha"), std::string::npos) << out;
}

}  // namespace
