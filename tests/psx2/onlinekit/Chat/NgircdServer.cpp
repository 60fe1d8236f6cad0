/*
 * Writes a small ngircd configuration into a temporary folder, runs the server from it and removes
 * the folder again on stopping. Start sets m_folder and Stop clears it, so a second Stop, such as
 * the destructor's, finds no folder to remove.
 */
#include "NgircdServer.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

std::string NgircdServer::Program() { return ForegroundServer::FindProgram({"/usr/sbin/ngircd", "/usr/bin/ngircd"}); }

bool NgircdServer::Start(const std::string& address, int port, int pingTimeout)
{
    const std::string program = Program();
    if (program.empty())
        return false;
    // Process id, address and port together keep the folders of parallel runs and of several
    // servers in one process apart.
    m_folder = (std::filesystem::temp_directory_path() /
                ("krexpro_ngircd_" + std::to_string(::getpid()) + "_" + address + "_" + std::to_string(port)))
                   .string();
    std::filesystem::create_directories(m_folder);
    const std::string conf = m_folder + "/ngircd.conf";
    {
        std::ofstream out(conf);
        out << "[Global]\nName = irc.krexpro.test\nInfo = krexpro test server\nListen = " << address
            << "\nPorts = " << port
            << "\nMotdPhrase = \"test\"\nAdminInfo1 = test\nAdminInfo2 = test\nAdminEMail = test@test\n"
               "[Limits]\nMaxNickLength = 31\nMaxPenaltyTime = 0\nMaxConnectionsIP = 0\nMaxJoins = 0\n"
               "PingTimeout = "
            << pingTimeout << "\nPongTimeout = 20\n[Options]\nDNS = no\nIdent = no\nPAM = no\n";
    }
    return m_server.Start({program, "-n", "-f", conf}, m_folder + "/ngircd.log", address, port);
}

void NgircdServer::Stop()
{
    // The process goes first, since its log lies in the folder removed next.
    m_server.Stop();
    if (!m_folder.empty()) {
        // With an error_code the removal does not throw, which matters because the destructor
        // calls Stop.
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
        m_folder.clear();
    }
}
