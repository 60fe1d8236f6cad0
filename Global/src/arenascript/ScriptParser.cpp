/*
 * Compiles an arena script by recursive descent into byte code plus a dictionary of the things it
 * names. CompileStep drives the work: it sits out file reads and then lets NodeMain hand each
 * top-level statement to its routine. Indentation alone closes blocks, since OpenBlock raises the
 * depth that ItemStarts holds against a line's tabs. Operands are pushed ahead of the opcode that
 * pops them, and forward jumps are written as 0 and patched once their target is known.
 * ParserError stops the parsing loops, so a routine that fails may return with its blocks still
 * open.
 */
#include "Global/src/arenascript/ScriptParser.h"

#include <cstdio>
#include <cstring>

#include "bWare/inc/bFile.h"
#include "bWare/inc/bStrings.h"

namespace {

struct tBuiltIn {
    const char* name;
    // A token number in kKeywords, an opcode in kCommands.
    int value;
};

const tBuiltIn kKeywords[] = {
    {"defines", tkDefines}, {"enum", tkEnum}, {"animations", tkAnimations}, {"events", tkEvents},
    {"eventwithparametercheck", tkEventWithParameterCheck}, {"objectsgroup", tkObjectsGroup},
    {"switch", tkSwitch}, {"case", tkCase}, {"getstring", tkGetString},
};

// A new command needs more than a row here: the default branch of ProcessCommands writes one
// operand, so a command with more of them needs its own case there, pushing in the reverse of the
// order in which cTask::Run pops.
const tBuiltIn kCommands[] = {
    {"playanim", op_command_play_animation},
    {"playanimbackwards", op_command_play_animation_backwards},
    {"setanimspeed", op_set_animation_speed},
    {"setanimloop", op_set_animation_loop_count},
    {"playsound", op_command_play_sound},
    {"playsound3d", op_command_play_sound_3d},
    {"playsoundeffect", op_command_play_sound_effect},
    {"createamboneshot", op_command_create_amb_one_shot},
    {"addoneshot", op_command_add_amb_one_shot},
    {"createamblooping", op_command_create_amb_looping},
    {"playsfx", op_command_play_sfx},
    {"random", op_command_random},
    {"sendevent", op_command_send_event},
    {"setposition", op_command_set_position},
    {"setvisible", op_command_set_visibility},
    {"goto", op_goto_frame},
    {"skiptoframe", op_skip_to_frame},
    {"startcrowdwave", op_command_start_crowd_wave},
};

// Object numbers of one script stay far below this; a group whose size
// would pass it is refused before its arithmetic can overflow.
constexpr int kMaxObjectNumber = 1 << 20;

// The match is exact, so callers pass the word in lower case, as TokenName holds it;
// TokenNameWithCase serves where case matters.
bool Is(const TString<40>& name, const char* word) { return std::strcmp(name.s, word) == 0; }

}  // namespace

int32_t ScriptTruncate(double value)
{
    // Not-a-number is the one value unequal to itself. It has to be caught first, because both
    // range tests below are false for it and it would reach the cast.
    if (!(value == value))
        return 0;
    if (value >= 2147483647.0)
        return 2147483647;
    // The lowest value is spelled as a difference because 2147483648 does not fit an int, so
    // negating it would not give an int constant.
    if (value <= -2147483648.0)
        return -2147483647 - 1;
    // The cast drops the fraction toward zero: 3.9 gives 3 and -3.9 gives -3.
    return static_cast<int32_t>(value);
}

