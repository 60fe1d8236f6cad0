// Skeleton trees and keyed animations, from hand-made bytes.
#include "InventoryTestSupport.h"

using namespace invtest;

namespace {

// The 72-byte tree record: the id at 12, the node count at 24, the vertex
// counts at 32, 44 and 52; the rest are console addresses.
Bytes TreeRecord(uint32_t id, uint32_t nodes)
{
    Bytes r = Zeros(72);
    // The temporary buffer from U32 lives until the end of the full statement, so copying from its
    // data() here is sound.
    std::memcpy(&r[12], U32(id).data(), 4);
    // A nonzero address that must not be followed: the nodes are to come from chunk 3 of the tree.
    std::memcpy(&r[20], U32(0xDEADBEEF).data(), 4);
    std::memcpy(&r[24], U32(nodes).data(), 4);
    std::memcpy(&r[32], U32(6).data(), 4);
    std::memcpy(&r[44], U32(1).data(), 4);
    std::memcpy(&r[52], U32(2).data(), 4);
    return r;
}

// A 200-byte node: id, flags, translation in millimetres, w, rotation stored
// i, j, k, r, geometry count and active index, three console addresses, two
// matrices, an address, the index count and an address.
Bytes TreeNode(uint32_t id, float x, float y, float z, uint32_t indexCount, float matrixBase)
{
    // The 32 floats count up from matrixBase across both matrices, so a value tells its place: the
    // first matrix runs from base to base + 15 and the second starts at base + 16.
    Bytes matrices;
    for (int i = 0; i < 32; ++i)
        matrices = Cat({matrices, F32(matrixBase + i)});
    return Cat({U32(id), U32(0x50), Floats({x, y, z, 1.0f}), Floats({0.1f, 0.2f, 0.3f, 0.9f}), U32(2), U32(1),
                U32(0x100000), U32(0x200000), U32(0x300000), matrices, U32(0x400000), U32(indexCount),
                U32(0x500000)});
}

Bytes Tree(uint32_t nodes, const Bytes& nodeBytes, const Bytes& indices)
{
    // The node count in the record is given separately from nodeBytes, so a test can make the two
    // disagree. Chunk 2 is eight bytes long, which is the size the tree later reports for it.
    return Chunk(0x80020100, Cat({Chunk(1, TreeRecord(bStringHash("skater"), nodes)), Chunk(2, Zeros(8)),
                                  Chunk(3, nodeBytes), Chunk(4, indices)}));
}

// The 124-byte animation record; fields by offset.
struct Record {
    uint32_t id = 0;
    float intervalEnd = 2.0f;
    // Two joints by default, so a test that keeps this must supply tables, key counts and nodes
    // for two.
    uint32_t joints = 2;
    uint32_t streamed = 0;
    uint32_t keysPerChunk = 0;
    int32_t locked = 0;
    uint32_t handyLeft = 0, handyRight = 0, channels = 0;

