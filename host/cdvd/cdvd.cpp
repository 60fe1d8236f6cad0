#include "host/cdvd/cdvd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <vector>

#include "host/ee/ee.h"

namespace {

constexpr uint64_t kSector = CDVD_SECTOR_SIZE;
constexpr uint64_t kVolumeDescriptorSector = 16;
constexpr size_t kMaxSearchName = 1024;
constexpr size_t kMaxDamageReports = 32;
// 2004-01-01 00:00:00 UTC: the headless clock's start, so that headless runs
// see the same dates every time.
constexpr time_t kHeadlessClockStart = 1072915200;

// The image behind the drive: a host file read with pread, or a copy in
// memory.
struct Image {
    int fd = -1;
    std::vector<uint8_t> memory;
    uint64_t size = 0;
    uint32_t rootLsn = 0;
    uint32_t rootSize = 0;
    std::string label;  // "disc image PATH", for messages
    // Image offsets of the damaged directory records already reported.
    mutable std::vector<uint64_t> reportedDamage;

    bool Read(uint64_t offset, void* buffer, uint64_t bytes) const
    {
        if (offset > size || bytes > size - offset)
            return false;
        if (fd < 0) {
            if (bytes)
                std::memcpy(buffer, memory.data() + offset, bytes);
            return true;
        }
        auto* out = static_cast<uint8_t*>(buffer);
        while (bytes > 0) {
            ssize_t got = pread(fd, out, bytes, static_cast<off_t>(offset));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return false;
            out += got;
            offset += static_cast<uint64_t>(got);
            bytes -= static_cast<uint64_t>(got);
        }
        return true;
    }

    void Close()
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
        memory.clear();
        memory.shrink_to_fit();
        size = 0;
        rootLsn = rootSize = 0;
        label.clear();
        reportedDamage.clear();
    }
};

struct ReadTag {
    uint32_t lbn;
    uint32_t sectors;
    void* buffer;
};

struct Drive {
    std::mutex lock;
    Image image;
    bool inserted = false;
    int mediaMode = CDVD_MEDIA_DVD;

    bool busy = false;
    int pollsWhileBusy = 0;
    std::vector<ReadTag> tags;
    int pendingFailure = 0;  // injected error of the read in progress
    int lastError = CDVD_ERR_NONE;

    int failReadsLeft = 0;
    int failCode = CDVD_ERR_READ;
};

Drive& drive()
{
    static Drive d;
    return d;
}

uint32_t le32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

void setError(char* error, int errorSize, const std::string& text)
{
    if (!error || errorSize <= 0)
        return;
    std::snprintf(error, static_cast<size_t>(errorSize), "%s", text.c_str());
}

// Checks that the image is a disc the drive could read: whole sectors, a
// primary volume descriptor where the standard puts it, and a root directory
// inside the image. Fills the root's place on success.
bool validateImage(Image& image, std::string* why)
{
    if (image.size < (kVolumeDescriptorSector + 1) * kSector) {
        *why = "too small to be a disc image (" + std::to_string(image.size) + " bytes)";
        return false;
    }
    if (image.size % kSector != 0) {
        *why = "size " + std::to_string(image.size) + " is not a whole number of 2048-byte sectors";
        return false;
    }
    uint8_t pvd[kSector];
    if (!image.Read(kVolumeDescriptorSector * kSector, pvd, kSector)) {
        *why = "cannot read sector 16";
        return false;
    }
    if (pvd[0] != 1 || std::memcmp(pvd + 1, "CD001", 5) != 0 || pvd[6] != 1) {
        *why = "no ISO-9660 primary volume descriptor at sector 16";
        return false;
    }
    unsigned blockSize = pvd[128] | pvd[129] << 8;
    if (blockSize != kSector) {
        *why = "logical block size " + std::to_string(blockSize) + " is not 2048";
        return false;
    }
    const uint8_t* root = pvd + 156;
    uint32_t extent = le32(root + 2);
    uint32_t bytes = le32(root + 10);
    if (root[0] < 34 || !(root[25] & 2) || bytes == 0 ||
        static_cast<uint64_t>(extent) * kSector + bytes > image.size) {
        *why = "the root directory record is damaged or lies outside the image";
        return false;
    }
    image.rootLsn = extent;
    image.rootSize = bytes;
    return true;
}

