// What the statistic overlays (story, scoreboard, power play, bag, arena
// chooser) need of their packages: objects looked up in the overlay's own
// package only, so that two cards up at once with objects of one name never
// write into each other, and a missing object skipped with its package named
// once on the error stream.
#pragma once

class FEObject;

namespace olstat {

// The object of that name in that package; null when the package or the
// object is missing (the package is then named on the error stream, once
// for the run).
FEObject* OwnObject(const char* packageName, const char* objectName);
// The same without a word on the error stream: for a screen that checks
// whether its package is still there.
FEObject* OwnObjectIfAny(const char* packageName, const char* objectName);
// Writes the text to the named text object; nothing when there is none.
void SetText(const char* packageName, const char* objectName, const char* text);
// Plays the object's script from its start (or, unless restart, lets it
// run on when it is already the current one); false when the object lacks
// it.
bool Play(FEObject* object, const char* scriptName, bool restart = true);

}  // namespace olstat
