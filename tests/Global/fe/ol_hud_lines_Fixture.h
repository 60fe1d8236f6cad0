// The heads-up display's line changes and coach menus over the real pieces
// they read and write: the display's package (its line-change objects as the
// test disc writes them), the match database with two teams' rosters,
// line-ups and fatigue, both sides' teams with their controllers, hand-held
// pads in the pad manager, and the event bus the match talks through.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Global/src/FEng/FEHash.h"
#include "Global/src/FEng/FEObject.h"
#include "Global/src/FEng/FEPackage.h"
#include "Global/src/FEng/FEPackageReader.h"
#include "Global/src/FEng/FEScript.h"
#include "Global/src/FEng/FEString.h"
#include "Global/src/FEng/FEngine.h"
#include "Global/src/ai/Game.h"
#include "Global/src/ai/Team.h"
#include "Global/src/ai/control.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBLineups.h"
#include "Global/src/db/DBTeams.h"
#include "Global/src/db/DBPlayers.h"
#include "Global/src/db/DBRosters.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/fe/FEInputs.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/fe/OLFighting.h"
#include "Global/src/fe/objects/OBSlider.h"
#include "Global/src/fe/overlays/OLHud.h"
#include "Global/src/pad/GlobalPad.h"
#include "Global/src/pad/GlobalPadManager.h"
#include "Global/src/taskman/TaskMan.h"
#include "tests/Global/FEng/QuietGame.h"
#include "tools/mkdisc/FEPackageBuilder.h"
#include "tools/mkdisc/FEPackagesHudLines.h"

namespace hudlines {

// Runs the line-change display one frame at a time, without a disc or a running match. SetUp puts
// private managers, a built package, rosters, line-ups and pads in place and creates the display
// last. A test then chooses sides and fatigue, starts a faceoff with a posted event, and steps
// time with Frame, Run or Press. Results are read from the display's fields, the package's scripts
// and texts, the teams, and the events kept by Record. TearDown takes it apart again, and some
// tests call it with SetUp in mid-test to begin afresh.
constexpr float FRAME = 1.0f / 60.0f;

// A pad whose buttons and left stick the test holds frame by frame.
class HandPad : public tGlobalPad {
public:
    explicit HandPad(int n) : tGlobalPad(n) {}
    int IsConnected() override { return 1; }
    int IsValid() override { return 1; }
    // True only while something is held and the set differs from the last Hold, so letting go of
    // one of two held buttons counts as well.
    int AnyButtonPressed(int) override { return buttons != 0 && buttons != previous; }
    int IsPressed(int action, int remap) override { return (buttons & GetQueryMask(action, remap)) != 0; }
    int JustPressed(int action, int remap) override
    {
        // When the mask covers several buttons, one already held in the previous frame stops the
        // others from counting as a new press.
        const unsigned mask = GetQueryMask(action, remap);
        return (buttons & mask) != 0 && (previous & mask) == 0;
    }
    int Analog2x() override { return stickX; }
    int Analog2y() override { return stickY; }

    void Hold(unsigned newButtons, int y = 128)
    {
        // The old buttons move to previous on each call, so a test must call Hold once a frame
        // even when nothing changes. Without that, a held button reads as just pressed in frame
        // after frame. Leaving out y also puts the stick back at rest.
        previous = buttons;
        buttons = newButtons;
        stickY = y;
    }

    unsigned buttons = 0, previous = 0;
    int stickX = 128, stickY = 128;
};

// Stick positions as the pad reports them (0 at the top).
constexpr int STICK_UP = 0;
constexpr int STICK_DOWN = 255;
constexpr int STICK_REST = 128;

// Line-change settings of a side.
constexpr uint8_t LINES_OFF = 0;
constexpr uint8_t LINES_AUTO = 1;
constexpr uint8_t LINES_MANUAL = 2;

// The fixture swaps global managers for its own, so the save in SetUp and the restore in TearDown
// must stay matched.
class HudLinesTest : public ::testing::Test {
protected:
    // Database team numbers by side; they index the rosters and line-ups, while the teams array
    // and the game stats go by side 0 or 1.
    static constexpr unsigned TEAMS[2] = {17, 18};
    // Roster slots: 0 and 1 goalies, 2-13 the forward lines (three a line),
    // 14-19 the defence pairs.
    static constexpr int FIRST_FORWARD = 2;
    static constexpr int FIRST_DEFENCE = 14;
    // Twelve forwards and six defencemen, so the skaters fill slots 2 to 19.
    static constexpr int SKATERS = 18;

