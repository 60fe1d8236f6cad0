/*
 * Text entry in three forms: a grid of letters, a grid of digits, and slots that cycle through a
 * character set. In both grids Initialize binds objects by name and allocates mName, SwitchNode
 * moves the cursor, and the accept call turns the cell under it into an edit of mName, shows the
 * result and queues "DONE" for the end key. Until Initialize has run, mName is null and accepting
 * returns false. Setting a text resets the edit position to 0 but keeps the text, so typing then
 * replaces it. The slot entry records its choices in macString as it redraws.
 */
#include "Global/src/fe/objects/OBKeyboard.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "Global/src/FEng/FEHash.h"
#include "Global/src/FEng/FEObject.h"
#include "Global/src/FEng/FEScript.h"
#include "Global/src/FEng/FEString.h"
#include "Global/src/FEng/FEngine.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/fe/Package.h"
#include "Global/src/fe/resources/Font.h"
#include "Global/src/sound/SFXManager.h"

namespace {

// Each name is both the package object to look up and the source of the cell's character. A wide
// key repeats its name, so its cells share one object and the cursor crosses them in one step.
const char* const kKeyNames[cOBKeyboard::ROWS][cOBKeyboard::COLUMNS] = {
    {"A", "B", "C", "D", "E", "F", "G"},     {"H", "I", "J", "K", "L", "M", "N"},
    {"O", "P", "Q", "R", "S", "T", "U"},     {"V", "W", "X", "Y", "Z", ".", "!"},
    {"DEL", "DEL", "SPC", "SPC", "SPC", "END", "END"},
};

const char* const kPadNames[cOBNumpad::ROWS][cOBNumpad::COLUMNS] = {
    {"1", "2", "3"}, {"4", "5", "6"}, {"7", "8", "9"}, {"DEL", "0", "END"}};

FEngine* Engine()
{
    // May still be null when neither place holds an engine, so the caller has to check.
    return pFEManager != nullptr && pFEManager->mFEng != nullptr ? pFEManager->mFEng : cPackage::mpFEng;
}

FEString* AsString(FEObject* obj)
{
    // The type tag is tested before the cast; an object of another type counts as missing, and the
    // widget then keeps its text without showing it.
    return obj != nullptr && obj->Type == FE_String ? static_cast<FEString*>(obj) : nullptr;
}

// Where a widget finds its objects: the named package, else the screen's.
void WhereFrom(char* out, size_t size, const char* packageName, cPackage* screen)
{
    const char* name = packageName != nullptr ? packageName : screen != nullptr ? screen->mpPackageName : "";
    std::snprintf(out, size, "%s", name);
}

// An engine message for the package's own responses.
void QueueToPackage(const char* packageName, const char* message)
{
    FEngine* engine = Engine();
    if (engine == nullptr)
        return;
    // A package that is not in the engine's list may still be among the idle ones; if it is in
    // neither, the message is dropped.
    FEPackage* pkg = engine->PackList.FindPackage(packageName);
    if (pkg == nullptr)
        pkg = engine->FindIdlePackage(packageName);
    if (pkg != nullptr)
        engine->QueueMessage(FEHashUpper(message), nullptr, pkg, FEMsgTarget(FE_MsgPackage), 0);
}

// The key's "SELECTED" script played from its start.
void PlaySelected(FEObject* key)
{
    if (key == nullptr)
        return;
    FEScript* s = key->FindScript(FEHashUpper("SELECTED"));
    if (s == nullptr)
        return;
    // A key pressed twice in a row already has this script as its current one, so it is restarted
    // instead of set.
    if (key->pCurrentScript == s)
        key->RestartCurrentScript();
    else
        key->SetScript(s);
}

void PlaceOn(FEObject* cursor, FEObject* key)
{
    if (cursor != nullptr && key != nullptr && key->HasData(sizeof(FEObjData)))
        cursor->SetPosition(key->pData->Pos, false);
}

}  // namespace

cOBKeyboard::cOBKeyboard() : cFEObjectArray(ROWS, COLUMNS) {}

cOBKeyboard::~cOBKeyboard()
{
    delete[] mName;
}

