// The video board on its own: the clips it chooses for goals, penalties,
// the end of the game and the generic breaks (rotation tables, rare texts
// once a match), frames bound from archive items in their numbered order,
// one-shot and looping clips on the screens, the ribbon's quarter steps,
// the loader over the test disc's archive, and the board over the league
// rink's pieces as the arena script loads them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Global/src/arenascript/ArenaWorld.h"
#include "Global/src/arenascript/StadiumAnimations.h"
#include "Global/src/clock/Clock.h"
#include "Global/src/db/DBManager.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/jumbotron/JumboTron.h"
#include "Global/src/jumbotron/JumboTronLoader.h"
#include "Global/src/taskman/TaskMan.h"
#include "bWare/inc/bFile.h"
#include "bWare/inc/bMath.h"
#include "bWare/inc/bMemory.h"
#include "psx2/dadi/inc/DadiRigidModel.h"
#include "psx2/src/platjumbo/JumboTronPSX2.h"
#include "tests/common/TestDiscTree.h"
#include "tools/mkdisc/JumbotronFiles.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// The console part with textures of its own by name (no arena is loaded
// here to hold the real ones).
class TestBoard : public tJumboTronPSX2 {
public:
    // Cuts the name at its first dot, so "black_fill.tga" and "black_fill" share one texture. It
    // is made on the first ask and kept, so a later ask for the same name gets the same pointer.
    DadiTexture* GetTexture(const char* name) override
    {
        std::string cut(name);
        cut = cut.substr(0, cut.find('.'));
        auto& t = textures[cut];
        if (!t) {
            t = std::make_unique<DadiTexture>();
            names[t.get()] = cut;
        }
        return t.get();
    }
    // Looks first among the textures made here. Clip frames are not in that map, so they fall
    // through to the name bound from their item; null, or a texture without a name, gives an empty
    // string.
    std::string NameOf(const DadiTexture* t) const
    {
        auto it = names.find(t);
        if (it != names.end())
            return it->second;
        return t != nullptr && t->name != nullptr ? t->name : "";
    }
    std::map<std::string, std::unique_ptr<DadiTexture>> textures;
    // The keys point at textures owned by the map above. Nothing is erased from either map, so the
    // keys stay valid as long as the board lives.
    std::map<const DadiTexture*, std::string> names;
};

// A stand-in piece: one cluster of four vertices, as the board's plates.
struct Piece {
    // The solid points at this object's own members, so a Piece has to stay where it was built: a
    // copy's solid would still refer to the first one's fields.
    Piece()
    {
        solid.numClusters = 1;
        solid.arTEX = &tex;
        solid.psxTEX = &word;
        solid.numVerts = &verts;
        solid.stqrgbaP = &stqP;
        stqP = stq;
    }
    geomSOLID solid{};
    DadiTexture* tex = nullptr;
    uint64_t word = 0x1234;
    int32_t verts = 4;
    SLDVector stq[4] = {};
    SLDVector* stqP = nullptr;
};

// Gives each test a fresh board with its own event and task managers over the test disc's folder.
// The archive is left closed here, because several tests bind their frames straight from memory or
// need no clip data.
class JumboTron : public ::testing::Test {
protected:
    void SetUp() override
    {
        events = new tEventManager;
        tasks = new tTaskManager(nTS_INGAME);
        tasks->nPendingState = nTS_INGAME;
        StartOnDiscFolder(KREXPRO_TEST_DISC_DIR);
        // Hears all event types, so a test can count the board's answers as well as the requests
        // it sent itself.
        recorder = pEventManager->AddEventHandler(Record, this, 1000, ED_ALL, 1);
        // A fixed seed makes the random choice between generic clips and rare texts the same on
        // each run.
        bSetRandomSeed(1234, &bDefaultSeed);
        board = std::make_unique<TestBoard>();
    }
    // Undoes the set-up from the top down: the board goes while the event manager still exists,
    // and the recorder is taken off before that manager is deleted.
    void TearDown() override
    {
        StadiumAnimationsManager_Delete();
        board.reset();
        pEventManager->RemoveEventHandler(recorder);
        bFileSystemResetForTests();
        delete tasks;
        // Cleared by hand, since the global would otherwise still point at the manager just
        // deleted.
        pTaskManager = nullptr;
        delete events;
    }

