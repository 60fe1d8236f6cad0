// The tagged package layout: a hand-made image from the format's tables,
// every tag through the builder and back, optional chunks, and damaged
// images, each refused whole with one warning and nothing left behind.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Global/src/FEng/FECodeListBox.h"
#include "Global/src/FEng/FEHash.h"
#include "Global/src/FEng/FEListBox.h"
#include "Global/src/FEng/FEMessageResponse.h"
#include "Global/src/FEng/FEObject.h"
#include "Global/src/FEng/FEPackage.h"
#include "Global/src/FEng/FEPackageReader.h"
#include "Global/src/FEng/FEScript.h"
#include "Global/src/FEng/FEString.h"
#include "host/ee/ee.h"
#include "tests/Global/FEng/files_support.h"
#include "tools/mkdisc/FEPackageBuilder.h"

using namespace fefiles;

namespace {

// Makes package images, by hand or with FEPackageBuilder, runs them through the tagged reader and
// reads the resulting objects back. LoadTagged frees its copy of the image on return, so checks on
// a loaded package run with the image gone, and a name still pointing into it would be a bad read.
// For refusals, RefusedWith collects the warnings and PoolUse compares record counts taken before
// and after. Minimal is the good package that the damage cases alter. The interface passed in must
// outlive the package, so the tests delete the package first.
FEPackage* LoadTagged(const Bytes& bytes, FakeInterface& gi)
{
    Image image(bytes);
    FEPackageReader reader;
    return reader.Load(image.data, image.size, &gi);
}

// Loads and expects a refusal; returns the warnings printed meanwhile.
std::string RefusedWith(const Bytes& bytes)
{
    FakeInterface gi;
    // Warnings must be loud here, or the captured text would be empty and the callers' count of
    // one line would fail.
    eeSetWarningsQuiet(false);
    testing::internal::CaptureStderr();
    FEPackage* p = LoadTagged(bytes, gi);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(p, nullptr);
    // Does nothing after the expected refusal; it frees the package when the check above has
    // failed.
    delete p;
    return err;
}

// Counts newline characters, so a last line without one is not counted: "a\nb" gives 1.
size_t Lines(const std::string& s)
{
    size_t n = 0;
    for (char c : s)
        n += c == '\n';
    return n;
}

// The pools' records in use, to see that a refused package leaves none.
struct PoolUse {
    // The initializers read the pools at the moment an object is made, so declaring one takes a
    // snapshot. Declare it before the load under test, then compare it with a fresh PoolUse(); the
    // defaulted comparison covers these five counts.
    unsigned images = FEImage::s_NodePool.GetNumUsed();
    unsigned groups = FEGroup::s_NodePool.GetNumUsed();
    unsigned strings = FEString::s_NodePool.GetNumUsed();
    unsigned scripts = FEScript::s_NodePool.GetNumUsed();
    unsigned responses = FEMessageResponse::s_NodePool.GetNumUsed();
    bool operator==(const PoolUse&) const = default;
};

// Counts from zero: n = 2 takes two steps from the head. A list that is too short, or empty, gives
// null. The cast is unchecked, so the list must hold FEObjects.
FEObject* Nth(const FEMinList& list, int n)
{
    FEMinNode* node = list.head;
    while (node && n-- > 0)
        node = node->next;
    return static_cast<FEObject*>(node);
}

TEST(FEFilesTagged, HandMadeImageLoads)
{
    FakeInterface gi;
    FEPackage* p = LoadTagged(HandMadeTagged(), gi);
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->name, "Tiny");
    EXPECT_STREQ(p->GetFilename(), "tiny.fng");
    EXPECT_EQ(p->Flags, 3u);
    ASSERT_EQ(p->NumRequests, 2u);
    EXPECT_EQ(p->pRequests[0].ID, 70u);
    EXPECT_STREQ(p->pRequests[0].pFilename, "a.tex");
    // In the fixture "a.tex" and its zero take six bytes, so the second name starts at offset 6.
    EXPECT_STREQ(p->pRequests[1].pFilename, "b.tex");
    // Names point into the package's own copy, never into the image.
    EXPECT_EQ(p->pRequests[1].pFilename, p->pResourceNames + 6);
    // The fixture writes 5 + i as the user param, which makes 6 for request 1.
    EXPECT_EQ(p->pRequests[1].UserParam, 6u);
    EXPECT_EQ(gi.loadCalls, 1);
    EXPECT_EQ(p->ButtonMap.Count, 1u);
    // The count chunk sizes the map but fills no slot, so the one button is still null after
    // loading.
    EXPECT_EQ(p->ButtonMap.GetButton(0), nullptr);

    FEObject* o = p->GetFirstObject();
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->GetNext(), nullptr);
    EXPECT_EQ(o->Type, FE_Image);
    EXPECT_EQ(o->GUID, 0x10u);
    EXPECT_STREQ(o->GetName(), "Pic");
    // The fixture hashes "Pic" and this line hashes "PIC"; they agree because the hash folds
    // letters to upper case.
    EXPECT_EQ(o->NameHash, FEHashUpper("PIC"));
    EXPECT_EQ(o->Flags, 0x10000000u);
    EXPECT_EQ(o->ResourceIndex, 1u);
    EXPECT_EQ(o->Handle, 0x1001u);  // request 1's handle, connected at start-up
    EXPECT_EQ(static_cast<FEImage*>(o)->ImageFlags, 0x44u);
    // The object has no script chunk, so there is no script to start.
    EXPECT_EQ(o->pCurrentScript, nullptr);
    delete p;
}

