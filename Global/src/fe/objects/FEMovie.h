// A movie shown by a screen package: made for a package's movie request,
// advanced and drawn by the renderer every frame. It turns the request's name
// into a path under the movie folder, chooses sound and looping and plays the
// movie through the movie player; made outside the front end, it holds the
// program in the movie-player task state for as long as it lives.
#pragma once

#include "bWare/inc/bVector.h"

class dmMoviePlayerPS2;

class cFEMovieBase {
public:
    virtual ~cFEMovieBase() {}
    unsigned int nPrevTaskState = 0;
};

class cFEMovie : public cFEMovieBase {
public:
    cFEMovie();
    ~cFEMovie() override;
    // Always true: a movie whose file is missing is done at once.
    bool Init(const char* name);
    // True while the movie has not ended.
    bool Update(float dt);
    void Render(bVector3* corners);

    // The path Init plays for a name, and whether it has sound and loops
    // (the lesson movie of "hschool1.avi" follows the running lesson).
    static void MoviePath(const char* name, char* path, int pathSize, bool* sound, bool* loop);

    float fLastTime = 0.0f;
    void* pPaletteMem = nullptr;
    dmMoviePlayerPS2* m_pDmMoviePlayer = nullptr;
    bool bLoop = false;
    bool bRunning = false;
};

// The movie folder, relative to the data root.
extern const char* const kMovieBasePath;
// The skip test and the subtitle callback handed to the player; none here.
extern int (*tapout)();
extern void (*subtitle)(unsigned int);
extern bool s_IopHeapInitialized;

// The player's memory functions.
void* _MovieBigMalloc(int size, const char* file, int line);
void* _MovieSmallMalloc(int size, const char* file, int line);
void MovieFree(void* p);
