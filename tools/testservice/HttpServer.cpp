#include "tools/testservice/HttpServer.h"

#include <cstdio>
#include <fstream>
#include <iterator>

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

std::string defaultPage(const std::string& name)
{
    if (name == "krex_news.txt")
        return "Welcome to the krexpro test service.\n";
    return std::string();
}

std::string reply(int status, const char* reason, const std::string& body, bool chunked, size_t claimed)
{
    std::string head = "HTTP/1.1 " + std::to_string(status) + " " + reason +
                       "\r\nContent-Type: text/plain\r\nConnection: close\r\n";
    if (chunked)
        return head + "Transfer-Encoding: chunked\r\n\r\n";
    return head + "Content-Length: " + std::to_string(claimed) + "\r\n\r\n" + body;
}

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
        std::ifstream in(file, std::ios::binary);
        if (in)
            body.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        else
            body = defaultPage(path.substr(sizeof kPrefix - 1));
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
            for (size_t at = 0; at < body.size(); at += kChunk)
                out += chunk(body.substr(at, kChunk));
            Send(client, out + "0\r\n\r\n");
            return;
        }
        Send(client, reply(200, "OK", body, false, body.size()));
    }
};

}  // namespace

std::string WebPageFile(const std::string& dir, const std::string& path)
{
    if (path.compare(0, sizeof kPrefix - 1, kPrefix) != 0)
        return std::string();
    std::string name = path.substr(sizeof kPrefix - 1);
    const size_t question = name.find('?');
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