// The root is right but the version is one below the tagged layout's: the
// tagged reader passes it over and the nested-chunk reader refuses it too.
TEST(FEFilesTagged, VersionBelowTheLayoutIsRefusedByBothReaders)
{
    Bytes bytes = HandMadeTagged();
    const uint32_t version = 0x1FFFF;
    // The version is the first field of PkHd's data, after the root's 8-byte header and PkHd's own
    // 8 bytes, hence offset 16.
    std::memcpy(bytes.data() + 16, &version, 4);
    FakeInterface gi;
    Image image(bytes);
    // The reader is called directly, not through LoadTagged, so that both readers get the same
    // image while it is alive.
    FEPackageReader reader;
    eeSetWarningsQuiet(false);
    testing::internal::CaptureStderr();
    EXPECT_EQ(reader.Load(image.data, image.size, &gi), nullptr);
    FEPackage* nested = new FEPackage;
    EXPECT_FALSE(nested->BuildFrom(image.data, image.size, &gi));
    delete nested;
    const std::string err = testing::internal::GetCapturedStderr();
    // One line covers both loads, so a warning from each reader would fail here.
    EXPECT_EQ(Lines(err), 1u) << err;
    // The refusal must come before the game is asked for resources.
    EXPECT_EQ(gi.loadCalls, 0);
}

// A small good package that still holds the four optional chunks: a type size, a button count, a
// package response and a target list. Tests add to it or damage it, using GUIDs other than 5. The
// name "Min" is searched for in the warnings, so changing it breaks those checks.
FEPackageBuilder Minimal()
{
    FEPackageBuilder b("Min", "min.fng");
    b.SetTypeSize(FE_Image, sizeof(FEImageData));
    b.AddResource("x.tex", 1, 1);
    b.SetButtonCount(1);
    // Resource index 0 is x.tex, and GUID 5 is what the target list below refers to.
    b.AddObject(FE_Image, 5, "Only", 0x10000000, 0);
    b.PackageResponses().Response(FEHashUpper("Pad_Back"), {FEBuildResponse::Value(515, 0)});
    b.AddTargetList(FEHashUpper("Ping"), {5});
    return b;
}

// "TypS", "PkgR", "Targ" and "Butn" may each be left out.
TEST(FEFilesTagged, OptionalChunksMayBeAbsent)
{
    struct Case {
        const char* absent;
        uint32_t id;
    } cases[] = {{"TypS", FEPKG_TYPE_SIZES},
                 {"PkgR", FEPKG_PACKAGE_RESPONSES},
                 {"Targ", FEPKG_TARGETS},
                 {"Butn", FEPKG_BUTTONS}};
    for (const Case& c : cases) {
        // Rename the chunk to an id nobody reads: the layout ignores it.
        Bytes bytes = Minimal().Build();
        bool renamed = false;
        // Chunk ids lie on 4-byte boundaries, so the scan steps by four and stops at the first
        // match. The size field stays as it was, which lets the reader step over the renamed chunk
        // to the next one.
        for (size_t i = 0; i + 4 <= bytes.size(); i += 4) {
            uint32_t v;
            std::memcpy(&v, bytes.data() + i, 4);
            if (v == c.id) {
                const uint32_t other = Id("Zzzz");
                std::memcpy(bytes.data() + i, &other, 4);
                renamed = true;
                break;
            }
        }
        // Without this, a chunk that was not found would leave the package whole and the checks
        // below would test nothing of interest.
        ASSERT_TRUE(renamed) << c.absent;
        FakeInterface gi;
        FEPackage* p = LoadTagged(bytes, gi);
        ASSERT_NE(p, nullptr) << c.absent;
        EXPECT_NE(p->FindObjectByGUID(5), nullptr) << c.absent;
        // Each check below changes its expected value for one of the four cases. Without the type
        // sizes, for example, object 5 still loads but has no data block, while the other three
        // cases leave it one.
        const bool typeSizes = c.id != FEPKG_TYPE_SIZES;
        EXPECT_EQ(p->FindObjectByGUID(5)->pData != nullptr, typeSizes) << c.absent;
        EXPECT_EQ(p->FindResponse(FEHashUpper("Pad_Back")) != nullptr, c.id != FEPKG_PACKAGE_RESPONSES) << c.absent;
        EXPECT_EQ(p->NumMsgTargets, c.id == FEPKG_TARGETS ? 0u : 1u) << c.absent;
        EXPECT_EQ(p->ButtonMap.Count, c.id == FEPKG_BUTTONS ? 0u : 1u) << c.absent;
        delete p;
    }
}

TEST(FEFilesTagged, StartupFailureRefusesThePackageAndLeavesNothing)
{
    const PoolUse before;
    FakeInterface gi;
    // LoadResources still fills in the handles but returns false. The image itself is good, so the
    // failure comes at start-up, when objects and responses already exist and have to be released.
    gi.loadOk = false;
    eeSetWarningsQuiet(false);
    testing::internal::CaptureStderr();
    EXPECT_EQ(LoadTagged(Minimal().Build(), gi), nullptr);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Lines(err), 1u);
    EXPECT_NE(err.find("\"Min\""), std::string::npos) << err;
    EXPECT_EQ(PoolUse(), before);
}

