/*
 * Answers the memory-card widget from mDBFile, formatting the current device's name and free space
 * into the caller's buffer and looking up the shared-files flag by port and slot.
 */
#include "psx2/src/platFE/OBMemCardPS2.h"

#include "bWare/inc/bPrintf.h"

cOBMemCardPS2::~cOBMemCardPS2() = default;

void cOBMemCardPS2::GetCardName(char* out)
{
    // The device names are short, but the caller's field is the widget's.
    char name[NAME_SIZE] = {};
    mDBFile.GetDeviceName(static_cast<unsigned>(mDBFile.GetCurrentDevice()), name);
    bSNPrintf(out, NAME_SIZE, "%s", name);
}

void cOBMemCardPS2::GetFreeSpace(char* out)
{
    bSNPrintf(out, NAME_SIZE, "%d KB Free", mDBFile.GetFreeSpaceOnDevice(true, 0));
}

bool cOBMemCardPS2::ValidSharedFiles() const
{
    const int port = mDBFile.mPort, slot = mDBFile.mSlot;
    // The pair indexes the table below, so an out-of-range one answers false first.
    if (port < 0 || port >= cDBFileSys::NUM_PORTS || slot < 0 || slot >= cDBFileSys::NUM_SLOTS)
        return false;
    return mDBFile.mbValidSharedFiles[port][slot] != 0;
}
