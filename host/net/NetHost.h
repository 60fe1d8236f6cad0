// The host side of the console's network: the one interface's address and
// hardware address, the configuration database on the memory card, and the
// controls tests use to stage what a real network would do.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The interface's address while it is started (network order), else 0.
uint32_t netHostInterfaceAddress();
// The interface's hardware address: random, made once and kept in "hwaddr"
// in the user's folder. False (and zeroes) when it cannot be kept there; the
// run then uses a fresh random value.
bool netHostHardwareAddress(uint8_t out[6]);

// Tests: back to the start-up state (library stopped, interface detached,
// every socket closed, no event handler, link active).
void netHostReset();
// Tests: the interface with this address started at once, without the
// library's start-up (for the socket layer's own tests). 0 takes it down.
void netHostStartInterfaceForTests(const char* dotted);
// Tests: an event of the interface control, as the library would raise it.
void netHostRaiseEvent(const char* ifname, int event, int arg);
// Tests: the cable (media flags' active bit).
void netHostSetLinkActive(bool active);
// Tests: the PPPoE server's error code and message, as the statistics report them.
void netHostSetPppoeError(int error, const char* message);
// Sockets open at the moment (tests check that nothing leaks).
int netHostOpenSockets();

// ---- The network configuration database ----

struct ezNetCnfCombinationList;
// A database's text read into a combination list, as the library reads the
// card's: the number of combinations, 0 for none, -15 for a damaged text.
int netHostReadDatabaseText(const char* text, size_t size, ezNetCnfCombinationList* list);

// The card folder of a database path "mc<port>:...", or empty when the path
// names no card of this console.
std::string netHostDatabaseFile(const char* databasePath);

// The configuration modules' starts and stops (host/iop runs them).
int netCnfServerModuleStart();
void netCnfServerModuleStop();
void netCnfLibraryModuleStop();
