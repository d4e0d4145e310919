#include "firmware/glyph_font.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cstdio>

#include "base/text.hpp"
#include "core/commands.hpp"
#include "firmware/bitmap_file.hpp"
#include "firmware/font_hinter.hpp"
#include "firmware/scheme_machine.hpp"
#include "firmware/unicode_tables.hpp"
#include "shell/options.hpp"

namespace resources {

namespace {

constexpr int cell_rows = 16;
constexpr int baseline_row = 13;
constexpr std::size_t whole_request_runs = 1020; // a coverage list this long is taken as the whole request

class freetype_source_t : public glyph_source_t {
public:
    freetype_source_t(const font_record_t& font, const std::wstring& name, int height, int width, bool bold,
                      bool italic)
        : bold_(bold), italic_(italic)
    {
        const auto fail = [&name]() { doc::throw_document_exception(translate_string(L"Cannot load font ") + name); };
        if (font.file.empty() || FT_Init_FreeType(&library_) != 0)
            fail();
        if (FT_New_Face(library_, font.file.c_str(), font.face_index, &face_) != 0)
            fail();
        const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face_, FT_SFNT_OS2));
        if (!os2 || os2->usWinAscent + os2->usWinDescent == 0 || os2->xAvgCharWidth <= 0 || height <= 0 || width <= 0)
            fail();
        // The height is the cell (ascent + descent), the width the average character width.
        FT_Size_RequestRec request{};
        request.type = FT_SIZE_REQUEST_TYPE_SCALES;
        request.width = FT_DivFix(static_cast<FT_Long>(width) * 64, os2->xAvgCharWidth);
        request.height = FT_DivFix(static_cast<FT_Long>(height) * 64, os2->usWinAscent + os2->usWinDescent);
        if (FT_Request_Size(face_, &request) != 0)
            fail();
        FT_Select_Charmap(face_, FT_ENCODING_UNICODE);
    }

    ~freetype_source_t() override
    {
        if (face_)
            FT_Done_Face(face_);
        if (library_)
            FT_Done_FreeType(library_);
    }

    std::vector<std::pair<std::uint32_t, std::uint32_t>> coverage() override
    {
        std::vector<std::pair<std::uint32_t, std::uint32_t>> runs;
        FT_UInt index = 0;
        for (FT_ULong code = FT_Get_First_Char(face_, &index); index != 0 && code <= 0xFFFF;
             code = FT_Get_Next_Char(face_, code, &index)) {
            const auto c = static_cast<std::uint32_t>(code);
            if (!runs.empty() && runs.back().first + runs.back().second == c)
                ++runs.back().second;
            else
                runs.emplace_back(c, 1);
        }
        return runs;
    }

    glyph_image_t glyph(char32_t code, int bits) override
    {
        glyph_image_t image;
        const FT_UInt index = FT_Get_Char_Index(face_, static_cast<FT_ULong>(code));
        const bool mono = bits == 1;
        if (FT_Load_Glyph(face_, index, mono ? FT_LOAD_TARGET_MONO : FT_LOAD_DEFAULT) != 0)
            return image;
        FT_GlyphSlot slot = face_->glyph;
        if (bold_)
            FT_GlyphSlot_Embolden(slot);
        if (italic_)
            FT_GlyphSlot_Oblique(slot);
        image.advance = static_cast<int>((slot->advance.x + 32) >> 6);
        if (slot->format == FT_GLYPH_FORMAT_OUTLINE && slot->outline.n_contours == 0)
            return image; // a space: no black box
        if (FT_Render_Glyph(slot, mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) != 0)
            return image;
        const FT_Bitmap& bitmap = slot->bitmap;
        image.origin_x = slot->bitmap_left;
        image.origin_y = slot->bitmap_top;
        image.width = static_cast<int>(bitmap.width);
        image.rows = static_cast<int>(bitmap.rows);
        image.levels.assign(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.rows), 0);
        const int stride = bitmap.pitch < 0 ? -bitmap.pitch : bitmap.pitch;
        const int levels = bits == 2 ? 4 : 16;
        for (int row = 0; row < image.rows; ++row) {
            const unsigned char* line =
                bitmap.buffer + static_cast<std::ptrdiff_t>(bitmap.pitch < 0 ? image.rows - 1 - row : row) * stride;
            for (int x = 0; x < image.width; ++x) {
                std::uint8_t level = 0;
                if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
                    level = (line[x / 8] >> (7 - x % 8)) & 1;
                else if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY)
                    level = static_cast<std::uint8_t>((line[x] * levels + 127) / 255);
                image.levels[static_cast<std::size_t>(row * image.width + x)] = level;
            }
        }
        return image;
    }

private:
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
    bool bold_;
    bool italic_;
};

// The glyph preview: the cell's width x 16, white, the inked pixels of a 1-bit glyph black.
void save_glyph_preview(const glyph_image_t& image, int cell_width, char32_t code, int bits)
{
    save_black_and_white_bmp(std::to_string(static_cast<std::uint32_t>(code)) + ".bmp", cell_width, cell_rows,
                             [&](int x, int y) {
                                 return bits == 1 && x < image.width && y < image.rows &&
                                        image.levels[static_cast<std::size_t>(y * image.width + x)] != 0;
                             });
}

int cell_width_of(const glyph_image_t& image)
{
    return std::max(image.advance, image.width);
}

} // namespace

