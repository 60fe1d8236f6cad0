// Memory of a console unit (the I/O processor's, the sound processor's) that
// reads as zeros at start and after every reset. It is taken from the system
// as pages not yet touched and cleared by handing its pages back, so the
// part the game never writes costs no resident memory, where filling it with
// zeros would make all of it resident.
#pragma once

#include <cstddef>
#include <cstdint>

class HostZeroMemory {
public:
    // Page-aligned. Stops the program with `what` when the system has no
    // memory to give.
    HostZeroMemory(size_t bytes, const char* what);
    ~HostZeroMemory();
    HostZeroMemory(const HostZeroMemory&) = delete;
    HostZeroMemory& operator=(const HostZeroMemory&) = delete;

    uint8_t* data() const { return data_; }
    size_t size() const { return bytes_; }
    // Every byte reads as zero again.
    void clear();

private:
    uint8_t* data_ = nullptr;
    size_t bytes_ = 0;
};
