// A growable array of pointers kept as a chain of fixed blocks, so that
// growing never moves the elements already handed out.
#pragma once

#include <new>

#include "bWare/inc/bMemory.h"

template <typename T>
class bTArray {
public:
    bTArray() = default;
    bTArray(const bTArray&) = delete;
    bTArray& operator=(const bTArray&) = delete;
    ~bTArray() { Free(); }

    // At least count elements afterwards; new elements are null.
    void GrowArrayTo(int count)
    {
        Block** link = &first;
        int capacity = 0;
        while (*link) {
            capacity += BLOCK_ELEMENTS;
            link = &(*link)->next;
        }
        while (capacity < count) {
            *link = new (bMalloc(sizeof(Block), 0)) Block();
            capacity += BLOCK_ELEMENTS;
            link = &(*link)->next;
        }
        if (count > size)
            size = count;
    }

    // index must be below Size().
    T*& operator[](int index)
    {
        Block* block = first;
        for (; index >= BLOCK_ELEMENTS; index -= BLOCK_ELEMENTS)
            block = block->next;
        return block->items[index];
    }

    int Size() const { return size; }

    void Free()
    {
        while (first) {
            Block* next = first->next;
            bFree(first);
            first = next;
        }
        size = 0;
    }

private:
    static constexpr int BLOCK_ELEMENTS = 16;
    struct Block {
        Block* next = nullptr;
        T* items[BLOCK_ELEMENTS] = {};
    };
    Block* first = nullptr;
    int size = 0;
};
