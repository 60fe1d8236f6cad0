// A movie shown inside a screen package.
#pragma once

class cFEMovie {
public:
    cFEMovie() = default;
    virtual ~cFEMovie();
    // False when the movie cannot be played.
    bool Init(const char* name);
};
