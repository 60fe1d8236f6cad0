// The memory cards: each a folder of the user's data directory. Operations
// finish after a few polls, as they do when the I/O processor carries them
// out, and take effect when they finish. A file opened for writing is built
// in a temporary file beside the card's folder and moved over the old file
// (after fsync) when it is closed, so a card pulled out, a crash or a power
// cut leaves either the whole old file or the whole new one.
//
// A card holds only folders and files: a symbolic link, a FIFO or a device
// found in a card's folder is refused by name and never opened, so a card
// cannot lead out of itself or hold the program at an open.
#include "host/iop/mc/libmc.h"
#include "host/iop/mc/McHost.h"

#include "host/ee/ee.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kPorts = 2;
constexpr int kSlots = 4;
constexpr int kMaxDescriptors = 3;
// Polls (sceMcSync mode 1) an operation takes: it is running at the first
// ones and finished at the last.
constexpr int kPollsPerOperation = 3;
// Room a folder's own entries take.
constexpr int kFolderKilobytes = 2;
// Replacements being built are named this prefix and a random token, and
// are locked while their writer lives: the lock, not the name, tells a
// leftover from a file another running program is still writing, so a
// process id used again cannot confuse the two.
constexpr char kReplacementPrefix[] = ".write-";

struct Card {
    bool present = false;
    bool changed = false;    // inserted since the last card-info query
    int type = sceMcTypePS2;
    long filled = 0;         // kilobytes taken by mcHostFillCard
    bool pullOutDuringWrite = false;
    unsigned generation = 0; // rises at every removal, so old descriptors die
};

struct Descriptor {
    bool used = false;
    int port = 0, slot = 0;
    unsigned generation = 0;
    bool folder = false;
    bool writable = false;
    int failure = 0;      // the result of a failed write: the close keeps the old file and reports it
    std::string target;   // the file on the card
    std::string temp;     // the replacement being built (writable only)
    int hostFd = -1;
    long position = 0;
};

struct Pending {
    bool active = false;
    int cmd = 0;
    int polls = 0;
    std::function<int()> finish;
};

bool gInitialised = false;
bool gStateReady = false;
Card gCards[kPorts][kSlots];
bool gMultitap[kPorts] = {};
Descriptor gDescriptors[kMaxDescriptors];
Pending gPending;
int gFolderFlushFailures = 0;

bool ValidPosition(int port, int slot)
{
    return port >= 0 && port < kPorts && slot >= 0 && slot < kSlots;
}

std::string MemcardRootIn(const char* user)
{
    return user ? std::string(user) + "/memcards" : std::string();
}

std::string MemcardRoot()
{
    return MemcardRootIn(eeUserDirectory());
}

std::string CardFolderIn(const std::string& root, int port, int slot)
{
    if (root.empty())
        return root;
    return root + "/port" + std::to_string(port) + "-slot" + std::to_string(slot);
}

std::string CardFolder(int port, int slot)
{
    return CardFolderIn(MemcardRoot(), port, slot);
}

std::string UnformattedMarker(int port, int slot)
{
    std::string folder = CardFolder(port, slot);
    return folder.empty() ? folder : folder + ".unformatted";
}

bool IsFormatted(int port, int slot)
{
    std::error_code ec;
    return !fs::exists(UnformattedMarker(port, slot), ec);
}

bool CardPlaceUsable(int port, int slot);

// Only a folder of the card's own is emptied: whatever else stands in its
// place, or in the place of the cards' folder, is the user's, and stays.
void EmptyCard(int port, int slot)
{
    if (!CardPlaceUsable(port, slot))
        return;
    std::string folder = CardFolder(port, slot);
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::create_directories(folder, ec);
}

// The replacement goes before its descriptor closes, while its lock still
// keeps other programs' clean-up away from it.
void CloseDescriptor(Descriptor& d)
{
    if (!d.temp.empty())
        ::unlink(d.temp.c_str());
    if (d.hostFd >= 0)
        ::close(d.hostFd);
    d = Descriptor();
}

enum class EntryKind { Missing, File, Folder, Other };

// What a card's entry is, without following a link.
EntryKind KindOf(const std::string& path, struct stat* info = nullptr)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0)
        return EntryKind::Missing;
    if (info)
        *info = st;
    if (S_ISREG(st.st_mode))
        return EntryKind::File;
    if (S_ISDIR(st.st_mode))
        return EntryKind::Folder;
    return EntryKind::Other;
}

