#include "bWare/inc/bDebug.h"

#include <cstdint>

#include "host/ee/ee.h"

namespace {

bAssertCallbackFn gAssertCallback = nullptr;

// Below this lies nothing a program hands out (the console kept its kernel
// there); the top is the end of the user half of a 64-bit address space.
constexpr std::uintptr_t kLowestValidAddress = 0x80000u;
constexpr std::uintptr_t kAddressSpaceTop = 0x0000800000000000ull;

}  // namespace

void bInitTicker() {
    // The cycle counter runs from power-on; there is nothing to start.
}

void bWareInit() {
    bInitTicker();
}

void bBreak() {
    eeFatal("breakpoint trap");
}

void bSetAssertCallback(bAssertCallbackFn callback) {
    gAssertCallback = callback;
}

bAssertCallbackFn bGetAssertCallback() {
    return gAssertCallback;
}

bool bIsValidPointer(const void* p) {
    std::uintptr_t address = reinterpret_cast<std::uintptr_t>(p);
    return address >= kLowestValidAddress && address < kAddressSpaceTop;
}

int bGetMonitorVersion() {
    return eeGetConfig().hostLink ? 3 : 0;
}

unsigned int bGetTicker() {
    return eeGetCycleCount();
}

float bGetTickerDifference(unsigned int earlier, unsigned int later) {
    unsigned int cycles = later - earlier;
    return static_cast<float>(cycles) / 300000000.0f * 1000.0f;
}
