// Stand-ins for operations of classes built elsewhere; removed at merge.
#include "Global/src/fe/FERender.h"

cFERender* cFERender::mFERenderInstance = nullptr;
void cFERender::CacheTexture(DadiTexture*) {}
void cFERender::UncacheTexture(DadiTexture*) {}
void cFERender::FlushTextures() {}
