// Two text widgets over a screen package. cOBStringArray: a scrolling list
// shown in a fixed number of text rows with the current entry in the middle,
// filled by a callback, with jumps to the next or previous initial letter.
// cOBStringChooser: one text object showing one of a range of values through
// a callback, changed by steps with or without wrap-around.
#pragma once

class cPackage;
class FEString;

class cOBStringArray {
public:
    using tCallback = const char* (*)(unsigned int index);

    cOBStringArray() = default;
    ~cOBStringArray();
    cOBStringArray(const cOBStringArray&) = delete;
    cOBStringArray& operator=(const cOBStringArray&) = delete;

    // The rows are the texts "<prefix> 1", "<prefix> 2" ... ("NICKNAME" when
    // no prefix) of the named package, or of the screen's own without a name.
    void Initialize(tCallback callback, cPackage* package, const char* prefix, unsigned int visible,
                    unsigned int total, unsigned int current, const char* packageName, bool wrapping);
    void Reorganize();
    void Scroll(int delta);
    void NextLetter();
    void LastLetter();
    unsigned int GetSelection() const { return static_cast<unsigned>(mlCurrent); }

    tCallback mpCallback = nullptr;
    FEString** mppStrings = nullptr;
    unsigned int mulNumVisible = 0;
    unsigned int mulNumTotal = 0;
    long mlCurrent = 0;
    bool mbWrapping = false;

private:
    int FirstChar(long index) const;
};

class cOBStringChooser {
public:
    using tCallback = const char* (*)(void* data, int value);

    // Binds the text object of that name in the screen's package and shows
    // the value.
    void Initialize(const char* objectName, cPackage* package, int value, int range, tCallback callback, void* data,
                    bool wrap);
    void SetValue(int value);
    void ChangeValue(int delta);
    void Update();
    int GetValue() const { return static_cast<int>(mlValue); }

    FEString* mpobStringObject = nullptr;
    long mlValue = 0;
    long mlRange = 0;
    bool mbWrap = false;
    tCallback mpCallback = nullptr;
    void* mpvData = nullptr;
};
