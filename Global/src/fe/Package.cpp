#include "Global/src/fe/Package.h"

tScratchData cPackage::mScratchData = {};