    Bytes Encode() const
    {
        Bytes r = Zeros(124);
        // Does no bounds check of its own. The last field starts at 116 and ends at 120, inside
        // the 124 bytes; a field added past that would write beyond the buffer.
        auto put = [&r](size_t at, const Bytes& v) { std::memcpy(&r[at], v.data(), v.size()); };
        put(12, U32(id));
        put(24, F32(0.5f));          // ObjectCurrentFrame
        put(32, F32(intervalEnd));
        put(40, U32(0x1234));        // JointDataFormat
        put(44, U32(joints));
        put(48, U32(1));             // UseBip01Trans
        put(76, U32(streamed));
        put(80, U32(keysPerChunk));
        put(84, F32(0.25f));         // StreamCounter
        put(88, U32(static_cast<uint32_t>(locked)));
        put(100, U32(handyLeft));
        put(104, U32(handyRight));
        put(116, U32(channels));
        return r;
    }
};

Bytes RotKey(int16_t i, int16_t j, int16_t k)
{
    // Six bytes a key with no padding. The casts keep the bit pattern, so negative components
    // survive the unsigned writer.
    return Cat({U16(static_cast<uint16_t>(i)), U16(static_cast<uint16_t>(j)), U16(static_cast<uint16_t>(k))});
}

Bytes PosKey(float x, float y, float z)
{
    // Sixteen bytes a key: the fourth float is filler, but it counts when the loader checks that a
    // chunk is long enough.
    return Floats({x, y, z, 0});
}

Bytes Table(uint32_t entries)
{
    // The entries are left zero because the loader builds its own pointers. What counts is the
    // length, four bytes for each joint or channel.
    return Zeros(4 * entries);
}

Bytes Counts(std::initializer_list<uint32_t> counts)
{
    Bytes b;
    for (uint32_t c : counts)
        b = Cat({b, U32(c)});
    return b;
}

// The parts that every animation has after its optional ones: name, the two
// tables, the key counts.
Bytes Tail(const char* name, uint32_t joints, const Bytes& rotCounts, const Bytes& posCounts, bool streamed = false)
{
    // The counts must list one number per joint, like the tables; the damage tests break exactly
    // that. A streamed animation needs the second pair of tables, 0x23 and 0x24, for its next
    // block of keys.
    Bytes tables = Cat({Chunk(0x21, Table(joints)), Chunk(0x22, Table(joints))});
    if (streamed)
        tables = Cat({tables, Chunk(0x23, Table(joints)), Chunk(0x24, Table(joints))});
    return Cat({Chunk(0x20, Str(name, 12)), tables, Chunk(0x25, rotCounts), Chunk(0x26, posCounts)});
}

Bytes Node(const Bytes& rot, const Bytes& pos, bool next = false)
{
    // The same node carries either the current keys (0x20303 and 0x20305) or, with next set, the
    // keys for the other block of a streamed animation (0x20319 and 0x20320).
    return Chunk(0x80020301, Cat({Chunk(next ? 0x20319 : 0x20303, rot), Chunk(next ? 0x20320 : 0x20305, pos)}));
}

Bytes FullAnimation()
{
    Record r;
    r.id = 0xA1;
    r.handyLeft = 1;
    r.handyRight = 2;
    r.channels = 1;
    // A hand key is 8 bytes, a frame and a flag. The chunk's length has to cover the count in the
    // record: one key for the left hand here and two for the right.
    Bytes handyLeft = Chunk(0x20314, Cat({F32(1.0f), U32(1)}));
    Bytes handyRight = Chunk(0x27, Cat({F32(0.0f), U32(0), F32(2.0f), U32(1)}));
    Bytes channelTable = Chunk(0x20316, Table(1));
    // A 12-byte header (id, key count, an unused zero) and then 16 bytes a key: a frame and three
    // parameters. The second key is therefore frame 2 with 20, 21 and 22.
    Bytes channel = Chunk(0x20317, Cat({U32(5), U32(2), U32(0), F32(0.0f), U32(10), U32(11), U32(12), F32(2.0f),
                                        U32(20), U32(21), U32(22)}));
    // The second node stores one 6-byte rotation key and 2 spare bytes, so a chunk longer than its
    // keys must be accepted. The root tracks have no count in the record: 16 bytes at 8 a key make
    // two translations, and 6 bytes at 2 a key make three rotations.
    return Chunk(0x80020300, Cat({Chunk(0x10, r.Encode()), handyLeft, handyRight, channelTable, channel,
                                  Tail("Walk.ani", 2, Counts({2, 1}), Counts({1, 1})),
                                  Node(Cat({RotKey(0x1000, 0, 0), RotKey(1, 2, 3)}), PosKey(1, 2, 3)),
                                  Node(Cat({RotKey(4, 5, 6), Zeros(2)}), PosKey(4, 5, 6)),
                                  Chunk(0x20311, Floats({0, 0, 0.5f, 0.25f})),
                                  Chunk(0x20312, Cat({U16(65000), U16(500), U16(1000)}))}));
}

} // namespace

