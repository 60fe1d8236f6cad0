// The tokeniser on texts in memory: numbers, names, keywords, comments and
// the two facts of layout every token carries.
#include <cmath>

#include "tests/Global/arenascript/ScriptSupport.h"

namespace {

class Tokeniser : public ascript::ScriptTest {
protected:
    std::unique_ptr<cScriptParser> Open(const std::string& text)
    {
        ascript::Files()["t.txt"] = text;
        auto p = std::make_unique<cScriptParser>("t.txt");
        p->GetNextToken();
        return p;
    }
};

TEST_F(Tokeniser, NumbersAsWritten)
{
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"-12.5e1", -125.0}, {"0x1F", 31.0},   {"0X1f", 31.0}, {"-0x10", -16.0}, {"9x10", 16.0},
        {"1.5E-2", 0.015},   {"2e0", 2.0},     {"1e5000", 1.0}, {"-5", -5.0},    {"42", 42.0},
        {"3.25", 3.25},      {"1e-99999", 0.0},
    };
    for (const auto& c : cases) {
        auto p = Open(std::string("\t") + c.text + "\n");
        EXPECT_EQ(p->Token, tkNumber) << c.text;
        EXPECT_NEAR(p->TokenValue, c.value, 1e-12) << c.text;
        p->GetNextToken();
        EXPECT_EQ(p->Token, tkEOF) << c.text;
    }
}

TEST_F(Tokeniser, PunctuationSignsAndKeywordsInAnyCase)
{
    auto p = Open("+5 - 5 = . * { } ( ) [ ] , EVENTS Events events geteventparam GetString Anim.Door_1\n");
    const tToken expected[] = {tkPlus,  tkNumber,     tkMinus,  tkNumber, tkAssign,  tkPoint,  tkStar,
                               tkBegin, tkEnd,        tkBeginPar, tkEndPar, tkLeftBrack, tkRightbrack, tkComma,
                               tkEvents, tkEvents,    tkEvents, tkFunction, tkGetString, tkName, tkEOF};
    for (tToken t : expected) {
        EXPECT_EQ(p->Token, t);
        if (t == tkFunction) {
            EXPECT_NE(p->pVariable, nullptr);
        }
        if (t == tkName) {
            EXPECT_STREQ(p->TokenName.c_str(), "anim.door_1");
            EXPECT_STREQ(p->TokenNameWithCase.c_str(), "Anim.Door_1");
            EXPECT_EQ(p->pVariable, nullptr);
        }
        p->GetNextToken();
    }
}

TEST_F(Tokeniser, LongNamesKeepTheirLastLetter)
{
    const std::string name = std::string(44, 'a') + "Z";
    auto p = Open(name + " \"" + name + "\"\n");
    EXPECT_EQ(p->Token, tkName);
    EXPECT_EQ(std::string(p->TokenNameWithCase.c_str()), std::string(38, 'a') + "Z");
    p->GetNextToken();
    EXPECT_EQ(p->Token, tkString);
    EXPECT_EQ(std::string(p->TokenNameWithCase.c_str()), std::string(38, 'a') + "Z");
    EXPECT_EQ(std::string(p->TokenName.c_str()), std::string(38, 'a') + "z");
}

TEST_F(Tokeniser, LinesCommentsAndIndentation)
{
    // A CR LF file: two tabs, a frame, a command, a comment; a line of one
    // character and a comment line are skipped; a block comment over two
    // lines puts the token after it at the start of a line.
    auto p = Open("start\r\n\t\t30 playanim door # shut\r\nx\r\n# only a comment\r\n/* one\r\n\t*/ next /** two **/ after\r\n"
                  "short\n");
    p->GetNextToken();
    EXPECT_EQ(p->Token, tkNumber);
    EXPECT_TRUE(p->LastTokenInLine);
    EXPECT_EQ(p->m_TabCount, 2);
    p->GetNextToken();
    EXPECT_FALSE(p->LastTokenInLine);
    EXPECT_STREQ(p->TokenName.c_str(), "playanim");
    p->GetNextToken();
    EXPECT_STREQ(p->TokenName.c_str(), "door");
    p->GetNextToken();
    EXPECT_STREQ(p->TokenName.c_str(), "next");
    EXPECT_TRUE(p->LastTokenInLine);
    EXPECT_EQ(p->m_TabCount, 1);
    EXPECT_EQ(p->TokenLine(), 6);
    p->GetNextToken();
    EXPECT_STREQ(p->TokenName.c_str(), "after");
    EXPECT_FALSE(p->LastTokenInLine);
    p->GetNextToken();
    EXPECT_STREQ(p->TokenName.c_str(), "short");
    EXPECT_EQ(p->TokenLine(), 7);
    p->GetNextToken();
    EXPECT_EQ(p->Token, tkEOF);
    EXPECT_FALSE(ParserError);
}

TEST_F(Tokeniser, ARunOfBlockCommentsIsSkippedWithoutDepth)
{
    // Half a million comments in a row: skipped one after another, not one
    // inside the other.
    std::string line;
    for (int i = 0; i < 100; ++i)
        line += "/**/";
    std::string text = "start\n";
    for (int i = 0; i < 5000; ++i)
        text += line + "\n";
    text += "\tlast\n";
    auto p = Open(text);
    p->GetNextToken();
    EXPECT_STREQ(p->TokenName.c_str(), "last");
    EXPECT_TRUE(p->LastTokenInLine);
    EXPECT_EQ(p->m_TabCount, 1);
    EXPECT_FALSE(ParserError);
}

TEST_F(Tokeniser, FaultsStopTheReadingWithTheLine)
{
    const struct {
        std::string text;
        int line;
    } cases[] = {
        {"defines\n  X 1\n", 2},                         // a blank in the indentation
        {"defines\n\t X 1\n", 2},                        // a blank after the tabs
        {"a\nb\nc @ d\n", 3},                            // a character of no token
        {"a\n\"never closed\nmore\n", 2},                // a string to the end of all text
        {std::string("aa\nbb\ncc\0dd\nee\n", 15), 3},  // a zero byte: a damaged file
    };
    for (const auto& c : cases) {
        ParserError = false;
        auto p = Open(c.text);
        for (int i = 0; i < 20 && p->Token != tkEOF; ++i)
            p->GetNextToken();
        EXPECT_TRUE(ParserError) << c.text;
        EXPECT_EQ(p->FailLine(), c.line) << c.text;
        p->GetNextToken();
        EXPECT_EQ(p->Token, tkEOF) << c.text;
    }
}

TEST_F(Tokeniser, TheRingKeepsTheLastTenLinesWithTabsWidened)
{
    std::string text;
    for (int i = 1; i <= 12; ++i)
        text += "\tline" + std::to_string(i) + "\n";
    auto p = Open(text);
    while (p->Token != tkEOF)
        p->GetNextToken();
    EXPECT_STREQ(ParserMsgBuf.Lines[(ParserMsgBuf.CurrPos + 9) % 10], "   line12");
    EXPECT_STREQ(ParserMsgBuf.Lines[ParserMsgBuf.CurrPos], "   line3");
}

}  // namespace
