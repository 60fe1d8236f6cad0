// The people renderer: player meshes, skeletons and equipment, and the
// drawing of every person queued this frame.
#pragma once

class tHumanPSX {
public:
    // Starts the asynchronous loads of meshes, skeletons and equipment.
    void BeginFileLoad();
    // True while any of them is outstanding.
    bool FileLoadStatus();
    // Equipment, helmet and glove models, referee geometry, skin textures.
    void FinishFileLoad();
    void Draw();
    void DrawStart() {}
    void DrawEnd() {}

    int m_nOutstandingLoads = 0;
    bool m_bLoaded = false;
    int m_nDraws = 0;
};

extern tHumanPSX Human;