void ReportForeignEntry(const std::string& path)
{
    std::string message =
        "memory card: " + path + " is neither a file nor a folder (a link, FIFO or device): refused";
    eeWarn(message.c_str());
}

// The cards' folder and each card's folder are the program's own: a link
// there could send a card's writes anywhere, and a file or FIFO there is
// not a card to format. No card is put in such a place, and what stands
// there is left as it is.
std::vector<std::string> gReportedPlaces;

void ReportForeignPlace(const std::string& path)
{
    // Said once a run: the place is looked at again at every start-up and
    // reset, and the user need not hear of it more than once.
    if (std::find(gReportedPlaces.begin(), gReportedPlaces.end(), path) != gReportedPlaces.end())
        return;
    gReportedPlaces.push_back(path);
    std::string message = "memory card: " + path +
                          " is not a folder (a file, link, FIFO or device): no card is kept there, and it is left as "
                          "it is";
    eeWarn(message.c_str());
}

// A place for the cards or a card: missing (to be made) or a folder.
bool PlaceUsable(const std::string& path)
{
    EntryKind kind = KindOf(path);
    if (kind == EntryKind::Missing || kind == EntryKind::Folder)
        return true;
    ReportForeignPlace(path);
    return false;
}

bool CardPlaceUsable(int port, int slot)
{
    std::string root = MemcardRoot();
    return !root.empty() && PlaceUsable(root) && PlaceUsable(CardFolder(port, slot));
}

// Opens a card's file for reading: never through a link, never waiting on a
// FIFO, and only a regular file is kept.
int OpenCardFile(const std::string& path)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void DropCardDescriptors(int port, int slot)
{
    for (Descriptor& d : gDescriptors)
        if (d.used && d.port == port && d.slot == slot)
            CloseDescriptor(d);
}

void RemoveStaleReplacements(const std::string& root);

void EnsureState()
{
    if (gStateReady)
        return;
    gStateReady = true;
    std::string root = MemcardRoot();
    bool rootUsable = !root.empty() && PlaceUsable(root);
    if (rootUsable)
        RemoveStaleReplacements(root);
    for (int port = 0; port < kPorts; ++port)
        for (int slot = 0; slot < kSlots; ++slot) {
            Card& card = gCards[port][slot];
            card = Card();
            std::string folder = CardFolder(port, slot);
            if (!rootUsable || !PlaceUsable(folder))
                continue;
            bool exists = KindOf(folder) == EntryKind::Folder;
            if (port == 0 && slot == 0 && !exists) {
                std::error_code ec;
                fs::create_directories(folder, ec);
                exists = KindOf(folder) == EntryKind::Folder;
            }
            card.present = exists;
            card.changed = exists;
        }
}

// The card is there and answers; false gives sceMcResNoCard.
bool Reachable(int port, int slot, unsigned generation)
{
    if (!ValidPosition(port, slot))
        return false;
    if (slot > 0 && !gMultitap[port])
        return false;
    const Card& card = gCards[port][slot];
    return card.present && card.generation == generation;
}

long Kilobytes(long bytes)
{
    return (bytes + 1023) / 1024;
}

long FileKilobytes(long bytes)
{
    return std::max(1L, Kilobytes(bytes));
}

long UsedKilobytes(const std::string& folder)
{
    long used = 0;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        fs::file_type type = it->symlink_status(ec).type();
        if (type == fs::file_type::directory)
            used += kFolderKilobytes;
        else if (type == fs::file_type::regular)
            used += FileKilobytes(static_cast<long>(it->file_size(ec)));
    }
    return used;
}

int FreeKilobytes(int port, int slot)
{
    if (!IsFormatted(port, slot))
        return 0;
    long free = MC_CARD_KILOBYTES - UsedKilobytes(CardFolder(port, slot)) - gCards[port][slot].filled;
    return static_cast<int>(std::max(0L, free));
}

bool ValidComponent(const std::string& part)
{
    if (part.empty() || part.size() > MC_MAX_NAME || part[0] == '.')
        return false;
    for (unsigned char c : part)
        if (c < 0x20 || c == 0x7F || c == '\\' || c == ':')
            return false;
    return true;
}

// Splits a card path into its folder and file; false for names the card
// cannot hold or that would leave it.
bool SplitPath(const char* name, std::vector<std::string>& parts)
{
    parts.clear();
    if (!name)
        return false;
    std::string path(name);
    size_t pos = 0;
    while (pos <= path.size()) {
        size_t next = path.find('/', pos);
        if (next == std::string::npos)
            next = path.size();
        std::string part = path.substr(pos, next - pos);
        if (!part.empty())
            parts.push_back(part);
        pos = next + 1;
    }
    if (parts.empty() || parts.size() > 2)
        return false;
    for (const std::string& part : parts)
        if (!ValidComponent(part))
            return false;
    return true;
}