// Groups, parents and the objects' own tags.
TEST(FEFilesTagged, ObjectTagsRoundTrip)
{
    FEPackageBuilder b("Objs", "objs.fng", 2);
    b.SetTypeSize(FE_Image, sizeof(FEImageData));
    b.SetTypeSize(FE_Group, sizeof(FEObjData));
    b.AddObject(FE_Group, 100, "Box");
    // The last argument is the parent's GUID, so A, B and Inner go under Box and C goes under
    // Inner. Each parent is added before its children.
    b.AddObject(FE_Image, 101, "A", 0, 0xFFFF, 100).data.ImageFlags(9);
    b.AddObject(FE_Image, 102, "B", 0, 0xFFFF, 100);
    b.AddObject(FE_Group, 103, "Inner", 0, 0xFFFF, 100);
    b.AddObject(FE_Image, 104, "C", 0, 0xFFFF, 103);
    b.AddObject(FE_Image, 105, "Top");
    b.AddObject(FE_Model, 106, "");  // no name: keeps the hash of "OP"
    b.AddObject(FE_Movie, 107, "Film");
    b.AddObject(FE_None, 108, "Ignored");
    // A type number of the game's own: the object must load as a plain one and keep 300 as its
    // type.
    b.AddObject(300, 109, "Game kind");

    FakeInterface gi;
    FEPackage* p = LoadTagged(b.Build(), gi);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Flags, 2u);
    // The cast is not checked at run time, so the type is asserted before the group's members are
    // used.
    FEGroup* box = static_cast<FEGroup*>(p->FindObjectByGUID(100));
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->Type, FE_Group);
    // Children in file order, the group's children after it.
    const uint32_t children[] = {101, 102, 103};
    FEObject* c = box->GetFirstChild();
    for (uint32_t guid : children) {
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->GUID, guid);
        c = c->GetNext();
    }
    // The list must end after three. C belongs to Inner, and a fourth entry would mean that
    // nesting had been flattened.
    EXPECT_EQ(c, nullptr);
    FEGroup* inner = static_cast<FEGroup*>(p->FindObjectByGUID(103));
    ASSERT_NE(inner->GetFirstChild(), nullptr);
    EXPECT_EQ(inner->GetFirstChild()->GUID, 104u);
    EXPECT_EQ(static_cast<FEImage*>(p->FindObjectByGUID(101))->ImageFlags, 9u);
    EXPECT_EQ(p->FindObjectByGUID(101)->DataSize, sizeof(FEImageData));

    // GUIDs 101 to 104 are missing because they sit inside groups, and 108 because its type is
    // FE_None.
    const uint32_t top[] = {100, 105, 106, 107, 109};
    for (int i = 0; i < 5; ++i) {
        FEObject* o = Nth(p->Objects, i);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->GUID, top[i]);
    }
    EXPECT_EQ(Nth(p->Objects, 5), nullptr);  // type 0 is left out
    EXPECT_EQ(p->FindObjectByGUID(106)->GetName(), nullptr);
    EXPECT_EQ(p->FindObjectByGUID(107)->Type, FE_Movie);
    EXPECT_EQ(static_cast<FEMovie*>(p->FindObjectByGUID(107))->CurTime, 0u);
    EXPECT_EQ(p->FindObjectByGUID(109)->Type, static_cast<FEObjType>(300));
    EXPECT_EQ(p->FindObjectByGUID(109)->pData, nullptr);  // no type size
    delete p;
}

TEST(FEFilesTagged, TextTagsRoundTrip)
{
    FEPackageBuilder b("Text", "text.fng");
    FEBuildObject& o = b.AddObject(FE_String, 1, "Label");
    // 0xFFF6 read as a signed 16-bit number is 65526 - 65536 = -10. TextLength follows Text on
    // purpose of order: the buffer must reach 40 units without losing the text already stored.
    o.data.LookupType(0).Leading(0xFFF6).Justification(3).Text(u"Goal!").TextLength(40);
    FakeInterface gi;
    FEPackage* p = LoadTagged(b.Build(), gi);
    ASSERT_NE(p, nullptr);
    FEString* s = static_cast<FEString*>(p->FindObjectByGUID(1));
    ASSERT_EQ(s->Type, FE_String);
    EXPECT_EQ(s->Leading, -10);
    EXPECT_EQ(s->Justification, 3);
    EXPECT_EQ(s->LookupType, 0);
    ASSERT_NE(s->GetString(), nullptr);
    // The array includes the closing zero, so the compare covers six 16-bit units, 12 bytes, and a
    // missing terminator would show.
    const short expected[] = {'G', 'o', 'a', 'l', '!', 0};
    EXPECT_EQ(std::memcmp(s->GetString(), expected, sizeof expected), 0);
    // The length is a lower bound, since the string may keep a larger buffer than was asked for.
    EXPECT_GE(s->string.mulBufferLength, 40u);
    delete p;

    FEPackageBuilder l("Lookup", "lookup.fng");
    // The label carries the hash of a lookup name instead of text of its own.
    l.AddObject(FE_String, 1, "Label").data.LookupId("HELLO").LookupType(1);
    p = LoadTagged(l.Build(), gi);
    ASSERT_NE(p, nullptr);
    s = static_cast<FEString*>(p->FindObjectByGUID(1));
    EXPECT_EQ(s->LookupHash, FEHashUpper("HELLO"));
    EXPECT_EQ(s->LookupType, 1);
    delete p;
}

