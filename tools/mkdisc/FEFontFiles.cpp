// Glyph fonts drawn at disc-build time. FreeType rasterises DejaVu Sans
// without hinting so that every build writes the same bytes; the glyphs are
// packed into a fixed atlas in code order.
#include "tools/mkdisc/FEResourceFiles.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstring>

#include "tools/mkdisc/ArchiveWriter.h"
#include "tools/mkdisc/ChunkWriter.h"
#include "tools/mkdisc/TextureSamples.h"

#ifndef KREXPRO_DEJAVU_DIR
// Used only if the build does not define the font directory itself.
#define KREXPRO_DEJAVU_DIR "/usr/share/fonts/truetype/dejavu"
#endif

// Read in step with the sizes below: entry i of both arrays describes the same font.
const char* const kFEFontNames[4] = {"font_small", "font_medium", "font_large", "default"};
const int kFEFontSizes[4] = {14, 20, 28, 20};

namespace {

// Chunk ids of a font item: the writer's own choice, never examined.
constexpr uint32_t FONT_ITEM_CHUNK = 0x80039000;
constexpr uint32_t FONT_HEADER_CHUNK = 0x00039001;
constexpr int ATLAS_WIDTH = 256;
constexpr int FIRST_CODE = 32;
constexpr int LAST_CODE = 126;

// The console keeps 8-bit palettes with bits 3 and 4 of an index swapped.
int PaletteSlot(int i) { return (i & 0xE7) | ((i & 8) << 1) | ((i & 16) >> 1); }

// Copies the record's memory as it stands, so the struct's layout is the file's layout.
template <class T>
void PutRecordBytes(Bytes& b, const T& r)
{
    PutBytes(b, &r, sizeof r);
}

FT_Library Library()
{
    // One library serves all the fonts and stays open for the life of the program. A failed start
    // leaves the pointer null, so the next call tries again.
    static FT_Library library = nullptr;
    if (library == nullptr && FT_Init_FreeType(&library) != 0)
        library = nullptr;
    return library;
}

}  // namespace

Bytes FEGlyphFontItem(const FEGlyphFontDesc& font)
{
    ChunkWriter w;
    w.Begin(FONT_ITEM_CHUNK);
    // The header's first two words are its chunk's id and size; the glyph
    // table starts 32 bytes into it, the kerning pairs after the glyphs.
    w.Begin(FONT_HEADER_CHUNK);
    Bytes& b = w.Data();
    // Six words are written before the table. Their 24 bytes and the 8 of chunk id and size make
    // up these 32, so another header word would have to move this offset.
    const uint32_t glyphAt = 32;
    const uint32_t pairAt = glyphAt + uint32_t(font.glyphs.size() * sizeof(tTTGlyphRecord));
    PutU32(b, static_cast<uint32_t>(font.hashID));
    PutU32(b, static_cast<uint32_t>(font.glyphs.size()));
    PutU32(b, static_cast<uint32_t>(font.pairs.size()));
    PutU32(b, glyphAt);
    PutU32(b, pairAt);
    PutU32(b, 0);
    for (const tTTGlyphRecord& g : font.glyphs)
        PutRecordBytes(b, g);
    for (const tTTKerningPair& p : font.pairs)
        PutRecordBytes(b, p);
    w.End();
    Bytes pixels(font.coverage);
    // Forces the pixel plane to exactly width times height, padding with zero coverage, because
    // the palette is appended directly behind it.
    pixels.resize(size_t(font.textureWidth) * font.textureHeight, 0);
    Bytes palette(1024, 0);
    for (int i = 0; i < 256; ++i) {
        // White, with coverage as alpha (0x80 is opaque).
        const uint32_t alpha = uint32_t((i * 128 + 127) / 255);
        const uint32_t colour = 0x00FFFFFFu | alpha << 24;
        // The colour for coverage i goes to the swapped slot, while the pixels keep their plain
        // index. Swapping both would undo the effect.
        std::memcpy(&palette[size_t(PaletteSlot(i)) * 4], &colour, 4);
    }
    pixels.insert(pixels.end(), palette.begin(), palette.end());
    WritePS2Texture(w, font.textureName, SampleTextureHeader(PSMT8, font.textureWidth, font.textureHeight), pixels);
    w.End();
    return w.Finish();
}