    void SetUp() override
    {
        // Saved before the new managers are made below, so TearDown puts back what was there
        // before the test.
        savedFE = pFEManager;
        savedTasks = pTaskManager;
        savedEvents = pEventManager;
        savedPads = pPadManager;
        savedAnalog = cFEInputs::mAnalogMenuInput;
        events = new tEventManager();
        tasks = new tTaskManager(nTS_INGAME);
        recorder = events->AddEventHandler(Record, this, 1000, ED_ALL, 1);

        engine.pInterface = &game;
        engine.SetNumJoyPads(8);
        engine.SetInitialState();
        engine.SetExecution(true);
        frontEnd.mFEng = &engine;
        frontEnd.mFEArea = eFE_ARCADE;
        pFEManager = &frontEnd;
        LoadPackage();

        // The rosters take a pointer to the players, so the players are made first and released
        // last.
        players = std::make_unique<cDBPlayers>(kNoFile);
        rosters = std::make_unique<cDBRosters>(kNoFile, players.get());
        lineups = std::make_unique<cDBLineups>(kNoFile);
        db = std::make_unique<cDBGame>();
        for (int side = 0; side < 2; ++side) {
            db->mGameTeams[side] = TEAMS[side];
            std::snprintf(db->GetTeam(side)->abbr, sizeof db->GetTeam(side)->abbr, "%s", side == 0 ? "HOM" : "AWY");
            MakeRoster(side);
        }
        for (tFEPad& pad : settings().padMappingArray)
            pad = gPadMappingArray;
        // Both sides start on manual; a test that wants automatic changes must set it before it
        // starts the faceoff.
        SetLineChanges(eHOME, LINES_MANUAL);
        SetLineChanges(eAWAY, LINES_MANUAL);

        pads = std::make_unique<tGlobalPadManager>();
        for (int i = 0; i < tGlobalPadManager::NUM_PADS; ++i) {
            // The manager's own pad is deleted before a hand-held one takes its slot. Team -1
            // leaves the pad on neither side until Human assigns it.
            delete pads->m_aPads[i];
            hand[i] = new HandPad(i);
            hand[i]->m_nWhichTeam = -1;
            pads->m_aPads[i] = hand[i];
        }
        cFEInputs::mAnalogMenuInput = 1;

        for (int side = 0; side < 2; ++side)
            teams[side].m_nTeamType = side;
        pHome = &teams[0];
        pAway = &teams[1];
        // This is static state that outlives a test, so a fight begun in one test must not carry
        // into the next.
        cOLFighting::mFightingState = FIGHT_OVER;

        // Made last, when the package, databases, pads and teams are all there for it. Clearing
        // heard afterwards drops events recorded during set-up, so counts start from zero.
        hud = MakeHud();
        heard.clear();
    }

    void TearDown() override
    {
        // The display goes first: on deletion it puts the energy bars back to their authored
        // width, which writes into the package that the idle list frees further down.
        delete hud;
        pHome = pAway = nullptr;
        for (tTeam& t : teams) {
            // Controllers made by Human are deleted here and their slots and count cleared, so a
            // SetUp in mid-test finds empty teams.
            for (tController*& c : t.m_aControllers) {
                delete c;
                c = nullptr;
            }
            t.m_nNumberControllers = 0;
        }
        pads.reset();
        pPadManager = savedPads;
        db.reset();
        lineups.reset();
        rosters.reset();
        players.reset();
        engine.IdleList.DeleteAll();
        // The recorder points at this fixture and is removed while its event manager still exists.
        events->RemoveEventHandler(recorder);
        delete tasks;
        delete events;
        pTaskManager = savedTasks;
        pEventManager = savedEvents;
        pFEManager = savedFE;
        cFEInputs::mAnalogMenuInput = savedAnalog;
        // These flags are static as well; they are reset so that a test that changed them does not
        // affect a later one.
        cOLHud::mNISHideHud = 1;
        cOLHud::mGameHideHud = 0;
        cOLHud::mLetterBoxHideHud = 0;
        gHomePlayStyle = gAwayPlayStyle = 0;
    }

    // The display, made as the match makes it once its package is there.
    static cOLHud* MakeHud() { return new cOLHud("hud_team_display.fng"); }