TEST(FEFilesTagged, ListBoxTagsRoundTrip)
{
    FEPackageBuilder b("List", "list.fng");
    b.AddResource("cell.tex", 3, 1);
    FEObjectTags& t = b.AddObject(FE_List, 1, "Grid").data;
    // Column and Row take no index: the first call fills entry 0 and the next fills entry 1, up to
    // the counts given by ListDimensions.
    t.ListDimensions(2, 2).Column(10, 1).Column(20, 2).Row(5, 3).Row(6, 4);
    t.View(30, 11).SelectionSpeed(2, 3).AutoWrap(true);
    // CellColor opens the next cell. CellType has to come before CellText, because text for a cell
    // that is not a text cell is refused, as a damage case further down shows.
    t.CellColor(0xFF0000FF).CellScale(2, 2).CellType(FE_CELL_TEXT).CellText(u"ab");
    t.CellColor(0x80808080).CellResource(0).CellType(FE_CELL_IMAGE).CellRect(0.25f, 0.5f, 0.75f, 1);
    t.CellColor(0x11111111);
    t.CellColor(0x22222222);
    FakeInterface gi;
    FEPackage* p = LoadTagged(b.Build(), gi);
    ASSERT_NE(p, nullptr);
    FEListBox* list = static_cast<FEListBox*>(p->FindObjectByGUID(1));
    ASSERT_EQ(list->Type, FE_List);
    ASSERT_EQ(list->mulNumColumns, 2u);
    ASSERT_EQ(list->mulNumRows, 2u);
    EXPECT_EQ(list->mpstColumnData[1].fValue, 20.0f);
    EXPECT_EQ(list->mpstColumnData[1].ulJustification, 2u);
    // The cumulative value is the sum of the entries before this one, not including it: column 1
    // starts at 10, and row 1 below at 5.
    EXPECT_EQ(list->mpstColumnData[1].fCummulativeValue, 10.0f);
    EXPECT_EQ(list->mpstRowData[1].fValue, 6.0f);
    EXPECT_EQ(list->mpstRowData[1].fCummulativeValue, 5.0f);
    EXPECT_EQ(list->mstViewDimensions.h, 30.0f);
    EXPECT_EQ(list->mstSelectionSpeed.v, 3.0f);
    // The stored flag is the negative one, so turning wrapping on has to leave it clear.
    EXPECT_EQ(list->mulFlags & FE_LB_NO_WRAP, 0u);
    // GetCell takes the column first. Cells were written along the rows, so the four in order are
    // (0,0), (1,0), (0,1) and (1,1).
    FEListBoxCell* c0 = list->GetCell(0, 0);
    FEListBoxCell* c1 = list->GetCell(1, 0);
    EXPECT_EQ(c0->ulColor, 0xFF0000FFu);
    EXPECT_EQ(c0->stScale.h, 2.0f);
    EXPECT_EQ(c0->ulType, static_cast<unsigned>(FE_CELL_TEXT));
    ASSERT_NE(c0->u.psString, nullptr);
    EXPECT_EQ(c0->u.psString[0], 'a');
    EXPECT_EQ(c0->u.psString[2], 0);
    EXPECT_EQ(c1->ulColor, 0x80808080u);
    EXPECT_EQ(c1->ulType, static_cast<unsigned>(FE_CELL_IMAGE));
    EXPECT_EQ(c1->u.rect.left, 0.25f);
    EXPECT_EQ(c1->u.rect.bottom, 1.0f);
    EXPECT_EQ(c1->stResource.Handle, 0x1000u);  // request 0, connected at start-up
    EXPECT_EQ(list->GetCell(0, 1)->ulColor, 0x11111111u);
    EXPECT_EQ(list->GetCell(1, 1)->ulColor, 0x22222222u);
    delete p;
}

TEST(FEFilesTagged, CodeListTagsRoundTrip)
{
    FEPackageBuilder b("Code", "code.fng");
    FEObjectTags& t = b.AddObject(FE_CodeList, 1, "Stats").data;
    // These dimensions give two columns and five rows, two more than the 3 passed in, so the loop
    // below writes five row entries. Their values run from 8 to 12.
    t.CodeListDimensions(2, 3, 0, 1).Column(40, 1).Column(50, 2);
    for (int i = 0; i < 5; ++i)
        t.Row(8.0f + i, 0);
    t.View(90, 40).SelectionSpeed(1, 2).AutoWrap(true).ScrollFromCenter(true).SelectionlessScroll(false).Strings(10, 16);
    t.CellColor(0x01010101).CellScale(1.5f, 1).CellColor(0x02020202).CellColor(0x03030303);
    FakeInterface gi;
    FEPackage* p = LoadTagged(b.Build(), gi);
    ASSERT_NE(p, nullptr);
    FECodeListBox* list = static_cast<FECodeListBox*>(p->FindObjectByGUID(1));
    ASSERT_EQ(list->Type, FE_CodeList);
    // The list keeps a pointer to the interface, which is why gi must still be alive when the
    // package is deleted.
    EXPECT_EQ(list->mpobRenderer, &gi);
    EXPECT_EQ(list->mulNumColumns, 2u);
    EXPECT_EQ(list->mulNumRows, 5u);
    EXPECT_EQ(list->mpstColumns[1].fValue, 50.0f);
    EXPECT_EQ(list->mpstRows[4].fValue, 12.0f);
    EXPECT_EQ(list->mstViewDimensions.h, 90.0f);
    EXPECT_EQ(list->mulNumStrings, 10u);
    EXPECT_EQ(list->mulStringSize, 16u);
    EXPECT_NE(list->mulFlags & FE_CLB_SCROLL_FROM_CENTER, 0u);
    // The negative flag is clear because AutoWrap was set to true, while the scroll flag above is
    // a positive one and is set.
    EXPECT_EQ(list->mulFlags & FE_CLB_NO_AUTO_WRAP, 0u);
    // Cells numbered row-major over the two columns written.
    EXPECT_EQ(list->mpstCells[0].ulColor, 0x01010101u);
    // The scale was written after the first CellColor, so it belongs to cell 0. With two columns,
    // cell 2 below is the first cell of row 1.
    EXPECT_EQ(list->mpstCells[0].stScale.h, 1.5f);
    EXPECT_EQ(list->mpstCells[1].ulColor, 0x02020202u);
    EXPECT_EQ(list->mpstCells[2].ulColor, 0x03030303u);
    delete p;
}

// A script shared by several tests, with no chain set; a caller that wants one sets chainTo on its
// own copy before AddScript.
FEBuildScript InitScript()
{
    FEBuildScript s;
    s.name = "Init";
    s.length = 120;
    s.flags = FE_SCRIPT_LOOP;
    FEBuildTrack color{FE_PARAM_COLOR, 16, FE_INTERP_LINEAR, FE_ACTION_HOLD, 120, {}};
    // The key at -1 is the base and the key at 60 holds differences from it. At the later key the
    // color is therefore 11, 22, 33, 255.
    color.keys = {FEBuildKey::Ints(-1, {10, 20, 30, 255}), FEBuildKey::Ints(60, {1, 2, 3, 0})};
    FEBuildTrack pivot{FE_PARAM_VECTOR3, 12, FE_INTERP_LINEAR, FE_ACTION_HOLD, 120, {FEBuildKey::Floats(-1, {0, 0, 0})}};
    // Pivot and position have the same type, size and timing, so their place in the list is what
    // tells them apart. Swapping them would put 7, 8, 9 in the wrong field.
    FEBuildTrack pos{FE_PARAM_VECTOR3, 12, FE_INTERP_LINEAR, FE_ACTION_HOLD, 120, {FEBuildKey::Floats(-1, {7, 8, 9})}};
    s.tracks = {color, pivot, pos};
    // The event at 50 comes before the one at 10, so a reader that sorted by time would be caught.
    s.events = {{FEHashUpper("Second"), 0, 50}, {FEHashUpper("First"), 1, 10}};
    return s;
}

