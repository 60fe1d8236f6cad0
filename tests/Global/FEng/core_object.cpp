/*
 * Tests the base object of the UI tree and several of its kinds: identity, names, data blocks,
 * scripts, cloning and pooled storage. An object holds scripts made of tracks, and a track holds
 * keys, of which key 0 is the base. Making a different script current rewinds it and rewrites the
 * move-to keys from the object's data block, so the block and the base keys must be filled before
 * SetScript. The GUID counter and the pools are shared by the whole program, so tests compare them
 * with values read at their own start.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Global/src/FEng/FEMessageResponse.h"
#include "Global/src/FEng/FEObject.h"
#include "Global/src/FEng/FEScript.h"
#include "Global/src/FEng/FEngine.h"

namespace {
// A script with one track per given (param type, interp type, size); every
// track gets `keys` keys at times -1, 100, 200...
FEScript* MakeScript(unsigned int id, const std::vector<std::vector<int>>& tracks, int keys)
{
    // The caller passes the script on with AddScript, and none of the tests deletes one itself.
    FEScript* s = new FEScript();
    s->ID = id;
    s->TrackCount = static_cast<unsigned char>(tracks.size());
    s->pTracks = FEKeyTrack::NewArray(static_cast<unsigned>(tracks.size()));
    for (size_t i = 0; i < tracks.size(); ++i) {
        FEKeyTrack& t = s->pTracks[i];
        // The masks keep 4 bits of each type and 6 bits of the size, so a track's value can be no
        // longer than 63 bytes.
        t.ParamType = tracks[i][0] & 15;
        t.InterpType = tracks[i][1] & 15;
        t.ParamSize = tracks[i][2] & 63;
        t.pKeys = FEKeyNode::NewArray(static_cast<unsigned>(keys));
        t.NumKeys = static_cast<short>(keys);
        for (int k = 0; k < keys; ++k)
            t.pKeys[k].tTime = k == 0 ? -1 : 100 * k;
    }
    return s;
}

// The standard layout's five tracks, all stepped.
FEScript* MakeStandardScript(unsigned int id)
{
    // The tests below read colour from track 0, position from track 2 and size from track 4, so
    // the order matters. The value sizes add up to 16 + 12 + 12 + 16 + 12 = 68 bytes.
    return MakeScript(id, {{6, 0, 16}, {4, 0, 12}, {4, 0, 12}, {5, 0, 16}, {4, 0, 12}}, 1);
}
}  // namespace

TEST(FEObject, ConstructionTakesGuidsFromTheEngine)
{
    // Read before any object exists here: each constructor takes the counter's value and moves it
    // on by one, whatever the object's kind.
    unsigned int next = FEngine::SysGUID;
    FEObject a;
    FEImage b;
    EXPECT_EQ(a.GUID, next);
    EXPECT_EQ(b.GUID, next + 1);
    EXPECT_EQ(FEngine::SysGUID, next + 2);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a.next), 0xABADCAFEu);
    EXPECT_EQ(a.NameHash, 0u);
    EXPECT_EQ(a.pData, nullptr);
    EXPECT_EQ(b.Type, FE_Image);
}

TEST(FEObject, NamesLiveInTheNamePoolAndGoBackToIt)
{
    // Other tests may have left nodes in the pool, so only a return to this count is meaningful.
    // The inner scope destroys the object while it still holds a name.
    unsigned before = ObjectNamePool.GetNumNodes();
    {
        FEObject obj;
        obj.SetName("Title");
        EXPECT_STREQ(obj.pName, "Title");
        EXPECT_EQ(obj.NameHash, FEHashUpper("TITLE"));
        obj.SetName("Subtitle");
        EXPECT_EQ(obj.NameHash, FEHashUpper("subtitle"));
        obj.SetName(nullptr);
        EXPECT_EQ(obj.pName, nullptr);
        EXPECT_EQ(obj.NameHash, 0u);
        obj.SetName("Again");
        // A name of a pool node's size cannot be held: the object stays unnamed.
        std::string longName(2048, 'x');
        obj.SetName(longName.c_str());
        EXPECT_EQ(obj.pName, nullptr);
        EXPECT_EQ(obj.NameHash, 0u);
        obj.SetName("Kept");
    }
    // The last name went back when the object died; the node was freed.
    EXPECT_EQ(ObjectNamePool.GetNumNodes(), before);
}

TEST(FEObject, DataBlocksComeFromTheSlotPoolBySize)
{
    FEObject obj;
    obj.SetDataSize(68);
    ASSERT_NE(obj.pData, nullptr);
    EXPECT_TRUE(obj.HasData(sizeof(FEObjData)));
    EXPECT_NE(ObjDataPool.FindSlotPool(68), nullptr);
    // HasData asks whether the block has at least that many bytes: 20 are enough for 16 but not
    // for the full FEObjData.
    obj.SetDataSize(20);
    EXPECT_FALSE(obj.HasData(sizeof(FEObjData)));
    EXPECT_TRUE(obj.HasData(16));
    obj.SetDataSize(0);
    EXPECT_EQ(obj.pData, nullptr);
    EXPECT_EQ(obj.DataSize, 0u);
}

TEST(FEObject, FindersReturnTheFirstMatch)
{
    FEObject obj;
    FEScript* a = MakeStandardScript(10);
    FEScript* b = MakeStandardScript(20);
    FEScript* c = MakeStandardScript(10);
    obj.AddScript(a);
    obj.AddScript(b);
    obj.AddScript(c);
    // Two scripts share the ID 10, and adding the second is not refused; the one added first hides
    // it. Responses with the same message ID behave alike.
    EXPECT_EQ(obj.FindScript(10), a);
    EXPECT_EQ(obj.FindScript(20), b);
    EXPECT_EQ(obj.FindScript(30), nullptr);

    FEMessageResponse* r1 = new FEMessageResponse();
    r1->MsgID = 5;
    FEMessageResponse* r2 = new FEMessageResponse();
    r2->MsgID = 5;
    obj.AddResponse(r1);
    obj.AddResponse(r2);
    EXPECT_EQ(obj.FindResponse(5), r1);
    EXPECT_EQ(obj.FindResponse(6), nullptr);
}

TEST(FEObject, SetScriptRewindsOnlyOnAChange)
{
    FEObject obj;
    FEScript* a = MakeStandardScript(1);
    FEScript* b = MakeStandardScript(2);
    obj.AddScript(a);
    obj.AddScript(b);
    obj.SetScript(a);
    // A time and a done flag that a rewind would clear, so the repeated call can be seen to change
    // neither.
    a->CurTime = 50;
    obj.bScriptDone = 1;
    obj.SetScript(a);  // already current: nothing
    EXPECT_EQ(a->CurTime, 50);
    EXPECT_EQ(obj.bScriptDone, 1);
    obj.SetScript(2u);
    EXPECT_EQ(obj.pCurrentScript, b);
    EXPECT_EQ(b->CurTime, 0);
    EXPECT_EQ(obj.bScriptDone, 0);
    // An unknown ID is not ignored: it drops the script that was current, so callers cannot count
    // on the old one still running.
    obj.SetScript(99u);  // no such script: none current
    EXPECT_EQ(obj.pCurrentScript, nullptr);

    // SetCurrentScript never rewinds, even a new script.
    b->CurTime = 70;
    obj.bScriptDone = 1;
    obj.SetCurrentScript(b);
    EXPECT_EQ(b->CurTime, 70);
    EXPECT_EQ(obj.bScriptDone, 0);
    obj.RestartCurrentScript();
    EXPECT_EQ(b->CurTime, 0);
}

TEST(FEObject, MoveToTracksStartFromTheCurrentValues)
{
    // int, float, vector3, quaternion and colour tracks, all move-to, and a
    // linear float track that is left alone.
    FEObject obj;
    // Interpolation types 3 and 4 are the move-to kinds; the last track has type 1. Each track
    // needs two keys, the base and the one that gets rewritten.
    FEScript* s = MakeScript(1, {{1, 3, 4}, {2, 4, 4}, {4, 3, 12}, {5, 3, 16}, {6, 4, 16}, {2, 1, 4}}, 2);
    obj.AddScript(s);
    // The values lie back to back in track order, so the tracks start at bytes 0, 4, 8, 20, 36 and
    // 52 of a 56-byte block. The copies below rely on these offsets.
    obj.SetDataSize(4 + 4 + 12 + 16 + 16 + 4);
    unsigned char* d = reinterpret_cast<unsigned char*>(obj.pData);
    int cur_i = 10;
    float cur_f = 2.5f;
    FEVector3 cur_v = {1, 2, 3};
    FEQuaternion cur_q = {0, 0, 0.6f, 0.8f};
    FEColor cur_c(100, 50, 25, 255);
    float cur_lin = 9;
    std::memcpy(d, &cur_i, 4);
    std::memcpy(d + 4, &cur_f, 4);
    std::memcpy(d + 8, &cur_v, 12);
    std::memcpy(d + 20, &cur_q, 16);
    std::memcpy(d + 36, &cur_c, 16);
    std::memcpy(d + 52, &cur_lin, 4);

    int base_i = 4;
    float base_f = 0.5f;
    FEVector3 base_v = {1, 1, 1};
    FEQuaternion base_q = {0, 0, 0, 1};
    FEColor base_c(50, 50, 50, 50);
    std::memcpy(s->pTracks[0].pKeys[0].pData, &base_i, 4);
    std::memcpy(s->pTracks[1].pKeys[0].pData, &base_f, 4);
    std::memcpy(s->pTracks[2].pKeys[0].pData, &base_v, 12);
    std::memcpy(s->pTracks[3].pKeys[0].pData, &base_q, 16);
    std::memcpy(s->pTracks[4].pKeys[0].pData, &base_c, 16);
    float untouched = 42;
    // The object's current value for this track is 9, so a key still at 42 afterwards shows that
    // the track was skipped.
    std::memcpy(s->pTracks[5].pKeys[1].pData, &untouched, 4);

    // The script was not current before, so this call does the rewriting: key 1 of each move-to
    // track becomes the current value minus the base key.
    obj.SetScript(s);

    int k_i;
    float k_f, k_lin;
    FEVector3 k_v;
    FEQuaternion k_q;
    FEColor k_c;
    std::memcpy(&k_i, s->pTracks[0].pKeys[1].pData, 4);
    std::memcpy(&k_f, s->pTracks[1].pKeys[1].pData, 4);
    std::memcpy(&k_v, s->pTracks[2].pKeys[1].pData, 12);
    std::memcpy(&k_q, s->pTracks[3].pKeys[1].pData, 16);
    std::memcpy(&k_c, s->pTracks[4].pKeys[1].pData, 16);
    std::memcpy(&k_lin, s->pTracks[5].pKeys[1].pData, 4);
    // 10 - 4 = 6, and in the same way 2.5 - 0.5 = 2.
    EXPECT_EQ(k_i, 6);
    EXPECT_FLOAT_EQ(k_f, 2.0f);
    EXPECT_FLOAT_EQ(k_v.x, 0.0f);
    EXPECT_FLOAT_EQ(k_v.y, 1.0f);
    EXPECT_FLOAT_EQ(k_v.z, 2.0f);
    // With the identity as base key the difference is the current rotation.
    EXPECT_FLOAT_EQ(k_q.z, 0.6f);
    EXPECT_FLOAT_EQ(k_q.w, 0.8f);
    // The difference is taken per channel and is not clamped: 25 - 50 stays -25.
    EXPECT_EQ(k_c, FEColor(50, 0, -25, 205));
    EXPECT_FLOAT_EQ(k_lin, 42.0f);
}

TEST(FEObject, MoveToTracksNeverReachPastTheDataBlock)
{
    FEObject obj;
    // The second track would need bytes 4..20 of a 12-byte block.
    FEScript* s = MakeScript(1, {{2, 3, 4}, {6, 3, 16}}, 2);
    obj.AddScript(s);
    obj.SetDataSize(12);
    std::memset(static_cast<void*>(obj.pData), 0, 12);
    unsigned char before[16];
    // Taken before the script becomes current, so the comparison shows whether the key of the
    // track that does not fit was written.
    std::memcpy(before, s->pTracks[1].pKeys[1].pData, 16);
    obj.SetScript(s);
    EXPECT_EQ(std::memcmp(before, s->pTracks[1].pKeys[1].pData, 16), 0);
}

TEST(FEObject, BaseKeySettersByKind)
{
    struct Case {
        FEObjType type;
        bool colour, position, size;
    } cases[] = {
        {FE_Image, true, true, true},
        {FE_String, true, true, true},
        {FE_Player, false, false, true},
        {FE_Globe, false, false, false},
    };
    for (const Case& c : cases) {
        FEObject obj;
        obj.Type = c.type;
        // The setters write to the base keys of the script with this ID, which is why it is added
        // before they are called.
        FEScript* s = MakeStandardScript(FE_SCRIPT_INIT);
        obj.AddScript(s);
        obj.bScriptDone = 1;
        obj.SetColor(FEColor(10, 20, 30, 40), false);
        // With true the value is added to the base key instead of replacing it: 10 + 1 = 11 for
        // the first channel, and 5 + 1 = 6 for x of the position below.
        obj.SetColor(FEColor(1, 1, 1, 1), true);
        obj.SetPosition(FEVector3{5, 6, 7}, false);
        obj.SetPosition(FEVector3{1, 1, 1}, true);
        obj.SetSize(FEVector3{2, 2, 2}, false);
        FEColor col;
        std::memcpy(&col, s->pTracks[0].pKeys[0].pData, 16);
        FEVector3 pos, size;
        std::memcpy(&pos, s->pTracks[2].pKeys[0].pData, 12);
        std::memcpy(&size, s->pTracks[4].pKeys[0].pData, 12);
        // Comparing with the flag tests both directions: a kind that does not accept a colour must
        // also be left without these values.
        EXPECT_EQ(col == FEColor(11, 21, 31, 41), c.colour) << c.type;
        EXPECT_EQ(pos.x == 6 && pos.y == 7 && pos.z == 8, c.position) << c.type;
        EXPECT_EQ(size.x == 2, c.size) << c.type;
        if (c.position) {
            ASSERT_NE(obj.GetInitialPos(), nullptr);
            EXPECT_EQ(obj.GetInitialPos()->y, 7);
        }
        if (c.colour) {
            // A new colour clears the done flag set above, so that a finished script is processed
            // again.
            EXPECT_EQ(obj.bScriptDone, 0);
        }
    }
    FEObject noInit;
    // The initial position is read from the init script, so an object without one has none to
    // point at.
    EXPECT_EQ(noInit.GetInitialPos(), nullptr);
}

TEST(FEObject, CloningAGroupClonesItsChildrenInOrderWithNewGuids)
{
    FEGroup* group = new FEGroup();
    group->SetName("Group");
    group->Flags = 0x1234ABCD;
    group->Handle = 77;
    group->UserParam = 88;
    group->ResourceIndex = 3;
    FEImage* image = new FEImage();
    image->SetName("Picture");
    image->ImageFlags = 0x55;
    FEMovie* movie = new FEMovie();
    // The playing time is a running state and not part of the definition: the copy's movie is
    // expected to start at 0.
    movie->CurTime = 900;
    FEGroup* inner = new FEGroup();
    // A child inside a nested group, to show that cloning goes down through every level and not
    // just the first.
    inner->AddChild(new FEObject());
    group->AddChild(image);
    group->AddChild(movie);
    group->AddChild(inner);
    FEMessageResponse* r = new FEMessageResponse();
    r->MsgID = 9;
    r->SetCount(1);
    r->pResponseList[0].ResponseID = FE_RespPushChild;
    r->pResponseList[0].SetParam("Child.fng");
    group->AddResponse(r);

    FEObject* copy = group->Clone();
    ASSERT_EQ(copy->Type, FE_Group);
    FEGroup* g = static_cast<FEGroup*>(copy);
    EXPECT_NE(g->GUID, group->GUID);
    EXPECT_STREQ(g->pName, "Group");
    EXPECT_NE(g->pName, group->pName);
    EXPECT_EQ(g->Flags, 0x12340000u);  // the low 16 bits are not copied
    EXPECT_EQ(g->Handle, 77u);
    EXPECT_EQ(g->UserParam, 88u);
    EXPECT_EQ(g->ResourceIndex, 3);
    ASSERT_NE(g->FindResponse(9), nullptr);
    EXPECT_NE(g->FindResponse(9), r);
    EXPECT_STREQ(g->FindResponse(9)->pResponseList[0].GetParamName(), "Child.fng");
    // The text is equal but the pointer is not: each response owns its parameter, so either one
    // can be deleted first.
    EXPECT_NE(g->FindResponse(9)->pResponseList[0].GetParamName(), r->pResponseList[0].GetParamName());

    FEObject* c0 = g->GetFirstChild();
    ASSERT_NE(c0, nullptr);
    EXPECT_EQ(c0->Type, FE_Image);
    EXPECT_STREQ(c0->pName, "Picture");
    EXPECT_NE(c0->GUID, image->GUID);
    EXPECT_EQ(static_cast<FEImage*>(c0)->ImageFlags, 0x55u);
    FEObject* c1 = c0->GetNext();
    ASSERT_NE(c1, nullptr);
    EXPECT_EQ(c1->Type, FE_Movie);
    EXPECT_EQ(static_cast<FEMovie*>(c1)->CurTime, 0u);
    FEObject* c2 = c1->GetNext();
    ASSERT_NE(c2, nullptr);
    EXPECT_EQ(c2->Type, FE_Group);
    EXPECT_NE(static_cast<FEGroup*>(c2)->GetFirstChild(), nullptr);
    EXPECT_EQ(c2->GetNext(), nullptr);

    // The copy goes while the original is still complete, then the original goes; a child, name or
    // parameter shared by the two would be freed twice.
    delete copy;
    delete group;
}

TEST(FEObject, PooledKindsReturnToTheirPools)
{
    using GroupPool = PooledObject<FEGroup, 128>;
    using ImagePool = PooledObject<FEImage, 128>;
    // The pools are static members of the template, so the aliases must name the same type and
    // number as the classes' own base, or other pools would be counted.
    unsigned groups = GroupPool::s_NodePool.GetNumUsed();
    unsigned images = ImagePool::s_NodePool.GetNumUsed();
    FEGroup* g = new FEGroup();
    g->AddChild(new FEImage());
    g->AddChild(new FEImage());
    EXPECT_EQ(GroupPool::s_NodePool.GetNumUsed(), groups + 1);
    EXPECT_EQ(ImagePool::s_NodePool.GetNumUsed(), images + 2);
    // Deleting the group deletes its children as well, so one call gives back one group node and
    // two image nodes.
    delete g;
    EXPECT_EQ(GroupPool::s_NodePool.GetNumUsed(), groups);
    EXPECT_EQ(ImagePool::s_NodePool.GetNumUsed(), images);
}
