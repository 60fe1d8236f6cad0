/*
 * Runs one movie from request to teardown. The constructor may switch the task state, Init turns
 * the name into a path and creates the player, Update advances it and reports whether it goes on,
 * and Render draws it. The destructor frees the player and then gives the saved task state back.
 * Until Init has made a player, Update returns false and Render does nothing.
 */
#include "Global/src/fe/objects/FEMovie.h"

#include <cstring>

#include "Global/src/ai/Game.h"
#include "Global/src/taskman/TaskMan.h"
#include "Global/src/tutorial/Tutorial.h"
#include "Global/tools/DunmarMoviePlayer/ps2/dmMoviePlayerPS2.h"
#include "bWare/inc/bMemory.h"
#include "bWare/inc/bPrintf.h"
#include "bWare/inc/bStrings.h"
#include "host/iop/iopHeap.h"
#include "psx2/src/render/DMAC.h"
#include "psx2/src/render/VUdb.h"

const char* const kMovieBasePath = "moviepal";
int (*tapout)() = nullptr;
void (*subtitle)(unsigned int) = nullptr;
bool s_IopHeapInitialized = false;

void* _MovieBigMalloc(int size, const char* file, int line) { return bMalloc(size, file, line, 48); }
void* _MovieSmallMalloc(int size, const char* file, int line) { return bMalloc(size, file, line, 48); }
void MovieFree(void* p) { bFree(p); }

namespace {

// A missing task manager also counts as the front end, which keeps the callers from using a null
// pTaskManager.
bool pendingIsFrontEnd() { return !pTaskManager || pTaskManager->nPendingState == nTS_FRONTEND; }

} // namespace

cFEMovie::cFEMovie()
{
    if (pendingIsFrontEnd())
        return;
    WaitForDataTransfer();
    underSJC = 0;
    // Read before NewState is asked for the movie state, because the destructor hands this value
    // back.
    nPrevTaskState = static_cast<unsigned int>(pTaskManager->nPendingState);
    pTaskManager->NewState(nTS_MOVIEPLAYER, 0xFFFF, 0);
}

cFEMovie::~cFEMovie()
{
    // Done ahead of the early return, so the player is freed in the front end too.
    delete m_pDmMoviePlayer;
    m_pDmMoviePlayer = nullptr;
    bFree(pPaletteMem);
    pPaletteMem = nullptr;
    if (pendingIsFrontEnd())
        return;
    WaitForDataTransfer();
    underSJC = 1;
    pTaskManager->NewState(static_cast<int>(nPrevTaskState), 0xFFFF, 0);
}

void cFEMovie::MoviePath(const char* name, char* path, int pathSize, bool* sound, bool* loop)
{
    bSNPrintf(path, pathSize, "%s\\%s", kMovieBasePath, name);
    const int length = static_cast<int>(std::strlen(path));
    // "intro.avi" gives "moviepal\intro.avi", 18 characters with the dot at 14, and becomes
    // "moviepal\intro.pss". A name without a three-letter extension stays as it is.
    if (length >= 4 && path[length - 4] == '.')
        std::memcpy(path + length - 3, "pss", 3);
    const bool background = bStrICmp(name, "bg.avi") == 0 || bStrICmp(name, "firelogo.avi") == 0;
    *sound = !background;
    *loop = background;
    if (bStrICmp(name, "hschool1.avi") == 0) {
        int lesson = 0;
        if (pTheGame && pTheGame->GetGameType() == GT_TUTORIAL)
            lesson = static_cast<tTutorial*>(pTheGame)->eTutorialType;
        // Lesson 1 takes entry 0; with no tutorial running, lesson is 0 and the last entry is
        // used.
        const int index = lesson >= 1 && lesson <= eTUTORIAL_NUM_TUTORIALS ? lesson - 1 : eTUTORIAL_NUM_TUTORIALS - 1;
        bSNPrintf(path, pathSize, "%s\\hschool\\%s.pss", kMovieBasePath, tTutorial::sTutorialMovieNames[index]);
    }
}

bool cFEMovie::Init(const char* name)
{
    char path[256];
    bool sound = false, loop = false;
    MoviePath(name ? name : "", path, sizeof path, &sound, &loop);
    // The flag is global, so the heap is set up once for all movies, before the first player is
    // made.
    if (!s_IopHeapInitialized) {
        sceSifInitIopHeap();
        s_IopHeapInitialized = true;
    }
    m_pDmMoviePlayer = new (dmMOVIEMEM_FLAG_DEFAULT_ALIGNMENT, "cFEMovie")
        dmMoviePlayerPS2(path, sound, loop, nullptr, nullptr);
    fLastTime = 0.0f;
    bRunning = true;
    return true;
}

bool cFEMovie::Update(float dt)
{
    fLastTime = dt;
    if (!m_pDmMoviePlayer)
        return false;
    // Play comes first, so the answer reflects this frame's advance; dt is only stored.
    m_pDmMoviePlayer->Play(tapout, subtitle);
    return !m_pDmMoviePlayer->IsDone();
}

void cFEMovie::Render(bVector3* corners)
{
    if (!m_pDmMoviePlayer)
        return;
    bVector3 texture[4] = {};
    m_pDmMoviePlayer->Render(&corners[0], &corners[1], &corners[2], &corners[3], &texture[0], &texture[1],
                             &texture[2], &texture[3]);
}
