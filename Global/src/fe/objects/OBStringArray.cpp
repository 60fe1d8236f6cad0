/*
 * Fills text objects of a screen package with strings obtained from callbacks. The list stores no
 * text, only the index of its current entry, so Scroll, NextLetter and LastLetter change that
 * index and then have Reorganize ask for every row again. Initialize has to run first, because it
 * binds the rows by name. The chooser follows the same pattern with one value: its setters bring
 * the value into range and Update writes the text.
 */
#include "Global/src/fe/objects/OBStringArray.h"

#include <cstdio>

#include "Global/src/FEng/FEObject.h"
#include "Global/src/FEng/FEString.h"
#include "Global/src/fe/Package.h"

namespace {

FEString* AsString(FEObject* obj)
{
    // The type tag is checked before the cast, so an object of another kind under the expected
    // name counts as absent.
    return obj != nullptr && obj->Type == FE_String ? static_cast<FEString*>(obj) : nullptr;
}

}  // namespace

cOBStringArray::~cOBStringArray()
{
    delete[] mppStrings;
}

void cOBStringArray::Initialize(tCallback callback, cPackage* package, const char* prefix, unsigned int visible,
                                unsigned int total, unsigned int current, const char* packageName, bool wrapping)
{
    mpCallback = callback;
    mulNumVisible = visible;
    mulNumTotal = total;
    mlCurrent = current < total ? static_cast<long>(current) : 0;
    mbWrapping = wrapping;
    // A repeated call frees the earlier row array, but not the strings it pointed at.
    delete[] mppStrings;
    mppStrings = visible > 0 ? new FEString*[visible] : nullptr;
    const char* where = packageName != nullptr ? packageName : package != nullptr ? package->mpPackageName : nullptr;
    for (unsigned int row = 0; row < visible; ++row) {
        char name[256];
        std::snprintf(name, sizeof name, "%s %lu", prefix != nullptr ? prefix : "NICKNAME",
                      static_cast<unsigned long>(row + 1));
        mppStrings[row] = AsString(cPackage::FindObject(where, name));
    }
    Reorganize();
}

// The current entry goes to row visible / 2 and the others fan out from it. With 5 rows and entry
// 8 of 10, rows 2, 3, 4 show 8, 9, 0 and rows 1, 0 show 7, 6. A list shorter than the rows repeats
// its entries.
void cOBStringArray::Reorganize()
{
    if (mppStrings == nullptr)
        return;
    const long total = static_cast<long>(mulNumTotal);
    const long half = static_cast<long>(mulNumVisible / 2);
    auto show = [this, total](long row, long entry) {
        FEString* s = mppStrings[row];
        if (s == nullptr)
            return;
        const char* text = mpCallback != nullptr && total > 0 ? mpCallback(static_cast<unsigned>(entry)) : nullptr;
        s->SetString(text != nullptr ? text : "");
    };
    long entry = mlCurrent;
    for (long row = half; row < static_cast<long>(mulNumVisible); ++row) {
        show(row, entry);
        entry = total > 0 ? (entry + 1) % total : 0;
    }
    entry = mlCurrent;
    for (long row = half - 1; row >= 0; --row) {
        // Adding the total first keeps the remainder from going negative: entry 0 of 10 steps back
        // to 9.
        entry = total > 0 ? (entry + total - 1) % total : 0;
        show(row, entry);
    }
}

// An overshoot lands on the opposite end and the remainder is dropped: entry 8 of 10 scrolled by 5
// gives 0, not 3.
void cOBStringArray::Scroll(int delta)
{
    mlCurrent += delta;
    if (mlCurrent < 0)
        mlCurrent = mulNumTotal > 0 ? static_cast<long>(mulNumTotal) - 1 : 0;
    else if (mlCurrent >= static_cast<long>(mulNumTotal))
        mlCurrent = 0;
    Reorganize();
}

// The first character of an entry as an unsigned value; -1 when there is no
// text.
int cOBStringArray::FirstChar(long index) const
{
    const char* text = mpCallback(static_cast<unsigned>(index));
    return text != nullptr ? static_cast<unsigned char>(text[0]) : -1;
}

// Searches from the entry after the current one to the end, then from the top, for a first
// character above the threshold. A null text ends the search without moving.
void cOBStringArray::NextLetter()
{
    if (mpCallback == nullptr || mulNumTotal == 0)
        return;
    const int own = FirstChar(mlCurrent);
    if (own < 0)
        return;
    // Past "Z" a wrapping list starts over from the beginning of the alphabet.
    const int c = own >= 'Z' && mbWrapping ? 0 : own;
    const long total = static_cast<long>(mulNumTotal);
    for (int pass = 0; pass < 2; ++pass) {
        for (long i = pass == 0 ? mlCurrent + 1 : 0; i < total; ++i) {
            const int f = FirstChar(i);
            if (f < 0)
                return;
            // The second test matters after a wrap, when the threshold 0 would let the entry's own
            // letter match again.
            if (f > c && f != own) {
                mlCurrent = i;
                Reorganize();
                return;
            }
        }
    }
}

void cOBStringArray::LastLetter()
{
    if (mpCallback == nullptr || mulNumTotal == 0)
        return;
    const int own = FirstChar(mlCurrent);
    if (own < 0)
        return;
    // 127 lies above the ASCII letters, so from "A" a wrapping list finds its last entry with a
    // different letter.
    const int c = own < 'B' && mbWrapping ? 127 : own;
    const long total = static_cast<long>(mulNumTotal);
    for (int pass = 0; pass < 2; ++pass) {
        for (long i = pass == 0 ? mlCurrent - 1 : total - 1; i >= 0; --i) {
            const int f = FirstChar(i);
            if (f < 0)
                return;
            if (f < c && f != own) {
                mlCurrent = i;
                Reorganize();
                return;
            }
        }
    }
}

void cOBStringChooser::Initialize(const char* objectName, cPackage* package, int value, int range,
                                  tCallback callback, void* data, bool wrap)
{
    mpobStringObject =
        objectName != nullptr && package != nullptr ? AsString(package->FindObject(objectName)) : nullptr;
    mlValue = value;
    mlRange = range;
    mpCallback = callback;
    mpvData = data;
    mbWrap = wrap;
    Update();
}

void cOBStringChooser::SetValue(int value)
{
    // With a range of 5, 7 becomes 4 and -1 becomes 0; an empty range gives 0.
    mlValue = value < 0 ? 0 : value >= mlRange ? (mlRange > 0 ? mlRange - 1 : 0) : value;
    Update();
}

void cOBStringChooser::ChangeValue(int delta)
{
    mlValue += delta;
    const long last = mlRange > 0 ? mlRange - 1 : 0;
    if (mlValue > last)
        mlValue = mbWrap ? 0 : last;
    else if (mlValue < 0)
        mlValue = mbWrap ? last : 0;
    Update();
}

void cOBStringChooser::Update()
{
    if (mpobStringObject == nullptr || mpCallback == nullptr)
        return;
    // A null text leaves the old string showing, whereas the list blanks such a row.
    if (const char* text = mpCallback(mpvData, static_cast<int>(mlValue)))
        mpobStringObject->SetString(text);
}
