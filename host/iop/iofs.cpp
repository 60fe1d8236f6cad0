// The I/O processor's file system: the "cdrom:" device over the inserted disc
// image and the "host:" device over one folder of the host. Everything named
// through "host:" stays inside that folder: the names come from the disc and
// the game, and a disc is untrusted input.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "host/cdvd/cdvd.h"
#include "host/ee/ee.h"
#include "host/iop/iop.h"
#include "host/iop/iopInternal.h"

namespace fs = std::filesystem;

namespace {

constexpr int kMaxDescriptors = 64;
// Descriptors start above 0 so that a zeroed handle field is never mistaken
// for an open file.
constexpr int kFirstDescriptor = 3;
constexpr size_t kMaxName = 1024;

enum class Device { Disc, Host };
enum class Pending { None, Read, Seek };

struct Descriptor {
    bool used = false;
    Device device = Device::Disc;
    int hostFd = -1;
    uint64_t discOffset = 0;  // the file's first byte in the image
    uint32_t discSize = 0;
    int64_t position = 0;
    bool canRead = false;
    bool canWrite = false;
    bool append = false;
    bool nowait = false;

    // The operation a SCE_NOWAIT descriptor has started and not yet finished.
    Pending pending = Pending::None;
    bool polled = false;
    void* buffer = nullptr;
    int bytes = 0;
    int offset = 0;
    int whence = 0;
};

struct FileSystem {
    std::mutex lock;
    Descriptor descriptors[kMaxDescriptors];
    fs::path hostRoot;  // canonical; empty when there is no host device
};

FileSystem& fileSystem()
{
    static FileSystem f;
    return f;
}

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool sameIgnoringCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (upper(a[i]) != upper(b[i]))
            return false;
    return true;
}

// Splits "device:rest"; the device name is compared in any case.
bool splitDevice(const char* name, Device* device, std::string* rest)
{
    if (!name)
        return false;
    size_t length = strnlen(name, kMaxName + 1);
    if (length > kMaxName)
        return false;
    std::string text(name, length);
    size_t colon = text.find(':');
    if (colon == std::string::npos)
        return false;
    std::string prefix = text.substr(0, colon);
    if (sameIgnoringCase(prefix, "cdrom") || sameIgnoringCase(prefix, "cdrom0"))
        *device = Device::Disc;
    else if (sameIgnoringCase(prefix, "host") || sameIgnoringCase(prefix, "host0"))
        *device = Device::Host;
    else
        return false;
    *rest = text.substr(colon + 1);
    return true;
}

bool insideRoot(const fs::path& root, const fs::path& path)
{
    auto r = root.begin();
    auto p = path.begin();
    for (; r != root.end(); ++r, ++p) {
        if (p == path.end() || *p != *r)
            return false;
    }
    return true;
}

// Turns a "host:" name into a path inside the host folder. Each part is taken
// as written when it exists, else the first entry (in name order) that matches
// it in any case. A part of "..", an absolute name, or a symbolic link that
// leads out of the folder is refused.
int resolveHostPath(const fs::path& root, std::string name, bool mayCreate, fs::path* out)
{
    if (root.empty())
        return IOP_ENOENT;
    std::replace(name.begin(), name.end(), '\\', '/');
    if (!name.empty() && name[0] == '/')
        return IOP_EACCES;
    std::vector<std::string> parts;
    size_t begin = 0;
    for (size_t i = 0; i <= name.size(); ++i) {
        if (i == name.size() || name[i] == '/') {
            std::string part = name.substr(begin, i - begin);
            begin = i + 1;
            if (part.empty() || part == ".")
                continue;
            if (part == "..")
                return IOP_EACCES;
            parts.push_back(part);
        }
    }
    if (parts.empty())
        return IOP_EISDIR;
    fs::path current = root;
    std::error_code ec;
    for (size_t i = 0; i < parts.size(); ++i) {
        bool last = i + 1 == parts.size();
        fs::path candidate = current / parts[i];
        if (fs::symlink_status(candidate, ec).type() == fs::file_type::not_found) {
            std::vector<std::string> matches;
            for (fs::directory_iterator it(current, ec), end; !ec && it != end; it.increment(ec)) {
                std::string entry = it->path().filename().string();
                if (sameIgnoringCase(entry, parts[i]))
                    matches.push_back(entry);
            }
            ec.clear();
            if (!matches.empty()) {
                std::sort(matches.begin(), matches.end());
                candidate = current / matches.front();
            } else if (!(last && mayCreate)) {
                return IOP_ENOENT;
            }
        }
        current = candidate;
    }
    fs::path resolved = fs::weakly_canonical(current, ec);
    if (ec || !insideRoot(root, resolved))
        return IOP_EACCES;
    *out = resolved;
    return 0;
}

