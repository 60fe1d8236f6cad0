// The legal and licence screens shown at boot. While the first of them
// shows, the program's initial data loads behind it; the title follows once
// the screen has been up long enough and the load is in.
#pragma once

#include "Global/src/fe/Package.h"

class cPKLicense : public cPackage {
public:
    // Shortest time the screen stays up, in seconds.
    static constexpr float MIN_SHOW_SECONDS = 2.0f;

    explicit cPKLicense(const char* name);

    void Service(float deltaTime) override;

    float mShownSeconds = 0.0f;
    bool mLoadStarted = false;
    bool mLoadFinished = false;
    bool mTitleQueued = false;

private:
    void StartLoad();
};