    // The package as the disc writes the display's line-change objects.
    void LoadPackage()
    {
        FEPackageBuilder b("hud_team_display.fng", "hud_team_display.fng");
        b.SetTypeSize(FE_Image, sizeof(FEImageData));
        b.SetTypeSize(FE_String, sizeof(FEObjData));
        b.SetTypeSize(FE_Group, sizeof(FEObjData));
        const uint32_t font = b.AddResource("font_small", 1, FE_RES_FONT);
        const uint32_t image = b.AddResource("white_panel_16x16", 2, FE_RES_IMAGE);
        AddHudLineChangeObjects(b, font, image, 100);
        const Bytes bytes = b.Build();
        // Rounds up to whole 32-bit words, so 10 bytes take (10 + 3) / 4 = 3 words. The copy gives
        // the reader word-aligned data with a zeroed tail, while Load still gets the exact byte
        // count.
        std::vector<uint32_t> words((bytes.size() + 3) / 4);
        std::memcpy(words.data(), bytes.data(), bytes.size());
        FEPackageReader reader;
        package = reader.Load(words.data(), static_cast<unsigned>(bytes.size()), &game);
        // A failed ASSERT here leaves only LoadPackage; SetUp itself carries on.
        ASSERT_NE(package, nullptr);
        package->bUseIdleList = 1;
        // The idle list holds the package from here on, and DeleteAll in TearDown frees it, so it
        // must not be deleted through the package pointer.
        engine.AddToIdleList(package);
    }

    uint16_t AddPlayer(int side, int slot)
    {
        tFEPlayer p;
        std::memset(&p, 0, sizeof(p));
        p.position = static_cast<uint8_t>(slot < 2 ? 0 : 1);
        // The roster stores the index returned here, while the line-ups need the uid, which is
        // read from p after the call.
        const int index = players->CreatePlayer(&p, false);
        rosters->GetRoster(TEAMS[side])->players[slot] = static_cast<uint16_t>(index);
        return p.uid;
    }

    void MakeRoster(int side)
    {
        uint16_t uids[2 + SKATERS];
        for (int slot = 0; slot < 2 + SKATERS; ++slot)
            uids[slot] = AddPlayer(side, slot);
        tFELineup& l = *lineups->GetLineup(TEAMS[side]);
        for (int f = 0; f < 4; ++f)
            for (int m = 0; m < 3; ++m)
                l.forwards[f].skaters[m] = uids[FIRST_FORWARD + 3 * f + m];
        for (int d = 0; d < 3; ++d)
            for (int m = 0; m < 2; ++m)
                l.defense[d].skaters[m] = uids[FIRST_DEFENCE + 2 * d + m];
        l.goalie = uids[0];
        for (int slot = 0; slot < 2 + SKATERS; ++slot)
            Rest(side, slot, 100.0f);
    }

    // A player's fatigue, with the hits a player of that fatigue takes.
    void Rest(int side, int slot, float percent)
    {
        tPlayerGameStats* s = db->GetPlayerGameStats(side, slot);
        s->fFatiguePercent = percent;
        s->nHitsToFall = 3;
    }
    void RestForwardLine(int side, int line, float a, float b, float c)
    {
        Rest(side, FIRST_FORWARD + 3 * line, a);
        Rest(side, FIRST_FORWARD + 3 * line + 1, b);
        Rest(side, FIRST_FORWARD + 3 * line + 2, c);
    }
    void RestPair(int side, int pair, float a, float b)
    {
        Rest(side, FIRST_DEFENCE + 2 * pair, a);
        Rest(side, FIRST_DEFENCE + 2 * pair + 1, b);
    }

    tGameSettings& settings() { return *db->GetGameSettings(); }
    // The setting is kept in two places, and both are written here so they agree. The global flag
    // is true for automatic only; off and manual both clear it.
    void SetLineChanges(eSIDES side, uint8_t value)
    {
        (side == eHOME ? settings().lineChangeHome : settings().lineChangeAway) = value;
        (side == eHOME ? g_bHomeAutoLineChanges : g_bAwayAutoLineChanges) = value == LINES_AUTO;
    }

    // A human on the side with the pad.
    void Human(eSIDES side, int pad)
    {
        tTeam& t = teams[side];
        // Takes the next free controller slot, so a second call adds a second human to the side.
        // The pad must also carry the side's number, since the display checks it before letting
        // the pad choose.
        t.m_aControllers[t.m_nNumberControllers++] = new tController(pad);
        hand[pad]->m_nWhichTeam = side;
    }