bool insert(Image& image, const std::string& label, char* error, int errorSize)
{
    std::string why;
    if (!validateImage(image, &why)) {
        setError(error, errorSize, label + ": " + why);
        image.Close();
        return false;
    }
    image.label = label;
    Drive& d = drive();
    std::lock_guard<std::mutex> guard(d.lock);
    if (d.busy) {
        d.busy = false;
        d.lastError = CDVD_ERR_ABORT;
    }
    d.image.Close();
    d.image = std::move(image);
    d.inserted = true;
    return true;
}

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// A name as the search compares it: without its ";version" and without the
// '.' that a name with no extension ends in.
std::string searchForm(const char* text, size_t length)
{
    std::string s;
    for (size_t i = 0; i < length && text[i] != ';'; ++i)
        s.push_back(upper(text[i]));
    if (!s.empty() && s.back() == '.')
        s.pop_back();
    return s;
}

struct Found {
    uint32_t lsn;
    uint32_t size;
    std::string name;  // as recorded, without its version
};

// Says once per image where a damaged directory record lies, so that a search
// repeated for every file does not repeat the warning; a disc damaged all
// over is not listed record by record.
void reportDamagedRecord(const Image& image, uint64_t offset, const char* what)
{
    auto& reported = image.reportedDamage;
    if (reported.size() > kMaxDamageReports ||
        std::find(reported.begin(), reported.end(), offset) != reported.end())
        return;
    reported.push_back(offset);
    if (reported.size() > kMaxDamageReports) {
        std::string message = image.label + ": more damaged directory records are skipped without a word";
        eeWarn(message.c_str());
        return;
    }
    std::string message = image.label + ": damaged directory record at byte " + std::to_string(offset) + " (" +
                          what + "): skipped";
    eeWarn(message.c_str());
}

// Looks one name up in one directory. Every record is checked against the
// directory and the image before it is believed. A damaged record is
// skipped and the search goes on with the rest of the folder: a record whose
// own length cannot be trusted takes the rest of its sector with it, as
// records never cross a sector's end.
bool findInDirectory(const Image& image, uint32_t lsn, uint32_t size, const std::string& want,
                     bool wantDirectory, Found* out)
{
    uint64_t start = static_cast<uint64_t>(lsn) * kSector;
    if (start > image.size || size > image.size - start)
        return false;
    uint8_t sector[kSector];
    uint64_t sectors = (size + kSector - 1) / kSector;
    for (uint64_t s = 0; s < sectors; ++s) {
        uint64_t sectorStart = start + s * kSector;
        uint64_t inSector = std::min<uint64_t>(kSector, size - s * kSector);
        // The last sector may be partial in the image but not in the
        // directory's size; read only what the image holds.
        uint64_t available = std::min<uint64_t>(kSector, image.size - sectorStart);
        std::memset(sector, 0, sizeof sector);
        if (!image.Read(sectorStart, sector, available))
            return false;
        uint64_t p = 0;
        while (p < inSector) {
            unsigned length = sector[p];
            if (length == 0)
                break;  // the rest of this sector is padding
            if (length < 34 || p + length > inSector) {
                reportDamagedRecord(image, sectorStart + p, "its length runs out of the sector");
                break;
            }
            const uint8_t* rec = sector + p;
            uint64_t recordOffset = sectorStart + p;
            unsigned nameLength = rec[32];
            p += length;
            if (nameLength == 0 || 33u + nameLength > length) {
                reportDamagedRecord(image, recordOffset, "its name runs out of the record");
                continue;
            }
            if (nameLength == 1 && rec[33] <= 1)
                continue;  // "." and ".."
            bool isDirectory = (rec[25] & 2) != 0;
            if (isDirectory != wantDirectory)
                continue;
            std::string name = searchForm(reinterpret_cast<const char*>(rec + 33), nameLength);
            if (name != want)
                continue;
            uint32_t extent = le32(rec + 2);
            uint32_t bytes = le32(rec + 10);
            if (static_cast<uint64_t>(extent) * kSector > image.size ||
                bytes > image.size - static_cast<uint64_t>(extent) * kSector) {
                std::string what = "the extent of " + name + " lies outside the image";
                reportDamagedRecord(image, recordOffset, what.c_str());
                continue;
            }
            out->lsn = extent;
            out->size = bytes;
            out->name.assign(reinterpret_cast<const char*>(rec + 33), nameLength);
            size_t semicolon = out->name.find(';');
            if (semicolon != std::string::npos)
                out->name.resize(semicolon);
            return true;
        }
    }
    return false;
}

