// The equipment bag: every piece won is a row, strongest level first, in
// its level's colour; a bag of more pieces than the list's twenty rows
// shows its twenty strongest; a new win rebuilds the list from its top.
#include <vector>

#include "Global/src/FEng/FECodeListBox.h"
#include "Global/src/FEng/FEListBox.h"
#include "Global/src/FEng/FEngine.h"
#include "Global/src/db/DBEquipment.h"
#include "Global/src/fe/overlays/OLHockeyBag.h"
#include "tests/Global/fe/ol_story_Fixture.h"

namespace olstory {
namespace {

// Checks what the equipment bag's screen makes of the pieces just won. A test writes piece counts
// into the store's latest winnings, opens the package and reads the result twice: the catalogue
// indices the screen holds, and the text and colours in the cells of its list. The counts must be
// in place before the package opens, because the bag is built then and rebuilt only when
// ET_HOCKEY_BAG_WON is delivered. Scrolling is driven by messages to the list itself, with frames
// run for it to move.
constexpr const char* kBag = "equipment_overlay.fng";

class BagOverlay : public OverlayMatch {
protected:
    void SetUp() override
    {
        OverlayMatch::SetUp();
        store = cDBEquipment::mDBEquipmentInstance;
        ASSERT_NE(store, nullptr);
        store->mLatestWinnings = {};
    }
    // The first catalogue entry of that type and level.
    unsigned Find(eFE_EQUIPMENT_TYPES type, unsigned level)
    {
        for (unsigned i = 0; i < store->mDefaultEquipmentCount; ++i) {
            const tFEEquipment* e = store->GetEquipment(i);
            if (e && e->type == type && e->level == level)
                return i;
        }
        // A fatal assertion cannot be used in a function that returns a value, so a missing entry
        // marks the test failed and the caller goes on with index 0.
        ADD_FAILURE() << "no equipment of type " << type << " at level " << level;
        return 0;
    }
    // Sets the count rather than adding to it, and an open bag does not show it until the event is
    // posted.
    void Win(unsigned index, uint8_t pieces) { store->mLatestWinnings.equipmentCountX[index] = pieces; }
    FECodeListBox* List() { return static_cast<FECodeListBox*>(Object(kBag, "CODE LIST")); }
    // The text and colour the list holds for a row of the bag.
    std::string RowText(unsigned row)
    {
        FEListBoxCell* cell = Cell(row);
        std::string text;
        for (const short* c = cell ? cell->u.psString : nullptr; c && *c; ++c)
            text += static_cast<char>(*c);
        return text;
    }
    unsigned RowColour(unsigned row)
    {
        FEListBoxCell* cell = Cell(row);
        return cell ? cell->ulColor : 0;
    }
    // The length is bounded by the field, so a brand that fills it without a terminating zero is
    // still read correctly.
    static std::string Brand(const tFEEquipment* e) { return std::string(e->brand, strnlen(e->brand, sizeof e->brand)); }

