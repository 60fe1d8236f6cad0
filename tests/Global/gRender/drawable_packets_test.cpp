// The replay packets of puck, props and nets against byte tables written
// from their formats, the way the drawables store them through the replay
// buffer, and the buffer's registration and playback hand-over.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "Global/src/ai/Team.h"
#include "Global/src/ai/goalie.h"
#include "Global/src/ai/skater.h"
#include "Global/src/gRender/DrawableBiped.h"
#include "Global/src/gRender/DrawableNet.h"
#include "Global/src/gRender/DrawableProp.h"
#include "Global/src/gRender/DrawablePuck.h"
#include "Global/src/replay/ReplayInterface.h"
#include "tests/common/ReplayRecorder.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The rows are written out in order, so x, y and z land in the fourth row, m41 to m43, where the
// tests read a position back.
bMatrix4x4 Translation(float x, float y, float z) { return bMatrix4x4{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1}; }

// Half a turn about z: the pose of the net at the negative end.
bMatrix4x4 HalfTurn(float x, float y, float z) { return bMatrix4x4{-1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, x, y, z, 1}; }

// The two sides with one player each on the ice; restored afterwards.
struct Sides {
    tTeam home, away;
    tGoalie homeGoalie{0, 0, 0};
    tSkater awayWinger{1, 5, 0};
    // These initialisers run before the constructor body, so they catch the old global pointers
    // before the body replaces them.
    tTeam* savedHome = pHome;
    tTeam* savedAway = pAway;
    Sides()
    {
        // The roster numbers are what an owner code is matched against: home slot 0 answers to
        // code 0x000 and away slot 5 to 0x105 in the lookup test.
        homeGoalie.nRosterNumber = 0;
        awayWinger.nRosterNumber = 5;
        home.m_aNowPlaying[0] = &homeGoalie;
        away.m_aNowPlaying[0] = &awayWinger;
        home.m_nNumOnIcePlayers = away.m_nNumOnIcePlayers = 1;
        pHome = &home;
        pAway = &away;
    }
    // The body runs before the members are destroyed, and the players go before the teams, as they
    // are declared after them. The slots are therefore emptied here, while both players still
    // exist.
    ~Sides()
    {
        // The sides only borrow these two.
        home.m_aNowPlaying[0] = away.m_aNowPlaying[0] = nullptr;
        pHome = savedHome;
        pAway = savedAway;
    }
};

// Registering a known tag again gives back its old index and only swaps the handler, so ids built
// from that index stay valid.
TEST(ReplayBufferTypes, ATagKeepsItsIndexAndTakesTheNewHandler)
{
    tReplayRecorder buffer;
    tReplayPacketHandler a, b;
    const int net = buffer.RegisterType("Net", &a);
    const int puck = buffer.RegisterType("Puck", nullptr);
    EXPECT_EQ(net, 1);  // 0 is the frame start
    EXPECT_EQ(puck, 2);
    EXPECT_EQ(buffer.RegisterType("Net", &b), net);
    EXPECT_EQ(buffer.GetHandler(static_cast<unsigned>(net)), &b);
    EXPECT_EQ(buffer.GetHandler(buffer.uFrameStartUID), nullptr);
    // No type was registered under 60, and asking for it gives null just as a type without a
    // handler does.
    EXPECT_EQ(buffer.GetHandler(60), nullptr);
    // The tag field holds seven characters and the terminator.
    EXPECT_EQ(buffer.RegisterType("TooLong1", &a), -1);
    // The refused name took no index, so the next accepted tag follows directly after "Puck" at 2.
    EXPECT_EQ(buffer.RegisterType("Seven77", &a), 3);
    const unsigned first = buffer.RegisterObject();
    EXPECT_EQ(buffer.RegisterObject(), first + 1);
}

// Index 0 belongs to the frame start, so the loop begins at 1 and fills what is left of the table.
TEST(ReplayBufferTypes, TheTableHoldsSixtyThreeTypes)
{
    tReplayRecorder buffer;
    char tag[16];
    for (int i = 1; i < nReplayMaxTypes; ++i) {
        std::snprintf(tag, sizeof tag, "T%d", i);
        ASSERT_EQ(buffer.RegisterType(tag, nullptr), i);
    }
    EXPECT_EQ(buffer.RegisterType("OneMore", nullptr), -1);
    // A full table refuses only new names: one already in it is still found under its own index.
    EXPECT_EQ(buffer.RegisterType("T9", nullptr), 9);
}