std::unique_ptr<glyph_source_t> open_glyph_source(const font_record_t& font, const std::wstring& name, int height,
                                                  int width, bool bold, bool italic)
{
    return std::make_unique<freetype_source_t>(font, name, height, width, bold, italic);
}

std::vector<std::uint8_t> make_device_glyph(const glyph_image_t& image, char32_t code, int bits)
{
    const int width = cell_width_of(image);
    // The width travels in one byte: a wider glyph would be drawn with a wrapped width.
    if (width > max_glyph_width) {
        char code_text[16];
        std::snprintf(code_text, sizeof code_text, "U+%04X", static_cast<unsigned>(code));
        doc::throw_document_exception(from_utf8(std::string("Glyph ") + code_text + " is " + std::to_string(width) +
                                                " pixels wide; a device glyph is at most " +
                                                std::to_string(max_glyph_width)));
    }
    int origin_x = std::max(image.origin_x, 0);
    if (origin_x + image.width > width)
        origin_x = 0;
    const std::size_t pixel_bytes = (static_cast<std::size_t>(bits) * static_cast<std::size_t>(width) * cell_rows + 7) / 8;
    std::vector<std::uint8_t> glyph(6 + pixel_bytes, 0);
    const char32_t base = base_letter(code);
    glyph[0] = static_cast<std::uint8_t>(width);
    glyph[1] = cell_rows;
    glyph[2] = static_cast<std::uint8_t>(base & 0xFF);
    glyph[3] = static_cast<std::uint8_t>(base >> 8 & 0xFF);
    glyph[4] = static_cast<std::uint8_t>(bits);
    const unsigned max_level = bits >= 8 ? 0xFFu : (1u << bits) - 1;
    for (int row = 0; row < image.rows; ++row) {
        const int out_row = row + baseline_row - image.origin_y;
        if (out_row < 0 || out_row >= cell_rows)
            continue;
        for (int x = 0; x < image.width; ++x) {
            unsigned level = image.levels[static_cast<std::size_t>(row * image.width + x)];
            if (level == 0)
                continue;
            level = std::min(level, max_level);
            // Pixels are packed from the most significant bit down, rows without padding.
            const std::size_t position =
                static_cast<std::size_t>(bits) * (static_cast<std::size_t>(width) * out_row + x + origin_x);
            for (int b = 0; b < bits; ++b)
                if (level >> (bits - 1 - b) & 1u) {
                    const std::size_t p = position + static_cast<std::size_t>(b);
                    if (6 + p / 8 < glyph.size())
                        glyph[6 + p / 8] |= static_cast<std::uint8_t>(0x80u >> (p % 8));
                }
        }
    }
    return glyph;
}

void render_glyph(const glyph_writer_t& write, glyph_source_t& source, char32_t code, int bits, int)
{
    const glyph_image_t image = source.glyph(code, bits);
    const std::vector<std::uint8_t> glyph = make_device_glyph(image, code, bits);
    write(static_cast<std::uint32_t>(code), glyph.data(), glyph.size());
    if (static_cast<long long>(code) > static_cast<long long>(opt::save_glyphs.get()))
        save_glyph_preview(image, cell_width_of(image), code, bits);
}

std::vector<std::pair<std::uint32_t, std::uint32_t>> covered_runs(
    std::vector<std::pair<std::uint32_t, std::uint32_t>> runs, std::uint32_t first, std::uint32_t end)
{
    if (end <= first)
        return {};
    if (runs.size() >= whole_request_runs)
        runs = {{first, end - first}};
    // Skip the runs that end before the request; the first one left starts at `first`.
    std::size_t skip = 0;
    while (skip < runs.size() && runs[skip].first + runs[skip].second < first)
        ++skip;
    runs.erase(runs.begin(), runs.begin() + static_cast<std::ptrdiff_t>(skip));
    if (!runs.empty()) {
        const std::uint32_t old_end = runs.front().first + runs.front().second;
        runs.front() = {first, old_end > first ? old_end - first : 0};
    }
    // From the back: drop the runs at or past `end`, and cut the last one to end before it.
    while (!runs.empty() && runs.back().first >= end)
        runs.pop_back();
    if (!runs.empty() && runs.back().first + runs.back().second > end)
        runs.back().second = end - runs.back().first;
    return runs;
}

void render_font_range(const glyph_writer_t& write, glyph_source_t& source, std::uint32_t first, std::uint32_t end,
                       int bits, int height)
{
    for (const auto& [low, count] : covered_runs(source.coverage(), first, end))
        for (std::uint32_t code = low; code < low + count; ++code) {
            // A range may hold millions of codes: the script's budget ends it.
            check_script_budget();
            render_glyph(write, source, static_cast<char32_t>(code), bits, height);
        }
}

void render_font(const glyph_writer_t& write, font_hinter_imp_t& hinter, const std::wstring& name,
                 std::uint32_t first, std::uint32_t end, int height, int width, int bits, bool bold, bool italic)
{
    const std::wstring chosen = hinter.choose_font(name, static_cast<char32_t>(first), static_cast<char32_t>(end));
    const font_record_t* record = hinter.find_chosen(chosen);
    if (!record)
        doc::throw_document_exception(translate_string(L"Cannot load font ") + chosen);
    std::unique_ptr<glyph_source_t> source = open_glyph_source(*record, chosen, height, width, bold, italic);
    render_font_range(write, *source, first, end, bits, height);
}

} // namespace resources
