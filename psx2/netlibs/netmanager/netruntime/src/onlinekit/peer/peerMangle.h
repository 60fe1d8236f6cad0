// A player's chat user name carries his address and profile id, so the
// others in a room learn both from the chat server without asking him. The
// address goes through a small scramble: the same on every console, so each
// decodes what the others encode.
#pragma once

#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/peer/peer.h"

// The address (network byte order, read as a number) as "X" + 8 characters
// + "X": into `lpszEncodedAddr` (11 bytes or more) when given, else into a
// buffer of the module's own that the next call overwrites.
char* EncodeIPAddr(unsigned int ulIPAddr, char* lpszEncodedAddr);
// The address, or 0 for a text that is not an encoded address. What follows
// the tenth character is not looked at, so a whole user name decodes.
unsigned int DecodeIPAddr(const char* lpszEncodedAddr);

void piMangleIP(char* buffer, unsigned int IP);
unsigned int piDemangleIP(const char* buffer);
// "ADDRESS|ID": 10 + 1 + the id's digits; the buffer holds 32.
void piMangleUser(char* buffer, unsigned int IP, int profileID);
PEERBool piDemangleUser(const char* buffer, unsigned int* IP, int* profileID);
// The title's default room: "#GSP!" and the title, cut to the chat's
// longest channel name.
enum { PI_ROOM_NAME_SIZE = 257 };
void piMangleTitleRoom(char* buffer, const char* title);
