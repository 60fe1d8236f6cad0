// The hockey-school game: a match object that runs one lesson at a time.
#pragma once

#include "Global/src/ai/Game.h"

// The lessons.
enum eTutorial {
    eTUTORIAL_NONE = -1,
    eTUTORIAL_SKATING = 0,
    eTUTORIAL_PASSING = 1,
    eTUTORIAL_WRISTSHOT = 2,
    eTUTORIAL_SLAPSHOT = 3,
    eTUTORIAL_DEKE = 4,
    eTUTORIAL_GUARDPUCK = 5,
    eTUTORIAL_SELECT_PLAYER = 6,
    eTUTORIAL_BODYCHECK = 7,
    eTUTORIAL_STICKCHECK = 8,
    eTUTORIAL_ONETIMER = 9,
    eTUTORIAL_FAKESHOT = 10,
    eTUTORIAL_FAKESHOTPASS = 11,
    eTUTORIAL_DUMPPUCKALONGBOARDS = 12,
    eTUTORIAL_BLOCKPASS = 13,
    eTUTORIAL_BLOCKSHOT = 14,
    eTUTORIAL_SMALLDUMPPUCK = 15,
    eTUTORIAL_BIGDUMPPUCK = 16,
    eTUTORIAL_NUM_TUTORIALS = 17,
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

    // Each lesson's movie, under the movie folder's "hschool".
    static const char* const sTutorialMovieNames[eTUTORIAL_NUM_TUTORIALS];
};
