/*
 * Handles the movie list and the full-screen package that an accepted entry opens. The list turns
 * one of three accept messages into a child package; that child waits for its movie to finish or
 * for a button, then queues its own removal from the engine. Both check where a message came from
 * before acting on it.
 */
#include "Global/src/fe/overlay/PKMovies.h"

#include "Global/src/FEng/FEHash.h"
#include "Global/src/FEng/FEObject.h"
#include "Global/src/FEng/FEPackage.h"
#include "Global/src/FEng/FEngine.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/fe/overlay/ScreenSupport.h"
#include "Global/src/sound/SFXManager.h"

const char* const cPKMovies::kMoviePackages[3] = {"z_making_of.fng", "z_dunmar sports.fng", "z_halvorn.fng"};

cPKMovies::cPKMovies(const char* packageName) : cPackage(packageName, 0xFFFFFFFFu)
{
    SetButtonSound(ePKS_UP, ET_SE_MENU_GEN_TOGGLE_MED);
    SetButtonSound(ePKS_DOWN, ET_SE_MENU_GEN_TOGGLE_MED);
    SetButtonSound(ePKS_ACCEPT, ET_SE_MENU_ACCEPT);
}

void cPKMovies::NotificationMessage(unsigned Message, FEObject*, unsigned, FEPackage* pPackage)
{
    // A hash's position here is the index into kMoviePackages, so both arrays must keep the same
    // order: MV_MOVIE_ACCEPTED_2 opens the second package.
    static const unsigned ACCEPTED[3] = {FEHashUpper("MV_MOVIE_ACCEPTED_1"), FEHashUpper("MV_MOVIE_ACCEPTED_2"),
                                         FEHashUpper("MV_MOVIE_ACCEPTED_3")};
    if (!screens::FromOwnPackage(*this, pPackage))
        return;
    for (int i = 0; i < 3; ++i)
        if (Message == ACCEPTED[i])
            screens::PushChild(*this, kMoviePackages[i]);
}

cPKSilentMovie::cPKSilentMovie(const char* packageName) : cPackage(packageName, 0xFFFFFFFFu) {}

void cPKSilentMovie::NotificationMessage(unsigned Message, FEObject* pObject, unsigned, FEPackage* pPackage)
{
    static const unsigned FINISHED = FEHashUpper("Movie Finished");
    static const unsigned ACCEPT = FEHashUpper("Pad_Accept");
    static const unsigned BACK = FEHashUpper("Pad_Back");
    static const unsigned START = FEHashUpper("Pad_Start");
    FEPackage* own = screens::OwnPackage(*this);
    if (mbLeaving || !own)
        return;
    // Only the package's own messages (its movie's end, its pads): the
    // manager hands every screen every message.
    const bool ownMovie = pObject && pObject->Type == FE_Movie && own->FindObjectByGUID(pObject->GUID) == pObject;
    if (!screens::FromOwnPackage(*this, pPackage) && !ownMovie)
        return;
    if (Message != FINISHED && Message != ACCEPT && Message != BACK && Message != START)
        return;
    FEngine* engine = pFEManager ? pFEManager->mFEng : nullptr;
    // Without an engine mbLeaving stays false, so a later message can still try the pop.
    if (!engine)
        return;
    // Set before the pop is queued, so a button pressed just as the movie ends cannot queue a
    // second one.
    mbLeaving = true;
    engine->QueuePackagePop(own);
}
