// A player's nickname and the online service's number for the profile.
#pragma once

#include "psx2/netlibs/netmanager/netruntime/inc/RootObject.h"

class cProfile : public cRootObject {
public:
    ~cProfile() override = default;
    // 0 for null or a name of 31 characters and more (left as it was).
    int SetName(const char* szNameString);
    const char* GetName() const { return m_name; }
    void Clear();

    char m_name[31] = {};
    unsigned char m_bNameValid = 0;
    unsigned int m_profileID = 0;
};
