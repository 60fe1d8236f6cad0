// The owner of the eight game pads: updates them every frame in the task
// "Update Pads" and ends the attract demo on a press of select, on
// inactivity or when the demo's play time runs out.
#pragma once

class tClock;
class tGlobalPad;
class tTask;

class tGlobalPadManager {
public:
    static constexpr int NUM_PADS = 8;

    // Creates the eight console pads and both clocks; stores itself in
    // pPadManager.
    tGlobalPadManager();
    ~tGlobalPadManager();
    tGlobalPadManager(const tGlobalPadManager&) = delete;
    tGlobalPadManager& operator=(const tGlobalPadManager&) = delete;

    // The body of the task "Update Pads".
    static void Update(tTask* task, float time, float dt);
    void UpdatePads();

    void EnableDemoExit();
    void DisableDemoExit();
    // Sides and locks of the eight pads from the current match's data.
    void initPadData();
    // The pad number the game uses for local pad n: the two consoles of an
    // online match trade halves.
    static int RemapPadIndex(int n);

    tGlobalPad* m_aPads[NUM_PADS];
    int m_bUseRemapping;
    unsigned char m_bCanExitDemo;
    tClock* m_pInputCheckClock;    // inactivity
    tClock* m_pDemoTimeoutClock;   // total play time

private:
    void RestartInputCheckClock();
};

extern tGlobalPadManager* pPadManager;
