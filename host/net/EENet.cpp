// The EE network library's sockets over the host's. Descriptors are the
// library's own small numbers (1 to 255, so that they fit a select set),
// each standing for a host socket. Every host socket is non-blocking; a
// socket its owner left blocking waits in poll, as the console's would.
#include "host/net/eenet.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

#include "host/net/NetHost.h"
#include "host/net/NetInternal.h"

namespace {

// One slot of the descriptor table. The index is the library's descriptor and a negative hostFd
// marks the slot free. The type field holds the library's constant, not the host's. The blocking
// flag exists only here, since the host socket never blocks, and bound records whether a local
// address has been given, so that connecting or sending knows when to bind first.
struct Socket {
    int hostFd = -1;
    int type = 0;
    bool blocking = true;
    bool bound = false;
};

// Guards finding, filling, clearing and counting slots. It is not recursive, so hostFd must not be
// called while it is held, and no call keeps it across a wait, which leaves the table usable by
// other threads meanwhile.
std::mutex gSocketLock;
Socket gSockets[SCE_EENET_FD_SETSIZE];
// Each thread has its own error number. Failures set it and successes leave it alone, so it means
// something only after a call that failed.
thread_local int tErrno = 0;

int fail(int error)
{
    tErrno = error;
    return -1;
}

// Host errors without a case of their own, such as ETIMEDOUT or EPIPE, come out as SCE_EENET_EIO.
int mapErrno(int hostError)
{
    switch (hostError) {
    case EAGAIN: return SCE_EENET_EAGAIN;
    case EINPROGRESS: return SCE_EENET_EINPROGRESS;
    case EMSGSIZE: return SCE_EENET_EMSGSIZE;
    case EADDRINUSE: return SCE_EENET_EADDRINUSE;
    case ECONNREFUSED: return SCE_EENET_ECONNREFUSED;
    case EADDRNOTAVAIL: return SCE_EENET_EADDRNOTAVAIL;
    case EBADF: return SCE_EENET_EBADF;
    case EINVAL: return SCE_EENET_EINVAL;
    default: return SCE_EENET_EIO;
    }
}

// The host descriptor of a library descriptor, -1 (and EBADF) when it is none.
int hostFd(int s, Socket** out = nullptr)
{
    std::lock_guard<std::mutex> lock(gSocketLock);
    if (s <= 0 || s >= SCE_EENET_FD_SETSIZE || gSockets[s].hostFd < 0) {
        tErrno = SCE_EENET_EBADF;
        return -1;
    }
    if (out)
        *out = &gSockets[s];
    return gSockets[s].hostFd;
}

// Accepts only an IPv4 address given with at least the full structure's length, and tests the
// length before it reads the family. Port and address are copied unchanged because both sides hold
// them in network byte order.
bool toHost(const sceEENetSockaddr* address, int length, sockaddr_in* out)
{
    if (!address || length < static_cast<int>(sizeof(sceEENetSockaddrIn)) || address->sa_family != SCE_EENET_AF_INET)
        return false;
    sceEENetSockaddrIn in;
    std::memcpy(&in, address, sizeof in);
    std::memset(out, 0, sizeof *out);
    out->sin_family = AF_INET;
    out->sin_port = in.sin_port;
    out->sin_addr.s_addr = in.sin_addr.s_addr;
    return true;
}

// Writes the whole address structure without looking at the incoming length, so the room must be
// there beforehand. With a null address nothing is written, not even the length.
void fromHost(const sockaddr_in& in, sceEENetSockaddr* address, int* length)
{
    if (!address)
        return;
    sceEENetSockaddrIn out{};
    out.sin_len = sizeof out;
    out.sin_family = SCE_EENET_AF_INET;
    out.sin_port = in.sin_port;
    out.sin_addr.s_addr = in.sin_addr.s_addr;
    std::memcpy(address, &out, sizeof out);
    if (length)
        *length = sizeof out;
}

// The host descriptor and the host form of the address a call names; -1
// (with the error number set) when either is not usable.
int socketAndAddress(int s, const sceEENetSockaddr* address, int length, Socket** socket, sockaddr_in* out)
{
    // The descriptor is checked first, so a call with both a bad descriptor and a bad address
    // reports EBADF rather than EINVAL.
    int fd = hostFd(s, socket);
    if (fd < 0)
        return -1;
    if (!toHost(address, length, out))
        return fail(SCE_EENET_EINVAL);
    return fd;
}

// The host's option for one of the library's at the socket level; 0 for
// one it does not have (non-blocking I/O is kept by the library itself).
int hostOption(int option)
{
    switch (option) {
    case SCE_EENET_SO_BROADCAST: return SO_BROADCAST;
    case SCE_EENET_SO_REUSEADDR: return SO_REUSEADDR;
    case SCE_EENET_SO_KEEPALIVE: return SO_KEEPALIVE;
    case SCE_EENET_SO_SNDBUF: return SO_SNDBUF;
    case SCE_EENET_SO_RCVBUF: return SO_RCVBUF;
    default: return 0;
    }
}

// "Any" means this console's interface, whose address is the configuration's:
// another instance on the same machine has its own.
bool bindToInterface(Socket* socket, int fd, const sockaddr_in* wanted)
{
    // An interface address of 0 means there is none to bind to, and the call fails before the host
    // is asked.
    uint32_t local = netHostInterfaceAddress();
    if (local == 0)
        return fail(SCE_EENET_EADDRNOTAVAIL), false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = wanted ? wanted->sin_port : 0;
    address.sin_addr.s_addr = wanted && wanted->sin_addr.s_addr != 0 ? wanted->sin_addr.s_addr : local;
    // Only this console's own address may be named.
    if (address.sin_addr.s_addr != local)
        return fail(SCE_EENET_EADDRNOTAVAIL), false;
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return fail(mapErrno(errno)), false;
    socket->bound = true;
    return true;
}

// A blocking socket waits for its direction to be ready; a non-blocking
// one answers at once.
bool waitReady(const Socket& socket, int fd, short events)
{
    if (!socket.blocking)
        return true;
    // The wait has no time limit and restarts when a signal interrupts it. Poll also wakes on an
    // error or a hang-up that was not asked for; the socket call made afterwards then reports that
    // condition.
    pollfd p{fd, events, 0};
    while (poll(&p, 1, -1) < 0 && errno == EINTR) {
    }
    return true;
}

}  // namespace

