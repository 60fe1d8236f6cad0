/*
 * Translates the computer players' script text into a byte image, translates an image back into
 * text, and prints either as a listing. The assembler reads the source once: Source splits lines,
 * Statement sorts them, and Emit appends bytes with zeros where labels go, which Finish fills in
 * when all addresses are known. The disassembler follows the control flow from offset 0 and then
 * lists the image in address order, with bytes it could not reach or read as raw numbers. Both
 * directions share the form tables, so one entry there defines how an instruction is written and
 * read.
 */
#include "tools/smackasm/SmackAsm.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string_view>

#include "Global/src/ai/Brain.h"
#include "Global/src/ai/SmackCodes.h"

namespace fs = std::filesystem;

namespace {

using namespace smack;

// Operand kinds, one letter each in the forms below:
//   s signed byte, u unsigned byte, w unsigned 16-bit, p position,
//   L label (16-bit offset), Z zone list, I idea list, W weighted idea list,
//   T play-switch table (any length), R random table (two to four entries).
struct Form {
    // The spelling in the source, matched exactly and in lower case as the tables have it.
    const char* name;
    uint8_t code;
    const char* operands;
};

// The offsets are 16-bit: no image may outgrow them.
constexpr size_t kMaxImage = 65535;
// Holds in both directions: the assembler refuses a seventh idea, and the disassembler lists an
// instruction that has one as raw bytes.
constexpr int kMaxIdeas = 6;
constexpr int kMaxZone = 31;
// Also the last index of kPositionNames, which has one more entry than this number.
constexpr int kMaxPosition = 7;
// A backstop for include chains that loop through links the names hide.
constexpr int kMaxIncludeDepth = 32;

// One label letter for each zone from 0 to kMaxZone, so the instruction is the opcode and 64 bytes
// of offsets.
constexpr char kPuckZoneTable[] = "LLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLL";
// The size counts the string's terminator, hence 33 for 32 entries.
static_assert(sizeof kPuckZoneTable == 33, "the puck-zone switch has one entry per zone");

// "random" has one entry for three opcodes: the assembler picks the opcode from the number of
// labels, and Decode maps the three back to this entry. "if" and "ifnot" show no operands here
// because Conditional and Decode handle theirs apart.
const Form kInstructions[] = {
    {"dest", OP_DEST, "ss"},
    {"skip2", OP_SKIP2, "u"},
    {"skip3", OP_SKIP3, "u"},
    {"end", OP_END, ""},
    {"call", OP_CALL, "L"},
    {"jump", OP_JUMP, "L"},
    {"if", OP_IF, ""},
    {"ifnot", OP_IFNOT, ""},
    {"leaf", OP_LEAF, ""},
    {"waitat", OP_WAIT_AT, ""},
    {"switchplay", OP_SWITCH_PLAY, "T"},
    // Table order centre, left wing, right wing, left defence, right
    // defence, goalie: the interpreter indexes it by position.
    {"switchpos", OP_SWITCH_POSITION, "LLLLLL"},
    {"random", OP_RANDOM2, "R"},
    {"return", OP_RETURN, ""},
    {"nop", OP_NOP, ""},
    {"ideas", OP_IDEAS, "I"},
    {"attacktarget", OP_ATTACK_TARGET, "p"},
    {"blockclock", OP_BLOCK_CLOCK, "u"},
    {"guardtargets", OP_GUARD_TARGETS, "pp"},
    {"passtarget", OP_PASS_TARGET, "p"},
    {"onetimertarget", OP_ONETIMER_TARGET, "p"},
    {"destmirror", OP_DEST_MIRROR, "ss"},
    {"nop1c", OP_NOP_1C, ""},
    {"timedidea", OP_TIMED_IDEA, "u"},
    {"waitclock", OP_WAIT_CLOCK, ""},
    {"switchpuckzone", OP_SWITCH_PUCK_ZONE, kPuckZoneTable},
    {"weighted", OP_WEIGHTED_IDEAS, "W"},
};

// The code is the byte after the if or ifnot opcode; the operands follow it, and the branch label
// comes last. No form here takes a label of its own, and Conditional relies on that.
const Form kConditions[] = {
    {"away", CC_AWAY, ""},
    {"chance", CC_CHANCE, "ss"},
    {"percent", CC_PERCENT, "u"},
    {"carrierpressure", CC_CARRIER_PRESSURE, "u"},
    {"puckholder", CC_PUCK_HOLDER, "p"},
    {"home", CC_HOME, ""},
    {"haspuck", CC_HAS_PUCK, ""},
    {"zone", CC_ZONE, "Z"},
    {"near", CC_NEAR, "sss"},
    {"goaliepulled", CC_GOALIE_PULLED, ""},
    {"position", CC_POSITION, "p"},
    {"wraparound", CC_WRAPAROUND, ""},
    {"matewaiting", CC_MATE_WAITING, "p"},
    {"mateactive", CC_MATE_ACTIVE, "p"},
    {"matesuperactive", CC_MATE_SUPER_ACTIVE, "p"},
    {"matedeactive", CC_MATE_DEACTIVE, "p"},
    {"matedown", CC_MATE_DOWN, "p"},
    {"pressure", CC_PRESSURE, "u"},
    {"puckzone", CC_PUCK_ZONE, "Z"},
    {"pucksubzone", CC_PUCK_SUBZONE, "u"},
    {"lastreceiver", CC_LAST_RECEIVER, "p"},
    {"attackingdown", CC_ATTACKING_DOWN, ""},
    {"attackingup", CC_ATTACKING_UP, ""},
    {"never", CC_NEVER, ""},
    {"skill", CC_SKILL, "u"},
    {"constraint", CC_CONSTRAINT, "uw"},
    {"fighterblocking", CC_FIGHTER_BLOCKING, "u"},
    {"fighterdodging", CC_FIGHTER_DODGING, "u"},
    {"fightergrabbing", CC_FIGHTER_GRABBING, "u"},
    {"fighterpunching", CC_FIGHTER_PUNCHING, "u"},
};

// The index is the byte stored in the image, so reordering the names changes what scripts assemble
// to.
const char* const kPositionNames[kMaxPosition + 1] = {"C", "LD", "RD", "LW", "RW", "G", "X", "NONE"};

struct IdeaName {
    eSmackAction idea;
    const char* name;
};
// These spellings are reserved: Define refuses them as names for numbers.
const IdeaName kIdeaNames[] = {
    {actATTACK, "ATTACK"},
    {actCALLFORLEADPASS, "CALLFORLEADPASS"},
    {actCALLFORPASS, "CALLFORPASS"},
    {actCHECK, "CHECK"},
    {actCLEAROUT, "CLEAROUT"},
    {actGETINFRONTOFNET, "GETINFRONTOFNET"},
    {actDUMP, "DUMP"},
    {actFAKESHOT, "FAKESHOT"},
    {actFAKESHOTONETIMER, "FAKESHOTONETIMER"},
    {actFAKESHOTPASS, "FAKESHOTPASS"},
    {actGETOPEN, "GETOPEN"},
    {actGOALIELOGIC, "GOALIELOGIC"},
    {actGUARD, "GUARD"},
    {actGUARDFAR, "GUARDFAR"},
    {actGUARDNET, "GUARDNET"},
    {actGUARDPOS, "GUARDPOS"},
    {actGUARDFARPOS, "GUARDFARPOS"},
    {actGUARDMULTI, "GUARDMULTI"},
    {actGUARDFARMULTI, "GUARDFARMULTI"},
    {actGUARDPASS, "GUARDPASS"},
    {actLEADPASS, "LEADPASS"},
    {actONETIMERPASS, "ONETIMERPASS"},
    {actONETIMERSHOT, "ONETIMERSHOT"},
    {actPASS, "PASS"},
    {actSHOOT, "SHOOT"},
    {actSKATE, "SKATE"},
    {actSTOP, "STOP"},
    {actWAIT, "WAIT"},
    {actSTAYINRING, "STAYINRING"},
    {actBLOCK, "BLOCK"},
    {actDODGE, "DODGE"},
    {actENDBLOCK, "ENDBLOCK"},
    {actGRAB, "GRAB"},
    {actLIGHTPUNCH, "LIGHTPUNCH"},
    {actHEAVYPUNCH, "HEAVYPUNCH"},
};
// When NUM_SMACK_ACTIONS changes, the build stops here until the table follows.
static_assert(sizeof kIdeaNames / sizeof kIdeaNames[0] == NUM_SMACK_ACTIONS, "every idea has its name");

const Form* FindForm(const Form* forms, size_t count, std::string_view name)
{
    for (size_t i = 0; i < count; ++i)
        if (name == forms[i].name)
            return &forms[i];
    return nullptr;
}

const Form* FindInstruction(std::string_view name)
{
    return FindForm(kInstructions, sizeof kInstructions / sizeof kInstructions[0], name);
}

const Form* FindCondition(std::string_view name)
{
    return FindForm(kConditions, sizeof kConditions / sizeof kConditions[0], name);
}

// Finds OP_RANDOM2 but not the longer random opcodes, which have no entry; Decode catches those
// before it asks.
const Form* FormOfCode(const Form* forms, size_t count, uint8_t code)
{
    for (size_t i = 0; i < count; ++i)
        if (forms[i].code == code)
            return &forms[i];
    return nullptr;
}

// Returns -1 for an unknown name, so callers test for a value of 0 or more.
int IdeaOfName(std::string_view name)
{
    for (const IdeaName& i : kIdeaNames)
        if (name == i.name)
            return i.idea;
    return -1;
}

const char* NameOfIdea(int idea)
{
    for (const IdeaName& i : kIdeaNames)
        if (i.idea == idea)
            return i.name;
    return nullptr;
}

int PositionOfName(std::string_view name)
{
    for (int p = 0; p <= kMaxPosition; ++p)
        if (name == kPositionNames[p])
            return p;
    return -1;
}

// No newline in the set, because Source has already cut the text into lines.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

std::string Trim(std::string_view s)
{
    size_t b = 0;
    size_t e = s.size();
    while (b < e && IsSpace(s[b]))
        ++b;
    while (e > b && IsSpace(s[e - 1]))
        --e;
    return std::string(s.substr(b, e - b));
}

// A '-' is not a name character, so a negative number can't be taken for a name.
bool IsNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.';
}