TEST_F(InventoryTest, TreeNodesAreBuiltFromTheirRecords)
{
    // The nodes claim 2 and 1 indices from one shared list of three, so the loader has to deal the
    // list out in node order: 5 and 6 to the first, 7 to the second.
    Bytes nodes = Cat({TreeNode(bStringHash("Bip01"), 1000, 0, -500, 2, 0), TreeNode(bStringHash("Pelvis"), 0, 25, 0, 1, 100)});
    ASSERT_EQ(Load(Tree(2, nodes, Cat({U32(5), U32(6), U32(7)}))), 1);
    DadiTreeES* tree = Group()->FindTree("skater");
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(Group()->FindTree("goalie"), nullptr);
    EXPECT_EQ(tree->isAlloc, 1);
    EXPECT_EQ(tree->NumNodes, 2u);
    EXPECT_EQ(tree->NumVertList, 6u);
    EXPECT_EQ(tree->NumVertListFix, 1u);
    EXPECT_EQ(tree->NumBlendVertices, 2u);
    EXPECT_EQ(tree->VertListTRANSFSize, 8u);
    EXPECT_NE(tree->pVertListTRANSF, nullptr);

    cTreeNodeES& root = tree->pNodeList[0];
    EXPECT_EQ(root.ID, bStringHash("Bip01"));
    EXPECT_EQ(root.FLAGS, 0x50u);
    // Millimetres in the file, metres in memory.
    EXPECT_EQ(root.TRANS.x, 1.0f);
    EXPECT_EQ(root.TRANS.z, -0.5f);
    // The fourth component is not a length, so it is not divided by 1000 like the other three.
    EXPECT_EQ(root.TRANSW, 1.0f);
    // Stored i, j, k, r; held r, i, j, k.
    EXPECT_EQ(root.ROTQ.r, 0.9f);
    EXPECT_EQ(root.ROTQ.i, 0.1f);
    EXPECT_EQ(root.ROTQ.k, 0.3f);
    EXPECT_EQ(root.NodeNumGeo, 2u);
    EXPECT_EQ(root.NodeActiveGeo, 1);
    // The record holds nonzero addresses and a geometry count of 2, yet the pointers come out
    // null: console addresses mean nothing in this process.
    EXPECT_EQ(root.pNodeGeoList, nullptr);
    EXPECT_EQ(root.IniCallBack, nullptr);
    EXPECT_EQ(root.SaveJointMatrix, nullptr);
    EXPECT_EQ(root.MatrixNodeES.m11, 0.0f);
    EXPECT_EQ(root.MatrixNodeES.m44, 15.0f);
    EXPECT_EQ(root.PreScaleNodeES.m11, 16.0f);
    ASSERT_EQ(root.NumVertIndexList, 2u);
    EXPECT_EQ(root.pVertIndexList[0], 5u);
    EXPECT_EQ(root.pVertIndexList[1], 6u);

    cTreeNodeES& pelvis = tree->pNodeList[1];
    // 25 millimetres. Compared with FLOAT_EQ because 0.025 has no exact binary form, unlike the
    // 1.0 and -0.5 above.
    EXPECT_FLOAT_EQ(pelvis.TRANS.y, 0.025f);
    EXPECT_EQ(pelvis.MatrixNodeES.m11, 100.0f);
    ASSERT_EQ(pelvis.NumVertIndexList, 1u);
    EXPECT_EQ(pelvis.pVertIndexList[0], 7u);
}

TEST_F(InventoryTest, DamagedTreesAreRefused)
{
    Bytes node = TreeNode(1, 0, 0, 0, 2, 0);
    // Each file is wrong in one respect. The huge index count is chosen for its product:
    // 0x40000000 indices of 4 bytes are 2^32 bytes, which is 0 in 32-bit arithmetic and would pass
    // a careless length check. The short record is one byte under its 72.
    struct Case {
        const char* what;
        Bytes file;
    } cases[] = {
        {"more nodes than stored", Tree(2, node, Cat({U32(1), U32(2)}))},
        {"index lists short", Tree(1, node, U32(1))},
        {"huge node count", Tree(0xFFFFFFFF, node, Zeros(8))},
        {"huge index count", Tree(1, TreeNode(1, 0, 0, 0, 0x40000000, 0), Zeros(8))},
        {"no index chunk", Chunk(0x80020100, Cat({Chunk(1, TreeRecord(1, 1)), Chunk(2, {}), Chunk(3, node)}))},
        {"record short", Chunk(0x80020100, Chunk(1, Zeros(71)))},
    };
    for (Case& c : cases) {
        std::string text = LoadDamaged(c.file);
        EXPECT_NE(text.find("tree"), std::string::npos) << c.what << ": " << text;
        // A refused tree must not be left in the list half built. The group is shared by all the
        // cases, so a leftover from one would fail the next as well.
        EXPECT_TRUE(Group()->animtrees.IsEmpty()) << c.what;
    }
}

