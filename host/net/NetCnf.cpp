// The network configuration library over our text database on the memory
// card, and the configuration server that hands the chosen one to the
// interface control.
#include "host/net/netcnf.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/ee/ee.h"
#include "host/iop/iop.h"
#include "host/iop/mc/McHost.h"
#include "host/iop/sifrpc.h"
#include "host/net/NetHost.h"
#include "host/net/NetInternal.h"
#include "host/net/eenet.h"

namespace {

// Far more than ten blocks need; a larger file is not ours.
constexpr size_t kMaxDatabaseBytes = 16 * 1024;
const char kAdaptorDevice[] = "SCE/Ethernet (Network Adaptor)";
const char kModemDevice[] = "Modem";

bool gLibraryUp = false;
// Why the last database read failed, for ezNetCnfLastProblem. load and netHostReadDatabaseText
// clear it first, so it never describes an earlier read.
std::string gProblem;
// The server's choice between its two functions: function 1 fills it, function 2 passes it on. It
// counts only while gHaveLoaded is true.
netHostCombination gLoaded;
bool gHaveLoaded = false;

// Returns false so that a visitor can write "return damaged(...)", which records the reason and
// stops the walk through the lines in one step.
bool damaged(int line, const std::string& why)
{
    gProblem = "line " + std::to_string(line) + ": " + why;
    return false;
}

// Parses the database text; false (with gProblem) when it is damaged.
bool parse(const std::string& text, std::vector<netHostCombination>& out)
{
    // Lives outside the visitor because the single default is a rule for the whole database, not
    // for one block.
    bool sawDefault = false;
    return netForEachSettingLine(text, [&](int line, const std::string& raw) {
        // Later steps pass the text on as C strings, which would end silently at an embedded NUL.
        if (raw.find('\0') != std::string::npos)
            return damaged(line, "a NUL byte");
        if (raw.front() == '[') {
            // The size test refuses "[]". A name of blanks only, as in "[ ]", passes here and is
            // caught once trimmed.
            if (raw.back() != ']' || raw.size() < 3)
                return damaged(line, "a block name without its ']'");
            std::string name = netTrim(raw.substr(1, raw.size() - 2));
            if (name.empty() || name.size() > 31)
                return damaged(line, "a block name that is empty or longer than 31 characters");
            // Names must be unique because the lookups by name stop at the first match.
            for (const netHostCombination& c : out)
                if (c.name == name)
                    return damaged(line, "a second block named " + name);
            // listOf writes one entry per block with no bound of its own, so it relies on this
            // cap.
            if (out.size() >= EZNETCNF_MAX_COMBINATIONS)
                return damaged(line, "more than 10 blocks");
            out.push_back(netHostCombination{name, std::string(), std::string(), 0, false});
            return true;
        }
        // Only the first '=' separates: "connection = a=b" sets the connection to "a=b".
        size_t eq = raw.find('=');
        if (eq == std::string::npos)
            return damaged(line, "neither a block name nor a 'key = value' line");
        if (out.empty())
            return damaged(line, "a setting before the first block");
        std::string key = netTrim(raw.substr(0, eq));
        std::string value = netTrim(raw.substr(eq + 1));
        // Settings belong to the latest block. The reference is taken anew for each line, since a
        // push_back for another block may move the elements.
        netHostCombination& c = out.back();
        if (key == "connection") {
            if (value.size() > 31)
                return damaged(line, "a connection name longer than 31 characters");
            c.connection = value;
        } else if (key == "kind") {
            if (value != "ethernet" && value != "pppoe" && value != "ppp" && value != "modem")
                return damaged(line, "an unknown kind (ethernet, pppoe, ppp or modem)");
            c.kind = value;
        } else if (key == "address") {
            uint32_t a = sceEENetInetAddr(value.c_str());
            if (a == 0xFFFFFFFFu || a == 0)
                return damaged(line, "an address that is not a.b.c.d");
            c.address = a;
        } else if (key == "default") {
            if (value != "yes" && value != "no")
                return damaged(line, "a default that is neither yes nor no");
            // A second "default = yes" is damage even within the same block.
            if (value == "yes" && sawDefault)
                return damaged(line, "a second default");
            c.isDefault = value == "yes";
            sawDefault = sawDefault || c.isDefault;
        } else {
            return damaged(line, "an unknown setting " + key);
        }
        return true;
    });
}

// The text of the database a path names: 1 read, 0 none there, -1 damaged.
int readDatabase(const char* databasePath, std::string& text)
{
    std::string file = netHostDatabaseFile(databasePath);
    // A path that names no card counts as no database, not as a damaged one.
    if (file.empty())
        return 0;
    int found = netReadSmallFile(file, kMaxDatabaseBytes, text);
    if (found < 0)
        gProblem = "not a file of at most 16 KB";
    return found;
}

// 1 with the combinations, 0 none, EZNETCNF_MAGIC_ERROR damaged.
int load(const char* databasePath, std::vector<netHostCombination>& out)
{
    // A file that holds no blocks, only comments or blank lines, gives the same result as a
    // missing file. When the text is damaged, out may already hold the blocks before the bad line,
    // so callers use it only when the result is 1.
    eeHostHeap hostHeap;
    gProblem.clear();
    std::string text;
    int found = readDatabase(databasePath, text);
    if (found <= 0)
        return found < 0 ? EZNETCNF_MAGIC_ERROR : EZNETCNF_NO_DATABASE;
    if (!parse(text, out))
        return EZNETCNF_MAGIC_ERROR;
    return out.empty() ? EZNETCNF_NO_DATABASE : 1;
}

void copyText(char* out, size_t room, const std::string& text) { std::snprintf(out, room, "%s", text.c_str()); }

bool onAdaptor(const std::string& kind) { return kind == "ethernet" || kind == "pppoe"; }

void fill(const netHostCombination& c, ezNetCnfCombination& out)
{
    std::memset(&out, 0, sizeof out);
    // A block without a kind or an address is still listed, but marked -1 as not usable.
    out.status = c.kind.empty() || c.address == 0 ? -1 : 1;
    // "pppoe" gives 4, "ethernet" 2, and "ppp", "modem" or a missing kind 3.
    out.iftype = c.kind == "pppoe" ? 4 : onAdaptor(c.kind) ? 2 : 3;
    copyText(out.combinationName, sizeof out.combinationName, c.name);
    copyText(out.ifcName, sizeof out.ifcName, c.connection);
    copyText(out.devName, sizeof out.devName, onAdaptor(c.kind) ? kAdaptorDevice : kModemDevice);
}

// The caller must have zeroed the list: defaultNumber is written only when a default exists, so 0
// means none. Numbers count from 1, as in ezNetCnfGetCombination; if the third block is the
// default, netdbOrder[2] and defaultNumber are both 3.
int listOf(const std::vector<netHostCombination>& all, ezNetCnfCombinationList* list)
{
    list->listLength = static_cast<int32_t>(all.size());
    for (size_t i = 0; i < all.size(); ++i) {
        fill(all[i], list->list[i]);
        list->netdbOrder[i] = static_cast<int32_t>(i + 1);
        if (all[i].isDefault)
            list->defaultNumber = static_cast<uint32_t>(i + 1);
    }
    return list->listLength;
}

void answer(void* receive, int receiveBytes, int32_t result)
{
    // A reply buffer under 4 bytes gets no answer at all. memcpy spares the caller any alignment
    // rule.
    if (receive && receiveBytes >= 4)
        std::memcpy(receive, &result, 4);
}

// Works in two steps: function 1 finds a named combination and holds it in gLoaded, function 2
// hands it to the interface control. Function 2 fails until a function 1 has succeeded, and may
// then be repeated. Each outcome is reported as 0 or -1 in the reply.
void configurationServer(int function, const void* send, int sendBytes, void* receive, int receiveBytes)
{
    if (function == 1) {
        // "path\0name\0", both inside what was sent.
        const char* bytes = static_cast<const char*>(send);
        const void* firstEnd = bytes && sendBytes > 0 ? std::memchr(bytes, '\0', static_cast<size_t>(sendBytes)) : nullptr;
        // Cleared before any check, so a failed load can't leave the previous choice for function
        // 2 to apply.
        gHaveLoaded = false;
        if (!firstEnd)
            return answer(receive, receiveBytes, -1);
        size_t pathLength = static_cast<size_t>(static_cast<const char*>(firstEnd) - bytes);
        // This can't wrap, because the NUL was found inside the buffer and pathLength is at most
        // sendBytes - 1. For "mc0:x\0home\0", 11 bytes, pathLength is 5 and rest is 5.
        size_t rest = static_cast<size_t>(sendBytes) - pathLength - 1;
        const char* name = bytes + pathLength + 1;
        // The name needs its own NUL inside the buffer, or the comparison below would read past
        // what was sent.
        if (rest == 0 || !std::memchr(name, '\0', rest))
            return answer(receive, receiveBytes, -1);
        std::vector<netHostCombination> all;
        if (load(bytes, all) != 1)
            return answer(receive, receiveBytes, -1);
        for (const netHostCombination& c : all) {
            if (c.name == name) {
                gLoaded = c;
                gHaveLoaded = true;
                return answer(receive, receiveBytes, 0);
            }
        }
        return answer(receive, receiveBytes, -1);
    }
    if (function == 2) {
        if (!gHaveLoaded)
            return answer(receive, receiveBytes, -1);
        // A combination without an address is accepted here; sceEENetCtlUpInterface is what
        // refuses it.
        netCtlConfigure(gLoaded);
        return answer(receive, receiveBytes, 0);
    }
    answer(receive, receiveBytes, -1);
}

}  // namespace

