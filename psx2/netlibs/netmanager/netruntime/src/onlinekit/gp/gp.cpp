// The presence client's public operations.
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/gp/gp.h"

#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/gp/gpi.h"

namespace {
// Both levels are tested: the caller's pointer, and the handle it points to, which is null until
// gpiInitialize has stored a client.
bool haveClient(const GPConnection* connection) { return connection && *connection; }
}  // namespace

GPResult gpInitialize(GPConnection* connection, int productID)
{
    if (!connection)
        return GP_PARAMETER_ERROR;
    *connection = nullptr;
    return gpiInitialize(connection, productID);
}

void gpDestroy(GPConnection* connection)
{
    if (!haveClient(connection))
        return;
    gpiDestroy(connection);
}

GPResult gpProcess(GPConnection* connection)
{
    // Unlike a refused callback setting, this leaves no error string, since there is no client to
    // work with.
    if (!haveClient(connection))
        return GP_PARAMETER_ERROR;
    return gpiProcess(connection, 0);
}

GPResult gpSetCallback(GPConnection* connection, GPEnum func, GPCallback callback, void* param)
{
    if (!haveClient(connection))
        return GP_PARAMETER_ERROR;
    // The callback kind is used directly as an array index, so values outside 0 to 5 must be
    // turned away before the store below.
    int index = static_cast<int>(func);
    if (index < 0 || index > 5) {
        gpiSetErrorString(connection, "Invalid func.");
        return GP_PARAMETER_ERROR;
    }
    // Replaces the earlier callback and its param together, so the two stay a pair.
    gpiClient(connection)->callbacks[index] = GPICallback{callback, param};
    return GP_NO_ERROR;
}

// Shared by both public connect calls, which differ only in newuser. The client is checked before
// the callback, because the error string is set through the connection.
static GPResult connect(GPConnection* connection, const char nick[], const char email[], const char password[],
                        GPEnum firewall, GPEnum blocking, GPCallback callback, void* param, GPIBool newuser)
{
    if (!haveClient(connection))
        return GP_PARAMETER_ERROR;
    if (!callback) {
        gpiSetErrorString(connection, "No callback.");
        return GP_PARAMETER_ERROR;
    }
    return gpiConnect(connection, nick, email, password, firewall, newuser, blocking, callback, param);
}

GPResult gpConnect(GPConnection* connection, const char nick[], const char email[], const char password[],
                   GPEnum firewall, GPEnum blocking, GPCallback callback, void* param)
{
    return connect(connection, nick, email, password, firewall, blocking, callback, param, GPIFalse);
}

GPResult gpConnectNewUser(GPConnection* connection, const char nick[], const char email[], const char password[],
                          GPEnum firewall, GPEnum blocking, GPCallback callback, void* param)
{
    return connect(connection, nick, email, password, firewall, blocking, callback, param, GPITrue);
}

void gpDisconnect(GPConnection* connection)
{
    if (!haveClient(connection))
        return;
    // The client itself is kept, so the handle remains usable; gpDestroy is the call that ends it.
    gpiDisconnect(connection, GPITrue);
}

// Only GPI_CONNECTED counts as connected: a connection still being set up is reported as
// GP_NOT_CONNECTED. On a parameter error the output is left untouched.
GPResult gpIsConnected(GPConnection* connection, GPEnum* connected)
{
    if (!haveClient(connection) || !connected)
        return GP_PARAMETER_ERROR;
    *connected = gpiClient(connection)->connectState == GPI_CONNECTED ? GP_CONNECTED : GP_NOT_CONNECTED;
    return GP_NO_ERROR;
}

GPResult gpSetStatus(GPConnection* connection, GPEnum status, const char statusString[],
                     const char locationString[])
{
    if (!haveClient(connection))
        return GP_PARAMETER_ERROR;
    // The status and both strings are passed on unchecked, so any limits on them are up to
    // gpiSetStatus.
    return gpiSetStatus(connection, status, statusString, locationString);
}
