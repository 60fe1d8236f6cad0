// The pools the engine takes its small records from. Every pool grows by
// whole nodes when no node has room, gives a node back as soon as it is
// wholly free, and never preallocates: a screen costs only what it holds.
// The only hard limit is the node size, so a request larger than one node is
// refused before any node is added.
//
// The pools are plain globals with constant initialisation and no
// destructor work: they exist before any static constructor might create a
// front-end record, and at exit the allocator they borrowed from may already
// be gone, so nothing is handed back then.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

class FEObject;

namespace FEPoolDetail {
// Lowest clear bit at or after `from` of a mask of `bits` bits; -1 when none.
int FindClearBit(const uint64_t* mask, unsigned bits, unsigned from);
inline bool TestBit(const uint64_t* mask, unsigned i) { return (mask[i >> 6] >> (i & 63)) & 1u; }
inline void SetBit(uint64_t* mask, unsigned i) { mask[i >> 6] |= uint64_t(1) << (i & 63); }
inline void ClearBit(uint64_t* mask, unsigned i) { mask[i >> 6] &= ~(uint64_t(1) << (i & 63)); }

// The index of the slot of `size` bytes that starts at p among `count` slots
// from `slots`; -1 when p is not the start of one of them.
inline int SlotIndex(const unsigned char* slots, size_t size, unsigned count, const void* p)
{
    const unsigned char* c = static_cast<const unsigned char*>(p);
    if (c < slots || c >= slots + size * count)
        return -1;
    size_t off = static_cast<size_t>(c - slots);
    return off % size == 0 ? static_cast<int>(off / size) : -1;
}
}  // namespace FEPoolDetail

// The node list both slot pools keep, newest node first.
template <class Node, unsigned N>
class FEPoolNodes {
public:
    Node* m_pNodes = nullptr;

    constexpr FEPoolNodes() = default;

    bool Holds(const void* p) const
    {
        for (Node* node = m_pNodes; node; node = node->pNext)
            if (node->SlotOf(p) >= 0)
                return true;
        return false;
    }
    unsigned GetNumNodes() const
    {
        unsigned n = 0;
        for (Node* node = m_pNodes; node; node = node->pNext)
            ++n;
        return n;
    }
    unsigned GetNumUsed() const
    {
        unsigned n = 0;
        for (Node* node = m_pNodes; node; node = node->pNext)
            n += N - node->m_NumFree;
        return n;
    }

protected:
    Node* AddNode()
    {
        Node* node = new Node();
        node->pNext = m_pNodes;
        m_pNodes = node;
        return node;
    }
    // After slots from `slot` on were freed: freed slots below the hint
    // become reachable again, and a node wholly free goes back at once.
    void AfterFree(Node* node, Node* prev, unsigned slot)
    {
        if (slot < node->m_NextFree)
            node->m_NextFree = slot;
        if (node->m_NumFree == N) {
            (prev ? prev->pNext : m_pNodes) = node->pNext;
            delete node;
        }
    }
};

// ---------------------------------------------------------------------------
// Single records of T.

template <class T, unsigned N>
struct FEPoolNode {
    static constexpr unsigned MASK_WORDS = (N + 63) / 64;

    FEPoolNode* pNext = nullptr;
    uint64_t m_UsedMask[MASK_WORDS] = {};
    unsigned int m_NumFree = N;
    unsigned int m_NextFree = 0;
    alignas(T) unsigned char m_Slots[N * sizeof(T)];

    void* Slot(unsigned i) { return m_Slots + i * sizeof(T); }
    // The slot index of p, or -1 when p is not the start of one of this node's slots.
    int SlotOf(const void* p) const { return FEPoolDetail::SlotIndex(m_Slots, sizeof(T), N, p); }
};

template <class T, unsigned N>
class ObjectPool : public FEPoolNodes<FEPoolNode<T, N>, N> {
public:
    using Node = FEPoolNode<T, N>;
    using FEPoolNodes<Node, N>::m_pNodes;

    constexpr ObjectPool() = default;

