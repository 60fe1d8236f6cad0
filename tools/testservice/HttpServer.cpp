/*
 * Answers page requests over HTTP, one per connection, and builds pages that have no file from the
 * recorded match results. A complete head passes from Deliver to OnMessage, which logs its first
 * line, checks it, maps the path with WebPageFile and sends either the file's bytes or the text
 * defaultPage makes. Player, rank and leader pages replay the whole statistics file through
 * WebPlayers into per-player records, so no totals are held between requests. Option modes alter
 * the reply after the request is logged.
 */
#include "tools/testservice/HttpServer.h"
#include "tools/testservice/StatsServer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <vector>

#include "tools/testservice/KeyValueServer.h"

namespace testservice {

namespace {

constexpr char kPrefix[] = "/krex2004ps2/";
// A request's head stops here; a client that sends more is cut off.
constexpr size_t kMaxRequestHead = 8 * 1024;
constexpr size_t kChunk = 7;
constexpr size_t kOversizedChunk = 16 * 1024;
// What the early-close mode promises past the page, and never sends.
constexpr size_t kEarlyCloseMissing = 1000;

bool nameCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
           c == '-';
}

long numberOf(const std::map<std::string, std::string>& pairs, const std::string& key)
{
    auto it = pairs.find(key);
    return it == pairs.end() ? 0 : std::strtol(it->second.c_str(), nullptr, 10);
}

}  // namespace

// Expects matches in the order played, since the streak and the window of ten depend on it. A tie
// raises starts and ties but leaves the streak alone: won, won, tied, won gives 1, 2, 2, 3, and a
// loss after that gives -1, as the positive run is first cut to 0.
void WebRecord::Add(int goalsFor, int goalsAgainst)
{
    const int result = goalsFor > goalsAgainst ? 1 : goalsFor < goalsAgainst ? -1 : 0;
    ++starts;
    this->goalsFor += goalsFor;
    this->goalsAgainst += goalsAgainst;
    wins += result > 0;
    losses += result < 0;
    ties += result == 0;
    if (result > 0)
        streak = (streak > 0 ? streak : 0) + 1;
    else if (result < 0)
        streak = (streak < 0 ? streak : 0) - 1;
    recent.push_back(result);
    if (recent.size() > 10)
        recent.erase(recent.begin());
}

// Replays the text line by line, a report adding one match to each side with the goals swapped:
// goals_0 of 3 and goals_1 of 1 is 3-1 for pid_0 and 1-3 for pid_1. A side whose pid is missing or
// not positive is skipped while the other still counts. A later report's name replaces an earlier
// one.
std::map<int, WebPlayer> WebPlayers(const std::string& statsText)
{
    std::map<int, WebPlayer> players;
    std::istringstream in(statsText);
    for (std::string line; std::getline(in, line);) {
        const auto pairs = StatsLinePairs(line);
        auto start = pairs.find("gamestart");
        if (start == pairs.end() || start->second != "0")
            continue;
        const bool tourney = numberOf(pairs, "istourney") != 0;
        for (int side = 0; side < 2; ++side) {
            const int pid = static_cast<int>(numberOf(pairs, "pid_" + std::to_string(side)));
            if (pid <= 0)
                continue;
            const int goals = static_cast<int>(numberOf(pairs, "goals_" + std::to_string(side)));
            const int against = static_cast<int>(numberOf(pairs, "goals_" + std::to_string(1 - side)));
            WebPlayer& player = players[pid];
            auto name = pairs.find("name_" + std::to_string(side));
            if (name != pairs.end())
                player.name = name->second;
            player.allTime.Add(goals, against);
            if (tourney)
                player.tourney.Add(goals, against);
            player.lastCounted = true;
        }
        // Only the two players of the latest result have their last match
        // counted.
        for (auto& [pid, player] : players)
            if (pid != numberOf(pairs, "pid_0") && pid != numberOf(pairs, "pid_1"))
                player.lastCounted = false;
    }
    return players;
}

namespace {

// 1 and up by wins, then by fewer losses, among the players with matches of
// the set; 0 for a player without.
int rankOf(const std::map<int, WebPlayer>& players, int pid, bool tourney)
{
    auto it = players.find(pid);
    if (it == players.end())
        return 0;
    const WebRecord& mine = tourney ? it->second.tourney : it->second.allTime;
    if (mine.starts == 0)
        return 0;
    // Counts the players strictly ahead, so equal records share a rank and the next rank is
    // skipped: with wins-losses of 5-1, 5-1 and 3-0 the ranks are 1, 1 and 3.
    int rank = 1;
    for (const auto& [other, player] : players) {
        const WebRecord& theirs = tourney ? player.tourney : player.allTime;
        if (other != pid && theirs.starts > 0 &&
            (theirs.wins > mine.wins || (theirs.wins == mine.wins && theirs.losses < mine.losses)))
            ++rank;
    }
    return rank;
}

std::string recordFields(const WebRecord& r)
{
    return std::to_string(r.wins) + "," + std::to_string(r.losses) + "," + std::to_string(r.ties) + "," +
           std::to_string(r.starts) + "," + std::to_string(r.goalsFor) + "," + std::to_string(r.goalsAgainst);
}

// Wins and losses here cover only the window, while the streak runs over all the matches and can
// exceed ten. With fewer than ten results nothing leaves, so the third field is 0, the same as for
// a leaving tie.
std::string lastTenFields(const WebRecord& r)
{
    int wins = 0, losses = 0;
    for (int result : r.recent) {
        wins += result > 0;
        losses += result < 0;
    }
    // The match that leaves the window next: the oldest of a full window.
    const int leaving = r.recent.size() == 10 ? r.recent.front() : 0;
    return std::to_string(wins) + "," + std::to_string(losses) + "," + std::to_string(leaving) + "," +
           std::to_string(r.streak);
}

}  // namespace

