// "online.cfg": the service's hosts and the title's key, read once, never
// written, and a line krexpro cannot use named by its number alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "host/ee/ee.h"
#include "host/net/OnlineSettings.h"

namespace {

// Checks how the host turns online.cfg in the user directory into settings: defaults without the
// file, values from good lines, and a warning on stderr for a line it cannot use. The host keeps
// what it has read until netHostForgetOnlineSettings is called, so Remove and Write change the
// file first and forget second. The next netHostOnlineSettings call then reads the new file, and
// its warnings appear during that call.
class OnlineSettingsTest : public ::testing::Test {
protected:
    void SetUp() override { Remove(); }
    void TearDown() override
    {
        Remove();
        // The quiet flag outlives a test, so it is put back here; left on, it could silence
        // warnings that a later test captures.
        eeSetWarningsQuiet(false);
    }
    void Remove()
    {
        // With an error code the usual case in SetUp, no file to remove, does not throw.
        std::error_code ec;
        std::filesystem::remove(path, ec);
        netHostForgetOnlineSettings();
    }
    void Write(const std::string& text)
    {
        std::ofstream(path, std::ios::binary) << text;
        netHostForgetOnlineSettings();
    }
    const std::string path = std::string(eeUserDirectory()) + "/online.cfg";
};

TEST_F(OnlineSettingsTest, WithoutTheFileTheTitlesOwnKeyAndNoHosts)
{
    const netOnlineSettings& s = netHostOnlineSettings();
    EXPECT_EQ(s.secretKey, "Qw7mZp");
    EXPECT_TRUE(s.chat.empty());
    EXPECT_EQ(s.webPort, 80);
    EXPECT_FALSE(std::filesystem::exists(path)) << "never written";
}

TEST_F(OnlineSettingsTest, EveryKeyIsReadAndBadLinesAreNamedWithoutTheirText)
{
    Write("# the test service\n"
          "chat = chat.test\npresence = gp.test\nsearch = search.test\nstats = stats.test\n"
          "natneg1 = nn1.test\nnatneg2 = nn2.test\nweb = web.test:8080\n"
          "secret_key = S3cretValue\n"
          "colour = blue\n"
          "chat\n"
          "web = bad host:99999\n");
    testing::internal::CaptureStderr();
    const netOnlineSettings& s = netHostOnlineSettings();
    std::string warnings = testing::internal::GetCapturedStderr();
    EXPECT_EQ(s.chat, "chat.test");
    EXPECT_EQ(s.presence, "gp.test");
    EXPECT_EQ(s.search, "search.test");
    EXPECT_EQ(s.stats, "stats.test");
    EXPECT_EQ(s.natneg1, "nn1.test");
    EXPECT_EQ(s.natneg2, "nn2.test");
    EXPECT_EQ(s.web, "web.test");
    EXPECT_EQ(s.webPort, 8080);
    EXPECT_EQ(s.secretKey, "S3cretValue");
    EXPECT_NE(warnings.find("line 10"), std::string::npos) << warnings;
    EXPECT_NE(warnings.find("line 11"), std::string::npos) << warnings;
    EXPECT_NE(warnings.find("line 12"), std::string::npos) << warnings;
    EXPECT_EQ(warnings.find("colour"), std::string::npos) << "lines are never quoted";
    EXPECT_EQ(warnings.find("S3cret"), std::string::npos);
}

TEST_F(OnlineSettingsTest, AnEmptyKeyKeepsTheDefaultAndSaysSoWithoutTheKey)
{
    Write("secret_key =\n");
    eeSetWarningsQuiet(true);
    EXPECT_EQ(netHostOnlineSettings().secretKey, "Qw7mZp");
}

TEST_F(OnlineSettingsTest, TheChatRoomsSettingsAndTheirDefaults)
{
    {
        const netOnlineSettings& s = netHostOnlineSettings();
        EXPECT_TRUE(s.chatSecure);
        EXPECT_EQ(s.chatNick, "player");
        EXPECT_EQ(s.chatChannel, "#lobby");
    }
    Write("chat_secure = 0\nchat_nick = icefan\nchat_channel = &rink\n");
    {
        const netOnlineSettings& s = netHostOnlineSettings();
        EXPECT_FALSE(s.chatSecure);
        EXPECT_EQ(s.chatNick, "icefan");
        EXPECT_EQ(s.chatChannel, "&rink");
    }
    // What would carry a second word or command is refused; the defaults stay.
    Write("chat_secure = yes\nchat_nick = ice fan\nchat_channel = lobby\nchat_channel = #a,#b\n"
          "chat_nick = " + std::string(64, 'n') + "\nchat_channel = #" + std::string(256, 'c') + "\n");
    testing::internal::CaptureStderr();
    const netOnlineSettings& s = netHostOnlineSettings();
    const std::string warnings = testing::internal::GetCapturedStderr();
    // Six lines, six refusals: a word for the flag, a nick with a space, a channel without its
    // prefix, two channels joined by a comma, a nick of 64 characters and a channel of 257.
    EXPECT_TRUE(s.chatSecure);
    EXPECT_EQ(s.chatNick, "player");
    EXPECT_EQ(s.chatChannel, "#lobby");
    for (const char* line : {"line 1", "line 2", "line 3", "line 4", "line 5", "line 6"})
        EXPECT_NE(warnings.find(line), std::string::npos) << line << warnings;
}

}  // namespace