// Fills the description with one glyph for each code from 32 to 126. On failure it returns false
// with a message in error and leaves out untouched.
bool RasteriseFEFont(const std::string& ttfPath, int pixelSize, const std::string& textureName,
                     FEGlyphFontDesc* out, std::string* error)
{
    FT_Library library = Library();
    if (library == nullptr) {
        *error = "FreeType does not start";
        return false;
    }
    FT_Face face = nullptr;
    if (FT_New_Face(library, ttfPath.c_str(), 0, &face) != 0) {
        *error = "cannot open the font " + ttfPath;
        return false;
    }
    // A width of 0 tells FreeType to use the height for both directions.
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize));
    // FreeType gives these in 64ths of a pixel. Rounding outwards keeps the whole line inside the
    // cell: 850 and -210 become 14 and -4, for a cell 18 high.
    const int ascender = static_cast<int>(std::ceil(face->size->metrics.ascender / 64.0));
    const int descender = static_cast<int>(std::floor(face->size->metrics.descender / 64.0));
    // Every cell is one line high, so that the first glyph gives the line height.
    const int cellHeight = ascender - descender;

    struct Cell {
        int code, width, left;
        float advance;
        Bytes coverage;   // width x cellHeight
    };
    std::vector<Cell> cells;
    for (int code = FIRST_CODE; code <= LAST_CODE; ++code) {
        // A character that fails to load keeps this empty cell, with no width and no advance, so
        // the glyph table still has an entry for its code.
        Cell cell{code, 0, 0, 0.0f, {}};
        if (FT_Load_Char(face, static_cast<FT_ULong>(code), FT_LOAD_RENDER | FT_LOAD_NO_HINTING) == 0) {
            const FT_GlyphSlot slot = face->glyph;
            cell.width = static_cast<int>(slot->bitmap.width);
            cell.left = slot->bitmap_left;
            cell.advance = static_cast<float>(slot->advance.x) / 64.0f;
            // The pixels are copied out because FreeType reuses the glyph slot at the next load.
            cell.coverage.assign(size_t(cell.width) * cellHeight, 0);
            // bitmap_top is the height of the bitmap's first row above the baseline, and the
            // baseline lies ascender rows below the cell's top. Rows that would fall outside the
            // cell are dropped.
            const int top = ascender - slot->bitmap_top;
            for (int y = 0; y < static_cast<int>(slot->bitmap.rows); ++y) {
                const int cy = top + y;
                if (cy < 0 || cy >= cellHeight)
                    continue;
                for (int x = 0; x < cell.width; ++x)
                    cell.coverage[size_t(cy) * cell.width + x] =
                        slot->bitmap.buffer[y * slot->bitmap.pitch + x];
            }
        }
        cells.push_back(std::move(cell));
    }

    // Rows of cells, one texel apart so that filtering never reaches a neighbour.
    std::vector<std::pair<int, int>> at;
    int x = 1, y = 1;
    for (const Cell& c : cells) {
        // The extra 1 keeps a free column at the right edge. At x = 240 a cell 15 wide still fits,
        // as 240 + 15 + 1 is 256, but one 16 wide starts a new row.
        if (x + c.width + 1 > ATLAS_WIDTH) {
            x = 1;
            y += cellHeight + 1;
        }
        at.emplace_back(x, y);
        x += c.width + 1;
    }
    // The height is the smallest power of two from 16 up that holds the last row and its margin.
    // With y = 39 and cells 18 high, 58 rows are needed, which gives 64.
    int height = 16;
    while (height < y + cellHeight + 1)
        height *= 2;

    out->glyphs.clear();
    out->pairs.clear();
    out->textureWidth = ATLAS_WIDTH;
    out->textureHeight = height;
    out->textureName = textureName;
    out->hashID = pixelSize;
    out->coverage.assign(size_t(ATLAS_WIDTH) * height, 0);
    const bool kerning = FT_HAS_KERNING(face);
    for (size_t i = 0; i < cells.size(); ++i) {
        const Cell& c = cells[i];
        for (int cy = 0; cy < cellHeight; ++cy)
            for (int cx = 0; cx < c.width; ++cx)
                out->coverage[size_t(at[i].second + cy) * ATLAS_WIDTH + at[i].first + cx] =
                    c.coverage[size_t(cy) * c.width + cx];
        // Zeroed at the start, as the kerning loop counts up mNumKerningPairs from 0.
        tTTGlyphRecord g{};
        g.mID = static_cast<int16_t>(c.code);
        g.mPosX = static_cast<float>(at[i].first);
        g.mPosY = static_cast<float>(at[i].second);
        g.mWidth = static_cast<float>(c.width);
        g.mHeight = static_cast<float>(cellHeight);
        g.mAdvance = c.advance;
        g.mOffset = static_cast<float>(c.left);
        // Index of this glyph's first pair in the shared list. Its pairs are appended in one go,
        // so start and count describe them fully: a start of 12 with 3 pairs puts the next glyph's
        // start at 15.
        g.mKerningTable = static_cast<uint32_t>(out->pairs.size());
        if (kerning) {
            const FT_UInt right = FT_Get_Char_Index(face, static_cast<FT_ULong>(c.code));
            // Pairs are kept with the right-hand glyph and name the character before it. Unfitted
            // values are 64ths of a pixel, so -96 is stored as -1.5, and zero distances are left
            // out.
            for (int prev = FIRST_CODE; prev <= LAST_CODE; ++prev) {
                FT_Vector k{0, 0};
                const FT_UInt left = FT_Get_Char_Index(face, static_cast<FT_ULong>(prev));
                if (FT_Get_Kerning(face, left, right, FT_KERNING_UNFITTED, &k) == 0 && k.x != 0) {
                    out->pairs.push_back({prev, static_cast<float>(k.x) / 64.0f});
                    ++g.mNumKerningPairs;
                }
            }
        }
        // A glyph without pairs gets 0 rather than the start of the next glyph's run.
        if (g.mNumKerningPairs == 0)
            g.mKerningTable = 0;
        out->glyphs.push_back(g);
    }
    // Nothing in the description points into the face, so it can be closed here.
    FT_Done_Face(face);
    return true;
}