TEST_F(InventoryTest, AnimationWithHandKeysChannelsJointsAndRootTracks)
{
    ASSERT_EQ(Load(FullAnimation()), 1);
    ASSERT_EQ(Group()->animations.CountElements(), 1);
    DadiAnimSkeletonQ* anim = Group()->FindAnimation(0xA1u);
    ASSERT_NE(anim, nullptr);
    EXPECT_EQ(Group()->FindAnimation("WALK"), anim);
    // The stored name loses its extension and the search ignores case, but the name searched for
    // is not cut, so one given with its extension finds nothing.
    EXPECT_EQ(Group()->FindAnimation("walk.ani"), nullptr);
    EXPECT_STREQ(anim->AnimName, "Walk");
    EXPECT_EQ(anim->ObjectCurrentFrame, 0.5f);
    EXPECT_EQ(anim->Interval.end, 2.0f);
    EXPECT_EQ(anim->JointDataFormat, 0x1234u);
    EXPECT_EQ(anim->UseBip01Trans, 1u);
    EXPECT_EQ(anim->StreamCounter, 0.25f);
    EXPECT_EQ(anim->Streamed, 0u);
    // Without the streamed flag there is no second block, and the table for it stays null. Code
    // that reads it has to check Streamed or the pointer first.
    EXPECT_EQ(anim->pNextSkeletonJointDataCQ, nullptr);

    ASSERT_EQ(anim->NumHandyLeft, 1u);
    EXPECT_EQ(anim->pHandyLeft[0].frame, 1.0f);
    ASSERT_EQ(anim->NumHandyRight, 2u);
    EXPECT_EQ(anim->pHandyRight[1].inHand, 1);

    ASSERT_EQ(anim->NumChannels, 1u);
    AnimChannel* channel = anim->pChannel[0];
    EXPECT_EQ(channel->id, 5u);
    ASSERT_EQ(channel->numKeys, 2u);
    EXPECT_EQ(channel->pChannelData[1].frame, 2.0f);
    EXPECT_EQ(channel->pChannelData[1].param2, 22);

    ASSERT_EQ(anim->NumJoints, 2u);
    EXPECT_EQ(anim->NumRotKeys[0], 2u);
    EXPECT_EQ(anim->NumRotKeys[1], 1u);
    EXPECT_EQ(anim->NumTransKeys[1], 1u);
    // Rotation components stay the raw 16-bit integers of the file; no scaling is applied on
    // loading.
    EXPECT_EQ(anim->pSkeletonJointDataCQ[0][0].ri, 0x1000);
    EXPECT_EQ(anim->pSkeletonJointDataCQ[0][1].rk, 3);
    EXPECT_EQ(anim->pSkeletonJointDataCQ[1][0].rj, 5);
    EXPECT_EQ(anim->pSkeletonJointDataT[0][0].t.y, 2.0f);
    EXPECT_EQ(anim->pSkeletonJointDataT[1][0].t.z, 6.0f);

    ASSERT_EQ(anim->NumRootTranslationKeys, 2u);
    EXPECT_EQ(anim->pRootTranslation[1].x, 0.5f);
    EXPECT_EQ(anim->pRootTranslation[1].y, 0.25f);
    ASSERT_EQ(anim->NumRootRotationKeys, 3u);
    // 65000 does not fit a signed 16-bit number, so this also pins the keys as unsigned.
    EXPECT_EQ(anim->pRootRotation[0], 65000);
    EXPECT_EQ(anim->pRootRotation[2], 1000);
    // One for each joint node met in the load. It picks the joint that the next keys belong to.
    EXPECT_EQ(Group()->loadCounter, 2u);
}

