// Web downloads: the pages the statistics web server keeps for this game
// (news, two leader boards, the player's own statistics page and rank),
// fetched one at a time with an HTTP GET through the online kit's client.
// The online interface owns the one request, services it every frame from
// the states that wait for it and applies their time limits.
#pragma once

#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/ghttp/ghttp.h"

enum eHttpState {
    eHTTP_NOT_STARTED = 0,
    eHTTP_STARTED = 1,
    eHTTP_DONE = 2,
};

enum eHttpError {
    eHTTP_ERROR_NONE = 0,
    eHTTP_ERROR_FAILED = 1,
};

// The resources; the address is "http://", the web host (online.cfg's
// "web") and the type's path.
enum eNetDataType : int {
    eNetData_News = 0,
    eNetData_AllTimeLeaders = 1,
    eNetData_TourneyLeaders = 2,
    eNetData_Stats = 3,  // the path, then the profile id in decimal
    eNetData_Rank = 4,   // the same
};

// The address of a resource: the prefix of a type, and with the profile id
// for the two pages of one player. False (and an empty text) when the type
// is unknown or the address does not fit `size`.
bool MakeNetDataURL(eNetDataType type, unsigned int profileId, char* out, unsigned int size);
// The player page's and the rank page's prefixes, to which "%s%d" adds the
// profile id; filled from online.cfg on first use.
const char* gszPlayerURL();
const char* gszRankURL();

class cHttpRequest {
public:
    // The address is empty; the client is started once.
    cHttpRequest();
    // Kills the request.
    ~cHttpRequest();
    cHttpRequest(const cHttpRequest&) = delete;
    cHttpRequest& operator=(const cHttpRequest&) = delete;

    // Keeps the address (cut to its field), not started, no body; starts the
    // client.
    eHttpError Create(const char* szurl);
    // Starts the GET. With the network link down, or an address the client
    // cannot use, the request is done at once with the failure.
    eHttpError Start();
    // Lets the client work; every frame while a state waits for it.
    void Service();
    // Cancels a GET still running, shuts the client down, frees the body:
    // back to not started, no error.
    void Kill();

    static GHTTPBool CompletedCallback(GHTTPRequest request, GHTTPResult result, char* buffer, int bufferLen,
                                       void* param);

    static constexpr int URL_SIZE = 128;

    eHttpError meError = eHTTP_ERROR_NONE;
    char mszUrl[URL_SIZE] = {};
    eHttpState meState = eHTTP_NOT_STARTED;
    GHTTPRequest mRequest = -1;
    // The body once received, with a terminating 0; owned here.
    char* mpBuffer = nullptr;
    int mnBufferLength = 0;

private:
    // Create started the client and Kill has not yet shut it down.
    bool mbClientStarted = false;
};
