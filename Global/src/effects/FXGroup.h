// A caller's handle on the visual effects it started: the effect system
// links the running effects of a group here so that the owner can stop them
// all at once.
#pragma once

class FXGroup {
public:
    // Forgets every running effect of the group.
    void InitList() { m_pFirst = nullptr; }
    bool IsEmpty() const { return m_pFirst == nullptr; }

    void* m_pFirst = nullptr;  // the first running effect, owned by the effect system
};
