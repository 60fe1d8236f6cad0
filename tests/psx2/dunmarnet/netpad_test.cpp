// The network pad's bits and actions, the frame record's packing, and the
// exchange's single-console rules: checksum, frame time, a handshake that
// nobody answers, a second shut-down.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <random>

#include "Global/src/ai/Game.h"
#include "Global/src/ai/player.h"
#include "Global/src/pad/GlobalPadManager.h"
#include "psx2/netlibs/netmanager/netruntime/inc/EventQue.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Host.h"
#include "psx2/netlibs/netmanager/netruntime/inc/PlatformTime.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Protocol.h"
#include "psx2/netlibs/netmanager/netruntime/inc/ReliableUDP.h"
#include "psx2/netlibs/netmanager/netruntime/inc/RootObject.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Session.h"
#include "psx2/netlibs/netmanager/netruntime/inc/SessionClock.h"
#include "psx2/src/dunmarnet/DeltaCompressor.h"
#include "psx2/src/dunmarnet/NetPadManager.h"
#include "psx2/src/dunmarnet/NetworkPad.h"

namespace {

// A console pad with a raw button word, sticks and trigger.
class RawPad : public tGlobalPad {
public:
    RawPad() : tGlobalPad(0) {}
    int IsConnected() override { return connected; }
    // Answers raw button masks alone. An encoder that asked with remapping on would read every
    // button as released.
    int IsPressed(int mask, int remap) override { return remap ? 0 : (buttons & static_cast<unsigned>(mask)) != 0; }
    // The four axes give different values, so a swapped pair shows up in the encoded record.
    int Analog1x() override { return 10; }
    int Analog1y() override { return 20; }
    int Analog2x() override { return 30; }
    int Analog2y() override { return 40; }
    int TriggerLeft() override { return trigger; }
    bool connected = true;
    unsigned int buttons = 0;
    int trigger = 0;
};

// Runs one console pad through the sending side: a network pad reads the raw pad and fills in a
// record. The record starts zeroed because a disconnected pad leaves the stick bytes as it found
// them.
tNetworkInput Encode(RawPad& raw)
{
    tNetworkPad pad(0);
    pad.m_pLocalPad = &raw;
    tNetworkInput input{0, 0, 0, 0, 0};
    pad.GetLocalPadData(&input);
    return input;
}

TEST(NetworkPad, EveryConsoleButtonTravelsAsItsOwnBit)
{
    RawPad raw;
    // The expected wire bits, written out as numbers so that a change to the format fails here.
    // Select and L3 have no bit of their own and must encode as nothing.
    const struct {
        unsigned int console;
        uint16_t network;
    } table[] = {
        {PAD_BUTTON_SQUARE, 0x0001}, {PAD_BUTTON_CIRCLE, 0x0002}, {PAD_BUTTON_TRIANGLE, 0x0004},
        {PAD_BUTTON_CROSS, 0x0008},  {PAD_BUTTON_LEFT, 0x0010},   {PAD_BUTTON_RIGHT, 0x0020},
        {PAD_BUTTON_UP, 0x0040},     {PAD_BUTTON_DOWN, 0x0080},   {PAD_BUTTON_L1, 0x0100},
        {PAD_BUTTON_L2, 0x0200},     {PAD_BUTTON_R1, 0x0400},     {PAD_BUTTON_R2, 0x0800},
        {PAD_BUTTON_R3, 0x1000},     {PAD_BUTTON_START, 0x2000},  {PAD_BUTTON_SELECT, 0},
        {PAD_BUTTON_L3, 0},
    };
    for (const auto& row : table) {
        raw.buttons = row.console;
        tNetworkInput in = Encode(raw);
        EXPECT_EQ(in.nButtons, NETPAD_CONNECTED | row.network) << std::hex << row.console;
        EXPECT_EQ(in.nAnalog1X, 10);
        EXPECT_EQ(in.nAnalog2Y, 40);
    }
    // The left trigger is analog on the console but travels as one bit: 127 still counts as
    // released, 128 as pressed.
    raw.buttons = 0;
    raw.trigger = 127;
    EXPECT_EQ(Encode(raw).nButtons, NETPAD_CONNECTED);
    raw.trigger = 128;
    EXPECT_EQ(Encode(raw).nButtons, NETPAD_CONNECTED | NETPAD_LEFT_TRIGGER);
    // The trigger is still at 128 and all low button bits are set, so a zero word shows that the
    // connection is checked before anything else is encoded.
    raw.connected = false;
    raw.buttons = 0xFFFF;
    tNetworkInput off = Encode(raw);
    EXPECT_EQ(off.nButtons, 0);
    EXPECT_EQ(off.nAnalog1X, 0) << "the caller's zeroed bytes stay";
}

// Whatever the console pad's default mapping presses for an action, the
// network pad presses for the same action on the other console.
TEST(NetworkPad, EveryActionAnswersAsTheConsolePadsDefaultMapping)
{
    for (int action = 0; action < PAD_NUM_ACTIONS; ++action) {
        const unsigned int console = defaultPadMapping[action];
        RawPad raw;
        raw.buttons = console;
        tNetworkInput in = Encode(raw);
        // This pad has no local pad behind it; it answers from the records passed to
        // UpdatePadData.
        tNetworkPad remote(4);
        remote.UpdatePadData(&in);
        // An action survives the trip if its mapping has at least one button besides Select and
        // L3. A mapping of L1 and L3 would still be carried by L1, one of Select alone would not.
        const bool carried = (console & ~(PAD_BUTTON_SELECT | PAD_BUTTON_L3)) != 0;
        EXPECT_EQ(remote.IsPressed(action, 1) != 0, carried) << "action " << action;
        EXPECT_EQ(remote.IsPressed(action, 0), 0) << "never without remapping";
        EXPECT_EQ(remote.JustPressed(action, 0), 0);
    }
    EXPECT_EQ(networkPadMapping[PAD_POSITION_LOCK], 0u);
    EXPECT_EQ(networkPadMapping[PAD_FE_REBOOT_BACK], 0u);
    EXPECT_EQ(networkPadMapping[PAD_FE_RIGHT_STICK_BUTTON], 0u);
}

TEST(NetworkPad, RemotePadsAnswerFromTheirLastTwoRecords)
{
    tNetworkPad pad(5);
    EXPECT_EQ(pad.IsConnected(), 0);
    EXPECT_EQ(pad.Analog1x(), 127) << "a new input's sticks are centred";
    // A connected pad with nothing held. The connected bit shares the word with the buttons, and
    // AnyButtonPressed must not count it.
    tNetworkInput idle{1, 2, 3, 4, NETPAD_CONNECTED};
    pad.UpdatePadData(&idle);
    EXPECT_EQ(pad.IsConnected(), 1);
    EXPECT_EQ(pad.IsValid(), 1);
    EXPECT_EQ(pad.AnyButtonPressed(1), 0);
    tNetworkInput left{1, 2, 3, 4, static_cast<uint16_t>(NETPAD_CONNECTED | 0x0010 | NETPAD_LEFT_TRIGGER)};
    pad.UpdatePadData(&left);
    EXPECT_EQ(pad.IsPressed(PAD_DODGE, 1), 1);
    EXPECT_EQ(pad.JustPressed(PAD_LEFT, 1), 1);
    EXPECT_EQ(pad.AnyButtonPressed(1), 1);
    EXPECT_EQ(pad.AnyButtonPressed(0), 0);
    // Only one bit came over the wire, so the reading is either 0 or 255 with nothing between.
    EXPECT_EQ(pad.TriggerLeft(), 255);
    EXPECT_EQ(pad.TriggerRight(), 0);
    tNetworkInput right{1, 2, 3, 4, static_cast<uint16_t>(NETPAD_CONNECTED | 0x0020)};
    pad.UpdatePadData(&right);
    // The action stays held although its bits changed from 0x0010 and the trigger to 0x0020.
    // JustPressed compares the action's state in the two records, not single bits, so it reports
    // no new press.
    EXPECT_EQ(pad.IsPressed(PAD_DODGE, 1), 1) << "either of the two";
    EXPECT_EQ(pad.JustReleased(PAD_LEFT, 1), 1);
    EXPECT_EQ(pad.JustPressed(PAD_DODGE, 1), 0) << "pressed in the record before as well";
    // Frames without a record change nothing: JustPressed compares records.
    pad.Update();
    EXPECT_EQ(pad.JustReleased(PAD_LEFT, 1), 1);
}

TEST(FrameRecordPacking, ChangedBytesOnlyAndExactlyOneRecord)
{
    // Both ends remember the last record and work on the difference to it, so one pair must see
    // the same records in the same order.
    cTXDeltaCompressor packer;
    cRXDeltaCompressor unpacker;
    unsigned char record[36] = {};
    for (int i = 0; i < 36; ++i)
        record[i] = static_cast<unsigned char>(i % 3 ? i : 0);
    // Room for the worst case: 36 record bytes need 36 flag bits, which take 5 bytes, and 5 + 36
    // is 41.
    char packed[41];
    int size = 0;
    packer.Pack(packed, size, reinterpret_cast<char*>(record));
    // Every third byte is zero, 12 of 36, and the first record is compared with zeros, so the
    // other 24 are sent.
    EXPECT_EQ(size, 5 + 24) << "every non-zero byte of the first record";
    char out[36];
    ASSERT_EQ(unpacker.Unpack(out, packed, size), 1);
    EXPECT_EQ(std::memcmp(out, record, 36), 0);

    packer.Pack(packed, size, reinterpret_cast<char*>(record));
    EXPECT_EQ(size, 5);
    // An unchanged record is five empty flag bytes; the unpacker rebuilds it from the one it
    // remembers.
    EXPECT_EQ(std::string(packed, 5), std::string(5, '\0'));
    ASSERT_EQ(unpacker.Unpack(out, packed, size), 1);
    EXPECT_EQ(std::memcmp(out, record, 36), 0);

    record[35] = 0xEE;
    record[8] = 0x11;
    packer.Pack(packed, size, reinterpret_cast<char*>(record));
    EXPECT_EQ(size, 7);
    // Each flag byte is followed at once by its changed bytes. Byte 8 is bit 0 of the second group
    // and byte 35 is bit 3 of the fifth, so the packet reads 00 01 11 00 00 08 EE.
    EXPECT_EQ(static_cast<unsigned char>(packed[1]), 0x01) << "group 2, its first byte";
    EXPECT_EQ(static_cast<unsigned char>(packed[size - 2]), 0x08) << "last group, its fourth byte";

    // Records with bytes missing or left over are not one record.
    struct Case {
        // In the second case the flag claims the next byte as data, which leaves one flag byte too
        // few. In the fourth, bit 4 of the last group would be byte 36, while the record ends at
        // byte 35.
        const char* what;
        std::vector<unsigned char> bytes;
    } bad[] = {
        {"four flag bytes", {0, 0, 0, 0}},
        {"a flag without its byte", {1, 0, 0, 0, 0}},
        {"a byte left over", {0, 0, 0, 0, 0, 7}},
        {"a flag past the record's end", {0, 0, 0, 0, 0x10, 9}},
        {"nothing", {}},
    };
    for (const Case& c : bad) {
        // A new unpacker for each case keeps one rejected record from affecting the next.
        cRXDeltaCompressor fresh;
        EXPECT_EQ(fresh.Unpack(out, reinterpret_cast<const char*>(c.bytes.data()), static_cast<int>(c.bytes.size())), 0)
            << c.what;
    }
}

TEST(FrameRecordPacking, RandomRecordsRoundTrip)
{
    // The fixed seed makes a failing record number repeatable.
    std::mt19937 random(87);
    cTXDeltaCompressor packer;
    cRXDeltaCompressor unpacker;
    unsigned char record[36] = {};
    for (int n = 0; n < 2000; ++n) {
        // The record carries over between rounds and about a quarter of its bytes are redrawn, so
        // the packets mix changed and unchanged bytes. A slip in either end's remembered copy
        // would surface in a later round.
        for (unsigned char& byte : record)
            if (random() % 4 == 0)
                byte = static_cast<unsigned char>(random());
        char packed[41], out[36];
        int size = 0;
        packer.Pack(packed, size, reinterpret_cast<char*>(record));
        ASSERT_LE(size, 41);
        ASSERT_EQ(unpacker.Unpack(out, packed, size), 1);
        ASSERT_EQ(std::memcmp(out, record, 36), 0) << "record " << n;
    }
}

TEST(FrameRecord, WireLayout)
{
    tNetworkPacket record;
    // One input takes 6 bytes, four for the sticks and two for the buttons, so the second starts
    // at byte 6. Multi-byte values go low byte first: 0x8123 is 23 then 81.
    record.aPeerPads[1] = tNetworkInput{1, 2, 3, 4, 0x8123};
    record.fFrameTime = 0.0166f;
    record.nGameChecksum = 0xA1B2C3D4u;
    record.nNISClearableEvent = 0x21;
    unsigned char wire[36];
    record.Write(wire);
    EXPECT_EQ(wire[6], 1);
    EXPECT_EQ(wire[10], 0x23);
    EXPECT_EQ(wire[11], 0x81);
    EXPECT_EQ(wire[28], 0xD4);
    EXPECT_EQ(wire[31], 0xA1);
    EXPECT_EQ(wire[32], 0x21);
    // The buffer was not initialised, so Write has to zero the three spare bytes itself.
    EXPECT_EQ(wire[33] | wire[34] | wire[35], 0);
    tNetworkPacket back;
    back.Read(wire);
    // Exact equality holds because the float's bits are carried, not a rounded value.
    EXPECT_EQ(back.fFrameTime, 0.0166f);
    EXPECT_EQ(back.aPeerPads[1].nButtons, 0x8123);
}

TEST(MatchChecksum, OutsideActivePlayItIsTheSeedAlone)
{
    tGame* saved = pTheGame;
    pTheGame = nullptr;
    // With no game there is no state to mix in, so the seed comes back unchanged.
    EXPECT_EQ(NetMatchChecksum(0x1234u), 0x1234u);
    pTheGame = saved;
}

// One console with a session whose peer never answers.
class LonelyExchange : public ::testing::Test {
protected:
    // malloc(0) may return null, which a caller could take for a failed allocation, so one byte is
    // asked for instead.
    static void* Malloc(unsigned int size) { return std::malloc(size ? size : 1); }
    static void Free(void* block) { std::free(block); }
    void SetUp() override
    {
        // The allocator hooks come first so that they are in place for the layers started below.
        // TearDown destroys those layers in reverse order.
        cMemoryManager::s_fcnMalloc = Malloc;
        cMemoryManager::s_fcnFree = Free;
        cProtocol::Initialize();
        cReliableUDP::Initialize();
        cSession::Initialize();
        cEventQue::m_uiMaxEventSize = 128;
        cHostURL peer;
        peer.SetURL("netruntime://10.0.0.2:3658");
        cSession::JoinSession(&peer);
        // Set by hand, as no peer will ever answer to synchronise the clock.
        cSessionClock::m_pInstance->m_bSynchronized = 1;
    }
    void TearDown() override
    {
        // Most tests here have already lost the link by now; a repeated shut-down is harmless.
        cNetPadManager::Shutdown();
        // The limit is static and each test shortens it, so the default must return for the next
        // one, which may check it.
        cSyncManager::m_uiMaxErrorTime = cSyncManager::kDefaultMaxErrorTime;
        cSession::Destroy();
        cReliableUDP::Destroy();
        cProtocol::Destroy();
    }
    cTime time;
};

TEST_F(LonelyExchange, ASilentHandshakeGivesUpWhenTheErrorsOutlastTheirTime)
{
    EXPECT_EQ(cSyncManager::m_uiMaxErrorTime, 10000u);
    cNetPadManager::Startup();
    EXPECT_TRUE(cNetPadManager::m_bConnected);
    cSyncManager::m_uiMaxErrorTime = 1200;
    const unsigned int start = cTime::GetTime();
    // Blocks until the handshake succeeds or its errors have lasted 1200 ms. The unsigned
    // difference below stays right even if the clock wraps in between.
    EXPECT_EQ(cNetPadManager::StartSendingEvents(), 0);
    EXPECT_GE(cTime::GetTime() - start, 1200u);
    EXPECT_FALSE(cNetPadManager::m_bConnected) << "the link is shut down";
    EXPECT_FALSE(cNetPadManager::m_bSendingEvents);
    EXPECT_STREQ(cNetPadManager::EndName(), "connection-lost");
    EXPECT_EQ(cSession::m_role, 0) << "the session ended with it";
    // A second shut-down changes nothing.
    cNetPadManager::Shutdown();
    EXPECT_STREQ(cNetPadManager::EndName(), "connection-lost");
}

TEST_F(LonelyExchange, AnOverflowedRingEndsTheLinkOnceItsErrorOutlastsItsTime)
{
    cNetPadManager::Startup();
    cSyncManager::m_uiMaxErrorTime = 50;
    cEventQue::SetEventDelay(7);
    cEventQue::Initialize();
    cEventQue::Startup();
    // The overflow is planted directly, and m_bSendingEvents is set by hand, because the handshake
    // that would normally come first cannot succeed here.
    cEventQue::m_state = cEventQue::kStateOverflow;
    cEventQue::m_lastError = -53;
    cNetPadManager::m_bSendingEvents = true;
    // Bounded so that a link that never ends fails the test instead of hanging it: 200 sleeps of
    // at least 1 ms are well over the 50 ms limit.
    for (int frame = 0; frame < 200 && cNetPadManager::m_bConnected; ++frame) {
        cNetPadManager::Update();
        usleep(1000);
    }
    EXPECT_FALSE(cNetPadManager::m_bConnected);
    EXPECT_STREQ(cNetPadManager::EndName(), "connection-lost");
}

TEST_F(LonelyExchange, TheErrorHandlerToleratesErrorsForItsTimeOnly)
{
    cNetPadManager::Startup();
    cSyncManager::m_uiMaxErrorTime = 50;
    usleep(5 * 1000);
    cEventQue::m_lastError = -52;
    EXPECT_EQ(cSyncManager::m_pInstance->HandleError(), 1) << "a new error period";
    // Zero means that no error period is open; the first error stamps the time from which the
    // limit is counted.
    EXPECT_NE(cSyncManager::m_uiLastErrorTime, 0u);
    cEventQue::m_lastError = 1;
    EXPECT_EQ(cSyncManager::m_pInstance->HandleError(), 1);
    EXPECT_EQ(cSyncManager::m_uiLastErrorTime, 0u) << "recovered: the period ends";
    cEventQue::m_lastError = -52;
    cSyncManager::m_pInstance->HandleError();
    // 80 ms outlasts the 50 ms limit, counted from the call just above, which opened a new period.
    // The next call returns 0 and shuts the link down itself.
    usleep(80 * 1000);
    EXPECT_EQ(cSyncManager::m_pInstance->HandleError(), 0);
    EXPECT_FALSE(cNetPadManager::m_bConnected);
    EXPECT_STREQ(cNetPadManager::EndName(), "connection-lost");
}

}  // namespace
