// The layer beneath the arena script compiler: the stack of loaded texts (a
// script, its includes and its event lists), the line reader and the
// tokeniser. The language is laid out by tabs, so every token also carries
// whether it begins a line and how deeply that line is indented.
#pragma once

#include <cstdint>

#include "Global/src/arenascript/CompilerDictionary.h"

class bFile;

enum tToken {
    tkNone = 0,
    tkStartOfBlock = 1,
    tkEndOfBlock = 2,
    tkAssign = 3,
    tkPoint = 4,
    tkSlash = 5,
    tkStar = 6,
    tkBegin = 7,
    tkEnd = 8,
    tkBeginPar = 9,
    tkEndPar = 10,
    tkLeftBrack = 11,
    tkRightbrack = 12,
    tkComma = 13,
    tkPlus = 14,
    tkMinus = 15,
    tkString = 16,
    tkName = 17,
    tkNumber = 18,
    tkFunction = 19,
    tkSwitch = 20,
    tkCase = 21,
    tkDefines = 22,
    tkAnimations = 23,
    tkDefineFunctions = 24,
    tkEnum = 25,
    tkEvents = 26,
    tkEventWithParameterCheck = 27,
    tkObjectsGroup = 28,
    tkGetString = 29,
    tkEOF = 30,
};

// The folder of arena scripts, their includes, event lists and data files.
extern const char sScriptDataFolderName[];
extern const char* sScriptIncludeFolderName;

// One loaded text file; the record and its buffer belong to the text stack.
struct cText {
    int LineNumber = 1;           // of the next byte, counted as an editor counts lines
    int m_ByteLine = 1;           // line of the byte read last
    TString<40> FileName;         // the path as opened, upper-cased
    unsigned char* m_pBuffer = nullptr;
    int m_Pos = 0;
    int m_nBufferSize = 0;

    // The next byte, 0 when the text is used up.
    char GetChar();
    // Frees the buffer and, when asked to, the record.
    void Free(bool record);
};

// At most four texts: the main script and three nested includes (an event
// list counts as one).
constexpr int kMaxOpenTexts = 4;

struct cTexts {
    uint8_t m_IsFileLoaded = 0;
    int TextSP = -1;
    cText* TextsStack[kMaxOpenTexts] = {};
    // Texts at or above this index are never popped by reading: an event
    // list ends with its own text instead of running on into the script.
    int m_Floor = -1;
    // A zero byte was read inside a text.
    bool m_ZeroByte = false;

    // The file as the only text.
    void Start(const char* path);
    // One more text on top; false when the stack is full.
    bool Push(const char* path);
    char GetChar();
    void PopText();
    void PopAll();
    cText* Top() const { return TextSP >= 0 ? TextsStack[TextSP] : nullptr; }

private:
    cText* Open(const char* path);
};

// The last ten non-empty source lines, for the message of a refused script.
struct cParserMsgBuf {
    static constexpr int kLines = 10;
    static constexpr int kLineLength = 512;
    int CurrPos = 0;
    int Color = 1;
    char Lines[kLines][kLineLength] = {};
    int Colors[kLines] = {};
    void* textBox[kLines] = {};
    uint8_t TextBoxesAllocated = 0;

    void Reset();
    void Add(const char* line);
};

// The script cannot be used: every character then reads as 0.
extern bool ParserError;
extern cParserMsgBuf ParserMsgBuf;
// The file most recently opened by the reader; the compile driver waits for
// its read, then closes it and clears it.
extern bFile* TextFile;

class cGenericParser {
public:
    cGenericParser();
    virtual ~cGenericParser();
    cGenericParser(const cGenericParser&) = delete;
    cGenericParser& operator=(const cGenericParser&) = delete;

    void OpenText(const char* name);
    // Pushes the file named by the next double-quoted string of the current
    // line.
    void IncludeFile();
    void GetNextToken();
    char GetNextChar();
    void GetLine();
    char GetNextCharFromText();
    void GetNumber(bool negative);
    void readscale();
    void adjustscale();

    // Refuses the script: raises ParserError and writes the file and line of
    // the current token (or of the line loaded last) and the last lines read
    // to the error stream.
    void Fail(const char* what, bool atLoadedLine = false);

    // Where the current token stands, for messages.
    const char* TokenFile() const { return m_TokenFile.c_str(); }
    int TokenLine() const { return m_TokenLine; }
    // The line the refusal named; 0 while the script is not refused.
    int FailLine() const { return m_FailLine; }

    cTexts InputFile;
    uint8_t FileIsLoading = 0;
    tToken Token = tkNone;
    TString<40> TokenName;
    TString<40> TokenNameWithCase;
    double TokenValue = 0.0;
    uint8_t ItWasLastTokenInLine = 0;
    uint8_t LastTokenInLine = 0;
    cCompilerDictionaryEntry* pVariable = nullptr;
    uint8_t m_bIgnoreLayout = 0;
    char ch = ' ';
    double rnum = 0.0;
    int e = 0;
    int k = 0;
    int m_TabCount = 0;
    int m_PrevLineTabCount = 0;
    int m_NextLineTabCount = 0;
    uint8_t m_bNewLine = 0;
    int m_CurrentLinePos = 0;
    int m_CurrentLineLength = 0;
    TString<512> m_CurrentLine;
    cCompilerDictionary m_CompilerDictionary;

private:
    void ReadName();
    void ReadString();
    // One token, or false when a block comment was skipped in its place.
    bool ReadToken();
    // Past the comment's end; false when the text ends inside it.
    bool SkipBlockComment();

    // The file and line of the line loaded last and of the current token.
    TString<40> m_LineFile;
    int m_LineNumber = 0;
    TString<40> m_TokenFile;
    int m_TokenLine = 0;
    int m_FailLine = 0;
    // The line loaded last has a blank in its leading white space.
    bool m_NextLineBlankIndent = false;
};

// Texts from memory instead of the disc, for tools that compile scripts
// without a file system: the bytes of a path (the folder included), false
// when there is no such text. Null: every text comes from the disc.
typedef bool (*tScriptTextSource)(const char* path, const unsigned char** bytes, int* size);
extern tScriptTextSource gScriptTextSource;

// Whether a name from a script may be joined to the script folder: nothing
// that climbs out of it, starts at a root or names a device.
bool ScriptFileNameIsSafe(const char* name);
