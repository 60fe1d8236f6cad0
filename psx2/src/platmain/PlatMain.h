// The console half of start-up, the frame's resident tasks and the initial
// data load.
#pragma once

class tTask;
class DadiTexture;
class postRender;

void platReboot();
void platStartUp();
void mainStartUp();

// The initial data load of the boot screens: start once, poll every frame
// until it answers 0, then finish once.
void PlatStartInitialLoad();
int PlatInitialDataLoaded();
void PlatFinishInitialLoad();
void PlatLoadCompleteCB(unsigned int id);
void PlatLoadFailureCB(unsigned int id);

// The I/O processor's modules, in load order.
extern const char* sIrxModules[11];

// The resident tasks' bodies.
void TimingTASK(tTask* task, float time, float dt);
void PadUpdateTASK(tTask* task, float time, float dt);
void UpdateUSBKeyboardTASK(tTask* task, float time, float dt);
void MiscStadiumTASK(tTask* task, float time, float dt);
void BeginFrameTASK(tTask* task, float time, float dt);
void parallelTASK(tTask* task, float time, float dt);
void DrawCrowdTASK(tTask* task, float time, float dt);
void DrawStadiumReflectionTASK(tTask* task, float time, float dt);
void DrawStadiumTASK(tTask* task, float time, float dt);
void DrawPlayerTASK(tTask* task, float time, float dt);
void DrawTransparentTASK(tTask* task, float time, float dt);
void DrawRestTransparentTASK(tTask* task, float time, float dt);
void DrawPostRenderTASK(tTask* task, float time, float dt);
void DrawShadowTASK(tTask* task, float time, float dt);
void rememberTASK(tTask* task, float time, float dt);
void NonparallelTASK(tTask* task, float time, float dt);
void DepthOfFieldTASK(tTask* task, float time, float dt);
void TwoDeeFXTASK(tTask* task, float time, float dt);
void LetterBoxTASK(tTask* task, float time, float dt);
void FrameCounterTASK(tTask* task, float time, float dt);
void EndFrameTASK(tTask* task, float time, float dt);

// Task masks of the resident tasks: the complement of the states in which
// a task must not run.
constexpr int TASK_MASK_ALL = -1;
constexpr int TASK_MASK_ARENA = -646;           // not FRONTEND, LIMBO, VIEWER, MOVIEPLAYER
constexpr int TASK_MASK_REFLECTION = -134;      // not FRONTEND, LIMBO, VIEWER
constexpr int TASK_MASK_SHADOW = -902;          // not FRONTEND, LIMBO, VIEWER, INTERMISSION, MOVIEPLAYER
constexpr int TASK_MASK_REMEMBER = -129;        // not VIEWER
constexpr int TASK_MASK_NONPARALLEL = -514;     // not FRONTEND, MOVIEPLAYER
constexpr int TASK_MASK_LETTERBOX = -926;       // not FRONTEND, LIMBO, USERPAUSE, USERREPLAY, VIEWER,
                                                // INTERMISSION, MOVIEPLAYER
constexpr int TASK_MASK_FRAMECOUNT = -517;      // not LIMBO, MOVIEPLAYER

extern tTask* BeginFrameTask;
extern tTask* EndFrameTask;
extern tTask* DrawShadowTask;
extern tTask* DrawStadiumTask;
extern tTask* DrawPlayerTask;
extern tTask* MiscStadiumTask;
extern tTask* DrawCrowdTask;
extern tTask* DrawPostRenderTask;
extern tTask* TwoDeeFXTask;
extern tTask* rememberTask;
extern tTask* DrawTransTask;
extern tTask* DrawRestTransTask;
extern tTask* HardwarePadTask;
extern tTask* LetterBoxTask;
extern tTask* DepthOfFieldTask;
extern tTask* FrameCounterTask;
extern tTask* TimingTask;
extern tTask* parallelTask;
extern tTask* NonparallelTask;
extern tTask* DrawStadiumReflectionTask;
extern tTask* UpdateUSBKeyboardTask;

// Outstanding requests of the initial load.
extern unsigned int gulNumFileRequests;
// 1 while the loading animation runs; most drawing tasks then rest. The
// render library owns it: its vertical-blank side switches it.
extern volatile int loadingBarON;
// The cycle counter read at the start of each frame.
extern unsigned int ticktock;
// Zero bytes other code copies from (16-byte aligned, so DMA can read them).
alignas(16) extern unsigned char Zeroes[576];
extern DadiTexture* pPuckShadowTexture;
extern DadiTexture* pPuckGlowTexture;
extern postRender* pPostR;
// When set, the end of the frame lists video memory once.
extern int TweakDumpTextures;

// The file the initial load starts with; without it the game cannot draw.
extern const char* const szInitialTextureFile;
