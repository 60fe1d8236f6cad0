// An arena-script object that visual effects can follow: the arena's
// objects derive from it. An effect tied to an object ends once the object
// is no longer active.
#pragma once

struct bVector3;

class cScriptObject {
public:
    virtual ~cScriptObject() {}
    virtual bool IsActive() { return false; }
    // The object's world position, or null when it has none.
    virtual bVector3* GetPosPtr() { return nullptr; }
};