// Walks the path from the root, one folder at a time.
bool findFile(const Image& image, const char* name, Found* out)
{
    if (!name)
        return false;
    size_t length = strnlen(name, kMaxSearchName + 1);
    if (length == 0 || length > kMaxSearchName)
        return false;
    std::vector<std::string> parts;
    size_t begin = 0;
    for (size_t i = 0; i <= length; ++i) {
        if (i == length || name[i] == '\\' || name[i] == '/') {
            if (i > begin)
                parts.push_back(searchForm(name + begin, i - begin));
            begin = i + 1;
        }
    }
    if (parts.empty())
        return false;
    uint32_t lsn = image.rootLsn;
    uint32_t size = image.rootSize;
    for (size_t i = 0; i < parts.size(); ++i) {
        bool last = i + 1 == parts.size();
        if (parts[i].empty())
            return false;
        Found found;
        if (!findInDirectory(image, lsn, size, parts[i], !last, &found))
            return false;
        if (last) {
            *out = found;
            return true;
        }
        lsn = found.lsn;
        size = found.size;
    }
    return false;
}

// Ends the read in progress: the data lands only when every tag lies on the
// disc and no failure was injected.
void completeRead(Drive& d)
{
    d.busy = false;
    if (d.pendingFailure) {
        d.lastError = d.pendingFailure;
        return;
    }
    if (!d.inserted) {
        d.lastError = CDVD_ERR_NO_DISC;
        return;
    }
    for (const ReadTag& tag : d.tags) {
        uint64_t offset = static_cast<uint64_t>(tag.lbn) * kSector;
        uint64_t bytes = static_cast<uint64_t>(tag.sectors) * kSector;
        if (offset > d.image.size || bytes > d.image.size - offset) {
            d.lastError = CDVD_ERR_READ;
            return;
        }
    }
    for (const ReadTag& tag : d.tags) {
        if (!d.image.Read(static_cast<uint64_t>(tag.lbn) * kSector, tag.buffer,
                          static_cast<uint64_t>(tag.sectors) * kSector)) {
            d.lastError = CDVD_ERR_READ;
            return;
        }
    }
    d.lastError = CDVD_ERR_NONE;
}

int startRead(std::vector<ReadTag> tags)
{
    Drive& d = drive();
    std::lock_guard<std::mutex> guard(d.lock);
    if (d.busy)
        return 0;
    d.tags = std::move(tags);
    d.busy = true;
    d.pollsWhileBusy = 0;
    d.pendingFailure = 0;
    if (d.failReadsLeft > 0) {
        --d.failReadsLeft;
        d.pendingFailure = d.failCode;
    }
    d.lastError = CDVD_ERR_NONE;
    return 1;
}

unsigned char bcd(int value) { return static_cast<unsigned char>((value / 10) << 4 | (value % 10)); }

void fillClock(const std::tm& t, sceCdCLOCK* clock)
{
    clock->stat = 0;
    clock->second = bcd(t.tm_sec);
    clock->minute = bcd(t.tm_min);
    clock->hour = bcd(t.tm_hour);
    clock->pad = 0;
    clock->day = bcd(t.tm_mday);
    clock->month = bcd(t.tm_mon + 1);
    clock->year = bcd((t.tm_year + 1900) % 100);
}

} // namespace

int sceCdInit(int) { return 1; }

int sceCdGetDiskType()
{
    Drive& d = drive();
    std::lock_guard<std::mutex> guard(d.lock);
    return d.inserted ? CDVD_TYPE_PS2_DVD : CDVD_TYPE_NODISC;
}

int sceCdMmode(int media)
{
    Drive& d = drive();
    std::lock_guard<std::mutex> guard(d.lock);
    d.mediaMode = media;
    return 1;
}

int sceCdDiskReady(int)
{
    Drive& d = drive();
    std::lock_guard<std::mutex> guard(d.lock);
    return d.inserted && !d.busy ? CDVD_READY : CDVD_NOT_READY;
}

int sceCdSearchFile(sceCdlFILE* file, const char* name)
{
    eeHostHeap hostHeap;
    if (!file)
        return 0;
    Drive& d = drive();
    std::lock_guard<std::mutex> guard(d.lock);
    if (!d.inserted)
        return 0;
    Found found;
    if (!findFile(d.image, name, &found))
        return 0;
    file->lsn = found.lsn;
    file->size = found.size;
    std::memset(file->name, 0, sizeof file->name);
    std::memcpy(file->name, found.name.data(), std::min(found.name.size(), sizeof file->name - 1));
    return 1;
}

int sceCdRead(unsigned int lbn, unsigned int sectors, void* buffer, const sceCdRMode*)
{
    eeHostHeap hostHeap;
    if (!buffer || sectors == 0)
        return 0;
    return startRead({ReadTag{lbn, sectors, buffer}});
}