TEST(FEFilesTagged, ScriptTagsRoundTrip)
{
    FEPackageBuilder b("Scr", "scr.fng");
    b.SetTypeSize(FE_Image, sizeof(FEImageData));
    FEBuildObject& o = b.AddObject(FE_Image, 1, "Pic");
    FEBuildScript init = InitScript();
    // Next is added after this script, so the link can be made only once both have been read.
    init.chainTo = FEHashUpper("Next");
    o.AddScript(init);
    FEBuildScript next;
    next.name = "Next";
    next.length = 30;
    next.chainTo = FEHashUpper("Nowhere");
    o.AddScript(next);
    FakeInterface gi;
    FEPackage* p = LoadTagged(b.Build(), gi);
    ASSERT_NE(p, nullptr);
    FEObject* obj = p->FindObjectByGUID(1);
    FEScript* s = obj->FindScript(FE_SCRIPT_INIT);
    ASSERT_NE(s, nullptr);
    // Loading leaves Init as the current script, at time 0, without a call from the test.
    EXPECT_EQ(obj->pCurrentScript, s);
    EXPECT_EQ(s->CurTime, 0);
    EXPECT_EQ(s->Length, 120);
    EXPECT_EQ(s->Flags, FE_SCRIPT_LOOP);
    ASSERT_EQ(s->TrackCount, 3);
    EXPECT_EQ(s->pTracks[0].ParamType, FE_PARAM_COLOR);
    EXPECT_EQ(s->pTracks[0].ParamSize, 16);
    EXPECT_EQ(s->pTracks[0].InterpType, FE_INTERP_LINEAR);
    EXPECT_EQ(s->pTracks[0].Length, 120);
    // The count includes the base key, which is entry 0; the key at time 60 is entry 1.
    ASSERT_EQ(s->pTracks[0].NumKeys, 2);
    EXPECT_EQ(s->pTracks[0].pKeys[1].tTime, 60);
    // The key keeps the difference as written, 3, and not the sum 33. The adding is done when the
    // track is evaluated.
    EXPECT_EQ(s->pTracks[0].pKeys[1].pData32[2], 3u);
    ASSERT_EQ(s->Events.Count, 2);
    EXPECT_EQ(s->Events.pEvent[0].EventID, FEHashUpper("Second"));  // file order
    EXPECT_EQ(s->Events.pEvent[1].tTime, 10u);
    FEScript* n = obj->FindScript(FEHashUpper("Next"));
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(s->pChainTo, n);
    EXPECT_EQ(n->pChainTo, nullptr);  // a missing target leaves it unchained
    EXPECT_TRUE(gi.warnings.empty());
    // The initial pose: each track at time 0 in the data block. Time 0 lies
    // between the base key and the key at 60, and a base key as the earlier
    // key gives the later one in full: base + key.
    EXPECT_EQ(obj->pData->Col.b, 11);
    // The second value of a color key goes to green: 20 + 2 = 22. The first goes to blue, as the
    // line above shows, and the fourth to alpha, 255 + 0.
    EXPECT_EQ(obj->pData->Col.g, 22);
    EXPECT_EQ(obj->pData->Col.a, 255);
    // This track has a base key and no other, so its value is used as it stands.
    EXPECT_EQ(obj->pData->Pos.x, 7.0f);
    EXPECT_EQ(obj->pData->Pos.z, 9.0f);
    delete p;
}

TEST(FEFilesTagged, ResponsesAndTargetsRoundTrip)
{
    FEPackageBuilder b("Resp", "resp.fng");
    FEBuildObject& o = b.AddObject(FE_Image, 1, "Button", 0x10000000);
    // One message carries both response forms: a number with a target, and a name kept as text.
    // They must stay in this order under one record.
    o.AddResponse(FEHashUpper("Pad_Accept"),
                  {FEBuildResponse::Value(1, FEHashUpper("Go"), 0xFFFFFF00), FEBuildResponse::Named(513, "NEXT.FNG")});
    o.AddResponse(FEHashUpper("Pad_Back"), {FEBuildResponse::Value(0, FEHashUpper("Hide"))});
    b.AddObject(FE_Image, 2, "Other");
    b.PackageResponses().Response(FEHashUpper("Pad_Start"), {FEBuildResponse::Named(512, "MENU.FNG")});
    // GUID 99 belongs to no object. Its place in the list is kept, so the count stays 3.
    b.AddTargetList(FEHashUpper("Pad_Accept"), {1, 2, 99});
    b.AddTargetList(FEHashUpper("Empty"), {});
    FakeInterface gi;
    FEPackage* p = LoadTagged(b.Build(), gi);
    ASSERT_NE(p, nullptr);
    FEObject* obj = p->FindObjectByGUID(1);
    FEMessageResponse* accept = obj->FindResponse(FEHashUpper("Pad_Accept"));
    ASSERT_NE(accept, nullptr);
    ASSERT_EQ(accept->Count, 2u);
    EXPECT_EQ(accept->GetResponse(0)->ResponseID, 1u);
    EXPECT_EQ(accept->GetResponse(0)->ResponseParam, FEHashUpper("Go"));
    EXPECT_EQ(accept->GetResponse(0)->ResponseTarget, 0xFFFFFF00u);
    EXPECT_EQ(accept->GetResponse(1)->ResponseID, 513u);
    EXPECT_STREQ(accept->GetResponse(1)->GetParamName(), "NEXT.FNG");
    ASSERT_NE(accept->GetNext(), nullptr);
    // Responses of one object form a linked list in the order they were added.
    EXPECT_EQ(accept->GetNext()->MsgID, FEHashUpper("Pad_Back"));
    FEMessageResponse* start = p->FindResponse(FEHashUpper("Pad_Start"));
    ASSERT_NE(start, nullptr);
    EXPECT_STREQ(start->GetResponse(0)->GetParamName(), "MENU.FNG");

    // The empty list counts too, so there are two lists although one has no targets.
    ASSERT_EQ(p->NumMsgTargets, 2u);
    FEMsgTargetList* t = p->GetMessageTargets(FEHashUpper("Pad_Accept"));
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->Count, 3u);
    EXPECT_EQ(t->GetTarget(0), obj);
    EXPECT_EQ(t->GetTarget(1), p->FindObjectByGUID(2));
    EXPECT_EQ(t->GetTarget(2), nullptr);  // no such GUID: a null target
    // A list without targets is still found by its message; it has a count of 0 and is not a null
    // result.
    EXPECT_EQ(p->GetMessageTargets(FEHashUpper("Empty"))->Count, 0u);
    delete p;
}

