/*
 * Runs a server as a child process and polls its TCP port until a connection succeeds. Start
 * launches it through SpawnWithLog and keeps the process id in m_pid, which Stop uses to end and
 * reap the child. An m_pid of -1 means there is no child to stop.
 */
#include "tests/common/ForegroundServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

extern char** environ;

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

std::string ForegroundServer::FindProgram(std::initializer_list<const char*> paths)
{
    for (const char* path : paths)
        if (::access(path, X_OK) == 0)
            return path;
    return "";
}

int SpawnWithLog(const std::vector<std::string>& command, const std::string& log)
{
    if (command.empty())
        return -1;
    // posix_spawn takes non-const char pointers, so they point into this copy, which must stay
    // unresized until the spawn returns.
    std::vector<std::string> words = command;
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Duplicated after descriptor 1 is opened on the log, so both streams share one file offset
    // and don't overwrite each other.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    // No PATH search is done, so a program outside the working directory needs its path in
    // words[0].
    const int spawned = posix_spawn(&pid, words[0].c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : -1;
}

bool ForegroundServer::Start(const std::vector<std::string>& command, const std::string& log,
                             const std::string& address, int port)
{
    if (command.empty())
        return false;
    const int pid = SpawnWithLog(command, log);
    if (pid < 0)
        return false;
    m_pid = pid;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < until) {
        if (accepts(address, port))
            return true;
        int status = 0;
        // A match means the child has ended and is now reaped; clearing m_pid keeps Stop from
        // signalling an id the system may reuse.
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    Stop();
    return false;
}

void ForegroundServer::Stop()
{
    if (m_pid <= 0)
        return;
    ::kill(m_pid, SIGTERM);
    int status = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (::waitpid(m_pid, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Zero means still running after the wait. If the loop already reaped the child, this returns
    // -1 and the kill is skipped.
    if (::waitpid(m_pid, &status, WNOHANG) == 0) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, &status, 0);
    }
    m_pid = -1;
}
