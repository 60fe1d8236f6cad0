// The director that runs the scripts showing automatic replays: the instant
// replay after a goal and the highlight reels at stoppages. A script is a
// timed list of instructions written at run time into gDirScript; the
// director opens the locked stretch of the recording, seeks, sets the speed,
// puts the players back on the ice as they were and steers the auto-replay
// camera with air-cam commands. A pad may take the camera over (cameraman).
#pragma once

#include "Global/src/replay/LockedReplayManager.h"

class tEvent;
class tEventHandlerNode;
class tTask;

enum eDirStates {
    eDS_None = 0,
    eDS_Parsing = 1,
};

enum eDirInsts {
    eDI_None = 0,
    eDI_OpenReplay = 1,
    eDI_SeekRel = 2,
    eDI_SeekAbs = 3,
    eDI_Play = 4,
    eDI_Pause = 5,
    eDI_SetPlaySpeed = 6,
    eDI_SetCamType = 7,
    eDI_SetCamFovDist = 8,
    eDI_ZoomCamFovDist = 9,
    eDI_SetCamTarget_Puck = 10,
    eDI_SetCamTarget_Player = 11,
    eDI_SetCamTarget_Point = 12,
    eDI_SetCamPos = 13,
    eDI_HoldCam = 14,
    eDI_HoldCamTarget = 15,
    eDI_SoundFX = 16,
    eDI_SetupPlayers = 17,
    eDI_DoCameraCut = 18,
    eDI_ZoomCamera = 19,
    eDI_HoldZoom = 20,
    eDI_KillZoom = 21,
    eDI_StartEnforceLocalPlay = 22,
    eDI_EndEnforceLocalPlay = 23,
    eDI_SetCameraSeekSpeed = 24,
    eDI_End = 25,
    eDI_CrossFade = 26,
};

enum eDirCams {
    eDC_None = 0,
    eDC_Pointcam = 1,
    eDC_Netcam = 2,
    eDC_Rotcam = 3,
    eDC_Railcam = 4,
    eDC_Followcam = 5,
    eDC_Puckcam = 6,
    eDC_Splinecam = 7,
    eDC_SplineCurrent = 8,
    eDC_2PlayerCam = 9,
    eDC_Usercam = 10,
};

// The commands an ET_AIRCAM_CMD event carries in its SubType.
enum eAirCamCmd {
    eACC_None = 0,
    eACC_SetCamera = 1,
    eACC_SetTarget_Puck = 2,
    eACC_SetTarget_Player = 3,
    eACC_SetTarget_Point = 4,
    eACC_SetAppDist = 5,
    eACC_SetAppDistToDist = 6,
    eACC_ZoomAppDist = 7,
    eACC_SetCamPos = 8,
    eACC_HoldCamTarget = 9,
    eACC_AddSplinePt = 10,
    eACC_DoCameraCut = 11,
    eACC_ZoomCamera = 12,
    eACC_HoldZoom = 13,
    eACC_KillZoom = 14,
    eACC_HoldCam = 15,
    eACC_SetSeekSpeed = 16,
    eACC_NumCmds = 17,
};

// The camera kinds of eACC_SetCamera (SubType2).
enum eAirCamTypes {
    eCamType_Static = 0,
    eCamType_Rotcam = 1,
    eCamType_Followcam = 2,
    eCamType_Railcam = 3,
    eCamType_Puckcam = 4,
    eCamType_Splinecam = 5,
    eCamType_SplineCurrent = 6,
    eCamType_2PlayerCam = 7,
    eCamType_UserCam = 8,
};

// One word of a script: a start time, an instruction or an operand.
union tDirInst {
    float mfStartTime;
    int mnInst;
    int mnParm;
    float mfParm;
    unsigned int muParm;
};

class cDirScript {
public:
    static constexpr int NUM_WORDS = 400;
    static constexpr int NUM_MARKERS = 8;
    // Room every builder leaves for the closing eDI_End (time and code).
    static constexpr int END_WORDS = 2;