// The run "Mi", "MC" 2, "Ri", "Ru", "Ri", "Rs", "Mi" ... written tag by tag.
TEST(FEFilesTagged, ResponseRunBuildsOneRecordPerMessage)
{
    FEPackageBuilder b("Run", "run.fng");
    FEBuildObject& o = b.AddObject(FE_Image, 1, "B");
    // Message opens a record, Count fixes how many responses it holds, and Id moves on to the next
    // of them, which Param or Text then fills. A second Message closes the run and starts a new
    // record.
    o.responses.Message(11).Count(2).Id(0).Param(77).Id(514).Text("PAD.FNG").Message(12).Count(1).Id(2).Param(5);
    FakeInterface gi;
    FEPackage* p = LoadTagged(b.Build(), gi);
    ASSERT_NE(p, nullptr);
    FEObject* obj = p->FindObjectByGUID(1);
    FEMessageResponse* first = static_cast<FEMessageResponse*>(obj->Responses.head);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->MsgID, 11u);
    ASSERT_EQ(first->Count, 2u);
    EXPECT_EQ(first->GetResponse(0)->ResponseParam, 77u);
    EXPECT_STREQ(first->GetResponse(1)->GetParamName(), "PAD.FNG");
    ASSERT_NE(first->GetNext(), nullptr);
    EXPECT_EQ(first->GetNext()->MsgID, 12u);
    EXPECT_EQ(first->GetNext()->GetResponse(0)->ResponseParam, 5u);
    // Two messages must give two records, however many tags lie between them.
    EXPECT_EQ(first->GetNext()->GetNext(), nullptr);
    delete p;
}

// Every prefix of a good image is refused without a read past its end.
// With the root's size cut down to the prefix the walk goes deeper: a prefix
// may then be a smaller package, but nothing is read outside it and nothing
// is left behind.
TEST(FEFilesTagged, TruncatedImagesAreRefusedOrSmaller)
{
    // Text, keys, events and tracks are added so that the cuts also fall inside these parts and
    // not just in Minimal's chunks.
    FEPackageBuilder b = Minimal();
    b.AddObject(FE_String, 9, "T").data.Text(u"text");
    b.AddObject(FE_Image, 10, "S").AddScript(InitScript());
    const Bytes full = b.Build();
    // Taken once for the whole loop, so a record lost at one length shows up in the comparison at
    // the end.
    const PoolUse before;
    const QuietWarnings quiet;
    int loaded = 0;
    for (size_t n = 0; n < full.size(); ++n) {
        Bytes cut(full.begin(), full.begin() + static_cast<long>(n));
        FakeInterface gi;
        FEPackage* p = LoadTagged(cut, gi);
        // The root still states its full size here, which is more than a shorter image holds, so
        // no prefix may load.
        EXPECT_EQ(p, nullptr) << n;
        delete p;
        // Below 8 bytes there is no complete root header whose size could be changed.
        if (n < 8)
            continue;
        // The size leaves out the 8-byte header: a cut of 100 bytes gets 92. The root then fits
        // its image, and the reader has to find the damage in the chunks inside.
        const uint32_t rootSize = static_cast<uint32_t>(n - 8);
        std::memcpy(cut.data() + 4, &rootSize, 4);
        p = LoadTagged(cut, gi);
        loaded += p != nullptr;
        delete p;
    }
    EXPECT_EQ(PoolUse(), before);
    // Only the cuts between the root's last chunks leave a package.
    EXPECT_LE(loaded, 2);
}

