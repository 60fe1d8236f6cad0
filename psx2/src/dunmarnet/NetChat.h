// The lobby room's chat as the lobby screen shows it: every room message,
// prefixed with its sender's name, is wrapped into lines by the width the
// screen's font gives it and kept in a ring of fixed size, the oldest line
// giving way. The screen reads the lines back from the oldest to the newest.
#pragma once

class rPlatFont;

struct cNetChatLine {
    char* mszName = nullptr;    // left null: the name opens the message's first line
    char* mszString = nullptr;  // the line's text once filled (mszBuffer)
    char* mszBuffer = nullptr;  // the line's own storage, mnMaxStringLen + 2 characters
};

// The width at which a line is broken, in the units of the font's widths
// scaled by gWidthScale.
constexpr float gMaxStringWidth = 270.0f;
constexpr float gWidthScale = 0.4f;

class cNetChat {
public:
    cNetChat() = default;
    // Releases the object only: Purge releases the lines.
    ~cNetChat() = default;
    cNetChat(const cNetChat&) = delete;
    cNetChat& operator=(const cNetChat&) = delete;

    // A ring of `numstrings` lines of `stringlen` characters each, wrapped
    // by `font` (no font: lines are broken only where they are full). 0; -1
    // and not alive for a size below 1 or when the memory is not there.
    int Init(int numstrings, int stringlen, rPlatFont* font);
    // Adds a message from `szname` while alive.
    void ReceiveChatString(const char* szname, const char* szstring);
    // Sends a line to the room; 1 and nothing sent while not alive.
    int SendChatString(const char* szstring);
    // The oldest line (the reading starts there), or null without lines.
    cNetChatLine* GetFirstChatLine();
    // The line after the one last returned, oldest to newest; null once
    // every line held was returned, and for a line outside the ring.
    cNetChatLine* GetNextChatLine(cNetChatLine* pline);
    // Frees the lines while alive; then no lines and not alive.
    void Purge();

    cNetChatLine* mLines = nullptr;
    unsigned char mbIsAlive = 0;
    // A message was added since the screen last cleared it.
    unsigned char mbIsDirty = 0;
    int mnMaxStrings = 0;
    int mnMaxStringLen = 0;
    int mnNumStrings = 0;
    // The oldest line once the ring is full (0 before).
    int mnFirstString = 0;
    int mnCurReadString = 0;
    int mnNumRead = 0;
    rPlatFont* mpFont = nullptr;

private:
    void holdNoLines();
    float measure(const short* text) const;
    void storeLine(const char* text);
};
