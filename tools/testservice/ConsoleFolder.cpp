/*
 * Sets up a console's user folder so that its network names lead to one service.
 * ReadyConsoleFolder first derives the second negotiation address, then has WriteNetworkCard make
 * the card directory and its network configuration, and last rewrites online.cfg with its own
 * hosts replaced. A step that fails puts a message in *error and stops the rest, while what
 * earlier steps wrote stays on disk.
 */
#include "tools/testservice/ConsoleFolder.h"

#include <arpa/inet.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "tools/testservice/HttpServer.h"
#include "tools/testservice/NatNegServer.h"
#include "tools/testservice/Service.h"

namespace testservice {

namespace fs = std::filesystem;

namespace {

std::string keyOf(const std::string& line)
{
    const size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#')
        return std::string();
    const size_t end = line.find_first_of(" \t=", start);
    return line.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace

bool WriteNetworkCard(const std::string& user, const std::string& address, std::string* error)
{
    const fs::path card = fs::path(user) / "memcards" / "port0-slot0";
    std::error_code ec;
    fs::create_directories(card, ec);
    if (ec) {
        *error = "cannot make " + card.string() + ": " + ec.message();
        return false;
    }
    if (address.empty())
        return true;
    in_addr dotted;
    if (inet_pton(AF_INET, address.c_str(), &dotted) != 1) {
        *error = "not a console address: " + address;
        return false;
    }
    fs::create_directories(card / "NETCONF", ec);
    std::ofstream out(card / "NETCONF" / "net.cfg");
    out << "[Home LAN]\nconnection = Home\nkind = ethernet\naddress = " << address << "\ndefault = yes\n";
    if (!out) {
        *error = "cannot write " + (card / "NETCONF" / "net.cfg").string();
        return false;
    }
    return true;
}

bool ReadyConsoleFolder(const std::string& user, const std::string& address, const std::string& service,
                        std::string* error)
{
    // Worked out before anything is written, so a bad service address leaves the folder untouched.
    const std::string second = NextAddress(service);
    if (second.empty()) {
        *error = "not a service address: " + service;
        return false;
    }
    if (!WriteNetworkCard(user, address, error))
        return false;
    const std::vector<std::pair<std::string, std::string>> hosts = {
        {"chat", service},  {"presence", service}, {"search", service}, {"stats", service},
        {"natneg1", service}, {"natneg2", second},   {"web", service + ":" + std::to_string(kWebPort)},
    };
    const fs::path file = fs::path(user) / "online.cfg";
    std::string kept;
    std::ifstream old(file);
    for (std::string line; std::getline(old, line);) {
        bool ours = false;
        for (const auto& host : hosts)
            ours = ours || keyOf(line) == host.first;
        if (!ours)
            kept += line + "\n";
    }
    // The kept lines are all in memory and the reader is closed before the same path is opened for
    // writing, which truncates it. A missing online.cfg just yields no lines.
    old.close();
    std::ofstream out(file);
    out << kept;
    for (const auto& host : hosts)
        out << host.first << " = " << host.second << "\n";
    if (!out) {
        *error = "cannot write " + file.string();
        return false;
    }
    return true;
}

int ConsoleCommand(char** arguments)
{
    std::string error;
    // Both arguments are read without a count, so the caller must have made sure they are there.
    if (ReadyConsoleFolder(arguments[0], arguments[1], Options().address, &error))
        return 0;
    std::fprintf(stderr, "testservice: %s\n", error.c_str());
    return 1;
}

}  // namespace testservice
