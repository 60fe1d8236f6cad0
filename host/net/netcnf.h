// The console's network configuration library as the game sees it, and the
// configuration server the interface control takes its settings from.
//
// Our database is a text file "NETCONF/net.cfg" on the memory card the
// database path names ("mc0:" is the card in port 0), one block per
// combination:
//
//   [name]                          the combination's name, at most 31 characters
//   connection = My Provider        the connection settings' name
//   kind = ethernet                 ethernet, pppoe, ppp or modem
//   address = 127.0.0.1             this console's IPv4 address
//   default = yes                   the database's default (one at most)
//
// Blank lines and lines starting with '#' are ignored. The kind gives the
// device: ethernet and pppoe run on the network adaptor, "SCE/Ethernet
// (Network Adaptor)"; ppp and modem on a modem.
#pragma once

#include <cstdint>

enum {
    EZNETCNF_MAX_COMBINATIONS = 10,
    EZNETCNF_MAGIC_ERROR = -15,  // the database is damaged
    EZNETCNF_NO_DATABASE = 0,    // no database, or none in it
};

struct ezNetCnfCombination {
    int32_t status;  // negative: unusable (no address, unknown kind)
    int32_t iftype;  // 2 Ethernet, 3 PPP, 4 PPPoE
    char combinationName[32];
    char ifcName[32];
    char devName[32];
};

struct ezNetCnfCombinationList {
    int32_t listLength;
    uint32_t defaultNumber;  // 1-based; 0 when none is the default
    int32_t netdbOrder[EZNETCNF_MAX_COMBINATIONS + 1];  // combination numbers in file order, 0 ends
    ezNetCnfCombination list[EZNETCNF_MAX_COMBINATIONS];
};

// The interface settings of one configuration.
struct sceNetcnfifData {
    int32_t dev_type;  // 3 the network adaptor, 2 a USB modem, 1 a modem
    int32_t iftype;
    char vendor[64];
    char product[64];
    char ifcName[32];
    uint32_t address;  // network order
};

int ezNetCnfInit();
int ezNetCnfExit();
// The number of combinations (> 0); EZNETCNF_NO_DATABASE; EZNETCNF_MAGIC_ERROR
// when the file is damaged; -1 when the library is not started.
int ezNetCnfGetCombinationList(const char* databasePath, int option, ezNetCnfCombinationList* list);
// The record of a combination number of the list, null when there is none.
ezNetCnfCombination* ezNetCnfGetCombination(ezNetCnfCombinationList* list, int number);
// 0, or negative when the library is not started or the name is not found.
int ezNetCnfGetProperties(const char* databasePath, const char* combinationName, sceNetcnfifData* out);

// The configuration server's id and functions: 1 loads the configuration
// named by "path\0name\0", 2 gives it to the interface. Both answer a 4-byte
// result (0 done, negative failed) in their 16 bytes.
constexpr unsigned int NETCNF_SERVER_ID = 0x0A31108E;

// The host file behind a database path, for naming it to the player (empty
// when the path names no card); the text is reused by the next call.
const char* ezNetCnfDatabaseFile(const char* databasePath);

// Why the last read of a database failed ("line 3: unknown kind"), empty when it did not.
const char* ezNetCnfLastProblem();
