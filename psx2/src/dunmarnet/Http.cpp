#include "psx2/src/dunmarnet/Http.h"

#include <cstdio>
#include <cstring>

#include "Global/src/clock/Clock.h"
#include "Global/src/eventman/EventManager.h"
#include "host/net/OnlineSettings.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Platform.h"
#include "psx2/netlibs/netmanager/netruntime/inc/RootObject.h"
#include "psx2/netlibs/netmanager/netruntime/inc/User.h"
#include "psx2/src/dunmarnet/DunmarNetInterface.h"

namespace {

const char* const kNetDataPaths[] = {
    "/krex2004ps2/krex_news.txt",
    "/krex2004ps2/krex_xleaders.txt",
    "/krex2004ps2/krex_tleaders.txt",
    "/krex2004ps2/krex_viewplayer2.asp?",
    "/krex2004ps2/krex_getrank2.asp?",
};
constexpr int kNetDataTypes = sizeof kNetDataPaths / sizeof kNetDataPaths[0];

// Web downloads of the lobby screens get 15 s.
constexpr float kDownloadWaitSeconds = 15.0f;
// The answer to a download, and to a rank refresh with the link down.
constexpr int kDownloadComplete = 27;

// "http://", the web host (with its port unless it is HTTP's own) and the
// path; false when it does not fit.
bool prefixOf(eNetDataType type, char* out, unsigned int size)
{
    if (size > 0)
        out[0] = '\0';
    if (type < 0 || type >= kNetDataTypes || size == 0)
        return false;
    const netOnlineSettings& settings = netHostOnlineSettings();
    char port[8] = "";
    if (settings.webPort != 80)
        std::snprintf(port, sizeof port, ":%u", static_cast<unsigned>(settings.webPort));
    const int n = std::snprintf(out, size, "http://%s%s%s", settings.web.c_str(), port, kNetDataPaths[type]);
    if (n < 0 || static_cast<unsigned int>(n) >= size) {
        out[0] = '\0';
        return false;
    }
    return true;
}

char gPlayerURL[cHttpRequest::URL_SIZE];
char gRankURL[cHttpRequest::URL_SIZE];

}  // namespace

bool MakeNetDataURL(eNetDataType type, unsigned int profileId, char* out, unsigned int size)
{
    if (!prefixOf(type, out, size))
        return false;
    if (type != eNetData_Stats && type != eNetData_Rank)
        return true;
    const size_t used = std::strlen(out);
    const int n = std::snprintf(out + used, size - used, "%u", profileId);
    if (n < 0 || static_cast<size_t>(n) >= size - used) {
        out[0] = '\0';
        return false;
    }
    return true;
}

// Read again on every call: the settings are the installation's, and tests
// change them between cases.
const char* gszPlayerURL()
{
    prefixOf(eNetData_Stats, gPlayerURL, sizeof gPlayerURL);
    return gPlayerURL;
}

const char* gszRankURL()
{
    prefixOf(eNetData_Rank, gRankURL, sizeof gRankURL);
    return gRankURL;
}

cHttpRequest::cHttpRequest() { Create(""); }

cHttpRequest::~cHttpRequest() { Kill(); }

eHttpError cHttpRequest::Create(const char* szurl)
{
    // A request still running or a body still held would be lost otherwise.
    if (meState == eHTTP_STARTED && mRequest >= 0)
        ghttpCancelRequest(mRequest);
    mRequest = -1;
    NetRuntimeOnlineKitFree(mpBuffer);
    mpBuffer = nullptr;
    mnBufferLength = 0;
    // An address cut to its field would fetch something else: one that does
    // not fit is kept empty, and its GET fails.
    mszUrl[0] = '\0';
    if (szurl && std::strlen(szurl) < sizeof mszUrl)
        std::strcpy(mszUrl, szurl);
    meState = eHTTP_NOT_STARTED;
    meError = eHTTP_ERROR_NONE;
    if (!mbClientStarted) {
        ghttpStartup();
        mbClientStarted = true;
    }
    return eHTTP_ERROR_NONE;
}

eHttpError cHttpRequest::Start()
{
    meState = eHTTP_STARTED;
    if (!cPlatform::IsIfDeviceLinkConnected()) {
        meError = eHTTP_ERROR_FAILED;
        meState = eHTTP_DONE;
        return meError;
    }
    mRequest = ghttpGet(mszUrl, GHTTPFalse, CompletedCallback, this);
    if (mRequest < 0) {
        mRequest = -1;
        meError = eHTTP_ERROR_FAILED;
        meState = eHTTP_DONE;
        return meError;
    }
    return eHTTP_ERROR_NONE;
}

void cHttpRequest::Service() { ghttpThink(); }

GHTTPBool cHttpRequest::CompletedCallback(GHTTPRequest, GHTTPResult result, char* buffer, int bufferLen, void* param)
{
    cHttpRequest* request = static_cast<cHttpRequest*>(param);
    request->mRequest = -1;
    request->meState = eHTTP_DONE;
    if (result != GHTTPSuccess) {
        request->meError = eHTTP_ERROR_FAILED;
        return GHTTPTrue;
    }
    request->meError = eHTTP_ERROR_NONE;
    request->mpBuffer = buffer;
    request->mnBufferLength = buffer ? bufferLen : 0;
    return GHTTPFalse;
}

void cHttpRequest::Kill()
{
    if (meState == eHTTP_STARTED && mRequest >= 0)
        ghttpCancelRequest(mRequest);
    mRequest = -1;
    if (mbClientStarted) {
        ghttpCleanup();
        mbClientStarted = false;
    }
    // The client allocated the body through the kit's hook.
    NetRuntimeOnlineKitFree(mpBuffer);
    mpBuffer = nullptr;
    mnBufferLength = 0;
    meState = eHTTP_NOT_STARTED;
    meError = eHTTP_ERROR_NONE;
}

cHttpRequest cDunmarNetInterface::m_HttpRequest;
eNetDataType cDunmarNetInterface::m_eNetDataType = eNetData_News;

void cDunmarNetInterface::BeginDownloadData(eNetDataType edtype)
{
    if (!cPlatform::IsIfDeviceLinkConnected() && edtype == eNetData_Rank) {
        if (pEventManager)
            pEventManager->MakeEvent(ET_FE_PS2ONLINE)->SubType = kDownloadComplete;
        return;
    }
    const cUser* user = cUser::GetLocalUser();
    char url[cHttpRequest::URL_SIZE];
    MakeNetDataURL(edtype, user ? user->m_profile.m_profileID : 0, url, sizeof url);
    m_eNetDataType = edtype;
    m_HttpRequest.Create(url);
    // A GET that cannot start is done with its failure, which the state
    // reports on the next frame.
    m_HttpRequest.Start();
    RestartClock(m_pStateTransitionClock, kDownloadWaitSeconds);
    m_eApplicationState = APPLICATION_DOWNLOADING_DATA;
}
