// The match's highlights: the chooser decides which plays are worth keeping
// and the manager holds them in a fixed number of slots.
#pragma once

class cHighlightChooser {
public:
    int m_nCandidates = 0;
};

class cHighlightManager {
public:
    cHighlightManager();
    ~cHighlightManager();
    cHighlightManager(const cHighlightManager&) = delete;
    cHighlightManager& operator=(const cHighlightManager&) = delete;

    void Init(int slots);

    cHighlightChooser m_Chooser;
    int m_nNumSlots = 0;
    int m_nNumUsed = 0;
};

extern cHighlightManager* pHighlightManager;