std::string HostPath(int port, int slot, const std::vector<std::string>& parts)
{
    std::string path = CardFolder(port, slot);
    for (const std::string& part : parts)
        path += "/" + part;
    return path;
}

int Start(int cmd, std::function<int()> finish)
{
    if (!gInitialised || gPending.active)
        return -1;
    EnsureState();
    gPending.active = true;
    gPending.cmd = cmd;
    gPending.polls = 0;
    gPending.finish = std::move(finish);
    return 0;
}

Descriptor* FindDescriptor(int fd)
{
    if (fd < 0 || fd >= kMaxDescriptors || !gDescriptors[fd].used)
        return nullptr;
    return &gDescriptors[fd];
}

bool CopyFile(const std::string& from, int toFd)
{
    int in = OpenCardFile(from);
    if (in < 0)
        return false;
    char buffer[16384];
    bool ok = true;
    for (;;) {
        ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0)
            break;
        if (::write(toFd, buffer, static_cast<size_t>(n)) != n) {
            ok = false;
            break;
        }
    }
    ::close(in);
    return ok;
}

// Makes a folder's changed entries (a rename, a new or removed entry)
// durable; false when the disk could not confirm it.
bool SyncFolder(const std::string& folder)
{
    if (gFolderFlushFailures > 0) {
        --gFolderFlushFailures;
        return false;
    }
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    return ok;
}

// A replacement of its own: the prefix and a random token, created
// exclusively and locked for as long as it is open.
int CreateReplacement(std::string* path)
{
    uint8_t token[8];
    if (::getrandom(token, sizeof token, 0) != static_cast<ssize_t>(sizeof token))
        return -1;
    char name[sizeof kReplacementPrefix + 2 * sizeof token];
    int n = std::snprintf(name, sizeof name, "%s", kReplacementPrefix);
    for (uint8_t byte : token)
        n += std::snprintf(name + n, sizeof name - static_cast<size_t>(n), "%02x", byte);
    *path = MemcardRoot() + "/" + name;
    int fd = ::open(path->c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::unlink(path->c_str());
        ::close(fd);
        return -1;
    }
    return fd;
}

int FinishOpen(int port, int slot, unsigned generation, std::vector<std::string> parts, bool validName, int mode)
{
    if (!Reachable(port, slot, generation))
        return sceMcResNoCard;
    if (gCards[port][slot].type != sceMcTypePS2)
        return sceMcResDeniedPermit;
    if (!IsFormatted(port, slot))
        return sceMcResNoFormat;
    if (!validName)
        return sceMcResDeniedPermit;
    int fd = -1;
    for (int i = 0; i < kMaxDescriptors; ++i)
        if (!gDescriptors[i].used) {
            fd = i;
            break;
        }
    if (fd < 0)
        return sceMcResUpLimitHandle;

    bool writable = (mode & 3) == SCE_MC_WRONLY || (mode & 3) == SCE_MC_RDWR;
    std::string path = HostPath(port, slot, parts);
    std::string folderPath = HostPath(port, slot, {parts[0]});
    EntryKind folderKind = KindOf(folderPath);
    EntryKind kind = parts.size() == 1 ? folderKind : KindOf(path);
    if (folderKind == EntryKind::Other || kind == EntryKind::Other) {
        ReportForeignEntry(folderKind == EntryKind::Other ? folderPath : path);
        return sceMcResDeniedPermit;
    }
    Descriptor d;
    d.used = true;
    d.port = port;
    d.slot = slot;
    d.generation = generation;
    d.target = path;
    d.writable = writable;
    if (kind == EntryKind::Folder) {
        if (writable || parts.size() != 1)
            return sceMcResDeniedPermit;
        d.folder = true;
        gDescriptors[fd] = d;
        return fd;
    }
    if (parts.size() != 2)
        return sceMcResNoEntry;
    bool exists = kind == EntryKind::File;
    if (!exists) {
        if (!(mode & SCE_MC_CREAT) || !writable)
            return sceMcResNoEntry;
        if (folderKind != EntryKind::Folder)
            return sceMcResNoEntry;
        if (FreeKilobytes(port, slot) < 1)
            return sceMcResFullDevice;
    }
    if (!writable) {
        d.hostFd = OpenCardFile(path);
        if (d.hostFd < 0)
            return sceMcResNoEntry;
        gDescriptors[fd] = d;
        return fd;
    }
    // The replacement starts as a copy of the old file, so that writing part
    // of a file keeps the rest, as on the card itself.
    d.hostFd = CreateReplacement(&d.temp);
    if (d.hostFd < 0) {
        d.temp.clear();
        return sceMcResDeniedPermit;
    }
    if (exists && !CopyFile(path, d.hostFd)) {
        CloseDescriptor(d);
        return sceMcResDeniedPermit;
    }
    gDescriptors[fd] = d;
    return fd;
}

