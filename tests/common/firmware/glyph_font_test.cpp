// Glyph fonts: the device cell of a rendered glyph, the coverage walk, the hinter's ranking,
// and real rendering with FreeType and DejaVu Sans.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "core/commands.hpp"
#include "firmware/bitmap_file.hpp"
#include "firmware/font_hinter.hpp"
#include "firmware/glyph_font.hpp"
#include "font_versions.hpp"
#include "hex_text.hpp"
#include "shell/options.hpp"

namespace {

using runs_t = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

using fwtest::hex;

// A glyph source whose glyphs and coverage the test sets.
class fake_source_t : public resources::glyph_source_t {
public:
    runs_t runs;
    std::map<char32_t, resources::glyph_image_t> glyphs;
    std::vector<char32_t> asked;

    runs_t coverage() override { return runs; }
    resources::glyph_image_t glyph(char32_t code, int) override
    {
        asked.push_back(code);
        auto it = glyphs.find(code);
        return it != glyphs.end() ? it->second : resources::glyph_image_t{0, 0, 0, 0, 4, {}};
    }
};

// A black box `width` x `rows`, every pixel inked.
resources::glyph_image_t solid(int origin_x, int origin_y, int width, int rows, int advance)
{
    return {origin_x, origin_y, width, rows, advance,
            std::vector<std::uint8_t>(static_cast<std::size_t>(width * rows), 1)};
}

TEST(glyph_cell, rows_land_from_the_baseline_and_the_origin_keeps_inside_the_cell)
{
    const struct {
        const char* what;
        resources::glyph_image_t image;
        const char* bytes;
    } rows[] = {
        // 13 rows above the baseline start in row 0; three below land in 13-15, a fourth is dropped.
        {"tall", solid(0, 13, 1, 17, 8),
         "08 10 41 00 01 00 80 80 80 80 80 80 80 80 80 80 80 80 80 80 80 80"},
        {"space: header and an empty cell as wide as the advance", {0, 0, 0, 0, 4, {}},
         "04 10 41 00 01 00 00 00 00 00 00 00 00 00"},
        {"negative origin counts as 0", solid(-2, 1, 2, 1, 8),
         "08 10 41 00 01 00 00 00 00 00 00 00 00 00 00 00 00 00 C0 00 00 00"},
        {"origin pushing the box out of the cell goes to 0", solid(3, 1, 6, 1, 6),
         "06 10 41 00 01 00 00 00 00 00 00 00 00 00 00 FC 00 00"},
        {"black box wider than the advance widens the cell", solid(1, 1, 9, 1, 6),
         "09 10 41 00 01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 0F F8 00 00 00"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(hex(resources::make_device_glyph(row.image, U'A', 1)), row.bytes) << row.what;

    // Grey depths: a level is kept within the depth's maximum, two bits a pixel.
    resources::glyph_image_t grey{0, 13, 2, 1, 2, {4, 1}};
    EXPECT_EQ(hex(resources::make_device_glyph(grey, U'é', 2)).substr(0, 20), "02 10 45 00 02 00 D0");
}

TEST(glyph_cell, a_glyph_wider_than_its_width_byte_is_refused)
{
    // 255 columns fit the width byte; 256 and 30,000 would wrap it (to 0 and 48).
    EXPECT_EQ(hex(resources::make_device_glyph(solid(0, 1, 255, 1, 255), U'A', 1)).substr(0, 17), "FF 10 41 00 01 00");
    const struct {
        resources::glyph_image_t image;
        const char* message;
    } rows[] = {
        {{0, 0, 0, 0, 256, {}}, "Glyph U+0041 is 256 pixels wide; a device glyph is at most 255"},
        {{0, 0, 0, 0, 30000, {}}, "Glyph U+0041 is 30000 pixels wide; a device glyph is at most 255"},
        {solid(0, 1, 300, 1, 8), "Glyph U+0041 is 300 pixels wide; a device glyph is at most 255"},
    };
    for (const auto& row : rows) {
        try {
            resources::make_device_glyph(row.image, U'A', 1);
            ADD_FAILURE() << row.message;
        } catch (const doc::document_exception_simple_t& e) {
            EXPECT_EQ(std::string(e.what()), row.message);
        }
    }
    // Through the font command: the range stops at the wide glyph, nothing of it is written.
    fake_source_t source;
    source.runs = {{0x41, 3}};
    source.glyphs[U'B'] = {0, 0, 0, 0, 30000, {}};
    std::vector<std::uint32_t> addresses;
    EXPECT_THROW(resources::render_font_range(
                     [&](std::uint32_t address, const std::uint8_t*, std::size_t) { addresses.push_back(address); },
                     source, 0x41, 0x44, 1, 20),
                 doc::document_exception_simple_t);
    EXPECT_EQ(addresses, std::vector<std::uint32_t>{0x41});
}

TEST(glyph_cell, coverage_walk_keeps_the_request)
{
    const struct {
        runs_t coverage;
        std::uint32_t first, end;
        runs_t expected;
    } rows[] = {
        {{{0x20, 0x5F}}, 32, 128, {{0x20, 0x5F}}},                 // 32-126; 127 not covered
        {{{0x20, 0x60}}, 32, 128, {{0x20, 0x60}}},                 // 127 covered
        {{{0x00, 0x10}, {0x20, 0x10}, {0x100, 5}}, 0x25, 0x102, {{0x25, 0x0B}, {0x100, 2}}},
        {{{0x20, 0x10}, {0x80, 0x10}}, 0x10, 0x40, {{0x10, 0x20}}}, // the first run left starts at first
        {{{0x20, 0x10}}, 0x40, 0x50, {}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(resources::covered_runs(row.coverage, row.first, row.end), row.expected) << row.first;

    runs_t many;
    for (std::uint32_t i = 0; i < 1020; ++i)
        many.emplace_back(i * 2, 1);
    EXPECT_EQ(resources::covered_runs(many, 5, 9), (runs_t{{5, 4}}));
    many.pop_back();
    // The run of 4 ends where the request starts: it stays, emptied.
    EXPECT_EQ(resources::covered_runs(many, 5, 9), (runs_t{{5, 0}, {6, 1}, {8, 1}}));
}

TEST(glyph_cell, font_range_writes_each_covered_code_at_its_address)
{
    fake_source_t source;
    source.runs = {{0x20, 0x5F}};
    std::vector<std::uint32_t> addresses;
    resources::render_font_range([&](std::uint32_t address, const std::uint8_t*, std::size_t) { addresses.push_back(address); },
                                 source, 32, 128, 1, 20);
    ASSERT_EQ(addresses.size(), 95u);
    EXPECT_EQ(addresses.front(), 32u);
    EXPECT_EQ(addresses.back(), 126u);
}

resources::font_record_t font(const wchar_t* face, const wchar_t* full, std::initializer_list<int> bits)
{
    resources::font_record_t record{face, full, {}, {}, std::string(), 0};
    for (int bit : bits)
        record.unicode_ranges[static_cast<std::size_t>(bit / 32)] |= 1u << (bit % 32);
    return record;
}

TEST(font_hinter, ranks_by_missing_letters_then_display_name_and_keeps_the_first_choice)
{
    resources::font_hinter_imp_t hinter({
        font(L"Arial", L"Arial", {0, 1}),
        font(L"Ariel", L"Ariel Book", {0}),
        font(L"Times", L"Times", {0, 1}),
        font(L"Arimo", L"Arimo", {1}),
        font(L"ARIAL", L"Arial dup", {0}), // a second record of the same upper-cased name
        font(L"Tahoma", L"Tahoma", {2}),
    });
    EXPECT_EQ(hinter.fonts().size(), 5u);
    EXPECT_EQ(hinter.choose_font(L"Arial", 32, 128), L"Arial");    // installed under that name
    EXPECT_EQ(hinter.choose_font(L"arial", 32, 128), L"Arial");    // other case: ranked, Arial scores 0
    EXPECT_EQ(hinter.choose_font(L"Arlal", 0xE9, 0x100), L"Arial"); // Ariel lacks bit 1
    EXPECT_EQ(hinter.choose_font(L"Arlal", 32, 128), L"Arial");     // cached: the range plays no part
    EXPECT_EQ(hinter.choose_font(L"Arie", 32, 128), L"Ariel (Ariel Book)");
    // Equal scores: the display name that sorts first.
    EXPECT_EQ(hinter.choose_font(L"Xyz", 32, 128), L"Arial");
    // Nothing covers the range: the name stays, and loading it fails.
    EXPECT_EQ(hinter.choose_font(L"Nope", 0x1E00, 0x1F00), L"Nope");
    EXPECT_EQ(hinter.list_alternatives(L"Arial", 32, 128, 5), L"\nArial, Ariel (Ariel Book), Times");

    std::vector<resources::font_record_t> seven;
    for (const wchar_t* name : {L"A", L"B", L"C", L"D", L"E", L"F", L"G"})
        seven.push_back(font(name, name, {0}));
    resources::font_hinter_imp_t wide(seven);
    EXPECT_EQ(wide.list_alternatives(L"", 32, 128, 7), L"\nA, B, C, D, E, F, \nG");
    EXPECT_EQ(wide.list_alternatives(L"", 32, 128, 5), L"\nA, B, C, D, E");
}

TEST(font_hinter, the_installed_fonts_are_truetype_records_with_bit_127)
{
    const std::vector<resources::font_record_t> fonts = resources::list_system_fonts();
    ASSERT_FALSE(fonts.empty());
    bool dejavu = false;
    for (const auto& record : fonts) {
        EXPECT_TRUE(record.has_range_bit(127)) << std::string(record.file);
        EXPECT_NE(record.full_name.substr(0, 1), L"@");
        if (record.face_name == L"DejaVu Sans") {
            dejavu = true;
            EXPECT_EQ(std::filesystem::path(record.file).filename(), "DejaVuSans.ttf"); // the regular face
            EXPECT_EQ(record.full_name, L"DejaVu Sans");
        }
    }
    EXPECT_TRUE(dejavu) << "fonts-dejavu-core is not installed";
}

// Real glyphs of DejaVu Sans 2.37 through FreeType 2.12.1. Other versions draw other pixels:
// the test says which version differs instead of comparing them.
TEST(font_render, dejavu_sans_at_height_20_width_6)
{
    if (const std::string why = fonttest::why_pixels_differ(); !why.empty())
        GTEST_SKIP() << why;
    const std::vector<resources::font_record_t> fonts = resources::list_system_fonts();
    resources::font_hinter_imp_t hinter(fonts);
    ASSERT_NE(hinter.find_chosen(L"DejaVu Sans"), nullptr) << "fonts-dejavu-core is not installed";
    std::map<std::uint32_t, std::vector<std::uint8_t>> written;
    const auto writer = [&](std::uint32_t address, const std::uint8_t* data, std::size_t length) {
        written[address].assign(data, data + length);
    };
    resources::render_font(writer, hinter, L"DejaVu Sans", 0x20, 0x21, 20, 6, 1, false, false);
    resources::render_font(writer, hinter, L"DejaVu Sans", U'A', U'A' + 1, 20, 6, 1, false, false);
    resources::render_font(writer, hinter, L"DejaVu Sans", U'g', U'g' + 1, 20, 6, 1, false, false);
    resources::render_font(writer, hinter, L"DejaVu Sans", U'½', U'½' + 1, 20, 6, 1, false, false);
    EXPECT_EQ(hex(written[U'A']), "08 10 41 00 01 00 00 18 18 18 24 24 24 24 7E 42 42 81 81 00 00 00");
    EXPECT_EQ(hex(written[U'g']), "08 10 47 00 01 00 00 00 00 00 3A 26 42 42 42 42 42 26 3A 02 02 24");
    EXPECT_EQ(hex(written[U' ']), "04 10 20 00 01 00 00 00 00 00 00 00 00 00");
    EXPECT_EQ(hex(written[U'½']),
              "0C 10 31 00 01 00 00 06 08 21 02 10 22 02 20 26 07 4C 04 20 82 08 41 84 10 80 0E 00 00 00");
}

TEST(font_render, an_unknown_font_cannot_be_loaded)
{
    resources::font_hinter_imp_t hinter({font(L"Arial", L"Arial", {0})});
    try {
        resources::render_font([](std::uint32_t, const std::uint8_t*, std::size_t) {}, hinter, L"Nope", 0x1E00, 0x1E01,
                               20, 6, 1, false, false);
        FAIL() << "no error";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("Cannot load font"), std::string::npos) << e.what();
    }
}

// The preview writer: 24-bit rows bottom-up, each padded to a multiple of 4 bytes.
TEST(bitmap_file, rows_are_bottom_up_and_padded_to_four_bytes)
{
    const auto path = std::filesystem::temp_directory_path() / ("preview-" + std::to_string(::getpid()) + ".bmp");
    const auto read = [&] {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // A 2 x 2 image, black at the top left: the 54-byte headers, then the bottom row (white)
    // and the top row, each 6 bytes of pixels and 2 of padding.
    resources::save_black_and_white_bmp(path.string(), 2, 2, [](int x, int y) { return x == 0 && y == 0; });
    const std::string header = std::string("BM\x46\0\0\0\0\0\0\0\x36\0\0\0" "\x28\0\0\0\x02\0\0\0\x02\0\0\0\x01\0\x18\0"
                                           "\0\0\0\0\x10\0\0\0\x13\x0B\0\0\x13\x0B\0\0\0\0\0\0\0\0\0\0", 54);
    const std::string rows("\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF" "\0\0\0\xFF\xFF\xFF\xFF\xFF", 16);
    EXPECT_EQ(read(), header + rows);
    // Each width's row length, in the file size and the image size field.
    const struct {
        int width;
        std::uint32_t row_bytes;
    } widths[] = {{1, 4}, {3, 12}, {4, 12}, {5, 16}};
    for (const auto& row : widths) {
        resources::save_black_and_white_bmp(path.string(), row.width, 3, [](int, int) { return true; });
        const std::string bytes = read();
        ASSERT_EQ(bytes.size(), 54 + 3 * row.row_bytes) << row.width;
        EXPECT_EQ(static_cast<std::uint8_t>(bytes[34]), 3 * row.row_bytes) << row.width;
        // Past the pixels of the first row, padding to the row's end.
        EXPECT_EQ(bytes.substr(54 + 3 * row.width, row.row_bytes - 3 * row.width),
                  std::string(row.row_bytes - 3 * row.width, '\xFF')) << row.width;
    }
    std::filesystem::remove(path);
}

TEST(font_render, save_glyphs_writes_previews_above_the_option)
{
    const auto old = std::filesystem::current_path();
    const auto dir = std::filesystem::temp_directory_path() / ("glyphs-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    fake_source_t source;
    source.runs = {{30, 4}};
    const auto none = [](std::uint32_t, const std::uint8_t*, std::size_t) {};
    resources::render_font_range(none, source, 30, 34, 1, 20); // the default: no previews
    EXPECT_FALSE(std::filesystem::exists(dir / "32.bmp"));
    const int saved = opt::save_glyphs.value;
    opt::save_glyphs.value = 31;
    resources::render_font_range(none, source, 30, 34, 1, 20);
    opt::save_glyphs.value = saved;
    EXPECT_FALSE(std::filesystem::exists(dir / "31.bmp"));
    EXPECT_TRUE(std::filesystem::exists(dir / "32.bmp"));
    EXPECT_TRUE(std::filesystem::exists(dir / "33.bmp"));
    std::filesystem::current_path(old);
    std::filesystem::remove_all(dir);
}

} // namespace
