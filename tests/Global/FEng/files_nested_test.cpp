// The nested-chunk package layout, from images written chunk by chunk after
// the format's tables: the empty package, objects of each kind, the three
// response forms, buttons and targets, and damage of every kind refused.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "Global/src/FEng/FEHash.h"
#include "Global/src/FEng/FEListBox.h"
#include "Global/src/FEng/FEMessageResponse.h"
#include "Global/src/FEng/FEObject.h"
#include "Global/src/FEng/FEPackage.h"
#include "Global/src/FEng/FEScript.h"
#include "Global/src/FEng/FEString.h"
#include "host/ee/ee.h"
#include "tests/Global/FEng/files_support.h"

using namespace fefiles;

namespace {

// Gives the caller a package it owns and must delete, or null when BuildFrom refuses the image.
// The tests use null as the sign of a refused load.
FEPackage* Build(const Bytes& bytes, FakeInterface& gi)
{
    // The image object is gone when this function returns, while the tests go on reading names,
    // strings and scripts from the package.
    Image image(bytes);
    FEPackage* p = new FEPackage;
    if (p->BuildFrom(image.data, image.size, &gi))
        return p;
    // A refused package may be partly filled. Deleting it here is what lets the truncation test
    // compare the node pools' counts before and after.
    delete p;
    return nullptr;
}

// Counts newline characters, so a last line without one is not counted: "a\nb" gives 1. The damage
// test uses it to count warnings on stderr.
size_t Lines(const std::string& s)
{
    size_t n = 0;
    // The comparison is a bool and adds 1 for a newline, 0 for another character.
    for (char c : s)
        n += c == '\n';
    return n;
}

// Builds a package with no objects, responses, targets or buttons, and checks that each of these
// reads as zero or null rather than failing the load.
TEST(FEFilesNested, EmptyPackageLoads)
{
    FakeInterface gi;
    FEPackage* p = Build(Package({}), gi);
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->name, "Nest");
    EXPECT_STREQ(p->GetFilename(), "nest.fng");
    EXPECT_EQ(p->VersionNumber, FEPKG_NESTED_VERSION_2);
    EXPECT_EQ(p->NumRequests, 0u);
    EXPECT_EQ(p->GetFirstObject(), nullptr);
    EXPECT_EQ(p->NumMsgTargets, 0u);
    EXPECT_EQ(p->pCurrentButton, nullptr);
    // The load goes through the interface exactly once, even though there are no requests to load.
    EXPECT_EQ(gi.loadCalls, 1);
    delete p;
}

// Follows one object through the load: its fields, its resource, its data block, then its script
// with track, keys and event. It also covers the older of the two accepted version numbers.
TEST(FEFilesNested, ObjectFieldsScriptsAndResources)
{
    FakeInterface gi;
    FEPackage* p = Build(Package(
                             [](NestedWriter& w) {
                                 // The last argument is the object's resource index. With two
                                 // requests the valid ones are 0 and 1, so Pic gets the second
                                 // request.
                                 Object(w, FE_Image, 7, "Pic", {}, {}, 1);
                                 Object(w, FE_Image, 8, "Far", {}, {}, 2);  // not below the request count
                             },
                             {}, 2, FEPKG_NESTED_VERSION_1),
                         gi);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->VersionNumber, FEPKG_NESTED_VERSION_1);
    ASSERT_EQ(p->NumRequests, 2u);
    EXPECT_EQ(p->pRequests[1].ID, 41u);
    EXPECT_STREQ(p->pRequests[1].pFilename, "two.tex");
    EXPECT_EQ(p->pRequests[1].Type, 1u);
    EXPECT_EQ(p->pRequests[1].Pad, 0u);  // left for the game
    FEObject* pic = p->FindObjectByGUID(7);
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(pic->Type, FE_Image);
    EXPECT_EQ(pic->Flags, 0x10000000u);
    EXPECT_STREQ(pic->GetName(), "Pic");
    EXPECT_EQ(pic->NameHash, FEHashUpper("Pic"));  // recomputed, not the stored word
    EXPECT_EQ(pic->ResourceIndex, 1u);
    EXPECT_EQ(pic->Handle, 0x1001u);
    // The size is asserted first because the copy below takes 8 bytes, two floats, out of the
    // object's data.
    ASSERT_EQ(pic->DataSize, 8u);
    float data[2];
    std::memcpy(data, pic->pData, 8);
    EXPECT_EQ(data[0], 2.0f);
    EXPECT_EQ(data[1], 3.0f);
    FEObject* far = p->FindObjectByGUID(8);
    // Index 2 against 2 requests is out of range: the object still loads, but its index becomes
    // 0xFFFF and its handle stays 0.
    EXPECT_EQ(far->ResourceIndex, 0xFFFFu);
    EXPECT_EQ(far->Handle, 0u);

    FEScript* s = pic->FindScript(FE_SCRIPT_INIT);
    ASSERT_NE(s, nullptr);
    // After loading, the Init script is already the current one; the test never sets it.
    EXPECT_EQ(pic->pCurrentScript, s);
    EXPECT_EQ(s->Length, 240);
    EXPECT_EQ(s->Flags, 1);
    // The counts of tracks, keys and events are asserted, not just expected, because the lines
    // after them index those arrays.
    ASSERT_EQ(s->TrackCount, 1);
    EXPECT_EQ(s->pTracks[0].Length, 240);
    ASSERT_EQ(s->pTracks[0].NumKeys, 2);
    EXPECT_EQ(s->pTracks[0].pKeys[1].tTime, 100);
    ASSERT_EQ(s->Events.Count, 1);
    EXPECT_EQ(s->Events.pEvent[0].EventID, FEHashUpper("Done"));
    EXPECT_EQ(s->Events.pEvent[0].tTime, 200u);
    delete p;
}