TEST_F(InventoryTest, AnimationWithoutOptionalParts)
{
    Record r;
    r.id = 7;
    r.joints = 1;
    r.handyLeft = 5;   // ignored: no hand chunks follow
    r.channels = 3;    // ignored: no channel table follows
    Bytes file = Chunk(0x80020300, Cat({Chunk(0x10, r.Encode()), Tail("Idle", 1, Counts({1}), Counts({0})),
                                        Node(RotKey(1, 1, 1), {})}));
    ASSERT_EQ(Load(file), 1);
    DadiAnimSkeletonQ* anim = Group()->FindAnimation(7u);
    ASSERT_NE(anim, nullptr);
    // The counts 5 and 3 in the record are reset to 0 when the chunks are absent, so a loop over
    // the count never touches the null pointer.
    EXPECT_EQ(anim->NumHandyLeft, 0u);
    EXPECT_EQ(anim->pHandyLeft, nullptr);
    EXPECT_EQ(anim->NumChannels, 0u);
    EXPECT_EQ(anim->pChannel, nullptr);
    EXPECT_EQ(anim->pSkeletonJointDataCQ[0][0].ri, 1);
    // A joint without translation keys has none.
    EXPECT_EQ(anim->pSkeletonJointDataT[0], nullptr);
    EXPECT_EQ(anim->pRootRotation, nullptr);
}

TEST_F(InventoryTest, DamagedAnimationsAreRefused)
{
    // The parts below are valid for two joints. Every case then leaves out, shortens or miscounts
    // one of them.
    Record r;
    r.id = 1;
    Bytes record = Chunk(0x10, r.Encode());
    Bytes tail = Tail("a", 2, Counts({1, 1}), Counts({1, 1}));
    Record channels = r;
    // Two channels are promised. One case supplies a single channel chunk; another gives both, but
    // the first claims 2 keys (32 bytes) and holds 16.
    channels.channels = 2;
    Record handy = r;
    // Three hand keys need 24 bytes, and the case below supplies 16.
    handy.handyLeft = 3;
    Record bigJoints = r;
    // At 4 bytes a joint the tables would take 2^32 bytes, which wraps to 0 in 32 bits.
    bigJoints.joints = 0x40000000;
    struct Case {
        const char* what;
        Bytes file;
    } cases[] = {
        {"record short", Chunk(0x80020300, Chunk(0x10, Zeros(123)))},
        {"no name", Chunk(0x80020300, record)},
        {"name unterminated", Chunk(0x80020300, Cat({record, Chunk(0x20, Bytes{'a', 'b'})}))},
        {"joint table short",
         Chunk(0x80020300, Cat({record, Chunk(0x20, Str("a", 4)), Chunk(0x21, Table(1)), Chunk(0x22, Table(2)),
                                Chunk(0x25, Counts({1, 1})), Chunk(0x26, Counts({1, 1}))}))},
        {"key counts short",
         Chunk(0x80020300, Cat({record, Chunk(0x20, Str("a", 4)), Chunk(0x21, Table(2)), Chunk(0x22, Table(2)),
                                Chunk(0x25, Counts({1})), Chunk(0x26, Counts({1, 1}))}))},
        {"fewer channel chunks than channels",
         Chunk(0x80020300, Cat({Chunk(0x10, channels.Encode()), Chunk(0x20316, Table(2)),
                                Chunk(0x20317, Cat({U32(1), U32(0), U32(0)})), tail}))},
        {"channel keys short",
         Chunk(0x80020300, Cat({Chunk(0x10, channels.Encode()), Chunk(0x20316, Table(2)),
                                Chunk(0x20317, Cat({U32(1), U32(2), U32(0), Zeros(16)})),
                                Chunk(0x20317, Cat({U32(1), U32(0), U32(0)})), tail}))},
        {"hand keys short",
         Chunk(0x80020300, Cat({Chunk(0x10, handy.Encode()), Chunk(0x20314, Zeros(16)), Chunk(0x27, {}), tail}))},
        {"huge joint count", Chunk(0x80020300, Cat({Chunk(0x10, bigJoints.Encode()), tail}))},
        {"streamed without its next tables", Chunk(0x80020300, Cat({Chunk(0x10, [] {
                                                                          Record s;
                                                                          // The tail is built without the streamed option, so
                                                                          // tables 0x23 and 0x24 are absent although the
                                                                          // record calls for them.
                                                                          s.streamed = 1;
                                                                          return s.Encode();
                                                                      }()),
                                                                      tail}))},
    };
    for (Case& c : cases) {
        std::string text = LoadDamaged(c.file);
        EXPECT_NE(text.find("animation"), std::string::npos) << c.what << ": " << text;
        EXPECT_TRUE(Group()->animations.IsEmpty()) << c.what;
        // Each case starts with a new group, so neither an animation nor a node count can carry
        // over from the case before.
        inventory->FlushInventory("test");
    }
}