// This uses a plain cReplayBuffer instead of the recorder the other tests rely on. With no ring to
// write to, opening gives null and closing reports false, so a caller has to check the pointer
// before it writes.
TEST(ReplayBufferTypes, UntilTheRingExistsNothingIsRecorded)
{
    cReplayBuffer buffer;
    EXPECT_EQ(buffer.OpenPacket(1, 2, 0.016f), nullptr);
    EXPECT_FALSE(buffer.ClosePacket(48));
}

class CountingHandler : public tReplayPacketHandler {
public:
    // Both packets are read without a null check, so this handler depends on SendPacket putting
    // the earlier packet in place of a missing later one.
    void HandlePacket(unsigned uid, const tPacketBuffer* data, const tPacketBuffer* data2, float t) override
    {
        lastUid = uid;
        sizes[0] = data->uSize;
        sizes[1] = data2->uSize;
        fraction = t;
        ++calls;
    }
    unsigned lastUid = 0, sizes[2] = {0, 0};
    // Starts at a value outside the fractions the test sends, so a call that never came cannot
    // pass for one with fraction 0.
    float fraction = -1.0f;
    int calls = 0;
};

TEST(ReplayBufferTypes, PlaybackHandsThePairToTheTypesHandler)
{
    tReplayRecorder buffer;
    CountingHandler handler;
    const unsigned type = static_cast<unsigned>(buffer.RegisterType("Prop", &handler));
    // The two sizes differ so that swapped packets would show in the handler's record.
    tPacketBuffer before{}, after{};
    before.uSize = 48;
    after.uSize = 36;
    // The ordinal 0x4000123 has bit 26 set, one place above the 26 bits kept, so only 0x123 comes
    // back.
    const unsigned id = ReplayPacketId(type, 0x4000123u);
    EXPECT_EQ(ReplayPacketOrdinal(id), 0x0000123u);  // 26 bits of ordinal
    ASSERT_TRUE(buffer.SendPacket(id, &before, &after, 0.25f));
    EXPECT_EQ(handler.lastUid, id);
    EXPECT_EQ(handler.sizes[0], 48u);
    EXPECT_EQ(handler.sizes[1], 36u);
    EXPECT_EQ(handler.fraction, 0.25f);
    // Without a later packet the earlier stands for both.
    ASSERT_TRUE(buffer.SendPacket(id, &before, nullptr, 0.0f));
    EXPECT_EQ(handler.sizes[1], 48u);
    // Frame starts and types without a handler go nowhere.
    EXPECT_FALSE(buffer.SendPacket(ReplayPacketId(buffer.uFrameStartUID, 1), &before, &after, 0.5f));
    const unsigned silent = static_cast<unsigned>(buffer.RegisterType("Quiet", nullptr));
    EXPECT_FALSE(buffer.SendPacket(ReplayPacketId(silent, 1), &before, &after, 0.5f));
    // Two sends were accepted and two refused. The count proves that the refused ones did not
    // reach this handler by another way.
    EXPECT_EQ(handler.calls, 2);
}

