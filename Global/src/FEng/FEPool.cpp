/*
 * Defines the shared pools and implements the bit search and the exact-size block pools behind
 * FEMultiPool. An allocation finds or creates the FESlotPool for its size, which takes the lowest
 * free slot of the first node with room. A free carries no size, so the pools are asked in turn
 * until one claims the address. Nodes and pools that become empty are unlinked and deleted during
 * that free, so the lists hold only what is in use.
 */
#include "Global/src/FEng/FEPool.h"

ObjectPool<FEObject*, 256> s_SingleTargetPool;
ObjectArrayPool<FEObject*, 256> s_MultiTargetPool;
StringPool<2048> ObjectNamePool;
StringPool<1024> s_ScriptNamePool;
ObjectArrayPool<short, 2048> s_WideStringPool;
FEMultiPool ObjDataPool;

namespace FEPoolDetail {
int FindClearBit(const uint64_t* mask, unsigned bits, unsigned from)
{
    for (unsigned i = from; i < bits;) {
        // Inverted, free slots read as ones, and the shift drops those below i. With slots 0 to 2
        // used and from = 1, the word shifts to ...11100, giving 1 + 2 = 3.
        uint64_t word = ~mask[i >> 6] >> (i & 63);
        if (word) {
            unsigned found = i + static_cast<unsigned>(__builtin_ctzll(word));
            return found < bits ? static_cast<int>(found) : -1;
        }
        i = (i | 63) + 1;
    }
    return -1;
}
}  // namespace FEPoolDetail

void* FESlotPool::Alloc()
{
    FESlotNode* node = Slots;
    while (node && node->SlotsUsed >= FESlotNode::SLOTS)
        node = node->pNext;
    if (!node) {
        node = new FESlotNode();
        node->SlotSize = SlotSize;
        node->pData = new unsigned char[FESlotNode::SLOTS * node->Stride()];
        node->pNext = Slots;
        Slots = node;
    }
    // A node with room has a clear bit, so the count never sees zero.
    unsigned slot = static_cast<unsigned>(__builtin_ctzll(~node->SlotMask));
    node->SlotMask |= uint64_t(1) << slot;
    node->SlotsUsed += 1;
    return node->pData + slot * node->Stride();
}

bool FESlotPool::Free(void* p)
{
    FESlotNode* prev = nullptr;
    for (FESlotNode* node = Slots; node; prev = node, node = node->pNext) {
        if (!node->Holds(p))
            continue;
        size_t off = static_cast<size_t>(static_cast<unsigned char*>(p) - node->pData);
        if (off % node->Stride() != 0)
            return true;
        uint64_t bit = uint64_t(1) << (off / node->Stride());
        // A slot already free is still claimed, which ends the search without lowering SlotsUsed
        // twice.
        if (!(node->SlotMask & bit))
            return true;
        node->SlotMask &= ~bit;
        node->SlotsUsed -= 1;
        if (node->SlotsUsed == 0) {
            (prev ? prev->pNext : Slots) = node->pNext;
            delete[] node->pData;
            delete node;
        }
        return true;
    }
    return false;
}

FESlotPool* FEMultiPool::FindSlotPool(unsigned size) const
{
    for (FESlotPool* pool = m_pPools; pool; pool = pool->pNext)
        if (pool->SlotSize == size)
            return pool;
    return nullptr;
}

void* FEMultiPool::Alloc(unsigned size)
{
    if (size == 0 || size > 0xFFFF)
        return nullptr;
    FESlotPool* pool = FindSlotPool(size);
    if (!pool) {
        pool = new FESlotPool();
        pool->SlotSize = static_cast<unsigned short>(size);
        pool->pNext = m_pPools;
        m_pPools = pool;
    }
    return pool->Alloc();
}

void FEMultiPool::Free(void* p)
{
    if (!p)
        return;
    FESlotPool* prev = nullptr;
    for (FESlotPool* pool = m_pPools; pool; prev = pool, pool = pool->pNext) {
        if (!pool->Free(p))
            continue;
        // The pool's last node went with this block, so the pool goes too.
        if (!pool->Slots) {
            (prev ? prev->pNext : m_pPools) = pool->pNext;
            delete pool;
        }
        return;
    }
}

unsigned FEMultiPool::GetNumSlotPools() const
{
    unsigned n = 0;
    for (FESlotPool* pool = m_pPools; pool; pool = pool->pNext)
        ++n;
    return n;
}
