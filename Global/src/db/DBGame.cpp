#include "Global/src/db/DBGame.h"

cDBGame* cDBGame::mDBGameInstance = nullptr;