cScriptParser::cScriptParser(const char* fileName)
{
    // The results of the built-in entries below are used without a null test, which rests on the
    // table being emptied here: 28 names go into room for 1,500.
    m_CompilerDictionary.Clear();
    for (const tBuiltIn& k : kKeywords)
        m_CompilerDictionary.AddCompilerEntry(k.name, rtKeyword, k.value);
    cCompilerDictionaryEntry* function = m_CompilerDictionary.AddCompilerEntry("geteventparam", rtFunction, 0);
    function->FunctionEntry.ParamsCount = 1;
    function->FunctionEntry.OpCode = op_get_event_param;
    for (const tBuiltIn& c : kCommands) {
        cCompilerDictionaryEntry* command = m_CompilerDictionary.AddCompilerEntry(c.name, rtCommand, 0);
        command->CommandEntry = static_cast<tOpCodeENUM>(c.value);
    }
    // Sealing follows the last built-in and precedes the first script text, so the names a script
    // adds come after the seal.
    m_CompilerDictionary.SealBuiltIns();
    OpenText(fileName);
    m_CompilerState = csMain;
    m_NextEventJump = m_NextObjectJump = -1;
    Token = tkNone;
    m_AllocationPhase = SP_InitInitialData;
}

bool cScriptParser::CompileStep()
{
    for (;;) {
        if (ParserError)
            return true;
        if (TextFile != nullptr) {
            // With m_bWaitForReads set this spins until the read is over, so the return of false
            // below is not taken.
            while (m_bWaitForReads && !bIsAsyncDone(TextFile)) {
            }
            if (!bIsAsyncDone(TextFile))
                return false;
            bClose(TextFile);
            TextFile = nullptr;
        }
        // The end of the text counts only in csMain. In the two loaded states a freshly read file
        // still waits for NodeMain to take it up, whatever the last token was.
        if (Token == tkEOF && m_CompilerState == csMain)
            return true;
        NodeMain();
    }
}

void cScriptParser::FinishCode()
{
    // Writes without a bounds test, relying on Emit to stop two elements short: the code position
    // is then at most 19,998, which leaves 19,999 for the element past the end. Call it once,
    // after CompileStep has returned true.
    m_pCompiledScript[m_nCodePos++].i = op_end;
}

int cScriptParser::Emit(int32_t value)
{
    // Two elements stay free: the final op_end and the one element past it
    // that the loader copies.
    if (m_nCodePos >= kMaxCode - 2) {
        Fail("the script's code passes 20,000 elements");
        return -1;
    }
    // The position returned is that of the element just written, which callers keep to fill in a
    // jump target later.
    m_pCompiledScript[m_nCodePos].i = value;
    return m_nCodePos++;
}

void cScriptParser::Push(int32_t value)
{
    Emit(op_push_int);
    Emit(value);
}

// A position of -1 is skipped. It stands for a failed Emit, and in a switch for the first case,
// which has no earlier case to link to it.
void cScriptParser::Patch(int at, int target)
{
    if (at >= 0)
        m_pCompiledScript[at].i = target;
}

// The depth also bounds recursion: nested switches call NodeScriptLine again, and each level opens
// two blocks, so the limit of 32 stops them.
bool cScriptParser::OpenBlock(tScriptParserState label)
{
    if (m_NodesStack.Depth >= cNodesStack::kMaxDepth) {
        Fail("blocks are nested more than 32 deep");
        return false;
    }
    // Only the depth steers the parse here; the label records what kind of block was opened.
    m_NodesStack.NodesArr[m_NodesStack.Depth++] = label;
    return true;
}

void cScriptParser::CloseBlock()
{
    if (m_NodesStack.Depth > 0)
        --m_NodesStack.Depth;
}

bool cScriptParser::ItemStarts() const
{
    // LastTokenInLine is true for a token that begins a line. Extra tabs are accepted: at depth 2
    // a line with 2 or more tabs belongs to the block, while one with a single tab ends this loop
    // and is then offered to the enclosing one.
    return !ParserError && Token != tkEOF && LastTokenInLine && m_TabCount >= m_NodesStack.Depth;
}

bool cScriptParser::TokenOnLine() const
{
    return !ParserError && Token != tkEOF && !LastTokenInLine;
}

int cScriptParser::NumberOrConstant() const
{
    if (Token == tkName) {
        // Only constants are looked up, so an object or sample of the same name is not taken for a
        // number.
        const cCompilerDictionaryEntry* constant = m_CompilerDictionary.Find(TokenName.c_str(), rtConstant);
        return constant != nullptr ? constant->PositionInResourceArr : 0;
    }
    return ScriptTruncate(TokenValue);
}