bool IsName(std::string_view s)
{
    if (s.empty())
        return false;
    for (char c : s)
        if (!IsNameChar(c))
            return false;
    return true;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Decimal with an optional leading '-', or 0x hex. Values too large for any
// operand saturate so that the range check refuses them.
bool ParseInteger(std::string_view s, long long* value)
{
    // Far above any operand's range, yet low enough that one more step can't overflow: a value
    // below 2^40 times 16 stays below 2^44.
    constexpr long long kHuge = 1LL << 40;
    bool negative = false;
    if (!s.empty() && s[0] == '-') {
        negative = true;
        s.remove_prefix(1);
    }
    long long v = 0;
    // A bare "0x" is too short for this branch and fails below at the 'x'.
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        if (negative)
            return false;
        for (char c : s.substr(2)) {
            int d;
            if (IsDigit(c))
                d = c - '0';
            else if (c >= 'a' && c <= 'f')
                d = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                d = c - 'A' + 10;
            else
                return false;
            v = v < kHuge ? v * 16 + d : kHuge;
        }
    } else {
        // Reached by an empty token and by a lone '-'.
        if (s.empty())
            return false;
        for (char c : s) {
            if (!IsDigit(c))
                return false;
            v = v < kHuge ? v * 10 + (c - '0') : kHuge;
        }
    }
    *value = negative ? -v : v;
    return true;
}

