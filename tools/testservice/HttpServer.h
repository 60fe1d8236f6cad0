// The statistics web server (TCP 29980): GET of the game's pages under
// "/krex2004ps2/". A page is the file of its name in DIR/web, where the
// name's "?" reads "_" ("krex_viewplayer2.asp?7" is DIR/web/krex_viewplayer2.asp_7);
// without one the news is a line of greeting and the leaders', player and
// rank pages are made from the results the statistics server wrote to
// DIR/stats. Every request is a line of DIR/web.log. Its modes
// misbehave as a broken server would: "web-silent", "web-early-close",
// "web-oversized", "web-error", and "web-chunked" (well-formed, in chunks).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tools/testservice/Service.h"

namespace testservice {

constexpr int kWebPort = 29980;
// The oversized mode's body, past anything a console takes.
constexpr size_t kWebOversizedBody = 1024 * 1024;

std::unique_ptr<Server> MakeHttpServer();

// A player's counted matches, all of them or the tournament's.
struct WebRecord {
    int wins = 0, losses = 0, ties = 0, starts = 0, goalsFor = 0, goalsAgainst = 0;
    // Positive: wins in a row; negative: losses in a row.
    int streak = 0;
    // The last ten results, oldest first: 1 won, -1 lost, 0 tied.
    std::vector<int> recent;
    void Add(int goalsFor, int goalsAgainst);
};
struct WebPlayer {
    std::string name;
    WebRecord allTime, tourney;
    // The latest result the server counted was this player's.
    bool lastCounted = false;
};
// The room filter of both lobbies, and the tier every player's page names:
// one of the chat server's rooms, as the tournament lobby lists a room's
// players of its tier only.
constexpr char kRoomFilter[] = "#krex!*";
constexpr char kTierName[] = "Beginners";

// The players of the result reports ("gamestart" 0) in the statistics
// server's lines, by profile id.
std::map<int, WebPlayer> WebPlayers(const std::string& statsText);
// The player page (43 comma fields) and the rank page ("tournament,all-time")
// of a profile; a player without results has a page of zeros.
std::string WebPlayerPage(const std::map<int, WebPlayer>& players, int pid);
std::string WebRankPage(const std::map<int, WebPlayer>& players, int pid);

// The file of a page's path in the folder, or empty when the path names no
// page of ours (outside "/krex2004ps2/", or with characters a name has not).
std::string WebPageFile(const std::string& dir, const std::string& path);

}  // namespace testservice
