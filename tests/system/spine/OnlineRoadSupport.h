// What the two-console online road tests share: the lossy relay between
// the consoles, the pad scripts that take a player from the title to the
// lobby's first room and to an offered game, the typed logon, and the
// summary's lock-step part.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>

#include "tests/common/RelayThread.h"
#include "tests/psx2/onlinekit/ServiceFixture.h"
#include "tools/testservice/Accounts.h"
#include "tools/testservice/ConsoleFolder.h"

namespace onlineroad {

// The bad network between the two consoles: a translating relay that loses
// one datagram in ten, doubles one in twenty and delays them up to 10 ms.
inline udprelay::Settings LossyRelay(const std::string& host, const std::string& hostFace,
                                     const std::string& joiner, const std::string& joinerFace)
{
    udprelay::Settings settings = relaytest::Translating(host, hostFace, joiner, joinerFace);
    settings.loss = 0.10;
    settings.duplicate = 0.05;
    settings.jitterMs = 10;
    settings.seed = 91;
    return settings;
}

// A pad script: a press of `button` at `frame`, let go five frames later.
class Pads {
public:
    Pads& Press(int frame, const char* button)
    {
        m_text << frame << " 0 " << button << "\n" << frame + 5 << " 0 -\n";
        return *this;
    }
    // Accept once a second from `from` on, until `to`.
    Pads& AcceptEverySecond(int from, int to)
    {
        for (int frame = from; frame < to; frame += 60)
            Press(frame, "cross");
        return *this;
    }
    // From the title down to ONLINE, the first configuration and LOG ON (the
    // name and password are typed at frame 950); then the hub's LOBBY, the
    // first room, and the room's first entry.
    Pads& ToTheRoom()
    {
        Press(300, "start");
        for (int frame = 400; frame <= 560; frame += 40)
            Press(frame, "down");
        Press(600, "cross").Press(700, "cross").Press(800, "down").Press(850, "cross");
        return Press(1200, "cross").Press(1400, "cross");
    }
    // In the room nobody offers a game in: CREATE GAME (its first entry),
    // the period length down from the player page's 5 to 1, CREATE GAME
    // again to publish the offer. Done by frame 1805.
    Pads& OfferOneMinutePeriods()
    {
        Press(1600, "cross").Press(1700, "down");
        for (int frame = 1715; frame <= 1760; frame += 15)
            Press(frame, "left");
        return Press(1775, "up").Press(1800, "cross");
    }
    std::string Text() const { return m_text.str(); }

private:
    std::ostringstream m_text;
};

// The logon typed at frame 950: the name, Tab, the password, Enter.
inline std::string Keys(const std::string& name, const std::string& password)
{
    return "950 0 type " + name + "\n951 0 key tab\n952 0 type " + password + "\n953 0 key enter\n";
}

// The summary's "lockstep F frames, seed S, desyncs D, end E".
struct LinkEnd {
    bool found = false;
    unsigned long frames = 0;
    std::string seed;
    unsigned long desyncs = 0;
    std::string end;
};

inline LinkEnd LinkOf(const std::string& output)
{
    static const std::regex line("lockstep ([0-9]+) frames, seed ([0-9A-F]+), desyncs ([0-9]+), end ([a-z-]+)");
    LinkEnd link;
    std::smatch m;
    if (std::regex_search(output, m, line)) {
        link.found = true;
        link.frames = std::stoul(m[1].str());
        link.seed = m[2].str();
        link.desyncs = std::stoul(m[3].str());
        link.end = m[4].str();
    }
    return link;
}

// The service in this process for two consoles that meet through the lossy
// relay: each console is told of the relay's face it sends to; accounts and
// the consoles' folders are made in the service's folder.
class RoadService : public ::testing::Test {
protected:
    struct Addresses {
        const char* service;  // its second negotiation server on the next address
        const char* host;
        const char* hostFace;  // where the host sends, and hears the joiner from
        const char* joiner;
        const char* joinerFace;
    };
    explicit RoadService(const Addresses& addresses) : at(addresses) {}

    void SetUp() override
    {
        servicetest::InstallHeapHooks();
        service = std::make_unique<servicetest::Service>(at.service, std::vector<std::string>{}, false);
        folder = service->dir;
        std::ofstream(folder / "natneg.cfg")
            << "face " << at.host << " " << at.hostFace << "\nface " << at.joiner << " " << at.joinerFace << "\n";
    }
    // The account's profile id; 0 when it could not be made.
    int Account(const std::string& name, const std::string& password)
    {
        testservice::Account made;
        std::string error;
        if (!testservice::AddAccount(folder.string(), name, name + "@krex2004ps2.com", password, &made, &error))
            return 0;
        return made.profileid;
    }
    // A console's folder, its card naming `address` and the service.
    std::string ConsoleFolder(const std::string& name, const std::string& address)
    {
        const std::filesystem::path user = folder / name;
        std::string error;
        EXPECT_TRUE(testservice::ReadyConsoleFolder(user.string(), address, at.service, &error)) << error;
        return user.string();
    }

    const Addresses at;
    std::unique_ptr<servicetest::Service> service;
    std::filesystem::path folder;  // the service's, and the consoles' folders in it
};

}  // namespace onlineroad