// Splits at commas; an empty operand between commas is kept (and refused).
std::vector<std::string> SplitOperands(std::string_view s)
{
    std::vector<std::string> out;
    // Blank text means no operands at all, which forms such as "end" need. "1,,2" gives three
    // items with an empty one in the middle, and "1," gives two.
    if (Trim(s).empty())
        return out;
    size_t begin = 0;
    for (size_t i = 0; i <= s.size(); ++i) {
        if (i == s.size() || s[i] == ',') {
            out.push_back(Trim(s.substr(begin, i - begin)));
            begin = i + 1;
        }
    }
    return out;
}

// Runs of blanks count as one separator and no empty word is returned; blank text gives an empty
// list.
std::vector<std::string> SplitWords(std::string_view s)
{
    std::vector<std::string> out;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && IsSpace(s[i]))
            ++i;
        size_t b = i;
        while (i < s.size() && !IsSpace(s[i]))
            ++i;
        if (i > b)
            out.emplace_back(s.substr(b, i - b));
    }
    return out;
}

// Everything before a ';' that is not inside a quoted name.
std::string_view StripComment(std::string_view line)
{
    // In '.include "a;b" ; note' the first semicolon is kept and the second starts the comment. A
    // quote left open keeps the rest of the line.
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"')
            quoted = !quoted;
        else if (line[i] == ';' && !quoted)
            return line.substr(0, i);
    }
    return line;
}

// An empty file reads successfully as empty text: copying nothing sets a failure on the string
// stream, which is not tested, and not the bad state of the input.
bool ReadDiskFile(const std::string& path, std::string* text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream s;
    s << in.rdbuf();
    if (in.bad())
        return false;
    *text = s.str();
    return true;
}

std::string Hex4(uint32_t v)
{
    char b[8];
    std::snprintf(b, sizeof b, "%04X", v & 0xFFFFu);
    return b;
}

// Holds one assembly run. Errors are collected and do not stop it, so one run can report many.
// Labels, defines and the image are shared by all included files; Finish must come once, after the
// outermost Source.
class Assembler {
public:
    explicit Assembler(SmackReadFn read) : read(std::move(read)) {}

    void Source(const std::string& path, const std::string& text, int depth);
    SmackAssembly Finish();

private:
    // A label reference still to be filled in. It carries its own file and line because an
    // undefined label is found out only in Finish, long after the line was read.
    struct Fixup {
        size_t at;  // offset of the 16-bit field in the image
        std::string label;
        std::string file;
        int line;
    };
    struct Label {
        // The image's length when the label was read, which is the offset of the next byte
        // emitted.
        uint32_t address;
        std::string file;
        int line;
    };

    void Error(const std::string& message);
    void Statement(const std::string& text, int depth);
    void Include(const std::string& operand, int depth);
    void Define(const std::vector<std::string>& words);
    void Instruction(const Form& form, const std::string& operands);
    void Conditional(uint8_t opcode, const std::string& operands);
    // Appends a statement's bytes; its label references become fixups.
    void Emit(const std::vector<uint8_t>& out);
    // Operands of one fixed or list form into out; false after a refusal.
    bool Operands(const Form& form, const std::vector<std::string>& items, std::vector<uint8_t>* out);
    bool Value(const std::string& token, long long lo, long long hi, const char* what, long long* value);
    bool Byte(const std::string& token, long long lo, long long hi, const char* what, std::vector<uint8_t>* out);
    bool Position(const std::string& token, std::vector<uint8_t>* out);
    bool Idea(const std::string& token, int* idea);
    bool LabelRef(const std::string& token, std::vector<uint8_t>* out);
    bool Single(const std::string& item);

    SmackReadFn read;
    SmackAssembly result;
    std::map<std::string, Label> labels;
    // Looked up while a statement is read, so a define must come before its first use, unlike a
    // label.
    std::map<std::string, long long> defines;
    std::vector<Fixup> fixups;
    // Label references of the statement being made, offsets from its start.
    std::vector<std::pair<size_t, std::string>> pending;
    // Files now being assembled, outermost first, as normalised paths; Include searches it for
    // loops.
    std::vector<std::string> includeStack;
    // The place Error reports. Include also resolves relative names against this file's folder.
    std::string file;
    int line = 0;
    // Keeps the size error to a single report, though each later statement is past the limit too.
    bool tooLarge = false;
};

void Assembler::Error(const std::string& message)
{
    result.errors.push_back(file + ":" + std::to_string(line) + ": " + message);
}

void Assembler::Source(const std::string& path, const std::string& text, int depth)
{
    // Normalised the same way as in Include, or the loop check there would compare different
    // spellings of one file.
    includeStack.push_back(fs::path(path).lexically_normal().string());
    size_t begin = 0;
    int number = 0;
    // A last line without a newline is still read, and a newline at the very end does not open
    // another line.
    while (begin < text.size()) {
        size_t end = text.find('\n', begin);
        if (end == std::string::npos)
            end = text.size();
        std::string raw = text.substr(begin, end - begin);
        if (!raw.empty() && raw.back() == '\r')
            raw.pop_back();
        begin = end + 1;
        file = path;
        line = ++number;
        SmackListingLine listed;
        listed.address = static_cast<uint32_t>(result.image.size());
        listed.file = path;
        listed.line = number;
        listed.text = raw;
        // An index rather than a reference, because an include inside Statement appends to the
        // listing and may move it.
        size_t listedAt = result.listing.size();
        result.listing.push_back(listed);
        size_t before = result.image.size();
        Statement(raw, depth);
        // An include's bytes are listed with the included lines.
        if (result.listing.size() == listedAt + 1)
            result.listing[listedAt].size = static_cast<uint32_t>(result.image.size() - before);
    }
    includeStack.pop_back();
}

