// The equipment a club has just won, one row a piece, strongest level first,
// each row in its level's colour, in a list that scrolls with the pad.
#pragma once

#include "Global/src/fe/Package.h"

class FECodeListBox;
class FEString;
class tEvent;
class tEventManager;

class cOLHockeyBag : public cPackage {
public:
    // The bag list holds this many rows at most.
    static constexpr unsigned MAX_ROWS = 20;
    // Row colours by level, 0 to 5.
    static const unsigned kLevelColors[6];

    explicit cOLHockeyBag(const char* packageName);
    ~cOLHockeyBag() override;

    void Service(float deltaTime) override;
    void NotificationMessage(unsigned Message, FEObject* pObject, unsigned Param1, FEPackage* pPackage) override;
    bool SetCellData(FECodeListBox* list, unsigned column, unsigned row) override;

    // Rebuilds the rows from the latest winnings.
    void InitBagContent();
    // ET_HOCKEY_BAG_WON rebuilds the rows and starts the list again at its
    // top. Always 0.
    static int EventHandler(void* overlay, tEvent* event);

    FEString* mMessage;
    FECodeListBox* mEquipmentList;
    FEObject* mUpArrow;
    FEObject* mDownArrow;
    unsigned mNumPiecesEquipment;
    unsigned mBagContent[MAX_ROWS];
    void* mEventHandler;

private:
    tEventManager* mEventOwner;
};

// The list's cell callback: the screen given as data fills the cell.
void CodeListBoxCallback(void* data, FECodeListBox* list, unsigned column, unsigned row);