int FinishClose(int fd)
{
    Descriptor* d = FindDescriptor(fd);
    if (!d)
        return sceMcResNoEntry;
    if (!Reachable(d->port, d->slot, d->generation)) {
        CloseDescriptor(*d);
        return sceMcResNoCard;
    }
    if (!d->writable) {
        CloseDescriptor(*d);
        return sceMcResSucceed;
    }
    // The card still holds the old file; the close says the new one never
    // arrived.
    if (d->failure != 0) {
        int failure = d->failure;
        CloseDescriptor(*d);
        return failure;
    }
    // The replacement is moved into place while it is still open and
    // locked; the folder's flush makes the move itself survive a power cut.
    bool ok = ::fsync(d->hostFd) == 0;
    if (ok)
        ok = ::rename(d->temp.c_str(), d->target.c_str()) == 0;
    if (ok)
        d->temp.clear();
    ok = ::close(d->hostFd) == 0 && ok;
    d->hostFd = -1;
    if (ok)
        ok = SyncFolder(fs::path(d->target).parent_path().string());
    CloseDescriptor(*d);
    return ok ? sceMcResSucceed : sceMcResDeniedPermit;
}

int FinishRead(int fd, void* buffer, int size)
{
    Descriptor* d = FindDescriptor(fd);
    if (!d)
        return sceMcResNoEntry;
    if (!Reachable(d->port, d->slot, d->generation))
        return sceMcResNoCard;
    if (d->folder || !buffer || size < 0)
        return sceMcResDeniedPermit;
    ssize_t n = ::pread(d->hostFd, buffer, static_cast<size_t>(size), d->position);
    if (n < 0)
        return sceMcResDeniedPermit;
    d->position += n;
    return static_cast<int>(n);
}

int FinishWrite(int fd, const void* buffer, int size)
{
    Descriptor* d = FindDescriptor(fd);
    if (!d)
        return sceMcResNoEntry;
    if (!Reachable(d->port, d->slot, d->generation))
        return sceMcResNoCard;
    if (!d->writable)
        return sceMcResDeniedPermit;
    if (!buffer || size < 0)
        return sceMcResDeniedPermit;
    Card& card = gCards[d->port][d->slot];

    struct stat now = {};
    ::fstat(d->hostFd, &now);
    long newSize = std::max<long>(now.st_size, d->position + size);
    struct stat old = {};
    long oldKilobytes = KindOf(d->target, &old) == EntryKind::File ? FileKilobytes(static_cast<long>(old.st_size)) : 0;
    if (FileKilobytes(newSize) - oldKilobytes > FreeKilobytes(d->port, d->slot)) {
        d->failure = sceMcResFullDevice;
        return sceMcResFullDevice;
    }

    if (card.pullOutDuringWrite) {
        card.pullOutDuringWrite = false;
        ssize_t ignored = ::pwrite(d->hostFd, buffer, static_cast<size_t>(size / 2), d->position);
        (void)ignored;
        mcHostRemoveCard(d->port, d->slot);
        return sceMcResNoCard;
    }
    ssize_t n = ::pwrite(d->hostFd, buffer, static_cast<size_t>(size), d->position);
    if (n != size) {
        d->failure = sceMcResFullDevice;
        return sceMcResFullDevice;
    }
    d->position += n;
    return static_cast<int>(n);
}

void FillDate(sceMcStDateTime& out, const fs::path& path)
{
    struct stat st = {};
    out = sceMcStDateTime();
    if (::stat(path.c_str(), &st) != 0)
        return;
    struct tm t = {};
    gmtime_r(&st.st_mtime, &t);
    out.Sec = static_cast<uint8_t>(t.tm_sec);
    out.Min = static_cast<uint8_t>(t.tm_min);
    out.Hour = static_cast<uint8_t>(t.tm_hour);
    out.Day = static_cast<uint8_t>(t.tm_mday);
    out.Month = static_cast<uint8_t>(t.tm_mon + 1);
    out.Year = static_cast<uint16_t>(t.tm_year + 1900);
}