// A broken child ends its group's list but does not fail the package: First stays, Broken and
// everything after it are left out. At the top level the same bad type refuses the whole image, as
// the "type 0" case below shows.
TEST(FEFilesNested, GroupKeepsChildrenBeforeTheFirstThatFails)
{
    FakeInterface gi;
    const QuietWarnings quiet;
    FEPackage* p = Build(Package([](NestedWriter& w) {
                             Object(w, FE_Group, 1, "Group", {}, [](NestedWriter& g) {
                                 g.Begin(Container("GLST"));
                                 Object(g, FE_Image, 2, "First");
                                 Object(g, FE_None, 3, "Broken");
                                 Object(g, FE_Image, 4, "Third");
                                 g.End();
                             });
                         }),
                         gi);
    ASSERT_NE(p, nullptr);
    // The cast relies on GUID 1 having been written as FE_Group above.
    FEGroup* g = static_cast<FEGroup*>(p->FindObjectByGUID(1));
    ASSERT_NE(g, nullptr);
    ASSERT_NE(g->GetFirstChild(), nullptr);
    EXPECT_EQ(g->GetFirstChild()->GUID, 2u);
    // No next sibling means the list was closed right after First, with no half-built child left
    // on it.
    EXPECT_EQ(g->GetFirstChild()->GetNext(), nullptr);
    EXPECT_EQ(p->FindObjectByGUID(4), nullptr);
    delete p;
}

