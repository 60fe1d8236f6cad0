// The sides and names of a single match's players, between the team choice
// and the team options: one panel a pad. Left and right move a pad between
// the away side, the middle and the home side; circle lets the pad pick
// its user name among the stored ones, or make a new one of four characters
// ("-NEW-": up and down change the character, accept takes it, back deletes
// it; a USB keyboard types it). Accept goes on once no pad is busy with its name; the sides the team
// choice seated are the default, so a single accept keeps them.
#pragma once

#include <cstdint>

#include "Global/src/fe/Package.h"
#include "Global/src/fe/objects/OBMiniController.h"

class cPKChooseSides : public cPackage {
public:
    static constexpr int NUM_PANELS = 8;
    static constexpr int MAX_PADS_A_SIDE = 5;

    explicit cPKChooseSides(const char* packageName);
    ~cPKChooseSides() override;

    void Service(float deltaTime) override;
    void NotificationMessage(unsigned Message, FEObject* pObject, unsigned Param1, FEPackage* pPackage) override;

    // A pad's side: eHOME, eAWAY or eNO_SIDES.
    int SideOf(int pad) const;
    // Moves every pad of the mask one step: 2 left (towards away), 3 right.
    void MovePad(unsigned direction, unsigned padMask);
    // The panel's name choice: starts it, steps it, takes it or backs out.
    void StartChoosingName(int pad);
    void StepName(int pad, int delta);
    void AcceptName(int pad);
    void BackName(int pad);
    // Accept from a pad that is not choosing: the sides are kept and the
    // road goes on.
    void AcceptSides();
    // A character typed on a USB keyboard: it goes into the name being made
    // ('\n' takes the character shown, '\b' deletes).
    static void TypeCharacter(void* screen, char c);

    // The panels by pad; each points into mPanels.
    // What the team choice leaves for the sides: the pad that accepted it,
    // the side it picked and the pads used there. Taken once, by the next
    // screen made.
    static void Suggest(int acceptingPad, int side, unsigned padsSeen);

    cOBMiniController* mControllers[NUM_PANELS] = {};
    cOBMiniController mPanels[NUM_PANELS];

private:
    void PlaceIcon(int pad);
    void ShowUserName(int pad);
    void RefreshStatus();
    // The stored user the pad's name is, 255 for the default name.
    void ChooseUser(int pad, uint32_t user);
    void SeatSuggested();
    struct tSuggestion {
        int acceptingPad;
        int side;
        unsigned padsSeen;
    };
    static tSuggestion sSuggestion;
};
