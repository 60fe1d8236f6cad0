/*
 * Links, unlinks and finds nodes for two intrusive lists; the links live inside the nodes, so
 * linking allocates nothing. In the singly linked list removal has to search for the predecessor,
 * while the doubly linked one updates head, tail and count together with both neighbours' links.
 * Removed nodes get the unlinked marker back, and only the doubly linked list deletes the nodes it
 * still holds.
 */
#include "Global/src/FEng/FEList.h"

#include <cstring>

#include "Global/src/FEng/FEHash.h"

void FEMinList::AddNode(FEMinNode* after, FEMinNode* node)
{
    if (!node)
        return;
    if (after) {
        node->next = after->next;
        after->next = node;
    } else {
        node->next = head;
        head = node;
    }
}

void FEMinList::AddTail(FEMinNode* node)
{
    if (!node)
        return;
    FEMinNode* last = head;
    while (last && last->next)
        last = last->next;
    // On an empty list last is still null, and AddNode then puts the node at the head.
    AddNode(last, node);
}

FEMinNode* FEMinList::RemHead()
{
    FEMinNode* node = head;
    if (node) {
        head = node->next;
        node->next = FEUnlinked<FEMinNode>();
    }
    return node;
}

void FEMinList::RemNode(FEMinNode* node)
{
    if (!node)
        return;
    // link is the address of the pointer that leads to the node, so removing the head needs no
    // separate case.
    FEMinNode** link = &head;
    while (*link && *link != node)
        link = &(*link)->next;
    if (!*link)
        return;
    *link = node->next;
    node->next = FEUnlinked<FEMinNode>();
}

unsigned int FEMinList::GetNumElements() const
{
    unsigned int n = 0;
    for (FEMinNode* node = head; node; node = node->next)
        ++n;
    return n;
}

FENode::~FENode()
{
    delete[] name;
}

bool FENode::SetName(const char* newName)
{
    delete[] name;
    name = nullptr;
    if (!newName)
        return false;
    size_t len = std::strlen(newName);
    name = new char[len + 1];
    std::memcpy(name, newName, len + 1);
    nameHash = FEHashUpper(name);
    return true;
}

FEList::~FEList()
{
    DeleteAll();
}

void FEList::DeleteAll()
{
    // RemHead moves head on before the delete, so the loop never reads a freed node.
    while (FENode* node = RemHead())
        delete node;
}

void FEList::AddNode(FENode* after, FENode* node)
{
    if (!node)
        return;
    FENode* following = after ? after->next : head;
    node->prev = after;
    node->next = following;
    if (after)
        after->next = node;
    else
        head = node;
    if (following)
        following->prev = node;
    else
        tail = node;
    ++numElements;
}

FENode* FEList::RemHead()
{
    FENode* node = head;
    if (node)
        RemNode(node);
    return node;
}

void FEList::RemNode(FENode* node)
{
    if (!node)
        return;
    if (node->prev)
        node->prev->next = node->next;
    else
        head = node->next;
    if (node->next)
        node->next->prev = node->prev;
    else
        tail = node->prev;
    node->next = FEUnlinked<FENode>();
    node->prev = FEUnlinked<FENode>();
    --numElements;
}

FENode* FEList::FindNode(const char* findName) const
{
    if (!findName)
        return nullptr;
    unsigned int hash = FEHashUpper(findName);
    // SetName(nullptr) keeps the old hash, so a node can match by hash and still have no name to
    // compare.
    for (FENode* node = head; node; node = node->next)
        if (node->nameHash == hash && node->name && FEStricmp(node->name, findName) == 0)
            return node;
    return nullptr;
}
