// The remote sound library: the main processor's calls into the sound
// processor's own library, as the movie player uses them.
#pragma once

enum {
    SD_REMOTE_SET_PARAM = 0x8010,          // (parameter, value)
    SD_REMOTE_VOICE_TRANS = 0x80D0,        // (channel, mode, I/O processor address, sound address, bytes)
    SD_REMOTE_BLOCK_TRANS = 0x80E0,        // (channel, mode, I/O processor address, bytes, start address)
    SD_REMOTE_BLOCK_TRANS_STATUS = 0x8100, // (channel, flag) -> position
};

// Block-transfer modes: bit 4 loops, the low bits say what to do.
enum { SD_TRANS_MODE_WRITE = 0, SD_TRANS_MODE_STOP = 2, SD_BLOCK_LOOP = 0x10 };

// Parameters of SD_REMOTE_SET_PARAM (or'ed with the core number).
enum {
    SD_PARAM_MVOLL = 0x0980,
    SD_PARAM_MVOLR = 0x0A80,
    SD_PARAM_AVOLL = 0x0F80,  // the input's volume
    SD_PARAM_AVOLR = 0x1080,
};

int sceSdRemoteInit();
// `arg` is 1 (the call waits). Answers: the block transfer's position for
// the status call and the stop, 0 otherwise; -1 for an unknown function or
// a transfer outside I/O processor or sound memory.
int sceSdRemote(int arg, int function, ...);
