// The on-screen text: run-length stream, register script text, and the rendered image.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "firmware/osd_text.hpp"
#include "font_versions.hpp"
#include "hex_text.hpp"

namespace {

using fwtest::hex;

resources::osd_text_image_t blank(int width, int height)
{
    return {width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width * height), 0)};
}

TEST(osd_rle, runs_and_stream_frame)
{
    const struct {
        int colour, count;
        const char* bytes;
    } rows[] = {
        {9, 1, "89"},          {0, 2, "C1 80"},       {9, 64, "FF 89"},
        {9, 65, "C0 C1 09"},   {0, 1280, "FF D3 00"}, {0, 0, ""},
        // Bits 11-12 of k - 1 travel in the third byte's top bits.
        {9, 6145, "C0 C0 C9"}, {9, 8192, "FF DF C9"}, {0, 8193, "FF DF C0 80"},
    };
    for (const auto& row : rows) {
        std::vector<std::uint8_t> stream;
        resources::write_rle_run(stream, row.colour, row.count);
        EXPECT_EQ(hex(stream), row.bytes) << row.count;
    }

    // All background, 40 x 32: header, one run of 1,280, the pad byte.
    std::vector<std::uint8_t> stream;
    resources::write_osd_rle(blank(40, 32), stream);
    EXPECT_EQ(hex(stream), "09 00 00 00 00 00 00 00 00 00 00 00 FF D3 00 80");

    // Scan order starts at the top-left pixel, which is stored in the last row; runs cross rows.
    resources::osd_text_image_t image = blank(3, 2);
    image.pixels = {0, 0, 0, /* top: */ 1, 0, 0};
    resources::write_osd_rle(image, stream);
    EXPECT_EQ(hex(stream), "09 00 00 00 00 00 00 00 00 00 00 00 89 C4 80 80");

    // Longer than 2,048 bytes: cut. Alternate pixels give one byte a pixel.
    resources::osd_text_image_t noisy = blank(300, 32);
    for (std::size_t i = 0; i < noisy.pixels.size(); i += 2)
        noisy.pixels[i] = 1;
    resources::write_osd_rle(noisy, stream);
    EXPECT_EQ(stream.size(), 2048u);
    // At the cap: the header and 2,036 or 2,038 one-byte runs (no pad byte) give 2,048 bytes
    // kept whole and 2,050 cut to 2,048.
    for (const int pixels : {2036, 2038}) {
        resources::osd_text_image_t row = blank(pixels, 1);
        for (std::size_t i = 0; i < row.pixels.size(); i += 2)
            row.pixels[i] = 1;
        resources::write_osd_rle(row, stream);
        ASSERT_EQ(stream.size(), 2048u) << pixels;
        EXPECT_EQ(stream[2047], 0x80) << pixels;
    }
}

TEST(osd_script, text_of_a_blank_image)
{
    std::vector<std::uint8_t> stream;
    resources::write_osd_rle(blank(40, 32), stream);
    const std::string text = resources::make_osd_script_text(stream, "OSD-TEXT", 40, 32, 50, 415);
    const std::string poll = "POLL_FIELD= COMMAND_REGISTER,DOORBELL,!=0,DELAY=10,TIMEOUT=100\n";
    std::string expected = "[common_defines]\n"
                           "MCU_VARIABLE_DATA0      =0x0990\n"
                           "MCU_VARIABLE_DATA2      =0x0994\n"
                           "MCU_VARIABLE_DATA3      =0x0996\n"
                           "COMMAND_REGISTER        =0x0040\n"
                           "LOGICAL_ADDRESS_ACCESS  =0x098E\n"
                           "DOORBELL                =0x8000\n"
                           "LOGICAL_ACCESS_DRV_NUM  =0x7C00\n"
                           "LOGICAL_ACCESS_OFFSET   =0x03FF\n"
                           "\n"
                           "[OSD-TEXT]\n"
                           "FIELD_WR= LOGICAL_ADDRESS_ACCESS, LOGICAL_ACCESS_DRV_NUM, 31\n"
                           "FIELD_WR= LOGICAL_ADDRESS_ACCESS, LOGICAL_ACCESS_OFFSET, 0\n"
                           "REG_BURST= 0x0990,0x000c,0x0000,0x0900,0x0000,0x0000,0x0000,0x0000,0x0000\n"
                           "FIELD_WR= COMMAND_REGISTER, 0x8208\n" +
                           poll +
                           "REG_BURST= 0x0990,0x0004,0x000c,0xffd3,0x0080\n"
                           "FIELD_WR= COMMAND_REGISTER, 0x8208\n" +
                           poll;
    const auto group = [&](const char* number, std::initializer_list<const char*> lines) {
        expected += std::string("FIELD_WR= MCU_VARIABLE_DATA0, 0x") + number + "\n";
        for (const char* line : lines)
            expected += std::string(line) + "\n";
        expected += "FIELD_WR= COMMAND_REGISTER, 0x8203\n" + poll;
    };
    group("0000", {"FIELD_WR= MCU_VARIABLE_DATA2, 0x0032"});
    group("0001", {"FIELD_WR= MCU_VARIABLE_DATA2, 0x019f"});
    group("0002", {"FIELD_WR= MCU_VARIABLE_DATA2, 0x0028"});
    group("0003", {"FIELD_WR= MCU_VARIABLE_DATA2, 0x0040"});
    group("0004", {"FIELD_WR= MCU_VARIABLE_DATA2, 0x0010"});
    group("0006", {"FIELD_WR= MCU_VARIABLE_DATA2, 0xE478", "FIELD_WR= MCU_VARIABLE_DATA3, 0x7860"});
    group("0007", {"FIELD_WR= MCU_VARIABLE_DATA2, 0x1478", "FIELD_WR= MCU_VARIABLE_DATA3, 0x78F0"});
    for (const char* n : {"0008", "0009", "000A", "000B", "000C", "000D"})
        group(n, {"FIELD_WR= MCU_VARIABLE_DATA2, 0x0000", "FIELD_WR= MCU_VARIABLE_DATA3, 0x0000"});
    group("000E", {"FIELD_WR= MCU_VARIABLE_DATA2, 0x0000"});
    group("000F", {"FIELD_WR= MCU_VARIABLE_DATA2, 0x0000"});
    group("0005", {"FIELD_WR= MCU_VARIABLE_DATA2, 0x0000"});
    EXPECT_EQ(text, expected);
}

