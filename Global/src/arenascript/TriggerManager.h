// The arena's trigger boxes, read from the trigger block of its strip file.
// What a trigger record holds belongs to the arena scripts, which are not
// built yet: the manager keeps the records as they came and finds none by
// name.
#pragma once

#include <cstdint>

class Trigger;

class TriggerManager {
public:
    static constexpr int RECORD_SIZE = 56;

    // block: the record count, the record size, then the records. The caller
    // has checked that count x size bytes of records follow. A record size
    // other than 56 loads nothing.
    void LoadData(int* block);
    void ReleaseAll();
    // The trigger of that name, ignoring case; null when none.
    Trigger* GetTrigger(const char* name);

    int NumTriggers() const { return m_nNumTriggers; }
    const uint8_t* Records() const { return m_pRecords; }

private:
    int m_nNumTriggers = 0;
    uint8_t* m_pRecords = nullptr;
};

extern TriggerManager gTriggerManager;
