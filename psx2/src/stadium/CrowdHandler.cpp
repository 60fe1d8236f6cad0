#include "psx2/src/stadium/CrowdHandler.h"

#include "bWare/inc/bPrintf.h"
#include "psx2/src/stadium/Stadium.h"

CrowdHandler crowdHandler;

void CrowdHandler::InitCrowd(const char* fname)
{
    if (m_DisableCrowd || fname == nullptr)
        return;
    bSNPrintf(m_szCrowdFile, sizeof m_szCrowdFile, "%s", fname);
    m_bLoaded = true;
    m_AllVisible = 0;
    m_pVisibilityCubes = nullptr;
}

void CrowdHandler::FiniCrowd()
{
    m_szCrowdFile[0] = '\0';
    m_bLoaded = false;
    m_AllVisible = 0;
    m_pVisibilityCubes = nullptr;
}

void CrowdHandler::CrowdDraw(float) { ++gStadiumCounts.crowd; }

void CrowdHandler::CheckForVisibility(TwoCubes* tcp)
{
    m_AllVisible = 0;
    m_pVisibilityCubes = tcp;
    ++m_nVisibilityChecks;
}

void CrowdHandler::SetAllVisible() { m_AllVisible = 1; }
