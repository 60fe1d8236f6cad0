// The navigation and typing widgets over packages read by the engine: the
// grid's wrap and multi-cell keys, the list and the chooser, the on-screen
// keyboard (pad and USB), the number pad and arcade name entry, and the
// modified-value slider and the dial.
#include "tests/Global/fe/ob_Fixture.h"

#include <string>

#include "Global/src/FEng/FEMessageResponse.h"
#include "Global/src/fe/Package.h"
#include "Global/src/fe/objects/FEObjectArray.h"
#include "Global/src/fe/objects/OBKeyboard.h"
#include "Global/src/fe/objects/OBSlider.h"
#include "Global/src/fe/objects/OBStringArray.h"
#include "Global/src/fe/resources/Font.h"
#include "Global/src/sound/SFXManager.h"
#include "bWare/inc/bMemory.h"
#include "psx2/src/platUtil/USBKeyboardFE.h"
#include "psx2/src/platUtil/USBKeyboardManager.h"
#include "host/ee/ee.h"
#include "host/usbkb/UsbKbHost.h"

namespace {

using namespace fepkg;

// A screen that only records its button sounds.
class cTestScreen : public cPackage {
public:
    explicit cTestScreen(const char* name) : cPackage(name, 0xFF) {}
};

// A font whose every capital and small letter is 10 wide.
rFont* MakeWideFont()
{
    const int n = 52;
    // Header and glyphs share one block, with the glyph array directly after the header, so mGlyph
    // points into the same allocation.
    size_t bytes = sizeof(tTTFontHeader) + n * sizeof(tTTGlyph);
    auto* block = static_cast<uint8_t*>(bMalloc(static_cast<unsigned>(bytes), 0));
    std::memset(block, 0, bytes);
    auto* header = reinterpret_cast<tTTFontHeader*>(block);
    header->mNumGlyphs = n;
    header->mGlyph = reinterpret_cast<tTTGlyph*>(block + sizeof(tTTFontHeader));
    int k = 0;
    // The glyphs are filled in rising character order, capitals in entries 0 to 25 and small
    // letters in 26 to 51. A space gets none, which the width test counts on.
    for (int c : {'A', 'a'})
        for (int i = 0; i < 26; ++i, ++k)
            header->mGlyph[k] = {static_cast<int16_t>(c + i), 0, 0, 0, 10, 12, 10, 0, nullptr};
    rFont* font = new rFont();
    font->SetFontHeader(header);
    return font;
}

class WidgetTest : public WidgetPackageTest {
protected:
    // The keyboard's package: a text object per key (DEL, SPC and END one
    // object each over their cells), the cursor and the field being typed.
    FEPackage* KeyboardPackage()
    {
        FEPackageBuilder b("keys.fng", "keys.fng");
        TypeSizes(b, {FE_String, FE_Image});
        const Fonts f = AddFonts(b);
        const uint32_t image = b.AddResource("white_panel_16x16", 4, FE_RES_IMAGE);
        uint32_t guid = 1;
        // The 31 keys take guids 1 to 31 in this order, and x is 20 times the guid. Each key so
        // has a place of its own (DEL 580, SPC 600, END 620), and the cursor's x tells which key
        // it stands on.
        const char* keys[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P",
                              "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z", ".", "!", "DEL", "SPC", "END"};
        for (const char* k : keys) {
            FEBuildObject& key = Field(b, guid, k, At(20.0f * static_cast<float>(guid), 100), f.small);
            key.AddScript(PoseScript("SELECTED", At(0, 0)));
            ++guid;
        }
        // The guid is kept because the package's response below is addressed to the cursor:
        // Pad_Button1 makes the package send "Wake", and the cursor answers that by playing
        // "Woken".
        const uint32_t cursorGuid = guid++;
        FEBuildObject& cursor = Object(b, FE_Image, cursorGuid, "CURSOR", At(0, 0, 8, 8), image);
        cursor.AddScript(PoseScript("Woken", At(0, 0, 8, 8)));
        cursor.AddResponse(FEHashUpper("Wake"), {SetScript("Woken")});
        Field(b, guid++, "NAME", At(0, 0), f.small);
        // The chat keyboard wakes on Button1, as a pad's would.
        b.PackageResponses().Response(FEHashUpper("Pad_Button1"),
                                      {FEBuildResponse::Value(FE_RespSendMessage, FEHashUpper("Wake"), cursorGuid)});
        return Load(b);
    }
    FEPackage* NumpadPackage()
    {
        FEPackageBuilder b("pad.fng", "pad.fng");
        TypeSizes(b, {FE_String, FE_Image});
        const Fonts f = AddFonts(b);
        const uint32_t image = b.AddResource("white_panel_16x16", 4, FE_RES_IMAGE);
        uint32_t guid = 1;
        // As on the keyboard, x follows the guid, here in steps of 10, so "1" stands at 20 and END
        // at 120.
        for (const char* k : {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "DEL", "END"}) {
            Field(b, guid, k, At(10.0f * static_cast<float>(guid), 50), f.small);
            ++guid;
        }
        Object(b, FE_Image, guid++, "CURSOR", At(0, 0, 8, 8), image);
        Field(b, guid++, "NUMBER", At(0, 0), f.small);
        return Load(b);
    }
    FEObject* In(FEPackage* p, const char* name) { return p->FindObjectByName(name); }
};

TEST_F(WidgetTest, TheGridWrapsAndCrossesAKeyOfSeveralCellsInOneStep)
{
    FEObject objects[3][4];
    // Each cell stores row * 10 + column, so one read shows both: 23 is row 2, column 3. A move
    // that changed the position but not the current data would be noticed.
    cFEObjectArray grid(3, 4);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            grid.InitData(r, c, static_cast<short>(r * 10 + c), &objects[r][c]);
    // Row 1: cells 1 and 2 are one object.
    grid.InitData(1, 2, static_cast<short>(12), &objects[1][1]);

    // A step goes on while the object under the cursor stays the same. From (1,1) a step right
    // passes cell 2 and stops at 3; from (1,3) a step left stops at cell 2, the near side of the
    // wide key, and the next one passes cell 1 and ends at 0.
    struct Move {
        int fromRow, fromColumn, rows, columns, toRow, toColumn;
    } moves[] = {
        {0, 3, 0, 1, 0, 0},   // right off the last column
        {0, 0, -1, 0, 2, 0},  // up off the first row
        {0, 0, 0, -1, 0, 3},  // left off the first column
        {2, 1, 1, 0, 0, 1},   // down off the last row
        {1, 0, 0, 1, 1, 1},   // onto the wide key
        {1, 1, 0, 1, 1, 3},   // across it in one step
        {1, 3, 0, -1, 1, 2},  // back onto it from the right
        {1, 2, 0, -1, 1, 0},
        {0, 0, 2, 3, 2, 3},   // rows first, then columns
    };
    for (const Move& m : moves) {
        SCOPED_TRACE(testing::Message() << m.fromRow << "," << m.fromColumn << " by " << m.rows << "," << m.columns);
        // Set places the cursor directly, without the skipping that SwitchNode does, so each case
        // starts exactly where it says.
        ASSERT_TRUE(grid.Set(m.fromRow, m.fromColumn));
        grid.SwitchNode(m.rows, m.columns);
        EXPECT_EQ(grid.GetCurrentRow(), m.toRow);
        EXPECT_EQ(grid.GetCurrentColumn(), m.toColumn);
        EXPECT_EQ(grid.GetCurrentShort(), m.toRow * 10 + m.toColumn);
    }
    // Cells outside the grid are refused and change nothing.
    EXPECT_FALSE(grid.Set(3, 0));
    EXPECT_FALSE(grid.InitData(0, 4, 'x', &objects[0][0]));
    EXPECT_FALSE(grid.ChangeData(-1, 0, 'x'));
    // The variable holds a known value first, to show that a refused read does not write to its
    // output.
    char data = 'q';
    EXPECT_FALSE(grid.GetData(0, -1, data));
    EXPECT_EQ(data, 'q');
    EXPECT_EQ(grid.GetObject(5, 5), nullptr);
    // The last move ended in row 2, and the refused Set(3, 0) must not have moved the cursor.
    EXPECT_EQ(grid.GetCurrentRow(), 2);

    // A row that is one object all round does not hold the cursor for ever.
    cFEObjectArray line(1, 3);
    for (int c = 0; c < 3; ++c)
        line.InitData(0, c, 'k', &objects[0][0]);
    // Skipping cells of the same object would never end here, so the search has to stop after one
    // round, which brings it back to column 0.
    line.SwitchNode(0, 1);
    EXPECT_EQ(line.GetCurrentColumn(), 0);
}

// The names are sorted, as the letter jumps need: A is entries 0 and 1, B is 2 and 3, C is 4, Y is
// 5, and Z is 6 and 7. The callback returns null past the end.
const char* const kNames[] = {"Adams", "Allen", "Baker", "Brown", "Cole", "Young", "Zane", "Zeller"};
const char* Names(unsigned i) { return i < 8 ? kNames[i] : nullptr; }

TEST_F(WidgetTest, TheListKeepsTheCurrentEntryInTheMiddleAndJumpsByLetter)
{
    FEPackageBuilder b("list.fng", "list.fng");
    TypeSizes(b, {FE_String});
    const Fonts f = AddFonts(b);
    for (uint32_t row = 1; row <= 5; ++row)
        Field(b, row, "NICKNAME " + std::to_string(row), At(0, 20.0f * static_cast<float>(row)), f.small);
    FEPackage* p = Load(b);
    ASSERT_NE(p, nullptr);
    // The five rows are read afresh at each call and joined, so one comparison covers both their
    // texts and their order.
    auto rows = [&] {
        std::string all;
        for (int r = 1; r <= 5; ++r)
            all += Text(In(p, ("NICKNAME " + std::to_string(r)).c_str())) + (r < 5 ? "|" : "");
        return all;
    };
    cOBStringArray list;
    // The middle of five rows is the third, so the rows show the selection - 2 to + 2. Around
    // entry 0 of 8 with wrapping that is 6, 7, 0, 1, 2.
    list.Initialize(Names, nullptr, nullptr, 5, 8, 0, "list.fng", true);
    EXPECT_EQ(rows(), "Zane|Zeller|Adams|Allen|Baker") << "the last two entries stand above entry 0";
    list.Scroll(-1);
    EXPECT_EQ(list.GetSelection(), 7u);
    // The selection goes from 7 to 0 and then to 1, so the rows now show entries 7, 0, 1, 2 and 3.
    list.Scroll(1);
    list.Scroll(1);
    EXPECT_EQ(rows(), "Zeller|Adams|Allen|Baker|Brown");

    // Going forward lands on the first entry of the next letter, going back on the last entry of
    // the one before: from 2 (Baker) back is 1 (Allen), not 0 (Adams).
    struct Jump {
        unsigned from;
        bool next, wrapping;
        unsigned to;
    } jumps[] = {
        {0, true, true, 2},    // A -> B
        {3, true, true, 4},    // B -> C
        {6, true, true, 0},    // Z wraps to the first that is not Z
        {6, true, false, 6},   // ... and a list that does not wrap stays
        {2, false, true, 1},   // B -> the last of the A's
        {0, false, true, 7},   // A wraps to the last entry
        {0, false, false, 0},
    };
    for (const Jump& j : jumps) {
        SCOPED_TRACE(testing::Message() << j.from << (j.next ? " next" : " previous"));
        list.Initialize(Names, nullptr, nullptr, 5, 8, j.from, "list.fng", j.wrapping);
        j.next ? list.NextLetter() : list.LastLetter();
        EXPECT_EQ(list.GetSelection(), j.to);
    }
}

const char* Value(void* data, int value)
{
    // The text is static because the caller gets a bare pointer that must stay valid after the
    // return. The next call overwrites it, so a result has to be used or copied before then.
    static std::string text;
    text = std::string(static_cast<const char*>(data)) + std::to_string(value);
    return text.c_str();
}

TEST_F(WidgetTest, TheChooserStepsWithAndWithoutWrapping)
{
    FEPackageBuilder b("choose.fng", "choose.fng");
    TypeSizes(b, {FE_String});
    const Fonts f = AddFonts(b);
    Field(b, 1, "VALUE", At(0, 0), f.small);
    FEPackage* p = Load(b);
    ASSERT_NE(p, nullptr);
    cTestScreen screen("choose.fng");
    cOBStringChooser chooser;
    // The prefix travels through the chooser as the callback's data pointer. It is an array
    // because a string literal would not convert to a plain void pointer.
    char prefix[] = "v";
    for (bool wrap : {true, false}) {
        // Four values, 0 to 3, starting at 3. One step up gives 0 with wrapping and stays at 3
        // without; one step down from 0 gives 3 or stays at 0.
        chooser.Initialize("VALUE", &screen, 3, 4, Value, prefix, wrap);
        EXPECT_EQ(Text(In(p, "VALUE")), "v3");
        chooser.ChangeValue(1);
        EXPECT_EQ(chooser.GetValue(), wrap ? 0 : 3);
        chooser.SetValue(0);
        chooser.ChangeValue(-1);
        EXPECT_EQ(chooser.GetValue(), wrap ? 3 : 0);
        EXPECT_EQ(Text(In(p, "VALUE")), wrap ? "v3" : "v0");
    }
    // The chooser is still the one set up without wrapping in the last pass, and a value far past
    // the range ends on the last one, 3.
    chooser.SetValue(99);
    EXPECT_EQ(chooser.GetValue(), 3);
}

TEST_F(WidgetTest, TheKeyboardTypesDeletesAndRefusesAnEmptyEnd)
{
    FEPackage* p = KeyboardPackage();
    ASSERT_NE(p, nullptr);
    cTestScreen screen("keys.fng");
    cOBKeyboard kb;
    kb.Initialize(&screen, 4, "NAME", "OLD", "keys.fng", false, nullptr, 0.0f);
    EXPECT_EQ(Text(In(p, "NAME")), "OLD");
    EXPECT_EQ(kb.GetCurrentObject(), In(p, "END")) << "the cursor starts on the end key";
    EXPECT_EQ(InitKey(In(p, "CURSOR"), FE_TRACK_POSITION, 0), In(p, "END")->pData->Pos.x);

    // AcceptLetter acts on the cell under the cursor and returns true only when the text is
    // finished. In row 4, cells 0 and 1 delete, 2 to 4 type a space, and 5 and 6 are the end key.
    auto press = [&](int row, int column) {
        kb.Set(row, column);
        return kb.AcceptLetter();
    };
    EXPECT_TRUE(press(4, 6)) << "the initial text can be kept as it is";
    EXPECT_EQ(kb.GetText(), std::string("OLD"));
    press(0, 1);  // B
    EXPECT_EQ(Text(In(p, "NAME")), "B") << "the first key typed replaces the initial text";
    EXPECT_EQ(screen.GetButtonSound(ePKS_ACCEPT), static_cast<unsigned>(ET_SE_MENU_GEN_CURSOR_SELECT));
    EXPECT_TRUE(Plays(In(p, "B"), "SELECTED"));
    // Space, A and C fill the text to its four characters, "B AC". The D after them is refused
    // with the invalid sound and the text stays as it was.
    press(4, 3);  // space
    press(0, 0);
    press(0, 2);
    press(0, 3);  // one past the length
    EXPECT_EQ(kb.GetText(), std::string("B AC"));
    EXPECT_EQ(screen.GetButtonSound(ePKS_ACCEPT), static_cast<unsigned>(ET_SE_MENU_INVALID));
    // Four deletes empty the text exactly, so the last one still makes the cancel sound. Only the
    // fifth, with nothing left to remove, is invalid.
    for (int i = 0; i < 4; ++i)
        press(4, 0);
    EXPECT_EQ(kb.GetText(), std::string(""));
    EXPECT_EQ(screen.GetButtonSound(ePKS_ACCEPT), static_cast<unsigned>(ET_SE_ALPHABET_CANCEL));
    press(4, 1);  // delete at 0
    EXPECT_EQ(screen.GetButtonSound(ePKS_ACCEPT), static_cast<unsigned>(ET_SE_MENU_INVALID));
    EXPECT_FALSE(press(4, 5)) << "an empty text cannot be finished";
    EXPECT_EQ(screen.GetButtonSound(ePKS_ACCEPT), static_cast<unsigned>(ET_SE_MENU_INVALID));
    EXPECT_FALSE(kb.TestSpaces());
    // One space is enough for the end key to accept the text, although TestSpaces is false. A
    // screen that does not want a blank name has to ask TestSpaces itself.
    press(4, 4);
    EXPECT_FALSE(kb.TestSpaces()) << "spaces only";
    EXPECT_TRUE(press(4, 6));

    // Moving: the cursor follows, the direction sounds are the cursor's.
    kb.Set(4, 0);
    // From cell 0 a step right passes the second DEL cell to reach SPC, and the next one passes
    // the other space cells to reach END.
    kb.SwitchNode(0, 1);
    EXPECT_EQ(kb.GetCurrentObject(), In(p, "SPC"));
    kb.SwitchNode(0, 1);
    EXPECT_EQ(kb.GetCurrentObject(), In(p, "END")) << "the space bar is crossed in one step";
    EXPECT_EQ(InitKey(In(p, "CURSOR"), FE_TRACK_POSITION, 0), In(p, "END")->pData->Pos.x);
    EXPECT_EQ(screen.GetButtonSound(ePKS_RIGHT), static_cast<unsigned>(ET_SE_MENU_GEN_CURSOR));
}

TEST_F(WidgetTest, AutoCaseAndTheWidthLimit)
{
    FEPackage* p = KeyboardPackage();
    ASSERT_NE(p, nullptr);
    cTestScreen screen("keys.fng");
    rFont* font = MakeWideFont();
    cOBKeyboard kb;
    // With letters 10 wide and a limit of 35, three letters (30) fit and a fourth does not. The
    // length of 20 is never reached, so a refusal below comes from the width.
    kb.Initialize(&screen, 20, "NAME", "", "keys.fng", true, font, 35.0f);
    kb.ToggleCase();  // the keys show small letters: auto case decides anyway
    EXPECT_EQ(Text(In(p, "A")), "a");
    // The keys are A, B, space and C. Auto case gives a capital at the start and after a space and
    // a small letter elsewhere, hence "Ab C".
    for (auto [row, column] : {std::pair{0, 0}, {0, 1}, {4, 2}, {0, 2}}) {
        kb.Set(row, column);
        kb.AcceptLetter();
    }
    EXPECT_EQ(kb.GetText(), std::string("Ab C"));
    kb.Set(0, 3);
    kb.AcceptLetter();  // four letters of 10 (the space has no glyph) are 40 > 35
    EXPECT_EQ(kb.GetText(), std::string("Ab C")) << "a letter that makes the text too wide is refused";
    EXPECT_EQ(screen.GetButtonSound(ePKS_ACCEPT), static_cast<unsigned>(ET_SE_MENU_INVALID));
    kb.SetUpperCase();
    EXPECT_EQ(Text(In(p, "A")), "A");
    delete font;
}

TEST_F(WidgetTest, AUsbKeyboardTypesIntoTheWidgetThroughTheKeyboardManager)
{
    FEPackage* p = KeyboardPackage();
    ASSERT_NE(p, nullptr);
    // The lobby's package is on the screen, where messages reach it.
    ASSERT_EQ(engine.PushPackage("keys.fng", 0, 0xFF, nullptr), p);
    cTestScreen screen("keys.fng");
    cOBKeyboard kb;
    kb.Initialize(&screen, 12, "NAME", "", "keys.fng", false, nullptr, 0.0f);
    usbkbHostReset();
    // The manager is a global, so it is replaced by a fresh one here and again at the end.
    // Otherwise this test would see what an earlier one left, and a later one would see this
    // test's objects.
    kbManager = USBKeyboardManager();
    kbManager.SetFrontEnd(nullptr);
    kbManager.Initialize();
    USBKBSetEngine(&engine);
    usbkbHostPlug(0);
    int state = 0;
    // The manager is given the addresses of locals, and the later write to state reaches it
    // through this pointer. It must be disconnected before they go out of scope.
    kbManager.EnterFEScreen(eFES_LOBBY, &kb, &screen, &state);
    kbManager.m_bInputEnabled = 1;
    kbManager.SetInputState(eUK_TEXT_ENTRY);
    // Typed keys reach the widget only when a frame runs: a vertical blank passes first, then the
    // manager's update.
    auto frame = [] {
        eeWaitVBlank();
        USBKeyboardManager::Update(nullptr, 0.0f, 1.0f / 60.0f);
    };
    frame();
    // Nine characters are typed, which the length of 12 allows. The backspace that follows,
    // character 8, removes the last one, '?', and leaves "ab-1x@#!".
    usbkbHostType(0, "ab-1x@#!?");
    frame();
    usbkbHostPress(0, 8, usbkbHostUsageOf(8));
    frame();
    EXPECT_EQ(Text(In(p, "NAME")), "ab-1x@#!") << "an at sign and a number sign are typed, not delete and end";

    // Idle in the lobby's chat state, a key wakes the chat keyboard: a
    // message to the screen's own package, answered by its responses.
    kbManager.SetInputState(eUK_IDLE);
    state = 2;
    usbkbHostType(0, "z");
    frame();
    // The queue is run twice because the message chain has two links: the package's response to
    // the button sends "Wake", and the cursor then answers that.
    engine.ProcessMessageQueue();
    engine.ProcessMessageQueue();
    EXPECT_TRUE(Plays(In(p, "CURSOR"), "Woken"));
    kbManager.DisconnectFromFEKeyboard();
    USBKBSetEngine(nullptr);
    kbManager = USBKeyboardManager();
    usbkbHostReset();
}

TEST_F(WidgetTest, TheNumberPadKeepsToItsDigits)
{
    FEPackage* p = NumpadPackage();
    ASSERT_NE(p, nullptr);
    cTestScreen screen("pad.fng");
    cOBNumpad pad;
    // The number is held to what three digits can show, so 1500 becomes 999.
    pad.Initialize(&screen, 3, "NUMBER", 1500, "pad.fng");
    EXPECT_EQ(Text(In(p, "NUMBER")), "999");
    EXPECT_EQ(pad.GetNumber(), 999);
    EXPECT_EQ(pad.GetCurrentObject(), In(p, "1"));
    // Zero is shown as no digits at all, and an empty field reads back as -1. A caller has to
    // treat -1 as nothing entered.
    pad.SetNumber(0);
    EXPECT_EQ(Text(In(p, "NUMBER")), "");
    EXPECT_EQ(pad.GetNumber(), -1);
    // Row 0 starts at 1 and row 3 holds DEL, 0 and END, so these cells are 2, 0 and 9. Digits
    // return false even when the last one fills the field.
    for (auto [row, column] : {std::pair{0, 1}, {3, 1}, {2, 2}}) {
        pad.Set(row, column);
        EXPECT_FALSE(pad.AcceptNumber());
    }
    EXPECT_EQ(pad.GetNumber(), 209);
    EXPECT_EQ(pad.GetCurrentObject(), In(p, "END")) << "after the last digit the cursor stands on the end key";
    EXPECT_EQ(InitKey(In(p, "CURSOR"), FE_TRACK_POSITION, 0), In(p, "END")->pData->Pos.x);
    // DEL drops the last digit, so 209 becomes 20. Only the end key returns true.
    pad.Set(3, 0);
    pad.AcceptNumber();
    EXPECT_EQ(pad.GetNumber(), 20);
    pad.Set(3, 2);
    EXPECT_TRUE(pad.AcceptNumber());
}

TEST_F(WidgetTest, NameEntryCyclesItsSetAndMarksTheSlotBeingChosen)
{
    FEPackageBuilder b("name.fng", "name.fng");
    TypeSizes(b, {FE_String});
    const Fonts f = AddFonts(b);
    Field(b, 1, "USER NAME 1", At(0, 0), f.small);
    FEPackage* p = Load(b);
    ASSERT_NE(p, nullptr);
    // The set has 27 characters, with the blank '_' last at index 26.
    const char* set = "ABCDEFGHIJKLMNOPQRSTUVWXYZ_";
    cOBUserName name;
    name.Initialize(set, 3, '_', "name.fng", "USER NAME 1");
    name.Activate();
    // From 0 the cursor goes left to 26, back right to 0, and then two on to 2, the C.
    name.MoveCursor(-1);
    EXPECT_EQ(name.mlCharacterIndex, 26) << "left of the first character is the last";
    name.MoveCursor(1);
    name.MoveCursor(2);  // C
    // After a character is accepted the next slot starts on the blank, index 26. One step right
    // therefore wraps to A, and the third slot is left on '_', which gives "CA_".
    EXPECT_FALSE(name.AcceptCharacter());
    EXPECT_EQ(name.mlCharacterIndex, 26);
    name.MoveCursor(1);  // wraps to A
    EXPECT_FALSE(name.AcceptCharacter());
    name.SetSelectionColor(FEColor(255, 0, 0, 255));
    EXPECT_STREQ(name.GetName(), "CA_");
    // True comes only from the last slot, and the current index stays at 2 instead of running past
    // the name.
    EXPECT_TRUE(name.AcceptCharacter()) << "the last slot completes the name";
    EXPECT_EQ(name.mlCurrentIndex, 2);
    // The text: the chosen slots, then the slot being chosen in its colour.
    const std::string shown = Text(In(p, "USER NAME 1"));
    EXPECT_EQ(shown.substr(0, 2), "CA");
    EXPECT_NE(shown, "CA_");
    // Deleting steps back one slot and takes up the character chosen there. From slot 2 it goes to
    // 1 and then to 0; a third call has nowhere to go and returns true, which a screen can take as
    // leaving the entry.
    EXPECT_FALSE(name.DeleteCharacter());
    EXPECT_EQ(name.mlCurrentIndex, 1);
    EXPECT_EQ(name.mlCharacterIndex, 0) << "back on the A chosen there";
    EXPECT_FALSE(name.DeleteCharacter());
    EXPECT_TRUE(name.DeleteCharacter()) << "nothing left to delete";

    // Slots are bounded by the text they are shown in, markup included.
    cOBUserName huge;
    // The request for 100000 slots is cut down so that the name still fits in TEXT_SIZE, and
    // accepting many characters afterwards must not make the shown text outgrow it.
    huge.Initialize(set, 100000, '_', "name.fng", "USER NAME 1");
    huge.Activate();
    EXPECT_LT(huge.mlNumCharacters, cOBUserName::TEXT_SIZE);
    for (int i = 0; i < 300; ++i)
        huge.AcceptCharacter();
    EXPECT_LT(Text(In(p, "USER NAME 1")).size(), static_cast<size_t>(cOBUserName::TEXT_SIZE));
}

class BarsTest : public WidgetPackageTest {
protected:
    FEPackage* Bars()
    {
        FEPackageBuilder b("bars.fng", "bars.fng");
        TypeSizes(b, {FE_Image, FE_String});
        const Fonts f = AddFonts(b);
        const uint32_t image = b.AddResource("white_panel_16x16", 4, FE_RES_IMAGE);
        // Both bars are centred at 50 and 100 wide, so they cover 0 to 100 and a width reads
        // directly as a percentage.
        Pose bar = At(50, 10, 100, 8);
        bar.uv = true;
        Object(b, FE_Image, 1, "value", bar, image);
        Object(b, FE_Image, 2, "mod", bar, image);
        Object(b, FE_Image, 3, "dial", At(200, 40, 10, 10), image);
        Object(b, FE_Image, 4, "track", At(200, 40, 110, 4), image);
        Field(b, 5, "number", At(0, 0), f.small);
        return Load(b);
    }
};

TEST_F(BarsTest, TheModifiedValueSliderShowsBothBars)
{
    FEPackage* p = Bars();
    ASSERT_NE(p, nullptr);
    {
        char number[] = "number";
        cOBModIntSlider s("value", "mod", "bars.fng", false, 0, 10, number);
        // The value bar shows 8 of 10, 80 wide with its centre at 40. The second bar and the
        // number show the sum, 13, held at the maximum of 10.
        s.Set(8, 5);
        EXPECT_FLOAT_EQ(InitKey(p->FindObjectByName("value"), FE_TRACK_SIZE, 0), 80.0f);
        EXPECT_FLOAT_EQ(InitKey(p->FindObjectByName("mod"), FE_TRACK_SIZE, 0), 100.0f) << "8 + 5 is cut to the maximum";
        EXPECT_FLOAT_EQ(InitKey(p->FindObjectByName("value"), FE_TRACK_POSITION, 0), 40.0f) << "the left end stays";
        EXPECT_EQ(Text(p->FindObjectByName("number")), "10");
    }
    EXPECT_FLOAT_EQ(InitKey(p->FindObjectByName("value"), FE_TRACK_SIZE, 0), 100.0f) << "given back whole";

    // This also covers a missing second bar and no number field. Bounds of 5 and 5 leave no range
    // to divide by, so the bar has to come out empty.
    cOBModIntSlider shown("value", "no_such_bar", "bars.fng", true, 5, 5, nullptr);
    shown.Set(5, 0);
    EXPECT_FLOAT_EQ(InitKey(p->FindObjectByName("value"), FE_TRACK_SIZE, 0), 0.0f) << "equal bounds: an empty bar";
}

TEST_F(BarsTest, TheDialSweepsItsTrackAboutItsAuthoredPlace)
{
    FEPackage* p = Bars();
    ASSERT_NE(p, nullptr);
    FEObject* dial = p->FindObjectByName("dial");
    {
        cOBSliderDial d;
        d.SetName("bars.fng", "dial");
        d.Initialize(dial, p->FindObjectByName("track"), false);
        d.SetBounds(0, 4);
        // The dial travels 105 in all, 52.5 to either side of x = 200. At the lower bound it
        // stands at 147.5, and a value past the upper one, such as 5 of 4, stops at 252.5.
        EXPECT_FLOAT_EQ(InitKey(dial, FE_TRACK_POSITION, 0), 200.0f - 52.5f);
        d.Set(2);
        EXPECT_FLOAT_EQ(InitKey(dial, FE_TRACK_POSITION, 0), 200.0f) << "the middle value is the authored place";
        d.Update(5);
        EXPECT_FLOAT_EQ(InitKey(dial, FE_TRACK_POSITION, 0), 252.5f);
        d.SetBounds(3, 3);
        EXPECT_FLOAT_EQ(InitKey(dial, FE_TRACK_POSITION, 0), 200.0f) << "equal bounds leave it centred";
        // Under equal bounds the dial already stands at 200, so the check after the brace would
        // show nothing about the destructor. Wider bounds are set again first.
        d.SetBounds(0, 4);
    }
    EXPECT_FLOAT_EQ(InitKey(dial, FE_TRACK_POSITION, 0), 200.0f) << "put back when destroyed";
}

}  // namespace
