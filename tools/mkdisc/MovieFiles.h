// The test disc's movies: MPEG-2 program streams (".pss") encoded with
// libavcodec (bit-exact, one thread, so every build writes the same bytes)
// and muxed here, with the sequence header at byte 51 where the movie player
// reads the picture size.
#pragma once

#include <string>

#include "tools/mkdisc/mkdisc.h"

struct MovieRecipe {
    int width = 512;
    int height = 448;
    int frames = 120;       // at 30 pictures a second
    int toneHz = 0;         // 0: no sound stream
    unsigned int hue = 0;   // tells the movies apart
    int bitRate = 300000;
};

// The video elementary stream of a movie, ending with the sequence end code;
// empty when no encoder can be had.
Bytes EncodeMovieVideo(const MovieRecipe& recipe);
// The sound stream's bytes: the 40-byte stream header, then 16-bit 48 kHz
// stereo in 1024-byte blocks (512 bytes left, 512 right).
Bytes MovieTone(const MovieRecipe& recipe);
// A program stream of 2048-byte packs: pack header, on the first pack a
// system header, and one packet of video (stream 0xE0) or sound (private
// stream 1, sub-header A0 00 00 00), the sound kept a little ahead of the
// pictures; ends with the program end code.
Bytes MuxProgramStream(const Bytes& video, const Bytes& audio, int frames);
Bytes MakeMovie(const MovieRecipe& recipe);

// The movies of the three movie screens, in the order of the MOVIES list.
struct ScreenMovie {
    const char* package;    // the screen's package
    const char* request;    // the movie it asks for
    const char* key;        // its entry's text in the locale
    const char* title;      // and that text
};
extern const ScreenMovie kScreenMovies[3];

// "moviepal/bg.pss", the screens' movies and the lesson movies.
void AddMovieFiles(DiscBuilder& disc);