bool isSpecialFile(mode_t mode) { return !S_ISREG(mode) && !S_ISDIR(mode); }

// The host folder stands in for a disc, which holds only files and folders.
// Anything else found there (a FIFO, a device, a socket) would hold a read
// for ever or never end it: it stops the program as a damaged disc does.
[[noreturn]] void refuseSpecialFile(const fs::path& path)
{
    std::string message = "host folder: " + path.string() + " is not a regular file";
    eeFatalDisc(message.c_str());
}

Descriptor* lookup(FileSystem& f, int fd)
{
    int index = fd - kFirstDescriptor;
    if (index < 0 || index >= kMaxDescriptors || !f.descriptors[index].used)
        return nullptr;
    return &f.descriptors[index];
}

int64_t fileSize(const Descriptor& d)
{
    if (d.device == Device::Disc)
        return d.discSize;
    struct stat info;
    if (fstat(d.hostFd, &info) != 0)
        return -1;
    return info.st_size;
}

int doRead(Descriptor& d, void* buffer, int bytes)
{
    int64_t size = fileSize(d);
    if (size < 0)
        return IOP_EIO;
    if (d.position >= size || bytes == 0)
        return 0;
    int64_t count = std::min<int64_t>(bytes, size - d.position);
    if (d.device == Device::Disc) {
        if (!cdvdReadImageBytes(d.discOffset + static_cast<uint64_t>(d.position), buffer,
                                static_cast<size_t>(count)))
            return IOP_EIO;
        d.position += count;
        return static_cast<int>(count);
    }
    auto* out = static_cast<uint8_t*>(buffer);
    int64_t done = 0;
    while (done < count) {
        ssize_t got = pread(d.hostFd, out + done, static_cast<size_t>(count - done),
                            static_cast<off_t>(d.position + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return IOP_EIO;
        if (got == 0)
            break;
        done += got;
    }
    d.position += done;
    return static_cast<int>(done);
}

int doSeek(Descriptor& d, int offset, int whence)
{
    int64_t base = 0;
    if (whence == SCE_SEEK_CUR)
        base = d.position;
    else if (whence == SCE_SEEK_END)
        base = fileSize(d);
    if (base < 0)
        return IOP_EIO;
    int64_t target = base + offset;
    if (target < 0)
        return IOP_EINVAL;
    // Positions are answered in a signed word: a file of 2 GB or more is
    // too big to be told about, never a size that wrapped.
    if (target > INT_MAX)
        return IOP_EFBIG;
    d.position = target;
    return static_cast<int>(target);
}

void finishPending(Descriptor& d)
{
    if (d.pending == Pending::Read)
        doRead(d, d.buffer, d.bytes);
    else if (d.pending == Pending::Seek)
        doSeek(d, d.offset, d.whence);
    d.pending = Pending::None;
    d.polled = false;
    d.buffer = nullptr;
}

void closeDescriptor(Descriptor& d)
{
    if (d.hostFd >= 0)
        ::close(d.hostFd);
    d = Descriptor();
}

int openDisc(const std::string& rest, int flags, Descriptor* d)
{
    int access = flags & SCE_RDWR;
    if ((access & SCE_WRONLY) || (flags & (SCE_CREAT | SCE_TRUNC | SCE_APPEND)))
        return IOP_EROFS;
    unsigned int lsn = 0;
    unsigned int size = 0;
    if (!cdvdFindFile(rest.c_str(), &lsn, &size))
        return IOP_ENOENT;
    d->device = Device::Disc;
    d->discOffset = static_cast<uint64_t>(lsn) * CDVD_SECTOR_SIZE;
    d->discSize = size;
    d->canRead = true;
    return 0;
}

int openHost(const fs::path& root, const std::string& rest, int flags, Descriptor* d)
{
    int access = flags & SCE_RDWR;
    bool writing = (access & SCE_WRONLY) != 0;
    bool changes = (flags & (SCE_CREAT | SCE_TRUNC | SCE_APPEND)) != 0;
    if (changes && !writing)
        return IOP_EINVAL;
    fs::path path;
    int result = resolveHostPath(root, rest, (flags & SCE_CREAT) != 0, &path);
    if (result < 0)
        return result;
    int mode = access == SCE_RDWR ? O_RDWR : (writing ? O_WRONLY : O_RDONLY);
    if (flags & SCE_CREAT)
        mode |= O_CREAT;
    if (flags & SCE_TRUNC)
        mode |= O_TRUNC;
    if (flags & SCE_APPEND)
        mode |= O_APPEND;
    // A special file is refused before it is opened: opening a device can
    // have effects of its own.
    struct stat info;
    if (::stat(path.c_str(), &info) == 0 && isSpecialFile(info.st_mode))
        refuseSpecialFile(path);
    // The path is canonical, so its last part is a symbolic link only when
    // the link leads nowhere yet; creating through it could land outside.
    // The open does not wait, so a FIFO put in place since the check above
    // cannot hold it; the kind is checked again on what was opened.
    int fd = ::open(path.c_str(), mode | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0644);
    if (fd < 0) {
        if (errno == ELOOP)
            return IOP_EACCES;
        if (errno == ENXIO)  // a FIFO without a reader, or a socket
            refuseSpecialFile(path);
        return errno == ENOENT ? IOP_ENOENT : (errno == EISDIR ? IOP_EISDIR : IOP_EIO);
    }
    if (fstat(fd, &info) != 0) {
        ::close(fd);
        return IOP_EIO;
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        if (!S_ISDIR(info.st_mode))
            refuseSpecialFile(path);
        return IOP_EISDIR;
    }
    d->device = Device::Host;
    d->hostFd = fd;
    d->canRead = access != SCE_WRONLY;
    d->canWrite = writing;
    d->append = (flags & SCE_APPEND) != 0;
    return 0;
}

} // namespace

void iopSetHostDirectory(const char* directory)
{
    eeHostHeap hostHeap;
    FileSystem& f = fileSystem();
    std::lock_guard<std::mutex> guard(f.lock);
    f.hostRoot.clear();
    if (!directory || !*directory)
        return;
    std::error_code ec;
    fs::path root = fs::canonical(directory, ec);
    // A folder that cannot be found leaves no host device rather than one
    // whose confinement could not be checked.
    if (!ec && fs::is_directory(root, ec))
        f.hostRoot = root;
}

int sceOpen(const char* name, int flags)
{
    eeHostHeap hostHeap;
    Device device;
    std::string rest;
    if (!splitDevice(name, &device, &rest))
        return IOP_ENOENT;
    FileSystem& f = fileSystem();
    std::lock_guard<std::mutex> guard(f.lock);
    int index = 0;
    while (index < kMaxDescriptors && f.descriptors[index].used)
        ++index;
    if (index == kMaxDescriptors)
        return IOP_EMFILE;
    Descriptor d;
    int result = device == Device::Disc ? openDisc(rest, flags, &d) : openHost(f.hostRoot, rest, flags, &d);
    if (result < 0)
        return result;
    d.used = true;
    d.nowait = (flags & SCE_NOWAIT) != 0;
    f.descriptors[index] = d;
    return index + kFirstDescriptor;
}

int sceClose(int fd)
{
    eeHostHeap hostHeap;
    FileSystem& f = fileSystem();
    std::lock_guard<std::mutex> guard(f.lock);
    Descriptor* d = lookup(f, fd);
    if (!d)
        return IOP_EBADF;
    // An operation still executing is dropped: its buffer may be gone.
    closeDescriptor(*d);
    return 0;
}

int sceRead(int fd, void* buffer, int bytes)
{
    eeHostHeap hostHeap;
    FileSystem& f = fileSystem();
    std::lock_guard<std::mutex> guard(f.lock);
    Descriptor* d = lookup(f, fd);
    if (!d || !d->canRead)
        return IOP_EBADF;
    if (bytes < 0 || (!buffer && bytes > 0))
        return IOP_EINVAL;
    if (!d->nowait)
        return doRead(*d, buffer, bytes);
    if (d->pending != Pending::None)
        return IOP_EBUSY;
    d->pending = Pending::Read;
    d->polled = false;
    d->buffer = buffer;
    d->bytes = bytes;
    return 0;
}

int sceWrite(int fd, const void* buffer, int bytes)
{
    eeHostHeap hostHeap;
    FileSystem& f = fileSystem();
    std::lock_guard<std::mutex> guard(f.lock);
    Descriptor* d = lookup(f, fd);
    if (!d || !d->canWrite)
        return IOP_EBADF;
    if (bytes < 0 || (!buffer && bytes > 0))
        return IOP_EINVAL;
    if (d->pending != Pending::None)
        return IOP_EBUSY;
    const auto* in = static_cast<const uint8_t*>(buffer);
    int done = 0;
    while (done < bytes) {
        ssize_t put = d->append ? ::write(d->hostFd, in + done, static_cast<size_t>(bytes - done))
                                : pwrite(d->hostFd, in + done, static_cast<size_t>(bytes - done),
                                         static_cast<off_t>(d->position + done));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return IOP_EIO;
        done += static_cast<int>(put);
    }
    d->position = d->append ? fileSize(*d) : d->position + done;
    return done;
}

int sceLseek(int fd, int offset, int whence)
{
    eeHostHeap hostHeap;
    FileSystem& f = fileSystem();
    std::lock_guard<std::mutex> guard(f.lock);
    Descriptor* d = lookup(f, fd);
    if (!d)
        return IOP_EBADF;
    if (whence != SCE_SEEK_SET && whence != SCE_SEEK_CUR && whence != SCE_SEEK_END)
        return IOP_EINVAL;
    if (!d->nowait)
        return doSeek(*d, offset, whence);
    if (d->pending != Pending::None)
        return IOP_EBUSY;
    d->pending = Pending::Seek;
    d->polled = false;
    d->offset = offset;
    d->whence = whence;
    return 0;
}

int sceIoctl(int fd, int request, void* arg)
{
    eeHostHeap hostHeap;
    FileSystem& f = fileSystem();
    std::lock_guard<std::mutex> guard(f.lock);
    Descriptor* d = lookup(f, fd);
    if (!d)
        return IOP_EBADF;
    if (request != SCE_FS_EXECUTING || !arg)
        return IOP_EINVAL;
    int executing = 0;
    if (d->pending != Pending::None) {
        if (!d->polled) {
            d->polled = true;
            executing = 1;
        } else {
            finishPending(*d);
        }
    }
    std::memcpy(arg, &executing, sizeof executing);
    return 0;
}

bool iopFileExists(const char* name)
{
    eeHostHeap hostHeap;
    Device device;
    std::string rest;
    if (!splitDevice(name, &device, &rest))
        return false;
    if (device == Device::Disc)
        return cdvdFindFile(rest.c_str(), nullptr, nullptr);
    FileSystem& f = fileSystem();
    std::lock_guard<std::mutex> guard(f.lock);
    fs::path path;
    if (resolveHostPath(f.hostRoot, rest, false, &path) < 0)
        return false;
    struct stat info;
    if (::stat(path.c_str(), &info) != 0)
        return false;
    if (isSpecialFile(info.st_mode))
        refuseSpecialFile(path);
    return S_ISREG(info.st_mode);
}

void iopCloseAllFiles()
{
    eeHostHeap hostHeap;
    FileSystem& f = fileSystem();
    std::lock_guard<std::mutex> guard(f.lock);
    for (Descriptor& d : f.descriptors)
        if (d.used)
            closeDescriptor(d);
}