// Scales by 64 or 16384 and drops the fraction. For 0.999 that is 63.94 to 63 and 16367.6 to
// 16367; the negative values mirror the positive ones, which rounding down would not give.
TEST(FixedPoint, TenSixAndTwoFourteenTruncateTowardZero)
{
    const struct {
        float value;
        int16_t tenSix, twoFourteen;
    } cases[] = {
        {0.0f, 0, 0},
        {1.0f, 64, 16384},
        {-1.0f, -64, -16384},
        {1.5f, 96, 24576},
        {0.999f, 63, 16367},
        {-0.999f, -63, -16367},
        {0.01f, 0, 163},
        {-0.01f, 0, -163},
        {2.5f, 160, -24576},  // 2.14 wraps past two
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(FloatToFixed_10_6(c.value), c.tenSix);
        EXPECT_EQ(FloatToFixed_2_14(c.value), c.twoFourteen);
    }
    // Back: the arithmetic shift gives the whole part, the low bits the rest.
    EXPECT_EQ(FixedToFloat_10_6(96), 1.5f);
    // -96 shifted right by six is -2, and its low six bits are 32, or 0.5, so the sum is -1.5. In
    // the same way -1 gives -1 + 63/64, which is -1/64.
    EXPECT_EQ(FixedToFloat_10_6(-96), -1.5f);
    EXPECT_EQ(FixedToFloat_10_6(-1), -1.0f / 64.0f);
    EXPECT_EQ(FixedToFloat_2_14(-16384), -1.0f);
    EXPECT_EQ(FixedToFloat_2_14(8192), 0.5f);
    // The arguments after the word are the first bit and the width: five bits from bit 6 are the
    // mask 0x7C0, and clearing them leaves 0xFFFFF83F.
    EXPECT_EQ(SetBits(0xFFFFFFFFu, 6, 5, 0), 0xFFFFF83Fu);
    EXPECT_EQ(GetBits(0x000007C0u, 6, 5), 31u);
    // Four bits of 0x13 are 3, and 3 moved up two places is 0x0C; without the cut, bit 6 would be
    // set as well.
    EXPECT_EQ(SetBits(0, 2, 4, 0x13), 0x0Cu);  // the value is cut to its width
}

// A puck at (1, -2.5, 0.5), unturned, carried by the away side's number 5
// (replay object 7), drawn with the maker's cup.
const Bytes kPuckPacket = {
    0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x20, 0xC0, 0x00, 0x00, 0x00, 0x3F,  // position
    0x00, 0x00, 0x00, 0x00,                                                  // padding
    0x00, 0x40, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,                          // q 1, 0, 0, 0 in 2.14
    0x00, 0x00, 0x00, 0x00,                                                  // not virtual, padding
    0x40, 0x00, 0x00, 0x00,                                                  // attributes
    0x05, 0x01, 0x00, 0x00,                                                  // owner: side 1, roster 5
    0x07, 0x00, 0x00, 0x00,                                                  // owner's object id
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
};

// The puck is never handed the recorder, yet its packet lands there, so the recorder has to be
// alive when the puck stores. The whole payload is compared, padding included, so stray bytes in
// unused fields would fail too.
TEST(PuckPacket, StoredBytesMatchTheTable)
{
    Sides sides;
    tReplayRecorder recorder;
    tDrawablePuck puck;
    puck.WorldMatrix = Translation(1.0f, -2.5f, 0.5f);
    puck.pOwner = &sides.awayWinger;
    puck.uOwnerReplayUid = 7;
    puck.uDrawAttributes = 0x40;
    puck.StoreReplayPacket(0.0166f);
    ASSERT_EQ(recorder.packets.size(), 1u);
    const tReplayRecorder::Packet& p = recorder.packets[0];
    EXPECT_EQ(p.type, tDrawablePuck::uReplayTypeUID);
    EXPECT_EQ(std::strcmp(recorder.UIDInfoTable[p.type].szName, "APuck"), 0);
    // The type index says which handler plays the packet and the ordinal says which puck it came
    // from.
    EXPECT_EQ(p.ordinal, puck.uReplayUID);
    EXPECT_EQ(p.time, 0.0166f);
    EXPECT_EQ(p.data, kPuckPacket);
}

