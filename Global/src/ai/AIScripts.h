// The computer players' playbooks and decision scripts, read whole at boot
// and kept for the life of the program.
#pragma once

#include <cstdint>

struct tPlaybook;

constexpr int NUM_AI_SCRIPT_FILES = 6;

// Loads the three playbooks ("ai/plays5.bin", "ai/plays4.bin",
// "ai/plays3.bin") and the three decision-script images ("ai/smack5.bin",
// "ai/smack4.bin", "ai/smack3.bin"). The computer sides cannot play without
// them: a file that is missing or damaged stops the program, naming it.
void LoadAIScripts();
extern const char* const AIScriptFileNames[NUM_AI_SCRIPT_FILES];

// Playbook i (0 five skaters, 1 four, 2 three); null before loading.
tPlaybook* GetPlaybook(int index);
// Decision-script image i (0 "ai/smack5.bin", 1 four, 2 three) with its
// size; null before loading.
const uint8_t* GetSmackData(int index, int* size);

// Reading the files.
// The match sets plays 0 to 4 of the five-skater playbook by number
// (faceoff, a side's first play, the two sides of a shootout attempt, a
// fight), so that playbook must hold at least these.
constexpr int NUM_FIXED_PLAYS = 5;
// A script image addresses itself with 16-bit offsets: it can be no larger
// than they reach.
constexpr int MAX_SMACK_IMAGE_SIZE = 0x10000;
// Parses one playbook image into book, binding each condition's test by its
// type. Every count is checked against the image's length and every index
// against the list it names in the same book; a play's own constraint list
// belongs to the book of its script set and is checked by CheckPlaybookLinks.
// False, with what is wrong written to why and book left empty, when the
// image is damaged.
bool ParsePlaybook(const uint8_t* image, int size, tPlaybook* book, char* why, int whySize);
// Gives back what ParsePlaybook took; the book is left empty.
void FreePlaybook(tPlaybook* book);
// Checks the plays of books[index] against the books their script sets
// name: the set must be one of the three and each constraint index one of
// that book's constraints. False, with what is wrong written to why.
bool CheckPlaybookLinks(tPlaybook* const books[], int index, char* why, int whySize);
// Whether a decision-script image of that size can be run: not empty, and
// no larger than its offsets reach.
bool SmackImageSizeIsSound(int size, char* why, int whySize);
// Walks every instruction a run can reach from the top of a decision-script
// image, along every branch, call and switch entry: each must be one the
// interpreter knows, lie whole inside the image and name only addresses
// inside it; a play switch holds an entry for each of playSwitchEntries
// plays. False, with what is wrong and where written to why.
bool SmackImageIsSound(const uint8_t* image, int size, int playSwitchEntries, char* why, int whySize);
// The entries a play switch of script set `set` must hold: one past the
// highest play number of the plays, in any playbook, that run that set
// (at least one, for a side between plays).
int SmackPlaySwitchEntries(int set);
