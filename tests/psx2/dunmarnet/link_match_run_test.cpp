// Two whole programs linked from the main menu, playing the match in
// lock-step as two players would: one that watched the title's attract
// match before it went online (so its ticker, its default seed and what a
// match leaves behind all differ from the other's), and a link through a bad
// network (lossy, duplicating, delaying up to 100 ms). Each console compares the other's checksum on every frame, so a
// run of thousands of linked frames without a desync is a run identical on
// every frame. Addresses in 127.0.1.0/24, 127.0.87.0/24 and 127.0.89.0/24.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <regex>
#include <sstream>
#include <string>

#include "tests/common/JoinedThread.h"
#include "tests/common/ProgramRunner.h"
#include "tools/udprelay/UdpRelay.h"

namespace {

namespace fs = std::filesystem;
using programrun::ProgramPath;
using programrun::RunProgram;
using programrun::RunResult;

// What a run's summary says of its link.
struct LinkEnd {
    bool found = false;
    unsigned frames = 0;
    std::string seed;
    unsigned desyncs = 0;
    std::string end;
};

LinkEnd LinkOf(const std::string& output)
{
    LinkEnd link;
    static const std::regex line("lockstep ([0-9]+) frames, seed ([0-9A-F]+), desyncs ([0-9]+), end ([a-z-]+)");
    std::smatch m;
    if (!std::regex_search(output, m, line))
        return link;
    link.found = true;
    link.frames = static_cast<unsigned>(std::stoul(m[1]));
    link.seed = m[2];
    link.desyncs = static_cast<unsigned>(std::stoul(m[3]));
    link.end = m[4];
    return link;
}

class LinkMatchRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path() / ("krexpro_linkrun_" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }

    // A console's folder: its card's network configuration with its own
    // address, online.cfg naming where it reaches the other console.
    std::string User(const std::string& name, const std::string& address, const std::string& peer)
    {
        const fs::path user = folder / name;
        fs::create_directories(user / "memcards" / "port0-slot0" / "NETCONF");
        std::ofstream(user / "memcards" / "port0-slot0" / "NETCONF" / "net.cfg")
            << "[Home LAN]\nconnection = Loopback\nkind = ethernet\naddress = " << address << "\ndefault = yes\n";
        std::ofstream(user / "online.cfg") << "link_peer = " << peer << "\n";
        return user.string();
    }

    // The title's start, down to ONLINE, accepted, connected, LINK MATCH.
    template <typename Press>
    static void ToLinkScreen(Press press)
    {
        press(300, "start");
        for (unsigned i = 0; i < 5; ++i)
            press(380 + 10 * i, "down");
        press(450, "cross");
        press(550, "cross");
        press(900, "cross");
    }

    // The road to the link screen, then INVITE (or down to ACCEPT), and
    // cross every 100 frames through the team choice and the match-up: all
    // `offset` frames later.
    // With `bothInvited` both first INVITE, and `invite` is the choice made
    // once they have been told.
    std::string Pads(const std::string& name, bool invite, unsigned offset, bool bothInvited = false)
    {
        std::ostringstream s;
        auto press = [&](unsigned frame, const char* button) {
            s << frame + offset << " 0 " << button << "\n" << frame + offset + 5 << " 0 -\n";
        };
        ToLinkScreen(press);
        unsigned choice = 1000;
        if (bothInvited) {
            press(choice, "cross");
            choice = 1600;
        }
        if (invite) {
            press(choice, "cross");
        } else {
            press(choice, "down");
            press(choice + 50, "cross");
        }
        for (unsigned frame = choice + 100; frame <= choice + 1000; frame += 100)
            press(frame, "cross");
        const fs::path path = folder / (name + ".txt");
        std::ofstream(path) << s.str();
        return path.string();
    }

    // The road to the link screen, what `choose(press)` presses there (it
    // returns the frame to go on from), then a cross every 100 frames to
    // frame 5400.
    template <typename Choose>
    std::string PadsChoosing(const std::string& name, Choose choose)
    {
        std::ostringstream s;
        auto press = [&](unsigned frame, const char* button) {
            s << frame << " 0 " << button << "\n" << frame + 5 << " 0 -\n";
        };
        ToLinkScreen(press);
        for (unsigned frame = choose(press); frame <= 5400; frame += 100)
            press(frame, "cross");
        const fs::path path = folder / (name + ".txt");
        std::ofstream(path) << s.str();
        return path.string();
    }

