// Stand-ins for front-end classes that other work brings; deleted when it
// lands.
#include "Global/src/fe/3DModels/CFEGeoResourceHandler.h"
#include "Global/src/fe/FEInputs.h"
#include "Global/src/fe/FEMovie.h"
#include "Global/src/fe/FERender.h"
#include "Global/src/fe/objects/OBMenu.h"
#include "Global/src/fe/resources/ResMan.h"

uint32_t cFEInputs::mActivePads = 0xFF;
uint32_t cFEInputs::mButtons[8] = {};

cResMan* cResMan::mResManagerInstance = nullptr;
DadiTexture* cResMan::GetImage(const char*) { return nullptr; }
DadiTexture* cResMan::GetImage(eASYNCH_FILE, const char*) { return nullptr; }
rFont* cResMan::GetFont(const char*) { return nullptr; }
void cResMan::SetBundles() {}
void cResMan::ResetBundles() {}

cFERender* cFERender::mFERenderInstance = nullptr;
void cFERender::GenerateRenderContext(unsigned short, FEObject*) {}
void cFERender::RenderImage(FEImage*) {}
void cFERender::RenderString(FEString*) {}
void cFERender::RenderModel(CFEGeoResourceHandler*, FEModel*) {}
void cFERender::RenderPlayer(FEObject*) {}
void cFERender::RenderMovie(FEMovie*) {}
void cFERender::RenderEffect(FEObject*) {}
void cFERender::CachePackage(FEPackage*) {}
void cFERender::UncachePackage(FEPackage*) {}
void cFERender::CacheTexture(DadiTexture*) {}
void cFERender::UncacheTexture(DadiTexture*) {}
void cFERender::ClearZ() {}
void cFERender::RenderListBox(FEListBox*) {}
void cFERender::RenderCodeListBox(FECodeListBox*) {}

void* CFEGeoResourceHandler::LoadGeometry(unsigned, bool) { return nullptr; }

cFEMovie::~cFEMovie() {}
bool cFEMovie::Init(const char*) { return false; }

bool g_bAutoLaunch_ManageTeamMenu = false;
