// A movie shown by a screen package: advanced and drawn by the renderer.
#pragma once

#include "bWare/inc/bVector.h"

class cFEMovieBase {
public:
    virtual ~cFEMovieBase() {}
    unsigned int nPrevTaskState = 0;
};

class cFEMovie : public cFEMovieBase {
public:
    // True while the movie has not ended.
    bool Update(float dt);
    void Render(bVector3* corners);

    bool bRunning = false;
};