int ink_rows(const resources::osd_text_image_t& image)
{
    int rows = 0;
    for (int y = 0; y < image.height; ++y) {
        bool ink = false;
        for (int x = 0; x < image.width; ++x)
            ink = ink || image.pixels[static_cast<std::size_t>(y * image.width + x)] != 0;
        rows += ink ? 1 : 0;
    }
    return rows;
}

std::string pbm(const resources::osd_text_image_t& image)
{
    std::ostringstream out;
    out << "P1\n" << image.width << " " << image.height << "\n";
    for (int y = image.height - 1; y >= 0; --y) {
        for (int x = 0; x < image.width; ++x)
            out << (image.pixels[static_cast<std::size_t>(y * image.width + x)] ? '1' : '0');
        out << "\n";
    }
    return out.str();
}

TEST(osd_image, fits_the_text_and_shrinks_long_texts)
{
    resources::osd_text_image_t image;
    image.render(300, 32, L"I");
    EXPECT_EQ(image.width, 40); // a narrow text still takes 40 columns
    EXPECT_EQ(image.height, 32);
    image.render(300, 32, std::wstring(60, L'W'));
    EXPECT_EQ(image.width, 300); // wider than the maximum: clipped
    image.render(300, 32, L"ABCDEFGHIJK");
    const int eleven = ink_rows(image);
    image.render(300, 32, L"ABCDEFGHIJKL");
    EXPECT_LT(ink_rows(image), eleven) << "12 characters are drawn at 14 points, 11 at 20";
    EXPECT_GT(ink_rows(image), 0);
}

TEST(osd_image, the_canvas_never_passes_the_largest_picture)
{
    resources::osd_text_image_t image;
    image.render(0x7FFF, 0x7FFF, L"HELLO");
    EXPECT_EQ(image.height, resources::max_osd_height);
    EXPECT_LE(image.width, resources::max_osd_width);
    EXPECT_EQ(image.pixels.size(), static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height));
    image.render(-1, -1, L"HELLO");
    EXPECT_EQ(image.width, 0);
    EXPECT_EQ(image.height, 0);
}

TEST(osd_image, door_1_golden)
{
    if (const std::string why = fonttest::why_pixels_differ(); !why.empty())
        GTEST_SKIP() << why;
    resources::osd_text_image_t image;
    image.render(300, 32, L"DOOR 1");
    const std::string path = std::string(LZ_SOURCE_DIR) + "/tests/data/firmware/osd_door_1.pbm";
    if (const char* rewrite = std::getenv("LZ_REWRITE_GOLDEN"); rewrite && std::string(rewrite) == "1")
        std::ofstream(path, std::ios::binary) << pbm(image);
    std::ifstream in(path, std::ios::binary);
    std::stringstream golden;
    golden << in.rdbuf();
    EXPECT_EQ(pbm(image), golden.str()) << path;
}

} // namespace
