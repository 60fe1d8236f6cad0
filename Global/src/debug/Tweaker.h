// The tuning menu. It exists so that code may read its settings, but it has
// no menus and is never given a task, so nothing ever changes through it.
#pragma once

class cTweaker {
public:
    int m_bEnabled = 1;
    float m_fPadRepeatDelay = 0.26666668f;  // seconds
    int m_nNumMenus = 0;
};

extern cTweaker* pTweaker;
