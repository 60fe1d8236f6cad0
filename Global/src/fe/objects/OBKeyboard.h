// Typing with a pad on a screen package. cOBKeyboard: a 5 x 7 grid of letter
// keys with delete, space and end keys, a cursor object on the selected key
// and the text growing in a string object, limited by a length and
// optionally by a width in a font; a USB keyboard types into it as well.
// cOBNumpad: a 4 x 3 grid of digits with delete and end, for numbers of a
// fixed number of digits. cOBUserName: arcade-style entry, a fixed number of
// slots each cycled through a character set, the one being chosen shown in a
// colour. The owning screen forwards pad directions and the accept button.
#pragma once

#include "Global/src/FEng/FETypes.h"
#include "Global/src/fe/objects/FEObjectArray.h"

class cPackage;
class FEObject;
class FEString;
class rFont;

class cOBKeyboard : public cFEObjectArray {
public:
    static constexpr int ROWS = 5;
    static constexpr int COLUMNS = 7;
    // What the special keys type.
    static constexpr char KEY_DELETE = 64;
    static constexpr char KEY_SPACE = 32;
    static constexpr char KEY_END = 35;

    cOBKeyboard();
    ~cOBKeyboard() override;

    // Binds the keys in the named package (the screen's own when null), the
    // "CURSOR" and the text object; the initial text stays until the first
    // character typed replaces it. The cursor starts on the end key.
    void Initialize(cPackage* screen, int maxLength, const char* stringObject, const char* initialText,
                    const char* packageName, bool autoMixCase, rFont* widthFont, float maxWidth);
    void SetString(const char* text);
    void SwitchNode(int rows, int columns) override;
    // True when the end key finished the text.
    bool AcceptLetter();
    // One character typed on a USB keyboard: a printable character is typed,
    // backspace deletes, anything else is dropped. Always false: Enter is
    // the screen's to handle.
    bool AcceptUSBKBLetter(char letter);
    void ToggleCase();
    void SetUpperCase();
    // True when the text holds something other than spaces.
    bool TestSpaces() const;
    const char* GetText() const { return mName != nullptr ? mName : ""; }

    FEObject* mCursor = nullptr;
    FEString* mString = nullptr;
    int mStringLength = 0;
    char* mName = nullptr;
    bool mCheckLast = true;
    int mCurrentPosition = 0;
    cPackage* mParentPackage = nullptr;
    bool mIsUpperCase = true;
    rFont* mpMaxLineWidthFont = nullptr;
    float mfMaxLineWidth = 0.0f;
    bool mbAutoMixCase = false;

private:
    bool Type(char c, FEObject* key, bool fromGrid);
    void ShowText();
    void PlaceCursor();
    void SetAcceptSound(unsigned event);
    bool TooWide() const;
    char mPackageName[128] = {};
};

class cOBNumpad : public cFEObjectArray {
public:
    static constexpr int ROWS = 4;
    static constexpr int COLUMNS = 3;
    static constexpr short KEY_DELETE = -2;
    static constexpr short KEY_END = -1;
    // More digits would not fit the int the number is read into.
    static constexpr int MAX_DIGITS = 9;

    cOBNumpad();
    ~cOBNumpad() override;

    void Initialize(cPackage* screen, int digits, const char* stringObject, int initialNumber,
                    const char* packageName);
    void SetNumber(int number);
    // -1 for an empty text.
    int GetNumber() const;
    void SwitchNode(int rows, int columns) override;
    bool AcceptNumber();

    FEObject* mCursor = nullptr;
    FEString* mString = nullptr;
    int mNumDigits = 0;
    char* mName = nullptr;
    int mCurrentPosition = 0;
    int mMaxNumber = 1;

private:
    void PlaceCursor();
    void ShowText();
    char mPackageName[128] = {};
};

class cOBUserName {
public:
    static constexpr int TEXT_SIZE = 256;

    // Slots beyond what the 256-byte text holds with its colour markup are
    // not offered.
    void Initialize(const char* characterSet, unsigned int slots, char nullCharacter, const char* packageName,
                    const char* stringObject);
    void Activate();
    void MoveCursor(int delta);
    // Puts the cursor on that character of the set (a keyboard typed it);
    // false, and nothing changes, for a character not in the set.
    bool SelectCharacter(char c);
    // True when the last slot was accepted (the name is complete).
    bool AcceptCharacter();
    // True in slot 0: nothing to delete.
    bool DeleteCharacter();
    void SetSelectionColor(const FEColor& colour);
    const char* GetName() const { return macString; }

    FEString* mpobStringObject = nullptr;
    long mlNumCharacters = 0;
    long mlNumCharacterSet = 0;
    long mlCurrentIndex = 0;
    long mlCharacterIndex = 0;
    const char* mpcCharacterSet = "";
    char mcNullCharacter = '_';
    char macString[TEXT_SIZE] = {};
    FEColor mstColor = FEColor(255, 255, 255, 255);

private:
    void Redraw();
};