    // Static because the event manager takes a plain function; the fixture comes back through the
    // pointer given at registration.
    static int Record(void* self, tEvent* e)
    {
        static_cast<JumboTron*>(self)->heard.push_back(e->m_type);
        return 0;
    }
    // Counts since the start of the test or since the list was last cleared, so expected numbers
    // grow across several requests in one test.
    int Heard(tEventType type) const
    {
        int n = 0;
        for (tEventType t : heard)
            n += t == type ? 1 : 0;
        return n;
    }
    void Deliver() { tEventManager::SendAllPostedEvents(nullptr, 0.0f, 0.0f); }
    // The event takes the team before the kind, the reverse of the order here. The queue is
    // delivered once; tests that look for the board's answer deliver again afterwards.
    void Request(int subType, int team)
    {
        MakeClearedEvent(ET_JUMBOTRON_LOAD_ANIM, team, subType);
        Deliver();
    }
    // Services the file system until the loader's read has landed.
    void Land()
    {
        // Bounded, so a read that does not land fails the test instead of hanging it.
        for (int i = 0; i < 1000 && !board->loader.AnimationLoaded(); ++i)
            bServiceFileSystem();
        // A fatal check inside a helper leaves only the helper: the calling test carries on after
        // a failure here.
        ASSERT_TRUE(board->loader.AnimationLoaded());
    }
    void OpenArchive() { board->loader.Initialize(); }
    std::string Clip() const { return board->m_dynamicAnim.m_szAnimation; }

    tEventManager* events = nullptr;
    tTaskManager* tasks = nullptr;
    tEventHandlerNode* recorder = nullptr;
    std::unique_ptr<TestBoard> board;
    std::vector<tEventType> heard;
};

// A clip item of numbered frames stored in the order given, bound to the
// board's dynamic set.
int BindClip(tJumboTron& b, const std::string& name, const std::vector<int>& order, Bytes& item)
{
    // The item belongs to the caller because the bound textures point into its bytes. It has to
    // outlive any look at the frames, and binding again into the same item replaces what the
    // earlier frames pointed at.
    item = JumbotronClipItem({name, order});
    return JumboTronBindFrames(item.data(), static_cast<int>(item.size()), b.loader.dynamicAnimSet, b.m_dynamicAnim);
}

}  // namespace

// ---- Choosing clips ---------------------------------------------------------

TEST_F(JumboTron, EachKindOfRequestTakesTheNextClipOfItsTable)
{
    OpenArchive();
    // Set by hand because no arena pieces are stored here. Without it a request is answered at
    // once, as a later test shows.
    board->m_bGeoInitialized = true;
    // The rows share one board with no reset in between, yet each starts at its own first clip, so
    // the turns of one kind and side do not move those of another. Home penalties, for example, go
    // 03, 05, 06, 01 and are back at 03 on the fifth request.
    struct Case {
        int subType, team;
        std::vector<const char*> clips;
        bool runsAtOnce;
    } const cases[] = {
        // The counter moves on before it is used: goal_00 only comes round
        // after a full turn, and the sixth home goal shows goal_01 again.
        {1, 0, {"goal_01", "goal_02", "goal_03", "goal_04", "goal_00", "goal_01"}, false},
        {1, 1, {"goal_05", "penalty_03", "penalty_01", "goal_05"}, false},
        {2, 0, {"penalty_03", "penalty_05", "penalty_06", "penalty_01", "penalty_03"}, false},
        {2, 1, {"penalty_02", "penalty_04", "penalty_00", "penalty_02"}, false},
        {3, 0, {"win_01", "win_01"}, true},
        {3, 1, {"penalty_03", "penalty_03"}, true},
    };
    for (const Case& c : cases)
        for (size_t i = 0; i < c.clips.size(); ++i) {
            // Starts from the opposite of what is expected, so the check below proves that the
            // request wrote the flag and did not just leave it alone.
            board->m_bRunDynamicAnim = !c.runsAtOnce;
            Request(c.subType, c.team);
            EXPECT_EQ(Clip(), c.clips[i]) << "kind " << c.subType << " side " << c.team << " request " << i + 1;
            EXPECT_EQ(board->m_bRunDynamicAnim, c.runsAtOnce) << c.clips[i];
            const JTAnimDesc* d = board->pCurrentAnimDesc;
            ASSERT_NE(d, nullptr);
            // The timer holds seconds per frame, the inverse of the description's rate: 10 frames
            // a second would give 0.1.
            EXPECT_FLOAT_EQ(board->fDynamicTimerMax, 1.0f / d->frameRate);
            EXPECT_EQ(board->dynamicLoopState, d->looping ? ls_LOOPING : ls_ONESHOT);
        }
    // A goal's clip waits for its cue.
    Request(1, 0);
    // The last row above left the flag true, so this goal request has itself cleared it.
    EXPECT_FALSE(board->m_bRunDynamicAnim);
    MakeClearedEvent(ET_ANIM_JUMBOTRON_BEGIN);
    Deliver();
    EXPECT_TRUE(board->m_bRunDynamicAnim);
}