int sceCdReadChain(const sceCdRChain* tags, const sceCdRMode*)
{
    eeHostHeap hostHeap;
    if (!tags)
        return 0;
    std::vector<ReadTag> chain;
    for (int i = 0;; ++i) {
        if (i > CDVD_MAX_CHAIN_TAGS)
            return 0;
        if (tags[i].lbn == 0xFFFFFFFFu)
            break;
        if (!tags[i].buffer || tags[i].sectors == 0)
            return 0;
        chain.push_back(ReadTag{tags[i].lbn, tags[i].sectors, tags[i].buffer});
    }
    if (chain.empty())
        return 0;
    return startRead(std::move(chain));
}

int sceCdSync(int mode)
{
    Drive& d = drive();
    std::lock_guard<std::mutex> guard(d.lock);
    if (!d.busy)
        return 0;
    if (mode == 0) {
        completeRead(d);
        return 0;
    }
    // A poll straight after the command always finds the drive at work.
    if (d.pollsWhileBusy++ == 0)
        return 1;
    completeRead(d);
    return 0;
}

int sceCdGetError()
{
    Drive& d = drive();
    std::lock_guard<std::mutex> guard(d.lock);
    return d.lastError;
}

void cdvdClockFromSeconds(double secondsSinceStart, sceCdCLOCK* clock)
{
    if (!(secondsSinceStart >= 0))
        secondsSinceStart = 0;
    time_t t = kHeadlessClockStart + static_cast<time_t>(std::floor(secondsSinceStart));
    std::tm parts{};
    gmtime_r(&t, &parts);
    fillClock(parts, clock);
}

int sceCdReadClock(sceCdCLOCK* clock)
{
    if (!clock)
        return 0;
    if (eeGetConfig().headless) {
        cdvdClockFromSeconds(eeConsoleSeconds(), clock);
        return 1;
    }
    time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    fillClock(parts, clock);
    return 1;
}

bool cdvdInsertImage(const char* path, char* error, int errorSize)
{
    eeHostHeap hostHeap;
    if (!path || !*path) {
        setError(error, errorSize, "no disc image named");
        return false;
    }
    std::string label = std::string("disc image ") + path;
    // Opened without waiting, so that a FIFO named as the disc cannot hold
    // the program at the open; only a regular file is then kept. A device
    // is refused too: a terminal or a stream never ends a read.
    int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        setError(error, errorSize, label + ": " + std::strerror(errno));
        return false;
    }
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        setError(error, errorSize, label + ": not a regular file");
        return false;
    }
    off_t end = ::lseek(fd, 0, SEEK_END);
    if (end < 0) {
        ::close(fd);
        setError(error, errorSize, label + ": cannot find its size");
        return false;
    }
    Image image;
    image.fd = fd;
    image.size = static_cast<uint64_t>(end);
    return insert(image, label, error, errorSize);
}

bool cdvdInsertImageMemory(const void* data, long size, char* error, int errorSize)
{
    eeHostHeap hostHeap;
    if (!data || size < 0) {
        setError(error, errorSize, "disc image in memory: no data");
        return false;
    }
    Image image;
    const auto* bytes = static_cast<const uint8_t*>(data);
    image.memory.assign(bytes, bytes + size);
    image.size = static_cast<uint64_t>(size);
    return insert(image, "disc image in memory", error, errorSize);
}

void cdvdEjectImage()
{
    eeHostHeap hostHeap;
    Drive& d = drive();
    std::lock_guard<std::mutex> guard(d.lock);
    if (d.busy) {
        d.busy = false;
        d.lastError = CDVD_ERR_ABORT;
    }
    d.tags.clear();
    d.image.Close();
    d.inserted = false;
    d.failReadsLeft = 0;
    d.failCode = CDVD_ERR_READ;
}

bool cdvdHasImage()
{
    Drive& d = drive();
    std::lock_guard<std::mutex> guard(d.lock);
    return d.inserted;
}

void cdvdFailNextReads(int count, int code)
{
    Drive& d = drive();
    std::lock_guard<std::mutex> guard(d.lock);
    d.failReadsLeft = count > 0 ? count : 0;
    // An injected failure must look like one to the caller.
    d.failCode = code != CDVD_ERR_NONE ? code : CDVD_ERR_READ;
}

bool cdvdFindFile(const char* name, unsigned int* lsn, unsigned int* size)
{
    Drive& d = drive();
    std::lock_guard<std::mutex> guard(d.lock);
    if (!d.inserted)
        return false;
    Found found;
    if (!findFile(d.image, name, &found))
        return false;
    if (lsn)
        *lsn = found.lsn;
    if (size)
        *size = found.size;
    return true;
}

bool cdvdReadImageBytes(uint64_t offset, void* buffer, size_t bytes)
{
    Drive& d = drive();
    std::lock_guard<std::mutex> guard(d.lock);
    if (!d.inserted || (!buffer && bytes))
        return false;
    return d.image.Read(offset, buffer, bytes);
}