    static RunResult Run(const std::string& user, const std::string& pads, unsigned frames)
    {
        return RunProgram("--headless --user-dir '" + user + "' --pads '" + pads + "' --frames " +
                          std::to_string(frames) + " -- 0 0 0 0 0");
    }

    // Both consoles linked for thousands of frames, and neither saw the other
    // differ on any of them.
    static void ExpectIdenticalPlay(const RunResult& a, const RunResult& b)
    {
        ASSERT_EQ(a.exitCode, 0) << a.output;
        ASSERT_EQ(b.exitCode, 0) << b.output;
        const LinkEnd la = LinkOf(a.output);
        const LinkEnd lb = LinkOf(b.output);
        ASSERT_TRUE(la.found) << a.output;
        ASSERT_TRUE(lb.found) << b.output;
        EXPECT_EQ(la.desyncs, 0u) << a.output;
        EXPECT_EQ(lb.desyncs, 0u) << b.output;
        EXPECT_NE(la.end, "desync");
        EXPECT_NE(lb.end, "desync");
        EXPECT_GE(la.frames, 3000u) << a.output;
        EXPECT_GE(lb.frames, 3000u) << b.output;
        EXPECT_NE(a.output.find("play NORMAL/"), std::string::npos) << "a match was played: " << a.output;
    }

    // Both consoles for 5500 frames at once, B's pads those that accept,
    // then ExpectIdenticalPlay.
    template <typename Pads>
    void LinkAndExpectIdenticalPlay(const std::string& a, const std::string& b, Pads pads)
    {
        auto second = std::async(std::launch::async, [&] { return Run(b, pads("b", true), 5500); });
        const RunResult first = Run(a, pads("a", false), 5500);
        const RunResult other = second.get();
        ExpectIdenticalPlay(first, other);
    }

    fs::path folder;
};

TEST_F(LinkMatchRun, AfterTheAttractMatchOnOneConsoleBothPlayAlike)
{
    ASSERT_TRUE(fs::exists(ProgramPath())) << "build the target krexpro first: " << ProgramPath();
    const std::string a = User("a", "127.0.1.1", "127.0.1.2");
    const std::string b = User("b", "127.0.1.2", "127.0.1.1");
    // The second console waits on its title through the attract match (back
    // on the title by frame 11000) before it goes online; the first waits
    // for it on the link screen, its frames following the clock there.
    const unsigned detour = 11000;
    auto second = std::async(std::launch::async, [&] { return Run(b, Pads("b", false, detour), detour + 6500); });
    const RunResult first = Run(a, Pads("a", true, 0), 25000);
    const RunResult other = second.get();
    ExpectIdenticalPlay(first, other);
}

// Both consoles INVITE: two masters, which nobody hosts. Neither plays a
// match of its own; both are told, and the link made next (one INVITE, the
// other ACCEPT) plays as any other.
TEST_F(LinkMatchRun, TwoConsolesThatBothInviteAreRefusedAndThenLinkAsOneInvitesAndOneAccepts)
{
    ASSERT_TRUE(fs::exists(ProgramPath())) << "build the target krexpro first: " << ProgramPath();
    const std::string a = User("a", "127.0.71.1", "127.0.71.2");
    const std::string b = User("b", "127.0.71.2", "127.0.71.1");
    auto second = std::async(std::launch::async, [&] { return Run(b, Pads("b", false, 120, true), 7200); });
    const RunResult first = Run(a, Pads("a", true, 0, true), 7100);
    const RunResult other = second.get();
    const char* const refused = "the peer is a session master too";
    EXPECT_NE(first.output.find(refused), std::string::npos) << first.output;
    EXPECT_NE(other.output.find(refused), std::string::npos) << other.output;
    ExpectIdenticalPlay(first, other);
}