// The three response forms, and the placeholder name of the plain one.
TEST(FEFilesNested, ResponseForms)
{
    // Nested form: each CRSP holds the message hash and a response count, then one CMRS per
    // response with its ID, parameter and target.
    const Part complete = [](NestedWriter& w) {
        w.Begin(Container("CRSL"));
        w.Begin(Container("CRSP")).Numb(FEHashUpper("Pad_Accept")).Numb(2);
        w.Begin(Container("CMRS")).Numb(1).Numb(FEHashUpper("Go")).Numb(0xFFFFFF00).End();
        // This CMRS is left open so that the name leaf lands inside it. The first End after the
        // leaf closes the CMRS, the second its CRSP.
        w.Begin(Container("CMRS")).Numb(513).Numb(0).Numb(0);
        Bytes name;
        Text(name, "NEXT.FNG");
        w.Leaf(1, name);
        w.End();
        w.End();
        // A record missing its count is dropped; reading goes on.
        w.Begin(Container("CRSP")).Numb(99).End();
        // A good record placed after the broken one: finding Pad_Back later proves that the reader
        // moved on instead of stopping at 99.
        w.Begin(Container("CRSP")).Numb(FEHashUpper("Pad_Back")).Numb(1);
        w.Begin(Container("CMRS")).Numb(0).Numb(5).Numb(0).End();
        w.End();
        w.End();
    };
    // Flat form: one leaf holds the message hash, the count, then the responses back to back.
    // Response 512 has its name inline after the parameter, while response 3 has only its
    // parameter, 77.
    const Part named = [](NestedWriter& w) {
        w.Begin(Container("NRSL"));
        Bytes r;
        U32(r, FEHashUpper("Pad_Start"));
        U32(r, 2);
        U32(r, 512);
        U32(r, 0);
        Text(r, "MENU.FNG");
        // The name is padded so that the next response's ID starts on a four-byte boundary.
        Pad4(r);
        U32(r, 3);
        U32(r, 77);
        w.Leaf(Id("NRSP"), r);
        w.End();
    };
    // Plain form: hash, count, then ID and parameter only. Response 513, which has a name in the
    // nested form above, has no room for one here.
    const Part plain = [](NestedWriter& w) {
        w.Begin(Container("RSPL"));
        Bytes r;
        U32(r, FEHashUpper("Pad_Start"));
        U32(r, 1);
        U32(r, 513);
        U32(r, 0);
        w.Leaf(Id("MSGR"), r);
        w.End();
    };
    FakeInterface gi;
    FEPackage* p = Build(Package([&](NestedWriter& w) {
                             Object(w, FE_Image, 1, "Complete", complete);
                             Object(w, FE_Image, 2, "Named", named);
                             Object(w, FE_Image, 3, "Plain", plain);
                         }),
                         gi);
    ASSERT_NE(p, nullptr);

    FEObject* o = p->FindObjectByGUID(1);
    FEMessageResponse* accept = o->FindResponse(FEHashUpper("Pad_Accept"));
    ASSERT_NE(accept, nullptr);
    ASSERT_EQ(accept->Count, 2u);
    EXPECT_EQ(accept->GetResponse(0)->ResponseParam, FEHashUpper("Go"));
    EXPECT_EQ(accept->GetResponse(0)->ResponseTarget, 0xFFFFFF00u);
    EXPECT_STREQ(accept->GetResponse(1)->GetParamName(), "NEXT.FNG");
    EXPECT_EQ(o->FindResponse(99), nullptr);
    EXPECT_NE(o->FindResponse(FEHashUpper("Pad_Back")), nullptr);

    FEMessageResponse* start = p->FindObjectByGUID(2)->FindResponse(FEHashUpper("Pad_Start"));
    ASSERT_NE(start, nullptr);
    ASSERT_EQ(start->Count, 2u);
    EXPECT_STREQ(start->GetResponse(0)->GetParamName(), "MENU.FNG");
    EXPECT_EQ(start->GetResponse(1)->ResponseID, 3u);
    EXPECT_EQ(start->GetResponse(1)->ResponseParam, 77u);
    // The flat form stores no target word, so the target must read as 0 and not as leftover
    // memory.
    EXPECT_EQ(start->GetResponse(1)->ResponseTarget, 0u);

    FEMessageResponse* unsaved = p->FindObjectByGUID(3)->FindResponse(FEHashUpper("Pad_Start"));
    ASSERT_NE(unsaved, nullptr);
    // A placeholder stands in for the name the plain form could not store, so callers still get a
    // readable string.
    EXPECT_STREQ(unsaved->GetResponse(0)->GetParamName(), "RESPONSE NAME NOT SAVED!");
    delete p;
}

// Covers what follows the objects in a package: its own responses, the message targets and the
// button map. Targets and buttons are stored as GUIDs and come out as object pointers.
TEST(FEFilesNested, ButtonsTargetsAndPackageResponses)
{
    const Part rest = [](NestedWriter& w) {
        w.Begin(Container("NRSL"));
        Bytes r;
        U32(r, FEHashUpper("Pad_Back"));
        U32(r, 1);
        U32(r, 515);
        U32(r, 0);
        w.Leaf(Id("NRSP"), r);
        w.End();
        w.Begin(Container("MTLA")).Numb(1);
        // Two targets for Ping: GUID 11 is object A, but no object has GUID 999.
        w.Begin(Container("MTAR")).Numb(FEHashUpper("Ping")).Numb(2).Guid(11).Guid(999).End();
        w.End();
        // Three buttons, two GUIDs: button 2 stays empty.
        w.Begin(Container("BUTM")).Numb(3).Guid(11).Guid(12).End();
    };
    FakeInterface gi;
    FEPackage* p = Build(Package(
                             [](NestedWriter& w) {
                                 Object(w, FE_Image, 11, "A");
                                 Object(w, FE_Image, 12, "B");
                             },
                             rest),
                         gi);
    ASSERT_NE(p, nullptr);
    EXPECT_NE(p->FindResponse(FEHashUpper("Pad_Back")), nullptr);
    ASSERT_EQ(p->NumMsgTargets, 1u);
    FEMsgTargetList* t = p->GetMessageTargets(FEHashUpper("Ping"));
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->Count, 2u);
    EXPECT_EQ(t->GetTarget(0), p->FindObjectByGUID(11));
    // The unknown GUID keeps its place as a null entry and the count stays 2, so code walking the
    // targets has to expect null.
    EXPECT_EQ(t->GetTarget(1), nullptr);
    ASSERT_EQ(p->ButtonMap.Count, 3u);
    EXPECT_EQ(p->ButtonMap.GetButton(0), p->FindObjectByGUID(11));
    EXPECT_EQ(p->ButtonMap.GetButton(1), p->FindObjectByGUID(12));
    EXPECT_EQ(p->ButtonMap.GetButton(2), nullptr);
    delete p;
}