TEST_F(JumboTron, ATieAtTheEndShowsAGenericClipAtOnce)
{
    OpenArchive();
    board->m_bGeoInitialized = true;
    const std::set<std::string> generic = {"generic_00", "generic_01", "generic_03", "generic_04"};
    const std::set<std::string> rare = {"text_00", "text_01", "text_02", "text_03",
                                        "text_04", "text_05", "text_06", "text_07"};
    // Kind 3 is the end of the game, and team -1 means neither side won.
    Request(3, -1);
    EXPECT_TRUE(generic.count(Clip()) + rare.count(Clip()) == 1) << Clip();
    EXPECT_TRUE(board->m_bRunDynamicAnim);
    // A generic break asked for by a cinematic waits for its cue.
    Request(0, 0);
    EXPECT_FALSE(board->m_bRunDynamicAnim);
}

TEST_F(JumboTron, ARareTextIsNeverChosenTwiceAtRandomInAMatch)
{
    std::map<std::string, int> shown;
    for (int i = 0; i < 2000; ++i) {
        // No archive is open, but the chosen name is still written to the clip, and that is all
        // this test reads.
        board->LoadGenericAnimation(false, false, false);
        ++shown[Clip()];
    }
    int rareKinds = 0;
    for (const auto& [name, count] : shown)
        if (name.compare(0, 5, "text_") == 0) {
            EXPECT_EQ(count, 1) << name;
            ++rareKinds;
        }
    EXPECT_EQ(rareKinds, 8) << "a tenth of the breaks try a rare text: all are shown in 2,000";
    // The generic clips take their turns in between.
    EXPECT_GT(shown["generic_00"], 400);
    // Eight of the 2,000 draws show rare texts, which leaves 1,992 for the generic clips. Shared
    // evenly among four that is 498 each, so 400 leaves room for uneven turns.
    EXPECT_GT(shown["generic_04"], 400);

    // A new match may show them again; never when asked not to.
    board->StoreGeometry();
    // At one try in ten, about 50 of these 500 draws would go for a rare text if the second
    // argument did not forbid it.
    for (int i = 0; i < 500; ++i) {
        board->LoadGenericAnimation(false, true, false);
        EXPECT_NE(Clip().compare(0, 5, "text_"), 0) << Clip();
    }
    // Forced, the rare texts follow their own rotation.
    board->rareCounter = 0;
    // The counter is put at a known place first, so the two names expected here do not depend on
    // the draws above. The rotation is not in numeric order: text_05 follows text_01.
    board->LoadGenericAnimation(false, false, true);
    EXPECT_EQ(Clip(), "text_01");
    board->LoadGenericAnimation(false, false, true);
    EXPECT_EQ(Clip(), "text_05");
}

TEST_F(JumboTron, ARequestBeforeTheBoardIsFoundIsAnsweredAtOnce)
{
    OpenArchive();
    // Loaded and landed beforehand, so the loader's flag is already set and the check below can
    // see the answer reset it.
    board->loader.LoadDynamicAnimation("goal_00", board->m_dynamicAnim);  // as at start-up
    Land();
    Request(1, 0);
    Deliver();
    EXPECT_EQ(Heard(ET_JUMBOTRON_ANIM_LOADED), 1);
    EXPECT_FALSE(board->loader.AnimationLoaded()) << "the loader's own flag is reset with the answer";
    // A kind the board does not know is answered too: nothing would come.
    board->m_bGeoInitialized = true;
    // The count carries on from the first answer, so 2 means exactly one more.
    Request(7, 0);
    Deliver();
    EXPECT_EQ(Heard(ET_JUMBOTRON_ANIM_LOADED), 2);
}

// ---- Frames ----------------------------------------------------------------

TEST_F(JumboTron, FramesAreShownInTheOrderOfTheirNumbers)
{
    Bytes item;
    ASSERT_EQ(BindClip(*board, "goal_03", {3, 1, 2}, item), 3);
    const tJumboTronAnimation& a = board->m_dynamicAnim;
    EXPECT_TRUE(a.m_bValid);
    EXPECT_STREQ(a.m_pAnimTex[0]->name, "goal_03_03") << "lower-cased, without its extension";
    // The table goes from shown place to stored place. With 3, 1, 2 stored, number 1 sits at index
    // 1, number 2 at index 2 and number 3 at index 0. The texture array itself keeps the stored
    // order.
    EXPECT_EQ(a.m_nFrameTable[0], 1);
    EXPECT_EQ(a.m_nFrameTable[1], 2);
    EXPECT_EQ(a.m_nFrameTable[2], 0);
    for (int k = 3; k < kJumboMaxFrames; ++k)
        EXPECT_EQ(a.m_nFrameTable[k], kJumboFrameUnset);
    // The texture is the frame's: its header and its texels in place.
    EXPECT_EQ(a.m_pAnimTex[0]->data.width, 64);
    EXPECT_EQ(a.m_pAnimTex[0]->data.height, 32);
    const uint8_t* texels = static_cast<const uint8_t*>(a.m_pAnimTex[1]->pTexels);
    // The texels lie within the item's own bytes: binding points at them and makes no copy.
    EXPECT_GT(texels, item.data());
    EXPECT_LT(texels, item.data() + item.size());
    // Stored index 1 is frame number 1, hence the 1 in the expected colour. The point is the
    // middle of the 64 by 32 frame, and the top byte is left out of the comparison.
    EXPECT_EQ(a.m_pAnimTex[1]->ColourAt(32, 16) & 0xFFFFFFu, JumbotronFrameColour("goal_03", 1) & 0xFFFFFFu);

    // A number no frame has leaves its place unset; it is skipped.
    ASSERT_EQ(BindClip(*board, "goal_03", {1, 3}, item), 2);
    EXPECT_EQ(a.m_nFrameTable[0], 0);
    EXPECT_EQ(a.m_nFrameTable[1], kJumboFrameUnset);
}

