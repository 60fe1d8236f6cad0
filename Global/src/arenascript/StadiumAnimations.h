// The arena script's animations of props, lights and sounds: the choice of
// script per arena and the manager that loads it during the match set-up.
#pragma once

#include "Global/src/arenascript/CompilerDictionary.h"

class cScriptParser;
class tEvent;
class tEventHandlerNode;
class tTask;
class bFile;

// The script of each arena, by the front end's arena index; an empty name
// means the arena has none.
constexpr int kNumStadiumScripts = 84;
extern const char* const gStadiumScripts[kNumStadiumScripts];
// Entry arenaIndex of the table; "" for an index outside it.
const char* StadiumScriptOf(unsigned arenaIndex);

class cStadiumAnimationsManager {
public:
    explicit cStadiumAnimationsManager(const char* fileName);
    virtual ~cStadiumAnimationsManager();
    cStadiumAnimationsManager(const cStadiumAnimationsManager&) = delete;
    cStadiumAnimationsManager& operator=(const cStadiumAnimationsManager&) = delete;

    // One loading step; true when the script's world is complete (or the
    // script was refused).
    bool AllocateRuntimeResources();

    const tElement* CompiledScript() const;
    int CompiledScriptLength() const;
    // The compiler while the script loads; null once loading is over.
    cScriptParser* parser = nullptr;
    void FreeParser();

    static void Update(tTask* task, float time, float dt);
    static void RenderBelowIce(tTask* task, float time, float dt);
    static void RenderAboveIce(tTask* task, float time, float dt);

    static tTask* pUpdateTask;
    static tTask* pRenderTask1;
    static tTask* pRenderTask2;
    static tEventHandlerNode* pEventHandlerNode;

private:
    // The loading phases after the compile; false while one waits.
    bool LoadGeometry();
    bool LoadAnimationKeys();
    void LayOutObjects();
    void* m_pAnimFile = nullptr;
    int m_nAnimFileSize = 0;
    bFile* m_pAnimRead = nullptr;
};

int StadiumAnimationsEventHandler(tEvent* event);

extern cStadiumAnimationsManager* pStadiumAnimationsManager;

// Called by the match set-up each frame with the arena's script until it
// answers 1; 0 means call again. Nothing to load (no script, or a refused
// one) answers 1 at once.
int StadiumAnimationsManager_Loaded(const char* fileName);
// Deletes the manager, its compiler and the compiled script, and clears the
// parse-error flag for the next match.
void StadiumAnimationsManager_Delete();