// A chain to a script that does not exist is not fatal: the link stays null, one warning goes to
// the interface, and the package loads.
TEST(FEFilesNested, MissingChainTargetIsReportedThroughTheInterface)
{
    FakeInterface gi;
    FEPackage* p = Build(Package([](NestedWriter& w) {
                             Object(w, FE_Image, 1, "Obj", {}, {}, 0xFFFFFFFF, [](NestedWriter& s) {
                                 // Init names Next before Next has been written, so the link
                                 // cannot be settled while Init itself is being read.
                                 Script(s, "Init", FEHashUpper("Next"));
                                 Script(s, "Next", FEHashUpper("Gone"));
                             });
                         }),
                         gi);
    ASSERT_NE(p, nullptr);
    FEObject* o = p->FindObjectByGUID(1);
    FEScript* init = o->FindScript(FE_SCRIPT_INIT);
    FEScript* next = o->FindScript(FEHashUpper("Next"));
    ASSERT_NE(init, nullptr);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(init->pChainTo, next);
    EXPECT_EQ(next->pChainTo, nullptr);
    ASSERT_EQ(gi.warnings.size(), 1u);
    EXPECT_EQ(gi.warnings[0], "Could not find the script that script: Next chains to (in object Obj)");
    delete p;
}

TEST(FEFilesNested, ListBoxAndText)
{
    FakeInterface gi;
    FEPackage* p = Build(Package([](NestedWriter& w) {
                             Object(w, FE_String, 1, "Label", {}, [](NestedWriter& o) {
                                 Bytes t;
                                 for (char c : std::string("Hi"))
                                     U16(t, static_cast<uint8_t>(c));
                                 // The text is 16-bit characters and this zero ends it, which is
                                 // why index 2 of "Hi" is checked for 0.
                                 U16(t, 0);
                                 o.Leaf(Id("WSTR"), t);
                                 o.Leaf(Id("JUST"), {2});
                                 // Little-endian 0xFFF6, which is -10 as a signed 16-bit number;
                                 // reading it unsigned would give 65526.
                                 o.Leaf(Id("LEAD"), {0xF6, 0xFF});
                             });
                             Object(w, FE_List, 2, "List", {}, [](NestedWriter& o) {
                                 o.Begin(Container("LIST")).Numb(2).Numb(1).Numb(1).Pont(50, 20).Pont(1, 1);
                                 o.Begin(Container("LSEA"));
                                 for (float f : {10.0f, 15.0f, 99.0f}) {  // one entry more than columns
                                     Bytes v;
                                     F32(v, f);
                                     o.Begin(Container("LSED")).Leaf(Id("FLOT"), v).Numb(1).End();
                                 }
                                 o.End();
                                 // A second list with the same chunk ID as the first. The checks
                                 // below find the first list's values in the column data.
                                 o.Begin(Container("LSEA"));
                                 Bytes h;
                                 F32(h, 20.0f);
                                 o.Begin(Container("LSED")).Leaf(Id("FLOT"), h).Numb(0).End();
                                 o.End();
                                 o.Begin(Container("LSCA"));
                                 o.Begin(Container("LSCD")).Numb(0xFF00FF00).Pont(1, 1).Numb(0).Numb(FE_CELL_TEXT);
                                 // Two 16-bit units: the letter x and the ending zero.
                                 Bytes t = {'x', 0, 0, 0};
                                 o.Leaf(Id("WSTR"), t).End();
                                 // An image cell with no rectangle chunk and resource index
                                 // 0xFFFFFFFF, to show the defaults: a right edge of 1 and a
                                 // handle of 0.
                                 o.Begin(Container("LSCD")).Numb(0x12345678).Pont(2, 2).Numb(0xFFFFFFFF).Numb(FE_CELL_IMAGE).End();
                                 o.End();
                                 o.End();
                             });
                         }),
                         gi);
    ASSERT_NE(p, nullptr);
    FEString* s = static_cast<FEString*>(p->FindObjectByGUID(1));
    ASSERT_NE(s->GetString(), nullptr);
    EXPECT_EQ(s->GetString()[0], 'H');
    EXPECT_EQ(s->GetString()[2], 0);
    EXPECT_EQ(s->Justification, 2);
    EXPECT_EQ(s->Leading, -10);
    FEListBox* list = static_cast<FEListBox*>(p->FindObjectByGUID(2));
    ASSERT_EQ(list->mulNumColumns, 2u);
    EXPECT_EQ(list->mulFlags & FE_LB_NO_WRAP, 0u);
    EXPECT_EQ(list->mpstColumnData[1].fValue, 15.0f);
    // The cumulative value is the sum of the columns before this one: column 1 starts at 10, the
    // width of column 0, and its own 15 is not included.
    EXPECT_EQ(list->mpstColumnData[1].fCummulativeValue, 10.0f);
    EXPECT_EQ(list->mstViewDimensions.h, 50.0f);
    EXPECT_EQ(list->GetCell(0, 0)->ulColor, 0xFF00FF00u);
    ASSERT_NE(list->GetCell(0, 0)->u.psString, nullptr);
    EXPECT_EQ(list->GetCell(0, 0)->u.psString[0], 'x');
    // The second cell written is found at column 1, row 0, so cells are stored along a row.
    EXPECT_EQ(list->GetCell(1, 0)->ulColor, 0x12345678u);
    EXPECT_EQ(list->GetCell(1, 0)->u.rect.right, 1.0f);  // no rectangle given
    EXPECT_EQ(list->GetCell(1, 0)->stResource.Handle, 0u);
    delete p;
}

