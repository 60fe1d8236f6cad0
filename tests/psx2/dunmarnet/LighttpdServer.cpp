#include "tests/psx2/dunmarnet/LighttpdServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

extern char** environ;

std::string LighttpdServer::Program()
{
    for (const char* path : {"/usr/sbin/lighttpd", "/usr/bin/lighttpd"})
        if (::access(path, X_OK) == 0)
            return path;
    return "";
}

namespace {

bool accepts(const std::string& address, int port)
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0)
        return false;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    ::inet_pton(AF_INET, address.c_str(), &to.sin_addr);
    const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
    ::close(s);
    return ok;
}

}  // namespace

bool LighttpdServer::Start(const std::string& address, int port, const std::map<std::string, std::string>& pages)
{
    const std::string program = Program();
    if (program.empty())
        return false;
    namespace fs = std::filesystem;
    m_folder = (fs::temp_directory_path() /
                ("krexpro_lighttpd_" + std::to_string(::getpid()) + "_" + address + "_" + std::to_string(port)))
                   .string();
    fs::remove_all(m_folder);
    const fs::path root = fs::path(m_folder) / "www";
    for (const auto& [path, content] : pages) {
        fs::create_directories((root / path).parent_path());
        std::ofstream(root / path, std::ios::binary) << content;
    }
    fs::create_directories(root);
    const std::string conf = m_folder + "/lighttpd.conf";
    std::ofstream(conf) << "server.document-root = \"" << root.string() << "\"\nserver.bind = \"" << address
                        << "\"\nserver.port = " << port << "\nserver.errorlog = \"" << m_folder
                        << "/error.log\"\nmimetype.assign = (\".txt\" => \"text/plain\", \".asp\" => \"text/plain\")\n";
    const std::string log = m_folder + "/lighttpd.out";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::string programArg = program, foreground = "-D", file = "-f", confArg = conf;
    char* argv[] = {programArg.data(), foreground.data(), file.data(), confArg.data(), nullptr};
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return false;
    m_pid = pid;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < until) {
        if (accepts(address, port))
            return true;
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    Stop();
    return false;
}

void LighttpdServer::Stop()
{
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
        int status = 0;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (::waitpid(m_pid, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (::waitpid(m_pid, &status, WNOHANG) == 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, &status, 0);
        }
        m_pid = -1;
    }
    if (!m_folder.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
        m_folder.clear();
    }
}
