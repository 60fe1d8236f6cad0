// Random data for the runtime.
#pragma once

#include "psx2/netlibs/netmanager/netruntime/inc/RootObject.h"

class cNetRand : public cRootObject {
public:
    ~cNetRand() override = default;
    // Writes 4 bytes and returns 4; 0 for a null buffer.
    virtual int GetRandData(unsigned char* out) = 0;
};

class cPs2NetRand : public cNetRand {
public:
    int GetRandData(unsigned char* out) override;
};
