// The engine's two intrusive list families. Objects, scripts, responses,
// packages and queue nodes all live on one of these; a node that is on no
// list carries the unlinked marker in its links, so a stale node is easy to
// spot in a debugger and a second removal finds nothing to unlink.
#pragma once

#include <cstdint>

// Written into the links of every node that is on no list.
inline constexpr uintptr_t FE_UNLINKED = 0xABADCAFEu;

template <class T>
inline T* FEUnlinked()
{
    return reinterpret_cast<T*>(FE_UNLINKED);
}

// Singly linked, no count.
class FEMinNode {
public:
    FEMinNode* next;

    FEMinNode() : next(FEUnlinked<FEMinNode>()) {}
    virtual ~FEMinNode() {}

    bool IsLinked() const { return next != FEUnlinked<FEMinNode>(); }
    FEMinNode* GetNext() const { return next; }
};

class FEMinList {
public:
    FEMinNode* head;

    FEMinList() : head(nullptr) {}
    virtual ~FEMinList() {}

    // Inserts after `after`, or at the head when `after` is null.
    void AddNode(FEMinNode* after, FEMinNode* node);
    void AddHead(FEMinNode* node) { AddNode(nullptr, node); }
    // Walks to the last node: the queues that use it stay short.
    void AddTail(FEMinNode* node);
    FEMinNode* RemHead();
    // Unlinks the node wherever it stands; a node not on this list is left alone.
    void RemNode(FEMinNode* node);
    unsigned int GetNumElements() const;
    FEMinNode* GetHead() const { return head; }
};

// Doubly linked and named; the name's hash is kept beside it so that a
// look-up compares texts only for nodes whose hash already matches.
class FENode {
public:
    FENode* next;
    FENode* prev;
    char* name;
    unsigned int nameHash;

    FENode() : next(FEUnlinked<FENode>()), prev(FEUnlinked<FENode>()), name(nullptr), nameHash(0) {}
    virtual ~FENode();

    // Replaces the name with a copy; a null name leaves no name, keeps the
    // old hash and returns false.
    bool SetName(const char* newName);
    const char* GetName() const { return name; }
    unsigned int GetNameHash() const { return nameHash; }
    FENode* GetNext() const { return next; }
    FENode* GetPrev() const { return prev; }
};

class FEList {
public:
    unsigned int numElements;
    FENode* head;
    FENode* tail;

    FEList() : numElements(0), head(nullptr), tail(nullptr) {}
    FEList(const FEList&) = delete;
    FEList& operator=(const FEList&) = delete;
    // The list owns its nodes.
    virtual ~FEList();

    // Inserts after `after`, or at the head when `after` is null.
    void AddNode(FENode* after, FENode* node);
    void AddHead(FENode* node) { AddNode(nullptr, node); }
    void AddTail(FENode* node) { AddNode(tail, node); }
    FENode* RemHead();
    // The node must be on this list: membership is not checked.
    void RemNode(FENode* node);
    // First node whose hash and name (ignoring case) both match.
    FENode* FindNode(const char* findName) const;
    // Deletes every node.
    void DeleteAll();

    unsigned int GetNumElements() const { return numElements; }
    FENode* GetHead() const { return head; }
    FENode* GetTail() const { return tail; }
};
