// The test disc's animation package and both skeleton trees, loaded through
// the animator with the event and task managers it needs, in game. `loaded`
// is false when the disc could not give them.
#pragma once

#include "Global/src/animation/Animator.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/inventory/Inventory.h"
#include "Global/src/taskman/TaskMan.h"
#include "bWare/inc/bFile.h"
#include "host/iop/iop.h"

struct tAnimatorOnDisc {
    tEventManager* events = nullptr;
    tTaskManager* tasks = nullptr;
    bool loaded = false;

    tAnimatorOnDisc()
    {
        bSetFilePathRoot("KREXPRO\\");
        iopSetHostDirectory(KREXPRO_TEST_DISC_DIR);
        bFileInit();
        if (theInventory.loadCallbackList.IsEmpty())
            theInventory.InstallStandardLoadHandlers();
        if (theInventory.LoadFile("player\\player.ptr", "player", 0) != 1 ||
            theInventory.LoadFile("player\\goalie.ptr", "goalie", 0) != 1)
            return;
        events = new tEventManager();
        tasks = new tTaskManager(nTS_INGAME);
        AnimatorBeginSetup();
        if (AnimatorSetupStatus())
            return;
        AnimatorFinishSetup();
        loaded = true;
    }

    ~tAnimatorOnDisc()
    {
        KillAnimatorUpdateToken();
        delete tasks;
        pTaskManager = nullptr;
        delete events;
        pAnimatorEventHandlerNode = nullptr;
        theInventory.FlushInventory("anims");
        theInventory.FlushInventory("player");
        theInventory.FlushInventory("goalie");
    }

    tAnimatorOnDisc(const tAnimatorOnDisc&) = delete;
    tAnimatorOnDisc& operator=(const tAnimatorOnDisc&) = delete;
};