TEST_F(JumboTron, AClipOfMoreThanTwelveFramesShowsItsFirstTwelve)
{
    std::vector<int> order;
    for (int n = 1; n <= 14; ++n)
        order.push_back(n);
    Bytes item;
    // Fourteen frames are offered; numbers 13 and 14 are dropped, and both the returned count and
    // the stored one stop at the limit.
    EXPECT_EQ(BindClip(*board, "text_07", order, item), kJumboMaxFrames);
    EXPECT_EQ(board->m_dynamicAnim.m_nFrameCount, kJumboMaxFrames);
    EXPECT_EQ(board->m_dynamicAnim.m_nFrameTable[11], 11);
}

TEST_F(JumboTron, ADamagedFrameEndsTheClipThere)
{
    // Only the second of three frames is damaged. A result of 1 shows that binding stops there and
    // does not go on to the sound third frame. Offsets add up the chunks: 8 bytes of outer header,
    // 8 of name header and 24 of name put the texture chunk at 40, its size at 44 and its own
    // header at 48.
    struct Case {
        const char* what;
        size_t at;        // offset in the second frame
        uint32_t value;
        int frames;       // bound
    } const cases[] = {
        {"outer chunk past the item", 4, 0x10000, 1},
        {"name chunk past its frame", 12, 0x3000, 1},
        {"texture chunk past its frame", 8 + 8 + 24 + 4, 0x3000, 1},
        {"texture chunk smaller than its header", 8 + 8 + 24 + 4, 8, 1},
        {"width no power of two", 8 + 8 + 24 + 8 + 6, 60, 1},
        {"no storage mode", 8 + 8 + 24 + 8 + 4, 0x3F, 1},
        {"texels past the texture chunk", 8 + 8 + 24 + 8 + 6, 128 | (64 << 16), 1},
        {"name without its end", 8 + 8 + 20, 0x41414141, 1},
        {"name chunk longer than written", 12, 28, 1},
        {"a sound frame (nothing changed)", 8 + 8 + 24 + 8 + 16, 0, 3},
    };
    for (const Case& c : cases) {
        Bytes item = JumbotronClipItem({"goal_00", {1, 2, 3}});
        uint32_t v = c.value;
        // All 24 bytes of the name are filled, not just the four at the row's offset, so no
        // terminating zero is left anywhere in it.
        if (std::string(c.what) == "name without its end")
            for (size_t i = 0; i < 24; i += 4)
                std::memcpy(item.data() + kJumboFrameBytes + 16 + i, &v, 4);
        else if (std::string(c.what) == "width no power of two") {
            // Two bytes only: the fields here are 16 bits wide, and a four-byte write would also
            // overwrite the height that follows.
            const int16_t w = 60;
            std::memcpy(item.data() + kJumboFrameBytes + c.at, &w, 2);
        } else if (std::string(c.what) == "no storage mode") {
            const int16_t f = 0x3F;
            std::memcpy(item.data() + kJumboFrameBytes + c.at, &f, 2);
        } else if (std::string(c.what) == "texels past the texture chunk") {
            // 128 x 64 texels claimed, with the log2 sides to match.
            const int16_t side[4] = {128, 64, 7, 6};
            // 2 to the 7th is 128 and 2 to the 6th is 64, so the sides agree with their logarithms
            // and only the amount of texels is wrong: 8,192 claimed where the frame holds 64 x 32
            // = 2,048.
            std::memcpy(item.data() + kJumboFrameBytes + c.at, side, sizeof side);
        } else if (c.value != 0)
            std::memcpy(item.data() + kJumboFrameBytes + c.at, &v, 4);
        EXPECT_EQ(JumboTronBindFrames(item.data(), static_cast<int>(item.size()), board->loader.dynamicAnimSet,
                                      board->m_dynamicAnim),
                  c.frames)
            << c.what;
        EXPECT_EQ(board->m_dynamicAnim.m_nFrameCount, c.frames) << c.what;
        // The slot after the last bound frame has to be null. The count is 1 or 3 in these rows,
        // below the limit of twelve, so that slot exists in each case.
        EXPECT_EQ(board->m_dynamicAnim.m_pAnimTex[c.frames < kJumboMaxFrames ? c.frames : 0] == nullptr,
                  c.frames < kJumboMaxFrames)
            << c.what;
    }
    // Less than a frame is no clip.
    Bytes item = JumbotronClipItem({"goal_00", {1}});
    // One byte short of a single frame. The last row above left a valid clip of three frames, so
    // this also shows that a failed binding clears the valid flag.
    EXPECT_EQ(JumboTronBindFrames(item.data(), kJumboFrameBytes - 1, board->loader.dynamicAnimSet,
                                  board->m_dynamicAnim),
              0);
    EXPECT_FALSE(board->m_dynamicAnim.m_bValid);
}