std::string netHostDatabaseFile(const char* databasePath)
{
    // The tests run left to right and stop at the first mismatch, so a short path such as "mc" is
    // never read past its NUL. What follows the colon is ignored: each path on one card leads to
    // the same file.
    if (!databasePath || std::strncmp(databasePath, "mc", 2) != 0 || (databasePath[2] != '0' && databasePath[2] != '1') ||
        databasePath[3] != ':')
        return std::string();
    std::string card = mcHostCardFolder(databasePath[2] - '0', 0);
    return card.empty() ? card : card + "/NETCONF/net.cfg";
}

int ezNetCnfInit()
{
    // The library lives in its module.
    if (!iopIsModuleLoaded("EZNETCNF.IRX"))
        return -1;
    gLibraryUp = true;
    return 0;
}

int ezNetCnfExit()
{
    gLibraryUp = false;
    return 0;
}

int ezNetCnfGetCombinationList(const char* databasePath, int, ezNetCnfCombinationList* list)
{
    if (!gLibraryUp || !list)
        return -1;
    // Zeroed before the read, so on failure the caller holds an empty list, not stale entries.
    std::memset(list, 0, sizeof *list);
    std::vector<netHostCombination> all;
    int result = load(databasePath, all);
    return result == 1 ? listOf(all, list) : result;
}

