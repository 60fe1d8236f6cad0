// The arena script's animations of props, lights and sounds.
#pragma once

// Deletes the manager and the script's run-time resources, if any.
void StadiumAnimationsManager_Delete();
// How many times the manager has been torn down; for checks.
int StadiumAnimationsManager_DeleteCount();
// Whether the named arena script has been read and its props made.
bool StadiumAnimationsManager_Loaded(const char* scriptName);
// The script of each arena, by the front end's arena index; null when the
// arena has none.
const char* StadiumScriptName(int arenaIndex);