// Tries a label first, then the directives, then the instruction table. A refused statement
// reports its error and adds no bytes.
void Assembler::Statement(const std::string& raw, int depth)
{
    std::string text = Trim(StripComment(raw));
    if (text.empty())
        return;
    std::vector<std::string> words = SplitWords(text);
    const std::string& first = words[0];
    // The colon must touch the name: "loop:" is a label, while "loop :" is looked up as an
    // instruction. The text is not empty here, so there is a first word with at least one
    // character.
    if (first.back() == ':') {
        std::string name = first.substr(0, first.size() - 1);
        if (words.size() > 1) {
            Error("a label stands alone on its line");
            return;
        }
        if (!IsName(name)) {
            Error("'" + name + "' is not a label name (letters, digits, '_' and '.')");
            return;
        }
        // Labels have one namespace across all included files, so a file that defines any cannot
        // be included twice.
        auto found = labels.find(name);
        if (found != labels.end()) {
            Error("label '" + name + "' is already defined at " + found->second.file + ":" +
                  std::to_string(found->second.line));
            return;
        }
        // Emits nothing, so several labels in a row share one address.
        labels[name] = Label{static_cast<uint32_t>(result.image.size()), file, line};
        return;
    }
    std::string rest = Trim(std::string_view(text).substr(first.size()));
    if (first == ".include") {
        Include(rest, depth);
        return;
    }
    if (first == ".define") {
        Define(words);
        return;
    }
    if (first == ".byte") {
        std::vector<std::string> items = SplitOperands(rest);
        if (items.empty()) {
            Error(".byte needs at least one number");
            return;
        }
        // The bytes are gathered first, so ".byte 1, 300" adds neither number.
        std::vector<uint8_t> out;
        for (const std::string& item : items)
            if (!Single(item) || !Byte(item, 0, 255, "a byte", &out))
                return;
        // A statement refused halfway, such as a table with a bad second label, leaves its
        // references behind. Without this they would become fixups over these bytes.
        pending.clear();
        Emit(out);
        return;
    }
    const Form* form = FindInstruction(first);
    if (form == nullptr) {
        Error("unknown instruction '" + first + "'");
        return;
    }
    if (form->code == OP_IF || form->code == OP_IFNOT)
        Conditional(form->code, rest);
    else
        Instruction(*form, rest);
}

void Assembler::Include(const std::string& operand, int depth)
{
    // Three characters are the least that hold a name between quotes. The search makes sure that
    // the second quote is the last character.
    if (operand.size() < 3 || operand.front() != '"' || operand.back() != '"' ||
        operand.find('"', 1) != operand.size() - 1) {
        Error(".include takes one quoted file name");
        return;
    }
    std::string name = operand.substr(1, operand.size() - 2);
    // A relative name is taken from the including file's folder: "../common.s" named in
    // "ai/main.s" gives "common.s".
    fs::path target = fs::path(name);
    if (target.is_relative())
        target = fs::path(file).parent_path() / target;
    std::string path = target.lexically_normal().string();
    // Only files still open count as a loop; including a file again after it has ended passes this
    // check.
    for (const std::string& open : includeStack) {
        if (open == path) {
            Error("include loop: '" + path + "' is already being assembled");
            return;
        }
    }
    // The outermost file has depth 0, so a file at depth 32 can still be read but can't include
    // another.
    if (depth + 1 > kMaxIncludeDepth) {
        Error("includes nest deeper than " + std::to_string(kMaxIncludeDepth));
        return;
    }
    std::string text;
    // An empty read function means the disk. A caller's own function receives the resolved,
    // normalised path.
    if (!(read ? read(path, &text) : ReadDiskFile(path, &text))) {
        Error("cannot read '" + path + "'");
        return;
    }
    // The nested Source moves file and line on to the included text; they are put back to name the
    // .include line again.
    std::string includer = file;
    int includerLine = line;
    Source(path, text, depth + 1);
    file = includer;
    line = includerLine;
}

void Assembler::Define(const std::vector<std::string>& words)
{
    // The words include ".define" itself, so a name and a number make three.
    if (words.size() != 3) {
        Error(".define takes a name and a number");
        return;
    }
    const std::string& name = words[1];
    // A leading digit is refused because a name like "12" would be read as a number and its define
    // never looked up.
    if (!IsName(name) || IsDigit(name[0])) {
        Error("'" + name + "' is not a name to define");
        return;
    }
    // Position and Idea try their own names before the defines, so such a define would have no
    // effect there.
    if (PositionOfName(name) >= 0 || IdeaOfName(name) >= 0) {
        Error("'" + name + "' is a position or idea name");
        return;
    }
    long long value;
    // Accepts any signed 32-bit number, or an earlier define's name. The narrower range of an
    // operand is checked where the name is used.
    if (!Value(words[2], -(1LL << 31), (1LL << 31) - 1, "a defined number", &value))
        return;
    auto found = defines.find(name);
    // Repeating a define with the same value is fine, so a file of shared constants may be
    // included more than once.
    if (found != defines.end() && found->second != value) {
        Error("'" + name + "' is already defined as " + std::to_string(found->second));
        return;
    }
    defines[name] = value;
}

bool Assembler::Single(const std::string& item)
{
    if (item.empty()) {
        Error("an operand is missing between commas");
        return false;
    }
    if (SplitWords(item).size() != 1) {
        Error("'" + item + "' is not one operand (operands are separated by commas)");
        return false;
    }
    return true;
}