void sceEENetFdZero(sceEENetFdSet* set) { std::memset(set, 0, sizeof *set); }
void sceEENetFdAdd(int fd, sceEENetFdSet* set)
{
    // Numbers outside the set are ignored. Descriptor 37, for example, lands in word 37 / 32 = 1
    // at bit 37 % 32 = 5.
    if (fd >= 0 && fd < SCE_EENET_FD_SETSIZE)
        set->bits[fd / 32] |= 1u << (fd % 32);
}
void sceEENetFdClr(int fd, sceEENetFdSet* set)
{
    if (fd >= 0 && fd < SCE_EENET_FD_SETSIZE)
        set->bits[fd / 32] &= ~(1u << (fd % 32));
}
bool sceEENetFdIsSet(int fd, const sceEENetFdSet* set)
{
    return fd >= 0 && fd < SCE_EENET_FD_SETSIZE && (set->bits[fd / 32] >> (fd % 32)) & 1u;
}

int sceEENetSocket(int family, int type, int protocol)
{
    // Only IPv4 stream and datagram sockets exist here, and the protocol must be 0 or the one that
    // belongs to the type.
    if (family != SCE_EENET_AF_INET || (type != SCE_EENET_SOCK_STREAM && type != SCE_EENET_SOCK_DGRAM))
        return fail(SCE_EENET_EINVAL);
    if (protocol != 0 && protocol != (type == SCE_EENET_SOCK_STREAM ? SCE_EENET_IPPROTO_TCP : SCE_EENET_IPPROTO_UDP))
        return fail(SCE_EENET_EINVAL);
    int fd = socket(AF_INET, (type == SCE_EENET_SOCK_STREAM ? SOCK_STREAM : SOCK_DGRAM) | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return fail(mapErrno(errno));
    std::lock_guard<std::mutex> lock(gSocketLock);
    // Takes the lowest free number, starting at 1. A closed descriptor's number can therefore come
    // back with the next socket.
    for (int s = 1; s < SCE_EENET_FD_SETSIZE; ++s) {
        if (gSockets[s].hostFd < 0) {
            gSockets[s] = Socket{fd, type, true, false};
            return s;
        }
    }
    // With the table full nothing would refer to the new host socket, so it is closed here or it
    // would leak.
    close(fd);
    return fail(SCE_EENET_EMFILE);
}

int sceEENetBind(int s, const sceEENetSockaddr* address, int length)
{
    Socket* socket = nullptr;
    sockaddr_in wanted;
    int fd = socketAndAddress(s, address, length, &socket, &wanted);
    if (fd < 0)
        return -1;
    return bindToInterface(socket, fd, &wanted) ? 0 : -1;
}

int sceEENetConnect(int s, const sceEENetSockaddr* address, int length)
{
    Socket* socket = nullptr;
    sockaddr_in to;
    int fd = socketAndAddress(s, address, length, &socket, &to);
    if (fd < 0)
        return -1;
    // Binding first makes the connection leave from this console's own address instead of one the
    // host would pick.
    if (!socket->bound && !bindToInterface(socket, fd, nullptr))
        return -1;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0)
        return 0;
    // The host socket is non-blocking, so a TCP connection normally starts with EINPROGRESS. For a
    // blocking owner the call waits until the socket is writable and then fetches the outcome from
    // SO_ERROR, because writability alone does not tell success from refusal. A non-blocking owner
    // gets EINPROGRESS back and can wait with sceEENetSelect.
    if (errno == EINPROGRESS && socket->blocking) {
        waitReady(*socket, fd, POLLOUT);
        int error = 0;
        socklen_t len = sizeof error;
        getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len);
        return error == 0 ? 0 : fail(mapErrno(error));
    }
    return fail(mapErrno(errno));
}

