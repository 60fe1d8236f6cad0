// Draws the front end's images, text and 3-D models.
#pragma once

class DadiTexture;

class cFERender {
public:
    // Creates the one front-end renderer unless it exists.
    static void FERenderInit();
    static cFERender* Get() { return m_pInstance; }

    // The one renderer; null before it is made.
    static cFERender* mFERenderInstance;
    // Texture residency for the fonts and bundles.
    void CacheTexture(DadiTexture* texture);
    void UncacheTexture(DadiTexture* texture);
    void FlushTextures();

private:
    static cFERender* m_pInstance;
};