// Reads a number or, failing that, a defined name, and checks the result against lo and hi, both
// included. The output is written on success only.
bool Assembler::Value(const std::string& token, long long lo, long long hi, const char* what, long long* value)
{
    long long v;
    if (!ParseInteger(token, &v)) {
        auto found = defines.find(token);
        if (found == defines.end()) {
            // Chooses between two messages: a well-formed name that has no define, or a token that
            // is neither name nor number.
            bool name = IsName(token) && !IsDigit(token[0]) && token[0] != '-';
            Error(name ? "unknown name '" + token + "'" : "'" + token + "' is not a number");
            return false;
        }
        v = found->second;
    }
    if (v < lo || v > hi) {
        Error(token + " is out of range for " + what + " (" + std::to_string(lo) + " to " + std::to_string(hi) + ")");
        return false;
    }
    *value = v;
    return true;
}

bool Assembler::Byte(const std::string& token, long long lo, long long hi, const char* what, std::vector<uint8_t>* out)
{
    long long v;
    if (!Value(token, lo, hi, what, &v))
        return false;
    // The cast keeps the low eight bits, so a signed operand of -1 is stored as 0xFF.
    out->push_back(static_cast<uint8_t>(v));
    return true;
}

bool Assembler::Position(const std::string& token, std::vector<uint8_t>* out)
{
    int p = PositionOfName(token);
    if (p >= 0) {
        out->push_back(static_cast<uint8_t>(p));
        return true;
    }
    // Not a position name, so a plain number or a define from 0 to 7 is accepted.
    return Byte(token, 0, kMaxPosition, "a position", out);
}

bool Assembler::Idea(const std::string& token, int* idea)
{
    *idea = IdeaOfName(token);
    if (*idea >= 0)
        return true;
    // Gives a misspelt idea its own message; numbers and defined names go on to Value.
    if (!IsDigit(token[0]) && defines.find(token) == defines.end()) {
        Error("unknown idea '" + token + "'");
        return false;
    }
    long long v;
    if (!Value(token, 0, NUM_SMACK_ACTIONS - 1, "an idea", &v))
        return false;
    *idea = static_cast<int>(v);
    return true;
}

bool Assembler::LabelRef(const std::string& token, std::vector<uint8_t>* out)
{
    if (!IsName(token)) {
        Error("'" + token + "' is not a label name");
        return false;
    }
    // The offset is counted from the start of the buffer passed in, so that buffer must hold the
    // whole statement from its opcode on. Emit adds the statement's own address.
    pending.emplace_back(out->size(), token);
    out->push_back(0);
    out->push_back(0);
    return true;
}

// Expects the opcode already in the buffer's first byte and appends after it. A failure may leave
// some bytes and pending references behind; callers then drop the buffer, and the next statement
// clears the references.
bool Assembler::Operands(const Form& form, const std::vector<std::string>& items, std::vector<uint8_t>* out)
{
    std::string_view kinds = form.operands;
    constexpr size_t kAny = SIZE_MAX;
    // Checks the number of items and words the message: "2", "1 or more" or "2 to 4".
    auto count = [&](size_t least, size_t most, const char* what) {
        if (items.size() >= least && items.size() <= most)
            return true;
        std::string range = least == most ? std::to_string(least)
                            : most == kAny ? std::to_string(least) + " or more"
                                          : std::to_string(least) + " to " + std::to_string(most);
        Error(std::string("wrong operand count: ") + form.name + " takes " + range + " " + what + ", not " +
              std::to_string(items.size()));
        return false;
    };
    // Handled before the Single check below, since an item here is two words, an idea and its
    // weight.
    if (kinds == "W") {
        if (!count(1, kMaxIdeas, "idea-and-weight pairs"))
            return false;
        for (size_t i = 0; i < items.size(); ++i) {
            std::vector<std::string> pair = SplitWords(items[i]);
            if (pair.size() != 2) {
                Error("'" + items[i] + "' is not an idea and its weight");
                return false;
            }
            int idea;
            if (!Idea(pair[0], &idea))
                return false;
            // The end mark sits on the idea, not on the weight after it. "PASS 70, SHOOT 30" gives
            // PASS, 70, SHOOT with LIST_END, 30.
            out->push_back(static_cast<uint8_t>(idea | (i + 1 == items.size() ? LIST_END : 0)));
            if (!Byte(pair[1], 0, 255, "a weight", out))
                return false;
        }
        return true;
    }
    for (const std::string& item : items)
        if (!Single(item))
            return false;
    if (kinds == "I" || kinds == "Z") {
        bool ideas = kinds == "I";
        // Ideas stop at six, while a zone list may have any length because its end is marked in
        // the bytes.
        if (!count(1, ideas ? kMaxIdeas : kAny, ideas ? "ideas" : "zones"))
            return false;
        for (size_t i = 0; i < items.size(); ++i) {
            int v;
            if (ideas) {
                if (!Idea(items[i], &v))
                    return false;
            } else {
                long long z;
                if (!Value(items[i], 0, kMaxZone, "a zone", &z))
                    return false;
                v = static_cast<int>(z);
            }
            // The last entry of a list carries bit 7.
            out->push_back(static_cast<uint8_t>(v | (i + 1 == items.size() ? LIST_END : 0)));
        }
        return true;
    }
    if (kinds == "T" || kinds == "R") {
        bool random = kinds == "R";
        if (!count(random ? 2 : 1, random ? 4 : kAny, "labels"))
            return false;
        // The number of labels is stored in the opcode alone: three labels give OP_RANDOM2 + 1.
        // This needs the three random opcodes to be consecutive.
        if (random)
            (*out)[0] = static_cast<uint8_t>(OP_RANDOM2 + items.size() - 2);
        for (const std::string& item : items)
            if (!LabelRef(item, out))
                return false;
        return true;
    }
    // The remaining forms take exactly one item for each letter; an empty form takes none.
    if (!count(kinds.size(), kinds.size(), "operands"))
        return false;
    for (size_t i = 0; i < kinds.size(); ++i) {
        const std::string& item = items[i];
        bool ok = false;
        switch (kinds[i]) {
        case 's': ok = Byte(item, -128, 127, "a signed byte", out); break;
        case 'u': ok = Byte(item, 0, 255, "a byte", out); break;
        case 'w': {
            long long v;
            ok = Value(item, 0, 65535, "a 16-bit number", &v);
            if (ok) {
                // Low byte first, the order used for label offsets too.
                out->push_back(static_cast<uint8_t>(v));
                out->push_back(static_cast<uint8_t>(v >> 8));
            }
            break;
        }
        case 'p': ok = Position(item, out); break;
        case 'L': ok = LabelRef(item, out); break;
        }
        if (!ok)
            return false;
    }
    return true;
}

