// The arena script compiler: one pass over the script, its includes and its
// event lists, writing byte code and a table of named objects, animations,
// samples and effects for the loader to turn into the arena's world.
#pragma once

#include <cstdint>

#include "Global/src/arenascript/GenericParser.h"

enum tScriptParserState {
    csNoMoreBlocks = 0,
    csMain = 1,
    csDefine = 2,
    csAnimations = 3,
    csEvents = 4,
    csEventsObjects = 5,
    csFrames = 6,
    csObjectsGroup = 7,
    csObjectsGroupElements = 8,
    csSwitch = 9,
    csCase = 10,
    csIncludeFile_Loaded = 11,
    csEventsENUMFile_Loaded = 12,
};

enum tScriptPhase {
    SP_InitInitialData = 0,
    SP_LoadingGeometry,
    SP_LoadingAnimationKeys,
    SP_LoadingSound,
    SP_SoundLoaded,
    SP_LoadingEffects,
    SP_EffectsLoaded,
    SP_AllocationDone,
};

struct cNodesStack {
    static constexpr int kMaxDepth = 32;
    int Depth = 0;
    tScriptParserState NodesArr[kMaxDepth] = {};
};

// The frame table of one object section: where each distinct frame's time
// line starts, for goto.
struct cScriptLinePos {
    int32_t FrameNum;
    int32_t CodePos;
};
struct cScriptLines {
    static constexpr int kMaxLines = 300;
    int Pos = 0;
    int frame = 0;
    cScriptLinePos PosArr[kMaxLines] = {};
};

class cScriptParser : public cGenericParser {
public:
    static constexpr int kMaxCode = 20000;
    static constexpr int kMaxCases = 32;

    // Starts reading "stadii\ascripts\" + fileName.
    explicit cScriptParser(const char* fileName);

    // One top-level statement, or the end of an include's read.
    void NodeMain();
    // Compiles on until a read is outstanding (false) or the script is over
    // or refused (true).
    bool CompileStep();
    // Appends the final op_end once the compile is over.
    void FinishCode();

    const tElement* Code() const { return m_pCompiledScript; }
    int CodeLength() const { return m_nCodePos; }
    const cCompilerDictionary& Dictionary() const { return m_CompilerDictionary; }

    TString<40> m_AnimationFileName;
    TString<40> m_SoundFileName;
    TString<40> m_ObjectsFileName;
    TString<40> m_EffectsFileName;
    int m_EventNumber = 0;
    int m_ObjectArrSize = 0;
    int m_ObjectListSize = 0;
    int m_ObjectGroupBaseElement = 0;
    TString<40> m_ObjectName;
    cNodesStack m_NodesStack;
    int m_NextEventJump = -1;
    int m_NextObjectJump = -1;
    tScriptPhase m_AllocationPhase = SP_InitInitialData;
    tScriptParserState m_CompilerState = csMain;
    // The driver finishes each read within its call instead of coming back
    // for it next frame.
    bool m_bWaitForReads = false;

private:
    void NodeEvents();
    void NodeEventObjects();
    void NodeScriptLine();
    void NodeDefines();
    void NodeAnimations();
    void NodeObjectsGroup();
    void NodeFlagList(uint8_t tObjectEntry::*flag);
    void NodeData();
    void ProcessEventsLst();
    void CloseEventsLst();
    void AddObject(const TString<40>& name);
    void AddDummyObject(int num);
    void CompileScriptLines();
    void ProcessCommands();
    void ProcessValue();
    void ProcessResource(tResourceType t);
    void ProcessFloat();
    void SkipLineComments();

    bool OpenBlock(tScriptParserState label);
    void CloseBlock();
    // The current token begins a line indented at least to the open block.
    bool ItemStarts() const;
    // The current token stands on the line of the one before it.
    bool TokenOnLine() const;
    // The value of a number, or of the constant a name names (0 for none).
    int NumberOrConstant() const;
    cCompilerDictionaryEntry* AddEntry(const char* name, tResourceType type, int position);

    // Returns the position written, -1 when the code is full.
    int Emit(int32_t value);
    void Push(int32_t value);
    void Patch(int at, int target);

    int m_EventListSP = -1;
    int m_nCodePos = 0;
    tElement m_pCompiledScript[kMaxCode] = {};
    cScriptLines m_ScriptLines;
};

// A double truncated to a 32-bit integer, without the undefined cases:
// values beyond the range hold at its ends, and not-a-number gives 0.
int32_t ScriptTruncate(double value);
