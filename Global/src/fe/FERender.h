// Draws the front end's images, text and 3-D models.
#pragma once

class cFERender {
public:
    // Creates the one front-end renderer unless it exists.
    static void FERenderInit();
    static cFERender* Get() { return m_pInstance; }

private:
    static cFERender* m_pInstance;
};