cCompilerDictionaryEntry* cScriptParser::AddEntry(const char* name, tResourceType type, int position)
{
    cCompilerDictionaryEntry* entry = m_CompilerDictionary.AddCompilerEntry(name, type, position);
    if (entry == nullptr)
        Fail("the script names more than 1,500 things");
    return entry;
}

void cScriptParser::NodeMain()
{
    if (ParserError)
        return;
    // The read begun by an include or an event list has ended. The buffered line and token belong
    // to the text before it, so they are cleared to make the next token come from the new file.
    if (m_CompilerState == csIncludeFile_Loaded || m_CompilerState == csEventsENUMFile_Loaded) {
        const bool eventList = m_CompilerState == csEventsENUMFile_Loaded;
        TokenName.Clear();
        m_CurrentLine.Clear();
        m_CurrentLineLength = 0;
        m_CurrentLinePos = 0;
        m_CompilerState = csMain;
        if (eventList) {
            // An event list is C source, whose tabs mean nothing to the block rules, so layout is
            // off until CloseEventsLst turns it on again.
            m_bIgnoreLayout = 1;
            GetNextToken();
            ProcessEventsLst();
        }
        // Loads the token that the next NodeMain call will dispatch on; each statement routine
        // likewise leaves the first token it did not use.
        GetNextToken();
        return;
    }
    switch (Token) {
    case tkNone:
        GetNextToken();
        return;
    case tkEOF:
        return;
    case tkDefines:
        NodeDefines();
        return;
    case tkAnimations:
        NodeAnimations();
        return;
    case tkEvents:
        NodeEvents();
        return;
    case tkObjectsGroup:
        NodeObjectsGroup();
        return;
    case tkName:
        break;
    case tkNumber: {
        char what[80];
        std::snprintf(what, sizeof what, "the number %.10g starts no statement", TokenValue);
        Fail(what);
        return;
    }
    default:
        Fail("the token starts no statement");
        return;
    }
    // These words are ordinary names and not keywords, so they act as statements only here and
    // remain usable as names elsewhere.
    if (Is(TokenName, "objectsbelowice")) {
        NodeFlagList(&tObjectEntry::AboveIce);
    } else if (Is(TokenName, "objectswithtransparentside")) {
        NodeFlagList(&tObjectEntry::NonTransparentSide);
    } else if (Is(TokenName, "glassobjects")) {
        NodeFlagList(&tObjectEntry::SolidObject);
    } else if (Is(TokenName, "donotanimateinreplay")) {
        NodeFlagList(&tObjectEntry::AnimateInReplay);
    } else if (Is(TokenName, "data")) {
        NodeData();
    } else if (Is(TokenName, "include")) {
        IncludeFile();
        FileIsLoading = 1;
        m_CompilerState = csIncludeFile_Loaded;
    } else {
        char what[80];
        std::snprintf(what, sizeof what, "\"%s\" starts no statement", TokenNameWithCase.c_str());
        Fail(what);
    }
}

// Clears one flag, chosen by the member pointer, on each listed object. Objects must have been
// declared earlier in the script: a name the dictionary does not yet hold as an object is passed
// over without an error.
void cScriptParser::NodeFlagList(uint8_t tObjectEntry::*flag)
{
    GetNextToken();
    if (!OpenBlock(csObjectsGroup))
        return;
    while (ItemStarts()) {
        cCompilerDictionaryEntry* object = m_CompilerDictionary.Find(TokenName.c_str(), rtObject);
        if (Token == tkName && object != nullptr)
            object->ObjectEntry.*flag = 0;
        GetNextToken();
    }
    CloseBlock();
}

