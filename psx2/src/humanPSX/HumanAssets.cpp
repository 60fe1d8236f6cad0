#include "psx2/src/humanPSX/HumanAssets.h"

cHumanPlayer HumanPLAYER;
cHumanGoalie HumanGOALIE;
cHumanRef HumanREF;
