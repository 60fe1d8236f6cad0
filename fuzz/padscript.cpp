// Pad scripts: arbitrary text through the parser. A refused script names a
// line of the text with a fixed reason, and everything before that line is
// a script on its own. An accepted one keeps its frames in order, names
// only real pads and buttons, and reads back the same when written out
// again in the plain form.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/common/ScriptFuzzSupport.h"
#include "host/iop/pad/PadScript.h"

namespace {

using scriptfuzz::CountLines;

[[noreturn]] void Broken(const char* what) { scriptfuzz::Broken("padscript", what); }

// Indexed by bit number in input.buttons: bit 0 is l2, bit 15 is left. A changed order would write
// out other buttons than the parser read.
const char* const kButtonNames[16] = {"l2",     "r2", "l1", "r1",    "triangle", "circle", "cross", "square",
                                      "select", "l3", "r3", "start", "up",       "right",  "down",  "left"};
// Indexed by the controller kind, so it holds only for kinds the entry point has already checked.
const char* const kKindNames[3] = {"dualshock2", "dualshock", "digital"};

// Turns each entry into one line of frame, pad and action. Buttons 0x0041 (bits 0 and 6) on pad 0
// at frame 120 with all sticks at 128 give "120 0 l2+cross 128 128 128 128".
std::string Write(const std::vector<PadScriptLine>& lines)
{
    std::string out;
    for (const PadScriptLine& l : lines) {
        out += std::to_string(l.frame) + " " + std::to_string(l.pad) + " ";
        if (l.what == PadScriptLine::UNPLUG) {
            out += "unplug\n";
            continue;
        }
        if (l.what == PadScriptLine::PLUG) {
            out += std::string("plug ") + kKindNames[l.kind] + "\n";
            continue;
        }
        std::string buttons;
        for (int bit = 0; bit < 16; ++bit) {
            if (l.input.buttons & (1u << bit))
                buttons += (buttons.empty() ? "" : "+") + std::string(kButtonNames[bit]);
        }
        // No buttons are written as "-", so the field is never blank. Pressures have no place in
        // this form, though Same compares them: they must come back from the rest of the line.
        out += (buttons.empty() ? "-" : buttons) + " " + std::to_string(l.input.leftX) + " " +
               std::to_string(l.input.leftY) + " " + std::to_string(l.input.rightX) + " " +
               std::to_string(l.input.rightY) + "\n";
    }
    return out;
}

bool Same(const PadScriptLine& a, const PadScriptLine& b)
{
    if (a.frame != b.frame || a.pad != b.pad || a.what != b.what)
        return false;
    if (a.what == PadScriptLine::PLUG)
        return a.kind == b.kind;
    if (a.what == PadScriptLine::UNPLUG)
        return true;
    return a.input.buttons == b.input.buttons && a.input.leftX == b.input.leftX && a.input.leftY == b.input.leftY &&
           a.input.rightX == b.input.rightX && a.input.rightY == b.input.rightY &&
           std::memcmp(a.input.pressure, b.input.pressure, sizeof a.input.pressure) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Scripts are line by line: longer inputs find nothing new.
    if (size > (1u << 16))
        return 0;
    // Built with its length, so NUL bytes inside the input reach the parser too.
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<PadScriptLine> lines;
    HostScriptError error;
    if (!padScriptParse(text, &lines, &error)) {
        // The callback parses a prefix of the text with a fresh list and error, so nothing from
        // the refused parse can affect its answer.
        scriptfuzz::CheckRefusal("padscript", text, error, [](const std::string& prefix) {
            std::vector<PadScriptLine> before;
            HostScriptError none;
            return padScriptParse(prefix, &before, &none);
        });
        return 0;
    }

    long lastFrame = 0;
    int lastLine = 0;
    for (const PadScriptLine& l : lines) {
        // Equal frames are allowed, as several entries may share one; with lastFrame starting at
        // 0, a negative frame fails here.
        if (l.frame < lastFrame || l.frame > 1000000000L)
            Broken("a frame out of order or out of range");
        // Line numbers must strictly rise and, from the starting 0, begin at 1 or more.
        if (l.lineNumber <= lastLine || l.lineNumber > CountLines(text))
            Broken("line numbers that do not rise through the script");
        if (l.pad < 0 || l.pad >= PADHOST_NUM_PADS)
            Broken("a pad that does not exist");
        // Has to pass before Write runs, which uses the kind as an index into kKindNames.
        if (l.what == PadScriptLine::PLUG && (l.kind < PADHOST_DUALSHOCK2 || l.kind > PADHOST_DIGITAL))
            Broken("a controller kind that does not exist");
        lastFrame = l.frame;
        lastLine = l.lineNumber;
    }

    std::vector<PadScriptLine> again;
    if (!padScriptParse(Write(lines), &again, &error))
        Broken("the script written out again is refused");
    if (again.size() != lines.size())
        Broken("the script written out again has another number of lines");
    // The sizes were compared first, so the index is valid in both lists.
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!Same(lines[i], again[i]))
            Broken("the script written out again reads differently");
    }
    return 0;
}
