#include "psx2/src/platmain/OverlayStatic.h"

namespace {

// Zero before any static constructor runs, so data anywhere in the program
// may register during static construction.
tOverlayStaticData* sFirst[eOVERLAY_COUNT];

} // namespace

tOverlayStaticData::tOverlayStaticData(eOverlay overlay) : mOverlay(overlay)
{
    // Appended, so that restarts run in the order of construction.
    tOverlayStaticData** link = &sFirst[overlay];
    while (*link)
        link = &(*link)->mNext;
    *link = this;
}

tOverlayStaticData::~tOverlayStaticData()
{
    for (tOverlayStaticData** link = &sFirst[mOverlay]; *link; link = &(*link)->mNext) {
        if (*link == this) {
            *link = mNext;
            break;
        }
    }
}

void RunOverlayConstructors(eOverlay overlay)
{
    if (overlay < 0 || overlay >= eOVERLAY_COUNT)
        return;
    for (tOverlayStaticData* data = sFirst[overlay]; data; data = data->mNext)
        data->Restart();
}