void cScriptParser::NodeData()
{
    GetNextToken();
    // Copied because the next GetNextToken overwrites TokenName.
    const TString<40> word = TokenName;
    if (Is(word, "eventlst")) {
        GetNextToken();
        IncludeFile();
        FileIsLoading = 1;
        m_CompilerState = csEventsENUMFile_Loaded;
        // The list is read to its own end, never on into the script.
        m_EventListSP = InputFile.TextSP;
        // The floor is lifted again in CloseEventsLst, which also uses m_EventListSP to tell which
        // texts belong to the list.
        InputFile.m_Floor = m_EventListSP;
        return;
    }
    TString<40>* target = nullptr;
    if (Is(word, "animation"))
        target = &m_AnimationFileName;
    else if (Is(word, "sound"))
        target = &m_SoundFileName;
    else if (Is(word, "geometry"))
        target = &m_ObjectsFileName;
    else if (!Is(word, "effects")) {
        Fail("data names no animation, sound, geometry, effects or eventlst file");
        return;
    }
    GetNextToken();
    if (Token != tkName && Token != tkString) {
        Fail("data lacks its file name");
        return;
    }
    if (!ScriptFileNameIsSafe(TokenName.c_str())) {
        Fail("the file name leads out of the script folder");
        return;
    }
    if (target != nullptr) {
        target->Set(TokenName.c_str());
    } else {
        char path[96];
        const int n = std::snprintf(path, sizeof path, "%s%s.sfx", sScriptDataFolderName, TokenName.c_str());
        // snprintf returns the length the whole path needs, even if it was cut to fit the buffer,
        // so an overlong path is refused here instead of being stored shortened.
        if (n >= static_cast<int>(sizeof m_EffectsFileName.s)) {
            Fail("the effects file's path passes 39 characters");
            return;
        }
        m_EffectsFileName.Set(path);
    }
    GetNextToken();
}

void cScriptParser::NodeDefines()
{
    GetNextToken();
    if (!OpenBlock(csDefine))
        return;
    while (ItemStarts()) {
        if (Token != tkName) {
            Fail("a define starts with its name");
            break;
        }
        const TString<40> name = TokenName;
        GetNextToken();
        // The value may be an earlier constant: after "A 5", the line "B A" gives B the value 5. A
        // name that is no constant gives 0.
        const int value = NumberOrConstant();
        GetNextToken();
        AddEntry(name.c_str(), rtConstant, value);
    }
    CloseBlock();
}

void cScriptParser::NodeAnimations()
{
    GetNextToken();
    if (!OpenBlock(csAnimations))
        return;
    while (ItemStarts()) {
        if (Token != tkName) {
            Fail("an animation starts with its name");
            break;
        }
        const TString<40> name = TokenName;
        GetNextToken();
        const int start = NumberOrConstant();
        GetNextToken();
        const int end = NumberOrConstant();
        GetNextToken();
        // Anything after the two frames is ignored. It must be consumed, since a token in mid-line
        // would make ItemStarts false and end the whole animations block.
        while (TokenOnLine())
            GetNextToken();
        cCompilerDictionaryEntry* entry = AddEntry(name.c_str(), rtAnimation, -1);
        if (entry == nullptr)
            break;
        entry->AnimationEntry.StartFrame = start;
        entry->AnimationEntry.EndFrame = end;
    }
    CloseBlock();
}

