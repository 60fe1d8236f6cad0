/*
 * Writes the given pages and a generated configuration into a temporary folder, then runs lighttpd
 * on them. Start returns false before it touches the disk when no server program is found. Stop
 * ends the server before it deletes the folder the server reads from.
 */
#include "tests/psx2/dunmarnet/LighttpdServer.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

bool LighttpdServer::Start(const std::string& address, int port, const std::map<std::string, std::string>& pages)
{
    const std::string program = Program();
    if (program.empty())
        return false;
    namespace fs = std::filesystem;
    m_folder = (fs::temp_directory_path() /
                ("krexpro_lighttpd_" + std::to_string(::getpid()) + "_" + address + "_" + std::to_string(port)))
                   .string();
    // Files from an earlier run with the same process id, address and port would otherwise be
    // served too.
    fs::remove_all(m_folder);
    const fs::path root = fs::path(m_folder) / "www";
    fs::create_directories(root);
    for (const auto& [path, content] : pages) {
        fs::create_directories((root / path).parent_path());
        std::ofstream(root / path, std::ios::binary) << content;
    }
    const std::string conf = m_folder + "/lighttpd.conf";
    std::ofstream(conf) << "server.document-root = \"" << root.string() << "\"\nserver.bind = \"" << address
                        << "\"\nserver.port = " << port << "\nserver.errorlog = \"" << m_folder
                        << "/error.log\"\nmimetype.assign = (\".txt\" => \"text/plain\", \".asp\" => \"text/plain\")\n";
    // -D keeps lighttpd in the foreground, so the started process is the server itself.
    return m_server.Start({program, "-D", "-f", conf}, m_folder + "/lighttpd.out", address, port);
}

void LighttpdServer::Stop()
{
    m_server.Stop();
    if (!m_folder.empty()) {
        // With an error code the removal does not throw, which matters because the destructor
        // calls Stop.
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
        m_folder.clear();
    }
}
