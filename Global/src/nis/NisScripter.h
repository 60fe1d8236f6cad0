// The in-game cinematic scripts; one scripter per match.
#pragma once

class tNisScripter {
public:
    tNisScripter();
    ~tNisScripter();
    tNisScripter(const tNisScripter&) = delete;
    tNisScripter& operator=(const tNisScripter&) = delete;
};

extern tNisScripter* pScripter;