// Works from the byte table instead of a freshly encoded packet, so an error made alike in encoder
// and decoder cannot cancel out.
TEST(PuckPacket, DecodesTheTableAndLooksTheOwnerUp)
{
    Sides sides;
    tPuckReplayPacket p;
    ASSERT_TRUE(DecodePuckPacket(kPuckPacket.data(), 48, p));
    EXPECT_EQ(p.v3Position.y, -2.5f);
    EXPECT_EQ(p.q[0], 16384);
    // The side is in the second byte and the roster number in the lowest: side 1 and number 5 make
    // 0x105.
    EXPECT_EQ(p.uOwnerCode, 0x105u);
    EXPECT_EQ(p.uOwnerUid, 7u);

    tDrawablePuck replayed;
    ApplyPuckPacket(replayed, p);
    EXPECT_EQ(replayed.pOwner, &sides.awayWinger);
    EXPECT_EQ(replayed.uOwnerReplayUid, 7u);
    EXPECT_EQ(replayed.uDrawAttributes, 0x40u);
    EXPECT_EQ(replayed.WorldMatrix.m41, 1.0f);
    EXPECT_EQ(replayed.WorldMatrix.m43, 0.5f);
    // The packet holds only position and rotation. Applying it scales the rebuilt rows by the
    // puck's own scale, so an unturned puck has that scale in m11.
    EXPECT_FLOAT_EQ(replayed.WorldMatrix.m11, tDrawablePuck::v3Scale.x);

    // A code whose player left the ice, or of no side, finds nobody; the
    // home side's roster slot 0 is a real player.
    const struct {
        uint32_t code;
        const tPlayer* player;
    } lookups[] = {{0x000, &sides.homeGoalie}, {0x105, &sides.awayWinger}, {0x005, nullptr},
                   {0x205, nullptr},           {NO_PLAYER_CODE, nullptr}};
    for (const auto& l : lookups) {
        SCOPED_TRACE(l.code);
        p.uOwnerCode = l.code;
        // The same puck is reused for each code, so a lookup that finds nobody must also clear the
        // owner left by the pass before.
        ApplyPuckPacket(replayed, p);
        EXPECT_EQ(replayed.pOwner, l.player);
    }
}

TEST(PuckPacket, AFreePuckAndAnyOwnerRoundTrip)
{
    Sides sides;
    tDrawablePuck puck;
    puck.WorldMatrix = HalfTurn(-3.0f, 20.0f, 0.0126f);
    tPlayer* const owners[] = {nullptr, &sides.homeGoalie, &sides.awayWinger};
    for (tPlayer* owner : owners) {
        puck.pOwner = owner;
        puck.uOwnerReplayUid = 3;
        uint8_t bytes[PUCK_PACKET_SIZE];
        ASSERT_EQ(EncodePuckPacket(MakePuckPacket(puck), bytes), PUCK_PACKET_SIZE);
        tPuckReplayPacket back;
        ASSERT_TRUE(DecodePuckPacket(bytes, PUCK_PACKET_SIZE, back));
        tDrawablePuck replayed;
        ApplyPuckPacket(replayed, back);
        EXPECT_EQ(replayed.pOwner, owner);
        // The puck's object id is 3 in each pass, but without an owner the packet carries 0.
        EXPECT_EQ(back.uOwnerUid, owner ? 3u : 0u);
        // The rotation passes through 2.14 numbers and is compared with a tolerance, while the
        // position travels as floats and must match exactly.
        EXPECT_NEAR(replayed.WorldMatrix.m11, -1.0f, 1e-4f);
        EXPECT_NEAR(replayed.WorldMatrix.m22, -1.0f, 1e-4f);
        EXPECT_EQ(replayed.WorldMatrix.m42, 20.0f);
    }
}

TEST(PuckPacket, OnlyAWholePacketDecodes)
{
    tPuckReplayPacket p{};
    // A marker value: a refused packet must leave the caller's structure as it was.
    p.uDrawAttributes = 0x1234;
    for (unsigned size : {0u, 4u, 47u, 49u, 512u}) {
        SCOPED_TRACE(size);
        Bytes padded = kPuckPacket;
        // The buffer is as long as the largest size tried, so each refusal is due to the stated
        // size and not to memory running out.
        padded.resize(512, 0);
        EXPECT_FALSE(DecodePuckPacket(padded.data(), size, p));
        EXPECT_EQ(p.uDrawAttributes, 0x1234u);
    }
    EXPECT_FALSE(DecodePuckPacket(nullptr, 48, p));
}

TEST(PuckPacket, TheLookAheadPuckAndAClosedBufferStoreNothing)
{
    tReplayRecorder recorder;
    tDrawablePuck look;
    look.bIsVirtualPuck = 1;
    look.StoreReplayPacket(0.1f);
    EXPECT_TRUE(recorder.packets.empty());
    // Switches the recorder off for an ordinary puck, so that this time the closed buffer alone is
    // the reason nothing is stored.
    recorder.recording = false;
    tDrawablePuck live;
    live.StoreReplayPacket(0.1f);
    EXPECT_TRUE(recorder.packets.empty());
}

