// The test disc's movies: the program stream's layout where the player reads
// it, both streams carried whole, the same bytes from every encode, and the
// files the game asks for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "Global/src/tutorial/Tutorial.h"
#include "host/ipu/libmpeg.h"
#include "tools/mkdisc/MovieFiles.h"
#include "tools/mkdisc/mkdisc.h"

namespace {

MovieRecipe Recipe(int frames, int tone)
{
    MovieRecipe s;
    s.frames = frames;
    s.toneHz = tone;
    s.hue = 2;
    return s;
}

struct Streams {
    Bytes video;
    // Kept apart because each packet starts with its own sub-header, which has to be removed
    // before the stream can be joined.
    std::vector<Bytes> sound;  // packet by packet
};

int Collect(sceMpeg*, sceMpegCbDataStr* s, void* to)
{
    Bytes& b = *static_cast<Bytes*>(to);
    b.insert(b.end(), s->data, s->data + s->len);
    return 1;
}

int CollectPacket(sceMpeg*, sceMpegCbDataStr* s, void* to)
{
    static_cast<std::vector<Bytes>*>(to)->emplace_back(s->data, s->data + s->len);
    return 1;
}

// Feeds the whole movie through the demultiplexer in one call and returns what the callbacks
// gathered. They must be registered before that call, as the data is handed out during it.
Streams Demultiplex(const Bytes& movie)
{
    Streams out;
    sceMpeg mp;
    EXPECT_EQ(sceMpegCreate(&mp, nullptr, 0), 0);
    sceMpegAddStrCallback(&mp, sceMpegStrM2V, 0, Collect, &out.video);
    sceMpegAddStrCallback(&mp, sceMpegStrPCM, 0, CollectPacket, &out.sound);
    // The movie serves as both the input and the ring around it, so the data never wraps.
    const int used = sceMpegDemuxPssRing(&mp, movie.data(), static_cast<int>(movie.size()), movie.data(),
                                         static_cast<int>(movie.size()));
    // The four bytes left over are the end code that closes the stream.
    EXPECT_EQ(used, static_cast<int>(movie.size()) - 4);
    sceMpegDelete(&mp);
    return out;
}

TEST(MovieFiles, TheSequenceHeaderIsAtByte51AndThePacksCarryBothStreamsWhole)
{
    const MovieRecipe recipe = Recipe(10, 440);
    const Bytes movie = MakeMovie(recipe);
    ASSERT_GT(movie.size(), 2048u);
    const Bytes header = {0x00, 0x00, 0x01, 0xB3};
    EXPECT_EQ(Bytes(movie.begin() + 51, movie.begin() + 55), header);
    // Width and height are 12 bits each and share the middle byte: its upper half ends the width
    // and its lower half begins the height. For 512 by 448 the bytes are 20 01 C0 in hex: 0x20 *
    // 16 = 512, and 1 * 256 + 0xC0 = 448.
    EXPECT_EQ(movie[55] * 16 + movie[56] / 16, 512);
    EXPECT_EQ((movie[56] % 16) * 256 + movie[57], 448);
    EXPECT_EQ(Bytes(movie.end() - 4, movie.end()), Bytes({0x00, 0x00, 0x01, 0xB9}));
    // Every pack but the last fills 2048 bytes.
    for (size_t at = 0; at + 2048 < movie.size() - 4; at += 2048)
        ASSERT_EQ(Bytes(movie.begin() + static_cast<long>(at), movie.begin() + static_cast<long>(at) + 4),
                  Bytes({0x00, 0x00, 0x01, 0xBA}))
            << at;
    const Streams s = Demultiplex(movie);
    EXPECT_EQ(s.video, EncodeMovieVideo(recipe));
    // The sound packets: a 4-byte sub-header each, then the stream.
    const Bytes tone = MovieTone(recipe);
    // A 40-byte header, then 1600 units for each frame, rounded up to blocks of 256 that take 1024
    // bytes each. Ten frames give 16000, which is 63 blocks, so 40 + 64512 = 64552 bytes.
    EXPECT_EQ(tone.size(), 40u + (10 * 1600 + 255) / 256 * 1024);
    EXPECT_EQ(Bytes(tone.begin(), tone.begin() + 4), Bytes({'S', 'S', 'h', 'd'}));
    Bytes sound;
    for (const Bytes& packet : s.sound) {
        ASSERT_GT(packet.size(), 4u);
        EXPECT_EQ(Bytes(packet.begin(), packet.begin() + 4), Bytes({0xA0, 0, 0, 0}));
        // Only what follows the sub-header is joined, so the result can be compared with the tone
        // as it was before being cut into packets.
        sound.insert(sound.end(), packet.begin() + 4, packet.end());
    }
    EXPECT_EQ(sound, tone);
}

TEST(MovieFiles, EveryEncodeWritesTheSameBytes)
{
    EXPECT_EQ(MakeMovie(Recipe(8, 0)), MakeMovie(Recipe(8, 0)));
    // One more frame has to change the bytes; otherwise an encoder that ignored its recipe would
    // pass the line above.
    EXPECT_NE(MakeMovie(Recipe(8, 0)), MakeMovie(Recipe(9, 0)));
}

TEST(MovieFiles, TheDiscHoldsTheBackgroundTheScreensAndEveryLessonsMovie)
{
    DiscBuilder disc;
    AddMovieFiles(disc);
    std::vector<std::string> paths;
    for (const DiscBuilder::File& f : disc.Files())
        paths.push_back(f.path);
    // The builder's list holds upper-case paths, so the wanted path is raised to match. The cast
    // to unsigned char is needed because toupper is undefined for negative values.
    const auto has = [&](std::string p) {
        for (char& c : p)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return std::find(paths.begin(), paths.end(), p) != paths.end();
    };
    EXPECT_TRUE(has("moviepal/bg.pss"));
    EXPECT_TRUE(has("moviepal/makingof.pss"));
    EXPECT_TRUE(has("moviepal/dunmar.pss"));
    EXPECT_TRUE(has("moviepal/halvorn.pss"));
    for (const char* name : tTutorial::sTutorialMovieNames)
        EXPECT_TRUE(has(std::string("moviepal/hschool/") + name + ".pss")) << name;
    // The checks above only prove that files are present; the count also rules out extra ones.
    EXPECT_EQ(paths.size(), 4u + eTUTORIAL_NUM_TUTORIALS);
}

}  // namespace
