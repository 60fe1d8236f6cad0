#include "psx2/src/dunmarnet/NetChat.h"

#include <cstring>

#include "bWare/inc/bMemory.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Lobby.h"
#include "psx2/src/platFE/platResources/PlatFont.h"

int cNetChat::Init(int numstrings, int stringlen, rPlatFont* font)
{
    Purge();
    // A ring without lines, or lines without room for a character, could
    // never take a message.
    if (numstrings < 1 || stringlen < 1)
        return -1;
    cNetChatLine* lines = static_cast<cNetChatLine*>(
        bMalloc(static_cast<int>(sizeof(cNetChatLine)) * numstrings, __FILE__, __LINE__, 0));
    if (!lines)
        return -1;
    for (int i = 0; i < numstrings; ++i) {
        lines[i] = cNetChatLine{};
        lines[i].mszBuffer = static_cast<char*>(bMalloc(stringlen + 2, __FILE__, __LINE__, 0));
        if (!lines[i].mszBuffer) {
            for (int j = 0; j < i; ++j)
                bFree(lines[j].mszBuffer);
            bFree(lines);
            return -1;
        }
        lines[i].mszBuffer[0] = '\0';
    }
    mpFont = font;
    mnMaxStrings = numstrings;
    mnMaxStringLen = stringlen;
    mLines = lines;
    mbIsDirty = 0;
    mbIsAlive = 1;
    holdNoLines();
    return 0;
}

void cNetChat::holdNoLines()
{
    mnNumStrings = 0;
    mnFirstString = 0;
    mnCurReadString = 0;
    mnNumRead = 0;
}

float cNetChat::measure(const short* text) const
{
    return mpFont ? gWidthScale * mpFont->GetLineWidth(text, nullptr, 0) : 0.0f;
}

void cNetChat::storeLine(const char* text)
{
    cNetChatLine* line;
    if (mnNumStrings < mnMaxStrings) {
        line = &mLines[mnNumStrings++];
    } else {
        line = &mLines[mnFirstString];
        mnFirstString = (mnFirstString + 1) % mnMaxStrings;
    }
    std::strncpy(line->mszBuffer, text, static_cast<size_t>(mnMaxStringLen) + 1);
    line->mszBuffer[mnMaxStringLen + 1] = '\0';
    line->mszString = line->mszBuffer;
    line->mszName = nullptr;
}

void cNetChat::ReceiveChatString(const char* szname, const char* szstring)
{
    if (!mbIsAlive)
        return;
    if (!szname)
        szname = "";
    if (!szstring)
        szstring = "";
    const int capacity = mnMaxStringLen;
    // The line in 8-bit characters, and widened with their sign for the
    // font, kept alike.
    char* narrow = static_cast<char*>(bMalloc(capacity + 1, __FILE__, __LINE__, 0));
    short* wide = static_cast<short*>(bMalloc((capacity + 1) * static_cast<int>(sizeof(short)), __FILE__, __LINE__, 0));
    if (!narrow || !wide) {
        bFree(narrow);
        bFree(wide);
        return;
    }
    int length = 0;
    auto put = [&](char c) {
        narrow[length] = c;
        wide[length] = static_cast<short>(static_cast<signed char>(c));
        ++length;
        narrow[length] = '\0';
        wide[length] = 0;
    };
    narrow[0] = '\0';
    wide[0] = 0;
    // The sender's name, a colon and a space, cut to the line.
    for (const char* p = szname; *p && length < capacity; ++p)
        put(*p);
    for (const char* p = ": "; *p && length < capacity; ++p)
        put(*p);
    float width = measure(wide);

    auto newLine = [&] {
        storeLine(narrow);
        length = 0;
        narrow[0] = '\0';
        wide[0] = 0;
        width = 0.0f;
    };

    for (int i = 0;;) {
        const char c = szstring[i];
        if (c == '\0') {
            newLine();
            break;
        }
        // A full line is cut where it is; the character opens the next.
        if (length >= capacity) {
            newLine();
            continue;
        }
        put(c);
        // The line is measured as it will be drawn: a character measured
        // alone has only its ink, so spaces and a proportional font's side
        // bearings would let a line run on well past the limit.
        width = measure(wide);
        const char next = szstring[i + 1];
        // A line that holds nothing but this character takes it whatever
        // its width: breaking there would never use it up.
        if (width >= gMaxStringWidth && next != ' ' && next != '\0' && length > 1) {
            if (c != ' ') {
                narrow[length - 1] = '-';
                wide[length - 1] = '-';
            }
            newLine();
            continue;
        }
        ++i;
    }
    bFree(narrow);
    bFree(wide);
    mbIsDirty = 1;
}

int cNetChat::SendChatString(const char* szstring)
{
    if (!mbIsAlive)
        return 1;
    cLobby::SendRoomMessage(szstring ? szstring : "");
    return 0;
}

cNetChatLine* cNetChat::GetFirstChatLine()
{
    if (!mbIsAlive || mnNumStrings == 0)
        return nullptr;
    mnCurReadString = mnFirstString;
    mnNumRead = 1;
    return &mLines[mnCurReadString];
}

cNetChatLine* cNetChat::GetNextChatLine(cNetChatLine* pline)
{
    if (!mbIsAlive || !pline || pline < mLines || pline >= mLines + mnMaxStrings)
        return nullptr;
    if (mnNumRead >= mnNumStrings)
        return nullptr;
    mnCurReadString = (mnCurReadString + 1) % mnMaxStrings;
    ++mnNumRead;
    return &mLines[mnCurReadString];
}

void cNetChat::Purge()
{
    if (!mbIsAlive)
        return;
    for (int i = 0; i < mnMaxStrings; ++i)
        bFree(mLines[i].mszBuffer);
    bFree(mLines);
    mLines = nullptr;
    mbIsAlive = 0;
    holdNoLines();
}
