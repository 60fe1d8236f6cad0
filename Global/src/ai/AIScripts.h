// The computer players' playbooks and decision scripts, read whole at boot.
#pragma once

constexpr int NUM_AI_SCRIPT_FILES = 6;

// Loads the three playbooks and the three decision-script files. A file the
// disc does not hold stays absent (null, size 0).
void LoadAIScripts();
const void* GetAIScriptFile(int index, int* size);
extern const char* const AIScriptFileNames[NUM_AI_SCRIPT_FILES];