// Fields are told apart by position alone, so one added or dropped shifts those after it. An
// unknown pid uses the empty newcomer record, which gives the pid as the name, rank 0 and zero
// counts.
std::string WebPlayerPage(const std::map<int, WebPlayer>& players, int pid)
{
    static const WebPlayer kNewcomer;
    auto it = players.find(pid);
    const WebPlayer& player = it == players.end() ? kNewcomer : it->second;
    const int tourneyRank = rankOf(players, pid, true);
    const int allTimeRank = rankOf(players, pid, false);
    // Fields 1-9: name, two numbers, the lobby's room filter, a number, the
    // tournament's, a number, the tier and a number.
    std::string page = (player.name.empty() ? std::to_string(pid) : player.name) + ",0,0," + kRoomFilter + ",0," +
                       kRoomFilter + ",0," + kTierName + ",0,";
    page += std::to_string(tourneyRank) + "," + recordFields(player.allTime) + "," + recordFields(player.tourney);
    // Fields 23-31, the preferred settings: speed, skill, penalties,
    // offsides, icing, period length, fighting, two-line, rule set.
    page += ",1,1,1,1,1,5,1,0,0";
    // Field 34 says whether the console's own last match is still to be
    // added: not when the latest result counted was this player's.
    page += ",," + std::string("0,") + (player.lastCounted ? "0" : "1") + "," + std::to_string(allTimeRank) + ",";
    // Completes the 43 fields: 35 was the all-time rank, 36-39 are the all-time window and 40-43
    // the tournament's.
    page += lastTenFields(player.allTime) + "," + lastTenFields(player.tourney);
    return page;
}

std::string WebRankPage(const std::map<int, WebPlayer>& players, int pid)
{
    return std::to_string(rankOf(players, pid, true)) + "," + std::to_string(rankOf(players, pid, false));
}

