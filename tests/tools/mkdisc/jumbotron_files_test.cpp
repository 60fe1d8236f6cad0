// The video board's files on the test disc: a clip of two or three frames
// for every clip the board knows and a logo for every arena texture set,
// numbered out of their stored order; the league script naming every piece
// of the board's geometry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "Global/src/jumbotron/JumboTron.h"
#include "Global/src/jumbotron/JumboTronLoader.h"
#include "psx2/src/stadium/Stadium.h"
#include "tools/mkdisc/JumbotronFiles.h"

TEST(JumbotronFiles, EveryClipAndEveryLogoIsThereOutOfItsOrder)
{
    std::set<std::string> names;
    for (const JumbotronClip& clip : JumbotronClips()) {
        names.insert(clip.name);
        const size_t frames = clip.storedOrder.size();
        EXPECT_TRUE(frames == 2 || frames == 3) << clip.name;
        EXPECT_FALSE(std::is_sorted(clip.storedOrder.begin(), clip.storedOrder.end())) << clip.name;
        const Bytes item = JumbotronClipItem(clip);
        EXPECT_EQ(item.size(), frames * kJumboFrameBytes) << clip.name;
        // Each frame's name carries its number before the extension.
        for (size_t f = 0; f < frames; ++f) {
            const char* name = reinterpret_cast<const char*>(item.data() + f * kJumboFrameBytes + 16);
            char expected[40];
            std::snprintf(expected, sizeof expected, "%s_%02d.TGA", clip.name.c_str(), clip.storedOrder[f]);
            EXPECT_STREQ(name, expected);
        }
    }
    for (const JTAnimDesc& d : animDesc)
        EXPECT_EQ(names.count(d.animName), 1u) << d.animName;
    for (const char* set : gStadiumTextureNames)
        EXPECT_EQ(names.count(std::string("logo_") + set), 1u) << set;
}

TEST(JumbotronFiles, TheLeagueScriptShowsEveryPieceOfTheBoard)
{
    std::ifstream in(std::string(KREXPRO_TEST_DATA_DIR) + "/../../../tools/mkdisc/ascripts/league.txt", std::ios::binary);
    ASSERT_TRUE(in);
    std::ostringstream all;
    all << in.rdbuf();
    const std::string text = WithJumbotronPieces(all.str());
    EXPECT_EQ(text.find("# the video board's pieces"), std::string::npos);
    const std::vector<std::string> pieces = JumbotronPieceNames();
    // 8 x 21 plates, 8 screens, 4 ribbons and the body.
    EXPECT_EQ(pieces.size(), static_cast<size_t>(tJumboTron::kCopies * tJumboTron::kPlates + 8 + 4 + 1));
    for (const std::string& piece : pieces)
        EXPECT_NE(text.find("\t\t" + piece + "\n\t\t\t0\tsetvisible 1\n"), std::string::npos) << piece;
    // Another script is left as it is.
    EXPECT_EQ(WithJumbotronPieces("events\n\tET_GOAL\n"), "events\n\tET_GOAL\n");
}