bool Matches(const char* pattern, const char* name)
{
    if (*pattern == 0)
        return *name == 0;
    if (*pattern == '*') {
        for (const char* n = name;; ++n) {
            if (Matches(pattern + 1, n))
                return true;
            if (*n == 0)
                return false;
        }
    }
    if (*name == 0)
        return false;
    if (*pattern == '?' || *pattern == *name)
        return Matches(pattern + 1, name + 1);
    return false;
}

void FillEntry(sceMcTblGetDir& entry, const std::string& name, const fs::path& path, bool folder)
{
    entry = sceMcTblGetDir();
    FillDate(entry._Create, path);
    entry._Modify = entry._Create;
    std::error_code ec;
    entry.FileSizeByte = folder ? 0 : static_cast<uint32_t>(fs::file_size(path, ec));
    entry.AttrFile = sceMcFileAttrReadable | sceMcFileAttrWriteable | sceMcFileAttrExecutable | sceMcFileAttrExists |
                     sceMcFileAttrClosed | (folder ? sceMcFileAttrSubdir : sceMcFileAttrFile);
    std::snprintf(reinterpret_cast<char*>(entry.EntryName), sizeof entry.EntryName, "%s", name.c_str());
}

int FinishGetDir(int port, int slot, unsigned generation, std::string name, int maxEntries, sceMcTblGetDir* table)
{
    if (!Reachable(port, slot, generation))
        return sceMcResNoCard;
    if (gCards[port][slot].type != sceMcTypePS2)
        return sceMcResDeniedPermit;
    if (!IsFormatted(port, slot))
        return sceMcResNoFormat;
    size_t cut = name.find_last_of('/');
    std::string folderPart = cut == std::string::npos ? std::string() : name.substr(0, cut);
    std::string pattern = cut == std::string::npos ? name : name.substr(cut + 1);
    std::vector<std::string> parts;
    if (!folderPart.empty() && folderPart != "/") {
        if (!SplitPath(folderPart.c_str(), parts) || parts.size() != 1)
            return sceMcResNoEntry;
    }
    if (pattern.empty() || pattern.size() > MC_MAX_NAME)
        return sceMcResNoEntry;
    std::string folder = HostPath(port, slot, parts);
    // The card's own folder may have been replaced since it was put in.
    EntryKind folderKind = KindOf(folder);
    if (folderKind == EntryKind::Other || (parts.empty() && folderKind == EntryKind::File)) {
        if (parts.empty())
            ReportForeignPlace(folder);
        else
            ReportForeignEntry(folder);
    }
    if (folderKind != EntryKind::Folder)
        return sceMcResNoEntry;
    std::error_code ec;

    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        std::string entryName = entry.path().filename().string();
        if (!ValidComponent(entryName) || !Matches(pattern.c_str(), entryName.c_str()))
            continue;
        if (KindOf(entry.path().string()) == EntryKind::Other) {
            ReportForeignEntry(entry.path().string());
            continue;
        }
        names.push_back(entryName);
    }
    std::sort(names.begin(), names.end());
    bool wildcard = pattern.find_first_of("*?") != std::string::npos;
    int count = 0;
    auto put = [&](const std::string& entryName, const fs::path& path, bool isFolder) {
        if (count < maxEntries && table)
            FillEntry(table[count++], entryName, path, isFolder);
    };
    // A folder's own "." and ".." are entries of it on the card.
    if (wildcard && !parts.empty()) {
        put(".", folder, true);
        put("..", folder, true);
    }
    for (const std::string& entryName : names) {
        fs::path path = fs::path(folder) / entryName;
        put(entryName, path, KindOf(path.string()) == EntryKind::Folder);
    }
    return count;
}

int FinishMkdir(int port, int slot, unsigned generation, std::vector<std::string> parts, bool validName)
{
    if (!Reachable(port, slot, generation))
        return sceMcResNoCard;
    if (!IsFormatted(port, slot))
        return sceMcResNoFormat;
    if (!validName || parts.size() != 1)
        return sceMcResDeniedPermit;
    std::string path = HostPath(port, slot, parts);
    if (KindOf(path) != EntryKind::Missing)
        return sceMcResNoEntry;
    if (FreeKilobytes(port, slot) < kFolderKilobytes)
        return sceMcResFullDevice;
    std::error_code ec;
    if (!fs::create_directory(path, ec))
        return sceMcResDeniedPermit;
    return SyncFolder(CardFolder(port, slot)) ? sceMcResSucceed : sceMcResDeniedPermit;
}

