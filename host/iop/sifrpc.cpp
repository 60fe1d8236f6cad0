// Remote calls to the in-process modules' servers and transfers into the I/O
// processor's memory. A call is answered on the calling thread before it
// returns, unless a test holds the answers back.
#include "host/iop/sifrpc.h"

#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>

#include "host/ee/HostZeroMemory.h"
#include "host/ee/ee.h"
#include "host/ee/eeKernel.h"

struct sceSifServeData {
    unsigned int id = 0;
    iopRpcServer server = nullptr;
};

namespace {

struct HeldCall {
    sceSifClientData* client;
    int function;
    const void* send;
    int sendBytes;
    void* receive;
    int receiveBytes;
};

struct Rpc {
    std::recursive_mutex lock;
    // Stable addresses: a bound client keeps pointing at its server record.
    std::map<unsigned int, std::unique_ptr<sceSifServeData>> servers;
    std::deque<HeldCall> held;
    bool holding = false;
    // The I/O processor's memory starts at address 0, so its host block is
    // aligned like it: code that checks a buffer's alignment (the disc reads
    // take a faster path for 64-byte aligned buffers) must see the same
    // answer in every build, whatever the host allocator hands out (its
    // pages are).
    HostZeroMemory memory{IOP_MEMORY_BYTES, "no memory for the I/O processor"};
    unsigned int nextDmaId = 1;
};

Rpc& rpc()
{
    static Rpc r;
    return r;
}

bool inMemory(uint32_t address, uint32_t bytes)
{
    return address <= IOP_MEMORY_BYTES && bytes <= IOP_MEMORY_BYTES - address;
}

// Runs the server and then the completion routine; the client is free again
// before the routine runs, so that the routine may send the next call.
void answer(const HeldCall& call)
{
    sceSifClientData* client = call.client;
    iopRpcServer server = client->serve ? client->serve->server : nullptr;
    if (server)
        server(call.function, call.send, call.sendBytes, call.receive, call.receiveBytes);
    client->busy = 0;
    if (client->endFunction)
        client->endFunction(client->endArgument);
}

} // namespace

int sceSifBindRpc(sceSifClientData* client, unsigned int serverId, int)
{
    if (!client)
        return -1;
    Rpc& r = rpc();
    std::lock_guard<std::recursive_mutex> guard(r.lock);
    client->server = serverId;
    client->busy = 0;
    auto found = r.servers.find(serverId);
    if (found == r.servers.end() || !found->second->server) {
        client->serve = nullptr;
        return -1;
    }
    client->serve = found->second.get();
    return 0;
}

int sceSifCallRpc(sceSifClientData* client, int function, unsigned int mode, const void* send, int sendBytes,
                  void* receive, int receiveBytes, sceSifEndFunc end, void* endArgument)
{
    if (!client || !client->serve || sendBytes < 0 || receiveBytes < 0 || (sendBytes && !send) ||
        (receiveBytes && !receive))
        return -1;
    Rpc& r = rpc();
    std::lock_guard<std::recursive_mutex> guard(r.lock);
    if (client->busy)
        return -2;
    client->busy = 1;
    client->endFunction = end;
    client->endArgument = endArgument;
    HeldCall call{client, function, send, sendBytes, receive, receiveBytes};
    if (r.holding && (mode & SIF_RPCM_NOWAIT)) {
        r.held.push_back(call);
        return 0;
    }
    answer(call);
    return 0;
}

int sceSifCheckStatRpc(sceSifClientData* client)
{
    if (!client)
        return 0;
    Rpc& r = rpc();
    std::lock_guard<std::recursive_mutex> guard(r.lock);
    return client->busy;
}

unsigned int sceSifSetDma(const sceSifDmaData* transfers, int count)
{
    if (!transfers || count <= 0)
        return 0;
    Rpc& r = rpc();
    std::lock_guard<std::recursive_mutex> guard(r.lock);
    for (int i = 0; i < count; ++i)
        if (!inMemory(transfers[i].addr, transfers[i].size) || (transfers[i].size && !transfers[i].data))
            return 0;
    for (int i = 0; i < count; ++i)
        if (transfers[i].size)
            std::memmove(r.memory.data() + transfers[i].addr, transfers[i].data, transfers[i].size);
    unsigned int id = r.nextDmaId++;
    if (r.nextDmaId == 0)
        r.nextDmaId = 1;
    return id;
}

int sceSifDmaStat(unsigned int) { return -1; }

int FlushCache(int) { return 0; }

uint8_t* iopMemoryAt(uint32_t address, uint32_t bytes)
{
    if (!inMemory(address, bytes))
        return nullptr;
    return rpc().memory.data() + address;
}

void iopRegisterRpcServer(unsigned int serverId, iopRpcServer server)
{
    Rpc& r = rpc();
    std::lock_guard<std::recursive_mutex> guard(r.lock);
    std::unique_ptr<sceSifServeData>& record = r.servers[serverId];
    if (!record)
        record.reset(new sceSifServeData);
    record->id = serverId;
    record->server = server;
}

void iopHoldRpcAnswers(bool hold)
{
    Rpc& r = rpc();
    std::lock_guard<std::recursive_mutex> guard(r.lock);
    r.holding = hold;
    if (hold)
        return;
    while (!r.held.empty()) {
        HeldCall call = r.held.front();
        r.held.pop_front();
        answer(call);
    }
}

void iopResetRpc()
{
    Rpc& r = rpc();
    std::lock_guard<std::recursive_mutex> guard(r.lock);
    // Records stay allocated (a stale client may still point at one) but
    // serve nothing.
    for (auto& entry : r.servers)
        entry.second->server = nullptr;
    for (HeldCall& call : r.held)
        call.client->busy = 0;
    r.held.clear();
    r.holding = false;
    r.memory.clear();
}