// Declares groups as a name, an optional array size and an indented list of elements. The elements
// enter the dictionary first and the group last, because the group's entry needs their count and
// the number of the first one. A group of size 4 with 3 elements stands for 12 objects, and index
// 2 begins at base + 2 * 3, which is how op_start_new_and_continue finds it.
void cScriptParser::NodeObjectsGroup()
{
    GetNextToken();
    if (!OpenBlock(csObjectsGroup))
        return;
    while (ItemStarts()) {
        if (Token != tkName) {
            Fail("a group starts with its name");
            break;
        }
        m_ObjectName = TokenName;
        GetNextToken();
        // A group without a size gets 1, not 0, so it still counts as an array and AddObject
        // pushes an index for it.
        m_ObjectArrSize = 1;
        if (TokenOnLine()) {
            m_ObjectArrSize = NumberOrConstant();
            if (m_ObjectArrSize < 1 || m_ObjectArrSize > cCompilerDictionary::kMaxEntries) {
                Fail("a group's array size lies outside 1 to 1,500");
                break;
            }
            GetNextToken();
        }
        if (!OpenBlock(csObjectsGroup))
            break;
        m_ObjectListSize = 0;
        while (ItemStarts()) {
            cCompilerDictionaryEntry* element = AddEntry(TokenName.c_str(), rtObject, -1);
            if (element == nullptr)
                break;
            if (m_ObjectListSize++ == 0)
                m_ObjectGroupBaseElement = element->PositionInResourceArr;
            GetNextToken();
        }
        CloseBlock();
        const int counter = m_CompilerDictionary.ResourceNum[rtObject];
        // Both factors are at most 1,500, so the product is at most 2,250,000 and fits an int, yet
        // it can pass the limit of 1,048,576.
        if (counter + m_ObjectArrSize * m_ObjectListSize > kMaxObjectNumber) {
            Fail("the groups reserve too many objects");
            break;
        }
        if (m_CompilerDictionary.AddObjectsGroup(m_ObjectName.c_str(), m_ObjectArrSize, m_ObjectListSize,
                                                 m_ObjectGroupBaseElement) == nullptr)
            Fail("the script names more than 1,500 things");
    }
    CloseBlock();
}

// Each event becomes a test, a jump target, its object sections and op_end. For event 7 the plain
// form is op_push_int, 7, op_check_event, target. A thread whose event does not match jumps to the
// next event's test; one that matches runs into op_end and so does not reach later sections for
// the same event.
void cScriptParser::NodeEvents()
{
    if (!OpenBlock(csEvents))
        return;
    GetNextToken();
    while (ItemStarts()) {
        if (!OpenBlock(csEvents))
            break;
        const bool paramCheck = Token == tkEventWithParameterCheck;
        if (paramCheck) {
            GetNextToken();
            m_EventNumber = NumberOrConstant();
            GetNextToken();
            if (!OpenBlock(csEvents))
                break;
            // Each line compares one event parameter with one value. "2 5" pushes 2, turns it into
            // parameter 2 of the event, then pushes 5, leaving a pair that
            // op_check_event_with_params compares.
            while (ItemStarts()) {
                ProcessValue();
                Emit(op_get_event_param);
                ProcessValue();
            }
            CloseBlock();
        } else {
            m_EventNumber = NumberOrConstant();
            GetNextToken();
        }
        // The event number goes on top of the pairs, because the check pops it first and takes all
        // that remains on the stack as pairs.
        Push(m_EventNumber);
        Emit(paramCheck ? op_check_event_with_params : op_check_event);
        const int next = Emit(0);
        m_NextEventJump = next;
        while (ItemStarts())
            NodeEventObjects();
        Emit(op_end);
        // The target lies behind the op_end, so a failed test skips that as well.
        Patch(next, m_nCodePos);
        m_NextEventJump = -1;
        CloseBlock();
    }
    CloseBlock();
}

// Compiles one object's section. The thread running the event starts a new thread at the element
// after the jump target, then jumps past the section, so the sections of one event run side by
// side. The closing op_end ends the object's thread.
void cScriptParser::NodeEventObjects()
{
    if (!OpenBlock(csEventsObjects))
        return;
    // Frames and goto targets are local to a section, so the table and the running frame start
    // over.
    m_ScriptLines.Pos = 0;
    m_ScriptLines.frame = 0;
    if (Token != tkName) {
        Fail("an object line starts with the object's name");
        return;
    }
    m_ObjectName = TokenName;
    GetNextToken();
    // A dummy takes its number from the event, so sections named dummy under the same event number
    // share one object.
    if (Is(m_ObjectName, "dummy"))
        AddDummyObject(m_EventNumber);
    else
        AddObject(m_ObjectName);
    Emit(op_start_new_and_continue);
    const int next = Emit(0);
    m_NextObjectJump = next;
    while (ItemStarts())
        NodeScriptLine();
    Emit(op_end);
    Patch(next, m_nCodePos);
    m_NextObjectJump = -1;
    CloseBlock();
}