    // Raw memory for one T; the lowest free slot of the first node with room.
    void* AllocSingle()
    {
        Node* node = m_pNodes;
        while (node && node->m_NumFree == 0)
            node = node->pNext;
        if (!node)
            node = this->AddNode();
        int slot = FEPoolDetail::FindClearBit(node->m_UsedMask, N, node->m_NextFree);
        if (slot < 0)
            slot = FEPoolDetail::FindClearBit(node->m_UsedMask, N, 0);
        FEPoolDetail::SetBit(node->m_UsedMask, static_cast<unsigned>(slot));
        node->m_NumFree -= 1;
        node->m_NextFree = static_cast<unsigned>(slot) + 1;
        return node->Slot(static_cast<unsigned>(slot));
    }

    // An address held by no node is ignored, and so is null.
    void Free(void* p)
    {
        if (!p)
            return;
        Node* prev = nullptr;
        for (Node* node = m_pNodes; node; prev = node, node = node->pNext) {
            int slot = node->SlotOf(p);
            if (slot < 0)
                continue;
            if (!FEPoolDetail::TestBit(node->m_UsedMask, static_cast<unsigned>(slot)))
                return;
            FEPoolDetail::ClearBit(node->m_UsedMask, static_cast<unsigned>(slot));
            node->m_NumFree += 1;
            this->AfterFree(node, prev, static_cast<unsigned>(slot));
            return;
        }
    }
};

// ---------------------------------------------------------------------------
// Runs of consecutive T; a run's last slot carries an end mark so that a run
// is freed from its first slot without knowing its length.

template <class T, unsigned N>
struct ObjectArrayPoolNode {
    static constexpr unsigned MASK_WORDS = (N + 63) / 64;

    ObjectArrayPoolNode* pNext = nullptr;
    uint64_t m_UsedMask[MASK_WORDS] = {};
    uint64_t m_DataEndFlag[MASK_WORDS] = {};
    unsigned int m_NumFree = N;
    unsigned int m_NextFree = 0;
    alignas(T) unsigned char m_Slots[N * sizeof(T)];

    T* Slot(unsigned i) { return reinterpret_cast<T*>(m_Slots + i * sizeof(T)); }
    int SlotOf(const void* p) const { return FEPoolDetail::SlotIndex(m_Slots, sizeof(T), N, p); }
    // First start at or after `from` with `count` free slots; -1 when none.
    int FindRun(unsigned count, unsigned from) const
    {
        unsigned run = 0;
        for (unsigned i = from; i < N; ++i) {
            run = FEPoolDetail::TestBit(m_UsedMask, i) ? 0 : run + 1;
            if (run == count)
                return static_cast<int>(i + 1 - count);
        }
        return -1;
    }
    void MarkRun(unsigned start, unsigned count)
    {
        for (unsigned i = start; i < start + count; ++i)
            FEPoolDetail::SetBit(m_UsedMask, i);
        FEPoolDetail::SetBit(m_DataEndFlag, start + count - 1);
        m_NumFree -= count;
        if (start == m_NextFree)
            m_NextFree = start + count;
    }
};

template <class T, unsigned N>
class ObjectArrayPool : public FEPoolNodes<ObjectArrayPoolNode<T, N>, N> {
public:
    using Node = ObjectArrayPoolNode<T, N>;
    using FEPoolNodes<Node, N>::m_pNodes;

    constexpr ObjectArrayPool() = default;

    static constexpr unsigned NODE_SLOTS = N;

    // Raw memory for `count` consecutive T, first fit; null for 0 or for more
    // than a node holds (no node is added for a request that cannot fit).
    T* Alloc(unsigned count)
    {
        if (count == 0 || count > N)
            return nullptr;
        for (Node* node = m_pNodes; node; node = node->pNext) {
            if (node->m_NumFree <= count)
                continue;
            int start = node->FindRun(count, node->m_NextFree);
            if (start < 0)
                continue;
            node->MarkRun(static_cast<unsigned>(start), count);
            return node->Slot(static_cast<unsigned>(start));
        }
        Node* node = this->AddNode();
        node->MarkRun(0, count);
        return node->Slot(0);
    }