// ---- Screens ----------------------------------------------------------------

class JumboTronScreens : public JumboTron {
protected:
    void SetUp() override
    {
        JumboTron::SetUp();
        // The pieces belong to the fixture, and the board only holds pointers to them; TearDown
        // destroys the board while they still exist.
        for (int s = 0; s < tJumboTron::kScreens; ++s)
            board->m_screenGeometry[s] = &screens[s].solid;
        board->m_pBlackDummyTexture = board->GetTexture("black_fill.tga");
    }
    std::string OnScreen(int s) const { return board->NameOf(screens[s].tex); }
    Piece screens[tJumboTron::kScreens];
};

TEST_F(JumboTronScreens, AOneShotClipOfEightFramesShowsOneToEightAndStaysOnEight)
{
    Bytes item;
    // Stored out of order on purpose: showing them by position would start with frame 5.
    ASSERT_EQ(BindClip(*board, "penalty_01", {5, 2, 8, 1, 3, 7, 4, 6}, item), 8);
    board->m_bRunDynamicAnim = true;
    board->dynamicLoopState = ls_ONESHOT;
    board->fDynamicTimerMax = 0.1f;
    board->fDynamicTimer = 0.1f;
    std::vector<std::string> seen;
    for (int step = 0; step < 12; ++step) {
        // Each step lasts one whole frame period. The first update puts up frame 1, the eighth
        // frame 8, and the last four steps have nowhere further to go.
        board->UpdateScreenAnimations(0.1f);
        seen.push_back(OnScreen(4));
        for (int s = 5; s < 8; ++s)
            EXPECT_EQ(OnScreen(s), OnScreen(4));
    }
    const std::vector<std::string> expected = {"penalty_01_01", "penalty_01_02", "penalty_01_03", "penalty_01_04",
                                               "penalty_01_05", "penalty_01_06", "penalty_01_07", "penalty_01_08",
                                               "penalty_01_08", "penalty_01_08", "penalty_01_08", "penalty_01_08"};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(board->dynamicLoopState, ls_EXPIRED);
    // Nothing of the logo: the logo screens show black.
    EXPECT_EQ(OnScreen(0), "black_fill");
}

TEST_F(JumboTronScreens, ALoopingClipWrapsAndTheLogoStepsAtItsOwnRate)
{
    Bytes item;
    ASSERT_EQ(BindClip(*board, "goal_02", {2, 1}, item), 2);
    board->m_bRunDynamicAnim = true;
    board->dynamicLoopState = ls_LOOPING;
    // Equal to the update step, so the clip changes with each update while the logo changes with
    // every second one.
    board->fDynamicTimerMax = 0.05f;
    board->fDynamicTimer = 0.05f;
    Bytes logo = JumbotronClipItem({"logo_rink", {3, 1, 2}});
    ASSERT_EQ(JumboTronBindFrames(logo.data(), static_cast<int>(logo.size()), board->loader.teamLogoAnimSet,
                                  board->m_teamLogoAnim),
              3);
    // Just under two steps of 0.05. At exactly 0.1, rounding in the sum could put a change off to
    // the third step.
    board->fTeamLogoTimeMax = 0.099f;
    std::vector<std::string> clip, shownLogo;
    for (int step = 0; step < 8; ++step) {
        board->UpdateScreenAnimations(0.05f);
        clip.push_back(OnScreen(7));
        shownLogo.push_back(OnScreen(3));
    }
    EXPECT_EQ(clip, (std::vector<std::string>{"goal_02_01", "goal_02_02", "goal_02_01", "goal_02_02", "goal_02_01",
                                              "goal_02_02", "goal_02_01", "goal_02_02"}));
    // Ten a second: every other step, from the frame after the first.
    EXPECT_EQ(shownLogo[1], "logo_rink_02");
    EXPECT_EQ(shownLogo[3], "logo_rink_03");
    EXPECT_EQ(shownLogo[5], "logo_rink_01");
    // A clip not yet in shows black on its screens, and does not advance.
    board->m_dynamicAnim.m_bValid = false;
    board->UpdateScreenAnimations(0.05f);
    EXPECT_EQ(OnScreen(4), "black_fill");
    EXPECT_EQ(OnScreen(3).compare(0, 9, "logo_rink"), 0);
}

