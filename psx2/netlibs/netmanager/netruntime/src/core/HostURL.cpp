/*
 * Stores a URL as bounded text, cutting what does not fit, and compares by exact, case-sensitive
 * match.
 */
#include "psx2/netlibs/netmanager/netruntime/inc/HostURL.h"

#include <cstdio>
#include <cstring>

void cHostURL::SetURL(const char* text)
{
    std::snprintf(m_urlString, sizeof m_urlString, "%s", text ? text : "");
}

bool cHostURL::operator==(const cHostURL& other) const { return std::strcmp(m_urlString, other.m_urlString) == 0; }
