/*
 * Holds the three names of a network configuration, which start empty and are set through one
 * length-checked copy.
 */
#include "psx2/netlibs/netmanager/netruntime/inc/NetConfig.h"

#include <cstring>

namespace {

// Null or text over 31 characters leaves the field's old value; nothing is cut.
void copyShort(char* field, const char* text)
{
    if (!text || std::strlen(text) > 31)
        return;
    std::strcpy(field, text);
}

}  // namespace

cNetConfig::cNetConfig() : m_bDefault(0), m_szISPName(), m_szHardwareName(), m_szCombinationName() {}

void cNetConfig::SetISPName(const char* text) { copyShort(m_szISPName, text); }
void cNetConfig::SetHardwareName(const char* text) { copyShort(m_szHardwareName, text); }
void cNetConfig::SetCombinationName(const char* text) { copyShort(m_szCombinationName, text); }
