// The test disc's arena scripts through the real file layer, the event lists
// against the game's enumerations, the table of scripts per arena and the
// manager the match set-up drives.
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>

#include "Global/src/arenascript/GenericParser.h"
#include "Global/src/arenascript/StadiumAnimations.h"
#include "Global/src/debug/TextBox.h"
#include "Global/src/eventman/EventTypes.h"
#include "Global/src/sound/SFXManager.h"
#include "bWare/inc/bStrings.h"
#include "tests/Global/arenascript/ScriptSupport.h"
#include "tests/common/TestDiscTree.h"

namespace {

// Reads a file of the script folder straight from the host's disk, past the game's file layer. The
// name is put in upper case to match the disc tree. A file that cannot be opened gives an empty
// string, not an error.
std::string DiscText(const std::string& name)
{
    std::string upper = name;
    for (char& c : upper)
        c = bToUpper(c);
    std::ifstream in(std::string(KREXPRO_TEST_DISC_DIR) + "/KREXPRO/STADII/ASCRIPTS/" + upper, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

// Adds nothing to the fixture but a suite name. The base starts the file layer on the disc folder
// and deletes the manager after each test.
class DiscScripts : public ascript::DiscScriptTest {};

TEST_F(DiscScripts, EveryScriptCompilesCleanWaitingOnlyForItsReads)
{
    // The set folds the arenas that share a script into one name each. The empty name stands for
    // an arena without a script and is dropped before the eight are counted.
    std::set<std::string> names(std::begin(gStadiumScripts), std::end(gStadiumScripts));
    names.erase("");
    ASSERT_EQ(names.size(), 8u);
    for (const std::string& name : names) {
        ParserError = false;
        auto p = std::make_unique<cScriptParser>(name.c_str());
        // One call a frame, as the loader makes them: each include and event
        // list costs the frames its read takes, and nothing else waits.
        int frames = 0;
        // Counts the calls that did not finish. The bound turns a read that never completes into a
        // failure instead of a hang.
        while (!p->CompileStep() && frames < 100)
            ++frames;
        EXPECT_FALSE(ParserError) << name;
        // At least one unfinished call for each file read: 1 + 3 + 2 = 6.
        EXPECT_GE(frames, 6) << name << ": the script, its three includes and two event lists are read";
        EXPECT_LT(frames, 100) << name;
        EXPECT_GT(p->CodeLength(), 10) << name;
        const cCompilerDictionaryEntry* goal = p->Dictionary().Find("et_goal", rtConstant);
        ASSERT_NE(goal, nullptr) << name;
        // The constant comes from the event list's text and ET_GOAL from the header, so this fails
        // when the two drift apart.
        EXPECT_EQ(goal->PositionInResourceArr, ET_GOAL) << name;
        EXPECT_EQ(p->Dictionary().Find("horn_short", rtConstant)->PositionInResourceArr, -16) << name;
        // TextFile is shared by all parsers, so a finished compile must leave it null for the next
        // one.
        EXPECT_EQ(TextFile, nullptr) << name;
    }
}

TEST_F(DiscScripts, AParserGoneWhileReadingLetsItsReadLandFirst)
{
    auto p = std::make_unique<cScriptParser>("rink_1.txt");
    // A single step only starts the read, which leaves TextFile set and the parser in the middle
    // of its work.
    ASSERT_FALSE(p->CompileStep());
    ASSERT_NE(TextFile, nullptr);
    // The destructor has to see the pending read through; the next parser would otherwise find
    // TextFile still in use.
    p.reset();
    EXPECT_EQ(TextFile, nullptr);
    // The next compile starts clean.
    p = std::make_unique<cScriptParser>("rink_3.txt");
    while (!p->CompileStep()) {
    }
    EXPECT_FALSE(ParserError);
}

// Walks the code of rink_1.txt and collects its opcodes. A new opcode placed within the checked
// range makes this test fail until the script uses it.
TEST_F(DiscScripts, TheFirstRinkUsesEveryStatementAndCommand)
{
    auto p = std::make_unique<cScriptParser>("rink_1.txt");
    while (!p->CompileStep()) {
    }
    ASSERT_FALSE(ParserError);
    std::set<int32_t> ops;
    for (int i = 0; i < p->CodeLength(); ++i) {
        const int32_t op = p->Code()[i].i;
        ops.insert(op);
        // These opcodes are followed by an operand, which must not be counted as an opcode the
        // script uses.
        if (op == op_push_int || op == op_check_event || op == op_check_event_with_params ||
            op == op_start_new_and_continue || op == op_case || op == op_jump)
            ++i;
    }
    // Relies on the order of the enumeration: everything from op_push_int to
    // op_command_start_crowd_wave must appear, with op_set_obj_id the one exception.
    for (int32_t op = op_push_int; op <= op_command_start_crowd_wave; ++op) {
        if (op != op_set_obj_id) {
            EXPECT_TRUE(ops.count(op)) << "opcode " << op;
        }
    }
    EXPECT_STREQ(p->m_ObjectsFileName.c_str(), "rink_1");
    EXPECT_STREQ(p->m_AnimationFileName.c_str(), "rink_1");
    EXPECT_STREQ(p->m_SoundFileName.c_str(), "rink_1");
    EXPECT_STREQ(p->m_EffectsFileName.c_str(), "stadii\\ascripts\\rink_1.sfx");
}

TEST(EventLists, AgreeWithTheEnumerations)
{
    // This test has no fixture, so it clears the files and the error flag and sets the text source
    // itself.
    ascript::Files().clear();
    ascript::Files()["eventtype.lst"] = DiscText("eventtype.lst");
    ascript::Files()["soundevent.lst"] = DiscText("soundevent.lst");
    ascript::Files()["main.txt"] = "data eventlst tEventType \"eventtype.lst\"\n"
                                   "data eventlst tSoundEventType \"soundevent.lst\"\n";
    ParserError = false;
    gScriptTextSource = ascript::FromMemory;
    auto p = std::make_unique<cScriptParser>("main.txt");
    while (!p->CompileStep()) {
    }
    // Put back before the assertion, because a failed ASSERT returns at once and would leave later
    // tests reading from memory.
    gScriptTextSource = nullptr;
    ASSERT_FALSE(ParserError);
    const cCompilerDictionary& d = p->Dictionary();
    const struct {
        const char* name;
        int value;
    } known[] = {
        {"et_none", ET_NONE},           {"et_goal", ET_GOAL},           {"et_personhitperson", ET_PERSONHITPERSON},
        {"et_turbo_hide", ET_TURBO_HIDE}, {"et_exit_demo", ET_EXIT_DEMO}, {"et_se_fight_bell", ET_SE_FIGHT_BELL},
        {"et_se_menu_gen_buttons_appear", ET_SE_MENU_GEN_BUTTONS_APPEAR},
    };
    for (const auto& k : known) {
        ASSERT_NE(d.Find(k.name, rtConstant), nullptr) << k.name;
        EXPECT_EQ(d.Find(k.name, rtConstant)->PositionInResourceArr, k.value) << k.name;
    }
    // Every sound event the sound layer knows by name has its number; no
    // constant lies outside its enumeration's range.
    int events = 0;
    int sounds = 0;
    int named = 0;
    for (int i = 0; i < d.Count(); ++i) {
        const cCompilerDictionaryEntry& e = d.Entry(i);
        if (e.EntryType != rtConstant)
            continue;
        // The prefix decides which enumeration a constant belongs to, and so which count bounds
        // it.
        const bool sound = std::strncmp(e.Name.c_str(), "et_se_", 6) == 0;
        EXPECT_GE(e.PositionInResourceArr, 0) << e.Name.c_str();
        EXPECT_LT(e.PositionInResourceArr, sound ? static_cast<int>(_ET_SE_NUMBER_OF_EVENTS_) : static_cast<int>(_ET_NUMBER_OF_EVENTS_))
            << e.Name.c_str();
        if (!sound) {
            ++events;
            continue;
        }
        ++sounds;
        char upper[40];
        int n = 0;
        for (; e.Name.s[n] != 0; ++n)
            upper[n] = bToUpper(e.Name.s[n]);
        upper[n] = 0;
        // The dictionary holds names in lower case, but the sound layer's hashes are of upper-case
        // names, hence the copy.
        const unsigned int byName = GetEventFromHash(bStringHash(upper));
        // A name the sound layer does not know gives ET_SE_NONE and is passed over; the check on
        // `named` below keeps the loop from passing with nothing compared.
        if (byName != ET_SE_NONE) {
            ++named;
            EXPECT_EQ(static_cast<int>(byName), e.PositionInResourceArr) << upper;
        }
    }
    EXPECT_GT(named, 200);
    // One constant a line of each enumeration, less its count.
    auto enumerators = [](const std::string& text) {
        // Counts the lines with an explicit value, so it expects one enumerator to a line. The
        // main text defines no constants of its own, which is why the totals must match exactly: a
        // dropped or merged name would show.
        int n = 0;
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);)
            if (line.find(" = ") != std::string::npos && line.find("_NUMBER_OF_EVENTS_") == std::string::npos)
                ++n;
        return n;
    };
    EXPECT_EQ(events, enumerators(DiscText("eventtype.lst")));
    EXPECT_EQ(sounds, enumerators(DiscText("soundevent.lst")));
}

TEST(StadiumScripts, OneNameAnArena)
{
    const struct {
        const char* name;
        std::vector<int> arenas;
    } table[] = {
        {"rink_1.txt", {0, 24, 28, 29, 30, 36, 37, 38, 41, 44, 46, 49, 53, 59, 60, 63, 64, 71}},
        {"rink_2.txt", {9, 12, 14, 16, 39, 42, 47, 50, 52, 54, 56, 58, 62, 66, 69, 75}},
        {"rink_3.txt", {11, 22, 25, 26, 79}},
        {"rink_4.txt", {15, 19, 32}},
        {"", {80}},
        {"f_park.txt", {81}},
        {"f_pond.txt", {82}},
        {"f_roller.txt", {83}},
    };
    std::set<int> named;
    for (const auto& row : table) {
        for (int arena : row.arenas) {
            EXPECT_STREQ(gStadiumScripts[arena], row.name) << arena;
            named.insert(arena);
        }
    }
    // Every arena from 1 to 78 that the table above does not list must fall back to the general
    // rink. Arenas 0 and 79 to 83 have rows of their own, so 0 to 83 are all covered.
    for (int arena = 1; arena <= 78; ++arena) {
        if (!named.count(arena)) {
            EXPECT_STREQ(gStadiumScripts[arena], "Rink_Gen.txt") << arena;
        }
    }
    // A number past the table gives the empty name instead of reading beyond it, and so does -1
    // taken as unsigned.
    EXPECT_STREQ(StadiumScriptOf(84), "");
    EXPECT_STREQ(StadiumScriptOf(0xFFFFFFFFu), "");
    EXPECT_STREQ(StadiumScriptOf(0), "rink_1.txt");
}

TEST_F(DiscScripts, TheManagerLoadsInTheCallThatStartsIt)
{
    // Arena 80 has no script: loaded at once, nothing made.
    EXPECT_EQ(StadiumAnimationsManager_Loaded(StadiumScriptOf(80)), 1);
    // An empty name counts as loaded, so the caller needs no special case, but code that uses the
    // manager must expect a null pointer.
    EXPECT_EQ(pStadiumAnimationsManager, nullptr);

    EXPECT_EQ(StadiumAnimationsManager_Loaded("rink_2.txt"), 1);
    ASSERT_NE(pStadiumAnimationsManager, nullptr);
    EXPECT_FALSE(ParserError);
    // The parser is gone once the compile is done; the manager holds the finished code by itself.
    EXPECT_EQ(pStadiumAnimationsManager->parser, nullptr);
    const int length = pStadiumAnimationsManager->CompiledScriptLength();
    EXPECT_GT(length, 10);
    // The closing op_end is part of the length the manager reports.
    EXPECT_EQ(pStadiumAnimationsManager->CompiledScript()[length - 1].i, op_end);
    // Asking again for a script that is already loaded just answers 1.
    EXPECT_EQ(StadiumAnimationsManager_Loaded("rink_2.txt"), 1);
    StadiumAnimationsManager_Delete();
    EXPECT_EQ(pStadiumAnimationsManager, nullptr);
}

TEST_F(DiscScripts, ARefusedScriptLeavesTheMatchWithoutAnimations)
{
    ascript::Files()["bad.txt"] = "defines\n\tA 1\n12345\n";
    // Overrides the fixture, which had set the source to null for the disc; its TearDown clears it
    // again.
    gScriptTextSource = ascript::FromMemory;
    // The capture must start before the load, since the message is written while the script
    // compiles.
    testing::internal::CaptureStderr();
    // A refused script still reports loaded, so the match set-up goes on instead of waiting for
    // it.
    EXPECT_EQ(StadiumAnimationsManager_Loaded("bad.txt"), 1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(ParserError);
    // The message names the file by its full path in upper case and the line, followed by the text
    // of the refused line.
    EXPECT_NE(err.find("ParserError in arena script STADII\\ASCRIPTS\\BAD.TXT line 3"), std::string::npos) << err;
    EXPECT_NE(err.find("    12345"), std::string::npos) << err;
    // The manager exists but has no code, so users of the script must check for null.
    EXPECT_EQ(pStadiumAnimationsManager->CompiledScript(), nullptr);
    EXPECT_EQ(StadiumAnimationsManager_Loaded("bad.txt"), 1);
    // The render tasks put the last lines read in the debug text boxes
    // once; the match's end takes them away.
    cTextBoxFactory boxes;
    cTextBoxFactory* const saved = pTextBoxFactory;
    // The render calls put their boxes in the global factory, so a local one stands in for the
    // length of the check.
    pTextBoxFactory = &boxes;
    cStadiumAnimationsManager::RenderAboveIce(nullptr, 0.0f, 0.0f);
    EXPECT_EQ(ParserMsgBuf.TextBoxesAllocated, 1);
    cStadiumAnimationsManager::RenderBelowIce(nullptr, 0.0f, 0.0f);
    // The second render task finds the boxes already made and adds none.
    EXPECT_EQ(ParserMsgBuf.TextBoxesAllocated, 1);
    // Deleted while the local factory is still installed, so the boxes go before the old pointer
    // is put back. The error flag is cleared too, which lets the next match start fresh.
    StadiumAnimationsManager_Delete();
    EXPECT_FALSE(ParserError);
    EXPECT_EQ(ParserMsgBuf.TextBoxesAllocated, 0);
    pTextBoxFactory = saved;
}

}  // namespace