    // Frees from p's slot up to and including the next run end.
    void Free(void* p)
    {
        if (!p)
            return;
        Node* prev = nullptr;
        for (Node* node = m_pNodes; node; prev = node, node = node->pNext) {
            int slot = node->SlotOf(p);
            if (slot < 0)
                continue;
            unsigned i = static_cast<unsigned>(slot);
            if (!FEPoolDetail::TestBit(node->m_UsedMask, i))
                return;
            for (; i < N; ++i) {
                FEPoolDetail::ClearBit(node->m_UsedMask, i);
                node->m_NumFree += 1;
                if (FEPoolDetail::TestBit(node->m_DataEndFlag, i)) {
                    FEPoolDetail::ClearBit(node->m_DataEndFlag, i);
                    break;
                }
            }
            this->AfterFree(node, prev, static_cast<unsigned>(slot));
            return;
        }
    }
};

// ---------------------------------------------------------------------------
// Zero-terminated 8-bit texts packed into nodes of N characters; a free
// character is zero.

template <unsigned N>
struct StringPoolNode {
    StringPoolNode* pNext = nullptr;
    unsigned int m_NumFree = N;
    char m_Chars[N] = {};

    bool Holds(const void* p) const
    {
        const char* c = static_cast<const char*>(p);
        return c >= m_Chars && c < m_Chars + N;
    }
};

template <unsigned N>
class StringPool {
public:
    using Node = StringPoolNode<N>;

    Node* m_pNodes = nullptr;  // newest first

    constexpr StringPool() = default;

    // Room for a text of `len` characters and its terminator. An empty text
    // is the shared empty string: a lone zero in a node could not be told
    // from free space. Null when len + 1 exceeds a node.
    char* Alloc(unsigned len)
    {
        if (len == 0)
            return EmptyString();
        if (len >= N)
            return nullptr;
        for (Node* node = m_pNodes; node; node = node->pNext) {
            if (node->m_NumFree <= len)
                continue;
            int start = FindRoom(node, len);
            if (start >= 0) {
                node->m_NumFree -= len + 1;
                return node->m_Chars + start;
            }
        }
        Node* node = new Node();
        node->pNext = m_pNodes;
        m_pNodes = node;
        node->m_NumFree -= len + 1;
        return node->m_Chars;
    }

    // A pooled copy of s; null for null or a text longer than a node allows.
    char* Copy(const char* s)
    {
        if (!s)
            return nullptr;
        size_t len = std::strlen(s);
        if (len >= N)
            return nullptr;
        char* d = Alloc(static_cast<unsigned>(len));
        if (d && len)
            std::memcpy(d, s, len);
        return d;
    }

    // Zeroes the text's characters and releases its node when wholly free.
    // Null, the empty string and addresses in no node are ignored.
    void Free(char* s)
    {
        if (!s || s == EmptyString())
            return;
        Node* prev = nullptr;
        for (Node* node = m_pNodes; node; prev = node, node = node->pNext) {
            if (!node->Holds(s))
                continue;
            unsigned len = 0;
            char* end = node->m_Chars + N;
            while (s + len < end && s[len])
                s[len++] = 0;
            node->m_NumFree += len + 1;
            if (node->m_NumFree >= N) {
                (prev ? prev->pNext : m_pNodes) = node->pNext;
                delete node;
            }
            return;
        }
    }

    static char* EmptyString()
    {
        static char empty[1] = {0};
        empty[0] = 0;
        return empty;
    }

    unsigned GetNumNodes() const
    {
        unsigned n = 0;
        for (Node* node = m_pNodes; node; node = node->pNext)
            ++n;
        return n;
    }

private:
    // len + 1 zero characters starting at 0 or right after a zero, so that
    // the previous text keeps its terminator.
    static int FindRoom(const Node* node, unsigned len)
    {
        for (unsigned i = 0; i + len < N; ++i) {
            if (i > 0 && node->m_Chars[i - 1] != 0)
                continue;
            unsigned k = 0;
            while (k <= len && node->m_Chars[i + k] == 0)
                ++k;
            if (k > len)
                return static_cast<int>(i);
            i += k;  // the non-zero character at i + k cannot start a run
        }
        return -1;
    }
};

// ---------------------------------------------------------------------------
// Blocks of any size, 64 per node, one slot pool per exact size: objects of
// the same layout share nodes.

struct FESlotNode {
    FESlotNode* pNext = nullptr;
    unsigned short SlotSize = 0;
    unsigned short SlotsUsed = 0;
    uint64_t SlotMask = 0;
    unsigned char* pData = nullptr;  // 64 slots

