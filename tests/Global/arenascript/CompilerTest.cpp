// The compiler on scripts in memory: the layouts of the byte code, the
// numbering of the dictionary, includes and event lists, and the scripts it
// refuses.
#include <algorithm>
#include <functional>

#include "tests/Global/arenascript/ScriptSupport.h"

namespace {

using Compiler = ascript::ScriptTest;
using Elements = std::vector<int32_t>;
// Shorthand for the opcode that pushes a literal. The element after it is the operand, so the
// expected runs below read as pairs: `P, 20` puts 20 on the stack.
constexpr int32_t P = op_push_int;

// The run of elements stands somewhere in the code.
bool Contains(const Elements& code, const Elements& run)
{
    // The search compares raw elements and knows nothing of instruction bounds, so a run should be
    // long enough not to match across operands by chance.
    return std::search(code.begin(), code.end(), run.begin(), run.end()) != code.end();
}

// The smallest full layout. Each block header carries the index just past its block: the object
// section fills 4 to 22, so its header says 23, and the event's own op_end is at 23, so its header
// says 24. Element 24 is the final op_end that Compile adds through FinishCode.
TEST_F(Compiler, AnEventWithOneObjectSection)
{
    // A plain time compiles to op_absolute_time_set, a time with a plus sign to
    // op_relative_time_add. Both are followed by op_wait_for_frame before the command's value is
    // pushed.
    auto p = Compile("animations\n\tA\t0\t30\nevents\n\t20\n\t\tdoor\n\t\t\t0\tplayanim A\n"
                     "\t\t\t+30\tplaysound \"Horn\"\n");
    ASSERT_FALSE(ParserError);
    const int32_t obj = ascript::ScriptTest::Entry(*p, "door", rtObject)->PositionInResourceArr;
    const Elements expected = {P, 20, op_check_event, 24,                                         //
                           P, obj, op_start_new_and_continue, 23,                             //
                           P, 0, op_absolute_time_set, op_wait_for_frame, P, 0, op_command_play_animation,  //
                           P, 30, op_relative_time_add, op_wait_for_frame, P, 0, op_command_play_sound,     //
                           op_end, op_end, op_end};
    EXPECT_EQ(Code(*p), expected);
    EXPECT_NE(ascript::ScriptTest::Entry(*p, "Horn", rtSampleSound), nullptr);
}

// Exact byte code for a script that mixes a plain object, one member of a group and a dummy. The
// numbers 8 and 9 for door and dummy depend on the room the group takes, so a change in group
// numbering shows up here first.
TEST_F(Compiler, TheLanguageExampleNumbersItsObjects)
{
    auto p = Compile("data geometry arena\ndata animation arena\ndefines\n\tOPENTIME 45\nanimations\n"
                     "\tdooropen 0 OPENTIME\nobjectsgroup\n\tflags 3\n\t\tflag_a\n\t\tflag_b\nevents\n\t20\n"
                     "\t\tdoor\n\t\t\t0 playanim dooropen\n\t\t\t+60 playanimbackwards dooropen\n\t\tflags 1\n"
                     "\t\t\t0 setvisible 1\n\t\tdummy\n\t\t\t10 sendevent 21\n");
    ASSERT_FALSE(ParserError);
    // The group holds flag_a as 0, flag_b as 1 and itself as 2. The next object gets 8, which fits
    // the group's number plus its declared count for each listed entry: 2 + 3 * 2. The section
    // `flags 1` pushes the index 1 and then the group's number 2, where a plain object pushes its
    // number alone.
    const Elements expected = {
        P, 20, op_check_event, 50,
        P, 8, op_start_new_and_continue, 23,
        P, 0, op_absolute_time_set, op_wait_for_frame, P, 0, op_command_play_animation,
        P, 60, op_relative_time_add, op_wait_for_frame, P, 0, op_command_play_animation_backwards, op_end,
        P, 1, P, 2, op_start_new_and_continue, 37,
        P, 0, op_absolute_time_set, op_wait_for_frame, P, 1, op_command_set_visibility, op_end,
        P, 9, op_start_new_and_continue, 49,
        P, 10, op_absolute_time_set, op_wait_for_frame, P, 21, op_command_send_event, op_end,
        op_end, op_end};
    EXPECT_EQ(Code(*p), expected);
    const cCompilerDictionaryEntry* anim = ascript::ScriptTest::Entry(*p, "dooropen", rtAnimation);
    // The end frame was written as OPENTIME, so a constant must be resolved when the animation
    // line is read.
    EXPECT_EQ(anim->AnimationEntry.EndFrame, 45);
    EXPECT_EQ(ascript::ScriptTest::Entry(*p, "flag_a", rtObject)->PositionInResourceArr, 0);
    EXPECT_EQ(ascript::ScriptTest::Entry(*p, "flag_b", rtObject)->PositionInResourceArr, 1);
    // A dummy is filed under its event's number, which lets each event have a dummy of its own
    // without the names colliding.
    EXPECT_EQ(ascript::ScriptTest::Entry(*p, "dummy20", rtObject)->ObjectEntry.Dummy, 1);
    EXPECT_STREQ(p->m_ObjectsFileName.c_str(), "arena");
    EXPECT_STREQ(p->m_AnimationFileName.c_str(), "arena");
}

TEST_F(Compiler, BuiltInsGroupsDummiesAndFlags)
{
    // Objects 0-4 are declared by use before the group.
    auto p = Compile("defines\n\tA 7\n\tB A\n\tC nothing\n\tA 9\nevents\n\t1\n\t\to0\n\t\to1\n\t\to2\n\t\to3\n"
                     "\t\to4\nobjectsgroup\n\tbig 10\n\t\tx\n\t\ty\n\t\tz\nobjectsbelowice\n\tx\n\tnobody\nglassobjects\n\tbig\n"
                     "events\n\t20\n\t\tdummy\n\t\t\t0 random big\n\t\tlater\n\t\t\t0 random 1\n\t21\n\t\tdummy\n"
                     "\t\t\t0 random 1\ndata sound Crowd\ndata effects crowd\n");
    // An undefined constant, a second definition of A and the unknown object `nobody` are all
    // accepted without an error.
    ASSERT_FALSE(ParserError);
    const cCompilerDictionary& d = p->Dictionary();
    // The built-in entries come first, sorted by kind, and end at 27. The first entry a script
    // makes is therefore 28, here the constant A.
    EXPECT_EQ(d.Entry(0).EntryType, rtKeyword);
    EXPECT_EQ(d.Entry(9).EntryType, rtFunction);
    EXPECT_EQ(d.Entry(27).EntryType, rtCommand);
    EXPECT_EQ(d.Entry(28).EntryType, rtConstant);
    // The first definition wins; a missing constant counts 0.
    EXPECT_EQ(d.Find("a", rtConstant)->PositionInResourceArr, 7);
    // B was defined while A was 7 and keeps that number.
    EXPECT_EQ(d.Find("b", rtConstant)->PositionInResourceArr, 7);
    EXPECT_EQ(d.Find("c", rtConstant)->PositionInResourceArr, 0);
    EXPECT_EQ(d.Find("x", rtObject)->PositionInResourceArr, 5);
    EXPECT_EQ(d.Find("z", rtObject)->PositionInResourceArr, 7);
    EXPECT_EQ(d.Find("big", rtObject)->PositionInResourceArr, 8);
    // BasePos is the number of the first member, 5 for x, while the group's own number follows its
    // last listed member: 5, 6, 7, then 8.
    EXPECT_EQ(d.Find("big", rtObject)->ObjectEntry.BasePos, 5);
    // The same spacing as in the language example: 8 + 10 * 3 = 38. Later objects then count on by
    // one, and the dummy of event 21 is a new object, not the one of event 20.
    EXPECT_EQ(d.Find("dummy20", rtObject)->PositionInResourceArr, 38);
    EXPECT_EQ(d.Find("later", rtObject)->PositionInResourceArr, 39);
    EXPECT_EQ(d.Find("dummy21", rtObject)->PositionInResourceArr, 40);
    // Only x was listed below the ice; y is in the same group and keeps the default of 1.
    EXPECT_EQ(d.Find("x", rtObject)->ObjectEntry.AboveIce, 0);
    EXPECT_EQ(d.Find("y", rtObject)->ObjectEntry.AboveIce, 1);
    // Naming a group in glassobjects marks the group's own entry.
    EXPECT_EQ(d.Find("big", rtObject)->ObjectEntry.SolidObject, 0);
    // A group as a value is its number alone.
    const Elements c = Code(*p);
    const Elements group = {op_wait_for_frame, P, 8, op_command_random};
    EXPECT_TRUE(Contains(c, group));
    // The sound name is put in lower case. The effects name also gains the script folder and its
    // extension here, unlike the geometry and animation names, which stay bare.
    EXPECT_STREQ(p->m_SoundFileName.c_str(), "crowd");
    EXPECT_STREQ(p->m_EffectsFileName.c_str(), "stadii\\ascripts\\crowd.sfx");
}

TEST_F(Compiler, JumpsSwitchesAndGoto)
{
    // Each of the first three time lines takes seven elements: two for the frame, two for the time
    // and wait, two for the value and one for the command. The headers take the first eight.
    auto p = Compile("events\n\t1\n\t\to\n\t\t\t0 random 1\n\t\t\t30 random 2\n\t\t\t60 random 3\n"
                     "\t\t\t+0 goto 45\n\t\t\tswitch 5\n\t\t\t\tcase 1\n\t\t\t\t\t0 setvisible 0\n"
                     "\t\t\t\tcase 2\n\t\t\t\t\t0 setvisible 1\n\t\t\tswitch 6\n\t\t\t+0 goto 0\n"
                     "\t\t\t1 setanimloop\n\t\t\t2 playsoundeffect 7\n");
    ASSERT_FALSE(ParserError);
    const Elements c = Code(*p);
    // The time lines at frames 0, 30 and 60 start at 8, 15 and 22.
    const Elements gotoFrame = {P, 0, op_relative_time_add, op_wait_for_frame, P, 22, P, 45, op_goto_frame};
    // A goto pushes both the element to jump to and the frame asked for. Frame 45 has no line of
    // its own, so the target is the next one, frame 60 at element 22.
    EXPECT_TRUE(Contains(c, gotoFrame));
    const Elements gotoZero = {op_wait_for_frame, P, 8, P, 0, op_goto_frame};
    EXPECT_TRUE(Contains(c, gotoZero));
    // Both cases jump past op_switch_end; the first case's miss goes to the
    // second case's value.
    int switchEnd = -1;
    // Collects every op_jump target, so the count checked below shows that the two cases made one
    // jump each.
    std::vector<int> jumps;
    int firstCase = -1;
    for (size_t i = 0; i + 1 < c.size(); ++i) {
        // Operands must be stepped over, or a pushed value that happens to equal an opcode would
        // be taken for one.
        if (c[i] == op_push_int) {
            ++i;
            continue;
        }
        if (c[i] == op_jump)
            jumps.push_back(c[i + 1]);
        if (c[i] == op_case && firstCase < 0)
            firstCase = c[i + 1];
        if (c[i] == op_switch_end && switchEnd < 0)
            switchEnd = static_cast<int>(i);
        // These opcodes keep their operand inline, so the element after them is skipped too. The
        // loop stops one short of the end, which keeps c[i + 1] within the code.
        if (c[i] == op_case || c[i] == op_jump || c[i] == op_check_event || c[i] == op_start_new_and_continue)
            ++i;
    }
    ASSERT_EQ(jumps.size(), 2u);
    EXPECT_EQ(jumps[0], switchEnd + 1);
    EXPECT_EQ(jumps[1], switchEnd + 1);
    // The operand of op_case is where a miss continues: at the push of the next case's value, here
    // 2.
    EXPECT_EQ(c[firstCase], op_push_int);
    EXPECT_EQ(c[firstCase + 1], 2);
    // A switch without cases is its selector and the two ends.
    const Elements empty = {P, 6, op_switch_start, op_switch_end};
    EXPECT_TRUE(Contains(c, empty));
    // Left out, the loop count compiles as 0. The second value of playsoundeffect below does the
    // same, while `random` without its value is refused.
    const Elements loop = {op_wait_for_frame, P, 0, op_set_animation_loop_count};
    EXPECT_TRUE(Contains(c, loop));
    const Elements effect = {op_wait_for_frame, P, 7, P, 0, op_command_play_sound_effect};
    EXPECT_TRUE(Contains(c, effect));
}

TEST_F(Compiler, ParameterChecksAndSamples)
{
    auto p = Compile("events\n\teventwithparametercheck 9\n\t\to\n\t\t\t0 playsound \"Horn\"\n"
                     "\t\t\t1 playsound horn\n\t\t\t2 playsound \"Horn\"\n\teventwithparametercheck 8\n"
                     "\t\t\t1 2\n\t\to\n\t\t\t0 playsfx spark\n");
    ASSERT_FALSE(ParserError);
    const Elements c = Code(*p);
    EXPECT_EQ(Elements(c.begin(), c.begin() + 3), (Elements{P, 9, op_check_event_with_params}));
    // The parameter's number is pushed and read, then the wanted value, and the event number last.
    // Without parameter lines only the event number comes before the opcode.
    const Elements check = {P, 1, op_get_event_param, P, 2, P, 8, op_check_event_with_params};
    EXPECT_TRUE(Contains(c, check));
    // The quoted and the unquoted spelling count as two samples, while the repeated "Horn" shares
    // its entry.
    EXPECT_EQ(p->Dictionary().ResourceNum[rtSampleSound], 2);
    EXPECT_EQ(p->Dictionary().ResourceNum[rtSFX], 1);
}

TEST_F(Compiler, EventParametersOfEventParameters)
{
    auto p = Compile("events\n\t1\n\t\to\n\t\t\t0 setposition geteventparam geteventparam 4\n");
    ASSERT_FALSE(ParserError);
    const Elements c = Code(*p);
    // Nested reads come out innermost first: parameter 4 is read, and its value is the number of
    // the parameter read next.
    const Elements value = {op_wait_for_frame, P, 4, op_get_event_param, op_get_event_param, op_command_set_position};
    EXPECT_TRUE(Contains(c, value));
}

TEST_F(Compiler, IncludesThreeDeepContinueAfterTheIncludedText)
{
    // This text and c.txt end without a line break, so the last number must be closed by the end
    // of the text before reading goes back to the including file. A2 and MAIN prove that it does
    // go back.
    ascript::Files()["a.txt"] = "defines\n\tA 1\ninclude \"b.txt\"\ndefines\n\tA2 2";
    ascript::Files()["b.txt"] = "include \"c.txt\"\ndefines\n\tB 3\n";
    ascript::Files()["c.txt"] = "defines\n\tC 4";
    auto p = Compile("include \"a.txt\"\ndefines\n\tMAIN 5\n");
    ASSERT_FALSE(ParserError);
    for (const char* name : {"a", "a2", "b", "c", "main"})
        EXPECT_NE(p->Dictionary().Find(name, rtConstant), nullptr) << name;
    EXPECT_EQ(p->Dictionary().Find("main", rtConstant)->PositionInResourceArr, 5);
}

TEST_F(Compiler, EventLists)
{
    // Only the enumeration named in the data line is taken, so ET_SE_X stays out. Reading stops at
    // the count, which is not defined itself, and ET_AFTER behind it is lost. ET_C takes the value
    // of ET_B, 5.
    ascript::Files()["ev.lst"] =
        "/* header */\n// a line comment\nenum tEventType {\n    ET_A = 0,\n    ET_B = 5, // five\n"
        "    ET_C = ET_B,\n    ET_D = -3,\n    _ET_NUMBER_OF_EVENTS_ = 6,\n    ET_AFTER = 9,\n};\n"
        "enum tSoundEventType {\n    ET_SE_X = 1,\n};\n";
    // The closing brace is missing on purpose: the end of the text also ends the list.
    ascript::Files()["open.lst"] = "enum tSoundEventType {\n    ET_SE_Y = 4,\n";
    auto p = Compile("data eventlst tEventType \"ev.lst\"\ndata eventlst tSoundEventType \"open.lst\"\n"
                     "defines\n\tAFTER ET_C\n");
    ASSERT_FALSE(ParserError);
    const cCompilerDictionary& d = p->Dictionary();
    const struct {
        const char* name;
        int value;
    } expected[] = {{"et_a", 0}, {"et_b", 5}, {"et_c", 5}, {"et_d", -3}, {"et_se_y", 4}, {"after", 5}};
    for (const auto& e : expected) {
        ASSERT_NE(d.Find(e.name, rtConstant), nullptr) << e.name;
        EXPECT_EQ(d.Find(e.name, rtConstant)->PositionInResourceArr, e.value) << e.name;
    }
    for (const char* absent : {"_et_number_of_events_", "et_after", "et_se_x"})
        EXPECT_EQ(d.Find(absent, rtConstant), nullptr) << absent;
}

TEST_F(Compiler, RefusedScriptsNameTheirLine)
{
    // Lines count from 1 in the text given. A failure is charged to the line that holds the bad
    // statement, so the goto reports 5 and the empty group its header, 2.
    const struct {
        const char* text;
        int line;
        const char* why;
    } cases[] = {
        {"defines\n\tA 1\n12345\n", 3, "a stray number at the top level"},
        {"frobnicate\n", 1, "a word that starts no statement"},
        {"include \"../secret.txt\"\n", 1, "an include climbing out of the folder"},
        {"include \"c:boot.txt\"\n", 1, "a device prefix"},
        {"include \"\\\\root.txt\"\n", 1, "an absolute name"},
        {"include nothing\n", 1, "an include without a quoted name"},
        {"data eventlst x \"../e.lst\"\n", 1, "an event list out of the folder"},
        {"data geometry \"../g\"\n", 1, "a data name out of the folder"},
        {"data nothing x\n", 1, "an unknown data word"},
        {"events\n\t1\n\t\to\n\t\t\t0 frobnicate 1\n", 4, "a line whose command is no command"},
        {"events\n\t1\n\t\to\n\t\t\t0 random 1 2\n", 4, "two values to one command"},
        {"events\n\t1\n\t\to\n\t\t\t0 random\n", 4, "a command without its value"},
        {"events\n\t1\n\t\to\n\t\t\t0 random 1\n\t\t\t10 goto 11\n", 5, "a goto past the last time line"},
        {"events\n\t1\n\t\to\n\t\t\t0 playsound3d s 1 x 2\n", 4, "a float that is no number"},
        {"objectsgroup\n\tg 0\n\t\ta\n", 2, "a group of no entries"},
    };
    for (const auto& c : cases) {
        // The flag is global and Compile does not clear it, so one refused case could otherwise
        // make the next one pass.
        ParserError = false;
        ascript::Files().clear();
        ascript::Files()["c.txt"] = "include \"d.txt\"\n";
        auto p = Compile(c.text);
        EXPECT_TRUE(ParserError) << c.why;
        EXPECT_EQ(p->FailLine(), c.line) << c.why;
    }
}

TEST_F(Compiler, RefusedLimits)
{
    // A fifth open text.
    ascript::Files()["a.txt"] = "include \"b.txt\"\n";
    // With main.txt, the files a, b and c make four open texts, which is allowed; d.txt is the
    // fifth. Its content is valid, so the depth alone is at fault.
    ascript::Files()["b.txt"] = "include \"c.txt\"\n";
    ascript::Files()["c.txt"] = "include \"d.txt\"\n";
    ascript::Files()["d.txt"] = "defines\n\tD 1\n";
    Compile("include \"a.txt\"\n");
    EXPECT_TRUE(ParserError) << "a fifth open text";

    // Each table takes as many lines as its limit allows, and refuses one
    // more.
    const struct {
        const char* why;
        std::string head;
        std::function<std::string(int)> line;
        // The counts leave room for what the head and the built-ins use: 1,500 - 28 = 1,472
        // constants, and 29 nested switches beside the three levels of the head. A `+0 sendevent
        // 1` line takes seven elements, so 2,000 lines make about 14,000 and 3,000 pass 20,000.
        // Those lines are relative and do not run into the limit of 300 time lines.
        int fits;
        int refused;
    } limits[] = {
        {"1,500 entries, 28 of them built in", "defines\n", [](int i) { return "\tc" + std::to_string(i) + " 1\n"; },
         1472, 1473},
        {"300 time lines", "events\n\t1\n\t\to\n",
         [](int i) { return "\t\t\t" + std::to_string(i) + " random 1\n"; }, 300, 301},
        {"32 cases", "events\n\t1\n\t\to\n\t\t\tswitch 1\n",
         [](int i) { return "\t\t\t\tcase " + std::to_string(i) + "\n"; }, 32, 33},
        {"32 open blocks", "events\n\t1\n\t\to\n", [](int i) { return std::string(3 + i, '\t') + "switch 1\n"; },
         29, 30},
        {"20,000 elements", "events\n\t1\n\t\to\n", [](int) { return std::string("\t\t\t+0 sendevent 1\n"); },
         2000, 3000},
    };
    for (const auto& limit : limits) {
        for (int count : {limit.fits, limit.refused}) {
            std::string text = limit.head;
            for (int i = 0; i < count; ++i)
                text += limit.line(i);
            ParserError = false;
            Compile(text);
            // One comparison covers both directions: an error at the allowed count fails, and so
            // does silence at the refused one.
            EXPECT_EQ(ParserError, count == limit.refused) << limit.why << ", " << count << " lines";
        }
    }
}

}  // namespace