int FinishDelete(int port, int slot, unsigned generation, std::vector<std::string> parts, bool validName)
{
    if (!Reachable(port, slot, generation))
        return sceMcResNoCard;
    if (!IsFormatted(port, slot))
        return sceMcResNoFormat;
    if (!validName)
        return sceMcResDeniedPermit;
    std::string path = HostPath(port, slot, parts);
    EntryKind kind = KindOf(path);
    if (kind == EntryKind::Missing)
        return sceMcResNoEntry;
    std::string folderPath = HostPath(port, slot, {parts[0]});
    bool foreignFolder = parts.size() == 2 && KindOf(folderPath) != EntryKind::Folder;
    if (kind == EntryKind::Other || foreignFolder) {
        ReportForeignEntry(foreignFolder ? folderPath : path);
        return sceMcResDeniedPermit;
    }
    std::error_code ec;
    if (kind == EntryKind::Folder && !fs::is_empty(path, ec))
        return sceMcResNotEmpty;
    for (const Descriptor& d : gDescriptors)
        if (d.used && d.target == path)
            return sceMcResDeniedPermit;
    if (!fs::remove(path, ec))
        return sceMcResDeniedPermit;
    return SyncFolder(fs::path(path).parent_path().string()) ? sceMcResSucceed : sceMcResDeniedPermit;
}

int FinishFormat(int port, int slot, unsigned generation, bool formatted)
{
    if (!Reachable(port, slot, generation))
        return sceMcResNoCard;
    if (gCards[port][slot].type != sceMcTypePS2)
        return sceMcResDeniedPermit;
    DropCardDescriptors(port, slot);
    if (!CardPlaceUsable(port, slot))
        return sceMcResNoCard;
    EmptyCard(port, slot);
    std::error_code ec;
    if (formatted) {
        fs::remove(UnformattedMarker(port, slot), ec);
    } else {
        FILE* marker = std::fopen(UnformattedMarker(port, slot).c_str(), "wb");
        if (marker)
            std::fclose(marker);
    }
    return sceMcResSucceed;
}

// Replacements left by a program that died while writing: the cards still
// hold the old files, so these are only litter. One that another running
// program holds locked is still being written and stays.
void RemoveStaleReplacementsIn(const std::string& folder)
{
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        std::string name = entry.path().filename().string();
        if (name.rfind(kReplacementPrefix, 0) != 0)
            continue;
        std::string path = entry.path().string();
        if (KindOf(path) != EntryKind::File) {
            ReportForeignEntry(path);
            continue;
        }
        int fd = OpenCardFile(path);
        if (fd < 0)
            continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(path.c_str());
        ::close(fd);
    }
}

// Replacements are built beside the cards; a card and its folders are
// looked through too, since no name the game can give starts with a dot
// and a replacement found there can only be litter of the same kind.
void RemoveStaleReplacements(const std::string& root)
{
    if (KindOf(root) != EntryKind::Folder)
        return;
    RemoveStaleReplacementsIn(root);
    for (int port = 0; port < kPorts; ++port)
        for (int slot = 0; slot < kSlots; ++slot) {
            std::string card = CardFolderIn(root, port, slot);
            if (KindOf(card) != EntryKind::Folder)
                continue;
            RemoveStaleReplacementsIn(card);
            std::error_code ec;
            for (const auto& entry : fs::directory_iterator(card, ec))
                if (KindOf(entry.path().string()) == EntryKind::Folder)
                    RemoveStaleReplacementsIn(entry.path().string());
        }
}

unsigned Generation(int port, int slot)
{
    return ValidPosition(port, slot) ? gCards[port][slot].generation : 0;
}

// The calls that name a file: refused at once for a bad position or no
// name; the path is split and the card's generation taken as the call is
// made, so that a card swapped before the operation completes is noticed.
template <typename Finish>
int StartPathCall(int cmd, int port, int slot, const char* name, Finish finish)
{
    if (!ValidPosition(port, slot) || !name)
        return -1;
    EnsureState();
    std::vector<std::string> parts;
    bool valid = SplitPath(name, parts);
    unsigned generation = Generation(port, slot);
    return Start(cmd, [=]() { return finish(generation, parts, valid); });
}

} // namespace

// The cards' folders are not made until the first card call, so that a
// run that never saves leaves the user's folder as it was.
int sceMcInit()
{
    gInitialised = true;
    return 0;
}

