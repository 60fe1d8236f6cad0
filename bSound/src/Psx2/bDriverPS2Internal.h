// What the driver's own files share: the bank load's step, the file slots
// and the data requests.
#pragma once

#include <cstdint>

class bFile;

// Bank loads (bDriverPS2Bank.cpp).
void CheckBankLoad(bool blocking);
void bSnd_ClearBanks();

// File slots and data requests (bDriverPS2Stream.cpp).
int bSnd_NumFileSlots();
int FileIsCached(const char* fname, uint32_t* lsn, uint32_t* size, int32_t* source, bFile** pFile);
void CloseFile(int id);
// Registers a file for a slot and, on success, records its full name there.
int bSnd_RegisterFile(int id, const char* fname, uint32_t offset);
void EXTERNAL_StartLoadData();
void EXTERNAL_DoLoadData();
void EXTERNAL_CheckLoadData();
void CallbackCheckLoadData(bFile* file, intptr_t param);
// True while a data request is being served.
bool bSnd_RequestInProgress();
// Whether the module asks for data that has not been answered yet.
bool bSnd_RequestWaiting();
void bSnd_ClearFiles();

// "cdrom0:" gives 1, "host0:" 0, any other name -1; *rest is the name after the prefix.
int bSnd_FileSource(const char* fname, const char** rest);
// Whether s begins with prefix.
bool bSnd_StartsWith(const char* s, const char* prefix);
// dst (BSND_PATH_SIZE characters) = path followed by name, cut to fit.
void bSnd_SPrintfPath(char* dst, const char* path, const char* name);
