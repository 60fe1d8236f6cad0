/*
 * Turns the text of a pad script into a list of PadScriptLine records, in file order, for the pad
 * library to play back. padScriptParse cuts the text into lines, drops comments and hands the
 * words of each remaining line to parseLine, which checks them with the small parsers for numbers,
 * buttons and controller kinds. Parsing stops at the first wrong line, and the caller's list is
 * replaced only when the whole text is good. Nothing here touches a pad: the records take effect
 * later, through padHostApplyScriptLine.
 */
#include "host/iop/pad/PadScript.h"

#include <cstring>
#include <strings.h>

namespace {

// Written out this has ten digits, the longest word parseNumber accepts; a bound with more digits
// needs the length limit there raised too.
constexpr long kMaxFrame = 1000000000L;

struct ButtonName {
    const char* name;
    uint16_t mask;
};

const ButtonName kButtons[] = {
    {"up", PADHOST_UP},         {"down", PADHOST_DOWN},         {"left", PADHOST_LEFT},
    {"right", PADHOST_RIGHT},   {"cross", PADHOST_CROSS},       {"circle", PADHOST_CIRCLE},
    {"square", PADHOST_SQUARE}, {"triangle", PADHOST_TRIANGLE}, {"l1", PADHOST_L1},
    {"r1", PADHOST_R1},         {"l2", PADHOST_L2},             {"r2", PADHOST_R2},
    {"l3", PADHOST_L3},         {"r3", PADHOST_R3},             {"start", PADHOST_START},
    {"select", PADHOST_SELECT},
};

std::vector<std::string> splitWords(const std::string& line)
{
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        // A carriage return counts as a blank, so a file with CR LF line ends gives the same words
        // as one with LF alone.
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
            ++i;
        size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
            ++i;
        if (i > start)
            words.push_back(line.substr(start, i - start));
    }
    return words;
}

// A whole decimal number in [lo, hi], digits only.
bool parseNumber(const std::string& word, long lo, long hi, long* out)
{
    // The length is checked before any arithmetic, so value never grows past ten digits. Leading
    // zeros count towards the ten.
    if (word.empty() || word.size() > 10)
        return false;
    long value = 0;
    for (char c : word) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    if (value < lo || value > hi)
        return false;
    *out = value;
    return true;
}

// Button names joined with "+", or "-" for none.
bool parseButtons(const std::string& word, uint16_t* buttons, const char** reason)
{
    *buttons = 0;
    if (word == "-")
        return true;
    // For "up+cross" the first name runs from 0 to the plus at 2, then start becomes 3 and the
    // last name runs to the end, giving 0x1000 | 0x0040 = 0x1040. A doubled or trailing plus
    // leaves an empty name, which matches no button and is refused.
    size_t start = 0;
    for (;;) {
        size_t plus = word.find('+', start);
        std::string name = word.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
        const ButtonName* found = nullptr;
        for (const ButtonName& b : kButtons) {
            if (strcasecmp(b.name, name.c_str()) == 0)
                found = &b;
        }
        if (!found) {
            *reason = name.empty() ? "empty button name (buttons are joined with a single +)"
                                   : "unknown button (up down left right cross circle square triangle l1 r1 l2 r2 "
                                     "l3 r3 start select, or - for none)";
            return false;
        }
        *buttons = static_cast<uint16_t>(*buttons | found->mask);
        if (plus == std::string::npos)
            return true;
        start = plus + 1;
    }
}

bool parseKind(const std::string& word, ePadHostKind* kind)
{
    if (strcasecmp(word.c_str(), "dualshock2") == 0)
        *kind = PADHOST_DUALSHOCK2;
    else if (strcasecmp(word.c_str(), "dualshock") == 0)
        *kind = PADHOST_DUALSHOCK;
    else if (strcasecmp(word.c_str(), "digital") == 0)
        *kind = PADHOST_DIGITAL;
    else
        return false;
    return true;
}

