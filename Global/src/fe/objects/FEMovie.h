// A movie shown by a screen package: made for a package's movie request,
// advanced and drawn by the renderer. Until the movie player exists no movie
// starts: Init fails and the request keeps handle 0.
#pragma once

#include "bWare/inc/bVector.h"

class cFEMovieBase {
public:
    virtual ~cFEMovieBase() {}
    unsigned int nPrevTaskState = 0;
};

class cFEMovie : public cFEMovieBase {
public:
    cFEMovie() = default;
    ~cFEMovie() override;
    // False when the movie cannot be played.
    bool Init(const char* name);
    // True while the movie has not ended.
    bool Update(float dt);
    void Render(bVector3* corners);

    bool bRunning = false;
};
