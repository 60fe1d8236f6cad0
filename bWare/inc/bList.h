// Intrusive circular doubly linked lists. The element class derives from the
// node, so linking costs no allocation. A node in no list carries a marker in
// both links so that stale links stand out in a debugger:
//   3 constructed, 11 unlinked, 7 destroyed.
#pragma once

#include <cstdint>

class bNode {
public:
    bNode* Next;
    bNode* Prev;

    static bNode* Marker(uintptr_t value) { return reinterpret_cast<bNode*>(value); }
    static constexpr uintptr_t MARKER_CONSTRUCTED = 3;
    static constexpr uintptr_t MARKER_UNLINKED = 11;
    static constexpr uintptr_t MARKER_DESTROYED = 7;

    bNode() { Next = Prev = Marker(MARKER_CONSTRUCTED); }
    ~bNode() { MarkDestroyed(); }
    // A copied node is not in any list, whatever the source was in.
    bNode(const bNode&) { Next = Prev = Marker(MARKER_CONSTRUCTED); }
    bNode& operator=(const bNode&) { return *this; }

    bNode* GetNext() const { return Next; }
    bNode* GetPrev() const { return Prev; }

    // Unlinks the node from whatever list holds it.
    bNode* Remove()
    {
        Prev->Next = Next;
        Next->Prev = Prev;
        Next = Prev = Marker(MARKER_UNLINKED);
        return this;
    }

    // Links this node directly before `where` (before a list head = at the tail).
    bNode* AddBefore(bNode* where)
    {
        Next = where;
        Prev = where->Prev;
        where->Prev->Next = this;
        where->Prev = this;
        return this;
    }

    // Links this node directly after `where` (after a list head = at the front).
    bNode* AddAfter(bNode* where) { return AddBefore(where->Next); }

    // True while the node sits in a list (its links are not markers).
    bool IsLinked() const { return reinterpret_cast<uintptr_t>(Next) > 16; }

    // The compiler may drop plain stores into an object whose life is
    // ending; volatile stores keep the marker for whoever looks later.
    void MarkDestroyed()
    {
        bNode* volatile* next = &Next;
        bNode* volatile* prev = &Prev;
        *next = Marker(MARKER_DESTROYED);
        *prev = Marker(MARKER_DESTROYED);
    }
};

// A base with only a virtual destructor, for classes that sit in lists and
// are deleted through another base.
class bVirtualDestructNode {
public:
    virtual ~bVirtualDestructNode() {}
};

class bList {
public:
    bNode HeadNode;

    bList() { HeadNode.Next = HeadNode.Prev = &HeadNode; }
    ~bList() { HeadNode.MarkDestroyed(); }
    bList(const bList&) = delete;
    bList& operator=(const bList&) = delete;

    bool IsEmpty() const { return HeadNode.Next == &HeadNode; }
    bNode* GetHead() const { return HeadNode.Next; }
    bNode* GetTail() const { return HeadNode.Prev; }
    bNode* EndOfList() { return &HeadNode; }
    const bNode* EndOfList() const { return &HeadNode; }

    bNode* AddHead(bNode* node) { return node->AddAfter(&HeadNode); }
    bNode* AddTail(bNode* node) { return node->AddBefore(&HeadNode); }
    bNode* RemoveHead() { return HeadNode.Next->Remove(); }
    bNode* RemoveTail() { return HeadNode.Prev->Remove(); }

    // Links the node before the first element for which compare(node, element)
    // is 0; at the tail when it never is. A comparison that is non-zero while
    // the new key is greater puts a newcomer before older equal keys.
    bNode* AddSorted(int (*compare)(bNode* newNode, bNode* listNode), bNode* node);

    // 1-based position of the node, 0 when absent; with null, the count.
    int TraversebList(const bNode* node) const;
    int CountElements() const { return TraversebList(nullptr); }
};

template <class T>
class bTNode : public bNode {
public:
    T* GetNext() const { return static_cast<T*>(Next); }
    T* GetPrev() const { return static_cast<T*>(Prev); }
    T* Remove() { return static_cast<T*>(bNode::Remove()); }
    T* AddBefore(bNode* where) { return static_cast<T*>(bNode::AddBefore(where)); }
    T* AddAfter(bNode* where) { return static_cast<T*>(bNode::AddAfter(where)); }
};

