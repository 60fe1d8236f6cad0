// The computer players' playbooks and decision scripts, read whole at boot
// and kept for the life of the program.
#pragma once

#include <cstdint>

struct tPlaybook;

constexpr int NUM_AI_SCRIPT_FILES = 6;

// Loads the three playbooks ("ai/plays5.bin", "ai/plays4.bin",
// "ai/plays3.bin") and the three decision-script images ("ai/smack5.bin",
// "ai/smack4.bin", "ai/smack3.bin").
void LoadAIScripts();
extern const char* const AIScriptFileNames[NUM_AI_SCRIPT_FILES];

// Playbook i (0 five skaters, 1 four, 2 three); null before loading.
tPlaybook* GetPlaybook(int index);
// Decision-script image i (0 "ai/smack5.bin", 1 four, 2 three) with its
// size; null before loading.
const uint8_t* GetSmackData(int index, int* size);
