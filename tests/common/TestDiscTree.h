// Starts the file system afresh on the test disc's tree (read through the
// I/O processor's host device) with the standard chunk loaders installed.
#pragma once

#include "Global/src/inventory/Inventory.h"
#include "bWare/inc/bFile.h"
#include "host/cdvd/cdvd.h"
#include "host/iop/iop.h"

// The file system afresh on a disc tree in a host folder (its data root
// "KREXPRO" inside).
inline void StartOnDiscFolder(const char* folder)
{
    bFileSystemResetForTests();
    cdvdEjectImage();
    iopReset();
    iopSetHostDirectory(folder);
    bSetFilePathRoot("KREXPRO\\");
    bFileInit();
}

// The standard chunk loaders, installed once for the whole test program.
inline void InstallStandardLoadersOnce()
{
    if (theInventory.loadCallbackList.IsEmpty())
        theInventory.InstallStandardLoadHandlers();
}

inline void StartOnTestDiscTree()
{
    StartOnDiscFolder(KREXPRO_TEST_DISC_DIR);
    InstallStandardLoadersOnce();
}

// The test disc's tree on a file system a fixture has just reset (as
// filetest::FileSystemTest does), with the standard chunk loaders.
inline void OpenTestDiscTree()
{
    iopSetHostDirectory(KREXPRO_TEST_DISC_DIR);
    bFileInit();
    InstallStandardLoadersOnce();
}

// Leaves the test disc's tree: the file system and the I/O processor start
// over with no host folder.
inline void LeaveTestDiscTree()
{
    bFileSystemResetForTests();
    iopSetHostDirectory(nullptr);
    iopReset();
}
