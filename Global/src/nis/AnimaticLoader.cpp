#include "Global/src/nis/AnimaticLoader.h"

#include <vector>

#include "Global/src/eventman/EventManager.h"
#include "Global/src/inventory/Inventory.h"
#include "Global/src/nis/AnimaticStream.h"
#include "Global/src/nis/NisScripter.h"
#include "bWare/inc/bMemory.h"
#include "bWare/inc/bFile.h"

bool AnimaticLoader::m_bInitialized = false;

namespace {

const char DATABASE_FILE[] = "nis\\nis.bin";
// The streams' static blocks and dynamic buffers, split from one block.
char* g_pSharedMemPool = nullptr;

// The whole database file; a missing, empty or damaged one is reported and
// leaves the database empty, so every cinematic ends as soon as it starts.
void ReadDatabaseFile()
{
    bFile* file = bOpen(DATABASE_FILE);
    if (file == nullptr) {
        bReportDataError(DATABASE_FILE, "missing; no cinematic will play");
        AnimaticLoader::FreeDatabase();
        return;
    }
    const int size = bFileSize(file);
    std::vector<unsigned char> bytes(size > 0 ? static_cast<size_t>(size) : 0);
    if (!bytes.empty())
        bRead(file, bytes.data(), static_cast<int>(bytes.size()));
    bClose(file);
    const char* reason = nullptr;
    AnimaticLoader::LoadDatabase(bytes.data(), bytes.size(), &reason);
    if (reason != nullptr)
        bReportDataError(DATABASE_FILE, reason);
}

}  // namespace

void AnimaticLoader::Initialize()
{
    ReadDatabaseFile();
    if (pEventManager != nullptr && m_pEventHandler == nullptr)
        m_pEventHandler = pEventManager->AddEventHandler(EventHandler, 9, ED_ANIMATIC_LOADER, 1);
    if (g_pSharedMemPool == nullptr) {
        g_pSharedMemPool = static_cast<char*>(bMalloc(ANIMATIC_POOL_SIZE, "animatic pool", __LINE__, 0x40));
        char* pool = g_pSharedMemPool;
        // Only the playing stream reads into the shared buffer 1.
        char* shared = pool + ANIMATIC_FIRST_READ_SIZE;
        stream[0] = new AnimaticStream(0, pool, pool + ANIMATIC_STATIC_SIZE, shared);
        char* second = shared + ANIMATIC_DYNAMIC_SIZE;
        stream[1] = new AnimaticStream(1, second, second + ANIMATIC_STATIC_SIZE, shared);
    }
    pLoadQueue = nullptr;
    currentStream = -1;
    m_bInitialized = true;
}

void AnimaticLoader::Shutdown()
{
    theInventory.FlushInventory("nis");
    ReleaseKeptEvents();
    FreeDatabase();
    if (pEventManager != nullptr && m_pEventHandler != nullptr)
        pEventManager->RemoveEventHandler(m_pEventHandler);
    m_pEventHandler = nullptr;
    for (AnimaticStream*& s : stream) {
        delete s;
        s = nullptr;
    }
    if (g_pSharedMemPool != nullptr)
        bFree(g_pSharedMemPool);
    g_pSharedMemPool = nullptr;
    pLoadQueue = nullptr;
    currentStream = -1;
    m_bInitialized = false;
}

namespace {

void PostLoadFinished()
{
    if (pEventManager == nullptr)
        return;
    if (tEvent* e = pEventManager->MakeEvent(ET_ANIMATIC_LOAD_FINISHED)) {
        e->Team = 0;
        e->SubType = 0;
        e->SubType2 = 0;
    }
}

}  // namespace

void AnimaticLoader::LoadAnimatic(eAnimaticType kind, eAnimaticCleanupMode mode)
{
    // Without streams (the hockey school sets none up) every animatic is
    // empty: loaded at once, ended as soon as it plays.
    if (stream[0] == nullptr || stream[1] == nullptr) {
        PostLoadFinished();
        return;
    }
    const Animatic* record = QueryDatabaseForAnimatic(kind);
    AnimaticStream* s = stream[0]->currentState == ASS_IDLE ? stream[0] : stream[1];
    if (currentStream == s->streamID)
        CleanupAnimatic();
    if (pLoadQueue == nullptr)
        pLoadQueue = s;
    else
        pLoadQueue->pNextLoad = s;
    s->pNextLoad = nullptr;
    s->Load(record, kind, mode);
}

void AnimaticLoader::PlayLoadedAnimatic()
{
    AnimaticStream* s = pLoadQueue;
    if (s == nullptr) {
        // Nothing was loaded: nothing plays, and nothing is left to wait for.
        if (pScripter != nullptr)
            pScripter->SignalNISFinished();
        return;
    }
    pLoadQueue = s->pNextLoad;
    s->pNextLoad = nullptr;
    s->PlayLoadedAnimatic();
    currentStream = s->streamID;
}

void AnimaticLoader::ForceAnimaticToFinish()
{
    AnimaticStream* s = CurrentStream();
    // One that has ended already is not ended again.
    if (s == nullptr || s->currentState == ASS_WAIT_NET_FINISHED || s->currentState == ASS_IDLE)
        return;
    s->currentState = ASS_FINISHED;
    s->StateMachine();
}

void AnimaticLoader::CleanupAnimatic()
{
    AnimaticStream* s = CurrentStream();
    if (s == nullptr)
        return;
    ReleaseKeptEvents();
    s->CleanupAnimatic();
    currentStream = -1;
}

bool AnimaticLoader::CurrentStreamWaitsForCamera()
{
    const AnimaticStream* s = CurrentStream();
    return s != nullptr && s->currentState == ASS_IDLE && s->cleanupMode == ACM_NEXT_CAMERA;
}

void AnimaticLoader::DoFinishCurrent()
{
    AnimaticStream* s = CurrentStream();
    if (s != nullptr && s->currentState == ASS_WAIT_NET_FINISHED)
        s->DoFinish();
}

int AnimaticLoader::NumQueued()
{
    int n = 0;
    for (const AnimaticStream* s = pLoadQueue; s != nullptr && n < NUM_STREAMS; s = s->pNextLoad)
        ++n;
    return n;
}

namespace {

// The buffers move only while the cast animates out of them. A release that
// comes while a block is being read still counts: it would otherwise be
// lost, and the animatic would never end.
AnimaticStream* PlayingStream()
{
    AnimaticStream* s = AnimaticLoader::CurrentStream();
    if (s == nullptr)
        return nullptr;
    switch (s->currentState) {
    case ASS_WAIT_FOR_DYNAMIC_LOAD:
    case ASS_PROCESS_DYNAMIC:
    case ASS_WAIT_FOR_FREE_BUFFER:
        return s;
    default:
        return nullptr;
    }
}

}  // namespace

void AnimaticLoader::SwapBuffer()
{
    AnimaticStream* s = PlayingStream();
    if (s == nullptr)
        return;
    --s->streamBuffer[s->currentBuffer].referenceCount;
    ++s->streamBuffer[s->currentBuffer ^ 1].referenceCount;
}

void AnimaticLoader::ReleaseBuffer()
{
    AnimaticStream* s = PlayingStream();
    if (s != nullptr)
        --s->streamBuffer[s->currentBuffer].referenceCount;
}

void AnimaticLoader::PersonAnimated(const tPerson* person, int animId, bool steppedBlock, bool waitsForBlock, bool ended)
{
    if (AnimaticStream* s = CurrentStream())
        s->PersonAnimated(person, animId, steppedBlock, waitsForBlock, ended);
}
