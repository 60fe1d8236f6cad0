// What the small front-end screens share: telling their own package's
// messages from the others', reaching their engine package, and the pad a
// message came from.
#pragma once

class FEObject;
class FEPackage;
class FEString;
class cPackage;

namespace screens {

// The screen's package in the engine, null when it is not loaded.
FEPackage* OwnPackage(const cPackage& screen);
// The message came from the screen's own package (the manager hands every
// screen every message).
bool FromOwnPackage(const cPackage& screen, FEPackage* from);
// Pushes the named package as a child of the screen's own, for all pads;
// false when the screen's package is not there to push from.
bool PushChild(const cPackage& screen, const char* name);
// The screen's package is the one on top (the last of the engine's list).
bool OnTop(const cPackage& screen);
// The lowest pad in a pad mask, -1 for none.
int FirstPad(unsigned padMask);
// Any front-end button held on any pad this frame.
bool AnyInput();
// Starts the object's script of that name from its beginning; false (and
// nothing happens) when the object is missing or has no such script.
bool PlayScript(FEObject* obj, const char* script);
// The object as a text object; null for a missing object or another kind.
FEString* AsString(FEObject* obj);
// Shows the text on a text object, when there is one.
void ShowText(FEString* text, const char* s);

}  // namespace screens
