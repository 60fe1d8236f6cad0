// A caller's handle on the visual effects it started: the effect system
// links the running effects of a group here so that the owner can stop them
// all at once. The handle owns no effect: forgetting them leaves them
// running, and an effect that ends takes itself out of its handle.
#pragma once

class FXGroup;
class NewFX;

class FXLink {
public:
    explicit FXLink(NewFX* fx = nullptr) : pFX(fx) {}
    virtual ~FXLink();
    FXLink(const FXLink&) = delete;
    FXLink& operator=(const FXLink&) = delete;

    FXGroup* Group = nullptr;  // the handle it is in, or null
    FXLink* Next = nullptr;    // the next link of the same handle
    NewFX* pFX = nullptr;      // the effect that embeds it
};

class FXGroup {
public:
    FXGroup() = default;
    // Every person holds two handles for the effects on him; a handle that
    // goes leaves its effects running.
    virtual ~FXGroup() { InitList(); }
    FXGroup(const FXGroup&) = delete;
    FXGroup& operator=(const FXGroup&) = delete;

    void AddHead(FXLink* link)
    {
        link->Group = this;
        link->Next = first;
        first = link;
    }
    void Remove(FXLink* link)
    {
        if (link == nullptr)
            return;
        for (FXLink** at = &first; *at != nullptr; at = &(*at)->Next) {
            if (*at == link) {
                *at = link->Next;
                break;
            }
        }
        link->Group = nullptr;
        link->Next = nullptr;
    }
    // Forgets every running effect of the group.
    void InitList()
    {
        while (FXLink* link = first) {
            first = link->Next;
            link->Group = nullptr;
            link->Next = nullptr;
        }
    }
    bool IsEmpty() const { return first == nullptr; }

    FXLink* first = nullptr;
};

inline FXLink::~FXLink()
{
    if (Group != nullptr)
        Group->Remove(this);
}