// Damage of every kind the reader checks: each refused with one warning
// that names the package, and no record left behind.
TEST(FEFilesTagged, DamagedImagesAreRefusedWithOneWarning)
{
    // make alters the builder before the image is built, and patch alters the finished bytes.
    // Either may be null, and a case may use both when the builder has to supply the bytes that
    // are patched. The text in what appears in failure messages.
    struct Case {
        const char* what;
        void (*make)(FEPackageBuilder&);
        void (*patch)(Bytes&);
    };
    const Case cases[] = {
        {"root size past the image", nullptr, [](Bytes& b) { b[4] = 0xFF, b[5] = 0xFF; }},
        {"no resources", nullptr,
         [](Bytes& b) {
             // Changing the first byte of the id hides the chunk from the reader, while its size
             // still lets the walk pass over it.
             for (size_t i = 0; i + 4 <= b.size(); i += 4)
                 if (std::memcmp(b.data() + i, "\x52\x65\x73\xCC", 4) == 0)
                     b[i] = 'X';
         }},
        {"name offset outside the names", [](FEPackageBuilder& p) { p.AddResource("r", 1, 1); },
         [](Bytes& b) {
             // The offset skips the 8-byte chunk header, the 4-byte count and the record's ID. The
             // names take 8 bytes, "x.tex" and "r" with their zeros, so 0x40, or 64, points
             // outside them.
             for (size_t i = 0; i + 4 <= b.size(); i += 4)
                 if (std::memcmp(b.data() + i, "RsRq", 4) == 0)
                     b[i + 8 + 4 + 4] = 0x40;  // first record's name offset
         }},
        {"more requests than the chunk", nullptr,
         [](Bytes& b) {
             // Byte 3 is the top byte of the little-endian count, so 1 becomes 0x10000001, far
             // more records than the chunk has room for.
             for (size_t i = 0; i + 4 <= b.size(); i += 4)
                 if (std::memcmp(b.data() + i, "RsRq", 4) == 0)
                     b[i + 8 + 3] = 0x10;
         }},
        {"button count past the objects", nullptr,
         [](Bytes& b) {
             // The same top byte again: the button count goes from 1 to 0x7F000001.
             for (size_t i = 0; i + 4 <= b.size(); i += 4)
                 if (std::memcmp(b.data() + i, "Butn", 4) == 0)
                     b[i + 8 + 3] = 0x7F;
         }},
        {"two types", [](FEPackageBuilder& p) { p.AddObject(FE_Image, 20, "X").data.Type(FE_Image); }, nullptr},
        {"parent not a group",
         [](FEPackageBuilder& p) {
             // The parent is read before the child and does exist, so what must be refused is its
             // kind and not a missing GUID.
             p.AddObject(FE_Image, 20, "X");
             p.AddObject(FE_Image, 21, "Y", 0, 0xFFFF, 20);
         },
         nullptr},
        {"column past the list",
         [](FEPackageBuilder& p) { p.AddObject(FE_List, 20, "L").data.ListDimensions(1, 1).Column(1, 0).Column(2, 0); },
         nullptr},
        {"cell past the list",
         [](FEPackageBuilder& p) { p.AddObject(FE_List, 20, "L").data.ListDimensions(1, 1).CellColor(1).CellColor(2); },
         nullptr},
        {"cell of a list without cells", [](FEPackageBuilder& p) { p.AddObject(FE_List, 20, "L").data.CellScale(1, 1); },
         nullptr},
        {"list too large", [](FEPackageBuilder& p) { p.AddObject(FE_List, 20, "L").data.ListDimensions(70000, 70000); },
         nullptr},
        {"text of a cell that is not a text cell",
         [](FEPackageBuilder& p) { p.AddObject(FE_List, 20, "L").data.ListDimensions(1, 1).CellColor(1).CellText(u"x"); },
         nullptr},
        {"code list cell before its columns",
         [](FEPackageBuilder& p) { p.AddObject(FE_CodeList, 20, "C").data.CodeListDimensions(1, 1, 0, 0).CellColor(1); },
         nullptr},
        {"code list cell past its rows",
         [](FEPackageBuilder& p) {
             // One column and one row make one cell, so the second CellColor has nowhere to go.
             p.AddObject(FE_CodeList, 20, "C").data.CodeListDimensions(1, 1, 0, 0).Column(1, 0).CellColor(1).CellColor(2);
         },
         nullptr},
        {"code list column past its columns",
         [](FEPackageBuilder& p) {
             p.AddObject(FE_CodeList, 20, "C").data.CodeListDimensions(1, 1, 0, 0).Column(1, 0).Column(1, 0);
         },
         nullptr},
        {"code list strings too large",
         [](FEPackageBuilder& p) { p.AddObject(FE_CodeList, 20, "C").data.Strings(0x100000, 0x100000); }, nullptr},
        {"track past the count",
         [](FEPackageBuilder& p) {
             // Header's last argument is the track count, here 1, and two TrackInfo tags follow.
             // Writing the tags through FEScriptTags lets the count and the contents disagree.
             FEScriptTags s;
             s.Name("S").Header(1, 10, 0, 1).TrackInfo(2, 4, 1, 0, 10).TrackInfo(2, 4, 1, 0, 10);
             p.AddObject(FE_Image, 20, "X").scripts.push_back(s);
         },
         nullptr},
        {"keys before a track",
         [](FEPackageBuilder& p) {
             // The header promises a track, but keys arrive before TrackInfo has opened one to
             // hold them.
             FEScriptTags s;
             s.Name("S").Header(1, 10, 0, 1).Keys(4, {FEBuildKey::Ints(-1, {1})});
             p.AddObject(FE_Image, 20, "X").scripts.push_back(s);
         },
         nullptr},
        {"value larger than a key",
         [](FEPackageBuilder& p) {
             // The value size is 20 bytes; the largest in the good script above is 16, four
             // integers.
             FEScriptTags s;
             s.Name("S").Header(1, 10, 0, 1).TrackInfo(2, 20, 1, 0, 10);
             p.AddObject(FE_Image, 20, "X").scripts.push_back(s);
         },
         nullptr},
        {"too many events",
         [](FEPackageBuilder& p) {
             // The track count is 0, so the number of events is the part under test.
             FEScriptTags s;
             s.Name("S").Header(1, 10, 0, 0).Events(std::vector<FEBuildEvent>(200));
             p.AddObject(FE_Image, 20, "X").scripts.push_back(s);
         },
         nullptr},
        {"script named twice",
         [](FEPackageBuilder& p) {
             FEScriptTags s;
             s.Name("S").Name("T");
             p.AddObject(FE_Image, 20, "X").scripts.push_back(s);
         },
         nullptr},
        {"response past the count",
         [](FEPackageBuilder& p) { p.AddObject(FE_Image, 20, "X").responses.Message(1).Count(1).Id(0).Id(0); }, nullptr},
        {"response before its message", [](FEPackageBuilder& p) { p.AddObject(FE_Image, 20, "X").responses.Count(1); },
         nullptr},
        {"response count too large",
         [](FEPackageBuilder& p) { p.AddObject(FE_Image, 20, "X").responses.Message(1).Count(100000); }, nullptr},
        {"value before a response kind",
         [](FEPackageBuilder& p) { p.AddObject(FE_Image, 20, "X").responses.Message(1).Count(1).Param(3); }, nullptr},
        {"data block too large",
         [](FEPackageBuilder& p) {
             // Minimal has no group, so one is added for the oversized block to belong to.
             p.SetTypeSize(FE_Group, 100000);
             p.AddObject(FE_Group, 20, "G");
         },
         nullptr},
        {"text buffer too long",
         [](FEPackageBuilder& p) { p.AddObject(FE_String, 20, "T").data.TextLength(5000); }, nullptr},
        {"text too long",
         [](FEPackageBuilder& p) { p.AddObject(FE_String, 20, "T").data.Text(std::u16string(3000, u'x')); }, nullptr},
        {"name not terminated",
         [](FEPackageBuilder& p) {
             // The four bytes fill the tag with no closing zero. The raw tag is used, and the
             // object is created with an empty name, so that this is the name the reader meets.
             Bytes name = {'a', 'b', 'c', 'd'};
             p.AddObject(FE_Image, 20, "").data.Tag(FETAG_OBJ_NAME, name);
         },
         nullptr},
        {"tag past its chunk",
         [](FEPackageBuilder& p) {
             // The tag id has two equal bytes, which makes it easy to find in the finished image
             // whatever the byte order.
             FEBuildObject& o = p.AddObject(FE_Image, 20, "X");
             o.data.TagU32(0x7A7A, {1});
         },
         [](Bytes& b) {
             // Tags need not start on a 4-byte boundary, so the scan goes byte by byte. Offset 2
             // is the low byte of the tag's size, which goes from 4 to 64, past the end of the
             // chunk.
             for (size_t i = 0; i + 2 <= b.size(); ++i)
                 if (b[i] == 0x7A && b[i + 1] == 0x7A)
                     b[i + 2] = 0x40;
         }},
        {"more target lists than counted", nullptr,
         [](Bytes& b) {
             // The offset skips the 8-byte chunk header and the 4-byte header of the "Tc" tag. The
             // list itself stays in the chunk, one more than the count now allows.
             for (size_t i = 0; i + 4 <= b.size(); i += 4)
                 if (std::memcmp(b.data() + i, "Targ", 4) == 0)
                     b[i + 8 + 4] = 0;  // "Tc" 1 becomes 0
         }},
        {"more target lists than the chunk holds", nullptr,
         [](Bytes& b) {
             // Two bytes further on lies the third byte of the same count, so 1 becomes 0x100001.
             for (size_t i = 0; i + 4 <= b.size(); i += 4)
                 if (std::memcmp(b.data() + i, "Targ", 4) == 0)
                     b[i + 8 + 4 + 2] = 0x10;
         }},
        {"target list too long", [](FEPackageBuilder& p) { p.AddTargetList(2, std::vector<uint32_t>(300, 5)); },
         nullptr},
    };
    for (const Case& c : cases) {
        // A fresh package for each case, so that damage from one does not carry over to the next.
        FEPackageBuilder b = Minimal();
        if (c.make)
            c.make(b);
        Bytes bytes = b.Build();
        if (c.patch)
            c.patch(bytes);
        // Taken after the builder has finished and right before the load, so the comparison below
        // covers the reader alone.
        const PoolUse before;
        const std::string err = RefusedWith(bytes);
        EXPECT_EQ(Lines(err), 1u) << c.what << ": " << err;
        // The warning must name the package in these cases too, even where the root's size is
        // wrong or a chunk is hidden.
        EXPECT_NE(err.find("\"Min\" refused"), std::string::npos) << c.what << ": " << err;
        EXPECT_EQ(PoolUse(), before) << c.what;
    }
}

