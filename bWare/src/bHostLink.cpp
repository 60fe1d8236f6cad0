/*
 * Carries messages to a development host through monitor calls and builds file access on them. A
 * message is a header followed by data; a synchronous header also carries the addresses of a reply
 * buffer and a status word, which bVoskCallSync polls. Opening is synchronous, while reads, closes
 * and writes are sent without waiting for an answer. The read and close functions are service
 * functions for the file queue, so they return -1 when finished and 0 to be called again.
 */
#include "bWare/inc/bHostLink.h"

#include <cstdint>

#include "Global/src/main/main.h"
#include "bWare/inc/bDiscDirectory.h"
#include "bWare/inc/bEntryPoint.h"
#include "bWare/inc/bFile.h"
#include "bWare/inc/bPlatformFile.h"
#include "bWare/inc/bStrings.h"
#include "host/ee/ee.h"

namespace {

const char* const TAMBRIL_CHANNEL = "TAMBRIL";
constexpr int MONITOR_SERVICE = 0;
constexpr int MONITOR_SEND = 2;

// Writes the low byte first whatever the machine's own order, so 0x1234 becomes 34 12. The
// returned pointer is the next free byte, which lets calls be chained.
unsigned char* Put16(unsigned char* p, uint32_t v)
{
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    return p + 2;
}

unsigned char* Put32(unsigned char* p, uint32_t v)
{
    Put16(p, v);
    Put16(p + 2, v >> 16);
    return p + 4;
}

unsigned char* Put64(unsigned char* p, uint64_t v)
{
    Put32(p, static_cast<uint32_t>(v));
    Put32(p + 4, static_cast<uint32_t>(v >> 32));
    return p + 8;
}

// Addresses travel as 64 bits, so the message layout does not depend on the pointer size.
uint64_t AddressOf(const volatile void* p) { return reinterpret_cast<uintptr_t>(p); }

// Header and data go to the monitor together: it takes the two addresses and
// the two lengths.
void Send(const unsigned char* header, int headerLength, const void* data, int length)
{
    const void* parts[2] = {header, data};
    long lengths[2] = {headerLength, length};
    DoMonitorSyscall(MONITOR_SERVICE, 0, 0);
    DoMonitorSyscall(MONITOR_SEND, static_cast<long>(reinterpret_cast<intptr_t>(parts)),
                     static_cast<long>(reinterpret_cast<intptr_t>(lengths)));
}

} // namespace

int bVoskBuildHeader(unsigned char* out, int sync, int type, const char* channel, int dataLength, void* reply,
                     volatile int* status)
{
    int headerLength = sync ? VOSK_SYNC_HEADER : VOSK_ASYNC_HEADER;
    out[0] = sync ? 1 : 0;
    out[1] = static_cast<unsigned char>(type);
    // The length field counts the header as well as the data and has 16 bits, so the sum must stay
    // below 65536.
    unsigned char* p = Put16(out + 2, static_cast<uint32_t>(dataLength + headerLength));
    p = Put32(p, bStringHash(channel));
    if (sync) {
        p = Put64(p, AddressOf(reply));
        Put64(p, AddressOf(status));
    }
    return headerLength;
}

void bVoskCallASync(const char* channel, int type, const void* data, int length)
{
    // A message that cannot be sent is dropped, and the caller is not told.
    if (bPSX2PlatformType != 1 || length < 0 || length > VOSK_MAX_DATA)
        return;
    unsigned char header[VOSK_ASYNC_HEADER];
    int headerLength = bVoskBuildHeader(header, 0, type, channel, length, nullptr, nullptr);
    Send(header, headerLength, data, length);
}

int bVoskCallSync(const char* channel, int type, const void* data, int length, void* reply)
{
    if (bPSX2PlatformType != 1)
        return VOSK_NOT_A_DEVKIT;
    if (length < 0 || length > VOSK_MAX_DATA)
        return VOSK_TOO_LONG;
    // The host gets the address of this local, so the function must not return before the status
    // has changed. It is volatile so that the loop below reads it afresh each time.
    volatile int status = VOSK_STATUS_WAITING;
    unsigned char header[VOSK_SYNC_HEADER];
    int headerLength = bVoskBuildHeader(header, 1, type, channel, length, reply, &status);
    Send(header, headerLength, data, length);
    while (status == VOSK_STATUS_WAITING)
        bMonitorService();
    if (status > VOSK_MAX_DATA)
        return VOSK_TOO_LONG;
    return status;
}

