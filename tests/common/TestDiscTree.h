// Starts the file system afresh on the test disc's tree (read through the
// I/O processor's host device) with the standard chunk loaders installed.
#pragma once

#include "Global/src/inventory/Inventory.h"
#include "bWare/inc/bFile.h"
#include "host/cdvd/cdvd.h"
#include "host/iop/iop.h"

inline void StartOnTestDiscTree()
{
    bFileSystemResetForTests();
    cdvdEjectImage();
    iopReset();
    iopSetHostDirectory(KREXPRO_TEST_DISC_DIR);
    bSetFilePathRoot("KREXPRO\\");
    bFileInit();
    if (theInventory.loadCallbackList.IsEmpty())
        theInventory.InstallStandardLoadHandlers();
}

// Leaves the test disc's tree: the file system and the I/O processor start
// over with no host folder.
inline void LeaveTestDiscTree()
{
    bFileSystemResetForTests();
    iopSetHostDirectory(nullptr);
    iopReset();
}