void Assembler::Instruction(const Form& form, const std::string& operands)
{
    std::vector<uint8_t> out{form.code};
    pending.clear();
    // Bytes reach the image only when all operands were accepted.
    if (Operands(form, SplitOperands(operands), &out))
        Emit(out);
}

void Assembler::Emit(const std::vector<uint8_t>& out)
{
    // Turns offsets within the statement into image offsets. A call emitted at 0x0100 has its
    // label field at 1, so the fixup is at 0x0101.
    size_t base = result.image.size();
    for (const auto& [at, label] : pending)
        fixups.push_back(Fixup{base + at, label, file, line});
    pending.clear();
    result.image.insert(result.image.end(), out.begin(), out.end());
    // With at most 65535 bytes the last offset is 65534, which fits a 16-bit field. The bytes are
    // kept even past the limit, so the rest of the source is still checked.
    if (result.image.size() > kMaxImage && !tooLarge) {
        tooLarge = true;
        Error("the image grows past " + std::to_string(kMaxImage) + " bytes, beyond its 16-bit offsets");
    }
}

// For "if zone 3, 4, out" the items are "zone 3", "4" and "out". The condition is split from the
// first, the last is the label, and the bytes are the opcode, the zone condition's code, 3, 4 with
// LIST_END and two for the label.
void Assembler::Conditional(uint8_t opcode, const std::string& operands)
{
    const char* mnemonic = opcode == OP_IF ? "if" : "ifnot";
    std::vector<std::string> items = SplitOperands(operands);
    // Two items are the least, as in "if home, out". The first must not be empty, because its
    // first word is taken next.
    if (items.size() < 2 || items[0].empty()) {
        Error(std::string("wrong operand count: ") + mnemonic + " takes a condition, its operands and a label");
        return;
    }
    std::vector<std::string> first = SplitWords(items[0]);
    const Form* condition = FindCondition(first[0]);
    if (condition == nullptr) {
        Error("unknown condition '" + first[0] + "'");
        return;
    }
    std::vector<std::string> conditionItems;
    // The text after the condition's name is its first operand; a condition without operands adds
    // nothing here.
    if (first.size() > 1)
        conditionItems.push_back(Trim(std::string_view(items[0]).substr(first[0].size())));
    conditionItems.insert(conditionItems.end(), items.begin() + 1, items.end() - 1);
    // The condition's operands go through the same checks as an
    // instruction's, named after the condition in messages.
    std::vector<uint8_t> out{opcode, condition->code};
    pending.clear();
    // Operands expects an opcode in the first byte, so a placeholder stands in and is dropped when
    // the rest is copied. A label reference made in this buffer would get an offset that doesn't
    // fit the real statement, which starts with two bytes.
    std::vector<uint8_t> operandBytes{0};
    if (!Operands(*condition, conditionItems, &operandBytes) || !Single(items.back()))
        return;
    out.insert(out.end(), operandBytes.begin() + 1, operandBytes.end());
    // The label goes into the real buffer, so its offset counts the opcode, the condition code and
    // the operands.
    if (LabelRef(items.back(), &out))
        Emit(out);
}

// Writes the label addresses over the zeros, low byte first. The image is returned even when there
// are errors, with unresolved fields left at zero, so callers must look at the errors first. The
// result is moved out, which leaves the assembler used up.
SmackAssembly Assembler::Finish()
{
    for (const Fixup& f : fixups) {
        // Points Error at the statement that named the label instead of the last line read.
        file = f.file;
        line = f.line;
        auto found = labels.find(f.label);
        if (found == labels.end()) {
            Error("undefined label '" + f.label + "'");
            continue;
        }
        // A label on the last line of the source has the image's length as its address, one past
        // the last byte. It may be defined, but not referred to.
        if (found->second.address >= result.image.size()) {
            Error("label '" + f.label + "' lies at the end of the image: nothing there to run");
            continue;
        }
        result.image[f.at] = static_cast<uint8_t>(found->second.address);
        result.image[f.at + 1] = static_cast<uint8_t>(found->second.address >> 8);
    }
    return std::move(result);
}

// The disassembler's view of one instruction.
struct Decoded {
    uint32_t size = 0;
    std::string text;
    std::vector<uint32_t> targets;  // labels it names
    std::vector<uint32_t> next;     // where a run can go from it
};

// Works in two passes: a work list decodes all instructions a run can reach, then the image is
// walked from start to end to print them. Borrows the image, which must outlive the object.
class Disassembler {
public:
    Disassembler(const uint8_t* image, size_t size) : image(image), size(size) {}
    std::vector<SmackListingLine> Run();

private:
    bool Decode(uint32_t at, Decoded* d);
    bool Operands(const char* kinds, uint32_t* pc, Decoded* d, std::string* text);
    bool Table(uint32_t* pc, size_t entries, Decoded* d, std::string* text);
    bool Target(uint32_t* pc, Decoded* d, std::string* text);

