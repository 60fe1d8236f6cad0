#include "Global/src/nis/AnimaticLoader.h"

#include <initializer_list>
#include <vector>

#include "Global/src/ai/Game.h"
#include "Global/src/ai/Team.h"
#include "Global/src/ai/aipuck.h"
#include "Global/src/ai/person.h"
#include "Global/src/animation/Animator.h"
#include "Global/src/animation/animlist.h"
#include "Global/src/camera/BaseCameraController.h"
#include "Global/src/camera/CameraManager.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/nis/NisScripter.h"
#include "bWare/inc/bFile.h"

bool AnimaticLoader::m_bInitialized = false;

namespace {

const char DATABASE_FILE[] = "nis\\nis.bin";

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
    m_bInitialized = true;
    m_nCurrentBuffer = 0;
    m_nReleasedBuffers = 0;
    m_nNumQueued = 0;
}

void AnimaticLoader::Shutdown()
{
    ReleaseKeptEvents();
    FreeDatabase();
    if (pEventManager != nullptr && m_pEventHandler != nullptr)
        pEventManager->RemoveEventHandler(m_pEventHandler);
    m_pEventHandler = nullptr;
    m_bInitialized = false;
    m_nNumQueued = 0;
}

void AnimaticLoader::LoadAnimatic(eAnimaticType kind, eAnimaticCleanupMode mode)
{
    // With both streams taken the second one is loaded over.
    if (m_nNumQueued == NUM_STREAMS)
        --m_nNumQueued;
    m_aQueue[m_nNumQueued++] = {kind, mode};
}

namespace {

// The size class the puck carries while a cast player holds it.
constexpr uint32_t PUCK_SIZE_CLASS_BITS = 0xE0;

// The start of a faceoff cinematic: the match lines up for the faceoff and
// both sides give their players to the cinematic.
void StartFaceoffCinematic(eAnimaticType kind)
{
    if (pTheGame != nullptr && pTheGame->GetGameType() == GT_NORMAL) {
        static_cast<tNormalGame*>(pTheGame)->PrepareForFaceoff();
        if (pHome != nullptr)
            pHome->PrepareForFaceoff();
        if (pAway != nullptr)
            pAway->PrepareForFaceoff();
    }
    if (pCameraManager != nullptr)
        pCameraManager->SelectController(eCT_MAX_RANDOM, 0, -1);
    if (pPuck != nullptr) {
        if (pPuck->pOwner != nullptr)
            pPuck->ClearOwner(RT_NONE);
        pPuck->bVisible = 0;
    }
    if (pHome != nullptr)
        pHome->NISStart(kind, false);
    if (pAway != nullptr)
        pAway->NISStart(kind, false);
    bAnimationMirroring = 1;
}

// Its end: the sides take their players back and the officials return to
// their places.
void CleanupFaceoffCinematic(eAnimaticType kind)
{
    if (pPuck != nullptr)
        pPuck->uDrawAttributes &= ~PUCK_SIZE_CLASS_BITS;
    if (pHome != nullptr)
        pHome->NISEnd(kind);
    if (pAway != nullptr)
        pAway->NISEnd(kind);
    if (pReferee != nullptr) {
        pReferee->NewAnimState(ANM_REFEREE_IDLE, false, true);
        pReferee->m_eCurrentAction = A_NONE;
        pReferee->m_bTurboAction = 0;
    }
    for (tPerson* coach : {pHomeCoach, pAwayCoach}) {
        if (coach == nullptr)
            continue;
        coach->NewAnimState(ANM_STAND, false, false);
        coach->m_eCurrentAction = A_NONE;
        coach->m_bTurboAction = 0;
        coach->bVisible = 0;
    }
    bAnimationMirroring = 1;
    if (pCameraManager != nullptr)
        pCameraManager->SelectController(eCT_EMERGENCY, 0, -1);
}

}  // namespace

void AnimaticLoader::PlayLoadedAnimatic()
{
    if (m_nNumQueued > 0) {
        const tQueued played = m_aQueue[0];
        m_aQueue[0] = m_aQueue[1];
        --m_nNumQueued;
        if (IsFaceoffAnimatic(played.kind))
            StartFaceoffCinematic(played.kind);
        if (pScripter != nullptr)
            pScripter->SignalNISFinished();
        // A faceoff cinematic hands the players back whatever its mode: the
        // faceoff cannot start with them still held.
        if (IsFaceoffAnimatic(played.kind))
            CleanupFaceoffCinematic(played.kind);
        // The goal or penalty it was chosen for is told.
        ReleaseKeptEvents();
        return;
    }
    // Nothing was loaded: nothing plays, and nothing is left to wait for.
    if (pScripter != nullptr)
        pScripter->SignalNISFinished();
}
