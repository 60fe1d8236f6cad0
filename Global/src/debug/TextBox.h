// On-screen debug text boxes. The shipped program has none: the factory
// hands out nothing and printing goes nowhere, so callers need no test.
#pragma once

class cTextBoxBase {
public:
    void Print(const char*, ...) {}
};

class cTextBoxFactory {
public:
    cTextBoxBase* GetTextBox(int, int, int, int) { return nullptr; }
    void DeleteTextBox(cTextBoxBase*) {}
};

extern cTextBoxFactory* pTextBoxFactory;