    const uint8_t* image;
    size_t size;
    // Keyed by the address of the first byte. Together with labels it also tells a play-switch
    // table where to stop.
    std::map<uint32_t, Decoded> decoded;
    std::set<uint32_t> labels;
};

std::string LabelName(uint32_t address) { return "L_" + Hex4(address); }

// Reads a two-byte offset, low byte first, adds its label name to the text and notes it as a
// target. Moves pc on by two.
bool Disassembler::Target(uint32_t* pc, Decoded* d, std::string* text)
{
    if (*pc + 2 > size)
        return false;
    uint32_t target = image[*pc] | image[*pc + 1] << 8;
    *pc += 2;
    // A target the assembler could not have written: the bytes are listed raw.
    if (target >= size)
        return false;
    *text += LabelName(target);
    d->targets.push_back(target);
    return true;
}

// For tables whose length is known beforehand, which here means the random opcodes.
bool Disassembler::Table(uint32_t* pc, size_t entries, Decoded* d, std::string* text)
{
    for (size_t i = 0; i < entries; ++i) {
        *text += i ? ", " : " ";
        if (!Target(pc, d, text))
            return false;
    }
    return true;
}

// Reverses the assembler's Operands. The text starts with a space when there are operands and
// stays empty when there are none. False means that the bytes don't match the form; the caller
// then throws away what was gathered.
bool Disassembler::Operands(const char* kinds, uint32_t* pc, Decoded* d, std::string* text)
{
    std::string_view k = kinds;
    auto take = [&](uint8_t* b) {
        if (*pc >= size)
            return false;
        *b = image[(*pc)++];
        return true;
    };
    if (k == "I" || k == "Z" || k == "W") {
        // Ends at an entry with LIST_END set, or fails when the image runs out or an entry is
        // invalid.
        for (int n = 0;; ++n) {
            uint8_t b;
            if (!take(&b))
                return false;
            int v = b & LIST_VALUE;
            if (k == "Z") {
                if (v > kMaxZone)
                    return false;
                *text += (n ? ", " : " ") + std::to_string(v);
            } else {
                const char* name = NameOfIdea(v);
                // Six ideas are the most the assembler writes, so a seventh entry shows that these
                // bytes are not such a list.
                if (name == nullptr || n >= kMaxIdeas)
                    return false;
                *text += (n ? ", " : " ") + std::string(name);
                uint8_t w;
                if (k == "W") {
                    if (!take(&w))
                        return false;
                    *text += " " + std::to_string(w);
                }
            }
            // Tested after the weight is read, because the last idea has a weight as well.
            if (b & LIST_END)
                return true;
        }
    }
    if (k == "T") {
        // The table's length is not stored: it ends where its first target
        // or any known instruction begins.
        uint32_t limit = static_cast<uint32_t>(size);
        for (int n = 0;; ++n) {
            // The first entry is read even where a label or decoded instruction is known; later
            // ones stop there. A table without a single entry counts as a failure.
            if (*pc >= limit || *pc + 2 > size || (n && (decoded.count(*pc) || labels.count(*pc))))
                return n > 0;
            uint32_t target = image[*pc] | image[*pc + 1] << 8;
            // An offset outside the image can't be an entry, so the table ends before it and pc
            // stays put.
            if (target >= size)
                return n > 0;
            *pc += 2;
            *text += (n ? ", " : " ") + LabelName(target);
            d->targets.push_back(target);
            // The subtraction gives this entry's own address; only a target after it can bound the
            // table. With a table at 0x11 whose first target is 0x17, the entries at 0x11, 0x13
            // and 0x15 are read and then the limit is reached.
            if (target > *pc - 2 && target < limit)
                limit = target;
        }
    }
    for (size_t i = 0; i < k.size(); ++i) {
        *text += i ? ", " : " ";
        uint8_t b;
        switch (k[i]) {
        case 's':
            if (!take(&b))
                return false;
            *text += std::to_string(static_cast<int8_t>(b));
            break;
        case 'u':
            if (!take(&b))
                return false;
            *text += std::to_string(b);
            break;
        case 'w': {
            uint8_t h;
            if (!take(&b) || !take(&h))
                return false;
            *text += std::to_string(b | h << 8);
            break;
        }
        case 'p':
            // A byte above 7 has no name, so the instruction is refused rather than read past the
            // name table.
            if (!take(&b) || b > kMaxPosition)
                return false;
            *text += kPositionNames[b];
            break;
        case 'L':
            if (!Target(pc, d, text))
                return false;
            break;
        }
    }
    return true;
}

// Fills in the text, size and successors of the instruction at an address, which Run has checked
// to be inside the image. On false the contents of d are incomplete and must not be used.
bool Disassembler::Decode(uint32_t at, Decoded* d)
{
    uint32_t pc = at;
    uint8_t op = image[pc++];
    std::string text;
    if (op == OP_IF || op == OP_IFNOT) {
        if (pc >= size)
            return false;
        uint8_t code = image[pc++];
        const Form* condition = FormOfCode(kConditions, sizeof kConditions / sizeof kConditions[0], code);
        if (condition == nullptr) {
            // An unknown condition reads nothing more and never branches.
            char b[32];
            std::snprintf(b, sizeof b, "    .byte 0x%02X, 0x%02X", op, code);
            d->text = b;
            d->size = 2;
            d->next.push_back(pc);
            return true;
        }
        text = std::string(op == OP_IF ? "if " : "ifnot ") + condition->name;
        std::string operands;
        if (!Operands(condition->operands, &pc, d, &operands))
            return false;
        // The comma separates the label from whatever came before, so a condition without operands
        // reads "if home, L_0010".
        text += operands + ", ";
        if (!Target(&pc, d, &text))
            return false;
        // Both ways are followed. Run takes the newest address first, so the branch target is
        // decoded before the next instruction.
        d->next.push_back(pc);
        d->next.push_back(d->targets.back());
    } else {
        const Form* form = op >= OP_RANDOM2 && op <= OP_RANDOM4
                               ? FindInstruction("random")
                               : FormOfCode(kInstructions, sizeof kInstructions / sizeof kInstructions[0], op);
        if (form == nullptr)
            return false;
        text = form->name;
        std::string_view kinds = form->operands;
        // The opcode gives the table length: OP_RANDOM2 has two entries, and the two opcodes after
        // it three and four.
        bool ok = kinds == "R" ? Table(&pc, op - OP_RANDOM2 + 2, d, &text) : Operands(form->operands, &pc, d, &text);
        if (!ok)
            return false;
        d->next = d->targets;
        std::string_view name = form->name;
        // Where a run goes on from here besides the instruction's targets:
        // nowhere after an end, a jump, a return or a table switch.
        bool stops = name == "end" || name == "jump" || name == "return" || name.substr(0, 6) == "switch" ||
                     name == "random";
        // A call reaches this too, so both its target and the instruction after it are followed.
        if (!stops)
            d->next.push_back(pc);
    }
    d->text = "    " + text;
    d->size = pc - at;
    return true;
}