void cScriptParser::AddObject(const TString<40>& name)
{
    cCompilerDictionaryEntry* object = m_CompilerDictionary.Find(name.c_str(), rtObject);
    if (object == nullptr)
        object = AddEntry(name.c_str(), rtObject, -1);
    if (object == nullptr)
        return;
    // The index goes below the object number, since the interpreter pops the number first and
    // needs that object's ArraySize to know whether an index follows.
    if (object->ObjectEntry.ArraySize != 0) {
        if (TokenOnLine())
            ProcessValue();
        else
            Push(0);
    }
    Push(object->PositionInResourceArr);
}

void cScriptParser::AddDummyObject(int num)
{
    char name[40];
    std::snprintf(name, sizeof name, "dummy%d", num);
    cCompilerDictionaryEntry* object = m_CompilerDictionary.Find(name, rtObject);
    if (object == nullptr) {
        object = AddEntry(name, rtObject, -1);
        if (object == nullptr)
            return;
        object->ObjectEntry.Dummy = 1;
    }
    Push(object->PositionInResourceArr);
}

// A switch leaves its value on the stack while the cases are tried. A case that matches consumes
// it and jumps past op_switch_end; if none matches, op_switch_end drops it. Either way the stack
// ends as it began.
void cScriptParser::NodeScriptLine()
{
    if (Token != tkSwitch) {
        CompileScriptLines();
        return;
    }
    if (!OpenBlock(csSwitch))
        return;
    GetNextToken();
    ProcessValue();
    Emit(op_switch_start);
    int nextCase = -1;
    int ends[kMaxCases];
    int endCount = 0;
    while (ItemStarts()) {
        if (!OpenBlock(csCase))
            return;
        // The previous case, if it does not match, continues here with its value still on the
        // stack.
        Patch(nextCase, m_nCodePos);
        GetNextToken();
        ProcessValue();
        Emit(op_case);
        nextCase = Emit(0);
        while (ItemStarts())
            NodeScriptLine();
        Emit(op_jump);
        if (endCount >= kMaxCases) {
            Fail("a switch holds more than 32 cases");
            return;
        }
        ends[endCount++] = Emit(0);
        CloseBlock();
    }
    Patch(nextCase, m_nCodePos);
    Emit(op_switch_end);
    // The ends point behind op_switch_end, whose pop would otherwise take a value that the
    // matching case has already removed.
    for (int i = 0; i < endCount; ++i)
        Patch(ends[i], m_nCodePos);
    CloseBlock();
}

void cScriptParser::CompileScriptLines()
{
    // Taken before the time is pushed, so that a goto to this line runs its time instruction
    // again.
    const int lineStart = m_nCodePos;
    const bool relative = Token == tkPlus;
    if (relative)
        GetNextToken();
    if (Token != tkNumber && (Token != tkName || m_CompilerDictionary.Find(TokenName.c_str(), rtCommand) != nullptr)) {
        Fail("a script line starts with its frame");
        return;
    }
    const int value = NumberOrConstant();
    GetNextToken();
    cScriptLines& lines = m_ScriptLines;
    // The running frame serves only the goto table. After a line at 10, "+5" is entered as frame
    // 15, while the code carries 5 for op_relative_time_add.
    lines.frame = relative ? lines.frame + value : value;
    // Lines in a row at the same frame share one entry, that of the first, so a goto replays them
    // all.
    if (lines.Pos == 0 || lines.PosArr[lines.Pos - 1].FrameNum != lines.frame) {
        if (lines.Pos >= cScriptLines::kMaxLines) {
            Fail("an object holds more than 300 time lines");
            return;
        }
        lines.PosArr[lines.Pos].FrameNum = lines.frame;
        lines.PosArr[lines.Pos].CodePos = lineStart;
        ++lines.Pos;
    }
    Push(value);
    Emit(relative ? op_relative_time_add : op_absolute_time_set);
    ProcessCommands();
}

