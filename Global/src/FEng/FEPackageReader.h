// The tagged package layout's reader: a stack object that lives for one
// Load and builds a package from a file image it never keeps.
#pragma once

class FEPackage;
class FEObject;
class FEGroup;
class FEGameInterface;

class FEPackageReader {
public:
    FEPackage* pPack;
    const unsigned char* pChunk;  // the image
    unsigned int ImageSize;       // every read is checked against it
    FEObject* pObj;
    FEGroup* pLastParent;
    FEGroup* pParent;
    unsigned int CurListCol;
    unsigned int CurListRow;
    unsigned int CurListCell;
    unsigned int TypeSizeCount;
    const unsigned char* TypeSizeList;
    FEGameInterface* pInterface;
    unsigned int ResourceCount;
    unsigned int ObjectCount;
    unsigned int ButtonCount;
    unsigned int CurButton;

    FEPackageReader();
    ~FEPackageReader();

    // The built and started package, owned by the caller; null when the
    // image is not a tagged package or is damaged (nothing is left behind).
    FEPackage* Load(const void* data, unsigned int size, FEGameInterface* iface);
};