void cOBKeyboard::Initialize(cPackage* screen, int maxLength, const char* stringObject, const char* initialText,
                             const char* packageName, bool autoMixCase, rFont* widthFont, float maxWidth)
{
    mParentPackage = screen;
    mbAutoMixCase = autoMixCase;
    mpMaxLineWidthFont = widthFont;
    mfMaxLineWidth = maxWidth;
    WhereFrom(mPackageName, sizeof mPackageName, packageName, screen);
    for (int r = 0; r < ROWS; ++r) {
        for (int c = 0; c < COLUMNS; ++c) {
            const char* name = kKeyNames[r][c];
            // The length test comes first so that the letter keys D and S stay letters. Longer
            // names go by their first letter: "DEL" gives 64, "SPC" gives 32 and "END" gives 35.
            char data = name[1] == '\0' ? name[0] : name[0] == 'D' ? KEY_DELETE : name[0] == 'S' ? KEY_SPACE : KEY_END;
            InitData(r, c, data, cPackage::FindObject(mPackageName, name));
        }
    }
    QueueToPackage(mPackageName, "SET CURSOR");
    mCursor = cPackage::FindObject(mPackageName, "CURSOR");
    mString = AsString(cPackage::FindObject(mPackageName, stringObject));
    if (maxLength < 0)
        maxLength = 0;
    // Frees the buffer of an earlier Initialize, so the widget can be bound again.
    delete[] mName;
    // One byte more than the limit, for the terminator: a limit of 12 allocates 13.
    mStringLength = maxLength + 1;
    mName = new char[static_cast<unsigned>(mStringLength)]();
    // Needs the buffer, its length and the bound objects, so it comes after them.
    SetString(initialText);
    // Matches the capitals the loop above stored in the cells; ToggleCase relies on flag and cells
    // agreeing.
    mIsUpperCase = true;
}

void cOBKeyboard::SetString(const char* text)
{
    if (mName == nullptr)
        return;
    // Text longer than the buffer is cut to mStringLength - 1 characters.
    std::snprintf(mName, static_cast<size_t>(mStringLength), "%s", text != nullptr ? text : "");
    ShowText();
    // With "BOB" in the buffer, typing A writes 'A' at 0 and a terminator at 1, so nothing of the
    // old text remains.
    mCurrentPosition = 0;
    // The last cell of the end key, so accepting at once finishes with the text as it stands.
    Set(4, 6);
    PlaceCursor();
}

void cOBKeyboard::ShowText()
{
    if (mString != nullptr)
        mString->SetString(GetText());
}

void cOBKeyboard::PlaceCursor()
{
    PlaceOn(mCursor, GetCurrentObject());
}

void cOBKeyboard::SetAcceptSound(unsigned event)
{
    if (mParentPackage != nullptr)
        mParentPackage->SetButtonSound(ePKS_ACCEPT, event);
}

void cOBKeyboard::SwitchNode(int rows, int columns)
{
    // The base moves the cursor first, because PlaceCursor reads the object of the node it lands
    // on.
    cFEObjectArray::SwitchNode(rows, columns);
    PlaceCursor();
    if (mParentPackage != nullptr) {
        for (ePKS_BUTTON_SOUNDS b : {ePKS_UP, ePKS_DOWN, ePKS_LEFT, ePKS_RIGHT})
            mParentPackage->SetButtonSound(b, ET_SE_MENU_GEN_CURSOR);
    }
}

bool cOBKeyboard::TooWide() const
{
    if (mpMaxLineWidthFont == nullptr)
        return false;
    // The text is widened through unsigned char, so that characters above 127 do not turn
    // negative. At most 255 characters are measured, which leaves room for the terminator.
    short wide[256];
    int n = 0;
    for (; mName[n] != '\0' && n < 255; ++n)
        wide[n] = static_cast<unsigned char>(mName[n]);
    wide[n] = 0;
    // A line exactly as wide as the limit still fits.
    return mpMaxLineWidthFont->GetLineWidth(wide, nullptr, 0) > mfMaxLineWidth;
}

