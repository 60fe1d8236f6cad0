// Remote calls from the main processor to servers on the I/O processor, and
// data transfers into the I/O processor's memory, as the game sees them.
//
// The servers are the in-process modules: a module registers its server when
// its module file is loaded (sceSifLoadModule), and a call is answered at
// once, on the calling thread, before sceSifCallRpc returns. A call that does
// not wait has therefore finished, completion routine included, when it
// returns; tests can hold the answer back to see the game's side of a call
// that is still running.
//
// The I/O processor has 2 MB of memory of its own. Addresses in it are 32-bit
// numbers, checked on every use: a transfer or access that does not lie
// wholly inside the 2 MB is refused.
#pragma once

#include <cstdint>

struct sceSifServeData;

// The completion routine of a call; runs once the server has answered.
using sceSifEndFunc = void (*)(void* argument);

// The client's side of one server binding. `serve` is null until the bind
// has found the server.
struct sceSifClientData {
    sceSifServeData* serve = nullptr;
    unsigned int server = 0;  // the server id bound to
    int busy = 0;             // non-zero while a call is outstanding
    sceSifEndFunc endFunction = nullptr;
    void* endArgument = nullptr;
};

// Binds the client to the server with that id. 0 on success (`serve` set);
// a negative value when no loaded module serves that id (the program would
// wait for it forever: nothing will register it later).
int sceSifBindRpc(sceSifClientData* client, unsigned int serverId, int mode);
// Sends `sendBytes` bytes to the server's function and receives up to
// `receiveBytes` bytes of its answer. Mode 0 waits; mode 1 (SIF_RPCM_NOWAIT)
// returns at once. The completion routine `end` (may be null) runs with
// `endArgument` when the answer has arrived. 0 on success; negative when the
// client is not bound or a call of this client is still outstanding.
enum { SIF_RPCM_NOWAIT = 0x01 };
int sceSifCallRpc(sceSifClientData* client, int function, unsigned int mode, const void* send, int sendBytes,
                  void* receive, int receiveBytes, sceSifEndFunc end, void* endArgument);
// Non-zero while a call of this client is outstanding.
int sceSifCheckStatRpc(sceSifClientData* client);

// Transfers from main memory into I/O processor memory.
struct sceSifDmaData {
    const void* data;   // source in main memory
    unsigned int addr;  // destination: I/O processor address
    unsigned int size;  // bytes
    unsigned int mode;  // attribute, 0
};
// Queues `count` transfers; returns their id (non-zero), or 0 when one of
// them does not fit into I/O processor memory (then nothing is copied).
unsigned int sceSifSetDma(const sceSifDmaData* transfers, int count);
// >= 0 while the transfer is running, negative once it is done. Transfers
// here are done when sceSifSetDma returns.
int sceSifDmaStat(unsigned int id);

// ---- Host side ----

constexpr uint32_t IOP_MEMORY_BYTES = 2u * 1024u * 1024u;

// The bytes at an I/O processor address, or null unless [address, address +
// bytes) lies inside I/O processor memory. The file system reads into it when
// the sound driver hands it an I/O processor address.
uint8_t* iopMemoryAt(uint32_t address, uint32_t bytes);

// A module's server: handles one call. `send` holds `sendBytes` bytes;
// the answer goes into `receive`, which holds `receiveBytes` bytes (either may
// be null with a size of 0).
using iopRpcServer = void (*)(int function, const void* send, int sendBytes, void* receive, int receiveBytes);
// Registers (or replaces) the server of an id; a null server removes it.
void iopRegisterRpcServer(unsigned int serverId, iopRpcServer server);

// Tests: while held, a call that does not wait stays outstanding (its server
// has not run, sceSifCheckStatRpc answers non-zero) until the hold is
// released, which answers the held calls in the order they were made.
void iopHoldRpcAnswers(bool hold);
// Forgets every server and held call and clears I/O processor memory
// (iopReset does this too).
void iopResetRpc();
