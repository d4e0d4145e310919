#pragma once
// Glyph fonts for panels: the font command of resource scripts renders a range of code points
// of a font into device glyphs (the device bitmap layout, cell 16 rows high, the base letter
// in the header) and writes each at its code point.
//
//   resources::render_font(writer, L"DejaVu Sans", 32, 128, 20, 6, 1, false, false);
//
// Fonts are rasterised with FreeType: the height is the font's cell height (ascent + descent)
// and the width its average character width; 1 bit per pixel renders monochrome with
// hinting, other depths in grey levels.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace resources {

class font_hinter_imp_t;
struct font_record_t;

// One rendered glyph as the rasteriser gives it.
struct glyph_image_t {
    int origin_x = 0; // left of the black box from the pen position
    int origin_y = 0; // top of the black box above the baseline
    int width = 0;    // black box
    int rows = 0;
    int advance = 0;                  // whole pixels
    std::vector<std::uint8_t> levels; // width x rows, row by row: 0/1 (1 bit) or the grey level
};

// A font opened at a size: its coverage and its glyphs.
class glyph_source_t {
public:
    virtual ~glyph_source_t() = default;
    // The code points the font maps within U+0000-U+FFFF, as runs {low, count} in order.
    virtual std::vector<std::pair<std::uint32_t, std::uint32_t>> coverage() = 0;
    // The glyph of the code at the depth (1: monochrome; 2: levels 0-4; others: 0-16).
    virtual glyph_image_t glyph(char32_t code, int bits) = 0;
};

// Opens the font file of the record with FreeType at the cell height and average width;
// throws the document error "Cannot load font " + name when it cannot.
std::unique_ptr<glyph_source_t> open_glyph_source(const font_record_t& font, const std::wstring& name, int height,
                                                  int width, bool bold, bool italic);

// Receives each glyph: its address (the code point) and bytes.
using glyph_writer_t = std::function<void(std::uint32_t address, const std::uint8_t* data, std::size_t length)>;

// The widest device glyph: its width is one byte.
constexpr int max_glyph_width = 255;

// The device glyph of a rendered glyph: width, 16, base letter (LE16), bits, 0, the pixels.
// A glyph wider than max_glyph_width (advance or black box) is refused with a document error
// naming the code point.
std::vector<std::uint8_t> make_device_glyph(const glyph_image_t& image, char32_t code, int bits);

// Renders one glyph and writes it at its code point; with the option "save-glyphs" below the
// code, also saves it as "<code>.bmp" in the current folder.
void render_glyph(const glyph_writer_t& write, glyph_source_t& source, char32_t code, int bits, int height);

// The codes from `first` to `end` - 1 that the font covers, in order (the coverage walk of the
// font command). A coverage of 1,020 runs or more is taken as the whole request.
std::vector<std::pair<std::uint32_t, std::uint32_t>> covered_runs(
    std::vector<std::pair<std::uint32_t, std::uint32_t>> coverage, std::uint32_t first, std::uint32_t end);

// The font command on an open source: renders every covered code of [first, end).
void render_font_range(const glyph_writer_t& write, glyph_source_t& source, std::uint32_t first, std::uint32_t end,
                       int bits, int height);

// The font command: chooses the font through the hinter, opens it and renders the range.
void render_font(const glyph_writer_t& write, font_hinter_imp_t& hinter, const std::wstring& name,
                 std::uint32_t first, std::uint32_t end, int height, int width, int bits, bool bold, bool italic);

} // namespace resources
