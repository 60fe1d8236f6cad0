// Placeholder bodies until script playback lands.
#include "Global/src/FEng/FEScript.h"

#include "Global/src/FEng/FEObject.h"
#include "Global/src/FEng/FEPackage.h"

void FEQuaternion::GetMatrix(bMatrix4*) const {}

FEKeyTrack::FEKeyTrack()
    : pKeys(nullptr), NumKeys(0), ParamType(0), InterpType(0), ParamSize(0), InterpAction(0), Length(0)
{
}
FEKeyTrack::~FEKeyTrack() {}
FEKeyTrack& FEKeyTrack::operator=(const FEKeyTrack&) { return *this; }
void FEKeyTrack::SetKeyArray(FEKeyNode* keys, short n)
{
    pKeys = keys;
    NumKeys = n;
}
int FEKeyTrack::InsertKey(const FEKeyNode*) { return -1; }
void FEKeyTrack::DeleteKey(int) {}
short FEKeyTrack::GetKeyIndexAt(int) const { return -1; }
FEKeyNode* FEKeyTrack::GetKeyAt(int) const { return nullptr; }
FEKeyNode* FEKeyTrack::CreateKeyAt(int) { return nullptr; }
bool FEKeyTrack::SetKeyValueAt(int, const FEColor&) { return false; }
bool FEKeyTrack::SetKeyValueAt(int, const FEVector3&) { return false; }
bool FEKeyTrack::SetKeyValueAt(int, const FEVector2&) { return false; }
void FEKeyTrack::SetBaseValueAt(int, const FEVector3&) {}

FEEventList::~FEEventList() {}
FEEventList& FEEventList::operator=(const FEEventList&) { return *this; }
void FEEventList::SetCount(int) {}
int FEEventList::AddEvent(unsigned int, unsigned int, unsigned int) { return -1; }
void FEEventList::Insert(int) {}
void FEEventList::Delete(int) {}

FEScript::FEScript()
    : pName(nullptr), Length(0), CurTime(0), Flags(0), pChainTo(nullptr), TrackCount(0), pTracks(nullptr), ID(0)
{
}
FEScript::~FEScript() {}
FEScript& FEScript::operator=(const FEScript&) { return *this; }
void FEScript::Init() {}
void FEScript::SetName(const char*) {}
void FEScript::SetTrackCount(unsigned char) {}
unsigned int FEScript::GetDataSize() const { return 0; }
void FEScript::SetBaseTrackValueAt(int, unsigned int, const FEVector3&) {}
void FEScript::SetKeyTrackValueAt(int, unsigned int, const FEColor&) {}
void FEScript::SetKeyTrackValueAt(int, unsigned int, const FEVector3&) {}

void FEKeyInterp(FEKeyTrack*, int, void*) {}
void FEKeyInterpFast(FEKeyTrack*, int, void*) {}
void FEKeyInterp(FEScript*, unsigned char, int, FEObject*) {}
void FEInterpLinear(FEKeyTrack*, int, void*) {}
void FEInterpNone(FEKeyTrack*, int, void*) {}
void FELerpQuaternion(FEQuaternion&, FEQuaternion&, float, FEQuaternion*, FEQuaternion*) {}

void FEPackage::UpdateObject(FEObject*, int) {}
void FEPackage::UpdateObjectTracks(FEObject*, FEScript*) {}
void FEPackage::IssueScriptMessages(FEngine*, FEObject*, FEScript*, int, int) {}
