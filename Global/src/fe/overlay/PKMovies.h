// The movie screens. "movies.fng", reached by MOVIES on the main menu, lists
// the disc's movies (MAKING OF first); accepting one pushes its full-screen
// package, a cPKSilentMovie, which holds the movie's request: the movie
// plays while the package is up. "Movie Finished", accept, back or START pops
// it, which ends the movie, and the list shows again.
#pragma once

#include "Global/src/fe/Package.h"

class cPKMovies : public cPackage {
public:
    explicit cPKMovies(const char* packageName);
    void NotificationMessage(unsigned Message, FEObject* pObject, unsigned Param1, FEPackage* pPackage) override;

    // The movies' packages in the list's order.
    static const char* const kMoviePackages[3];
};

class cPKSilentMovie : public cPackage {
public:
    explicit cPKSilentMovie(const char* packageName);
    void NotificationMessage(unsigned Message, FEObject* pObject, unsigned Param1, FEPackage* pPackage) override;

    // The pop has been asked for; later messages change nothing.
    bool mbLeaving = false;
};