TEST_F(InventoryTest, JointKeysThatDoNotFitTheirAnimationAreRefused)
{
    Record r;
    r.id = 1;
    // A complete animation up to its nodes: joint 0 expects 12 bytes of rotation keys and joint 1
    // expects 6, with 16 bytes of translation each. The bodies below are measured against this, so
    // a fault appears in the keys and not in the header.
    Bytes start = Cat({Chunk(0x10, r.Encode()), Tail("a", 2, Counts({2, 1}), Counts({1, 1}))});
    struct Case {
        const char* what;
        Bytes body;
        const char* report;
    } cases[] = {
        {"rotation keys short", Node(RotKey(1, 2, 3), PosKey(0, 0, 0)), "rotation keys are fewer"},
        {"translation keys short", Node(Cat({RotKey(1, 2, 3), RotKey(1, 2, 3)}), Zeros(12)), "translation keys are fewer"},
        {"more nodes than joints",
         Cat({Node(Zeros(12), PosKey(0, 0, 0)), Node(Zeros(6), PosKey(0, 0, 0)), Node(Zeros(12), PosKey(0, 0, 0))}),
         "past the animation's joints"},
        {"keys before any node", Chunk(0x20303, Zeros(12)), "past the animation's joints"},
        {"next keys of an animation that is not streamed", Node(Zeros(12), PosKey(0, 0, 0), true), "not streamed"},
    };
    for (Case& c : cases) {
        std::string text = LoadDamaged(Chunk(0x80020300, Cat({start, c.body})));
        // The exact wording is matched so that a file refused for some other reason does not pass.
        EXPECT_NE(text.find(c.report), std::string::npos) << c.what << ": " << text;
        inventory->FlushInventory("test");
    }
    // Relies on the flush at the end of the loop: with no animation loaded, top-level keys have
    // nothing to belong to.
    std::string text = LoadDamaged(Chunk(0x20303, Zeros(12)));
    EXPECT_NE(text.find("joint keys outside an animation"), std::string::npos) << text;
    text = LoadDamaged(Chunk(0x20312, Zeros(4)));
    EXPECT_NE(text.find("root track outside an animation"), std::string::npos) << text;
}