// Tags the reader does not know, tags of another object kind, tags before
// "Ot" and scripts or responses of an ignored object are passed over.
TEST(FEFilesTagged, UnknownAndMisplacedTagsAreSkipped)
{
    FEPackageBuilder b("Skip", "skip.fng");
    // The raw object lets the test place tags ahead of the type tag, in an order AddObject would
    // not give.
    FEBuildObject& raw = b.AddRawObject();
    raw.data.Name("Early");
    // An unknown tag between known ones: its size field must be enough for the reader to reach the
    // next tag.
    raw.data.TagU32(0x5151, {7});
    raw.data.Type(FE_Image);
    raw.data.Properties(1, 0, 0, 0xFFFF);
    // Text and list dimensions mean nothing to an image, so both must be skipped without refusing
    // the package.
    raw.data.Tag(FETAG_STRING_TEXT, {'a', 0, 0, 0});
    raw.data.ListDimensions(3, 3);
    FEBuildObject& none = b.AddObject(FE_None, 2, "Nothing");
    // The script and the response follow an object that is not created, so the reader has to pass
    // over them and must not attach them to the image before it.
    none.AddScript(InitScript());
    none.AddResponse(1, {FEBuildResponse::Value(0, 1)});
    FakeInterface gi;
    FEPackage* p = LoadTagged(b.Build(), gi);
    ASSERT_NE(p, nullptr);
    FEObject* o = p->GetFirstObject();
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->GUID, 1u);
    EXPECT_EQ(o->GetName(), nullptr);  // "On" before "Ot" has no object to name
    // The FE_None object leaves no entry, so the image is the last in the list as well as the
    // first.
    EXPECT_EQ(o->GetNext(), nullptr);
    delete p;
}

} // namespace
