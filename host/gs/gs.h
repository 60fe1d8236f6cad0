// The Graphics Synthesizer library as the game calls it.
#pragma once

// Waits for the next vertical blank; returns the field parity (0 or 1).
int sceGsSyncV(int mode);
