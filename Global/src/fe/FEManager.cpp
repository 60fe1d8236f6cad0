#include "Global/src/fe/FEManager.h"

cFEManager* pFEManager = nullptr;
