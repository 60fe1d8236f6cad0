/*
 * Holds a user's name and ID; a null or overlong name is refused with 0, keeping the old one.
 */
#include "psx2/netlibs/netmanager/netruntime/inc/Profile.h"

#include <cstring>

int cProfile::SetName(const char* szNameString)
{
    if (!szNameString || std::strlen(szNameString) >= sizeof m_name)
        return 0;
    std::strcpy(m_name, szNameString);
    m_bNameValid = 1;
    return 1;
}

void cProfile::Clear()
{
    m_name[0] = '\0';
    m_bNameValid = 0;
    m_profileID = 0;
}
