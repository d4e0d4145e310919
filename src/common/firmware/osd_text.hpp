#pragma once
// The on-screen text of video panels: a line of text rendered into a two-colour image,
// run-length encoded in the image sensor's OSD format, and wrapped in a register script
// (key=value dialect) that uploads the data through the sensor's command register and sets
// the overlay's variables.
//
//   std::string script = resources::make_osd_text_script(L"DOOR 1", "OSD-TEXT", 300, 32, 50, 415);
//
// The text is drawn with FreeType in monochrome, with fontconfig's sans-serif face at 20
// points (14 above 11 characters) at 96 dots per inch.
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace resources {

// The largest image the overlay can cover: the VGA picture of the panels' image sensors. The
// register-script compiler refuses OSDTEXT sizes beyond it; render never draws a larger canvas.
constexpr int max_osd_width = 640;
constexpr int max_osd_height = 480;

// The "make-capsa" switch: debug copies of what the compiler and the OSD renderer make are
// written to the current folder.
bool is_capsa_switch_on();

struct osd_text_image_t {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels; // width x height, 0 background, 1 text, bottom row first

    // Draws the text at x = 2, centred vertically, and keeps the columns it needs (text
    // width + 4, at least 40, at most `maximum_width`). Sizes are taken within 0 and
    // max_osd_width x max_osd_height.
    void render(int maximum_width, int height, const std::wstring& text);
};

// One run of `count` pixels of the colour code (0 background, 9 text).
void write_rle_run(std::vector<std::uint8_t>& stream, int colour, int count);
// The whole image: header, runs in scan order from the top-left, a pad byte to an even
// length, cut to 2,048 bytes.
void write_osd_rle(const osd_text_image_t& image, std::vector<std::uint8_t>& stream);
// The register script's text for an encoded image (the part make_osd_text_script adds).
std::string make_osd_script_text(const std::vector<std::uint8_t>& stream, const std::string& section, int image_width,
                                 int height, int position0, int position1);

std::string make_osd_text_script(const std::wstring& text, const std::string& section, int maximum_width, int height,
                                 int position0, int position1);

} // namespace resources