void cScriptParser::ProcessCommands()
{
    const cCompilerDictionaryEntry* command =
        Token == tkName ? m_CompilerDictionary.Find(TokenName.c_str(), rtCommand) : nullptr;
    if (command == nullptr) {
        Fail(TokenOnLine() ? "the line's command is no command" : "the line lacks its command");
        return;
    }
    const tOpCodeENUM opcode = command->CommandEntry;
    // The wait precedes the operands, so while a thread waits nothing of this command lies on the
    // stack, and event parameters are read after it.
    Emit(op_wait_for_frame);
    GetNextToken();
    // Every command but two needs an operand; one missing would take the
    // first token of the next line.
    const bool optional = opcode == op_set_animation_loop_count;
    if (!optional && !TokenOnLine()) {
        Fail("the command lacks its operands");
        return;
    }
    switch (opcode) {
    case op_set_animation_loop_count:
        if (TokenOnLine())
            ProcessValue();
        else
            Push(0);
        break;
    case op_command_play_sound:
        ProcessResource(rtSampleSound);
        break;
    case op_command_play_sound_3d:
    case op_command_add_amb_one_shot:
        ProcessResource(rtSampleSound);
        for (int i = 0; i < 3; ++i)
            ProcessFloat();
        break;
    case op_command_play_sound_effect:
        ProcessValue();
        if (TokenOnLine())
            ProcessValue();
        else
            Push(0);
        break;
    case op_command_create_amb_one_shot:
        for (int i = 0; i < 4; ++i)
            ProcessFloat();
        break;
    case op_command_create_amb_looping:
        ProcessResource(rtSampleSound);
        for (int i = 0; i < 13; ++i)
            ProcessFloat();
        break;
    case op_command_play_sfx:
        ProcessResource(rtSFX);
        break;
    case op_goto_frame: {
        const int frame = NumberOrConstant();
        GetNextToken();
        const cScriptLines& lines = m_ScriptLines;
        // Searches back for the last line before the frame and takes the one after it. With lines
        // at 0, 10 and 20, goto 10 and goto 5 both land on the line at 10, while goto 25 fails.
        // Lines further down are not yet in the table, so goto cannot name them.
        int below = lines.Pos - 1;
        while (below >= 0 && lines.PosArr[below].FrameNum >= frame)
            --below;
        const int target = below + 1;
        if (target >= lines.Pos) {
            Fail("goto names a frame past the object's last time line");
            return;
        }
        // Position first, frame second: op_goto_frame pops them in reverse.
        Push(lines.PosArr[target].CodePos);
        Push(frame);
        break;
    }
    case op_skip_to_frame: {
        const int frame = NumberOrConstant();
        GetNextToken();
        Push(frame);
        break;
    }
    default:
        ProcessValue();
        break;
    }
    if (TokenOnLine()) {
        Fail("the line holds more than one command");
        return;
    }
    Emit(opcode);
}

// Pushes the value of one operand. Every branch consumes at least one token, on which the loops
// that call this rely to come to an end.
void cScriptParser::ProcessValue()
{
    switch (Token) {
    case tkNumber:
        Push(ScriptTruncate(TokenValue));
        GetNextToken();
        return;
    case tkName: {
        // Any kind: a group gives its number alone.
        const cCompilerDictionaryEntry* entry = m_CompilerDictionary.FindAny(TokenName.c_str());
        if (entry != nullptr)
            Push(entry->PositionInResourceArr);
        GetNextToken();
        return;
    }
    case tkFunction: {
        // geteventparam of geteventparam of ...: counted, not recursed, so
        // that no run of them can exhaust the stack.
        int calls = 0;
        while (Token == tkFunction) {
            ++calls;
            GetNextToken();
        }
        // The token is no longer a function, so this call goes one level deep. For two
        // geteventparam before 2 the code is a push of 2 followed by two lookups, the inner one
        // first.
        ProcessValue();
        for (int i = 0; i < calls; ++i)
            Emit(op_get_event_param);
        return;
    }
    case tkGetString:
        GetNextToken();
        if (Token == tkName) {
            // The hash is taken of the name as typed, so its case matters.
            Push(static_cast<int32_t>(bStringHash(TokenNameWithCase.c_str())));
            GetNextToken();
        }
        return;
    default:
        GetNextToken();
        return;
    }
}