TEST_F(InventoryTest, StreamedKeysFillTheNextBlockOfTheNamedAnimation)
{
    Record streamed;
    streamed.id = 0x51;
    streamed.streamed = 1;
    streamed.keysPerChunk = 2;
    // Set so that the check below can see the streamed block clear it.
    streamed.locked = 1;
    streamed.joints = 1;
    Record other;
    other.id = 0x52;
    other.joints = 1;
    Bytes first = Chunk(0x80020300, Cat({Chunk(0x10, streamed.Encode()), Tail("nis", 1, Counts({2}), Counts({1}), true),
                                         Node(Cat({RotKey(1, 1, 1), RotKey(2, 2, 2)}), PosKey(1, 0, 0))}));
    Bytes second = Chunk(0x80020300, Cat({Chunk(0x10, other.Encode()), Tail("other", 1, Counts({1}), Counts({1})),
                                          Node(RotKey(9, 9, 9), PosKey(9, 0, 0))}));
    // Chunk 0x30004 names its target by id. The other animation was loaded last, so keys that
    // simply went to the latest one would end up in 0x52.
    Bytes block = Cat({Chunk(0x30004, U32(0x51)), Node(Cat({RotKey(3, 3, 3), RotKey(4, 4, 4)}), PosKey(2, 0, 0), true)});
    ASSERT_EQ(Load(Cat({first, second, block})), 1);

    std::vector<DadiAnimSkeletonQ*> anims = Objects<DadiAnimSkeletonQ>(Group()->animations);
    ASSERT_EQ(anims.size(), 2u);
    // The streamed animation moved to the end and was unlocked.
    EXPECT_EQ(anims[0]->ID, 0x52u);
    DadiAnimSkeletonQ* nis = anims[1];
    EXPECT_EQ(nis->ID, 0x51u);
    EXPECT_EQ(nis->Locked, 0);
    EXPECT_EQ(nis->KeysPerChunk, 2u);
    // The current block keeps its keys; the new ones go beside it and do not replace it.
    EXPECT_EQ(nis->pSkeletonJointDataCQ[0][1].ri, 2);
    ASSERT_NE(nis->pNextSkeletonJointDataCQ[0], nullptr);
    EXPECT_EQ(nis->pNextSkeletonJointDataCQ[0][0].ri, 3);
    EXPECT_EQ(nis->pNextSkeletonJointDataCQ[0][1].rk, 4);
    EXPECT_EQ(nis->pNextSkeletonJointDataT[0][0].t.x, 2.0f);
    // The other animation is untouched.
    EXPECT_EQ(anims[0]->pSkeletonJointDataCQ[0][0].ri, 9);

    // A block for an animation that is not loaded changes nothing.
    ASSERT_EQ(Load(Cat({Chunk(0x30004, U32(0x77))})), 1);
    // No node came with this load, so the count is 0. The streamed animation is still last, so an
    // unknown id moves nothing.
    EXPECT_EQ(Group()->loadCounter, 0u);
    EXPECT_EQ(Objects<DadiAnimSkeletonQ>(Group()->animations).back(), nis);
}

// Nothing of a load outlives its group: the node count, the last animation
// and the memory the keys were kept in all go with the flush, so the same
// file loads whole again, whichever group and policy it is loaded with.
TEST_F(InventoryTest, AnAnimationLoadsWholeAgainAfterEveryGroupIsFlushed)
{
    // The cases change the policy (0x10 keeps the file image, 0xFFFFFFFF discards it), then the
    // group, and finally repeat the first, so state left by any of these would show.
    struct Case {
        const char* group;
        unsigned flags;
    } cases[] = {{"test", 0x10}, {"test", 0xFFFFFFFFu}, {"other", 0x10}, {"test", 0x10}};
    for (const Case& c : cases) {
        ErrorStream errors;
        ASSERT_EQ(Load(FullAnimation(), c.group, c.flags), 1) << c.group;
        Inventory* group = Group(c.group);
        ASSERT_NE(group, nullptr) << c.group;
        // A count left over from the round before would start at 2, and the first node would then
        // lie past the animation's two joints.
        EXPECT_EQ(group->loadCounter, 2u) << c.group;
        ASSERT_EQ(group->animations.CountElements(), 1) << c.group;
        DadiAnimSkeletonQ* anim = group->LastAnimation();
        EXPECT_EQ(anim->pSkeletonJointDataCQ[0][1].rk, 3) << c.group;
        EXPECT_EQ(anim->pSkeletonJointDataCQ[1][0].rj, 5) << c.group;
        EXPECT_EQ(anim->pSkeletonJointDataT[1][0].t.z, 6.0f) << c.group;
        // Refused keys are reported as errors, so an empty report shows that every node found its
        // joint.
        EXPECT_EQ(errors.Text(), "") << c.group;
        inventory->FlushAllInventories();
        EXPECT_TRUE(inventory->inventories.IsEmpty());
    }
}