// A helmet of home player 4 at (2, 3, 0.25), unturned; and a bottle nobody owns.
const Bytes kHelmetPacket = {
    0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x40, 0x40, 0x00, 0x00, 0x80, 0x3E,  // position
    0x00, 0x00, 0x00, 0x00,                                                  // padding
    0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x00,                          // q 1, 0, 0, 0
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x03, 0x04,                                                              // helmet, side 0; roster 4
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
};

TEST(PropPacket, AnOwnedHelmetAndAnOwnerlessBottleMatchTheTable)
{
    tReplayRecorder recorder;
    // The helmet takes its side and roster slot from this owner; the bottle has none and gets the
    // two "nobody" values instead.
    tDrawableBiped owner(SKATER);
    owner.nTeamType = 0;
    owner.nRosterNumber = 4;
    tDrawableProp helmet(&owner, ebp_Helmet);
    helmet.WorldMatrix = Translation(2.0f, 3.0f, 0.25f);
    tDrawableProp bottle(nullptr, ebp_WaterBottle);
    bottle.WorldMatrix = Translation(2.0f, 3.0f, 0.25f);
    helmet.StoreReplayPacket(0.25f);
    bottle.StoreReplayPacket(0.25f);
    ASSERT_EQ(recorder.packets.size(), 2u);
    EXPECT_EQ(recorder.packets[0].data, kHelmetPacket);
    EXPECT_EQ(std::strcmp(recorder.UIDInfoTable[recorder.packets[0].type].szName, "Prop"), 0);
    // Bottle, side 3: 0xC4; roster slot 63.
    Bytes bottleBytes = kHelmetPacket;
    // The side fills the top two bits and the type the low ones: side 3 is 0xC0, and type 4 makes
    // it 0xC4. A roster slot of 63 is all six bits set.
    bottleBytes[32] = 0xC4;
    bottleBytes[33] = 0x3F;
    EXPECT_EQ(recorder.packets[1].data, bottleBytes);

    tPropReplayPacket p;
    ASSERT_TRUE(DecodePropPacket(bottleBytes.data(), 48, p));
    EXPECT_EQ(p.uPropType, ebp_WaterBottle);
    EXPECT_EQ(p.uSide, PROP_NO_SIDE);
    EXPECT_EQ(p.uRosterSlot, PROP_NO_ROSTER_SLOT);
    EXPECT_EQ(p.v3Position.z, 0.25f);
    EXPECT_EQ(p.q[0], 1.0f);
}

// Each call adds its time step until a quarter of a second has gathered, and a non-zero force
// setting stores at once.
TEST(PropPacket, PacedAQuarterSecondApartUnlessForced)
{
    tReplayRecorder recorder;
    tPropReplayHandler handler;
    tPropReplayHandler* saved = pPropReplayHandler;
    // The prop finds the force setting through this global, so the local handler has to be
    // installed before the first store.
    pPropReplayHandler = &handler;
    tDrawableProp stick(nullptr, ebp_Stick);
    const struct {
        float dt;
        int force;
        int stored;
    } steps[] = {
        {0.125f, 0, 0}, {0.0625f, 0, 0}, {0.125f, 0, 1},  // 0.3125 s gathered
        {0.125f, 0, 1}, {0.125f, 0, 2},                   // exactly a quarter
        {0.01f, 2, 3},  {0.01f, 1, 4},  {0.01f, 0, 4},
    };
    for (const auto& s : steps) {
        // Set anew on each step, so the outcome does not depend on whether storing changes the
        // setting.
        handler.nForceStorePacket = s.force;
        stick.StoreReplayPacket(s.dt);
        EXPECT_EQ(static_cast<int>(recorder.packets.size()), s.stored);
    }
    // The handler dies with this function, so the global must not keep pointing at it. The loop
    // uses only EXPECT, so a failed check still gets here.
    pPropReplayHandler = saved;
}

