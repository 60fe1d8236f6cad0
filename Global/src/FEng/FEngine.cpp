// Placeholder bodies until the engine itself lands.
#include "Global/src/FEng/FEngine.h"

#include "Global/src/FEng/FEGameInterface.h"

unsigned int FEngine::SysGUID = 1;
int bFrontEndDisplay = 1;

const unsigned int PadButtonHash[13] = {};
const unsigned int PadButtonHeldHash[2] = {};
const unsigned int FEDirection_Message[8] = {};
const FEImpulseDir ImpulseDir[8] = {};

void FEJoyPad::Update(unsigned int, unsigned int) {}
bool FEJoyPad::WasPressed(unsigned int) const { return false; }
bool FEJoyPad::WasHeld(unsigned int) const { return false; }
bool FEJoyPad::WasReleased(unsigned int) const { return false; }
unsigned int FEJoyPad::HeldFor(unsigned int) const { return 0; }
void FEJoyPad::DecrementHold(unsigned int, unsigned int) {}
void FEJoyPad::Reset()
{
    LastMask = 0;
    CurMask = 0;
    for (unsigned int& c : HeldCount)
        c = 0;
}

template <unsigned N>
void FEObjectSorter<N>::Reset()
{
    mulNumObjects = 0;
}
template <unsigned N>
bool FEObjectSorter<N>::AddObject(FEObject*, float)
{
    return false;
}
template <unsigned N>
void FEObjectSorter<N>::SortObjects()
{
}
template class FEObjectSorter<1024>;

FEngine::FEngine()
    : bExecuting(0), bProcessInputs(1), pJoyPad(nullptr), FastRep(0), FastRepCache(0), PadHoldRegistered(0),
      HoldDecrement(), NumJoyPads(0), uGroupContext(0), pInterface(nullptr), iDirButtonDisableDelay(0)
{
}
FEngine::~FEngine() {}
void FEngine::Update(int) {}
void FEngine::Render() {}
void FEngine::SetNumJoyPads(unsigned char) {}
void FEngine::SetInitialState() {}
void FEngine::SetExecution(bool) {}
FEPackage* FEngine::PushPackage(const char*, unsigned char, unsigned int, FEPackage*) { return nullptr; }
FEPackage* FEngine::LoadPackage(const void*, unsigned int) { return nullptr; }
bool FEngine::UnloadPackage(FEPackage*) { return false; }
void FEngine::QueuePackagePop(FEPackage*) {}
void FEngine::QueuePackagePush(const char*, FEPackage*, unsigned int) {}
void FEngine::QueuePackageSwitch(const char*, FEPackage*) {}
bool FEngine::PackageHasCommands(const char*) { return false; }
FEPackage* FEngine::FindIdlePackage(const char*) { return nullptr; }
void FEngine::RemoveFromIdleList(FEPackage*) {}
void FEngine::AddToIdleList(FEPackage*) {}
FEPackage* FEngine::GetFirstIdle() { return nullptr; }
FEObject* FEngine::FindObject(const char*, const char*) { return nullptr; }
void FEngine::QueueMessage(unsigned int, FEObject*, FEPackage*, FEObject*, unsigned int) {}
void FEngine::SendMessageToGame(unsigned int, FEObject*, FEPackage*, unsigned int) {}
void FEngine::ProcessMessageQueue() {}
void FEngine::ProcessObjectMessage(FEObject*, FEPackage*, unsigned int, unsigned int) {}
void FEngine::ProcessResponses(FEMessageResponse*, FEObject*, FEPackage*, unsigned int) {}
void FEngine::ProcessPackageCommands() {}
void FEngine::ProcessPadsForPackage(FEPackage*) {}
void FEngine::RenderGroup(FEGroup*, bMatrix4&, bMatrix4&, unsigned short) {}