// Does no binding of its own, so sceEENetBind has to come first for the socket to listen at a
// chosen port on the console's address.
int sceEENetListen(int s, int backlog)
{
    int fd = hostFd(s);
    if (fd < 0)
        return -1;
    return listen(fd, backlog) == 0 ? 0 : fail(mapErrno(errno));
}

int sceEENetAccept(int s, sceEENetSockaddr* address, int* length)
{
    Socket* socket = nullptr;
    int fd = hostFd(s, &socket);
    if (fd < 0)
        return -1;
    // The table lock is not held during this wait; it is taken again only once there is a
    // connection to enter.
    waitReady(*socket, fd, POLLIN);
    sockaddr_in from{};
    socklen_t len = sizeof from;
    // Linux does not pass the listener's non-blocking mode on to accepted sockets, so the flag is
    // given again here.
    int accepted = accept4(fd, reinterpret_cast<sockaddr*>(&from), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (accepted < 0)
        return fail(mapErrno(errno));
    std::lock_guard<std::mutex> lock(gSocketLock);
    for (int n = 1; n < SCE_EENET_FD_SETSIZE; ++n) {
        if (gSockets[n].hostFd < 0) {
            // The accepted socket starts out blocking whatever the listener's mode, and counts as
            // bound because it already has the listener's local address.
            gSockets[n] = Socket{accepted, SCE_EENET_SOCK_STREAM, true, true};
            fromHost(from, address, length);
            return n;
        }
    }
    close(accepted);
    return fail(SCE_EENET_EMFILE);
}

// The flags argument is ignored. On a stream the result can be smaller than length even for a
// blocking owner, since only the wait for room blocks and the host then takes what fits; callers
// must send the rest themselves.
int sceEENetSend(int s, const void* data, int length, int)
{
    Socket* socket = nullptr;
    int fd = hostFd(s, &socket);
    if (fd < 0)
        return -1;
    if (length < 0 || (length > 0 && !data))
        return fail(SCE_EENET_EINVAL);
    waitReady(*socket, fd, POLLOUT);
    // Without MSG_NOSIGNAL, sending on a stream whose peer has gone would raise SIGPIPE and by
    // default end the process. With it the call fails with an error number.
    ssize_t sent = send(fd, data, static_cast<size_t>(length), MSG_NOSIGNAL);
    return sent < 0 ? fail(mapErrno(errno)) : static_cast<int>(sent);
}

// Returns what has arrived, up to length, without waiting to fill the buffer. On a stream, 0 for a
// non-zero length means the peer has finished sending. The flags are ignored.
int sceEENetRecv(int s, void* data, int length, int)
{
    Socket* socket = nullptr;
    int fd = hostFd(s, &socket);
    if (fd < 0)
        return -1;
    if (length < 0 || (length > 0 && !data))
        return fail(SCE_EENET_EINVAL);
    waitReady(*socket, fd, POLLIN);
    ssize_t got = recv(fd, data, static_cast<size_t>(length), 0);
    return got < 0 ? fail(mapErrno(errno)) : static_cast<int>(got);
}

int sceEENetSendto(int s, const void* data, int length, int, const sceEENetSockaddr* to, int toLength)
{
    Socket* socket = nullptr;
    int fd = hostFd(s, &socket);
    sockaddr_in address;
    if (fd < 0)
        return -1;
    if (length < 0 || (length > 0 && !data) || !toHost(to, toLength, &address))
        return fail(SCE_EENET_EINVAL);
    // A first send from an unbound socket binds it to the console's address and a port of the
    // host's choice. It keeps that port, so replies can reach it.
    if (!socket->bound && !bindToInterface(socket, fd, nullptr))
        return -1;
    waitReady(*socket, fd, POLLOUT);
    ssize_t sent = sendto(fd, data, static_cast<size_t>(length), MSG_NOSIGNAL,
                          reinterpret_cast<const sockaddr*>(&address), sizeof address);
    return sent < 0 ? fail(mapErrno(errno)) : static_cast<int>(sent);
}

int sceEENetRecvfrom(int s, void* data, int length, int, sceEENetSockaddr* from, int* fromLength)
{
    Socket* socket = nullptr;
    int fd = hostFd(s, &socket);
    if (fd < 0)
        return -1;
    if (length < 0 || (length > 0 && !data))
        return fail(SCE_EENET_EINVAL);
    // The sender's address is optional, but when wanted it needs room for the full structure.
    // Checking before the receive means a bad call does not consume a datagram.
    if (from && (!fromLength || *fromLength < static_cast<int>(sizeof(sceEENetSockaddrIn))))
        return fail(SCE_EENET_EINVAL);
    waitReady(*socket, fd, POLLIN);
    sockaddr_in sender{};
    socklen_t len = sizeof sender;
    // MSG_TRUNC gives the datagram's whole length: one longer than the
    // buffer is reported as such, with its first bytes in the buffer.
    ssize_t got = recvfrom(fd, data, static_cast<size_t>(length), socket->type == SCE_EENET_SOCK_DGRAM ? MSG_TRUNC : 0,
                           reinterpret_cast<sockaddr*>(&sender), &len);
    if (got < 0)
        return fail(mapErrno(errno));
    fromHost(sender, from, fromLength);
    // A 600-byte datagram read into 512 bytes gives got = 600 and fails with EMSGSIZE. The buffer
    // then holds the first 512 bytes, the sender is filled in, and the remainder is gone.
    if (got > length)
        return fail(SCE_EENET_EMSGSIZE);
    return static_cast<int>(got);
}

// Turns the sets into a poll list, waits, and rewrites the sets with what is ready. The result
// counts a descriptor once for each set it is reported in, so one both readable and writable adds
// 2. On failure the sets keep their contents.
int sceEENetSelect(int count, sceEENetFdSet* read, sceEENetFdSet* write, sceEENetFdSet* error,
                   sceEENetTimeval* timeout)
{
    if (count < 0 || count > SCE_EENET_FD_SETSIZE)
        return fail(SCE_EENET_EINVAL);
    pollfd polls[SCE_EENET_FD_SETSIZE];
    int which[SCE_EENET_FD_SETSIZE];
    int used = 0;
    for (int s = 0; s < count; ++s) {
        short events = 0;
        if (read && sceEENetFdIsSet(s, read))
            events |= POLLIN;
        if (write && sceEENetFdIsSet(s, write))
            events |= POLLOUT;
        // Interest in errors alone needs no event bits, since poll reports POLLERR regardless; the
        // entry is still added, with events 0.
        bool wantError = error && sceEENetFdIsSet(s, error);
        if (events == 0 && !wantError)
            continue;
        // One number in a set that is not an open socket fails the whole call with EBADF before
        // any waiting.
        int fd = hostFd(s);
        if (fd < 0)
            return -1;
        polls[used] = pollfd{fd, events, 0};
        // Remembers which library descriptor each poll entry stands for, as the list skips numbers
        // nobody asked about.
        which[used++] = s;
    }
    // Without a timeout the wait is unlimited, which poll expresses as -1.
    int waitMs = -1;
    if (timeout) {
        if (timeout->tv_sec < 0 || timeout->tv_usec < 0)
            return fail(SCE_EENET_EINVAL);
        // Microseconds round up to whole milliseconds: 1500 gives (1500 + 999) / 1000 = 2, and 1
        // gives 1, so a short wait does not turn into an immediate return. Waits above 60000 ms
        // are cut to that.
        long ms = timeout->tv_sec * 1000 + (timeout->tv_usec + 999) / 1000;
        waitMs = ms > 60000 ? 60000 : static_cast<int>(ms);
    }
    int ready;
    while ((ready = poll(polls, static_cast<nfds_t>(used), waitMs)) < 0 && errno == EINTR) {
    }
    if (ready < 0)
        return fail(mapErrno(errno));
    // The sets are cleared only now, after the requests have been copied into the poll list,
    // because they serve as both input and output.
    if (read)
        sceEENetFdZero(read);
    if (write)
        sceEENetFdZero(write);
    if (error)
        sceEENetFdZero(error);
    int total = 0;
    for (int i = 0; i < used; ++i) {
        short r = polls[i].revents;
        // A hang-up or an error counts as readable, since a receive would then return at once with
        // the end of the stream or the error.
        if (read && (r & (POLLIN | POLLHUP | POLLERR)) && (polls[i].events & POLLIN)) {
            sceEENetFdAdd(which[i], read);
            ++total;
        }
        if (write && (r & (POLLOUT | POLLERR)) && (polls[i].events & POLLOUT)) {
            sceEENetFdAdd(which[i], write);
            ++total;
        }
        if (error && (r & POLLERR)) {
            sceEENetFdAdd(which[i], error);
            ++total;
        }
    }
    return total;
}

int sceEENetSetsockopt(int s, int level, int option, const void* value, int length)
{
    Socket* socket = nullptr;
    int fd = hostFd(s, &socket);
    if (fd < 0)
        return -1;
    if (level != SCE_EENET_SOL_SOCKET || !value || length < 1)
        return fail(SCE_EENET_EINVAL);
    // A value of four bytes or more is read as an int and a shorter one by its first byte alone,
    // so one-byte flags work too.
    int on = 0;
    if (length >= 4)
        std::memcpy(&on, value, 4);
    else
        on = *static_cast<const uint8_t*>(value);
    // Changes only the flag that waitReady looks at. The host socket is non-blocking already and
    // stays so.
    if (option == SCE_EENET_SO_NBIO) {
        socket->blocking = on == 0;
        return 0;
    }
    int host = hostOption(option);
    if (host == 0)
        return fail(SCE_EENET_EINVAL);
    return setsockopt(fd, SOL_SOCKET, host, &on, sizeof on) == 0 ? 0 : fail(mapErrno(errno));
}

int sceEENetGetsockopt(int s, int level, int option, void* value, int* length)
{
    Socket* socket = nullptr;
    int fd = hostFd(s, &socket);
    if (fd < 0)
        return -1;
    if (level != SCE_EENET_SOL_SOCKET || !value || !length || *length < 4)
        return fail(SCE_EENET_EINVAL);
    // Starts as the answer for SCE_EENET_SO_NBIO; for other options the host's value replaces it.
    // That value can differ from the one set, as Linux reports buffer sizes doubled.
    int result = socket->blocking ? 0 : 1;
    if (option != SCE_EENET_SO_NBIO) {
        int host = hostOption(option);
        if (host == 0)
            return fail(SCE_EENET_EINVAL);
        socklen_t len = sizeof result;
        if (getsockopt(fd, SOL_SOCKET, host, &result, &len) != 0)
            return fail(mapErrno(errno));
    }
    std::memcpy(value, &result, 4);
    *length = 4;
    return 0;
}

// After a bind to port 0 this is how a caller learns which port the host chose.
int sceEENetGetsockname(int s, sceEENetSockaddr* address, int* length)
{
    int fd = hostFd(s);
    if (fd < 0)
        return -1;
    if (!address || !length || *length < static_cast<int>(sizeof(sceEENetSockaddrIn)))
        return fail(SCE_EENET_EINVAL);
    sockaddr_in local{};
    socklen_t len = sizeof local;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &len) != 0)
        return fail(mapErrno(errno));
    fromHost(local, address, length);
    return 0;
}