    static constexpr unsigned SLOTS = 64;
    // Slots are placed on 8-byte steps so that every block is aligned for
    // the words and floats the scripts write into it.
    unsigned Stride() const { return (SlotSize + 7u) & ~7u; }
    bool Holds(const void* p) const
    {
        const unsigned char* c = static_cast<const unsigned char*>(p);
        return c >= pData && c < pData + SLOTS * Stride();
    }
};

struct FESlotPool {
    FESlotPool* pNext = nullptr;
    FESlotNode* Slots = nullptr;  // newest first
    unsigned short SlotSize = 0;

    void* Alloc();
    // False when no node of this pool holds p.
    bool Free(void* p);
};

class FEMultiPool {
public:
    FESlotPool* m_pPools = nullptr;  // newest first

    constexpr FEMultiPool() = default;

    // Null for 0 and for sizes a slot node cannot describe (above 65535).
    void* Alloc(unsigned size);
    void Free(void* p);

    unsigned GetNumSlotPools() const;
    FESlotPool* FindSlotPool(unsigned size) const;
};

// ---------------------------------------------------------------------------
// Classes that live in a pool. A derived class larger than T falls back to
// the general allocator, and delete tells the two apart.

template <class T, unsigned N>
class PooledObject {
public:
    static inline ObjectPool<T, N> s_NodePool;

    static void* operator new(size_t size)
    {
        if (size > sizeof(T))
            return ::operator new(size);
        return s_NodePool.AllocSingle();
    }
    static void operator delete(void* p)
    {
        if (!p)
            return;
        if (s_NodePool.Holds(p))
            s_NodePool.Free(p);
        else
            ::operator delete(p);
    }
};

// Arrays of T with a two-slot header holding the count, so that n elements
// take n + 2 slots and a node of N holds at most N - 2 of them.
template <class T, unsigned N>
class PooledArrayObject {
public:
    static inline ObjectArrayPool<T, N> s_NodeArrayPool;

    static constexpr unsigned HEADER_SLOTS = 2;
    static constexpr unsigned MAX_COUNT = N - HEADER_SLOTS;

    // n value-initialised elements; null for n = 0 or n > MAX_COUNT.
    static T* NewArray(unsigned n)
    {
        if (n == 0 || n > MAX_COUNT)
            return nullptr;
        T* run = s_NodeArrayPool.Alloc(n + HEADER_SLOTS);
        if (!run)
            return nullptr;
        *reinterpret_cast<unsigned*>(run) = n;
        T* first = run + HEADER_SLOTS;
        for (unsigned i = 0; i < n; ++i)
            ::new (static_cast<void*>(first + i)) T();
        return first;
    }
    static unsigned ArrayCount(const T* first)
    {
        return first ? *reinterpret_cast<const unsigned*>(first - HEADER_SLOTS) : 0;
    }
    static void DeleteArray(T* first)
    {
        if (!first)
            return;
        unsigned n = ArrayCount(first);
        for (unsigned i = 0; i < n; ++i)
            first[i].~T();
        s_NodeArrayPool.Free(first - HEADER_SLOTS);
    }
};

// Arrays of plain records without a header: n elements take n slots.
template <class T, unsigned N>
class LeanPooledObject {
public:
    static inline ObjectArrayPool<T, N> s_NodeArrayPool;

    static constexpr unsigned MAX_COUNT = N;

    // n zeroed elements; null for n = 0 or n > N.
    static T* NewArray(unsigned n)
    {
        T* run = s_NodeArrayPool.Alloc(n);
        if (run)
            std::memset(static_cast<void*>(run), 0, n * sizeof(T));
        return run;
    }
    static void DeleteArray(T* first) { s_NodeArrayPool.Free(first); }
};

// The engine's shared pools.
extern ObjectPool<FEObject*, 256> s_SingleTargetPool;
extern ObjectArrayPool<FEObject*, 256> s_MultiTargetPool;
extern StringPool<2048> ObjectNamePool;
extern StringPool<1024> s_ScriptNamePool;
extern ObjectArrayPool<short, 2048> s_WideStringPool;
extern FEMultiPool ObjDataPool;