// ---- Ribbons ----------------------------------------------------------------

TEST_F(JumboTron, TheRibbonMovesAQuarterAtATimeUpToThreeQuartersAndBack)
{
    tScrollBoardManager& m = *board->m_pScrollBoardManager;
    std::vector<float> targets;
    std::vector<int> startFrames;
    bool overshot = false;
    bool arrived = true;
    // 80 s of frames; the clock counts in the clock manager's update.
    for (int frame = 0; frame < 80 * 60; ++frame) {
        const float before = m.gMotionHelper.m_fRemainingTime;
        m.Update(kFrame);
        // The remaining time runs down during a travel, so a rise across one update marks the
        // start of a new one.
        if (m.gMotionHelper.m_fRemainingTime > before) {
            // Each travel ended on the quarter it went to.
            if (!targets.empty() && std::abs(m.m_fDelta - targets.back()) > 1e-6f)
                arrived = false;
            targets.push_back(m.gMotionHelper.m_fTarget);
            startFrames.push_back(frame);
        }
        // The direction decides which side of the limit counts as passing it: above when moving
        // up, below when moving down. The small margin allows for rounding.
        if (m.m_nDirection == SBD_INCREMENT ? m.m_fDelta > m.m_fLimit + 1e-6f : m.m_fDelta < m.m_fLimit - 1e-6f)
            overshot = true;
        // Moved on after the checks, so a travel that has just started is compared with the last
        // target before any of its own time has passed.
        tClockManager::Update(nullptr, 0.0f, kFrame);
    }
    const std::vector<float> expected = {0.25f, 0.5f, 0.75f, 0.5f, 0.25f, 0.0f, 0.25f, 0.5f, 0.75f};
    ASSERT_EQ(targets.size(), expected.size()) << "a travel of 4 s and a hold of 5 s, from the first frame";
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(targets[i], expected[i], 1e-6f) << "travel " << i + 1;
        // Four seconds of travel and five of hold make 540 frames, so the third travel starts near
        // frame 1,080. The ninth starts at 72 s; a tenth would start at 81 s, after the 80 s run
        // ends. Two frames of slack cover rounding in the summed times.
        EXPECT_NEAR(startFrames[i], static_cast<int>(i) * 9 * 60, 2) << "travel " << i + 1;
    }
    EXPECT_TRUE(arrived);
    EXPECT_FALSE(overshot) << "the ribbon never passes the quarter it travels to";
}

TEST_F(JumboTron, TheRibbonHalfWayThroughItsTravelIsHalfWay)
{
    tScrollBoardManager& m = *board->m_pScrollBoardManager;
    m.Update(kFrame);  // the first quarter starts
    ASSERT_FLOAT_EQ(m.gMotionHelper.m_fTarget, 0.25f);
    tClockManager::Initialize();
    // 120 frames are 2 s of a 4 s travel, hence half of 0.25. The clock moves before the ribbon
    // here, so the last update sees the full two seconds.
    for (int frame = 0; frame < 120; ++frame) {
        tClockManager::Update(nullptr, 0.0f, kFrame);
        m.Update(kFrame);
    }
    // The ribbon covers 0.0625 a second, so the tolerance is worth about a sixth of a second, or
    // ten frames.
    EXPECT_NEAR(m.m_fDelta, 0.125f, 0.01f);
}

TEST_F(JumboTron, ARibbonsTextureCoordinatesMoveKeepingTheirLowBits)
{
    Piece ribbon;
    // Integer division gives s as 0, 0, 1, 1, while t alternates between 0 and 0.25: the four
    // corners of a plate.
    for (int v = 0; v < 4; ++v) {
        const float s = static_cast<float>(v / 2), t = (v % 2) * 0.25f;
        uint32_t sb, tb;
        std::memcpy(&sb, &s, 4);
        std::memcpy(&tb, &t, 4);
        // Marks the lowest byte of each float, with a different mark in t for each vertex, so a
        // lost or swapped byte shows. The change in value is at most about 0.00003, well inside
        // the tolerance used below.
        sb = (sb & ~0xFFu) | 0x80u;
        tb = (tb & ~0xFFu) | static_cast<uint32_t>(0x40 + v);
        std::memcpy(&ribbon.stq[v].x, &sb, 4);
        std::memcpy(&ribbon.stq[v].y, &tb, 4);
    }
    tScrollBoardV b;
    b.m_pGeometry = &ribbon.solid;
    board->StoreUVCoordinates(&b);
    ASSERT_NE(b.m_pUVArray, nullptr);
    bVector2 offset(0.0f, 0.5f);
    board->UpdateUVCoordinates(&b, offset);
    // The same offset twice has to give the same result: vertex 1 ends at 0.25 + 0.5 = 0.75, where
    // adding to the last result would give 1.25.
    board->UpdateUVCoordinates(&b, offset);  // from the stored, not from the last
    for (int v = 0; v < 4; ++v) {
        uint32_t tb;
        std::memcpy(&tb, &ribbon.stq[v].y, 4);
        EXPECT_EQ(tb & 0xFFu, static_cast<uint32_t>(0x40 + v));
        EXPECT_NEAR(ribbon.stq[v].y, (v % 2) * 0.25f + 0.5f, 1e-4f);
        EXPECT_NEAR(ribbon.stq[v].x, static_cast<float>(v / 2), 1e-4f);
    }
    // Ends what StoreUVCoordinates began: the saved coordinates are given up and the pointer is
    // cleared.
    board->ReleaseUVCoordinates(&b);
    EXPECT_EQ(b.m_pUVArray, nullptr);
}