// Types one character (or deletes, or ends); the key is the one pressed, or
// null for a USB keyboard.
bool cOBKeyboard::Type(char c, FEObject* key, bool fromGrid)
{
    if (mName == nullptr)
        return false;
    const int maxLength = mStringLength - 1;
    bool done = false;
    // Letters are capitals at the start and after a space, lower case elsewhere: N, E, W, space, Y
    // gives "New Y". This overrides the case shown on the keys. The delete, space and end codes
    // are not letters and pass through unchanged.
    if (mbAutoMixCase && std::isalpha(static_cast<unsigned char>(c))) {
        const bool capital = mCurrentPosition == 0 || mName[mCurrentPosition - 1] == ' ';
        c = static_cast<char>(capital ? std::toupper(static_cast<unsigned char>(c))
                                      : std::tolower(static_cast<unsigned char>(c)));
    }
    if (fromGrid && c == KEY_DELETE) {
        // At position 0 the buffer may still hold the text given to SetString, so delete clears
        // the whole of it.
        if (mCurrentPosition == 0) {
            mName[0] = '\0';
            SetAcceptSound(ET_SE_MENU_INVALID);
        } else {
            mName[--mCurrentPosition] = '\0';
            SetAcceptSound(ET_SE_ALPHABET_CANCEL);
        }
        ShowText();
    } else if (fromGrid && c == KEY_END) {
        // The buffer is tested, not the position, so a preset text can be finished untouched. A
        // text of spaces passes here; TestSpaces is the separate check for that.
        if (mName[0] == '\0' && mCheckLast) {
            SetAcceptSound(ET_SE_MENU_INVALID);
        } else {
            QueueToPackage(mPackageName, "DONE");
            SetAcceptSound(ET_SE_MENU_GEN_CURSOR_SELECT);
            done = true;
        }
    } else {
        SetAcceptSound(ET_SE_MENU_GEN_CURSOR_SELECT);
        // The space key comes here too, as an ordinary character. With a limit of 3, characters go
        // to positions 0 to 2 and the terminator to 3 at most.
        if (mCurrentPosition < maxLength) {
            mName[mCurrentPosition++] = c;
            mName[mCurrentPosition] = '\0';
            // The width is known only with the character in place, so it is typed first and taken
            // back if the line has become too wide.
            if (TooWide()) {
                mName[--mCurrentPosition] = '\0';
                SetAcceptSound(ET_SE_MENU_INVALID);
            }
        } else {
            SetAcceptSound(ET_SE_MENU_INVALID);
        }
        ShowText();
    }
    // Runs for refused keys as well; a null key, from a USB keyboard, plays nothing.
    PlaySelected(key);
    return done;
}

bool cOBKeyboard::AcceptLetter()
{
    return Type(GetCurrentChar(), GetCurrentObject(), true);
}

bool cOBKeyboard::AcceptUSBKBLetter(char letter)
{
    // Backspace deletes; a printable character is typed as it is (an at sign
    // or a number sign too: only the grid's keys mean delete and end).
    if (letter == 8)
        Type(KEY_DELETE, nullptr, true);
    else if (letter >= 32 && letter <= 126)
        Type(letter, nullptr, false);
    return false;
}

// Changes both what the letter cells type and the labels on their keys. With mbAutoMixCase set,
// Type still decides the case of the letters entered.
void cOBKeyboard::ToggleCase()
{
    mIsUpperCase = !mIsUpperCase;
    for (int r = 0; r < ROWS; ++r) {
        for (int c = 0; c < COLUMNS; ++c) {
            char data = 0;
            GetData(r, c, data);
            // Skips the punctuation and the special codes, which have no other case.
            if (!std::isalpha(static_cast<unsigned char>(data)))
                continue;
            // ASCII cases lie 32 apart: 'A' is 65 and 'a' is 97. The flag was flipped above, so it
            // already names the case wanted.
            data = static_cast<char>(mIsUpperCase ? data - 32 : data + 32);
            ChangeData(r, c, data);
            if (FEString* key = AsString(GetObject(r, c))) {
                const char text[2] = {data, '\0'};
                key->SetString(text);
            }
        }
    }
    if (mParentPackage != nullptr)
        mParentPackage->SetButtonSound(ePKS_BUTTON1, ET_SE_ALPHABET_CANCEL);
}

void cOBKeyboard::SetUpperCase()
{
    if (!mIsUpperCase)
        ToggleCase();
}

bool cOBKeyboard::TestSpaces() const
{
    for (const char* p = GetText(); *p != '\0'; ++p)
        if (*p != ' ')
            return true;
    return false;
}

cOBNumpad::cOBNumpad() : cFEObjectArray(ROWS, COLUMNS) {}

cOBNumpad::~cOBNumpad()
{
    delete[] mName;
}

