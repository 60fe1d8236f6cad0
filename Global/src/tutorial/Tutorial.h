// The hockey-school game: a match object that runs one lesson at a time.
#pragma once

#include "Global/src/ai/Game.h"

// The lessons.
enum eTutorial {
    eTUTORIAL_DEKE = 4,
    eTUTORIAL_GUARDPUCK = 5,
    eTUTORIAL_BLOCKPASS = 13,
};

class tTutorial : public tGame {
public:
    int GetGameType() const override { return GT_TUTORIAL; }
    // Until the lessons run, a lesson frame only keeps the match's frame
    // times and position table current.
    void MainLoopTask(tTask* task, float realTime, float elapsed) override;
    // Until the lessons run, the school has nobody of its own to draw and
    // listens to nothing.
    void DrawTask() override {}
    void DrawPuck() override {}
    void DrawNets() override {}
    int GameEventHandler(tEvent*) override { return 0; }

    int eTutorialType = 0;  // the current lesson
};