// ---- The loader -------------------------------------------------------------

TEST_F(JumboTron, TheLoaderReadsAClipFromTheArchiveInTheBackground)
{
    OpenArchive();
    ASSERT_NE(board->loader.pAnimationFile, nullptr);
    EXPECT_EQ(board->loader.dynamicBufferSize, 3 * kJumboFrameBytes) << "sized once for the largest item";
    EXPECT_FALSE(board->loader.AnimationLoaded());
    board->loader.LoadDynamicAnimation("goal_04", board->m_dynamicAnim);
    EXPECT_EQ(board->loader.loadingState, AFL_PENDING);
    EXPECT_FALSE(board->m_dynamicAnim.m_bValid);
    Land();
    const tJumboTronAnimation& a = board->m_dynamicAnim;
    EXPECT_TRUE(a.m_bValid);
    EXPECT_STREQ(a.m_szAnimation, "goal_04");
    ASSERT_EQ(a.m_nFrameCount, 3);
    // Goes through the frame table, because the archive's items need not hold their frames in
    // numeric order: the first one stored in text_05 is number 2, as checked further down.
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(std::string(a.m_pAnimTex[a.m_nFrameTable[k]]->name), "goal_04_0" + std::to_string(k + 1));

    // A second request while the first lands: the buffer gets the newer
    // clip only, and the frames are the newer clip's.
    board->loader.ResetLoadedFlag();
    board->loader.LoadDynamicAnimation("goal_00", board->m_dynamicAnim);
    // Asked for with no servicing in between, so the read of goal_00 has had no chance to finish
    // through this test's own calls.
    board->loader.LoadDynamicAnimation("text_05", board->m_dynamicAnim);
    Land();
    EXPECT_STREQ(a.m_szAnimation, "text_05");
    ASSERT_TRUE(a.m_bValid);
    for (int f = 0; f < a.m_nFrameCount; ++f)
        EXPECT_EQ(std::string(a.m_pAnimTex[f]->name).compare(0, 7, "text_05"), 0) << a.m_pAnimTex[f]->name;
    // More turns of the file system give a leftover read the chance to land and be noticed by the
    // name check below.
    for (int i = 0; i < 100; ++i)
        bServiceFileSystem();
    EXPECT_STREQ(a.m_pAnimTex[0]->name, "text_05_02") << "no later read landed over it";

    // A clip the archive does not hold is over at once, showing nothing.
    board->loader.ResetLoadedFlag();
    board->loader.LoadDynamicAnimation("no_such_clip", board->m_dynamicAnim);
    // The flag means that the wait is over, not that there is a clip: whoever waits for it is
    // released, and the clip's own valid flag tells the difference.
    EXPECT_TRUE(board->loader.AnimationLoaded());
    EXPECT_FALSE(a.m_bValid);
    EXPECT_EQ(a.m_nFrameCount, 0);
}

TEST_F(JumboTron, TheLogoIsReadAtOnceIntoABufferOfItsOwn)
{
    OpenArchive();
    // Valid straight after the call, with no servicing in between, unlike a dynamic clip.
    board->loader.LoadTeamLogo("logo_pond", board->m_teamLogoAnim);
    ASSERT_TRUE(board->m_teamLogoAnim.m_bValid);
    EXPECT_EQ(board->m_teamLogoAnim.m_nFrameCount, 3);
    ASSERT_NE(board->loader.teamLogoAnimSet.pChunk, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(board->loader.teamLogoAnimSet.pChunk) % 64, 0u);
    board->loader.PurgeAnimations();
    EXPECT_EQ(board->loader.teamLogoAnimSet.pChunk, nullptr);
    // No archive: nothing is shown and nothing waits.
    board->loader.Shutdown();
    // With the archive closed the request ends like one for an unknown clip: the loaded flag is
    // set at once, so nobody waits for a read that cannot come.
    board->loader.LoadDynamicAnimation("goal_00", board->m_dynamicAnim);
    EXPECT_TRUE(board->loader.AnimationLoaded());
    board->loader.LoadTeamLogo("logo_rink", board->m_teamLogoAnim);
    EXPECT_FALSE(board->m_teamLogoAnim.m_bValid);
}