TEST(PropPacket, DamagedPayloadsAreRefused)
{
    Bytes bad = kHelmetPacket;
    tPropReplayPacket p;
    // The bytes are still good at this point, so only the wrong size can cause the refusal.
    EXPECT_FALSE(DecodePropPacket(bad.data(), 47, p));
    EXPECT_FALSE(DecodePropPacket(bad.data(), 0, p));
    bad[32] = 0x05;  // no prop type 5
    EXPECT_FALSE(DecodePropPacket(bad.data(), 48, p));
    bad[32] = 0x43;  // side 1; the roster byte's spare bits are ignored
    // 0xC4 with its top two bits dropped is 4, the same slot as before.
    bad[33] = 0xC4;
    ASSERT_TRUE(DecodePropPacket(bad.data(), 48, p));
    EXPECT_EQ(p.uSide, 1);
    EXPECT_EQ(p.uRosterSlot, 4);
}

// Sixteen frames of 1/64 second make a quarter, so 3840 frames give 240 packets. At its place the
// net needs no pose, and the attribute word alone is enough.
TEST(NetPacket, ANetAtItsPlaceStoresFourBytesFourTimesASecond)
{
    tReplayRecorder recorder;
    tDrawableNet net(1);
    net.WorldMatrix = Translation(0.0f, NET_REST_Y, 0.0f);
    net.uGoalLightState = 2;
    // A minute of frames at 64 a second (exact in binary).
    for (int frame = 0; frame < 3840; ++frame)
        net.StoreReplayPacket(1.0f / 64.0f);
    EXPECT_EQ(recorder.packets.size(), 240u);
    for (const auto& p : recorder.packets)
        ASSERT_EQ(p.data, (Bytes{0x0C, 0x00, 0x00, 0x00}));  // light 2, positive end
    EXPECT_EQ(std::strcmp(recorder.UIDInfoTable[recorder.packets[0].type].szName, "Net"), 0);
}

TEST(NetPacket, AMovedNetStoresItsPose)
{
    tReplayRecorder recorder;
    tDrawableNet net(-1);
    net.WorldMatrix = HalfTurn(0.5f, -24.0f, 0.0f);
    // One step of a full quarter second is enough to store a packet.
    net.StoreReplayPacket(0.25f);
    ASSERT_EQ(recorder.packets.size(), 1u);
    // The attribute word, position, padding and four floats make 36 bytes. The quaternion starts
    // with its scalar part, so half a turn about z puts the 1 last.
    const Bytes expected = {
        0x10, 0x00, 0x00, 0x00,                                                  // moved, negative end
        0x00, 0x00, 0x00, 0x3F, 0x00, 0x00, 0xC0, 0xC1, 0x00, 0x00, 0x00, 0x00,  // 0.5, -24, 0
        0x00, 0x00, 0x00, 0x00,                                                  // padding
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // q 0, 0, 0, 1
        0x00, 0x00, 0x80, 0x3F,
    };
    EXPECT_EQ(recorder.packets[0].data, expected);
    tNetReplayPacket p;
    ASSERT_TRUE(DecodeNetPacket(expected.data(), 36, p));
    EXPECT_EQ(p.v3Position.y, -24.0f);
    EXPECT_EQ(p.q[3], 1.0f);
}