// A typed list that owns its elements: destroying the list deletes them.
template <class T>
class bTList : public bList {
public:
    ~bTList()
    {
        while (!IsEmpty())
            delete static_cast<T*>(bList::RemoveHead());
    }

    T* GetHead() const { return static_cast<T*>(HeadNode.Next); }
    T* GetTail() const { return static_cast<T*>(HeadNode.Prev); }
    T* AddHead(T* node) { return static_cast<T*>(bList::AddHead(node)); }
    T* AddTail(T* node) { return static_cast<T*>(bList::AddTail(node)); }
    T* RemoveHead() { return static_cast<T*>(bList::RemoveHead()); }
    T* RemoveTail() { return static_cast<T*>(bList::RemoveTail()); }
    T* AddSorted(int (*compare)(bNode*, bNode*), T* node)
    {
        return static_cast<T*>(bList::AddSorted(compare, node));
    }
    // The head is no T: it is only ever compared as a node. Walk with
    //   for (T* p = l.GetFirst(); p; p = l.GetNextOf(p))
    // which never turns the head into a T* (for a class with virtual
    // functions the node is not at the start of the object, so such a cast
    // would point outside the list head).
    bNode* EndOfList() { return &HeadNode; }
    const bNode* EndOfList() const { return &HeadNode; }
    T* GetFirst() const { return IsEmpty() ? nullptr : static_cast<T*>(HeadNode.Next); }
    T* GetLast() const { return IsEmpty() ? nullptr : static_cast<T*>(HeadNode.Prev); }
    T* GetNextOf(const T* p) const
    {
        bNode* next = static_cast<const bNode*>(p)->Next;
        return next == &HeadNode ? nullptr : static_cast<T*>(next);
    }
};

// A node that points at an object, for objects that cannot derive from the
// node or that sit in several lists. The nodes come from one shared slot pool.
class bPNode : public bTNode<bPNode> {
public:
    void* Object = nullptr;

    static bPNode* Malloc();
    static void Free(void* node);
};

// Creates the shared pointer-node pool with numNodes slots, unless it exists.
void bPListInit(int numNodes);

class SlotPool;
// The shared pointer-node pool ("bPNode SlotPool"); null until first needed.
extern SlotPool* bPNodeSlotPool;

class bPTList : public bList {
public:
    ~bPTList()
    {
        while (!IsEmpty())
            RemoveHead();
    }

    bPNode* GetHead() const { return static_cast<bPNode*>(HeadNode.Next); }
    bPNode* GetTail() const { return static_cast<bPNode*>(HeadNode.Prev); }
    bNode* EndOfList() { return &HeadNode; }

    bPNode* AddHead(void* object) { return static_cast<bPNode*>(bList::AddHead(MakeNode(object))); }
    bPNode* AddTail(void* object) { return static_cast<bPNode*>(bList::AddTail(MakeNode(object))); }

    // Unlinks, destroys and frees the first node; the object it pointed at
    // is left alone. Returns the object.
    void* RemoveHead()
    {
        bPNode* node = static_cast<bPNode*>(bList::RemoveHead());
        void* object = node->Object;
        FreeNode(node);
        return object;
    }

    // Removes the first node that points at object; false when none does.
    bool Remove(void* object)
    {
        for (bPNode* p = GetHead(); p != EndOfList(); p = p->GetNext()) {
            if (p->Object == object) {
                p->Remove();
                FreeNode(p);
                return true;
            }
        }
        return false;
    }

    bPNode* Find(const void* object)
    {
        for (bPNode* p = GetHead(); p != EndOfList(); p = p->GetNext())
            if (p->Object == object)
                return p;
        return nullptr;
    }

private:
    static bPNode* MakeNode(void* object);
    static void FreeNode(bPNode* node);
};

template <class T>
class bPList : public bPTList {
public:
    bPNode* AddHead(T* object) { return bPTList::AddHead(object); }
    bPNode* AddTail(T* object) { return bPTList::AddTail(object); }
    T* RemoveHead() { return static_cast<T*>(bPTList::RemoveHead()); }
    bool Remove(T* object) { return bPTList::Remove(object); }
    static T* ObjectOf(const bPNode* node) { return static_cast<T*>(node->Object); }
};
