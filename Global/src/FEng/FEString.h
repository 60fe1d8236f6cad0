// Text objects: their own text, or one looked up by hash in the localised
// table.
#pragma once

#include "Global/src/FEng/FEObject.h"
#include "Global/src/FEng/FEWideString.h"

// How an FEString finds its text in the localised table. The game installs
// it; without one every look-up reports the locale file as not loaded.
// Returns the text, or null when the table has no such id; `loaded` tells
// whether the locale file is loaded at all.
using FELookupStringFn = const short* (*)(unsigned int hash, bool& loaded);
extern FELookupStringFn gFELookupString;

class FEString : public FEObject, public PooledObject<FEString, 128> {
public:
    FEWideString string;
    unsigned char LookupType;  // 1: looked up by LookupHash
    unsigned char Justification;
    short Leading;
    unsigned int LookupHash;

    using PooledObject<FEString, 128>::operator new;
    using PooledObject<FEString, 128>::operator delete;

    FEString();
    FEString(const FEString& src);
    ~FEString() override;
    FEObject* Clone() override;

    // Assign unchanged: no markup conversion.
    bool SetString(const char* s);
    bool SetString(const short* s);
    const short* GetString() const { return string.GetString(); }
    const FEWideString& GetWideString() const { return string; }
    FEWideString& GetWideStringToModify() { return string; }

    void SetLookupID(const char* id);
    void SetLookupType(unsigned char t);
    void RefreshLookupString();
};
