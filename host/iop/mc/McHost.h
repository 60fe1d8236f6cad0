// The host side of the memory cards: where the cards live and the controls
// a test (or a later options screen) uses to plug cards and multitaps in and
// out. Each card is a folder under eeUserDirectory()/memcards/, named
// "port<P>-slot<S>"; the card's folders and files are that folder's
// folders and files. Both memcards/ and the card's folder must be folders
// of their own, not links. A card marked unformatted has a sibling file
// "port<P>-slot<S>.unformatted". Without any control, one card sits in
// port 0 (made formatted and empty on first use), and a card sits in any
// other position whose folder exists.
#pragma once

#include <string>

// The program's start: removes the replacements that interrupted saves of
// programs no longer running left behind, and warns of anything other than
// a folder standing where the cards' folder or a card's folder belongs
// (no card is kept there, and it is left alone). Makes nothing: a run that
// never reaches the cards leaves the user's folder as it found it.
void mcHostStartUp();

// Back to the start-up state: drops the running operation, closes every
// descriptor (a file being written keeps its previous contents), unplugs
// the multitaps and forgets fills, pull-outs and flush failures; removes
// the replacements that programs no longer running left behind. Card
// contents stay; with wipe, every card's folder is emptied first (tests
// start from blank cards).
void mcHostReset(bool wipe = false);

void mcHostSetMultitap(int port, bool connected);
bool mcHostMultitap(int port);

// Puts the card whose contents are kept for this position back in (a
// formatted empty card when there are none). The next card-info query
// reports a changed card.
void mcHostInsertCard(int port, int slot);
// Puts a blank card in the position, discarding the old contents; formatted
// or not.
void mcHostInsertBlankCard(int port, int slot, bool formatted);
// Puts a card of another kind in (sceMcTypePS or sceMcTypePDA).
void mcHostInsertForeignCard(int port, int slot, int type);
// Takes the card out: its descriptors die and files being written keep their
// previous contents.
void mcHostRemoveCard(int port, int slot);
bool mcHostCardPresent(int port, int slot);
// Takes up room so that freeKilobytes are left at this moment; later files
// use up the rest. Negative: gives the room back.
void mcHostFillCard(int port, int slot, int freeKilobytes);
// The next write to a file of this card puts half its bytes down and then
// the card is pulled out: the write fails as with no card.
void mcHostPullOutDuringWrite(int port, int slot);
// The next count flushes of a card's folder (the step that makes a new,
// replaced or removed entry survive a power cut) fail, as on a failing disk.
void mcHostFailFolderFlushes(int count);
// Descriptors open at the moment (tests check that nothing leaks).
int mcHostOpenDescriptors();
// The host folder that holds the card's contents.
std::string mcHostCardFolder(int port, int slot);