// Sends the handle's own address and that of its Position, so the handle must stay where it is
// while the file is open. Read and close requests name the file by the same handle address.
int TambrilBuildOpen(unsigned char* out, bFile* file)
{
    unsigned char* p = Put64(out, AddressOf(file));
    Put64(p, AddressOf(&file->Position));
    return 16;
}

int TambrilBuildClose(unsigned char* out, bFile* file)
{
    Put64(out, AddressOf(file));
    return 8;
}

// The fields take 8, 4, 8 and 4 bytes, without padding, which makes the 24 returned.
int TambrilBuildRead(unsigned char* out, bFile* file, void* buffer, int count)
{
    unsigned char* p = Put64(out, AddressOf(file));
    p = Put32(p, static_cast<uint32_t>(file->Position));
    p = Put64(p, AddressOf(buffer));
    Put32(p, static_cast<uint32_t>(count));
    return 24;
}

bFile* OpenTambrilFile(const char* name)
{
    // The name goes ahead in its own message, closing zero included, because the open request
    // holds only addresses.
    bVoskCallASync(TAMBRIL_CHANNEL, TAMBRIL_NAME, name, bStrLen(name) + 1);
    bFilePlatform* f = bFileNewHandle(BFILE_TAMBRIL, AsyncTambrilRead, AsyncTambrilClose);
    f->Position = 0;
    unsigned char request[16];
    int length = TambrilBuildOpen(request, f);
    // The host writes the file's size into the handle.
    bVoskCallSync(TAMBRIL_CHANNEL, TAMBRIL_OPEN, request, length, &f->Size);
    // A size of -1 means that the open failed, while -2 hands the name to the platform's own open.
    // The handle is freed in both cases.
    if (f->Size == -1) {
        bFileFreeHandle(f);
        return nullptr;
    }
    if (f->Size == -2) {
        bFileFreeHandle(f);
        return OpenPlatformFile(name);
    }
    // A development build refuses the files that the disc would not have.
    if (NumDirectoryEntries) {
        int fad;
        int size;
        // Only success or failure matters here; the disc position and size are not used.
        if (!OpenCDFile(&fad, &size, name)) {
            bFileFreeHandle(f);
            return nullptr;
        }
    }
    return f;
}

int AsyncTambrilRead(bFile* file, AsyncEntry* entry)
{
    if (entry->Phase == 0) {
        entry->Phase = 1;
        // Fixed before the request goes out, because Position moves afterwards. Reading 50 bytes
        // from 100 finishes at 150. A read of no bytes sends nothing and finishes on the next
        // call, its target already reached.
        entry->ReadFinishPosition = file->Position + entry->ReadNumBytes;
        if (entry->ReadNumBytes == 0)
            return 0;
        unsigned char request[24];
        int length = TambrilBuildRead(request, file, entry->ReadBuf, entry->ReadNumBytes);
        bVoskCallASync(TAMBRIL_CHANNEL, TAMBRIL_READ, request, length);
        return 0;
    }
    // The host advances Position as the bytes arrive.
    bMonitorService();
    return file->Position >= entry->ReadFinishPosition ? -1 : 0;
}

int AsyncTambrilClose(bFile* file, AsyncEntry* entry)
{
    unsigned char request[8];
    // The request needs the handle's address, so it is built before the handle is freed.
    int length = TambrilBuildClose(request, file);
    bVoskCallASync(TAMBRIL_CHANNEL, TAMBRIL_CLOSE, request, length);
    bFileFreeHandle(file);
    entry->File = nullptr;
    return -1;
}

void WriteTambrilFile(const char* name, void* data, int size, int append)
{
    bVoskCallASync(TAMBRIL_CHANNEL, TAMBRIL_NAME, name, bStrLen(name) + 1);
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    int sent = 0;
    bool first = true;
    // A file of no bytes still sends one empty chunk, which creates it.
    do {
        int chunk = size - sent;
        if (chunk > VOSK_MAX_DATA)
            chunk = VOSK_MAX_DATA;
        // Only the first chunk of a replacing write uses TAMBRIL_WRITE_FIRST; its later chunks,
        // and all chunks of an append, use TAMBRIL_WRITE_MORE.
        int command = first && !append ? TAMBRIL_WRITE_FIRST : TAMBRIL_WRITE_MORE;
        bVoskCallASync(TAMBRIL_CHANNEL, command, bytes + sent, chunk);
        sent += chunk;
        first = false;
    } while (sent < size);
}