// Damage the reader checks, each refused with one warning naming the package.
TEST(FEFilesNested, DamagedImagesAreRefused)
{
    // A sound object shared by several cases, so that the damage each one names is the only thing
    // wrong with it.
    const Part image = [](NestedWriter& w) { Object(w, FE_Image, 1, "Pic"); };
    struct Case {
        const char* what;
        Bytes bytes;
    };
    // Not const, because the last case is patched in place after the list is built.
    std::vector<Case> cases = {
        {"version 0x10003", Package(image, {}, 0, 0x10003)},
        {"type 0", Package([](NestedWriter& w) { Object(w, FE_None, 1, "Pic"); })},
        {"missing object list",
         [] {
             // Written by hand: the root is closed right after its header and resources, so only
             // the object list is absent.
             NestedWriter w;
             w.Begin(Container("ROOT"));
             Header(w);
             Resources(w);
             w.End();
             return w.Data();
         }()},
        {"data piece past the block", Package([](NestedWriter& w) {
             w.Begin(Container("BOBJ"));
             Bytes t = {1, 0, 0, 0, 0, 0, 0, 0};
             w.Leaf(Id("OTYP"), t).Numb(1).Onam("X").Numb(0);
             // The block is declared as 4 bytes, but the piece below brings 8 bytes of data, which
             // would run past its end.
             w.Begin(Container("ODAT")).Numb(4);
             Bytes piece;
             U32(piece, 0);
             U32(piece, 8);
             U32(piece, 1);
             U32(piece, 2);
             w.Leaf(Id("OTPI"), piece).End();
             // Empty response and script lists complete the object, leaving the data piece as its
             // only fault.
             w.Begin(Container("RSPL")).End().Begin(Container("SCRL")).End();
             w.End();
         })},
        {"more than 64 button GUIDs", Package(image,
                                              [](NestedWriter& w) {
                                                  // The count of 2 is within the limit; it is the 65
                                                  // GUIDs that go over it, so the reader has to check
                                                  // both numbers.
                                                  w.Begin(Container("BUTM")).Numb(2);
                                                  for (int i = 0; i < 65; ++i)
                                                      w.Guid(1);
                                                  w.End();
                                              })},
        {"button count past 64", Package(image, [](NestedWriter& w) { w.Begin(Container("BUTM")).Numb(1000).End(); })},
        {"targets without a count", Package(image, [](NestedWriter& w) { w.Begin(Container("MTLA")).End(); })},
        {"request name offset outside the names",
         [] {
             Bytes b = Package({}, {}, 1);
             // The request's name offset is the word after its ID.
             for (size_t i = 0; i + 4 <= b.size(); i += 4)
                 if (std::memcmp(b.data() + i, "RQAR", 4) == 0)
                     b[((i + 8 + 15) & ~size_t(15)) + 4 + 4] = 0x70;
             return b;
         }()},
        {"a key count past the track", Package([](NestedWriter& w) {
             Object(w, FE_Image, 1, "Pic", {}, {}, 0xFFFFFFFF, [](NestedWriter& s) { Script(s, "Init", 0, 2); });
         })},
    };
    // The last case: claim more keys than the track holds.
    {
        // Depends on the key-count case staying last in the list; new cases belong before it.
        Bytes& b = cases.back().bytes;
        // Finds the chunk by its tag, steps over the 8-byte header, and rounds up to 16, where the
        // chunk's contents start. With the tag at 36: 36 + 8 + 15 = 59, rounded down to 48, so the
        // key count is at byte 52.
        for (size_t i = 0; i + 4 <= b.size(); i += 4)
            if (std::memcmp(b.data() + i, "STRK", 4) == 0)
                b[((i + 8 + 15) & ~size_t(15)) + 4] = 50;  // the key count, after the data start
    }
    for (const Case& c : cases) {
        FakeInterface gi;
        // Warnings must be on here, since the checks below count and read them from stderr.
        eeSetWarningsQuiet(false);
    testing::internal::CaptureStderr();
        FEPackage* p = Build(c.bytes, gi);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(p, nullptr) << c.what;
        // Normally null, which delete ignores; if a damaged image does load, this frees it and the
        // loop goes on to the next case.
        delete p;
        // One line, no more and no fewer: a refusal must be reported, and must not be reported
        // again by the callers further up.
        EXPECT_EQ(Lines(err), 1u) << c.what << ": " << err;
        EXPECT_NE(err.find("\"Nest\" refused"), std::string::npos) << c.what << ": " << err;
    }
}

