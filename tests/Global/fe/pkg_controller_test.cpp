// A pad pulled out in the menus backs its screen out; the others' sides go
// to the match database.
#include "Global/src/db/DBGame.h"
#include "Global/src/pad/GlobalPad.h"
#include "Global/src/pad/GlobalPadManager.h"
#include "pkg_Fixture.h"

using namespace pkgtest;

namespace {

// IsConnected reads a plain field, so a test pulls a pad out by clearing `connected`; everything
// else is tGlobalPad's own behaviour.
class FakePad : public tGlobalPad {
public:
    explicit FakePad(int n, bool connected) : tGlobalPad(n), connected(connected) {}
    int IsConnected() override { return connected ? 1 : 0; }
    bool connected;
};

}  // namespace

// Puts the test's own database, game data and pad manager in place of the three globals, and gives
// the old ones back in TearDown.
class PkgControllerTest : public PkgTest {
protected:
    void SetUp() override
    {
        PkgTest::SetUp();
        savedGame = cDBGame::mDBGameInstance;
        savedData = pGameData;
        savedPads = pPadManager;
        cDBGame::mDBGameInstance = &db;
        // The game data belongs to `db`, so both globals must be put back before the fixture goes.
        pGameData = db.GetGameData();
        pads = new tGlobalPadManager;
        for (int i = 0; i < 8; ++i) {
            // The manager's own pad is kept so that TearDown can put it back.
            realPads[i] = pads->m_aPads[i];
            fakes[i] = new FakePad(i, true);
            pads->m_aPads[i] = fakes[i];
            pGameData->padSides[i] = eNO_SIDES;
            // 9 marks an entry that has not been written since SetUp, which tells "left alone"
            // apart from eNO_SIDES.
            db.mPadSides[i] = 9;
        }
        pPadManager = pads;
    }
    void TearDown() override
    {
        // The fakes belong to this fixture, so each one leaves its slot before it is deleted and
        // the manager is destroyed holding the pads it came with.
        for (int i = 0; i < 8; ++i) {
            pads->m_aPads[i] = realPads[i];
            delete fakes[i];
        }
        delete pads;
        pPadManager = savedPads;
        pGameData = savedData;
        cDBGame::mDBGameInstance = savedGame;
        PkgTest::TearDown();
    }

    // The pad masks of the Pad_Back messages waiting in the engine.
    std::vector<unsigned> QueuedBacks()
    {
        // Reads the queue without taking anything off it, and counts a Pad_Back only when it is
        // broadcast.
        std::vector<unsigned> masks;
        for (FEMinNode* n = engine.MsgQ.GetHead(); n; n = n->GetNext()) {
            FEMessageNode* m = static_cast<FEMessageNode*>(n);
            if (m->MsgID == FEMsg_PadBack && m->pMsgTarget == FEMsgTarget(FE_MsgBroadcast))
                masks.push_back(m->ControlMask);
        }
        return masks;
    }

    cDBGame db;
    tGlobalPadManager* pads = nullptr;
    tGlobalPad* realPads[8] = {};
    FakePad* fakes[8] = {};
    cDBGame* savedGame = nullptr;
    tGameData* savedData = nullptr;
    tGlobalPadManager* savedPads = nullptr;
};

TEST_F(PkgControllerTest, PulledPadOnASideBacksOutAndTheOthersKeepTheirSides)
{
    // Pads 1 and 2 are both pulled, but only pad 1 has a side, so the one mask is 1 << 1 = 0x02.
    // Pad 1's entry keeps its 9, while pad 2's is written as eNO_SIDES like that of any pad not
    // backing out.
    pGameData->padSides[0] = eHOME;
    pGameData->padSides[1] = eAWAY;
    fakes[1]->connected = false;
    fakes[2]->connected = false;  // on no side: nothing to back out of
    cPackage::ServiceControllerRemoval();
    EXPECT_EQ(QueuedBacks(), std::vector<unsigned>{0x02u});
    EXPECT_EQ(db.mPadSides[0], eHOME);
    EXPECT_EQ(db.mPadSides[1], 9);
    EXPECT_EQ(db.mPadSides[2], eNO_SIDES);
}

TEST_F(PkgControllerTest, OnlyInTheMenusWithPadsActiveAndNoHelpShowing)
{
    // The same pulled pad as in the test above, so each case has a removal to report and only its
    // own condition holds it back.
    pGameData->padSides[1] = eAWAY;
    fakes[1]->connected = false;
    struct Case {
        const char* what;
        eFE_CONTEXT context;
        uint32_t activePads;
        bool help;
    } cases[] = {
        {"in a match", eFE_IN_GAME, 0xFF, false},
        {"front end with another bit", static_cast<eFE_CONTEXT>(eFE_FRONT_END | eFE_DEMO_MODE), 0xFF, false},
        {"no pad active", eFE_FRONT_END, 0, false},
        {"help showing", eFE_FRONT_END, 0xFF, true},
    };
    // The help package stays loaded once pushed, so its case has to come last. Pad 0's 9 shows
    // that the sides are not copied either when the service is held back.
    for (const Case& c : cases) {
        manager.mContext = c.context;
        if (c.help)
            pk->LoadPackage("h_pkg_help.fng");
        cFEInputs::mActivePads = c.activePads;
        cPackage::ServiceControllerRemoval();
        EXPECT_TRUE(QueuedBacks().empty()) << c.what;
        EXPECT_EQ(db.mPadSides[0], 9) << c.what;
    }
}
