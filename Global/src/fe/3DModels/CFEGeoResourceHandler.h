// The front end's three-dimensional logos, loaded by name hash.
#pragma once

class CFEGeoResourceHandler {
public:
    // The geometry of that name hash, null when there is none.
    void* LoadGeometry(unsigned hash, bool wait);
};
