/*
 * Gives a text object its characters, either assigned directly or fetched by hash through an
 * installed callback. Both lookup setters end in a refresh, so hash and type may be set in either
 * order.
 */
#include "Global/src/FEng/FEString.h"

#include <cstdio>

#include "Global/src/FEng/FEHash.h"

FELookupStringFn gFELookupString = nullptr;

FEString::FEString() : LookupType(0), Justification(0), Leading(0), LookupHash(0)
{
    Type = FE_String;
}

FEString::FEString(const FEString& src)
    : FEObject(src), string(), LookupType(src.LookupType), Justification(src.Justification), Leading(src.Leading),
      LookupHash(src.LookupHash)
{
    string = src.string;
}

FEString::~FEString() {}

FEObject* FEString::Clone()
{
    return new FEString(*this);
}

bool FEString::SetString(const char* s)
{
    return string.Assign(s);
}

bool FEString::SetString(const short* s)
{
    return string.Assign(s);
}

void FEString::SetLookupID(const char* id)
{
    LookupHash = id ? FEHashUpper(id) : 0;
    RefreshLookupString();
}

void FEString::SetLookupType(unsigned char t)
{
    LookupType = t;
    RefreshLookupString();
}

void FEString::RefreshLookupString()
{
    // Any other type keeps the present text, so leaving type 1 does not clear what was looked up.
    if (LookupType != 1)
        return;
    // Stays false when no callback is installed, which selects the locale message below.
    bool loaded = false;
    const short* text = gFELookupString ? gFELookupString(LookupHash, loaded) : nullptr;
    if (text) {
        string.ConvertToSpecial(text);
        return;
    }
    char missing[64];
    if (loaded)
        std::snprintf(missing, sizeof missing, "\\sr255\\ID 0x%08X MISSING", LookupHash);
    else
        std::snprintf(missing, sizeof missing, "\\sr255\\Locale File Not Loaded");
    string.ConvertToSpecial(missing);
}
