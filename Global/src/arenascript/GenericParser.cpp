/*
 * Turns script text into tokens in three stages: cTexts yields bytes from a stack of loaded texts,
 * GetLine gathers them into a line without its comment and trailing blanks, and ReadToken cuts
 * that line up through GetNextChar. One character is read ahead in ch, so finishing the last token
 * of a line already loads the next line; the m_NextLine fields hold that line's indentation until
 * the following token takes it over. The first failure raises the global ParserError, after which
 * no more text is read and tokens come out as tkEOF.
 */
#include "Global/src/arenascript/GenericParser.h"

#include <cstdio>
#include <cstring>

#include "bWare/inc/bFile.h"
#include "bWare/inc/bMemory.h"
#include "bWare/inc/bStrings.h"

const char sScriptDataFolderName[] = "stadii\\ascripts\\";
const char* sScriptIncludeFolderName = sScriptDataFolderName;

bool ParserError = false;
cParserMsgBuf ParserMsgBuf;
bFile* TextFile = nullptr;
tScriptTextSource gScriptTextSource = nullptr;

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsNameChar(char c) { return IsLetter(c) || IsDigit(c) || c == '_' || c == '.'; }

int HexDigit(char c)
{
    if (IsDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Appends c to a name of at most N - 1 characters; a full name takes the
// further characters in its last place.
template <int N>
void PutNameChar(TString<N>& name, int& length, char c)
{
    // A 45-character name put into a TString<40> keeps its first 38 characters and its last one,
    // so long names that differ only in between become equal.
    if (length < N - 1)
        name.s[length++] = c;
    else
        name.s[N - 2] = c;
    name.s[length] = 0;
}

template <int N>
void LowerInto(TString<N>& out, const TString<N>& in)
{
    int i = 0;
    for (; in.s[i] != 0; ++i)
        out.s[i] = bToLower(in.s[i]);
    out.s[i] = 0;
}

}  // namespace

bool ScriptFileNameIsSafe(const char* name)
{
    // Two dots in a row are refused wherever they stand, so a name such as a..b fails as well.
    // Separators after the first character are allowed, which leaves subfolders usable.
    if (name == nullptr || name[0] == 0 || name[0] == '\\' || name[0] == '/')
        return false;
    for (const char* p = name; *p != 0; ++p) {
        if (*p == ':' || static_cast<unsigned char>(*p) < 32)
            return false;
        if (p[0] == '.' && p[1] == '.')
            return false;
    }
    return true;
}

char cText::GetChar()
{
    if (m_Pos >= m_nBufferSize)
        return 0;
    const unsigned char b = m_pBuffer[m_Pos++];
    // Taken before LineNumber moves on, so that a line end counts as part of the line it closes.
    m_ByteLine = LineNumber;
    // A line ends at a line feed, at a carriage return before one, or at a
    // carriage return alone: lines are numbered as an editor shows them,
    // whatever ends the file's lines.
    if (b == '\n' || (b == '\r' && (m_Pos >= m_nBufferSize || m_pBuffer[m_Pos] != '\n')))
        ++LineNumber;
    return static_cast<char>(b);
}

// With record set the object deletes itself: it must come from new, and the caller must not touch
// it afterwards.
void cText::Free(bool record)
{
    if (m_pBuffer != nullptr)
        bFree(m_pBuffer);
    m_pBuffer = nullptr;
    m_nBufferSize = 0;
    if (record)
        delete this;
}

cText* cTexts::Open(const char* path)
{
    cText* text = new cText;
    text->FileName.Set(path);
    for (char* p = text->FileName.s; *p != 0; ++p)
        *p = bToUpper(*p);
    if (gScriptTextSource != nullptr) {
        const unsigned char* bytes = nullptr;
        int size = 0;
        if (gScriptTextSource(path, &bytes, &size) && size > 0) {
            // The bytes are copied because Free releases the buffer with bFree, so the text must
            // own it.
            text->m_pBuffer = static_cast<unsigned char*>(bMalloc(size, path, 0, 0x50));
            std::memcpy(text->m_pBuffer, bytes, static_cast<size_t>(size));
            text->m_nBufferSize = size;
        }
        return text;
    }
    // A file that does not open reads as empty: a missing include adds
    // nothing.
    bFile* file = bOpen(path, 0);
    const int size = file != nullptr ? bFileSize(file) : 0;
    if (file != nullptr && size > 0) {
        text->m_pBuffer = static_cast<unsigned char*>(bMalloc(size, path, 0, 0x50));
        text->m_nBufferSize = size;
        bReadAsync(file, text->m_pBuffer, size, nullptr, 0);
    }
    // Only the newest file stays open; the one opened before it is closed here, even when the new
    // path did not open and TextFile becomes null.
    if (TextFile != nullptr && TextFile != file)
        bClose(TextFile);
    TextFile = file;
    return text;
}

void cTexts::Start(const char* path)
{
    // The old texts are freed first, since slot 0 is overwritten below.
    PopAll();
    TextSP = 0;
    TextsStack[0] = Open(path);
}

bool cTexts::Push(const char* path)
{
    if (TextSP + 1 >= kMaxOpenTexts)
        return false;
    TextsStack[TextSP + 1] = Open(path);
    ++TextSP;
    return true;
}

char cTexts::GetChar()
{
    // A text that is used up is popped and reading goes on in the one beneath, which is how an
    // include returns to the line after it. The result is 0 only when the stack is empty, the text
    // at m_Floor has ended or a zero byte turned up.
    while (TextSP >= 0) {
        cText* text = TextsStack[TextSP];
        const char c = text->GetChar();
        if (c != 0)
            return c;
        // A zero byte inside a text is no text at all: a damaged file.
        if (text->m_Pos <= text->m_nBufferSize && text->m_Pos > 0 && text->m_pBuffer[text->m_Pos - 1] == 0 &&
            !m_ZeroByte) {
            m_ZeroByte = true;
            return 0;
        }
        if (TextSP == m_Floor)
            return 0;
        PopText();
    }
    return 0;
}

void cTexts::PopText()
{
    if (TextSP < 0)
        return;
    TextsStack[TextSP]->Free(true);
    TextsStack[TextSP] = nullptr;
    --TextSP;
}

void cTexts::PopAll()
{
    while (TextSP >= 0)
        PopText();
}

void cParserMsgBuf::Reset()
{
    Color = 1;
    CurrPos = 0;
    TextBoxesAllocated = 0;
    for (int i = 0; i < kLines; ++i) {
        Lines[i][0] = 0;
        Colors[i] = 0;
        textBox[i] = nullptr;
    }
}

void cParserMsgBuf::Add(const char* line)
{
    // Once the ring has wrapped, CurrPos names the oldest line, which is the one overwritten next.
    // A tab is stored as three blanks.
    char* out = Lines[CurrPos];
    int n = 0;
    for (const char* p = line; *p != 0 && n < kLineLength - 1; ++p) {
        if (*p == '\t') {
            for (int i = 0; i < 3 && n < kLineLength - 1; ++i)
                out[n++] = ' ';
        } else {
            out[n++] = *p;
        }
    }
    out[n] = 0;
    Colors[CurrPos] = Color;
    CurrPos = (CurrPos + 1) % kLines;
}

cGenericParser::cGenericParser() = default;

cGenericParser::~cGenericParser()
{
    // A read still under way writes into a text's buffer: it must land
    // before the buffer goes.
    if (TextFile != nullptr) {
        while (!bIsAsyncDone(TextFile)) {
        }
        bClose(TextFile);
        TextFile = nullptr;
    }
    InputFile.PopAll();
}

void cGenericParser::OpenText(const char* name)
{
    char path[96];
    std::snprintf(path, sizeof path, "%s%s", sScriptIncludeFolderName, name);
    InputFile.Start(path);
}

void cGenericParser::IncludeFile()
{
    // The tokeniser has read one character ahead: the quote may be it.
    int pos = m_CurrentLinePos;
    // ch is the character just before m_CurrentLinePos, so stepping back one place puts the search
    // on the quote already read.
    if (ch == '"' && pos > 0)
        --pos;
    const char* line = m_CurrentLine.c_str();
    while (pos < m_CurrentLineLength && line[pos] != '"')
        ++pos;
    if (pos >= m_CurrentLineLength) {
        Fail("the line names no file in double quotes");
        return;
    }
    ++pos;
    TString<40> name;
    int length = 0;
    while (pos < m_CurrentLineLength && line[pos] != '"')
        PutNameChar(name, length, line[pos++]);
    if (pos >= m_CurrentLineLength) {
        Fail("the file name lacks its closing double quote");
        return;
    }
    TokenName = name;
    if (!ScriptFileNameIsSafe(name.c_str())) {
        Fail("the file name leads out of the script folder");
        return;
    }
    char path[96];
    std::snprintf(path, sizeof path, "%s%s", sScriptIncludeFolderName, name.c_str());
    if (!InputFile.Push(path)) {
        Fail("includes are nested more than three deep");
        return;
    }
    // Drops the rest of the line, so that the next GetNextChar loads a line from the text just
    // pushed.
    m_CurrentLinePos = m_CurrentLineLength;
}

char cGenericParser::GetNextCharFromText()
{
    if (ParserError)
        return 0;
    const char c = InputFile.GetChar();
    if (InputFile.m_ZeroByte) {
        // The line being gathered is not finished, so its place is taken straight from the text,
        // which is still on top because a zero byte pops nothing.
        m_LineFile = InputFile.Top()->FileName;
        m_LineNumber = InputFile.Top()->m_ByteLine;
        Fail("the text holds a zero byte: the file is damaged", true);
        return 0;
    }
    return c;
}

void cGenericParser::GetLine()
{
    char* line = m_CurrentLine.s;
    int length = 0;
    bool first = true;
    for (;;) {
        const char c = GetNextCharFromText();
        if (first && c != 0) {
            // Top is asked only after the character was read, because that read may have popped a
            // finished include; the line then belongs to the text beneath.
            const cText* text = InputFile.Top();
            m_LineFile = text->FileName;
            m_LineNumber = text->m_ByteLine;
        }
        first = false;
        if (c == 0) {
            ch = 0;
            break;
        }
        if (c == '\n' || c == '\r')
            break;
        // At most 511 characters are kept; further ones overwrite the last place, and the line is
        // still read to its end.
        if (length < 511)
            line[length++] = c;
        else
            line[510] = c;
    }
    line[length] = 0;
    // The cut is made before any token is seen, so a # also ends the line inside a quoted string
    // or a block comment.
    char* comment = std::strchr(line, '#');
    if (comment != nullptr) {
        *comment = 0;
        length = static_cast<int>(comment - line);
    }
    // Trimming lets a line of nothing but white space count as empty, and makes the last character
    // of a line part of a token or comment.
    while (length > 0 && (line[length - 1] == ' ' || line[length - 1] == '\t'))
        line[--length] = 0;
    m_CurrentLinePos = 0;
    m_CurrentLineLength = length;
    if (length > 0) {
        ParserMsgBuf.Color = 0;
        if (!ParserError)
            ParserMsgBuf.Add(line);
    }
}

char cGenericParser::GetNextChar()
{
    // Zero is final: once the text has ended, further calls read nothing until ch is set anew.
    if (ch == 0)
        return 0;
    if (m_CurrentLinePos < m_CurrentLineLength) {
        ch = m_CurrentLine.s[m_CurrentLinePos++];
        return ch;
    }
    m_CurrentLine.Clear();
    m_CurrentLineLength = 0;
    m_CurrentLinePos = 0;
    m_NextLineTabCount = 0;
    m_NextLineBlankIndent = false;
    do {
        // Lines shorter than two characters are passed over. This also swallows the empty line
        // seen between a carriage return and its line feed.
        GetLine();
    } while (m_CurrentLineLength < 2 && ch != 0);
    if (m_CurrentLineLength < 2) {
        ch = 0;
        return 0;
    }
    if (!m_bIgnoreLayout) {
        const char* line = m_CurrentLine.c_str();
        int i = 0;
        while (line[i] == '\t')
            ++i;
        // Only the tabs before the first blank count: two tabs give 2, while tab, blank, tab gives
        // 1 and sets the blank flag.
        m_NextLineTabCount = i;
        m_NextLineBlankIndent = line[i] == ' ';
        while (line[i] == '\t' || line[i] == ' ')
            m_NextLineBlankIndent |= line[i++] == ' ';
    }
    // Tells ReadToken that the token now ending was the last of its line and that the next one
    // begins a line.
    ItWasLastTokenInLine = 1;
    // The blank stands for the line end, so a name cannot run on into the next line. It also
    // replaces the 0 that GetLine leaves when the last line has no line end; without it that line
    // would be lost.
    ch = ' ';
    return ch;
}

void cGenericParser::ReadName()
{
    int length = 0;
    TokenNameWithCase.Clear();
    while (IsNameChar(ch)) {
        PutNameChar(TokenNameWithCase, length, ch);
        GetNextChar();
    }
    LowerInto(TokenName, TokenNameWithCase);
    // The lookup uses the lower-cased name and an exact comparison, so built-in words must be
    // entered in lower case. A keyword's position in its entry is its tToken value.
    const cCompilerDictionaryEntry* keyword = m_CompilerDictionary.Find(TokenName.c_str(), rtKeyword);
    Token = keyword != nullptr ? static_cast<tToken>(keyword->PositionInResourceArr) : tkName;
    // A function wins over a keyword of the same name. pVariable becomes null for a name that is
    // no function, so no earlier function lingers.
    cCompilerDictionaryEntry* function = m_CompilerDictionary.Find(TokenName.c_str(), rtFunction);
    if (function != nullptr)
        Token = tkFunction;
    pVariable = function;
}

void cGenericParser::ReadString()
{
    int length = 0;
    TokenNameWithCase.Clear();
    GetNextChar();
    // A string may run over several lines; each line end adds one blank, and the next line's
    // leading tabs are kept. Only the end of the text leaves it unclosed.
    while (ch != '"' && ch != 0) {
        PutNameChar(TokenNameWithCase, length, ch);
        GetNextChar();
    }
    LowerInto(TokenName, TokenNameWithCase);
    Token = tkString;
    if (ch == 0) {
        Fail("the string lacks its closing double quote");
        return;
    }
    GetNextChar();
}

void cGenericParser::GetNextToken()
{
    // Saved before the loop, since each pass of ReadToken overwrites m_TabCount;
    // m_PrevLineTabCount must describe the previous token, not a skipped comment.
    const int prevTabs = m_TabCount;
    uint8_t beganLine = 0;
    // One pass a block comment skipped: the token after a comment is read
    // afresh, so that line ends inside the comment count before it.
    while (!ReadToken()) {
        beganLine |= LastTokenInLine;
    }
    // A comment at the start of a line leaves the token after it at the
    // start of that line.
    if (!m_bIgnoreLayout) {
        LastTokenInLine |= beganLine;
        m_PrevLineTabCount = prevTabs;
    }
}

bool cGenericParser::ReadToken()
{
    // A refused script yields nothing more, not even the rest of its line.
    if (ParserError) {
        Token = tkEOF;
        ch = 0;
        return true;
    }
    if (!m_bIgnoreLayout) {
        // The line this token may begin was loaded when the previous token ended, so its
        // indentation and line-start flag are taken over here, before anything more is read.
        m_TabCount = m_NextLineTabCount;
        LastTokenInLine = ItWasLastTokenInLine;
        ItWasLastTokenInLine = 0;
        while (ch == ' ' || ch == '\t')
            GetNextChar();
        // Blocks are closed by counting tabs; a blank among them would
        // silently change which block the line belongs to. Lines inside a
        // block comment begin no token and may be indented as they like.
        if (LastTokenInLine && m_NextLineBlankIndent && ItWasLastTokenInLine == 0) {
            m_TokenFile = m_LineFile;
            m_TokenLine = m_LineNumber;
            Token = tkEOF;
            Fail("the line is indented with a blank; scripts indent with tabs only");
            return true;
        }
    } else {
        while (ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r')
            GetNextChar();
    }
    m_TokenFile = m_LineFile;
    m_TokenLine = m_LineNumber;

    if (IsDigit(ch)) {
        GetNumber(false);
        TokenValue = rnum;
        return true;
    }
    if (IsLetter(ch) || ch == '_') {
        ReadName();
        return true;
    }
    switch (ch) {
    case '"':
        ReadString();
        return true;
    case '-':
        // A minus directly before a digit belongs to the number: a-1 gives the name a and the
        // number -1, while a - 1 gives name, minus and number.
        GetNextChar();
        if (IsDigit(ch))
            GetNumber(true);
        else
            Token = tkMinus;
        TokenValue = rnum;
        return true;
    case '/':
        GetNextChar();
        if (ch == '*' && SkipBlockComment())
            return false;
        Token = tkSlash;
        return true;
    // A zero must be caught before the strchr below, which would match the string's terminator and
    // index past the end of kSingleTokens.
    case 0:
        Token = tkEOF;
        return true;
    default:
        break;
    }
    // Both tables run in the same order and must grow together. A point is a token only where it
    // does not follow a name character, since names take in points: door.open is one name.
    static const char kSingles[] = "=.*{}()[],+";
    static const tToken kSingleTokens[] = {tkAssign,   tkPoint,  tkStar,      tkBegin,      tkEnd,  tkBeginPar,
                                           tkEndPar,   tkLeftBrack, tkRightbrack, tkComma, tkPlus};
    const char* single = std::strchr(kSingles, ch);
    if (single != nullptr) {
        Token = kSingleTokens[single - kSingles];
        GetNextChar();
        return true;
    }
    // Whatever the script meant there is lost; compiling on past it would
    // leave the arena with half its script.
    char what[64];
    // The message is built first because GetNextChar replaces ch.
    std::snprintf(what, sizeof what, "the character 0x%02X belongs to no token",
                  static_cast<unsigned>(static_cast<unsigned char>(ch)));
    Token = tkEOF;
    GetNextChar();
    ItWasLastTokenInLine = 1;
    Fail(what);
    return true;
}

bool cGenericParser::SkipBlockComment()
{
    // ch is the star after the slash.
    GetNextChar();
    for (;;) {
        if (ch == 0)
            return false;
        if (ch != '*') {
            GetNextChar();
            continue;
        }
        while (ch == '*')
            GetNextChar();
        if (ch == '/') {
            GetNextChar();
            return true;
        }
    }
}

void cGenericParser::GetNumber(bool negative)
{
    // The caller must have a digit in ch. k counts the digits before the point and e the power of
    // ten still to be applied: 2.50 gathers 250 with e = -2, and adjustscale makes it 2.5.
    k = 0;
    rnum = 0.0;
    Token = tkNumber;
    rnum = rnum * 10.0 + (ch - '0');
    k = 1;
    GetNextChar();
    // Checked only after the first digit, whose value is then discarded: 0x10 and 1x10 both give
    // 16.
    if (ch == 'x' || ch == 'X') {
        GetNextChar();
        // Wrapping, never overflowing: a long hex run keeps its low bits.
        uint64_t value = 0;
        for (int d = HexDigit(ch); d >= 0; d = HexDigit(ch)) {
            value = value * 16u + static_cast<uint64_t>(d);
            GetNextChar();
        }
        // The 64 bits are read as signed: 0xFFFFFFFF gives 4294967295, but sixteen F digits give
        // -1.
        rnum = static_cast<double>(static_cast<int64_t>(value));
        if (negative)
            rnum = -rnum;
        return;
    }
    while (IsDigit(ch)) {
        rnum = rnum * 10.0 + (ch - '0');
        ++k;
        GetNextChar();
    }
    if (ch == '.') {
        GetNextChar();
        e = 0;
        while (IsDigit(ch)) {
            --e;
            rnum = rnum * 10.0 + (ch - '0');
            GetNextChar();
        }
        if (ch == 'e' || ch == 'E')
            readscale();
        if (e != 0)
            adjustscale();
    } else if (ch == 'e' || ch == 'E') {
        e = 0;
        readscale();
        if (e != 0)
            adjustscale();
    }
    if (negative)
        rnum = -rnum;
}

void cGenericParser::readscale()
{
    GetNextChar();
    int sign = 1;
    if (ch == '+') {
        GetNextChar();
    } else if (ch == '-') {
        sign = -1;
        GetNextChar();
    }
    // Held below any exponent that matters, so that a run of digits cannot
    // overflow the count.
    int n = 0;
    while (IsDigit(ch)) {
        // The last step taken starts from at most 99999, so n never exceeds 999999 while the
        // remaining digits are still consumed.
        if (n < 100000)
            n = n * 10 + (ch - '0');
        GetNextChar();
    }
    // Added to the count from the fraction: 12.5e1 has gathered 125 with e = -1, which becomes 0,
    // so no scaling is needed.
    e += n * sign;
}

void cGenericParser::adjustscale()
{
    // k + e is roughly the number of digits before the point in the result. At the upper limit the
    // gathered digits are left unscaled; below the lower one the value becomes 0.
    if (k + e >= 4932)
        return;
    if (k + e < -4931) {
        rnum = 0.0;
        return;
    }
    unsigned int bits = static_cast<unsigned int>(e < 0 ? -e : e);
    double p = 1.0;
    double base = 10.0;
    // Raises ten to the power by squaring: for 5, binary 101, p takes 10 and then 10000, giving
    // 100000.
    while (bits != 0) {
        if (bits & 1u)
            p *= base;
        base *= base;
        bits >>= 1;
    }
    // A negative power divides by p, since whole powers such as 10 are exact in a double where 0.1
    // is not: 25 / 10 gives exactly 2.5.
    if (e > 0)
        rnum *= p;
    else
        rnum /= p;
}

void cGenericParser::Fail(const char* what, bool atLoadedLine)
{
    // Only the first failure is reported; later ones usually follow from it.
    if (ParserError)
        return;
    ParserError = true;
    // Before the first token there is no token place to name, so the line loaded last is used.
    const bool line = atLoadedLine || m_TokenFile.Empty();
    m_FailLine = line ? m_LineNumber : m_TokenLine;
    std::fprintf(stderr, "krexpro: ParserError in arena script %s line %d: %s; the arena plays without its animations\n",
                 line ? m_LineFile.c_str() : m_TokenFile.c_str(), m_FailLine, what);
    std::fprintf(stderr, "krexpro: the last lines read:\n");
    // Starting at CurrPos prints the oldest line first: after twelve lines CurrPos is 2, and the
    // order is 2 to 9, then 0 and 1. Slots not yet filled are empty and skipped.
    for (int i = 0; i < cParserMsgBuf::kLines; ++i) {
        const char* line = ParserMsgBuf.Lines[(ParserMsgBuf.CurrPos + i) % cParserMsgBuf::kLines];
        if (line[0] != 0)
            std::fprintf(stderr, "    %s\n", line);
    }
}
