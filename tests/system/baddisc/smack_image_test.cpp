// The check a decision-script image passes before it is kept: its code
// walked from the top along every branch, call and switch entry. Small
// images written byte by byte from the opcode table, and the test disc's
// own three, which the assembler wrote.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Global/src/ai/AIScripts.h"
#include "Global/src/ai/PlayEngine.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A leaf; if the player has the puck shoot, else pass or skate by weight.
const Bytes kSound = {0x0A, 0x08, 0x24, 0x08, 0x00, 0x15, 0x98, 0x05, 0x38, 0x17, 50, 0x99, 50, 0x05};

struct tImageCase {
    const char* what;
    Bytes image;
    int playEntries;
    const char* fault;  // part of what is wrong; null when the image is sound
};

const tImageCase kCases[] = {
    {"a tree of branches and idea lists", kSound, 1, nullptr},
    {"bytes after the end that no run reaches", {0x05, 0xFF, 0xFF}, 1, nullptr},
    {"a play switch with an entry for every play", {0x0D, 0x04, 0x00, 0x00, 0x05}, 1, nullptr},
    {"an opcode the interpreter does not know", {0x0A, 0x01}, 1, "does not know at byte 1"},
    {"a condition the interpreter does not know", {0x08, 0x02, 0x00, 0x00, 0x05}, 1, "condition"},
    {"a jump past the end", {0x07, 0x40, 0x00}, 1, "leaves the image"},
    {"a destination cut off by the end", {0x00, 0x05}, 1, "past the end"},
    {"code running off the end", {0x14, 0x14}, 1, "past the end"},
    {"seven ideas", {0x15, 1, 2, 3, 4, 5, 6, 0x87, 0x05}, 1, "more than six"},
    {"an idea that does not exist", {0x15, 0x80 | 40, 0x05}, 1, "idea that does not exist"},
    {"a zone outside the rink", {0x08, 0x25, 0x80 | 32, 0x05, 0x00, 0x05}, 1, "zone"},
    {"a play switch short of the plays its set runs", {0x0D, 0x05, 0x00, 0x05, 0x00, 0x05}, 3, "past the end"},
    {"bad code reached only through a random switch", {0x10, 0x05, 0x00, 0x06, 0x00, 0x05, 0xFF}, 1,
     "does not know at byte 6"},
    {"bad code reached only through a call", {0x06, 0x04, 0x00, 0x05, 0x2F}, 1, "does not know at byte 4"},
    {"an empty image", {}, 1, "empty"},
};

TEST(SmackImageCheck, AcceptsWhatTheInterpreterCanRunAndNamesTheFirstFault)
{
    for (const tImageCase& c : kCases) {
        SCOPED_TRACE(c.what);
        // Exactly as large as its bytes, so that a read past them is seen.
        std::vector<uint8_t> image(c.image);
        char why[200] = "";
        const bool sound = SmackImageIsSound(image.empty() ? nullptr : image.data(), static_cast<int>(image.size()),
                                             c.playEntries, why, sizeof why);
        EXPECT_EQ(sound, c.fault == nullptr) << why;
        if (c.fault != nullptr) {
            EXPECT_NE(std::string(why).find(c.fault), std::string::npos) << why;
        }
    }
}

Bytes ReadDiscFile(const char* name)
{
    std::ifstream in(std::filesystem::path(KREXPRO_TEST_DISC_DIR) / "KREXPRO" / "AI" / name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The test disc's images pass with the play switches their playbooks call
// for: the check refuses nothing the game's own tools write.
TEST(SmackImageCheck, AcceptsTheTestDiscsImages)
{
    const char* const books[] = {"PLAYS5.BIN", "PLAYS4.BIN", "PLAYS3.BIN"};
    const char* const images[] = {"SMACK5.BIN", "SMACK4.BIN", "SMACK3.BIN"};
    int entries[3] = {1, 1, 1};
    for (const char* name : books) {
        Bytes bytes = ReadDiscFile(name);
        tPlaybook book;
        char why[200] = "";
        ASSERT_TRUE(ParsePlaybook(bytes.data(), static_cast<int>(bytes.size()), &book, why, sizeof why)) << why;
        for (int i = 0; i < book.nNumPlays; ++i) {
            const tPlay& play = book.pPlays[i];
            ASSERT_LT(play.ePlaySet, 3);
            if (play.ePlayId >= entries[play.ePlaySet])
                entries[play.ePlaySet] = play.ePlayId + 1;
        }
        FreePlaybook(&book);
    }
    for (int n = 0; n < 3; ++n) {
        SCOPED_TRACE(images[n]);
        const Bytes image = ReadDiscFile(images[n]);
        ASSERT_FALSE(image.empty());
        char why[200] = "";
        EXPECT_TRUE(SmackImageIsSound(image.data(), static_cast<int>(image.size()), entries[n], why, sizeof why))
            << why;
        // One play more than its switches hold is a fault the check sees.
        EXPECT_FALSE(SmackImageIsSound(image.data(), static_cast<int>(image.size()), 0x8000, why, sizeof why));
    }
}

}  // namespace
