// The people renderer: player meshes, skeletons and equipment, and the
// drawing of every person queued this frame.
#pragma once

class tDrawableBiped;

class tHumanPSX {
public:
    // Starts the asynchronous loads of meshes, skeletons and equipment.
    void BeginFileLoad();
    // True while any of them is outstanding.
    bool FileLoadStatus();
    // Equipment, helmet and glove models, referee geometry, skin textures.
    void FinishFileLoad();
    void Draw();
    // Empties the frame's draw list.
    void DrawStart();
    void DrawEnd() {}
    // Adds a person to this frame's drawing; a full list refuses him.
    void QueueForDrawing(tDrawableBiped* biped);

    static constexpr int MAX_BIPEDS_TO_DRAW = 15;
    tDrawableBiped* hDrawList[MAX_BIPEDS_TO_DRAW] = {};
    int num2draw = 0;

    int m_nOutstandingLoads = 0;
    bool m_bLoaded = false;
    int m_nDraws = 0;
};

extern tHumanPSX Human;
