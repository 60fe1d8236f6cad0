// The bench scenery: the seated players and the coach drawn beside the rink
// as rigid figures, set up and taken down with each match. Until the figure
// files are read a bench is no more than whether it is shown.
#pragma once

class BenchSystem {
public:
    // Both benches shown; the figures stand ready until Destroy.
    static void Initialize();
    static void Destroy();
    // The figures are scenery: nothing of them moves, so the match's
    // per-frame hooks have nothing to do.
    static void Think() {}
    static void UpdateAnimLogic(float) {}
    // A side's figures out of the picture and back, around cinematics;
    // anything but side 0 or 1 is ignored.
    static void HideBenchPlayers(int side);
    static void ShowBenchPlayers(int side);
    // The figures of both benches into the frame, beside the players; until
    // the figure files are read there is nothing to draw.
    static void RenderBenches();
};

// One flag a side, both set by Initialize.
extern unsigned char bBenchVisible[2];
extern unsigned char bBenchInitialized;
