// Key scripts: arbitrary text through the parser. A refused script names a
// line of the text with a fixed reason (never the line itself: a "type"
// line may hold a password), and everything before that line is a script
// on its own. An accepted one keeps its frames in order, names only real
// keyboards and keys, and reads back the same when written out again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/common/ScriptFuzzSupport.h"
#include "host/usbkb/UsbKbHost.h"
#include "host/usbkb/UsbKbScript.h"
#include "host/usbkb/libusbkb.h"

namespace {

[[noreturn]] void Broken(const char* what) { scriptfuzz::Broken("keyscript", what); }

// The named keys as the script format lists them, for writing a script out.
const struct {
    const char* name;
    char character;
    unsigned char usage;
} kNamedKeys[] = {
    {"enter", 10, 0x28}, {"escape", 0, 0x29}, {"backspace", 8, 0x2A}, {"tab", 9, 0x2B}, {"space", ' ', 0x2C},
    {"right", 0, 0x4F},  {"left", 0, 0x50},   {"down", 0, 0x51},      {"up", 0, 0x52},
};

bool Typeable(const UsbKbScriptKey& key)
{
    return key.character >= 0x20 && key.character <= 0x7E && key.usage == usbkbHostUsageOf(key.character);
}

const char* NameOf(const UsbKbScriptKey& key)
{
    for (const auto& k : kNamedKeys) {
        if (k.character == key.character && k.usage == key.usage)
            return k.name;
    }
    return nullptr;
}

// A line's keys as "type TEXT" when all of them can be typed, else as
// named keys.
std::string Write(const std::vector<UsbKbScriptLine>& lines)
{
    std::string out;
    for (const UsbKbScriptLine& l : lines) {
        out += std::to_string(l.frame) + " " + std::to_string(l.kb) + " ";
        if (l.what != UsbKbScriptLine::KEYS) {
            out += l.what == UsbKbScriptLine::PLUG ? "plug\n" : "unplug\n";
            continue;
        }
        bool typeable = true;
        for (const UsbKbScriptKey& k : l.keys)
            typeable = typeable && Typeable(k);
        if (typeable) {
            out += "type ";
            for (const UsbKbScriptKey& k : l.keys)
                out += k.character;
        } else {
            out += "key";
            for (const UsbKbScriptKey& k : l.keys) {
                const char* name = NameOf(k);
                if (name == nullptr)
                    Broken("a key that can be neither typed nor named");
                out += std::string(" ") + name;
            }
        }
        out += "\n";
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 16))
        return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<UsbKbScriptLine> lines;
    HostScriptError error;
    if (!usbkbScriptParse(text, &lines, &error)) {
        scriptfuzz::CheckRefusal("keyscript", text, error, [](const std::string& prefix) {
            std::vector<UsbKbScriptLine> before;
            HostScriptError none;
            return usbkbScriptParse(prefix, &before, &none);
        });
        return 0;
    }

    long lastFrame = 0;
    for (const UsbKbScriptLine& l : lines) {
        if (l.frame < lastFrame || l.frame > 1000000000L)
            Broken("a frame out of order or out of range");
        if (l.kb < 0 || l.kb >= SCE_USBKB_MAX_KEYBOARDS)
            Broken("a keyboard that does not exist");
        if ((l.what == UsbKbScriptLine::KEYS) == l.keys.empty())
            Broken("keys on a plug line, or a key line without keys");
        lastFrame = l.frame;
    }

    std::vector<UsbKbScriptLine> again;
    if (!usbkbScriptParse(Write(lines), &again, &error))
        Broken("the script written out again is refused");
    if (again.size() != lines.size())
        Broken("the script written out again has another number of lines");
    for (size_t i = 0; i < lines.size(); ++i) {
        const UsbKbScriptLine& a = lines[i];
        const UsbKbScriptLine& b = again[i];
        if (a.frame != b.frame || a.kb != b.kb || a.what != b.what || a.keys.size() != b.keys.size())
            Broken("the script written out again reads differently");
        for (size_t k = 0; k < a.keys.size(); ++k) {
            if (a.keys[k].character != b.keys[k].character || a.keys[k].usage != b.keys[k].usage)
                Broken("a key written out again reads differently");
        }
    }
    return 0;
}
