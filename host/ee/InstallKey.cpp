/*
 * Keeps small random secrets as files in the user's directory, made on first use and read back on
 * later runs. When nothing is found at the path, createKey makes the file and then goes through
 * readKey like any other load, so the bytes handed out are those on disk. The installation key is
 * also cached in gKey, which gKeyMutex guards together with gKeyLoaded; other files are read again
 * on each call. A caller that gets false gets zeros with it.
 */
#include "host/ee/InstallKey.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "host/ee/HostRandom.h"
#include "host/ee/ee.h"

namespace {

std::mutex gKeyMutex;
// Set only from a load that succeeded, since a failed readKey may leave part of a key in gKey.
bool gKeyLoaded = false;
uint8_t gKey[EE_INSTALL_KEY_SIZE];

const char* const KEY_FILE_NAME = "install.key";

bool fillRandom(uint8_t* out, size_t n) { return eeRandomBytes(out, n); }

bool writeAll(int fd, const uint8_t* data, size_t n)
{
    size_t done = 0;
    while (done < n) {
        ssize_t put = write(fd, data + done, n - done);
        if (put < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<size_t>(put);
    }
    return true;
}

void refuseKey(const std::string& path, const std::string& why)
{
    // The key's file and its siblings of the same kind (the network
    // interface's hardware address) are named the same way.
    bool installKey = path.size() >= std::strlen(KEY_FILE_NAME) &&
                      path.compare(path.size() - std::strlen(KEY_FILE_NAME), std::string::npos, KEY_FILE_NAME) == 0;
    std::string message = installKey ? "the installation key " + path + " " + why + "; secrets are not saved"
                                     : "the file " + path + " " + why + "; a fresh value is used for this run";
    eeWarn(message.c_str());
}

// Reads an existing key file. Only a regular file of the key's size that
// others cannot read is trusted: a key anyone can read protects nothing.
// The open does not wait, so a FIFO in the key's place cannot hold the
// program.
bool readKey(const std::string& path, uint8_t* out, size_t size = EE_INSTALL_KEY_SIZE)
{
    // With O_NOFOLLOW a symbolic link as the last part of the path fails with ELOOP, which gets
    // its own message.
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        refuseKey(path, errno == ELOOP ? "is a symbolic link" : std::string("cannot be read: ") + std::strerror(errno));
        return false;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        refuseKey(path, "is not a regular file");
        return false;
    }
    // The mask 077 covers the group and other bits: mode 0600 passes, while 0640 leaves 040 and is
    // refused before a byte is read.
    bool ok = st.st_size == static_cast<off_t>(size) && (st.st_mode & 077) == 0;
    size_t done = 0;
    while (ok && done < size) {
        ssize_t got = read(fd, out + done, size - done);
        if (got < 0 && errno == EINTR)
            continue;
        // Zero means the file ended before size bytes came; without this the loop would never
        // finish.
        if (got <= 0)
            ok = false;
        else
            done += static_cast<size_t>(got);
    }
    close(fd);
    if (!ok)
        refuseKey(path, "is damaged or readable by others");
    return ok;
}

// Makes the key under a private temporary name and links it into place, so
// that two programs starting at once agree on one key: the loser of the race
// reads the winner's.
bool createKey(const std::string& dir, const std::string& path, uint8_t* out, const char* fileName = KEY_FILE_NAME,
               size_t size = EE_INSTALL_KEY_SIZE)
{
    uint8_t fresh[EE_INSTALL_KEY_SIZE];
    if (size > sizeof fresh || !fillRandom(fresh, size))
        return false;
    std::string temp = dir + "/." + fileName + "." + std::to_string(getpid());
    // A leftover from an earlier process with the same id would make O_EXCL fail.
    unlink(temp.c_str());
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // The contents are synced before the link below gives them their final name, so that name
    // never stands for a half-written key.
    bool ok = fchmod(fd, 0600) == 0 && writeAll(fd, fresh, size) && fsync(fd) == 0;
    close(fd);
    // Unlike rename, link fails when the name exists, so the winner's key is not replaced.
    if (ok && link(temp.c_str(), path.c_str()) != 0)
        ok = false;
    unlink(temp.c_str());
    std::memset(fresh, 0, sizeof fresh);
    if (!ok)
        return readKey(path, out, size);
    // Syncing the directory makes the new name itself last; a failure here is ignored.
    int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        fsync(dfd);
        close(dfd);
    }
    return readKey(path, out, size);
}

}  // namespace

bool eeGetPrivateRandomFile(const char* fileName, uint8_t* out, size_t size)
{
    eeHostHeap hostHeap;
    std::lock_guard<std::mutex> lock(gKeyMutex);
    const char* dir = eeUserDirectory();
    bool ok = false;
    if (dir && size > 0 && size <= EE_INSTALL_KEY_SIZE) {
        std::string path = std::string(dir) + "/" + fileName;
        struct stat st;
        // lstat sees a dangling link as present, so readKey refuses it.
        ok = lstat(path.c_str(), &st) == 0 ? readKey(path, out, size) : createKey(dir, path, out, fileName, size);
    }
    if (!ok)
        std::memset(out, 0, size);
    return ok;
}

bool eeGetInstallKey(uint8_t out[EE_INSTALL_KEY_SIZE])
{
    eeHostHeap hostHeap;
    std::lock_guard<std::mutex> lock(gKeyMutex);
    if (!gKeyLoaded) {
        const char* dir = eeUserDirectory();
        if (dir) {
            std::string path = std::string(dir) + "/" + KEY_FILE_NAME;
            struct stat st;
            if (lstat(path.c_str(), &st) == 0)
                gKeyLoaded = readKey(path, gKey);
            else
                gKeyLoaded = createKey(dir, path, gKey);
        }
    }
    if (!gKeyLoaded) {
        std::memset(out, 0, EE_INSTALL_KEY_SIZE);
        return false;
    }
    std::memcpy(out, gKey, EE_INSTALL_KEY_SIZE);
    return true;
}

// Loads a key that already exists but never creates one.
void eeCheckInstallKey()
{
    eeHostHeap hostHeap;
    std::lock_guard<std::mutex> lock(gKeyMutex);
    const char* dir = eeExistingUserDirectory();
    if (gKeyLoaded || !dir)
        return;
    std::string path = std::string(dir) + "/" + KEY_FILE_NAME;
    struct stat st;
    if (lstat(path.c_str(), &st) == 0)
        gKeyLoaded = readKey(path, gKey);
}

// Wipes only the copy in memory; the next eeGetInstallKey reads the file again.
void eeForgetInstallKey()
{
    std::lock_guard<std::mutex> lock(gKeyMutex);
    std::memset(gKey, 0, sizeof gKey);
    gKeyLoaded = false;
}