// Both INVITE and are refused, and one INVITEs again while the other still
// sees its refused session's last messages through, so the two new
// sessions overlap the old ones on the same addresses; then they are
// refused again, and one ACCEPTs. Every new session counts its messages
// from 0 again: none may be taken as already delivered, or the link waits
// for ever.
TEST_F(LinkMatchRun, InvitationsCrossedAgainWhileTheOtherStillRefusesLinkWhenOneAccepts)
{
    ASSERT_TRUE(fs::exists(ProgramPath())) << "build the target krexpro first: " << ProgramPath();
    const std::string a = User("a", "127.0.87.1", "127.0.87.2");
    const std::string b = User("b", "127.0.87.2", "127.0.87.1");
    auto pads = [&](const std::string& name, bool accepts) {
        // A INVITEs whenever it may; B INVITEs three times, 100 frames
        // apart, then goes down to ACCEPT, twice.
        return PadsChoosing(name, [&](auto press) {
            if (!accepts)
                return 1000u;
            for (unsigned frame : {1000u, 1100u, 1200u})
                press(frame, "cross");
            for (unsigned frame : {1400u, 2000u}) {
                press(frame, "down");
                press(frame + 20, "cross");
            }
            return 2100u;
        });
    };
    LinkAndExpectIdenticalPlay(a, b, pads);
}

// A INVITEs and waits; B ACCEPTs, and backs out a moment later, before
// the link is made (A has heard B's session, B has heard A's), then goes
// to LINK MATCH again and ACCEPTs. B's first session went away without
// refusing A: A's, still waiting, takes up B's new one, and the two link
// and play as any other pair.
TEST_F(LinkMatchRun, TheAcceptingConsoleBacksOutBeforeTheLinkAndAcceptsAgainAndBothLink)
{
    ASSERT_TRUE(fs::exists(ProgramPath())) << "build the target krexpro first: " << ProgramPath();
    const std::string a = User("a", "127.0.89.1", "127.0.89.2");
    const std::string b = User("b", "127.0.89.2", "127.0.89.1");
    auto pads = [&](const std::string& name, bool accepts) {
        // A INVITEs at 1000. B ACCEPTs at 1200 and backs out 10 frames
        // later (the link screen closes), opens LINK MATCH again and ACCEPTs.
        return PadsChoosing(name, [&](auto press) {
            if (!accepts)
                return 1000u;
            press(1150, "down");
            press(1200, "cross");
            press(1210, "triangle");
            press(1300, "cross");
            press(1400, "down");
            press(1450, "cross");
            return 1550u;
        });
    };
    LinkAndExpectIdenticalPlay(a, b, pads);
}

TEST_F(LinkMatchRun, ThroughALossyRelayWithLongDelaysBothPlayAlike)
{
    ASSERT_TRUE(fs::exists(ProgramPath())) << "build the target krexpro first: " << ProgramPath();
    udprelay::Settings settings;
    settings.consoleA = "127.0.1.5";
    settings.consoleB = "127.0.1.6";
    settings.faceA = "127.0.1.7";
    settings.faceB = "127.0.1.8";
    // A fifth of the datagrams lost, the handshake that restarts the
    // exchange once the match has loaded included.
    settings.loss = 0.20;
    settings.duplicate = 0.10;
    settings.jitterMs = 100;
    settings.seed = 87;
    std::atomic<bool> stop{false};
    udprelay::Counts counts;
    std::string error;
    bool relayed = true;
    testthread::JoinedThread relay([&] { relayed = udprelay::Run(settings, stop, &counts, &error); }, &stop);
    const std::string a = User("a", settings.consoleA, settings.faceA);
    const std::string b = User("b", settings.consoleB, settings.faceB);
    // The second console also starts a little later: another ticker.
    auto second = std::async(std::launch::async, [&] { return Run(b, Pads("b", false, 250), 6500); });
    const RunResult first = Run(a, Pads("a", true, 0), 6500);
    const RunResult other = second.get();
    relay.Join();
    ASSERT_TRUE(relayed) << error;
    EXPECT_GT(counts.lost, 0u) << "the relay lost nothing";
    EXPECT_GT(counts.duplicated, 0u);
    ExpectIdenticalPlay(first, other);
}

}  // namespace
