// What the season, playoff and tournament screens share: their menus'
// messages, the saves through the memory-card widget, the teams' short
// names, and the competitions the hubs start on their own.
#pragma once

#include <cstdint>

#include "Global/src/db/DBSaveImages.h"

class cPackage;
class cDBDataTree;
class FEObject;
class FEPackage;

namespace seasonhub {

// The hubs' button sounds: moving, changing a value, choosing.
void MenuSounds(cPackage& screen);
// The entry a menu accepted (1 for its first), 0 for any other message.
int AcceptedItem(unsigned message);
// The screen holds the pads, so an accepted entry is of its own menu:
// every menu's acceptance reaches every screen that listens for it.
bool FromOwnMenu(const cPackage& screen, const FEObject* item);
// The entry of the screen's own menu that was accepted, 0 for none.
int AcceptedOwnItem(const cPackage& screen, unsigned message, const FEObject* item);
bool IsPad(unsigned message, const char* pad);
// Left or right steps a team-table index through the first count teams,
// round; false for any other message.
bool StepTeam(unsigned message, unsigned* team, unsigned count);
// Up or down moves the current line of a list of count lines, round;
// false for any other message or an empty list.
bool StepLine(unsigned message, unsigned* current, unsigned count);

// The team's three letters, "---" for none.
const char* Abbr(unsigned team);
const char* FullName(unsigned team);

// The league's teams in two conferences of eight, best rated first, with
// the user's team (the match's home team) among them; its bracket bit is
// set on the bracket made from them.
void PickBracketTeams(unsigned conference0[8], unsigned conference1[8]);
void MarkUserTeam(cDBDataTree* bracket);
// A 16-team competition of its own, best-of-7, in place of any that runs:
// a playoff, or else a tournament.
cDBDataTree* StartBracket(bool playoff);
// The user's team of a bracket (a team-table index), -1 for none.
int UserTeam(const cDBDataTree* bracket);

// A save of the running season or tournament in progress on the card.
class CardSave {
public:
    // Starts it: false (with the message in text) when the card refused.
    bool Start(eFILE_TYPE type, const char* name);
    // Called every frame; true once the save has ended, with its outcome
    // in words.
    bool Service(float dt);
    bool Running() const { return mRunning; }
    const char* Text() const { return mText; }

    // The names of the card's saves of a kind (at most max).
    static unsigned List(eFILE_TYPE type, char names[][32], unsigned max);
    // Loads a save into the database: false with the reason in text.
    bool Load(eFILE_TYPE type, const char* name);

private:
    bool mRunning = false;
    char mText[64] = {};
};

// The card's saves, one a line ("save_1" on), the current one marked, and
// the status line.
void ShowSaveList(cPackage& screen, const char names[][32], unsigned count, unsigned current, unsigned max,
                  const char* status);

// The front-end area the game runs in (eFE_AREAS).
void SetArea(int area);
// Leaves a hub for the screen below it, or for the screen given when the
// hub was opened on its own after a match; the area becomes the one given.
void LeaveHub(cPackage& hub, const char* otherwise = "main_menu.fng", int area = 0);
// Seats the pad that asked on the user's side and opens the match-up of
// the two teams (team-table indexes).
bool StartMatch(cPackage& hub, unsigned home, unsigned away, bool userAtHome, unsigned padMask);

// The main menu's SEASON (3), PLAYOFFS (4) and TOURNAMENT (5): true when
// the message was one of them and its screen is on its way.
bool OpenFromMainMenu(cPackage& menu, unsigned message, const FEObject* item);

// The words for a card message, as the hubs show them.
const char* CardMessage(unsigned message);

}  // namespace seasonhub
