#include "firmware/osd_text.hpp"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>

#include "base/msg_box.hpp"
#include "firmware/bitmap_file.hpp"
#include "shell/options.hpp"

namespace resources {

bool is_capsa_switch_on()
{
    return opt::make_capsa.get();
}

namespace {

constexpr std::size_t max_stream = 2048;
constexpr std::size_t chunk = 12;

// fontconfig's file for sans-serif, regular; empty when there is none.
std::string sans_serif_file(int& index)
{
    std::string file;
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config)
        return file;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif:style=Regular"));
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
        FcChar8* path = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch)
            file = reinterpret_cast<const char*>(path);
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    return file;
}

// Draws the text in the canvas (1 = ink) at x, its cell's top at y; returns its width.
struct drawn_text_t {
    int width = 0;
    int height = 0;
};

class osd_font_t {
public:
    explicit osd_font_t(int pixel_size)
    {
        int index = 0;
        const std::string file = sans_serif_file(index);
        if (file.empty() || FT_Init_FreeType(&library_) != 0 || FT_New_Face(library_, file.c_str(), index, &face_) != 0 ||
            FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(pixel_size)) != 0) {
            face_ = nullptr;
            return;
        }
        FT_Select_Charmap(face_, FT_ENCODING_UNICODE);
        const double ppem = face_->size->metrics.y_ppem;
        const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face_, FT_SFNT_OS2));
        const double units = face_->units_per_EM != 0 ? face_->units_per_EM : 2048;
        if (os2) {
            ascent_ = static_cast<int>(std::lround(os2->usWinAscent * ppem / units));
            descent_ = static_cast<int>(std::lround(os2->usWinDescent * ppem / units));
        } else {
            ascent_ = static_cast<int>(face_->size->metrics.ascender >> 6);
            descent_ = static_cast<int>(-face_->size->metrics.descender >> 6);
        }
    }
    ~osd_font_t()
    {
        if (face_)
            FT_Done_Face(face_);
        if (library_)
            FT_Done_FreeType(library_);
    }

    int height() const { return ascent_ + descent_; }

    int measure(const std::wstring& text)
    {
        int width = 0;
        for (wchar_t c : text)
            if (load(c))
                width += static_cast<int>((face_->glyph->advance.x + 32) >> 6);
        return width;
    }

    void draw(const std::wstring& text, int x, int y, std::vector<std::uint8_t>& canvas, int canvas_width, int canvas_height)
    {
        const int baseline = y + ascent_;
        for (wchar_t c : text) {
            if (!load(c))
                continue;
            FT_GlyphSlot slot = face_->glyph;
            if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) == 0) {
                const FT_Bitmap& bitmap = slot->bitmap;
                for (unsigned row = 0; row < bitmap.rows; ++row)
                    for (unsigned col = 0; col < bitmap.width; ++col) {
                        if (!((bitmap.buffer[row * static_cast<unsigned>(bitmap.pitch) + col / 8] >> (7 - col % 8)) & 1))
                            continue;
                        const int px = x + slot->bitmap_left + static_cast<int>(col);
                        const int py = baseline - slot->bitmap_top + static_cast<int>(row);
                        if (px >= 0 && px < canvas_width && py >= 0 && py < canvas_height)
                            canvas[static_cast<std::size_t>(py * canvas_width + px)] = 1;
                    }
            }
            x += static_cast<int>((slot->advance.x + 32) >> 6);
        }
    }

private:
    bool load(wchar_t c)
    {
        return face_ && FT_Load_Char(face_, static_cast<FT_ULong>(c), FT_LOAD_TARGET_MONO) == 0;
    }

    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
    int ascent_ = 0;
    int descent_ = 0;
};

std::string hex(unsigned value, int digits, bool upper = false)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, upper ? "%0*X" : "%0*x", digits, value);
    return buffer;
}

} // namespace

void osd_text_image_t::render(int maximum_width, int image_height, const std::wstring& text)
{
    maximum_width = std::clamp(maximum_width, 0, max_osd_width);
    image_height = std::clamp(image_height, 0, max_osd_height);
    // The canvas top row first; 1 is ink (white on the black overlay).
    std::vector<std::uint8_t> canvas(static_cast<std::size_t>(maximum_width) * static_cast<std::size_t>(image_height), 0);
    const int points = text.size() > 11 ? 14 : 20;
    osd_font_t font(static_cast<int>(std::lround(points * 96.0 / 72.0)));
    const int text_width = font.measure(text);
    const int text_height = font.height();
    const int y = text_height < image_height ? (image_height - text_height) / 2 : 0;
    font.draw(text, 2, y, canvas, maximum_width, image_height);

    width = maximum_width;
    if (text_width + 4 < maximum_width)
        width = std::max(text_width + 4, 40);
    width = std::min(width, maximum_width);
    height = image_height;
    pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    for (int row = 0; row < height; ++row)
        for (int x = 0; x < width; ++x)
            pixels[static_cast<std::size_t>((height - 1 - row) * width + x)] = canvas[static_cast<std::size_t>(row * maximum_width + x)];
    debug_line_t line;
    line.put_ascii("Width = ");
    line.put_int(width, 10);
    if (is_capsa_switch_on())
        save_black_and_white_bmp("osd.bmp", maximum_width, image_height,
                                 [&](int px, int py) { return canvas[static_cast<std::size_t>(py * maximum_width + px)] == 0; });
}

