/*
 * Turns the variadic remote sound calls into direct calls on the in-process sound module.
 * sceSdRemote picks the arguments off the list by function number and hands them to one helper per
 * kind of call. No state is kept here: the block input and sound memory belong to the module, and
 * each call finishes before it returns.
 */
#include "host/iop/sound/libsdr.h"

#include <cstdarg>
#include <cstdint>
#include <cstring>

#include "host/iop/sifrpc.h"
#include "host/iop/sound/SoundModule.h"

namespace {

int setParam(unsigned int parameter, int value)
{
    // Bit 0 is the core number, so 0x0F80 and 0x0F81 reach the same case.
    switch (parameter & ~1u) {
    case SD_PARAM_AVOLL:
    case SD_PARAM_AVOLR: {
        // Both sides get what the game sets for either: it always sets both alike.
        sndSetBlockInputVolume(value, value);
        return 0;
    }
    case SD_PARAM_MVOLL:
    case SD_PARAM_MVOLR:
        // The mixer's output is at full volume; the movie player only ever
        // sets the master volume back to its default.
        return 0;
    default:
        return 0;
    }
}

int blockTransfer(int mode, unsigned int address, unsigned int bytes, unsigned int start)
{
    if ((mode & 0xF) == SD_TRANS_MODE_STOP)
        return static_cast<int>(sndStopBlockInput());
    // The start comes as an address, the module wants an offset: address 0x1000, 0x800 bytes and
    // start 0x1200 give 0x200. A start outside the block, such as 0x1800, plays from 0.
    const unsigned int position = start >= address && start - address < bytes ? start - address : 0;
    return sndStartBlockInput(address, bytes, position, (mode & SD_BLOCK_LOOP) != 0) ? 0 : -1;
}

int voiceTransfer(unsigned int iopAddress, unsigned int soundAddress, unsigned int bytes)
{
    const uint8_t* from = iopMemoryAt(iopAddress, bytes);
    // Comparing with the room left keeps a huge byte count from wrapping past the check; the
    // address test before it keeps that subtraction from wrapping.
    if (!from || soundAddress > SND_MEMORY_BYTES || bytes > SND_MEMORY_BYTES - soundAddress)
        return -1;
    std::memcpy(sndMemory() + soundAddress, from, bytes);
    return static_cast<int>(bytes);
}

} // namespace

int sceSdRemoteInit() { return 0; }

int sceSdRemote(int, int function, ...)
{
    va_list args;
    va_start(args, function);
    int answer = -1;
    switch (function) {
    case SD_REMOTE_SET_PARAM: {
        const unsigned int parameter = va_arg(args, unsigned int);
        const int value = va_arg(args, int);
        answer = setParam(parameter, value);
        break;
    }
    case SD_REMOTE_BLOCK_TRANS: {
        // Unused arguments must still be read, in order, to reach those behind them.
        va_arg(args, int);  // channel
        const int mode = va_arg(args, int);
        const unsigned int address = va_arg(args, unsigned int);
        const unsigned int bytes = va_arg(args, unsigned int);
        const unsigned int start = va_arg(args, unsigned int);
        answer = blockTransfer(mode, address, bytes, start);
        break;
    }
    case SD_REMOTE_BLOCK_TRANS_STATUS:
        answer = static_cast<int>(sndBlockInputPosition());
        break;
    case SD_REMOTE_VOICE_TRANS: {
        va_arg(args, int);  // channel
        va_arg(args, int);  // mode
        const unsigned int iopAddress = va_arg(args, unsigned int);
        const unsigned int soundAddress = va_arg(args, unsigned int);
        const unsigned int bytes = va_arg(args, unsigned int);
        answer = voiceTransfer(iopAddress, soundAddress, bytes);
        break;
    }
    default:
        break;
    }
    va_end(args);
    return answer;
}
