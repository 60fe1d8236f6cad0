/*
 * Adds sorted insertion and position lookup to circular lists, whose walks end on returning to
 * HeadNode, and supplies pointer lists with nodes from one shared pool.
 */
#include "bWare/inc/bList.h"

#include "bWare/inc/bSlotPool.h"
#include "host/ee/ee.h"

#include <new>

SlotPool* bPNodeSlotPool = nullptr;

// The node goes before the first element for which compare returns 0, or to the end if none does.
bNode* bList::AddSorted(int (*compare)(bNode* newNode, bNode* listNode), bNode* node)
{
    for (bNode* element = HeadNode.Next; element != &HeadNode; element = element->Next)
        if (compare(node, element) == 0)
            return node->AddBefore(element);
    return node->AddBefore(&HeadNode);
}

// Positions count from 1, and 0 means not found. A null node gives the length: 3 for a list of
// three.
int bList::TraversebList(const bNode* node) const
{
    int position = 0;
    for (const bNode* element = HeadNode.Next; element != &HeadNode; element = element->Next) {
        ++position;
        if (element == node)
            return position;
    }
    return node ? 0 : position;
}

void bPListInit(int numNodes)
{
    if (!bPNodeSlotPool)
        bPNodeSlotPool = bNewSlotPool(static_cast<int>(sizeof(bPNode)), numNodes, "bPNode SlotPool", 0x10);
}

bPNode* bPNode::Malloc()
{
    // A list used before start-up sizes the pool gets a small one.
    if (!bPNodeSlotPool)
        bPListInit(32);
    void* slot = bOMalloc(bPNodeSlotPool);
    if (!slot)
        return nullptr;
    return new (slot) bPNode;
}

void bPNode::Free(void* node) { bFree(bPNodeSlotPool, node); }

bPNode* bPTList::MakeNode(void* object)
{
    bPNode* node = bPNode::Malloc();
    if (!node)
        eeFatalMemory("out of memory: no pointer node left in the \"bPNode SlotPool\"");
    node->Object = object;
    return node;
}

void bPTList::FreeNode(bPNode* node)
{
    node->~bPNode();
    bPNode::Free(node);
}