void write_rle_run(std::vector<std::uint8_t>& stream, int colour, int count)
{
    if (colour != 0 && colour != 1 && colour != 8 && colour != 9) {
        debug_line_t line;
        line.put_ascii("Unknown color");
        line.put_int(colour, 10);
    }
    const auto c = static_cast<std::uint8_t>(colour);
    while (count > 64) {
        const int k = std::min(count, 8192);
        count -= k;
        const int m = k - 1;
        stream.push_back(static_cast<std::uint8_t>(0xC0 | (m & 0x3F)));
        stream.push_back(static_cast<std::uint8_t>(0xC0 | ((m >> 6) & 0x1F)));
        stream.push_back(static_cast<std::uint8_t>(((m & 0x1800) >> 5) | c));
    }
    if (count > 1) {
        stream.push_back(static_cast<std::uint8_t>(0xC0 | (count - 1)));
        stream.push_back(static_cast<std::uint8_t>(0x80 | c));
    } else if (count == 1) {
        stream.push_back(static_cast<std::uint8_t>(0x80 | c));
    }
}

void write_osd_rle(const osd_text_image_t& image, std::vector<std::uint8_t>& stream)
{
    stream.assign({0x09, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    int colour = -1;
    int count = 0;
    // Scan order: the top row (stored last) first, left to right; runs continue across rows.
    for (int row = image.height - 1; row >= 0; --row)
        for (int x = 0; x < image.width; ++x) {
            const int c = image.pixels[static_cast<std::size_t>(row * image.width + x)] != 0 ? 9 : 0;
            if (c == colour) {
                ++count;
                continue;
            }
            if (count > 0)
                write_rle_run(stream, colour, count);
            colour = c;
            count = 1;
        }
    if (count > 0)
        write_rle_run(stream, colour, count);
    if (stream.size() % 2 != 0)
        stream.push_back(0x80);
    if (stream.size() > max_stream)
        stream.resize(max_stream);
    debug_line_t line;
    line.put_ascii("RLE data size = ");
    line.put_uint(static_cast<std::uint32_t>(stream.size()), 10);
}

std::string make_osd_script_text(const std::vector<std::uint8_t>& stream, const std::string& section, int image_width,
                                 int height, int position0, int position1)
{
    const std::string poll = "POLL_FIELD= COMMAND_REGISTER,DOORBELL,!=0,DELAY=10,TIMEOUT=100\n";
    std::string text = "[common_defines]\n"
                       "MCU_VARIABLE_DATA0      =0x0990\n"
                       "MCU_VARIABLE_DATA2      =0x0994\n"
                       "MCU_VARIABLE_DATA3      =0x0996\n"
                       "COMMAND_REGISTER        =0x0040\n"
                       "LOGICAL_ADDRESS_ACCESS  =0x098E\n"
                       "DOORBELL                =0x8000\n"
                       "LOGICAL_ACCESS_DRV_NUM  =0x7C00\n"
                       "LOGICAL_ACCESS_OFFSET   =0x03FF\n"
                       "\n";
    text += "[" + section + "]\n";
    text += "FIELD_WR= LOGICAL_ADDRESS_ACCESS, LOGICAL_ACCESS_DRV_NUM, 31\n";
    text += "FIELD_WR= LOGICAL_ADDRESS_ACCESS, LOGICAL_ACCESS_OFFSET, 0\n";
    for (std::size_t offset = 0; offset < stream.size(); offset += chunk) {
        const std::size_t size = std::min(chunk, stream.size() - offset);
        text += "REG_BURST= 0x0990,0x" + hex(static_cast<unsigned>(size), 4) + ",0x" + hex(static_cast<unsigned>(offset), 4);
        for (std::size_t i = 0; i < size; i += 2) {
            text += ",0x" + hex(stream[offset + i], 2);
            if (i + 1 < size)
                text += hex(stream[offset + i + 1], 2);
        }
        text += "\nFIELD_WR= COMMAND_REGISTER, 0x8208\n" + poll;
    }
    const auto group = [&](unsigned variable, std::initializer_list<std::string> lines) {
        text += "FIELD_WR= MCU_VARIABLE_DATA0, 0x" + hex(variable, 4, true) + "\n";
        for (const std::string& line : lines)
            text += line + "\n";
        text += "FIELD_WR= COMMAND_REGISTER, 0x8203\n" + poll;
    };
    const std::string data2 = "FIELD_WR= MCU_VARIABLE_DATA2, ";
    const std::string data3 = "FIELD_WR= MCU_VARIABLE_DATA3, ";
    group(0, {data2 + "0x" + hex(static_cast<unsigned>(position0), 4)});
    group(1, {data2 + "0x" + hex(static_cast<unsigned>(position1), 4)});
    group(2, {data2 + "0x" + hex(static_cast<unsigned>(image_width), 4)});
    group(3, {data2 + "0x" + hex(static_cast<unsigned>(height * 2), 4)});
    group(4, {data2 + "0x" + hex(static_cast<unsigned>(stream.size()), 4)});
    group(6, {data2 + "0xE478", data3 + "0x7860"});
    group(7, {data2 + "0x1478", data3 + "0x78F0"});
    for (unsigned v = 8; v <= 13; ++v)
        group(v, {data2 + "0x0000", data3 + "0x0000"});
    group(14, {data2 + "0x0000"});
    group(15, {data2 + "0x0000"});
    group(5, {data2 + "0x0000"});
    return text;
}

std::string make_osd_text_script(const std::wstring& text, const std::string& section, int maximum_width, int height,
                                 int position0, int position1)
{
    osd_text_image_t image;
    image.render(maximum_width, height, text);
    std::vector<std::uint8_t> stream;
    write_osd_rle(image, stream);
    std::string script = make_osd_script_text(stream, section, image.width, height, position0, position1);
    if (is_capsa_switch_on()) {
        std::ofstream out("osd_text.txt", std::ios::binary);
        out << script;
    }
    return script;
}

} // namespace resources
