#include "Global/src/ai/control.h"

#include "Global/src/pad/GlobalPad.h"
#include "Global/src/pad/GlobalPadManager.h"

namespace {

tGlobalPad* PadOf(int padNumber)
{
    if (pPadManager == nullptr || padNumber < 0 || padNumber >= tGlobalPadManager::NUM_PADS)
        return nullptr;
    return pPadManager->m_aPads[padNumber];
}

}  // namespace

tController::tController(int padNumber) : nPadNumber(padNumber) {}

bool tController::IsValid() const
{
    tGlobalPad* pad = PadOf(nPadNumber);
    return pad != nullptr && pad->IsValid() != 0;
}

int tController::GetUserID() const
{
    tGlobalPad* pad = PadOf(nPadNumber);
    return pad != nullptr ? pad->m_nGlobalPadNumber : 8;
}

bool tController::IsLocked() const
{
    tGlobalPad* pad = PadOf(nPadNumber);
    return pad != nullptr && pad->m_Locked != 0;
}

void tController::UpdateActionMemory(float dt)
{
    for (float& m : nActionMemory) {
        m -= dt;
        if (m < 0.0f)
            m = 0.0f;
    }
}

void tController::ResetActionMemory()
{
    for (float& m : nActionMemory)
        m = 0.0f;
}