void cScriptParser::ProcessResource(tResourceType t)
{
    if (Token == tkFunction || Token == tkNumber) {
        ProcessValue();
        return;
    }
    if (Token != tkString && Token != tkName) {
        GetNextToken();
        return;
    }
    // A quoted name keeps its case, so "Horn" and horn are two samples.
    const char* name = Token == tkString ? TokenNameWithCase.c_str() : TokenName.c_str();
    const cCompilerDictionaryEntry* entry = m_CompilerDictionary.Find(name, t);
    // First use declares a sample or effect; later uses find the same entry and push the same
    // number.
    if (entry == nullptr)
        entry = AddEntry(name, t, -1);
    if (entry != nullptr)
        Push(entry->PositionInResourceArr);
    GetNextToken();
}

void cScriptParser::ProcessFloat()
{
    // The line test keeps a short list of numbers from taking the frame number of the next line.
    if (Token != tkNumber || !TokenOnLine()) {
        Fail("the command lacks a number");
        return;
    }
    const float value = static_cast<float>(TokenValue);
    int32_t bits;
    // The float's bit pattern travels as an integer: 1.0 is pushed as 1065353216, and PopFloat
    // turns it back without rounding.
    std::memcpy(&bits, &value, sizeof bits);
    Push(bits);
    GetNextToken();
}

void cScriptParser::SkipLineComments()
{
    while (Token == tkSlash) {
        GetNextToken();
        if (Token == tkSlash) {
            // Moving to the end of the buffered line discards the comment's text. The loop then
            // meets the next line's first token, which may begin another comment. A single slash
            // is just dropped.
            m_CurrentLinePos = m_CurrentLineLength;
            GetNextChar();
            GetNextToken();
        }
    }
}

// Reads an enum's members as constants. The first loop looks for the enum's name among the first
// 50 tokens and the second takes the members; CloseEventsLst then returns to the script on each
// way out.
void cScriptParser::ProcessEventsLst()
{
    bool inEnum = false;
    for (int examined = 0;; ++examined) {
        SkipLineComments();
        if (Token == tkEOF || ParserError) {
            CloseEventsLst();
            return;
        }
        if (examined >= 50)
            break;
        if (Token == tkEnum) {
            inEnum = true;
        } else if (inEnum && Token == tkName && (Is(TokenName, "teventtype") || Is(TokenName, "tsoundeventtype"))) {
            // Steps from the enum's name to its brace; the call after the loop goes on to the
            // first member.
            GetNextToken();
            break;
        }
        GetNextToken();
    }
    GetNextToken();
    for (;;) {
        SkipLineComments();
        if (Token == tkEOF || ParserError)
            break;
        if (Token == tkName) {
            if (Is(TokenName, "_et_number_of_events_") || Is(TokenName, "_et_se_number_of_events_"))
                break;
            const TString<40> name = TokenName;
            // For "A = 3," these two calls reach = and then 3. The call after the value reaches
            // the comma and the one closing the loop the next name, so members need an explicit
            // value.
            GetNextToken();
            GetNextToken();
            const int value = NumberOrConstant();
            GetNextToken();
            if (AddEntry(name.c_str(), rtConstant, value) == nullptr)
                break;
        }
        GetNextToken();
    }
    CloseEventsLst();
}

void cScriptParser::CloseEventsLst()
{
    // Drops the list's text and whatever it opened above itself, leaving the script's own text on
    // top.
    while (InputFile.TextSP >= m_EventListSP && InputFile.TextSP >= 0)
        InputFile.PopText();
    InputFile.m_Floor = -1;
    m_EventListSP = -1;
    // What is left of the buffered line belongs to the list, so it is skipped.
    m_CurrentLinePos = m_CurrentLineLength;
    // The list may have ended with its own text; the script reads on. The
    // next line is read with layout on, so that its tabs count.
    if (!ParserError)
        ch = ' ';
    m_bIgnoreLayout = 0;
    GetNextChar();
}
