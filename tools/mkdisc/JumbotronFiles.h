// The video board on the test disc: its clip archive, its digit, black and
// ribbon textures (with each arena's other textures), its pieces in the
// league scripts' geometry, and the script lines that show them.
#pragma once

#include <string>
#include <vector>

#include "tools/mkdisc/ModelFiles.h"
#include "tools/mkdisc/mkdisc.h"

class ChunkWriter;

// The board's texture sets: the logo clip of each is "logo_<set>".
extern const char* const kJumbotronLogoSets[5];

// One clip of the archive: its frames in the order stored, each the frame's
// 1-based number.
struct JumbotronClip {
    std::string name;
    std::vector<int> storedOrder;
};
std::vector<JumbotronClip> JumbotronClips();

// One item: a frame of 8448 bytes per entry of storedOrder, the frame
// numbered n painted as frame n of the clip.
Bytes JumbotronClipItem(const JumbotronClip& clip);
// "stadii/Jumbotron/Animations.pck".
Bytes JumbotronAnimationArchive();
// The colour the middle of frame `number` of clip `clip` shows (tests read
// it back from the board).
uint32_t JumbotronFrameColour(const std::string& clip, int number);

// "zero" ... "nine", "black_fill" and the ribbon's "jumbo_ribbon".
void WriteJumbotronTextures(ChunkWriter& w);
// The board's pieces, added to a block with their textures.
void AddJumbotronBoard(SLDBlockDesc& block);
// Every piece's name, in the order the script shows them.
std::vector<std::string> JumbotronPieceNames();
// The event block's lines that show every piece once the script has
// loaded.
std::string JumbotronScriptText();
// A script's text with its marker line "\t\t# the video board's pieces"
// replaced by those lines; other texts as they are.
std::string WithJumbotronPieces(const std::string& script);

void AddJumbotronFiles(DiscBuilder& disc);