int sceEENetShutdown(int s, int how)
{
    int fd = hostFd(s);
    if (fd < 0)
        return -1;
    // 0 stops receiving, 1 stops sending, and other values stop both.
    int hostHow = how == 0 ? SHUT_RD : how == 1 ? SHUT_WR : SHUT_RDWR;
    // A datagram socket that was never connected has nothing to shut down;
    // the host's complaint about it means nothing to the caller.
    if (shutdown(fd, hostHow) != 0 && errno != ENOTCONN)
        return fail(mapErrno(errno));
    return 0;
}

// The host socket is closed and its slot reset under one lock, so the number cannot be given out
// in between. Closing it again fails with EBADF unless a new socket has taken the number.
int sceEENetClose(int s)
{
    std::lock_guard<std::mutex> lock(gSocketLock);
    if (s <= 0 || s >= SCE_EENET_FD_SETSIZE || gSockets[s].hostFd < 0)
        return fail(SCE_EENET_EBADF);
    close(gSockets[s].hostFd);
    gSockets[s] = Socket{};
    return 0;
}

// The pointer belongs to the calling thread and must not be used for another thread's errors.
int* __sceEENetThreadErrno() { return &tErrno; }

uint32_t sceEENetInetAddr(const char* dotted)
{
    in_addr a{};
    if (!dotted || inet_pton(AF_INET, dotted, &a) != 1)
        return 0xFFFFFFFFu;
    return a.s_addr;
}

