// A side's coach: a figure behind the bench. He thinks nothing; the match
// animates and moves him only while a cinematic shows him.
#pragma once

#include "Global/src/ai/person.h"

class tCoach : public tPerson {
public:
    // side: 0 home, 1 away. He collides with nothing and starts hidden.
    explicit tCoach(int side);
};