    cDBEquipment* store = nullptr;

private:
    FEListBoxCell* Cell(unsigned row)
    {
        FECodeListBox* list = List();
        // A row of the bag is not a position in the cell array: the list maps it to a real row and
        // column, and the cells lie row by row. With 2 columns, real row 3 and column 1 give cell
        // 3 * 2 + 1 = 7. A closed package or a negative answer from the list ends in a null cell.
        const int r = list ? list->GetRealRow(static_cast<int>(row)) : -1;
        const int c = list ? list->GetRealColumn(0) : -1;
        if (r < 0 || c < 0)
            return nullptr;
        return &list->mpstCells[static_cast<unsigned>(r) * list->mulNumColumns + static_cast<unsigned>(c)];
    }
};

TEST_F(BagOverlay, StrongestLevelFirstEachPieceARowInItsLevelsColour)
{
    const unsigned gloves = Find(eEQUIPMENT_GLOVES, 3);
    const unsigned stick = Find(eEQUIPMENT_STICK, 5);
    Win(gloves, 2);
    Win(stick, 1);
    Open(kBag);
    cOLHockeyBag* bag = ScreenOf<cOLHockeyBag>(kBag);
    ASSERT_NE(bag, nullptr);
    ASSERT_EQ(bag->mNumPiecesEquipment, 3u);
    EXPECT_EQ(bag->mBagContent[0], stick);
    EXPECT_EQ(bag->mBagContent[1], gloves);
    EXPECT_EQ(bag->mBagContent[2], gloves);
    EXPECT_EQ(List()->mulNumTotalRows, 3u);

    const std::string stickRow = "LEVEL 5  " + Brand(store->GetEquipment(stick)) + " STICK";
    const std::string glovesRow = "LEVEL 3 PAIR OF " + Brand(store->GetEquipment(gloves)) + " GLOVES";
    EXPECT_EQ(RowText(0), stickRow);
    EXPECT_EQ(RowText(1), glovesRow);
    EXPECT_EQ(RowText(2), glovesRow);
    EXPECT_EQ(RowColour(0), 0xFFFFFF00u);
    EXPECT_EQ(RowColour(1), 0xFFFFB43Cu);
    EXPECT_EQ(RowColour(2), 0xFFFFB43Cu);
}

TEST_F(BagOverlay, EveryTypeAndLevelReadsAsItShould)
{
    const struct {
        eFE_EQUIPMENT_TYPES type;
        unsigned level;
        const char *prefix, *name;
        unsigned colour;
    } cases[] = {
        {eEQUIPMENT_HELMET, 2, "", "HELMET", 0xFF64EB4Bu},    // two blanks where the prefix would be
        {eEQUIPMENT_PADS, 1, "SET OF", "PADS", 0xFF78AAFFu},
        {eEQUIPMENT_SKATES, 4, "PAIR OF", "SKATES", 0xFFB40000u},
        {eEQUIPMENT_GLOVES, 0, "PAIR OF", "GLOVES", 0xFFFFFFFFu},
    };
    for (const auto& c : cases) {
        // Without this the piece of the row before would still be in the bag, and a stronger one
        // would take row 0: the level 2 helmet would stand above the level 1 pads.
        store->mLatestWinnings = {};
        const unsigned index = Find(c.type, c.level);
        Win(index, 1);
        Open(kBag);
        const tFEEquipment* e = store->GetEquipment(index);
        EXPECT_EQ(RowText(0), "LEVEL " + std::to_string(c.level) + " " + c.prefix + " " + Brand(e) + " " + c.name);
        EXPECT_EQ(RowColour(0), c.colour) << c.name;
        pk->FreeAllPackages();
        RunFrames(1);
    }
}

TEST_F(BagOverlay, MoreThanTwentyPiecesShowTheTwentyStrongest)
{
    const unsigned top = Find(eEQUIPMENT_STICK, 5);
    const unsigned middle = Find(eEQUIPMENT_HELMET, 3);
    const unsigned low = Find(eEQUIPMENT_GLOVES, 0);
    // 219 pieces for 20 rows: 12 sticks and 7 helmets leave one row for the 200 gloves. The
    // weakest are won first, so the order of the calls cannot produce the expected order.
    Win(low, 200);
    Win(top, 12);
    Win(middle, 7);
    Open(kBag);
    cOLHockeyBag* bag = ScreenOf<cOLHockeyBag>(kBag);
    ASSERT_NE(bag, nullptr);
    ASSERT_EQ(bag->mNumPiecesEquipment, cOLHockeyBag::MAX_ROWS);
    EXPECT_EQ(List()->mulNumTotalRows, cOLHockeyBag::MAX_ROWS);
    std::vector<unsigned> expected(12, top);
    expected.insert(expected.end(), 7, middle);
    expected.push_back(low);
    EXPECT_EQ(std::vector<unsigned>(bag->mBagContent, bag->mBagContent + cOLHockeyBag::MAX_ROWS), expected);
    // The members after the rows are untouched by the extra pieces.
    EXPECT_NE(bag->mEventHandler, nullptr);
    Post(ET_HOCKEY_BAG_WON);
    EXPECT_EQ(bag->mNumPiecesEquipment, cOLHockeyBag::MAX_ROWS);
}

TEST_F(BagOverlay, ANewWinRebuildsTheListFromItsTop)
{
    const unsigned stick = Find(eEQUIPMENT_STICK, 2);
    Win(stick, 10);
    Open(kBag);
    cOLHockeyBag* bag = ScreenOf<cOLHockeyBag>(kBag);
    ASSERT_NE(bag, nullptr);
    FECodeListBox* list = List();
    FEPackage* package = pk->FindFEPackage(kBag);
    for (int i = 0; i < 3; ++i) {
        engine.QueueMessage(FEMsg_ScrollDown, nullptr, package, list, 1);
        RunFrames(30);
    }
    // The list must have left its top, or the current row of 0 after the rebuild would prove
    // nothing.
    ASSERT_GT(list->mulTargetRow, 0u) << "the list has scrolled";

    const unsigned helmet = Find(eEQUIPMENT_HELMET, 4);
    Win(helmet, 2);
    Post(ET_HOCKEY_BAG_WON);
    EXPECT_EQ(bag->mNumPiecesEquipment, 12u);
    EXPECT_EQ(list->mulNumTotalRows, 12u);
    EXPECT_EQ(list->mulCurrentRow, 0u);
    EXPECT_EQ(bag->mBagContent[0], helmet);
    EXPECT_EQ(bag->mBagContent[2], stick);
    // Other events leave the bag as it is.
    Win(helmet, 0);
    // The helmets are set to 0 first, so a rebuild on this event would drop the count from 12 to
    // 10.
    Post(ET_GAME_PAUSED);
    EXPECT_EQ(bag->mNumPiecesEquipment, 12u);
}

TEST_F(BagOverlay, ArrowsSayWhichWayTheListScrolls)
{
    Win(Find(eEQUIPMENT_PADS, 1), 15);
    Open(kBag);
    FECodeListBox* list = List();
    ASSERT_NE(list, nullptr);
    ASSERT_GT(list->mulNumTotalRows, list->mulNumVisibleRows);
    EXPECT_EQ(ScriptOf(kBag, "ARROW_UP"), "HIDE");
    EXPECT_EQ(ScriptOf(kBag, "ARROW_DOWN"), "PULSE");
    FEPackage* package = pk->FindFEPackage(kBag);
    engine.QueueMessage(FEMsg_ScrollDown, nullptr, package, list, 1);
    RunFrames(30);
    EXPECT_EQ(ScriptOf(kBag, "ARROW_UP"), "PULSE");
    EXPECT_EQ(ScriptOf(kBag, "ARROW_DOWN"), "PULSE");
    // More steps than the 15 rows, so the last ones push against the end; the target row has to
    // stop where the last visible row is the last of the list.
    for (int i = 0; i < 20; ++i) {
        engine.QueueMessage(FEMsg_ScrollDown, nullptr, package, list, 1);
        RunFrames(30);
    }
    EXPECT_EQ(list->mulTargetRow + list->mulNumVisibleRows, list->mulNumTotalRows) << "at the bottom";
    EXPECT_EQ(ScriptOf(kBag, "ARROW_UP"), "PULSE");
    EXPECT_EQ(ScriptOf(kBag, "ARROW_DOWN"), "HIDE");
}

}  // namespace
}  // namespace olstory
