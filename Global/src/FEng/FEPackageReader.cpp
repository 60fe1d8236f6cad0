// Placeholder bodies until the package readers land.
#include "Global/src/FEng/FEPackageReader.h"

#include "Global/src/FEng/FEPackage.h"

FEPackageReader::FEPackageReader()
    : pPack(nullptr), pChunk(nullptr), ImageSize(0), pObj(nullptr), pLastParent(nullptr), pParent(nullptr),
      CurListCol(0), CurListRow(0), CurListCell(0), TypeSizeCount(0), TypeSizeList(nullptr), pInterface(nullptr),
      ResourceCount(0), ObjectCount(0), ButtonCount(0), CurButton(0)
{
}
FEPackageReader::~FEPackageReader() {}
FEPackage* FEPackageReader::Load(const void*, unsigned int, FEGameInterface*) { return nullptr; }

bool FEPackage::BuildFrom(const void*, unsigned int, FEGameInterface*) { return false; }
bool FEPackage::ReadResourceList(bChunk*) { return false; }
bool FEPackage::ReadObject(bChunk*, FEGameInterface*, FEGroup*) { return false; }
FEObject* FEPackage::CreateObject(unsigned int, bChunk*, FEGameInterface*) { return nullptr; }
bool FEPackage::ReadObjectData(bChunk*, FEObject*) { return false; }
bool FEPackage::ReadObjectScript(bChunk*, FEObject*) { return false; }
bool FEPackage::ReadObjectScriptKeyTrack(bChunk*, FEKeyTrack*) { return false; }
bool FEPackage::ReadObjectScriptEventList(bChunk*, FEEventList*) { return false; }
bool FEPackage::ReadCompleteMessageResponse(bChunk*, FEMinList*) { return false; }
bool FEPackage::ReadCompleteResponse(bChunk*, FEResponse*) { return false; }
bool FEPackage::ReadObjectNamedMessageResponse(bChunk*, FEMinList*) { return false; }
bool FEPackage::ReadObjectMessageResponse(bChunk*, FEObject*) { return false; }
bool FEPackage::ReadObjectListBoxChunk(bChunk*, FEListBox*) { return false; }
bool FEPackage::ReadObjectListBoxEntryArray(bChunk*, FEListEntryData*, unsigned int) { return false; }
bool FEPackage::ReadObjectListBoxCell(bChunk*, FEListBox*) { return false; }
bool FEPackage::ReadObjectCodeListBoxChunk(bChunk*, FECodeListBox*, FEGameInterface*) { return false; }
bool FEPackage::ReadObjectCodeListBoxCellArray(bChunk*, FECodeListBox*, unsigned int, unsigned int) { return false; }
bool FEPackage::ReadMessageTargetListArray(bChunk*) { return false; }
bool FEPackage::ReadMessageTarget(bChunk*, FEMsgTargetList*) { return false; }
bool FEPackage::ReadButtonMap(bChunk*, unsigned int*, unsigned int&) { return false; }
void FEPackage::ConnectObjectScripts(FEObject*, FEGameInterface*) {}
void FEPackage::ConnectTargetLists() {}
void FEPackage::ConnectButtonMap(const unsigned int*, unsigned int) {}
void FEPackage::ConnectObjectResources() {}
