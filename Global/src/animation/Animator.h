// The skeletal animator's start-up: the gameplay animations and the set-up
// that the initial load polls.
#pragma once

class Inventory;

void AnimatorEnsureGameplayAnimsLoaded();
void AnimatorBeginSetup();
// Nonzero while the set-up is busy.
int AnimatorSetupStatus();
void AnimatorFinishSetup();

class tAnimController {
public:
    // Links the animations of the named inventory into the controller's list.
    void SetupAnimList(const char* inventoryName, bool gameplay);

    const char* m_szInventory = nullptr;
    bool m_bGameplay = false;
    int m_nSetups = 0;
};

extern tAnimController gAnimController;
