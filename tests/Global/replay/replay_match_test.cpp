// The replay front in the program: the handlers it makes and their order,
// and a real match recorded and played back, the replay puck standing bit
// for bit where the live puck stood when its packet was stored.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Global/src/ai/Game.h"
#include "Global/src/camera/CameraManager.h"
#include "Global/src/camera/ReplayCameraController.h"
#include "Global/src/gRender/DrawableBiped.h"
#include "Global/src/ai/person.h"
#include "Global/src/animation/Animator.h"
#include "Global/src/effects/EffectDirector.h"
#include "Global/src/effects/EffectManager.h"
#include "Global/src/ai/player.h"
#include "Global/src/gRender/DrawableNet.h"
#include "Global/src/gRender/DrawableProp.h"
#include "Global/src/gRender/DrawablePuck.h"
#include "Global/src/physics/Pmath.h"
#include "Global/src/arenascript/AnimationData.h"
#include "Global/src/replay/ReplayHandlers.h"
#include "Global/src/replay/ReplayInterface.h"
#include "Global/src/sound/SoundReplayHandler.h"
#include "Global/src/taskman/TaskMan.h"
#include "tests/system/match/MatchDriver.h"
#include "tests/system/match/MatchFixture.h"

namespace {

struct tPoint {
    float x, y, z;
    bool operator==(const tPoint& o) const { return std::memcmp(this, &o, sizeof *this) == 0; }
};

tPoint PositionOf(const bMatrix4x4& m)
{
    return {m.m41, m.m42, m.m43};
}

// A puck packet found in the ring: when it plays and where it puts the puck.
struct tStoredPuck {
    uint32_t frameLink;
    float frameTime;
    float at;
    tPoint position;
};

std::vector<tStoredPuck> StoredPuckPackets()
{
    std::vector<tStoredPuck> found;
    cReplayBuffer& ring = *pNewReplayBuffer;
    for (const tFrameHeader* frame = ring.Head(); frame != nullptr; frame = ring.Next(frame)) {
        cPacketWalker walker(&ring, frame);
        while (const tPacketHeader* header = walker.GetNextPacketHeader()) {
            if (ReplayPacketType(header->mnId) != tDrawablePuck::uReplayTypeUID)
                continue;
            tPacketBuffer payload{};
            ring.DecodePacket(header, walker.mpCurData, false, &payload);
            tPuckReplayPacket packet;
            if (!DecodePuckPacket(payload.aData, payload.uSize, packet) || packet.bIsVirtualPuck != 0)
                continue;
            found.push_back({ring.LinkOf(frame), frame->mfTime, frame->mfTime + header->mfTime,
                             {packet.v3Position.x, packet.v3Position.y, packet.v3Position.z}});
        }
    }
    return found;
}

// Where the live puck stood as it was drawn (and its packet stored) in each
// recorded frame, by the frame's place in the ring and its time (a faceoff
// frame and the frame after it share a time): a task just after the puck's
// drawing.
using tFrameKey = std::pair<uint32_t, float>;
std::map<tFrameKey, std::vector<tPoint>>* gLiveAtDraw = nullptr;

void NoteLivePuck(tTask*, float, float)
{
    const cReplayBuffer& ring = *pNewReplayBuffer;
    if (gLiveAtDraw != nullptr && ring.mbRecording && ring.mpCurframe != nullptr &&
        tDrawablePuck::spGamePuck != nullptr && tDrawablePuck::spGamePuck->bVisible)
        (*gLiveAtDraw)[{ring.LinkOf(ring.mpCurframe), ring.mpCurframe->mfTime}].push_back(
            PositionOf(tDrawablePuck::spGamePuck->WorldMatrix));
}

class ReplayFront : public MatchTest {};

TEST_F(ReplayFront, MakesEveryHandlerAndCallsTheNewestFirst)
{
    ASSERT_NE(pReplay, nullptr);
    const std::vector<tReplayPacketHandler*> expected = {
        pStaduimAnimReplayHandler, pGlassBreakReplayHandler, pEffectReplayHandler,
        pGamestateReplayHandler, pSoundReplayHandler, pGlassReplayHandler, pPropReplayHandler,
        pNetReplayHandler,       pPuckReplayHandler,  pBipedReplayHandler,
    };
    for (tReplayPacketHandler* handler : expected)
        ASSERT_NE(handler, nullptr);
    std::vector<tReplayPacketHandler*> order(tReplayInterface::PacketHandlers,
                                             tReplayInterface::PacketHandlers + tReplayInterface::nNumPacketHandlers);
    EXPECT_EQ(order, expected);
    // The glass and the game state are recorded types of their own.
    EXPECT_EQ(pNewReplayBuffer->GetHandler(pGlassReplayHandler->uReplayTypeUID), pGlassReplayHandler);
    EXPECT_EQ(pNewReplayBuffer->GetHandler(pGamestateReplayHandler->uReplayTypeUID), pGamestateReplayHandler);
    // So are the arena's props.
    EXPECT_EQ(pNewReplayBuffer->GetHandler(pStaduimAnimReplayHandler->uReplayTypeUID), pStaduimAnimReplayHandler);
}

TEST(ReplayInterpolation, EndsAreExactAndAnglesTakeTheShortWay)
{
    struct Case {
        unsigned short a, b;
        float t;
        unsigned short expected;
    } cases[] = {
        {100, 300, 0.0f, 100},
        {100, 300, 1.0f, 300},
        {100, 300, 0.5f, 200},
        // Across the wrap: 65000 to 500 is 1036 units forwards, not 64500 back.
        {65000, 500, 0.5f, static_cast<unsigned short>(65000 + 518)},
        {500, 65000, 0.5f, static_cast<unsigned short>(500 - 518)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReplayAngleLerp(c.a, c.b, c.t), c.expected) << c.a << " to " << c.b << " at " << c.t;

    const tQuaternion a(1.0f, 0.0f, 0.0f, 0.0f);
    const tQuaternion b(0.0f, 0.0f, 0.0f, 1.0f);
    tQuaternion q;
    ReplaySlerp(q, a, b, 0.0f);
    EXPECT_EQ(std::memcmp(&q, &a, sizeof q), 0);
    ReplaySlerp(q, a, b, 1.0f);
    EXPECT_EQ(std::memcmp(&q, &b, sizeof q), 0);
    // Half a half turn about z.
    ReplaySlerp(q, a, b, 0.5f);
    EXPECT_NEAR(q.q0, 0.70710678f, 1e-6f);
    EXPECT_NEAR(q.q3, 0.70710678f, 1e-6f);
    // The other sign of the same rotation is the short way back to it.
    const tQuaternion minusA(-1.0f, 0.0f, 0.0f, 0.0f);
    ReplaySlerp(q, a, minusA, 0.5f);
    EXPECT_NEAR(std::fabs(q.q0), 1.0f, 1e-6f);
}

TEST_F(ReplayFront, AMatchRecordedPlaysThePuckBackWhereItWas)
{
    tMatchSetup setup;
    setup.area = eFE_ARCADE;
    setup.computerPlay = true;
    driver.Enter(setup);
    EXPECT_FALSE(tReplayInterface::IsPlaybackPossible()) << "nothing is offered before the clock has run";

    EXPECT_EQ(pNewReplayBuffer->GetHandler(tDrawablePuck::uReplayTypeUID), pPuckReplayHandler);
    EXPECT_STREQ(pNewReplayBuffer->UIDInfoTable[tDrawablePuck::uReplayTypeUID].szName, "APuck");

    std::map<tFrameKey, std::vector<tPoint>> live;
    gLiveAtDraw = &live;
    tTask* note = pTaskManager->CreateTask(NoteLivePuck, "note the live puck", 26, nTS_INGAME);
    ASSERT_TRUE(driver.RunUntil([] { return tGame::PlayOn(); }, cMatchDriver::MAX_MATCH_FRAMES))
        << "no live play: stuck at " << cMatchDriver::WhereItStands();
    long played = 0;
    ASSERT_TRUE(driver.RunUntil([&played] { return tGame::PlayOn() && ++played >= 240; }, 4000));
    pTaskManager->DeleteTask(note);
    gLiveAtDraw = nullptr;
    ASSERT_EQ(pNewReplayBuffer->mbRecording, 1) << "live play is recorded";
    EXPECT_TRUE(tReplayInterface::IsPlaybackPossible());

    const std::vector<tStoredPuck> stored = StoredPuckPackets();
    ASSERT_FALSE(stored.empty()) << "the drawn puck stores a packet every frame";
    // Recording only reads: the frame's last puck packet holds exactly where
    // the live puck stood after its drawing. (Some frames take a packet of an
    // earlier drawing as well; those are checked against what they stored.)
    auto lastOfFrame = [&stored](size_t i) {
        return i + 1 == stored.size() || stored[i + 1].frameLink != stored[i].frameLink ||
               stored[i + 1].frameTime != stored[i].frameTime;
    };
    for (size_t i = 0; i < stored.size(); ++i) {
        if (!lastOfFrame(i))
            continue;
        auto it = live.find({stored[i].frameLink, stored[i].frameTime});
        ASSERT_NE(it, live.end()) << "a packet in a frame the match did not record at " << stored[i].frameTime;
        EXPECT_EQ(stored[i].position, it->second.back()) << "stored at " << stored[i].frameTime;
    }

    tPuckReplayHandler& handler = *static_cast<tPuckReplayHandler*>(pPuckReplayHandler);
    pReplay->StartAutoreplay();
    ASSERT_TRUE(tReplayInterface::bInReplay);
    int checked = 0;
    // Every packet the live recording may still play: at or above the floor
    // the last faceoff sets, and not the newest frames (still being
    // written), each played at its own time.
    for (size_t i = 0; i + 4 < stored.size(); ++i) {
        const tStoredPuck& s = stored[i];
        bool atEnd = false;
        if (pNewReplayBuffer->SetPlaybackTime(s.at, nReplayLiveLock, &atEnd) != s.at)
            continue;
        // Two packets of one time: playback takes the first, so the time
        // names the first alone.
        if (i > 0 && stored[i - 1].at == s.at)
            continue;
        for (int h = 0; h < tReplayInterface::nNumPacketHandlers; ++h)
            tReplayInterface::PacketHandlers[h]->BeginFrame();
        pNewReplayBuffer->SendThePackets();
        ASSERT_TRUE(handler.bUsedThisFrame[0]) << "no puck posed at " << s.at;
        ASSERT_NE(handler.Puck[0], nullptr);
        EXPECT_NE(handler.Puck[0], tDrawablePuck::spGamePuck) << "the replay poses its own puck";
        EXPECT_EQ(PositionOf(handler.Puck[0]->WorldMatrix), s.position) << "played at " << s.at;
        if (lastOfFrame(i)) {
            EXPECT_EQ(PositionOf(handler.Puck[0]->WorldMatrix), (live[{s.frameLink, s.frameTime}].back()))
                << "played at " << s.at;
        }
        ++checked;
    }
    EXPECT_GT(checked, 0);
    // The people were posed on the replay's own copies, the referee not.
    int people = 0;
    for (int n = 0; n < tBipedReplayHandler::NUM_BIPEDS; ++n)
        if (tDrawableBiped* b = tBipedReplayHandler::GetUsedBiped(n)) {
            ++people;
            EXPECT_NE(b->ObjectType, REFEREE);
        }
    EXPECT_GT(people, 0);
    pReplay->ExitReplay();
    EXPECT_FALSE(tReplayInterface::bInReplay);
    EXPECT_EQ(handler.Puck[0], nullptr) << "leaving the replay deletes its pucks";
}

// A person's packet as his drawable stores it.
tPacketBuffer PersonPacket(tDrawableBiped& person)
{
    tPacketBuffer packet{};
    const int position = person.StoreReplayPositionPacket(packet.aData, 0.0f);
    const int animation = person.StoreReplayAnimPacket(packet.aData + position, 0.0f);
    packet.uSize = static_cast<unsigned>(position + animation);
    return packet;
}

unsigned int BipedId(unsigned int ordinal)
{
    return ReplayPacketId(tDrawableBiped::uReplayTypeUID, ordinal);
}

class ReplayHandlersInAMatch : public MatchTest {
protected:
    void SetUp() override
    {
        MatchTest::SetUp();
        tMatchSetup setup;
        setup.area = eFE_ARCADE;
        driver.Enter(setup);
        ASSERT_TRUE(driver.RunUntil([] { return tGame::PlayOn(); }, cMatchDriver::MAX_MATCH_FRAMES));
        pReplay->StartAutoreplay();
        for (int h = 0; h < tReplayInterface::nNumPacketHandlers; ++h)
            tReplayInterface::PacketHandlers[h]->BeginFrame();
    }
    void TearDown() override
    {
        pReplay->ExitReplay();
        MatchTest::TearDown();
    }
};

TEST_F(ReplayHandlersInAMatch, PeopleTakeTheSlotsOfTheirKindAndTheRefereeNone)
{
    tPlayer* skater = cMatchDriver::Player(0, 1);
    tPlayer* goalie = nullptr;
    for (int slot = 0; slot < 6 && goalie == nullptr; ++slot)
        if (tPlayer* p = cMatchDriver::Player(1, slot); p != nullptr && p->ObjectType == GOALIE)
            goalie = p;
    ASSERT_NE(skater, nullptr);
    ASSERT_NE(goalie, nullptr);
    ASSERT_NE(pReferee, nullptr);
    ASSERT_EQ(skater->ObjectType, SKATER);

    struct Case {
        tDrawableBiped* person;
        unsigned int ordinal;
        bool replayed;
    } cases[] = {
        {skater, 900001, true},
        {goalie, 900002, true},
        {pReferee, 900003, false},
    };
    tReplayPacketHandler& handler = *pBipedReplayHandler;
    for (const Case& c : cases) {
        const tPacketBuffer packet = PersonPacket(*c.person);
        handler.HandlePacket(BipedId(c.ordinal), &packet, &packet, 0.0f);
        tDrawableBiped* copy = tBipedReplayHandler::GetReplayBipedFromUID(static_cast<int>(c.ordinal));
        if (!c.replayed) {
            EXPECT_EQ(copy, nullptr) << "the referee is not replayed";
            continue;
        }
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy, c.person) << "the replay poses its own copy";
        EXPECT_EQ(copy->ObjectType, c.person->ObjectType);
        EXPECT_EQ(copy->nRosterNumber, c.person->nRosterNumber);
        EXPECT_EQ(copy->nTeamType, c.person->nTeamType);
        EXPECT_EQ(copy->aTheta, c.person->aTheta);
        // Stored in 1/64 m steps.
        EXPECT_NEAR(copy->WorldMatrix->m41, c.person->WorldMatrix->m41, 1.0f / 64.0f);
        EXPECT_NEAR(copy->WorldMatrix->m42, c.person->WorldMatrix->m42, 1.0f / 64.0f);
    }
    // The same ordinal again keeps its slot.
    tDrawableBiped* first = tBipedReplayHandler::GetReplayBipedFromUID(900001);
    const tPacketBuffer again = PersonPacket(*skater);
    handler.HandlePacket(BipedId(900001), &again, &again, 0.0f);
    EXPECT_EQ(tBipedReplayHandler::GetReplayBipedFromUID(900001), first);
    // A new frame: nothing is used until its packets come.
    handler.BeginFrame();
    EXPECT_EQ(tBipedReplayHandler::GetReplayBipedFromUID(900001), nullptr);
}

TEST_F(ReplayHandlersInAMatch, ABottleAndAStickOfOnePlayerRideOnDifferentObjects)
{
    tPlayer* skater = cMatchDriver::Player(0, 1);
    ASSERT_NE(skater, nullptr);
    const tPacketBuffer person = PersonPacket(*skater);
    pBipedReplayHandler->HandlePacket(BipedId(900011), &person, &person, 0.0f);
    tDrawableBiped* copy = tBipedReplayHandler::GetReplayBipedFromUID(900011);
    ASSERT_NE(copy, nullptr);

    auto propPacket = [&](ePropType type, float x) {
        tPropReplayPacket p{};
        p.v3Position = bVector3(x, 2.0f, 0.5f);
        p.q[0] = 1.0f;
        p.uPropType = static_cast<uint8_t>(type);
        p.uSide = static_cast<uint8_t>(skater->nTeamType);
        p.uRosterSlot = static_cast<uint8_t>(skater->nRosterNumber & 63);
        tPacketBuffer b{};
        b.uSize = EncodePropPacket(p, b.aData);
        return b;
    };
    const unsigned propType = tDrawableProp::uReplayTypeUID;
    const tPacketBuffer bottle = propPacket(ebp_WaterBottle, 3.0f);
    const tPacketBuffer stick = propPacket(ebp_Stick, 4.0f);
    pPropReplayHandler->HandlePacket(ReplayPacketId(propType, 900012), &bottle, &bottle, 0.0f);
    pPropReplayHandler->HandlePacket(ReplayPacketId(propType, 900013), &stick, &stick, 0.0f);

    tDrawableProp* replayBottle = pPropReplayHandler->Props[0];
    tDrawableProp* replayStick = copy->pProps[ebp_Stick];
    ASSERT_NE(replayBottle, nullptr);
    ASSERT_NE(replayStick, nullptr);
    EXPECT_NE(replayBottle, replayStick);
    EXPECT_TRUE(pPropReplayHandler->bUsedThisFrame[0]);
    EXPECT_EQ(replayBottle->PropID, ebp_WaterBottle);
    EXPECT_EQ(replayStick->PropID, ebp_Stick);
    EXPECT_EQ(replayStick->pBiped, copy);
    EXPECT_EQ(replayBottle->WorldMatrix.m41, 3.0f);
    EXPECT_EQ(replayStick->WorldMatrix.m41, 4.0f);
    EXPECT_NE(skater->pProps[ebp_Stick], replayStick) << "the live stick is not touched";
}

TEST_F(ReplayHandlersInAMatch, ANetAtRestTakesFourBytesAndStandsOnItsLine)
{
    struct Case {
        uint32_t attributes;
        float y;
        float q0;  // the rest pose's scalar part: none at the negative end
    } cases[] = {
        {NET_POSITIVE_END, NET_REST_Y, 1.0f},
        {0, -NET_REST_Y, 0.0f},
    };
    const unsigned netType = tDrawableNet::uReplayTypeUID;
    for (const Case& c : cases) {
        tNetReplayPacket p{};
        p.uAttributes = c.attributes | (2u << NET_LIGHT_SHIFT);
        tPacketBuffer b{};
        b.uSize = EncodeNetPacket(p, b.aData);
        ASSERT_EQ(b.uSize, NET_PACKET_SIZE_AT_REST);
        pNetReplayHandler->BeginFrame();
        pNetReplayHandler->HandlePacket(ReplayPacketId(netType, 900021), &b, &b, 0.5f);
        tDrawableNet* net = tNetReplayHandler::GetNet(0);
        ASSERT_NE(net, nullptr);
        EXPECT_EQ(net->WorldMatrix.m41, 0.0f);
        EXPECT_EQ(net->WorldMatrix.m42, c.y);
        EXPECT_EQ(net->WorldMatrix.m43, 0.0f);
        EXPECT_EQ(net->uGoalLightState, 2u);
        // The positive end's net stands as built; the other is turned a half
        // turn about the vertical.
        EXPECT_NEAR(net->WorldMatrix.m11, c.q0 == 1.0f ? 1.0f : -1.0f, 1e-6f);
        EXPECT_EQ(tNetReplayHandler::GetNet(1), nullptr) << "one packet, one net";
    }
}

// The user replay as the pause menu opens it: the task state changed with
// pad 0 driving, the replay posed at once, the pad's buttons choosing the
// speed, and the match as it was when the replay is left.
class UserReplayInAMatch : public MatchTest {
protected:
    void SetUp() override
    {
        MatchTest::SetUp();
        tMatchSetup setup;
        setup.area = eFE_ARCADE;
        setup.computerPlay = true;
        setup.pads = {tMatchPad{0, 0, -1}};
        driver.Enter(setup);
        ASSERT_TRUE(driver.RunUntil([] { return tGame::PlayOn(); }, cMatchDriver::MAX_MATCH_FRAMES));
        long played = 0;
        ASSERT_TRUE(driver.RunUntil([&played] { return tGame::PlayOn() && ++played >= 180; }, 4000));
    }
    void TearDown() override
    {
        driver.SetPadHand(0, nullptr);
        MatchTest::TearDown();
    }
    void Hold(uint16_t buttons, int frames)
    {
        driver.SetPadHand(0, [buttons](long) {
            PadHostInput in;
            in.buttons = buttons;
            padHostDefaultPressure(&in);
            return in;
        });
        for (int i = 0; i < frames; ++i)
            driver.RunFrame();
    }
    static float PlaybackTime() { return tReplayInterface::mHandle.mfPlaybackTime; }
};

TEST_F(UserReplayInAMatch, ThePadChoosesTheSpeedAndLeavingChangesNothing)
{
    ASSERT_TRUE(tReplayInterface::IsPlaybackPossible());
    ASSERT_TRUE(pNewReplayBuffer->mbPlaybackEnabled);
    // The replay is opened from the pause menu.
    pTaskManager->NewState(nTS_USERPAUSE, 65535, 0);
    driver.RunFrame();
    ASSERT_EQ(pTaskManager->GetState(), nTS_USERPAUSE);
    const std::string before = cMatchDriver::WhereItStands();
    const int mirroring = bAnimationMirroring;
    tReplayInterface::bSavedAnimationMirroring = -1;
    tReplayCameraController::nReplayPadIndex = 0;
    driver.SetPadHand(0, [](long) { return PadHostInput{}; });

    pTaskManager->NewState(nTS_USERREPLAY, 65535, 0);
    driver.RunFrame();
    ASSERT_EQ(pTaskManager->GetState(), nTS_USERREPLAY);
    EXPECT_TRUE(tReplayInterface::bInReplay);
    EXPECT_EQ(tReplayInterface::bSavedAnimationMirroring, mirroring);
    EXPECT_EQ(bAnimationMirroring, 1);
    tPuckReplayHandler& puck = *static_cast<tPuckReplayHandler*>(pPuckReplayHandler);
    ASSERT_NE(puck.Puck[0], nullptr) << "the first frame is posed as the replay opens";
    // Five seconds back from the newest frame, or the earliest the live
    // recording still plays.
    const float start = PlaybackTime();
    EXPECT_LE(start, pNewReplayBuffer->mfTime);

    struct Step {
        const char* what;
        uint16_t buttons;
        int direction;  // of the playback time: -1, 0, 1
    } steps[] = {
        {"nothing held stands still", 0, 0},
        {"forward", PADHOST_CROSS, 1},
        {"backward", PADHOST_SQUARE, -1},
        {"forward and backward together go forward", PADHOST_CROSS | PADHOST_SQUARE, 1},
        {"both slow buttons go slowly forward", PADHOST_CIRCLE | PADHOST_TRIANGLE, 1},
        {"slowly back", PADHOST_TRIANGLE, -1},
    };
    float fullSpeed = 0.0f;
    for (const Step& step : steps) {
        const float from = PlaybackTime();
        Hold(step.buttons, 20);
        const float moved = PlaybackTime() - from;
        if (step.direction == 0)
            EXPECT_EQ(moved, 0.0f) << step.what;
        else
            EXPECT_GT(moved * static_cast<float>(step.direction), 0.0f) << step.what;
        if (step.buttons == PADHOST_CROSS)
            fullSpeed = moved;
        if (step.buttons == (PADHOST_CIRCLE | PADHOST_TRIANGLE)) {
            EXPECT_LT(moved, fullSpeed) << step.what;
        }
    }
    EXPECT_TRUE(puck.bUsedThisFrame[0]);
    EXPECT_NE(puck.Puck[0], tDrawablePuck::spGamePuck);
    EXPECT_EQ(cMatchDriver::WhereItStands(), before) << "the match stands still under its replay";

    pTaskManager->NewState(nTS_USERPAUSE, 65535, 0);
    driver.SetPadHand(0, nullptr);
    driver.RunFrame();
    ASSERT_EQ(pTaskManager->GetState(), nTS_USERPAUSE);
    EXPECT_FALSE(tReplayInterface::bInReplay);
    EXPECT_EQ(cMatchDriver::WhereItStands(), before) << "leaving the replay changes nothing in the match";
    EXPECT_EQ(puck.Puck[0], nullptr);
    EXPECT_EQ(bAnimationMirroring, mirroring);
}

// Everything the replay posed at its playback time, bit for bit: the puck,
// the people's places and skeletons, the nets.
std::vector<uint8_t> PosedReplay()
{
    std::vector<uint8_t> bytes;
    auto add = [&bytes](const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        bytes.insert(bytes.end(), b, b + n);
    };
    const tPuckReplayHandler& puck = *static_cast<tPuckReplayHandler*>(pPuckReplayHandler);
    if (puck.Puck[0] != nullptr && puck.bUsedThisFrame[0])
        add(&puck.Puck[0]->WorldMatrix, sizeof(bMatrix4x4));
    for (int i = 0; i < tBipedReplayHandler::NUM_BIPEDS; ++i)
        if (tDrawableBiped* biped = tBipedReplayHandler::GetUsedBiped(i)) {
            add(biped->WorldMatrix, sizeof(bMatrix4x4));
            add(biped->JointMatrixBuffers[biped->nJointBufferIndexT1], sizeof biped->JointMatrixBuffers[0]);
        }
    for (int i = 0; i < tNetReplayHandler::NUM_NETS; ++i)
        if (tDrawableNet* net = tNetReplayHandler::GetNet(i))
            add(&net->WorldMatrix, sizeof(bMatrix4x4));
    return bytes;
}

TEST_F(UserReplayInAMatch, AStretchPlayedTwiceIsPosedTheSameAndTheCameraFollowsThePuck)
{
    tReplayCameraController::nReplayPadIndex = 0;
    driver.SetPadHand(0, [](long) { return PadHostInput{}; });
    pTaskManager->NewState(nTS_USERPAUSE, 65535, 0);
    driver.RunFrame();
    pTaskManager->NewState(nTS_USERREPLAY, 65535, 0);
    driver.RunFrame();
    ASSERT_EQ(pTaskManager->GetState(), nTS_USERREPLAY);
    auto* camera = dynamic_cast<tReplayCameraController*>(tCameraManager::GetCameraController());
    ASSERT_NE(camera, nullptr) << "the user replay is filmed by its own camera";

    // Played forwards over a stretch, rewound and played again: each frame
    // of it is posed as it was the first time.
    const float from = PlaybackTime();
    std::vector<std::vector<uint8_t>> first;
    Hold(PADHOST_CROSS, 30);
    const float to = PlaybackTime();
    ASSERT_GT(to, from);
    tReplayInterface::mHandle.Seek(eRS_SeekAbs, from, false);
    for (int i = 0; i < 30; ++i) {
        tReplayInterface::mHandle.Seek(eRS_SeekAbs, from + (to - from) * static_cast<float>(i) / 30.0f, false);
        tReplayInterface::UserReplayUpdate(nullptr, 0.0f, 0.0f);
        first.push_back(PosedReplay());
        EXPECT_FALSE(first.back().empty());
    }
    Hold(PADHOST_SQUARE, 40);
    for (int i = 0; i < 30; ++i) {
        tReplayInterface::mHandle.Seek(eRS_SeekAbs, from + (to - from) * static_cast<float>(i) / 30.0f, false);
        tReplayInterface::UserReplayUpdate(nullptr, 0.0f, 0.0f);
        EXPECT_EQ(PosedReplay(), first[static_cast<size_t>(i)]) << "frame " << i << " of the stretch";
    }

    // Nothing held: the camera stays on the replay puck, its marker under it.
    driver.RunFrame();
    const tPuckReplayHandler& puck = *static_cast<tPuckReplayHandler*>(pPuckReplayHandler);
    ASSERT_NE(puck.Puck[0], nullptr);
    EXPECT_EQ(camera->nTrackedObjectUID, static_cast<int>(puck.Puck[0]->uReplayUID));
    EXPECT_NEAR(camera->v3TargetIconLocation.x, puck.Puck[0]->WorldMatrix.m41, 0.71f);
    EXPECT_NEAR(camera->v3TargetIconLocation.y, puck.Puck[0]->WorldMatrix.m42, 0.71f);
}

// Recording follows the play: off once the whistle's stoppage has run its
// delay, the replay withdrawn while the faceoff is set up, the buffer marked
// at the faceoff, and on again half a second after the drop.
TEST_F(ReplayFront, RecordingStopsAtTheWhistleAndStartsAgainAfterTheDrop)
{
    tMatchSetup setup;
    setup.area = eFE_ARCADE;
    setup.computerPlay = true;
    driver.Enter(setup);
    ASSERT_TRUE(driver.RunUntil([] { return tGame::PlayOn(); }, cMatchDriver::MAX_MATCH_FRAMES));
    ASSERT_TRUE(driver.RunUntil([] { return pNewReplayBuffer->mbRecording != 0; }, 120));
    const size_t whistles = driver.EventsOf(ET_WHISTLE_BLOWN).size();
    ASSERT_TRUE(driver.RunUntil([&] { return driver.EventsOf(ET_WHISTLE_BLOWN).size() > whistles; },
                                cMatchDriver::MAX_COMPUTER_MATCH_FRAMES))
        << "no whistle: " << cMatchDriver::WhereItStands();
    const float faceoffBefore = pNewReplayBuffer->mfLastFaceoffTime;

    bool withdrawn = false;
    driver.SetFrameWatch([&withdrawn] { withdrawn = withdrawn || pNewReplayBuffer->mbPlaybackEnabled == 0; });
    // The stop clock runs at twice the rate: at most a second after the
    // whistle recording is off.
    ASSERT_TRUE(driver.RunUntil([] { return pNewReplayBuffer->mbRecording == 0; }, 70));
    const size_t drops = driver.EventsOf(ET_PUCKDROPPED).size();
    ASSERT_TRUE(driver.RunUntil([&] { return driver.EventsOf(ET_PUCKDROPPED).size() > drops; },
                                cMatchDriver::MAX_MATCH_FRAMES));
    EXPECT_TRUE(withdrawn) << "the replay is not offered while the faceoff is set up";
    EXPECT_EQ(pNewReplayBuffer->mbRecording, 0) << "not yet: half a second after the drop";
    ASSERT_TRUE(driver.RunUntil([] { return pNewReplayBuffer->mbRecording != 0; }, 40));
    driver.SetFrameWatch(nullptr);
    for (int i = 0; i < 30; ++i)
        driver.RunFrame();
    EXPECT_GT(pNewReplayBuffer->mfLastFaceoffTime, faceoffBefore) << "the faceoff marked the buffer";
}

}  // namespace
