/*
 * Keeps ints in one array allocated at construction; head counts the entries and is also the index
 * of the next free place.
 */
#include "Global/src/physics/IntStack.h"

#include "bWare/inc/bMemory.h"

tIntStack::tIntStack(int capacity) : size(capacity) {
    _n = static_cast<int*>(bMalloc(capacity * static_cast<int>(sizeof(int)), 0x10));
}

tIntStack::~tIntStack() {
    bFree(_n);
    _n = nullptr;
}

bool tIntStack::Push(int value) {
    if (head >= size) {
        return false;
    }
    _n[head++] = value;
    return true;
}

int tIntStack::Pop() {
    if (head == 0) {
        return -1;
    }
    return _n[--head];
}
