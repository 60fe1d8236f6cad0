// The arena script's animations of props, lights and sounds.
#pragma once

// Deletes the manager and the script's run-time resources, if any.
void StadiumAnimationsManager_Delete();
// How many times the manager has been torn down; for checks.
int StadiumAnimationsManager_DeleteCount();