// As for the tagged layout: raw prefixes are refused; with the root's size
// cut down to the prefix nothing is read outside it or left behind.
TEST(FEFilesNested, TruncatedImagesAreRefusedOrSmaller)
{
    // An image with a request, a group with a child and a button, so that the cuts fall inside
    // many kinds of chunk.
    const Bytes full = Package(
        [](NestedWriter& w) {
            Object(w, FE_Image, 1, "Pic", {}, {}, 0);
            Object(w, FE_Group, 2, "G", {}, [](NestedWriter& g) {
                g.Begin(Container("GLST"));
                Object(g, FE_Image, 3, "In");
                g.End();
            });
        },
        [](NestedWriter& w) { w.Begin(Container("BUTM")).Numb(1).Guid(1).End(); }, 1);
    // Pool counts taken before the loop; equal counts at the end mean that every image and script
    // node made by a failed or partial load was given back.
    const unsigned images = FEImage::s_NodePool.GetNumUsed();
    const unsigned scripts = FEScript::s_NodePool.GetNumUsed();
    const QuietWarnings quiet;
    for (size_t n = 0; n < full.size(); ++n) {
        Bytes cut(full.begin(), full.begin() + static_cast<long>(n));
        FakeInterface gi;
        FEPackage* p = Build(cut, gi);
        EXPECT_EQ(p, nullptr) << n;
        delete p;
        // Below 8 bytes there is no complete tag and size; writing the size at bytes 4 to 7 would
        // run past the end of the cut.
        if (n < 8)
            continue;
        // The size leaves out the 8-byte header: a cut of 20 bytes gets a root size of 12.
        const uint32_t rootSize = static_cast<uint32_t>(n - 8);
        std::memcpy(cut.data() + 4, &rootSize, 4);
        // Either result is accepted here, a smaller package or null. What counts is that nothing
        // outside the cut is read and that the pools come out even.
        delete Build(cut, gi);
    }
    EXPECT_EQ(FEImage::s_NodePool.GetNumUsed(), images);
    EXPECT_EQ(FEScript::s_NodePool.GetNumUsed(), scripts);
}

} // namespace