void cOBNumpad::Initialize(cPackage* screen, int digits, const char* stringObject, int initialNumber,
                           const char* packageName)
{
    WhereFrom(mPackageName, sizeof mPackageName, packageName, screen);
    for (int r = 0; r < ROWS; ++r) {
        for (int c = 0; c < COLUMNS; ++c) {
            const char* name = kPadNames[r][c];
            // Digits are stored as values, "7" as 7, and the special keys as negative numbers that
            // cannot be mistaken for a digit.
            short data = name[1] == '\0' ? static_cast<short>(name[0] - '0') : name[0] == 'D' ? KEY_DELETE : KEY_END;
            InitData(r, c, data, cPackage::FindObject(mPackageName, name));
        }
    }
    QueueToPackage(mPackageName, "SET CURSOR");
    mCursor = cPackage::FindObject(mPackageName, "CURSOR");
    mString = AsString(cPackage::FindObject(mPackageName, stringObject));
    mNumDigits = digits < 1 ? 1 : digits > MAX_DIGITS ? MAX_DIGITS : digits;
    delete[] mName;
    mName = new char[static_cast<unsigned>(mNumDigits + 1)]();
    // Ten to the power of the digit count, one above the largest number: 3 digits give 1000. The
    // cap of 9 digits keeps this within a 32-bit int.
    mMaxNumber = 1;
    for (int i = 0; i < mNumDigits; ++i)
        mMaxNumber *= 10;
    SetNumber(initialNumber);
}

void cOBNumpad::SetNumber(int number)
{
    if (mName == nullptr)
        return;
    if (number > mMaxNumber - 1)
        number = mMaxNumber - 1;
    // Zero and negative numbers show as an empty text, which GetNumber then reads as -1, not 0.
    if (number <= 0)
        mName[0] = '\0';
    else
        std::snprintf(mName, static_cast<size_t>(mNumDigits + 1), "%ld", static_cast<long>(number));
    ShowText();
    mCurrentPosition = 0;
    Set(0, 0);
    PlaceCursor();
}

int cOBNumpad::GetNumber() const
{
    if (mName == nullptr || mName[0] == '\0')
        return -1;
    int value = 0;
    // Leading zeros are harmless: "042" gives 0, 4, then 42.
    for (const char* p = mName; *p >= '0' && *p <= '9'; ++p)
        value = value * 10 + (*p - '0');
    return value;
}

void cOBNumpad::ShowText()
{
    if (mString != nullptr && mName != nullptr)
        mString->SetString(mName);
}

void cOBNumpad::PlaceCursor()
{
    PlaceOn(mCursor, GetCurrentObject());
}

void cOBNumpad::SwitchNode(int rows, int columns)
{
    cFEObjectArray::SwitchNode(rows, columns);
    PlaceCursor();
}

// Applies the key under the cursor and returns true for the end key, even when the text is empty.
// A digit beyond the last place is ignored.
bool cOBNumpad::AcceptNumber()
{
    if (mName == nullptr)
        return false;
    const short key = GetCurrentShort();
    bool done = false;
    if (key == KEY_DELETE) {
        // Before the first digit is typed, delete clears a preset number whole.
        if (mCurrentPosition == 0)
            mName[0] = '\0';
        else
            mName[--mCurrentPosition] = '\0';
    } else if (key == KEY_END) {
        QueueToPackage(mPackageName, "DONE");
        done = true;
    } else if (key >= 0 && key <= 9 && mCurrentPosition < mNumDigits) {
        mName[mCurrentPosition++] = static_cast<char>('0' + key);
        mName[mCurrentPosition] = '\0';
        // Once the last place is filled the cursor jumps to the end key, so the next accept
        // finishes.
        if (mCurrentPosition == mNumDigits) {
            Set(3, 2);
            PlaceCursor();
        }
    }
    ShowText();
    PlaySelected(GetCurrentObject());
    return done;
}

namespace {

// The longest colour markup of the slot being chosen, with its terminator.
constexpr long MARKUP_SIZE = 48;

}  // namespace

void cOBUserName::Initialize(const char* characterSet, unsigned int slots, char nullCharacter,
                             const char* packageName, const char* stringObject)
{
    // The pointer is kept, not the characters, so the set must outlive this object.
    mpcCharacterSet = characterSet != nullptr ? characterSet : "";
    mlNumCharacterSet = static_cast<long>(std::strlen(mpcCharacterSet));
    // With 48 bytes set aside for markup, at most 208 slots are offered.
    const long most = TEXT_SIZE - MARKUP_SIZE;
    mlNumCharacters = static_cast<long>(slots) > most ? most : static_cast<long>(slots);
    mcNullCharacter = nullCharacter;
    mlCurrentIndex = 0;
    mlCharacterIndex = 0;
    std::memset(macString, 0, sizeof macString);
    mpobStringObject = AsString(cPackage::FindObject(packageName, stringObject));
}

