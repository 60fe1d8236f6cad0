#include "host/ee/HostZeroMemory.h"

#include <cstring>
#include <sys/mman.h>

#include "host/ee/ee.h"

HostZeroMemory::HostZeroMemory(size_t bytes, const char* what) : bytes_(bytes)
{
    void* pages = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED)
        eeFatalMemory(what);
    data_ = static_cast<uint8_t*>(pages);
}

HostZeroMemory::~HostZeroMemory() { munmap(data_, bytes_); }

void HostZeroMemory::clear()
{
    // A private anonymous mapping's pages, once given back, read as zeros
    // when next touched.
    if (madvise(data_, bytes_, MADV_DONTNEED) != 0)
        std::memset(data_, 0, bytes_);
}
