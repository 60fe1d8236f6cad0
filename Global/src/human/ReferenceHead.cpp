#include "Global/src/human/ReferenceHead.h"

#include "bWare/inc/bFile.h"

namespace {
const char* gReferenceHeadPath = nullptr;
}

bool LoadReferenceHead(const char* path)
{
    gReferenceHeadPath = path;
    return path != nullptr && path[0] != '\0';
}