std::vector<SmackListingLine> Disassembler::Run()
{
    std::vector<uint32_t> work;
    if (size > 0)
        work.push_back(0);
    while (!work.empty()) {
        uint32_t at = work.back();
        work.pop_back();
        // An address that was decoded before is skipped, which is what ends the walk when a script
        // loops.
        if (at >= size || decoded.count(at))
            continue;
        Decoded d;
        // Bytes that can't be decoded are left out of the map and come out raw below; their
        // targets make no labels.
        if (!Decode(at, &d))
            continue;
        for (uint32_t t : d.targets)
            labels.insert(t);
        for (uint32_t n : d.next)
            work.push_back(n);
        decoded[at] = std::move(d);
    }
    std::vector<SmackListingLine> lines;
    uint32_t at = 0;
    while (at < size) {
        // The label row has no bytes of its own, so the address does not advance.
        if (labels.count(at)) {
            SmackListingLine label;
            label.address = at;
            label.text = LabelName(at) + ":";
            lines.push_back(label);
        }
        SmackListingLine l;
        l.address = at;
        auto found = decoded.find(at);
        // A jump into the middle of an instruction leaves it listed raw, so
        // that the label has a line of its own.
        const bool whole = found != decoded.end() &&
                           labels.lower_bound(at + 1) == labels.lower_bound(at + found->second.size);
        if (whole) {
            l.size = found->second.size;
            l.text = found->second.text;
        } else {
            // Bytes no run reaches, up to the next instruction or label.
            uint32_t end = at + 1;
            // Stops at eight bytes, one row of SmackListing, so 20 unreached bytes come out as
            // rows of 8, 8 and 4.
            while (end < size && end - at < 8 && !decoded.count(end) && !labels.count(end))
                ++end;
            l.size = end - at;
            l.text = "    .byte";
            for (uint32_t i = at; i < end; ++i) {
                char b[8];
                std::snprintf(b, sizeof b, "%s0x%02X", i == at ? " " : ", ", image[i]);
                l.text += b;
            }
        }
        lines.push_back(l);
        // The size is at least one on both branches, so the walk moves forward and ends.
        at += l.size;
    }
    return lines;
}

} // namespace

// The name need not exist on disk: it appears in messages, and relative includes are resolved
// against its folder.
SmackAssembly SmackAssembleText(const std::string& name, const std::string& text, const SmackReadFn& read)
{
    Assembler assembler(read);
    assembler.Source(name, text, 0);
    return assembler.Finish();
}

SmackAssembly SmackAssembleFile(const std::string& path)
{
    std::string text;
    if (!ReadDiskFile(path, &text)) {
        SmackAssembly failed;
        failed.errors.push_back(path + ":0: cannot read the file");
        return failed;
    }
    return SmackAssembleText(path, text);
}

std::vector<SmackListingLine> SmackDisassemble(const uint8_t* image, size_t size)
{
    return Disassembler(image, size).Run();
}

// Prints an address, up to eight bytes and the text in columns. Takes both the assembler's listing
// and the disassembler's, whose lines have no file name and so get no file heading.
std::string SmackListing(const std::vector<uint8_t>& image, const std::vector<SmackListingLine>& lines)
{
    constexpr uint32_t kPerRow = 8;
    std::string out;
    // Points into the lines passed in and marks the file last named; a heading is written when it
    // changes, also on the way back from an include.
    const std::string* file = nullptr;
    for (const SmackListingLine& l : lines) {
        if (!l.file.empty() && (file == nullptr || *file != l.file)) {
            // Four address digits and two blanks, then three columns for each of eight bytes, put
            // the heading 30 columns in, where the text starts.
            out += std::string(6 + 3 * kPerRow, ' ') + "; " + l.file + "\n";
            file = &l.file;
        }
        uint32_t i = 0;
        // Runs at least once, so a label, comment or blank line still gets its row.
        do {
            std::string row = Hex4(l.address + i) + "  ";
            for (uint32_t n = 0; n < kPerRow; ++n, ++i) {
                if (i < l.size && l.address + i < image.size()) {
                    char b[4];
                    std::snprintf(b, sizeof b, "%02X ", image[l.address + i]);
                    row += b;
                } else {
                    row += "   ";
                }
            }
            // By now i has moved on by a full row, so this holds for the first row alone. A line
            // of 20 bytes leaves i at 8, 16 and 24, and the text appears once.
            if (i <= kPerRow)
                row += l.text;
            // Removes the padding of short rows, so that no row ends in blanks.
            while (!row.empty() && row.back() == ' ')
                row.pop_back();
            out += row + "\n";
        } while (i < l.size);
    }
    return out;
}
