/*
 * Converts between 32-bit pixel words and PNG files through libpng, holding the whole picture in
 * memory. Both directions use a byte buffer in R, G, B, A order plus a table of pointers to its
 * rows. An error inside libpng calls quietError, which jumps back to the setjmp of the function
 * doing the work; that function frees the libpng structs and returns a failure.
 */
#include "host/video/Png.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "host/ee/ee.h"

namespace {

struct FileCloser {
    FILE* f;
    ~FileCloser()
    {
        if (f)
            fclose(f);
    }
};

// A damaged file is an answer (false), not something to print.
void quietError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void quietWarning(png_structp, png_const_charp) {}

// Encodes the rows into f: 0 when done, else the errno of the write that
// failed (a full disk, for one), or -1 when libpng gave up for another
// reason. Nothing with a destructor lives across libpng's longjmp.
int encodePng(FILE* f, png_bytep* rows, int w, int h)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, quietError, quietWarning);
    if (!png)
        return -1;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return -1;
    }
    // Cleared so that a nonzero value after the jump comes from this encoding and not from an
    // earlier call.
    errno = 0;
    if (setjmp(png_jmpbuf(png))) {
        int failed = errno != 0 ? errno : -1;
        png_destroy_write_struct(&png, &info);
        return failed;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return 0;
}

} // namespace

bool pngWriteRGBA(const char* path, const uint32_t* rgba, int w, int h, std::string* error)
{
    // Declared first so that it outlives the buffers below: on the game's thread their memory
    // would otherwise come from the game's pool 0 and move its own allocations.
    eeHostHeap hostHeap;
    std::string ignored;
    std::string& why = error ? *error : ignored;
    why = "the picture could not be encoded";
    if (!path || !rgba || w <= 0 || h <= 0)
        return false;
    FileCloser file{fopen(path, "wb")};
    if (!file.f) {
        why = std::strerror(errno);
        return false;
    }

    // Widened to size_t before multiplying: 32768 x 32768 x 4 is 4294967296, too large for an int.
    std::vector<uint8_t> bytes(size_t(w) * size_t(h) * 4);
    for (size_t i = 0; i < size_t(w) * size_t(h); i++) {
        // Shifts give the same bytes on any host: 0x80332211 is stored as 11 22 33 80, alpha last.
        uint32_t p = rgba[i];
        bytes[i * 4 + 0] = uint8_t(p);
        bytes[i * 4 + 1] = uint8_t(p >> 8);
        bytes[i * 4 + 2] = uint8_t(p >> 16);
        bytes[i * 4 + 3] = uint8_t(p >> 24);
    }
    std::vector<png_bytep> rows(static_cast<size_t>(h));
    for (int y = 0; y < h; y++) rows[size_t(y)] = bytes.data() + size_t(y) * size_t(w) * 4;

    int failed = encodePng(file.f, rows.data(), w, h);
    if (failed != 0) {
        if (failed > 0)
            why = std::strerror(failed);
        return false;
    }
    // The closer gives the file up here, because fclose must run only once and its result is
    // needed.
    FILE* f = file.f;
    file.f = nullptr;
    // A full disk shows only when the last bytes leave the buffer.
    bool written = !ferror(f) && fflush(f) == 0;
    if (!written)
        why = std::strerror(errno);
    // fclose runs even after a failed flush, but then the earlier reason is kept.
    if (fclose(f) != 0 && written) {
        why = std::strerror(errno);
        written = false;
    }
    if (written)
        why.clear();
    return written;
}

bool pngReadRGBA(const char* path, std::vector<uint32_t>* rgba, int* w, int* h)
{
    eeHostHeap hostHeap;
    if (!path || !rgba || !w || !h)
        return false;
    FileCloser file{fopen(path, "rb")};
    if (!file.f)
        return false;
    uint8_t sig[8];
    if (fread(sig, 1, 8, file.f) != 8 || png_sig_cmp(sig, 0, 8) != 0)
        return false;

    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, quietError, quietWarning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    // Allocated before setjmp and only resized inside; freed by its owner on
    // every path.
    std::vector<uint8_t> bytes;
    std::vector<png_bytep> rows;
    png_uint_32 width = 0, height = 0;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, file.f);
    // The signature check has already consumed these 8 bytes, so libpng must not expect them
    // again.
    png_set_sig_bytes(png, 8);
    png_read_info(png, info);
    width = png_get_image_width(png, info);
    height = png_get_image_height(png, info);
    int colorType = png_get_color_type(png, info);
    int bitDepth = png_get_bit_depth(png, info);
    // Caps the pixel buffer at 16384 x 16384 x 4 bytes, 1 GiB, before it is sized from what the
    // file claims.
    if (width == 0 || height == 0 || width > 16384 || height > 16384) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    // The conversions from here on aim at four 8-bit channels per pixel; they must be requested
    // before png_read_update_info, which works out the resulting row size.
    if (bitDepth == 16)
        png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_RGB || colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // Rows are placed width x 4 bytes apart, so a longer row would run into the next one, and the
    // last past the buffer.
    if (png_get_rowbytes(png, info) != size_t(width) * 4) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    bytes.resize(size_t(width) * size_t(height) * 4);
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; y++) rows[y] = bytes.data() + size_t(y) * size_t(width) * 4;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);

    // The caller's outputs are first touched here, so a failed decode leaves them as they were.
    rgba->resize(size_t(width) * size_t(height));
    for (size_t i = 0; i < rgba->size(); i++) {
        (*rgba)[i] = uint32_t(bytes[i * 4]) | uint32_t(bytes[i * 4 + 1]) << 8 | uint32_t(bytes[i * 4 + 2]) << 16 |
                     uint32_t(bytes[i * 4 + 3]) << 24;
    }
    *w = int(width);
    *h = int(height);
    return true;
}