// Takes the same size limit and parser as the card's file but needs no ezNetCnfInit. The list must
// not be null.
int netHostReadDatabaseText(const char* text, size_t size, ezNetCnfCombinationList* list)
{
    std::memset(list, 0, sizeof *list);
    std::vector<netHostCombination> all;
    gProblem.clear();
    if (size > kMaxDatabaseBytes || !parse(std::string(text, size), all))
        return EZNETCNF_MAGIC_ERROR;
    return all.empty() ? EZNETCNF_NO_DATABASE : listOf(all, list);
}

// Numbers run from 1. The result points into the caller's own list and lives only as long as that
// does.
ezNetCnfCombination* ezNetCnfGetCombination(ezNetCnfCombinationList* list, int number)
{
    if (!list || number < 1 || number > list->listLength || number > EZNETCNF_MAX_COMBINATIONS)
        return nullptr;
    return &list->list[number - 1];
}

// Reads the database again on each call, so it sees changes made since the list was fetched. The
// output is written only when the name is found; a missing database, a damaged one and an unknown
// name all give -1.
int ezNetCnfGetProperties(const char* databasePath, const char* combinationName, sceNetcnfifData* out)
{
    if (!gLibraryUp || !combinationName || !out)
        return -1;
    std::vector<netHostCombination> all;
    if (load(databasePath, all) != 1)
        return -1;
    for (const netHostCombination& c : all) {
        if (c.name != combinationName)
            continue;
        std::memset(out, 0, sizeof *out);
        out->dev_type = c.kind == "modem" ? 1 : c.kind == "ppp" ? 2 : 3;
        out->iftype = c.kind == "pppoe" ? 4 : onAdaptor(c.kind) ? 2 : 3;
        copyText(out->vendor, sizeof out->vendor, onAdaptor(c.kind) ? "SCE" : "");
        copyText(out->product, sizeof out->product, onAdaptor(c.kind) ? "Ethernet (Network Adaptor)" : kModemDevice);
        copyText(out->ifcName, sizeof out->ifcName, c.connection);
        out->address = c.address;
        return 0;
    }
    return -1;
}

const char* ezNetCnfDatabaseFile(const char* databasePath)
{
    eeHostHeap hostHeap;
    // Static so that the returned pointer outlives the call; the next call overwrites the text, so
    // callers that need it longer must copy it.
    static std::string file;
    file = netHostDatabaseFile(databasePath);
    return file.c_str();
}

// The pointer is good only until the next database read changes the text. It is empty when that
// read found no problem.
const char* ezNetCnfLastProblem() { return gProblem.c_str(); }

int netCnfServerModuleStart()
{
    iopRegisterRpcServer(NETCNF_SERVER_ID, configurationServer);
    return 0;
}

void netCnfServerModuleStop()
{
    iopRegisterRpcServer(NETCNF_SERVER_ID, nullptr);
    // A server started again must be given a new function 1 before function 2 works.
    gHaveLoaded = false;
}

void netCnfLibraryModuleStop() { gLibraryUp = false; }
