// The multitap library: a multitap on a controller port adds slots 1 to 3,
// which the pad library reaches only while the port is open here.
#pragma once

int sceMtapInit();
// Ports 0 and 1 are the controller ports, 2 and 3 the memory-card ports
// (no controllers there). 1 when the port was opened.
int sceMtapPortOpen(int port);
int sceMtapPortClose(int port);
// 1 while a multitap is plugged into the open port, else 0.
int sceMtapGetConnection(int port);