// Starts the name over in slot 0 and draws it; Initialize draws nothing by itself.
void cOBUserName::Activate()
{
    std::memset(macString, 0, sizeof macString);
    mlCurrentIndex = 0;
    mlCharacterIndex = 0;
    Redraw();
}

void cOBUserName::MoveCursor(int delta)
{
    if (mlNumCharacterSet == 0)
        return;
    mlCharacterIndex += delta;
    // A step past either end lands on the opposite end, whatever its size: in a set of 26, index
    // 24 plus 5 gives 0, not 3.
    if (mlCharacterIndex < 0)
        mlCharacterIndex = mlNumCharacterSet - 1;
    else if (mlCharacterIndex >= mlNumCharacterSet)
        mlCharacterIndex = 0;
    Redraw();
}

bool cOBUserName::SelectCharacter(char c)
{
    for (long i = 0; i < mlNumCharacterSet; ++i) {
        if (mpcCharacterSet[i] == c) {
            mlCharacterIndex = i;
            Redraw();
            return true;
        }
    }
    return false;
}

bool cOBUserName::AcceptCharacter()
{
    // The last slot's character is already in macString from the latest Redraw, so nothing is left
    // to store. With 3 slots, accepting in slots 0 and 1 moves on and in slot 2 returns true.
    if (mlCurrentIndex + 1 >= mlNumCharacters)
        return true;
    ++mlCurrentIndex;
    // The new slot opens on the set's last character, one step before its first.
    mlCharacterIndex = mlNumCharacterSet > 0 ? mlNumCharacterSet - 1 : 0;
    Redraw();
    return false;
}

bool cOBUserName::DeleteCharacter()
{
    if (mlCurrentIndex == 0)
        return true;
    // Clears the slot being left, so that GetName ends at the slot stepped back to.
    macString[mlCurrentIndex] = '\0';
    --mlCurrentIndex;
    const char* at = std::strchr(mpcCharacterSet, macString[mlCurrentIndex]);
    // Resumes on the character chosen there before. The test for '\0' is needed because strchr
    // would find the set's own terminator, an index one past the last character.
    mlCharacterIndex = at != nullptr && macString[mlCurrentIndex] != '\0' ? at - mpcCharacterSet : 0;
    Redraw();
    return false;
}

void cOBUserName::SetSelectionColor(const FEColor& colour)
{
    mstColor = colour;
    Redraw();
}

void cOBUserName::Redraw()
{
    // Holds until Initialize has set the slots, so a colour set earlier is stored without drawing.
    if (mlNumCharacters <= 0)
        return;
    // This is where a choice enters the name; the calls that move the cursor change only the
    // indices.
    if (mlNumCharacterSet > 0)
        macString[mlCurrentIndex] = mpcCharacterSet[mlCharacterIndex];
    char text[TEXT_SIZE];
    int n = 0;
    for (long i = 0; i < mlCurrentIndex; ++i)
        text[n++] = macString[i];
    // The slot being chosen is wrapped in colour markup. With three-digit components this adds 32
    // characters, within the 48 set aside.
    n += std::snprintf(text + n, static_cast<size_t>(TEXT_SIZE - n), "\\r%ld\\\\g%ld\\\\b%ld\\\\a%ld\\%c\\wa255\\",
                       static_cast<long>(mstColor.r), static_cast<long>(mstColor.g), static_cast<long>(mstColor.b),
                       static_cast<long>(mstColor.a), macString[mlCurrentIndex]);
    // snprintf returns the length it wanted to write, which can exceed the buffer, so n is brought
    // back inside it.
    if (n >= TEXT_SIZE)
        n = TEXT_SIZE - 1;
    for (long i = mlCurrentIndex + 1; i < mlNumCharacters && n < TEXT_SIZE - 1; ++i)
        text[n++] = mcNullCharacter;
    text[n < TEXT_SIZE ? n : TEXT_SIZE - 1] = '\0';
    if (mpobStringObject != nullptr)
        mpobStringObject->GetWideStringToModify().ConvertToSpecial(text);
}
