// The fantasy-arena characters: which look replaces the players' own while a
// fantasy arena's character description is in use.
#pragma once

class FantasyHandler {
public:
    // True while the fantasy character description is in use; helmets stay
    // on then, as the characters have none to lose.
    bool m_bFantasyDescValid = false;
};

extern FantasyHandler g_FantasyHandler;