namespace {

std::string leadersPage(const std::map<int, WebPlayer>& players, bool tourney)
{
    std::vector<std::pair<int, int>> order;  // rank, pid
    for (const auto& [pid, player] : players)
        if ((tourney ? player.tourney : player.allTime).starts > 0)
            order.emplace_back(rankOf(players, pid, tourney), pid);
    // Pairs compare by rank and then by pid, so players sharing a rank come out in ascending pid
    // order.
    std::sort(order.begin(), order.end());
    std::string page;
    for (const auto& [rank, pid] : order) {
        const WebPlayer& player = players.at(pid);
        const WebRecord& r = tourney ? player.tourney : player.allTime;
        page += std::to_string(rank) + ". " + (player.name.empty() ? std::to_string(pid) : player.name) + " " +
                std::to_string(r.wins) + "-" + std::to_string(r.losses) + "-" + std::to_string(r.ties) + "\n";
    }
    return page;
}

// The page of a name without a file: made from what the statistics server
// counted.
std::string defaultPage(const std::string& dir, const std::string& name)
{
    if (name == "krex_news.txt")
        return "Welcome to the krexpro test service.\n";
    // Read anew for each generated page other than the news, so results show once they are in the
    // file; a missing file reads as empty text and thus no players.
    std::ifstream in(dir + "/stats", std::ios::binary);
    const std::string stats((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto players = WebPlayers(stats);
    if (name == "krex_xleaders.txt" || name == "krex_tleaders.txt")
        return leadersPage(players, name == "krex_tleaders.txt");
    const size_t question = name.find('?');
    if (question == std::string::npos)
        return std::string();
    const int pid = std::atoi(name.c_str() + question + 1);
    if (name.compare(0, question, "krex_viewplayer2.asp") == 0)
        return WebPlayerPage(players, pid);
    if (name.compare(0, question, "krex_getrank2.asp") == 0)
        return WebRankPage(players, pid);
    return std::string();
}

// The claimed length is apart from the body's size so that a mode can promise more bytes than
// follow. With chunked set only the head is returned, and the caller must send the chunks and the
// terminating one.
std::string reply(int status, const char* reason, const std::string& body, bool chunked, size_t claimed)
{
    std::string head = "HTTP/1.1 " + std::to_string(status) + " " + reason +
                       "\r\nContent-Type: text/plain\r\nConnection: close\r\n";
    if (chunked)
        return head + "Transfer-Encoding: chunked\r\n\r\n";
    return head + "Content-Length: " + std::to_string(claimed) + "\r\n\r\n" + body;
}

// The size is in hexadecimal, as chunked coding requires: 16384 bytes are headed "4000". Empty
// data would come out as the terminating chunk, so a data chunk needs at least one byte.
std::string chunk(const std::string& data)
{
    char size[16];
    std::snprintf(size, sizeof size, "%zx\r\n", data.size());
    return size + data + "\r\n";
}

class HttpServer : public KeyValueServer {
public:
    HttpServer() : KeyValueServer(kWebPort) {}
    const char* Name() const override { return "web"; }

protected:
    bool OnConnect(KeyValueClient&) override { return true; }

    // A request is its head, up to the empty line; a body is never asked for.
    void Deliver(KeyValueClient& client) override
    {
        // The stage turns 1 at the first full head and the input is not erased, so without this
        // test later bytes would have the same request answered again.
        if (client.stage != 0 || client.closing)
            return;
        size_t end = client.input.find("\r\n\r\n");
        if (end == std::string::npos) {
            if (client.input.size() > kMaxRequestHead)
                client.closing = true;
            return;
        }
        client.stage = 1;
        OnMessage(client, client.input.substr(0, end));
    }

    void OnMessage(KeyValueClient& client, const std::string& head) override
    {
        const std::string first = head.substr(0, head.find("\r\n"));
        Record("web.log", first);
        const Options& options = ServiceOptions();
        if (options.HasMode("web-silent"))
            return;
        // Set after the silent return, which therefore leaves the connection open and unanswered.
        // Run closes the socket once Deliver is back, by which time Send has finished or given up.
        client.closing = true;
        const size_t space = first.find(' ');
        const size_t space2 = first.find(' ', space + 1);
        if (space == std::string::npos || space2 == std::string::npos || first.compare(space2 + 1, 7, "HTTP/1.") != 0) {
            Send(client, reply(400, "Bad Request", "", false, 0));
            return;
        }
        if (first.compare(0, space, "GET") != 0) {
            Send(client, reply(405, "Method Not Allowed", "", false, 0));
            return;
        }
        if (options.HasMode("web-error")) {
            // 21 is the length of this text, newline included; the two must change together.
            Send(client, reply(500, "Internal Server Error", "the server is broken\n", false, 21));
            return;
        }
        const std::string path = first.substr(space + 1, space2 - space - 1);
        const std::string file = WebPageFile(options.dir, path);
        if (file.empty()) {
            Send(client, reply(404, "Not Found", "", false, 0));
            return;
        }
        std::string body;
        // A file takes precedence over the generated page. WebPageFile has already checked the
        // path's prefix, so cutting it off below stays in range. A valid name with neither a file
        // nor a generated page is answered 200 with an empty body.
        std::ifstream in(file, std::ios::binary);
        if (in)
            body.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        else
            body = defaultPage(options.dir, path.substr(sizeof kPrefix - 1));
        if (options.HasMode("web-oversized")) {
            if (!Send(client, reply(200, "OK", "", true, 0)))
                return;
            const std::string piece = chunk(std::string(kOversizedChunk, 'x'));
            for (size_t sent = 0; sent < kWebOversizedBody; sent += kOversizedChunk)
                if (!Send(client, piece))
                    return;
            Send(client, "0\r\n\r\n");
            return;
        }
        if (options.HasMode("web-early-close")) {
            Send(client, reply(200, "OK", body, false, body.size() + kEarlyCloseMissing));
            return;
        }
        if (options.HasMode("web-chunked")) {
            std::string out = reply(200, "OK", "", true, 0);
            // A body of 20 bytes goes out as chunks of 7, 7 and 6, and an empty one as the
            // terminating chunk alone.
            for (size_t at = 0; at < body.size(); at += kChunk)
                out += chunk(body.substr(at, kChunk));
            Send(client, out + "0\r\n\r\n");
            return;
        }
        Send(client, reply(200, "OK", body, false, body.size()));
    }
};

}  // namespace

// Gives a name whether or not the file exists; OnMessage finds that out by opening it. Letters,
// digits and "_.-" pass but no slash, so a page stays one entry directly in DIR/web.
std::string WebPageFile(const std::string& dir, const std::string& path)
{
    if (path.compare(0, sizeof kPrefix - 1, kPrefix) != 0)
        return std::string();
    std::string name = path.substr(sizeof kPrefix - 1);
    const size_t question = name.find('?');
    // Only the first "?" is skipped; a second one falls among the query characters and fails the
    // digit test.
    for (size_t i = 0; i < name.size(); ++i) {
        if (i == question)
            continue;
        // A query is a number; a name is letters, digits and "_.-", never
        // only dots.
        if (question != std::string::npos && i > question ? !(name[i] >= '0' && name[i] <= '9') : !nameCharacter(name[i]))
            return std::string();
    }
    if (name.empty() || name.find_first_not_of('.') == std::string::npos || name[0] == '.')
        return std::string();
    if (question != std::string::npos)
        name[question] = '_';
    return dir + "/web/" + name;
}

std::unique_ptr<Server> MakeHttpServer() { return std::make_unique<HttpServer>(); }

}  // namespace testservice
