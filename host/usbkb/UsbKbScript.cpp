/*
 * Turns the text of a key script into a list of timed keyboard changes, checking everything before
 * handing any of it over. Each line is split from the left into frame, keyboard number and action,
 * and the rest is read as the action requires. Typed characters get their usage from
 * usbkbHostUsageOf, named keys from a table here. The result keeps frames in ascending order and
 * keyboard numbers in range, and the code that plays the script relies on both.
 */
#include "host/usbkb/UsbKbScript.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "host/usbkb/UsbKbHost.h"
#include "host/usbkb/libusbkb.h"

namespace {

struct NamedKey {
    const char* name;
    char character;
    unsigned char usage;
};

const NamedKey kNamedKeys[] = {
    {"enter", 10, 0x28}, {"escape", 0, SCE_USBKB_USAGE_ESCAPE}, {"backspace", 8, 0x2A}, {"tab", 9, 0x2B},
    {"space", ' ', 0x2C}, {"right", 0, 0x4F}, {"left", 0, 0x50}, {"down", 0, 0x51}, {"up", 0, 0x52},
};

bool parseNumber(const std::string& word, long lo, long hi, long* out)
{
    // Ten digits are enough for the largest limit used here, 1000000000. With digits alone
    // accepted below, signs and blanks are refused.
    if (word.empty() || word.size() > 10)
        return false;
    for (char c : word) {
        if (c < '0' || c > '9')
            return false;
    }
    long value = std::strtol(word.c_str(), nullptr, 10);
    if (value < lo || value > hi)
        return false;
    *out = value;
    return true;
}

// Splits off the next blank-separated word at *pos.
std::string nextWord(const std::string& line, size_t* pos)
{
    // At the end of the line this gives an empty word, which callers take as nothing left.
    size_t start = line.find_first_not_of(" \t", *pos);
    if (start == std::string::npos) {
        *pos = line.size();
        return {};
    }
    size_t end = line.find_first_of(" \t", start);
    if (end == std::string::npos)
        end = line.size();
    *pos = end;
    return line.substr(start, end - start);
}

} // namespace

bool usbkbScriptParse(const std::string& text, std::vector<UsbKbScriptLine>* lines, HostScriptError* error)
{
    // Filled apart from *lines, which stays unchanged when a line is refused.
    std::vector<UsbKbScriptLine> out;
    long lastFrame = 0;
    int number = 0;
    size_t at = 0;
    // Reasons never quote the line: a "type" line may hold a password.
    auto fail = [&](const char* reason) {
        error->line = number;
        error->reason = reason;
        return false;
    };
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        // Counts blank and comment lines too, so errors name the line as an editor shows it.
        ++number;
        // Without this, a file with CRLF line ends would fail the printable check in "type".
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#')
            continue;

        size_t pos = 0;
        UsbKbScriptLine entry;
        long value = 0;
        if (!parseNumber(nextWord(line, &pos), 0, 1000000000L, &value))
            return fail("the frame must be a whole number");
        // An equal frame is allowed, so several lines can act in one frame; they keep their file
        // order.
        if (value < lastFrame)
            return fail("frames never go back");
        entry.frame = lastFrame = value;
        if (!parseNumber(nextWord(line, &pos), 0, SCE_USBKB_MAX_KEYBOARDS - 1, &value))
            return fail("the keyboard must be 0 to 31");
        entry.kb = static_cast<int>(value);
        std::string what = nextWord(line, &pos);
        if (what == "plug" || what == "unplug") {
            entry.what = what == "plug" ? UsbKbScriptLine::PLUG : UsbKbScriptLine::UNPLUG;
            if (!nextWord(line, &pos).empty())
                return fail("plug and unplug take nothing more");
        } else if (what == "type") {
            // Exactly one blank separates the word from the text, which is
            // taken as it stands, blanks and '#' included.
            if (pos >= line.size() || pos + 1 >= line.size())
                return fail("type needs a text");
            // pos is at the blank after "type", so the text begins at pos + 1. With two blanks
            // before "a", the keys are a space and then "a".
            for (size_t i = pos + 1; i < line.size(); ++i) {
                unsigned char c = static_cast<unsigned char>(line[i]);
                if (c < 0x20 || c > 0x7E)
                    return fail("type takes printable ASCII characters only");
                entry.keys.push_back({static_cast<char>(c), usbkbHostUsageOf(static_cast<char>(c))});
            }
        } else if (what == "key") {
            for (std::string key = nextWord(line, &pos); !key.empty(); key = nextWord(line, &pos)) {
                const NamedKey* found = nullptr;
                for (const NamedKey& k : kNamedKeys) {
                    // Key names match in any case, so "Enter" works; the action words above must
                    // be lower case.
                    if (strcasecmp(k.name, key.c_str()) == 0)
                        found = &k;
                }
                if (!found)
                    return fail("unknown key name (enter escape backspace tab space up down left right)");
                entry.keys.push_back({found->character, found->usage});
            }
            if (entry.keys.empty())
                return fail("key needs at least one key name");
        } else {
            return fail("expected plug, unplug, type or key");
        }
        out.push_back(std::move(entry));
    }
    *lines = std::move(out);
    return true;
}
