#include "Global/src/ai/AIScripts.h"

#include "bWare/inc/bFile.h"
#include "bWare/inc/bMemory.h"

const char* const AIScriptFileNames[NUM_AI_SCRIPT_FILES] = {
    "ai/plays5.bin", "ai/plays4.bin", "ai/plays3.bin", "ai/smack5.bin", "ai/smack4.bin", "ai/smack3.bin",
};

namespace {
void* gFiles[NUM_AI_SCRIPT_FILES] = {};
int gSizes[NUM_AI_SCRIPT_FILES] = {};
}

void LoadAIScripts()
{
    for (int n = 0; n < NUM_AI_SCRIPT_FILES; ++n) {
        if (gFiles[n] != nullptr)
            continue;
        if (!bFileExists(AIScriptFileNames[n]))
            continue;
        int size = 0;
        gFiles[n] = bGetFile(AIScriptFileNames[n], &size, 0);
        gSizes[n] = gFiles[n] != nullptr ? size : 0;
    }
}

const void* GetAIScriptFile(int index, int* size)
{
    if (index < 0 || index >= NUM_AI_SCRIPT_FILES) {
        *size = 0;
        return nullptr;
    }
    *size = gSizes[index];
    return gFiles[index];
}