    static int Record(void* self, tEvent* e)
    {
        // The handler is a plain function, so the fixture arrives as self. Type and side are
        // copied out, and the event is not needed after the call.
        static_cast<HudLinesTest*>(self)->heard.push_back({e->m_type, e->Team});
        return 0;
    }
    int Heard(tEventType type) const
    {
        int n = 0;
        for (const auto& h : heard)
            n += h.first == type;
        return n;
    }
    int HeardFor(tEventType type, int side) const
    {
        int n = 0;
        for (const auto& h : heard)
            n += h.first == type && h.second == side;
        return n;
    }

    void Deliver() { tEventManager::SendAllPostedEvents(nullptr, 0.0f, 0.0f); }
    void Post(tEventType type, int side = 0)
    {
        tEvent* e = events->MakeEvent(type);
        ASSERT_NE(e, nullptr);
        // The side is filled in before delivery because handlers read it. Deliver also sends
        // whatever else was waiting.
        e->Team = side;
        Deliver();
    }
    // The faceoff: the match posts the start of the line changes.
    void StartFaceoff() { Post(ET_START_FACEOFF_LINECHANGES); }

    // One frame of the display with the pads as held.
    void Frame(float dt = FRAME)
    {
        // Events posted by the display are delivered in the same frame, so a test can check them
        // as soon as Frame returns.
        hud->UpdateLineChanges(dt);
        Deliver();
    }
    void Run(float seconds, float dt = FRAME)
    {
        // The added half rounds to the nearest frame: 0.7 s is 42 frames even if the division
        // lands just under 42. Run never calls Hold, so the pads stay as last set.
        const int frames = static_cast<int>(seconds / dt + 0.5f);
        for (int i = 0; i < frames; ++i)
            Frame(dt);
    }
    // A press: held for a frame, let go the next.
    void Press(int pad, unsigned buttons)
    {
        hand[pad]->Hold(buttons);
        Frame();
        // Letting go for a frame makes a second press of the same button count as new. A press
        // therefore costs two frames of display time.
        hand[pad]->Hold(0);
        Frame();
    }

    FEObject* Object(const char* name) { return package->FindObjectByName(name); }
    // The script the object plays now.
    bool Plays(const char* object, const char* script)
    {
        // Scripts are compared by the hash of their name. A missing object or one with no script
        // gives false, so a false result alone does not prove that the object exists.
        FEObject* o = Object(object);
        return o != nullptr && o->pCurrentScript != nullptr && o->pCurrentScript->ID == FEHashUpper(script);
    }
    std::string Text(const char* object)
    {
        FEObject* o = Object(object);
        // A missing or non-string object gives a marker text, which keeps it distinct from an
        // empty string.
        if (o == nullptr || o->Type != FE_String)
            return "<none>";
        std::string out;
        for (const short* c = static_cast<FEString*>(o)->GetString(); c != nullptr && *c != 0; ++c)
            out += static_cast<char>(*c);
        return out;
    }

    cHudLines& Lines(eSIDES side) { return hud->mLines[side]; }

    static constexpr const char* kNoFile = "fe\\no_such_table.db";

    QuietGame game;
    FEngine engine;
    cFEManager frontEnd;
    // Not owned here; the engine's idle list frees it.
    FEPackage* package = nullptr;
    tEventManager* events = nullptr;
    tTaskManager* tasks = nullptr;
    tEventHandlerNode* recorder = nullptr;
    std::unique_ptr<cDBPlayers> players;
    std::unique_ptr<cDBRosters> rosters;
    std::unique_ptr<cDBLineups> lineups;
    std::unique_ptr<cDBGame> db;
    std::unique_ptr<tGlobalPadManager> pads;
    // The same pads that sit in the manager's slots, kept under their own type so tests can call
    // Hold; the fixture does not delete them.
    HandPad* hand[tGlobalPadManager::NUM_PADS] = {};
    tTeam teams[2];
    cOLHud* hud = nullptr;
    // Event type and side, in order of delivery.
    std::vector<std::pair<int, int>> heard;

    cFEManager* savedFE = nullptr;
    tTaskManager* savedTasks = nullptr;
    tEventManager* savedEvents = nullptr;
    tGlobalPadManager* savedPads = nullptr;
    unsigned char savedAnalog = 0;
};

}  // namespace hudlines
