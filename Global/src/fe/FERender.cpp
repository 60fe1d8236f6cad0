#include "Global/src/fe/FERender.h"

#include "bWare/inc/bMemory.h"

cFERender* cFERender::m_pInstance = nullptr;

void cFERender::FERenderInit()
{
    if (m_pInstance == nullptr)
        m_pInstance = bNEW(cFERender)();
}
