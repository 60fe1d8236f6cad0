// The director that runs the scripts showing automatic replays.
#pragma once

class cARDirector {
public:
    cARDirector();
    ~cARDirector();
    cARDirector(const cARDirector&) = delete;
    cARDirector& operator=(const cARDirector&) = delete;
};

extern cARDirector* pARDirector;
