// Maps the game's events to visual effects, and updates and draws them.
#pragma once

class tEvent;
struct tAdvancedSettings;
class tEventHandlerNode;
class tTask;

class tEffectDirector {
public:
    // The tasks "Update Visual Effects" and "Render Visual Effects" and the
    // permanent event handler.
    tEffectDirector();
    tEffectDirector(const tEffectDirector&) = delete;
    tEffectDirector& operator=(const tEffectDirector&) = delete;

    static void Update(tTask* task, float time, float dt);
    static void Render(tTask* task, float time, float dt);
    static int EventHandler(tEvent* event);

    // Whether a side's fire is shown: it is on fire and the players asked
    // for the fire look.
    static bool IsFireVisualEffectOn(int side, const tAdvancedSettings* advanced);
    // Whether the player indicators are drawn; cinematics switch them off.
    inline static bool ShowIndicators = true;

    tEventHandlerNode* m_pEventHandler = nullptr;
    tTask* m_pUpdateTask = nullptr;
    tTask* m_pRenderTask = nullptr;
};

extern tEffectDirector* pEffectDirector;
