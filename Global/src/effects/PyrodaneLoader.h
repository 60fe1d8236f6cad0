// The records of the loaded effects data files, by type, name and index.
// Up to three files are registered at once, each under a loader handle
// 0-2; each file's records of a type form one run of the type's table, in
// load order, so a later file's record of a name is found first.
#pragma once

// Parses a file image into records; the handle that owns them, or -1 when
// three files are registered already. The image is read, never kept: the
// records live in storage of the loader until their file is removed. A
// damaged image keeps the records read before the damage, and fileName (when
// given) is named once on the error stream.
int PyrodaneLoader(const unsigned char* image, int size, const char* fileName = nullptr);
// Drops one file's records; a handle outside 0-2 or not in use: nothing.
void PyrodaneRemove(int handle);
// Drops every file's records.
void PyrodaneRemoveAll();

// Number of loaded records of a type; 0 for an unknown type name.
int PyrodaneGetNum(const char* type);
// The record at a table index, or null (negative, too high, unknown type).
void* PyrodaneGetStructs(const char* type, int index);
// The last loaded record of a type and name (case-insensitive), or null.
void* PyrodaneGetStructs(const char* type, const char* name);
// Its index, -1 when none.
int PyrodaneGetStructsIndex(const char* type, const char* name);
// The name of the record at a table index, or null.
const char* PyrodaneGetName(const char* type, int index);

// The tables' capacities, by type.
constexpr int PYRODANE_MAX_EFFECTS = 200;
constexpr int PYRODANE_MAX_BOLTS = 20;
constexpr int PYRODANE_MAX_GROUPS = 150;
constexpr int PYRODANE_MAX_STADIUM_LIGHTS = 10;
constexpr int PYRODANE_MAX_GAME_LIGHTS = 10;
constexpr int PYRODANE_MAX_FILES = 3;
