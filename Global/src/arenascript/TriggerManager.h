// The arena's trigger boxes, named by its authors and read from the trigger
// block of its strip file, so that effects and light maps can be placed at
// them by name or by order.
#pragma once

#include <cstdint>

#include "bWare/inc/bList.h"
#include "bWare/inc/bVector.h"

struct Trigger_v3 {
    float x, y, z;
};

// One record of the arena file, held exactly as the file stores it.
struct TriggerStruct {
    Trigger_v3 min;  // lower corner of the box
    Trigger_v3 max;
    char name[32];   // NUL-terminated
};
static_assert(sizeof(TriggerStruct) == 56, "a trigger record is 56 bytes");

class Trigger : public bTNode<Trigger> {
public:
    virtual ~Trigger() {}
    // The box's centre, in one vector shared by every trigger: it holds the
    // last call's answer.
    bVector3* GetPosition();

    TriggerStruct triggerData;
};

class TriggerManager {
public:
    static constexpr int RECORD_SIZE = 56;

    TriggerManager() {}
    // At the program's end the triggers' pool is gone: the list only forgets
    // them.
    virtual ~TriggerManager() { triggerList.HeadNode.Next = triggerList.HeadNode.Prev = &triggerList.HeadNode; }
    TriggerManager(const TriggerManager&) = delete;
    TriggerManager& operator=(const TriggerManager&) = delete;

    // Adds the triggers of one trigger block of `length` bytes: the record
    // count, the record size, then the records. A record size other than 56
    // loads nothing; records past the block's end are not read, and a
    // record whose name does not end inside it is skipped.
    void LoadData(const void* block, int length);
    // Deletes every trigger; the list's count after it (0).
    int ReleaseAll();
    // In list order from 0, or null.
    Trigger* GetTrigger(int index);
    // The first of that name, ignoring case, or null.
    Trigger* GetTrigger(const char* name);

    int NumTriggers() const { return triggerList.CountElements(); }

    bTList<Trigger> triggerList;
};

extern TriggerManager gTriggerManager;
