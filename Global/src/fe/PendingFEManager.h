// The flow states screens ask the front-end manager for, until the manager
// itself names them. The manager's SetState takes them as they are.
#pragma once

#include "Global/src/fe/FEManager.h"

enum eFE_FLOW_STATE : int {
    eFE_RESTART = 0,
    eFE_BOOTING = 1,
    eFE_EXIT_BOOTING = 2,
    eFE_START_DEMO = 3,
    eFE_RELOAD_FESOUND_AFTER_DEMO = 4,
    eFE_DEMO_RUNNING = 5,
    eFE_INIT_FRONT = 6,
    eFE_EXIT_FRONT = 7,
    eFE_INIT_LOADING = 8,
    eFE_EXIT_LOADING = 9,
    eFE_INIT_GAME = 10,
    eFE_EXIT_GAME = 11,
    eFE_INIT_TUTORIAL = 12,
    eFE_EXIT_TUTORIAL = 13,
    eFE_INIT_POSTGAME = 14,
    eFE_EXIT_POSTGAME = 15,
    eFE_INIT_INFINITE_LOOP = 16,
    eFE_EXIT_INFINITE_LOOP = 17,
    eFE_RUNNING = 18,
    eFE_IDLE = 19,
    eFE_LOAD_FRONT = 20,
    eFE_WAIT_LOAD_FRONT = 21,
    eFE_WAIT_GAME_1 = 22,
    eFE_WAIT_GAME_2 = 23,
    eFE_WAIT_GAME_3 = 24,
    eFE_WAIT_GAME_4 = 25,
    eFE_WAIT_INFINITE_LOOP_1 = 26,
    eFE_WAIT_INFINITE_LOOP_2 = 27,
    eFE_WAIT_TUTORIAL_1 = 28,
    eFE_WAIT_TUTORIAL_2 = 29,
    // eFE_SHUTDOWN (30) is already the manager's.
};
static_assert(eFE_SHUTDOWN == 30, "the flow's last state");