char* sceEENetInetNtoa(sceEENetInAddr address)
{
    // One buffer per thread: the next call on the same thread overwrites the text returned before.
    static thread_local char text[INET_ADDRSTRLEN];
    in_addr a{};
    a.s_addr = address.s_addr;
    if (!inet_ntop(AF_INET, &a, text, sizeof text))
        text[0] = '\0';
    return text;
}

// Returns 1 on success and 0 for every failure, an unsupported family included, and leaves the
// destination untouched on failure.
int sceEENetInetPton(int family, const char* text, void* address)
{
    if (family != SCE_EENET_AF_INET || !text || !address)
        return 0;
    in_addr a{};
    if (inet_pton(AF_INET, text, &a) != 1)
        return 0;
    std::memcpy(address, &a.s_addr, 4);
    return 1;
}

uint16_t sceEENetHtons(uint16_t value) { return htons(value); }
uint16_t sceEENetNtohs(uint16_t value) { return ntohs(value); }
uint32_t sceEENetHtonl(uint32_t value) { return htonl(value); }
uint32_t sceEENetNtohl(uint32_t value) { return ntohl(value); }

// The entry and all it points to live in per-thread storage, so a result lasts until the thread's
// next call. Failure returns null without setting the error number.
sceEENetHostent* sceEENetGethostbyname(const char* name)
{
    static thread_local char hostName[256];
    static thread_local uint32_t address;
    static thread_local char* addressList[2];
    static thread_local char* noAliases[1];
    static thread_local sceEENetHostent entry;
    // The length limit leaves room for the terminator, which the strcpy below relies on: at most
    // 255 characters in 256 bytes.
    if (!name || !*name || std::strlen(name) >= sizeof hostName)
        return nullptr;
    in_addr a{};
    // A dotted address is taken as it stands, without asking the resolver.
    if (inet_pton(AF_INET, name, &a) != 1) {
        addrinfo hints{};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_DGRAM;
        addrinfo* found = nullptr;
        if (getaddrinfo(name, nullptr, &hints, &found) != 0 || !found)
            return nullptr;
        // Only the first address found is used. The hints restrict results to IPv4, which makes
        // the cast valid, and the address is copied out before the list is freed.
        a = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
        freeaddrinfo(found);
    }
    std::strcpy(hostName, name);
    address = a.s_addr;
    addressList[0] = reinterpret_cast<char*>(&address);
    addressList[1] = nullptr;
    noAliases[0] = nullptr;
    entry = sceEENetHostent{hostName, noAliases, SCE_EENET_AF_INET, 4, addressList};
    return &entry;
}

int sceEENetSleep(unsigned int seconds)
{
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    return 0;
}

int sceEENetUsleep(unsigned int microseconds)
{
    std::this_thread::sleep_for(std::chrono::microseconds(microseconds));
    return 0;
}

// Afterwards the whole table is free, and descriptors handed out earlier fail with EBADF until
// their numbers are given out again.
void netCloseAllSockets()
{
    std::lock_guard<std::mutex> lock(gSocketLock);
    for (Socket& socket : gSockets) {
        if (socket.hostFd >= 0)
            close(socket.hostFd);
        socket = Socket{};
    }
}

int netHostOpenSockets()
{
    std::lock_guard<std::mutex> lock(gSocketLock);
    int n = 0;
    for (const Socket& socket : gSockets)
        n += socket.hostFd >= 0 ? 1 : 0;
    return n;
}
