// The manager of the screens drawn over a match.
#pragma once

class FEngine;

class cOLManager {
public:
    explicit cOLManager(FEngine* engine);
    static cOLManager* s_pInstance;
};
