// The spectators in the stands. The models, their drawing and the per-frame
// visible list are not built yet: this holds the arena's calls and the
// visibility state they set, and draws nothing.
#pragma once

struct TwoCubes;

class CrowdHandler {
public:
    // Sets up the crowd of the arena from its placement file; nothing while
    // m_DisableCrowd is set (the hockey school sets it).
    void InitCrowd(const char* fname);
    void FiniCrowd();
    // The frame's crowd, from the task "Render Crowd".
    static void CrowdDraw(float dTime);
    // Rebuilds the visible list against a camera-cube pair.
    void CheckForVisibility(TwoCubes* tcp);
    void SetAllVisible();

    // The placement file of the crowd set up last ("" when none is).
    char m_szCrowdFile[64] = "";
    bool m_bLoaded = false;
    // Set when every member is visible; cleared when a cube pair decides.
    unsigned char m_AllVisible = 0;
    unsigned char m_DisableCrowd = 0;
    // The pair the visible list was last built against.
    TwoCubes* m_pVisibilityCubes = nullptr;
    int m_nVisibilityChecks = 0;
};

extern CrowdHandler crowdHandler;
