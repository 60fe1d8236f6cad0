// A fixed stack of ints, sized once, for searches that must not allocate
// while the frame runs.
#pragma once

class tIntStack {
public:
    explicit tIntStack(int capacity);
    virtual ~tIntStack();
    tIntStack(const tIntStack&) = delete;
    tIntStack& operator=(const tIntStack&) = delete;

    // False, and the stack unchanged, when it is full.
    bool Push(int value);
    // The top value; -1 from an empty stack.
    int Pop();
    bool IsEmpty() const { return head == 0; }
    void Reset() { head = 0; }

    int head = 0;  // entries in use
    int size = 0;  // capacity
    int* _n = nullptr;
};
