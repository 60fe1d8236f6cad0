#include "psx2/src/humanPSX/FantasyHandler.h"

FantasyHandler g_FantasyHandler;
