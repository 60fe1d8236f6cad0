// Stand-ins for writers built elsewhere; removed at merge.
#include "tools/mkdisc/FEPackageFiles.h"

void AppendFEPackageTexts(std::vector<std::pair<std::string, std::string>>&) {}