void AddFEFontFiles(DiscBuilder& disc)
{
    const std::string dir = KREXPRO_DEJAVU_DIR;
    std::string error;
    ArchiveWriter fonts;
    for (int i = 0; i < 4; ++i) {
        FEGlyphFontDesc font;
        // The bundle finds a font by its texture's name.
        if (!RasteriseFEFont(dir + "/DejaVuSans.ttf", kFEFontSizes[i], std::string(kFEFontNames[i]) + ".tga", &font,
                             &error)) {
            // One failure refuses the whole bundle and also skips the indicator fonts below.
            disc.Refuse("fe\\fonts.cmn: " + error);
            return;
        }
        // Read whole and used in place: the items are stored.
        fonts.Add(kFEFontNames[i], FEGlyphFontItem(font), ArchiveWriter::STORED);
    }
    disc.Add("fe/fonts.cmn", fonts.Write());

    // Despite their extension these paths receive the same glyph font item as the bundle's fonts,
    // written directly to the disc without an archive round it.
    const struct {
        const char* path;
        const char* ttf;
        int size;
        const char* texture;
    } indicators[] = {
        {"fe/indNormal.ttf", "DejaVuSans.ttf", 16, "indNormal.tga"},
        {"fe/indImpact.ttf", "DejaVuSans-Bold.ttf", 20, "indImpact.tga"},
    };
    for (const auto& ind : indicators) {
        FEGlyphFontDesc font;
        if (!RasteriseFEFont(dir + "/" + ind.ttf, ind.size, ind.texture, &font, &error)) {
            disc.Refuse(std::string(ind.path) + ": " + error);
            return;
        }
        disc.Add(ind.path, FEGlyphFontItem(font));
    }
}