// ---- Over the league rink's pieces -------------------------------------------

TEST_F(JumboTron, TheLeagueRinksBoardShowsItsDigitsOnAllEightCopies)
{
    OpenArchive();
    // Taken after the first match and compared after the second, so anything set up once and then
    // kept does not count as a leak.
    int free = -1;
    for (int match = 0; match < 2; ++match) {
        SCOPED_TRACE(match + 1);
        // The expected counts of answers below are per match.
        heard.clear();
        ASSERT_EQ(StadiumAnimationsManager_Loaded("Rink_Gen.txt"), 1);
        ASSERT_TRUE(board->m_bGeoInitialized) << "the board is stored as the script has loaded";
        for (int copy = 0; copy < tJumboTron::kCopies; ++copy)
            for (int plate = 0; plate < tJumboTron::kPlates; ++plate)
                ASSERT_NE(board->m_clockGeometry[copy][plate], nullptr) << copy << " " << plate;
        for (geomSOLID* screen : board->m_screenGeometry)
            ASSERT_NE(screen, nullptr);
        ASSERT_EQ(board->m_uScrollBoardVCount, 4u);
        EXPECT_STREQ(board->m_teamLogoAnim.m_szAnimation, "logo_rink");
        EXPECT_TRUE(board->m_teamLogoAnim.m_bValid);
        EXPECT_STREQ(board->m_dynamicAnim.m_szAnimation, szINTRO_GAME_LOGO);
        EXPECT_TRUE(board->m_bRunDynamicAnim);

        // The intro clip lands; the next update announces it and puts its
        // first frame up.
        for (int i = 0; i < 1000 && !board->loader.AnimationLoaded(); ++i)
            bServiceFileSystem();
        // The landed read is not announced by itself: this update posts the event and Deliver
        // hands it out.
        cStadiumAnimationsManager::Update(nullptr, 0.0f, kFrame);
        Deliver();
        EXPECT_EQ(Heard(ET_JUMBOTRON_ANIM_LOADED), 1);
        EXPECT_EQ(board->NameOf(board->m_screenGeometry[5]->arTEX[0]), "generic_01_01");
        EXPECT_EQ(board->m_screenGeometry[5]->psxTEX[0], 0u) << "the texture is set up anew";
        // The pieces are the script's props, shown from its first event on
        // and drawn live in replays too (the board keeps its own time).
        g_Resources.Update(kFrame);
        int shown = 0;
        for (int i = 0; i < g_Resources.ObjectsNumber; ++i) {
            const tObjectRecord& o = g_Resources.ObjectsArr[i];
            // A record without geometry has a negative index, so that is tested before the index
            // is used to reach the mesh name.
            if (o.GeometryID < 0 || std::strncmp(g_Resources.GeometryPtrArr[o.GeometryID]->meshName, "anim_", 5) != 0)
                continue;
            EXPECT_TRUE(o.Visible) << g_Resources.GeometryPtrArr[o.GeometryID]->meshName;
            EXPECT_TRUE(o.AnimateInReplay) << g_Resources.GeometryPtrArr[o.GeometryID]->meshName;
            ++shown;
        }
        // All digit plates of all copies, the screens and the four ribbons counted above: a piece
        // that was missing or placed twice would change the sum.
        EXPECT_EQ(shown, tJumboTron::kCopies * tJumboTron::kPlates + tJumboTron::kScreens + 4);
        // No match is on: every digit shows 0.
        for (int copy = 0; copy < tJumboTron::kCopies; ++copy)
            for (int plate = 0; plate < tJumboTron::kPlates; ++plate)
                EXPECT_EQ(board->NameOf(board->m_clockGeometry[copy][plate]->arTEX[0]), "zero");

        // A goal's request is answered once its clip has landed.
        Request(1, 1);
        // The loader's flag was reset when the intro clip was announced, so this waits for the
        // goal clip and not for the old result.
        for (int i = 0; i < 1000 && !board->loader.AnimationLoaded(); ++i)
            bServiceFileSystem();
        cStadiumAnimationsManager::Update(nullptr, 0.0f, kFrame);
        Deliver();
        EXPECT_EQ(Heard(ET_JUMBOTRON_ANIM_LOADED), 2);

        // Ends the match but not the board: its links to the arena pieces are dropped, and the
        // same board takes up the new pieces in the next round.
        StadiumAnimationsManager_Delete();
        EXPECT_FALSE(board->m_bGeoInitialized);
        EXPECT_EQ(board->m_uScrollBoardVCount, 0u);
        EXPECT_EQ(board->m_screenGeometry[0], nullptr);
        // The second match leaves the memory as the first left it.
        if (match == 0)
            free = bCountFreeMemory(0);
        else
            EXPECT_EQ(bCountFreeMemory(0), free) << "the match leaves nothing behind";
    }
}
