#include "Global/src/ai/AIScripts.h"

#include "Global/src/ai/PlayEngine.h"
#include "bWare/inc/bFile.h"

const char* const AIScriptFileNames[NUM_AI_SCRIPT_FILES] = {
    "ai/plays5.bin", "ai/plays4.bin", "ai/plays3.bin", "ai/smack5.bin", "ai/smack4.bin", "ai/smack3.bin",
};

namespace {
void* gFiles[NUM_AI_SCRIPT_FILES] = {};
int gSizes[NUM_AI_SCRIPT_FILES] = {};
tPlaybook gPlaybooks[NUM_PLAYBOOKS];
}

// Until the playbooks are parsed, files the disc does not hold stay absent.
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

tPlaybook* GetPlaybook(int index)
{
    if (index < 0 || index >= NUM_PLAYBOOKS)
        return nullptr;
    return &gPlaybooks[index];
}

const uint8_t* GetSmackData(int index, int* size)
{
    const int n = NUM_PLAYBOOKS + index;
    if (index < 0 || index >= NUM_PLAYBOOKS || gFiles[n] == nullptr) {
        *size = 0;
        return nullptr;
    }
    *size = gSizes[n];
    return static_cast<const uint8_t*>(gFiles[n]);
}
