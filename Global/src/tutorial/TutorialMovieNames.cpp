#include "Global/src/tutorial/Tutorial.h"

// The coaches who show each lesson, in lesson order.
const char* const tTutorial::sTutorialMovieNames[eTUTORIAL_NUM_TUTORIALS] = {
    "aberg",  "brandt", "castel", "dorval", "eklund", "fasano", "granger", "holm",  "iverson",
    "janek",  "kovac",  "lindell", "moreau", "nyberg", "olsen",  "pellet",  "quist",
};