int sceMcGetInfo(int port, int slot, int* type, int* free, int* format)
{
    eeHostHeap hostHeap;
    if (!ValidPosition(port, slot))
        return -1;
    EnsureState();
    return Start(sceMcFuncNoCardInfo, [=]() {
        if (type)
            *type = sceMcTypeNoCard;
        if (free)
            *free = 0;
        if (format)
            *format = 0;
        if (!Reachable(port, slot, gCards[port][slot].generation))
            return static_cast<int>(sceMcResNoCard);
        Card& card = gCards[port][slot];
        if (type)
            *type = card.type;
        if (card.type != sceMcTypePS2)
            return static_cast<int>(sceMcResSucceed);
        bool formatted = IsFormatted(port, slot);
        if (format)
            *format = formatted ? 1 : 0;
        if (free)
            *free = FreeKilobytes(port, slot);
        bool changed = card.changed;
        card.changed = false;
        if (!formatted)
            return static_cast<int>(sceMcResNoFormat);
        return static_cast<int>(changed ? sceMcResChangedCard : sceMcResSucceed);
    });
}

int sceMcOpen(int port, int slot, const char* name, int mode)
{
    eeHostHeap hostHeap;
    return StartPathCall(sceMcFuncNoOpen, port, slot, name,
                         [=](unsigned generation, const std::vector<std::string>& parts, bool valid) {
                             return FinishOpen(port, slot, generation, parts, valid, mode);
                         });
}

int sceMcClose(int fd)
{
    eeHostHeap hostHeap;
    if (!FindDescriptor(fd))
        return -1;
    return Start(sceMcFuncNoClose, [=]() { return FinishClose(fd); });
}

int sceMcRead(int fd, void* buffer, int size)
{
    eeHostHeap hostHeap;
    if (!FindDescriptor(fd))
        return -1;
    return Start(sceMcFuncNoRead, [=]() { return FinishRead(fd, buffer, size); });
}

int sceMcWrite(int fd, const void* buffer, int size)
{
    eeHostHeap hostHeap;
    if (!FindDescriptor(fd))
        return -1;
    return Start(sceMcFuncNoWrite, [=]() { return FinishWrite(fd, buffer, size); });
}

int sceMcMkdir(int port, int slot, const char* name)
{
    eeHostHeap hostHeap;
    return StartPathCall(sceMcFuncNoMkdir, port, slot, name,
                         [=](unsigned generation, const std::vector<std::string>& parts, bool valid) {
                             return FinishMkdir(port, slot, generation, parts, valid);
                         });
}

int sceMcGetDir(int port, int slot, const char* name, unsigned mode, int maxEntries, sceMcTblGetDir* table)
{
    eeHostHeap hostHeap;
    (void)mode;
    if (!ValidPosition(port, slot) || !name || maxEntries < 0)
        return -1;
    EnsureState();
    std::string pattern(name);
    unsigned generation = Generation(port, slot);
    return Start(sceMcFuncNoGetDir,
                 [=]() { return FinishGetDir(port, slot, generation, pattern, maxEntries, table); });
}

int sceMcDelete(int port, int slot, const char* name)
{
    eeHostHeap hostHeap;
    return StartPathCall(sceMcFuncNoDelete, port, slot, name,
                         [=](unsigned generation, const std::vector<std::string>& parts, bool valid) {
                             return FinishDelete(port, slot, generation, parts, valid);
                         });
}

int sceMcFormat(int port, int slot)
{
    eeHostHeap hostHeap;
    if (!ValidPosition(port, slot))
        return -1;
    EnsureState();
    unsigned generation = Generation(port, slot);
    return Start(sceMcFuncNoFormat, [=]() { return FinishFormat(port, slot, generation, true); });
}

int sceMcUnformat(int port, int slot)
{
    eeHostHeap hostHeap;
    if (!ValidPosition(port, slot))
        return -1;
    EnsureState();
    unsigned generation = Generation(port, slot);
    return Start(sceMcFuncNoUnformat, [=]() { return FinishFormat(port, slot, generation, false); });
}

int sceMcGetSlotMax(int port)
{
    if (port < 0 || port >= kPorts)
        return -1;
    return gMultitap[port] ? kSlots : 1;
}

int sceMcSync(int mode, int* cmd, int* result)
{
    eeHostHeap hostHeap;
    if (!gPending.active)
        return sceMcExecIdle;
    if (mode != 0 && ++gPending.polls < kPollsPerOperation)
        return sceMcExecRun;
    // The operation takes effect now; it may find the card gone.
    Pending done = std::move(gPending);
    gPending = Pending();
    int r = done.finish();
    if (cmd)
        *cmd = done.cmd;
    if (result)
        *result = r;
    return sceMcExecFinish;
}

