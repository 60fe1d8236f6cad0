// The director that runs the scripts showing automatic replays.
#pragma once

class cARDirector {
public:
    cARDirector();
    ~cARDirector();
    cARDirector(const cARDirector&) = delete;
    cARDirector& operator=(const cARDirector&) = delete;

    // A player has taken the camera of the automatic replay.
    unsigned char mbIsBeCameraman = 0;
    // The pad of the player who took the camera.
    int mnCameramanPadId = -1;
    unsigned char mbIsCamermanLockedToPuck = 0;
};

extern cARDirector* pARDirector;
