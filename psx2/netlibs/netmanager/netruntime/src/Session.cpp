#include "psx2/netlibs/netmanager/netruntime/inc/Session.h"

int cSession::m_role = 0;
