// The arenas' scripts under "stadii/ascripts": readable sources kept beside
// the builder in ascripts/ (the game compiles them itself), and the two
// event lists, cut at every disc build out of the headers that declare the
// game's event and sound-event enumerations, so that a script's names and
// the program's numbers cannot drift apart.
#include "tools/mkdisc/ArenaScriptFiles.h"

#include <fstream>
#include <sstream>

#include "tools/mkdisc/JumbotronFiles.h"
#include "tools/mkdisc/mkdisc.h"

namespace {

const char* const kScriptSources[] = {
    "rink_1.txt", "rink_2.txt",   "rink_3.txt",   "rink_4.txt", "Rink_Gen.txt", "f_park.txt",
    "f_pond.txt", "f_roller.txt", "common.txt", "crowd.txt",  "horns.txt",   "league.txt",
};

bool ReadText(const std::string& path, std::string* text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream all;
    all << in.rdbuf();
    *text = all.str();
    return true;
}

Bytes ToBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

}  // namespace

bool ArenaEventList(const std::string& header, const std::string& enumName, std::string* list)
{
    const std::string opening = "enum " + enumName + " {";
    const size_t start = header.find(opening);
    if (start == std::string::npos)
        return false;
    const size_t end = header.find("\n};", start);
    if (end == std::string::npos)
        return false;
    *list = "/* The game's " + enumName +
            " values, made from the game's own enumeration\n   each time the disc is built. */\n" +
            header.substr(start, end + 3 - start) + "\n";
    return true;
}

void AddArenaScriptFiles(DiscBuilder& disc)
{
    for (const char* name : kScriptSources) {
        std::string text;
        if (!ReadText(std::string(KREXPRO_MKDISC_ASCRIPT_DIR) + "/" + name, &text)) {
            disc.Refuse(std::string("arena script ") + name + " cannot be read");
            continue;
        }
        disc.Add(std::string(kArenaScriptFolder) + name, ToBytes(WithJumbotronPieces(text)));
    }
    const struct {
        const char* header;
        const char* enumName;
        const char* file;
    } kLists[] = {
        {"Global/src/eventman/EventTypes.h", "tEventType", kArenaEventListFile},
        {"Global/src/sound/SFXManager.h", "tSoundEventType", kArenaSoundEventListFile},
    };
    for (const auto& l : kLists) {
        std::string header;
        std::string list;
        if (!ReadText(std::string(KREXPRO_SOURCE_DIR) + "/" + l.header, &header) ||
            !ArenaEventList(header, l.enumName, &list)) {
            disc.Refuse(std::string("the enumeration ") + l.enumName + " cannot be read from " + l.header);
            continue;
        }
        disc.Add(std::string(kArenaScriptFolder) + l.file, ToBytes(list));
    }
    AddArenaPropFiles(disc);
}
