// The base library's entry: decides the platform kind and hands the free
// memory to pool 0 before anything of the game runs.
#pragma once

// 0 = retail console; 1 = development kit with a host link and monitor;
// 2 = console with 128 MB of main memory (a debug console).
extern int bPSX2PlatformType;

int bEntryPoint();
int bFigureOutIfWeAreOnAGadrin();