// Host controls.

void mcHostReset(bool wipe)
{
    eeHostHeap hostHeap;
    for (Descriptor& d : gDescriptors)
        if (d.used)
            CloseDescriptor(d);
    gPending = Pending();
    gFolderFlushFailures = 0;
    gMultitap[0] = gMultitap[1] = false;
    gReportedPlaces.clear();
    if (wipe) {
        std::string root = MemcardRoot();
        std::error_code ec;
        if (!root.empty())
            fs::remove_all(root, ec);
    }
    gStateReady = false;
    EnsureState();
}

void mcHostSetMultitap(int port, bool connected)
{
    if (port >= 0 && port < kPorts)
        gMultitap[port] = connected;
}

bool mcHostMultitap(int port)
{
    return port >= 0 && port < kPorts && gMultitap[port];
}

void mcHostInsertCard(int port, int slot)
{
    eeHostHeap hostHeap;
    if (!ValidPosition(port, slot))
        return;
    EnsureState();
    Card& card = gCards[port][slot];
    std::string folder = CardFolder(port, slot);
    std::error_code ec;
    bool usable = CardPlaceUsable(port, slot);
    if (usable && KindOf(folder) == EntryKind::Missing)
        fs::create_directories(folder, ec);
    if (card.present)
        mcHostRemoveCard(port, slot);
    card.present = usable && KindOf(folder) == EntryKind::Folder;
    card.changed = card.present;
    card.type = sceMcTypePS2;
}

void mcHostInsertBlankCard(int port, int slot, bool formatted)
{
    eeHostHeap hostHeap;
    if (!ValidPosition(port, slot))
        return;
    EnsureState();
    mcHostRemoveCard(port, slot);
    if (!CardPlaceUsable(port, slot))
        return;
    EmptyCard(port, slot);
    std::error_code ec;
    if (formatted) {
        fs::remove(UnformattedMarker(port, slot), ec);
    } else {
        FILE* marker = std::fopen(UnformattedMarker(port, slot).c_str(), "wb");
        if (marker)
            std::fclose(marker);
    }
    gCards[port][slot].filled = 0;
    mcHostInsertCard(port, slot);
}

void mcHostInsertForeignCard(int port, int slot, int type)
{
    eeHostHeap hostHeap;
    if (!ValidPosition(port, slot))
        return;
    mcHostInsertCard(port, slot);
    gCards[port][slot].type = type;
}

void mcHostRemoveCard(int port, int slot)
{
    eeHostHeap hostHeap;
    if (!ValidPosition(port, slot))
        return;
    EnsureState();
    DropCardDescriptors(port, slot);
    Card& card = gCards[port][slot];
    card.present = false;
    card.changed = false;
    card.pullOutDuringWrite = false;
    ++card.generation;
}

bool mcHostCardPresent(int port, int slot)
{
    EnsureState();
    return ValidPosition(port, slot) && gCards[port][slot].present;
}

void mcHostFillCard(int port, int slot, int freeKilobytes)
{
    if (!ValidPosition(port, slot))
        return;
    EnsureState();
    Card& card = gCards[port][slot];
    card.filled = 0;
    if (freeKilobytes >= 0)
        card.filled = std::max(0, FreeKilobytes(port, slot) - freeKilobytes);
}

void mcHostFailFolderFlushes(int count)
{
    gFolderFlushFailures = std::max(0, count);
}

void mcHostPullOutDuringWrite(int port, int slot)
{
    if (!ValidPosition(port, slot))
        return;
    EnsureState();
    gCards[port][slot].pullOutDuringWrite = true;
}

int mcHostOpenDescriptors()
{
    int n = 0;
    for (const Descriptor& d : gDescriptors)
        n += d.used ? 1 : 0;
    return n;
}

std::string mcHostCardFolder(int port, int slot)
{
    return ValidPosition(port, slot) ? CardFolder(port, slot) : std::string();
}

void mcHostStartUp()
{
    eeHostHeap hostHeap;
    // The first card call looks at the cards afresh.
    gStateReady = false;
    std::string root = MemcardRootIn(eeExistingUserDirectory());
    if (root.empty() || !PlaceUsable(root))
        return;
    RemoveStaleReplacements(root);
    for (int port = 0; port < kPorts; ++port)
        for (int slot = 0; slot < kSlots; ++slot)
            PlaceUsable(CardFolderIn(root, port, slot));
}
