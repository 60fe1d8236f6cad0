// Draws the front end's images, text and 3-D models.
#pragma once

class CFEGeoResourceHandler;
class DadiTexture;
class FECodeListBox;
class FEImage;
class FEListBox;
class FEModel;
class FEMovie;
class FEObject;
class FEPackage;
class FEString;

class cFERender {
public:
    virtual ~cFERender() {}
    // Creates the one front-end renderer unless it exists.
    static void FERenderInit();
    static cFERender* Get() { return m_pInstance; }

    // The one renderer every caller draws through; null until made.
    static cFERender* mFERenderInstance;

    virtual void GenerateRenderContext(unsigned short context, FEObject* group);
    virtual void RenderImage(FEImage* image);
    virtual void RenderString(FEString* string);
    virtual void RenderModel(CFEGeoResourceHandler* handler, FEModel* model);
    virtual void RenderPlayer(FEObject* player);
    virtual void RenderMovie(FEMovie* movie);
    virtual void RenderEffect(FEObject* effect);
    virtual void CachePackage(FEPackage* pkg);
    virtual void UncachePackage(FEPackage* pkg);
    virtual void CacheTexture(DadiTexture* texture);
    virtual void UncacheTexture(DadiTexture* texture);
    virtual void ClearZ();
    void RenderListBox(FEListBox* list);
    void RenderCodeListBox(FECodeListBox* list);

private:
    static cFERender* m_pInstance;
};