// An axis is stored as steps of 0.002 from the net's position, with 512 for zero. An offset of
// 0.125 is 62.5 steps, cut to 62 and stored as 574; 1.2 would be 1112 and is held at 1023.
TEST(NetPacket, NettingPacksTenBitsAnAxisAroundTheNetPosition)
{
    const bVector3 origin(0.0f, 24.5f, 0.0f);
    const struct {
        bVector3 offset;
        uint32_t x, y, z;
    } cases[] = {
        {{0.0f, 0.0f, 0.0f}, 512, 512, 512},
        {{1.2f, 0.0f, 0.0f}, 1023, 512, 512},  // clamped
        {{-1.2f, 0.0f, 0.0f}, 0, 512, 512},
        {{0.125f, -0.5f, 1.0f}, 574, 262, 1012},
        {{0.00390625f, 0.0f, -0.00390625f}, 513, 512, 511},  // 1.95 steps: truncated toward zero
    };
    for (const auto& c : cases) {
        const bVector3 p(origin.x + c.offset.x, origin.y + c.offset.y, origin.z + c.offset.z);
        const uint32_t w = PackNetVertex(p, origin);
        EXPECT_EQ(w & 1023u, c.x);
        EXPECT_EQ((w >> 10) & 1023u, c.y);
        EXPECT_EQ((w >> 20) & 1023u, c.z);
        // The top two bits must stay clear, because the decoder refuses a vertex word that uses
        // them.
        EXPECT_EQ(w >> 30, 0u);
    }
    const bVector3 back = UnpackNetVertex(574u | (262u << 10) | (1012u << 20), origin);
    // The fraction lost in packing stays lost: 62 steps come back as 0.124, not 0.125.
    EXPECT_NEAR(back.x, 0.124f, 1e-6f);
    // The tolerance is wider here because floats near 24 are spaced more coarsely than those near
    // 1.
    EXPECT_NEAR(back.y, origin.y - 0.5f, 1e-5f);
    EXPECT_NEAR(back.z, 1.0f, 1e-6f);
}

TEST(NetPacket, RipplingNettingRoundTripsAndDamageIsRefused)
{
    tNetReplayPacket p{};
    // The moved bit is not set, yet position and rotation are still written: a rippling packet
    // carries the pose in front of its vertices.
    p.uAttributes = NET_RIPPLING | NET_POSITIVE_END | (3u << NET_LIGHT_SHIFT);
    p.v3Position = bVector3(0.0f, NET_REST_Y, 0.0f);
    p.q[0] = 1.0f;
    // Each vertex gets its own x and y, so words stored out of order or with axes swapped would
    // show in the comparison.
    for (int i = 0; i < NET_PACKET_VERTICES; ++i)
        p.aNetting[i] = static_cast<uint32_t>(i) | (static_cast<uint32_t>(1023 - i) << 10) | (512u << 20);
    uint8_t bytes[NET_PACKET_SIZE_RIPPLING];
    ASSERT_EQ(EncodeNetPacket(p, bytes), NET_PACKET_SIZE_RIPPLING);
    EXPECT_EQ(bytes[0], 0x0F);
    // The first vertex word right after the quaternion: 0, 1023, 512.
    EXPECT_EQ(bytes[36], 0x00);
    EXPECT_EQ(bytes[37], 0xFC);
    EXPECT_EQ(bytes[38], 0x0F);
    EXPECT_EQ(bytes[39], 0x20);
    tNetReplayPacket back;
    ASSERT_TRUE(DecodeNetPacket(bytes, NET_PACKET_SIZE_RIPPLING, back));
    EXPECT_EQ(std::memcmp(back.aNetting, p.aNetting, sizeof p.aNetting), 0);
    EXPECT_EQ(back.v3Position.y, NET_REST_Y);

    // Each size must be the one its attribute word asks for.
    const struct {
        uint32_t attributes;
        unsigned size;
        bool ok;
    } sizes[] = {
        {0x00, 4, true},   {0x00, 36, false}, {0x10, 36, true},  {0x10, 4, false},
        {0x01, 276, true}, {0x11, 276, true}, {0x01, 36, false}, {0x11, 275, false},
        {0x20, 4, false},  // an unknown bit
    };
    for (const auto& s : sizes) {
        SCOPED_TRACE(s.attributes);
        SCOPED_TRACE(s.size);
        uint8_t buffer[NET_PACKET_SIZE_RIPPLING] = {};
        // Starts from the good packet and changes only the attribute byte, so the outcome rests on
        // that byte and the size.
        std::memcpy(buffer, bytes, sizeof buffer);
        buffer[0] = static_cast<uint8_t>(s.attributes);
        tNetReplayPacket out;
        EXPECT_EQ(DecodeNetPacket(buffer, s.size, out), s.ok);
    }
    // The byte was 0x20; 0x60 adds bit 30 of the first vertex word, just above its three ten-bit
    // fields.
    bytes[39] = 0x60;  // a vertex word past its 30 bits
    EXPECT_FALSE(DecodeNetPacket(bytes, NET_PACKET_SIZE_RIPPLING, back));
}

}  // namespace