// One line that holds something; false with the reason when it is wrong.
bool parseLine(const std::vector<std::string>& words, PadScriptLine* out, const char** reason)
{
    // Expects *out freshly constructed: whatever the line leaves out, such as the controller kind
    // or the sticks, keeps its default.
    if (words.size() < 3) {
        *reason = "expected FRAME PAD BUTTONS [LX LY RX RY], FRAME PAD plug [KIND] or FRAME PAD unplug";
        return false;
    }
    if (!parseNumber(words[0], 0, kMaxFrame, &out->frame)) {
        *reason = "the frame must be a whole number from 0 to 1000000000";
        return false;
    }
    long pad = 0;
    if (!parseNumber(words[1], 0, PADHOST_NUM_PADS - 1, &pad)) {
        *reason = "the pad must be 0 to 7";
        return false;
    }
    out->pad = static_cast<int>(pad);

    const std::string& what = words[2];
    // The two keywords are tested before the buttons, because parseButtons would refuse them as
    // unknown names.
    if (strcasecmp(what.c_str(), "unplug") == 0) {
        if (words.size() != 3) {
            *reason = "unplug takes nothing more";
            return false;
        }
        out->what = PadScriptLine::UNPLUG;
        return true;
    }
    if (strcasecmp(what.c_str(), "plug") == 0) {
        out->what = PadScriptLine::PLUG;
        if (words.size() > 4) {
            *reason = "plug takes nothing more than the controller kind";
            return false;
        }
        if (words.size() == 4 && !parseKind(words[3], &out->kind)) {
            *reason = "unknown controller kind (dualshock2, dualshock or digital)";
            return false;
        }
        return true;
    }

    out->what = PadScriptLine::INPUT;
    if (!parseButtons(what, &out->input.buttons, reason))
        return false;
    // Three words are buttons alone and leave both sticks centred at 128; seven add the four stick
    // values.
    if (words.size() != 3 && words.size() != 7) {
        *reason = "give all four stick values LX LY RX RY or none";
        return false;
    }
    if (words.size() == 7) {
        long v[4];
        for (int i = 0; i < 4; ++i) {
            if (!parseNumber(words[3 + i], 0, 255, &v[i])) {
                *reason = "a stick value must be a whole number from 0 to 255";
                return false;
            }
        }
        out->input.leftX = static_cast<uint8_t>(v[0]);
        out->input.leftY = static_cast<uint8_t>(v[1]);
        out->input.rightX = static_cast<uint8_t>(v[2]);
        out->input.rightY = static_cast<uint8_t>(v[3]);
    }
    // Has to follow parseButtons, since the pressures are derived from the button bits.
    padHostDefaultPressure(&out->input);
    return true;
}

} // namespace

bool padScriptParse(const std::string& text, std::vector<PadScriptLine>* lines, HostScriptError* error)
{
    std::vector<PadScriptLine> result;
    long lastFrame = 0;
    int lineNumber = 0;
    size_t pos = 0;
    auto fail = [&](const char* reason) {
        error->line = lineNumber;
        error->reason = reason;
        return false;
    };
    while (pos < text.size()) {
        size_t newline = text.find('\n', pos);
        std::string line = text.substr(pos, newline == std::string::npos ? std::string::npos : newline - pos);
        // After a final newline pos equals the text size and the loop ends, so no extra empty line
        // is counted.
        pos = newline == std::string::npos ? text.size() : newline + 1;
        ++lineNumber;

        // Tested before the comment is cut off, so a zero byte inside a comment fails the script
        // too.
        if (line.find('\0') != std::string::npos)
            return fail("not a text line");
        size_t hash = line.find('#');
        if (hash != std::string::npos)
            line.erase(hash);
        std::vector<std::string> words = splitWords(line);
        if (words.empty())
            continue;

        PadScriptLine parsed;
        parsed.lineNumber = lineNumber;
        const char* reason = "";
        if (!parseLine(words, &parsed, &reason))
            return fail(reason);
        // Equal frames pass, so several pads can change on one frame. The ascending order matters
        // to padHostSync, which stops at the first line that is not yet due.
        if (parsed.frame < lastFrame)
            return fail("frames never go back");
        lastFrame = parsed.frame;
        result.push_back(parsed);
    }
    *lines = std::move(result);
    return true;
}