    // An empty script: cursor at the start, no markers.
    void Begin();
    // The cursor's index in mScript.
    int Tell() const { return static_cast<int>(mpCurpos - mScript); }

    // Appends one instruction with its operands at the cursor. One that
    // would leave no room for the closing eDI_End is dropped whole (false).
    bool Write(float time, int inst, const tDirInst* operands, int n);
    bool Write(float time, int inst) { return Write(time, inst, nullptr, 0); }
    // eDI_End always fits: the other writes keep its room.
    void WriteEnd(float time);
    // The cursor becomes the start of one more segment; false once the
    // markers are used up (the segment is not started).
    bool AddMarker();
    // Whether n more words of instruction would still fit.
    bool Fits(int n) const { return Tell() + n + END_WORDS <= NUM_WORDS; }

    tDirInst mScript[NUM_WORDS] = {};
    tDirInst* mpCurpos = mScript;
    tDirInst* mpMarkpos = mScript;
    tDirInst* mpMarkers[NUM_MARKERS] = {};
    int mnNumMarkers = 0;
    // Set when a write was dropped for want of room.
    bool mbOverflow = false;
};

extern cDirScript gDirScript;

// Operand helpers for writing scripts.
inline tDirInst DirF(float f)
{
    tDirInst w;
    w.mfParm = f;
    return w;
}
inline tDirInst DirI(int i)
{
    tDirInst w;
    w.mnParm = i;
    return w;
}

// The cameraman's orbit about the target.
struct cAutoReplayUserCamera {
    float rho = 0.0f;
    unsigned short phi = 0;
    unsigned short theta = 0;
    float fDesiredDeltaRho = 0.0f;
    unsigned short paDesiredDeltaPhi = 0;
    unsigned short paDesiredDeltaTheta = 0;
};

class cDirector {
public:
    cDirector() = default;
    virtual ~cDirector() = default;
    cDirector(const cDirector&) = delete;
    cDirector& operator=(const cDirector&) = delete;

    cDirScript* mpScript = nullptr;
    tEventHandlerNode* mpEventHandler = nullptr;
    tTask* mpUpdateTask = nullptr;
    eDirStates meState = eDS_None;
    float mfTime = 0.0f;
};

class cARDirector : public cDirector {
public:
    cARDirector();
    ~cARDirector() override;

    // Called as the automatic-replay state begins; false (and the replay
    // ended at once) without a script.
    bool Start();
    // The cinematic scripter's way to cancel.
    void Kill() { mpScript = nullptr; }
    static void Update(tTask* task, float time, float dt);
    static int EventHandler(void* director, tEvent* event);

    void MyUpdate(float time, float dt);
    void ParseScript();
    // Executes the instruction just read (its operands follow the cursor);
    // false when it ended the script.
    bool Execute(int inst);
    void EndSequence();

    cReplayHandle mRHandle;
    int mnLockId = -1;
    bool mbIsLocalPlay = false;
    cAutoReplayUserCamera mUserCam;
    bool mbIsBeCameramanAllowed = false;
    // A player has taken the camera of the automatic replay.
    bool mbIsBeCameraman = false;
    unsigned char mbIsCamermanLockedToPuck = 0;
    // The pad of the player who took the camera.
    int mnCameramanPadId = -1;
    // Who was on the ice before a reel put its highlights' players there;
    // they are back when the replay ends.
    bool mbOnIceSaved = false;
    int mSavedOnIce[2][11] = {};

private:
    void RestorePlayers();
    float ReadFloat();
    int ReadInt();
    void SetCamType();
    void UpdateCameraman();
};

extern cARDirector* pARDirector;

class tTeam;
class tPlayer;
// A player code of the scripts: bits 8-15 set select the away side, else
// home; the low byte is the roster number. Returns the side.
tTeam* DecodeTeamAndPlayer(int code, tTeam** team, tPlayer** player);
