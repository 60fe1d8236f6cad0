// The spectators in the stands: the models at two levels of detail, each
// spectator's texture, size and light, the per-frame visible list, and the
// packets that stream them to the vector unit's crowd program.
#pragma once

#include <cstdint>

#include "bWare/inc/bVector.h"

struct TwoCubes;
class CrowdModel;
class tCrowdManager;
class DadiTexture;

// One spectator.
struct CrowdMember {
    bMatrix4x4* m_Matrix = nullptr;    // its seat matrix; row 3 its position
    int16_t m_Link = -1;               // -1 hidden, else the next visible, -2 the end
    uint16_t m_TextureNumber = 0;      // 0-8 generic, 9 home jersey, 10 away jersey
    int8_t m_Red = 0, m_Green = 0, m_Blue = 0;   // half the local light level

    void SetLighting(float* light);
    void GetLighting(float* light) const;
};

struct CrowdMemberUploadCache {
    CrowdModel* model;
    int anim;
    int frame;
};

constexpr int CROWD_NUM_TEXTURES = 11;
// The most spectators drawn in one frame.
constexpr int CROWD_MAX_PRESENTED = 1829;

class CrowdHandler {
public:
    // Sets up the crowd of the arena from its placement file; nothing while
    // m_DisableCrowd is set (the hockey school sets it).
    void InitCrowd(const char* fname);
    void FiniCrowd();
    // The frame's crowd, from the task "Render Crowd".
    void CrowdDraw(float dTime);
    // Rebuilds the visible list against a camera-cube pair.
    void CheckForVisibility(TwoCubes* tcp);
    void SetAllVisible();
    // A random spectator's position; unchanged when there are none.
    void GetRandomCrowdPos(bVector3* position);

    // The steps of InitCrowd, for the arena code and the tests.
    void LoadModels();
    void LoadTextures();
    void PopulateArena();

    CrowdModel* m_MaxLOD = nullptr;
    CrowdModel* m_HighLOD = nullptr;
    CrowdModel* m_MediumLOD = nullptr;
    CrowdMember* m_CrowdMembers = nullptr;
    tCrowdManager* m_CrowdManager = nullptr;
    DadiTexture* m_CrowdTextures[CROWD_NUM_TEXTURES] = {};
    unsigned m_TripleBufferBase = 0;
    unsigned m_TripleBufferOffset = 0;
    unsigned m_MemberBufferSize = 0;
    unsigned m_MemberBufferStart = 0;
    unsigned m_PendingMSCalOffset = 0;
    CrowdMemberUploadCache m_MemberCache[2] = {};
    uint64_t m_TexUploadCache[3] = {};
    float m_MaxMemberWidth = 0.0f;
    float m_MaxMemberHeight = 0.0f;
    int m_CrowdUpdateParity = 0;
    int m_NumCrowdMembers = 0;
    int m_FirstVisibleMember = -2;
    int m_TripleBufferState = 0;
    unsigned char m_AllVisible = 0;
    unsigned char m_MemberBufferHigh = 0;
    unsigned char m_DisableCrowd = 0;
    unsigned char m_TeamJerseysLoaded = 0;

    // Spectators that passed the frustum test this frame (drawn while at
    // most CROWD_MAX_PRESENTED), those drawn, and those drawn at high detail.
    int m_NumPresented = 0;
    int m_NumDrawn = 0;
    int m_NumDrawnHigh = 0;
    // The placement file of the crowd set up last ("" when none is).
    char m_szCrowdFile[64] = "";
    bool m_bLoaded = false;
    // The pair the visible list was last built against.
    TwoCubes* m_pVisibilityCubes = nullptr;
    int m_nVisibilityChecks = 0;

private:
    void InitialCrowdVUSetup();
    // Whether the member's cylinder reaches into the view frustum.
    bool InView(int memberNum) const;
    // Draws a member in view: he counts as presented even past the most drawn.
    void DrawCrowdMember(bVector3* viewPos, int memberNum, float distAdjust);
    // False when the display list had no room and nothing was sent.
    bool CrowdMemberVUSetup(CrowdModel* model, CrowdMember* member, int frame, int anim);
    bool CrowdMemberDrawStrip(CrowdModel* model, unsigned stripNum);
    // The VIF word in front of a packet: the deferred start, or the filler.
    uint32_t PendingStartOr(uint32_t filler);
};

extern CrowdHandler crowdHandler;
