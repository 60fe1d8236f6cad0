// The chat server's lobby rooms: read from the folder's "rooms", a line the
// server cannot read stops it from starting and names the line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "tools/testservice/ChatServer.h"

namespace {

class ChatRooms : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = std::filesystem::temp_directory_path() / ("krexpro_rooms_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        options.dir = dir.string();
        options.address = "127.0.40.31";
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // Each call writes the file afresh and starts a server that is destroyed on return, so calls
    // in one test can use the same address in turn. `error` outlives the call for the test to
    // read.
    bool Start(const std::string& rooms)
    {
        // The unnamed stream is closed at the end of this statement, so the server finds the whole
        // text.
        std::ofstream(dir / "rooms") << rooms;
        testservice::ChatServer server;
        return server.Start(options, &error);
    }
    std::filesystem::path dir;
    testservice::Options options;
    std::string error;
};

TEST_F(ChatRooms, AnUnreadableLineStopsTheServerAndIsNamed)
{
    // The empty line between the two rooms is accepted.
    EXPECT_TRUE(Start("#krex!ice \\topic\\Ice\\limit\\8\n\n#krex!open \\topic\\Open secret\n")) << error;
    EXPECT_FALSE(Start("#krex!ice \\topic\\Ice\nlobby \\topic\\NoHash\n"));
    EXPECT_NE(error.find("line 2"), std::string::npos) << error;
    // With its # this name is 301 characters long.
    EXPECT_FALSE(Start("#" + std::string(300, 'x') + " \\topic\\Long\n"));
    EXPECT_NE(error.find("line 1"), std::string::npos) << error;
}

}  // namespace
