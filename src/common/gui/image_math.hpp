#pragma once
// Pixel arithmetic of the image lists: greyed and lightened variants of an icon and an
// overlay drawn over a base icon. Images are given as packed RGB triples (3 bytes per
// pixel) with one coverage byte per pixel (0 = transparent, 255 = opaque).
#include <cstddef>
#include <cstdint>
#include <vector>

namespace gui::image_math {

// (3 R + 6 G + B) / 10, integer division.
constexpr std::uint8_t grey(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    return static_cast<std::uint8_t>((3 * r + 6 * g + b) / 10);
}

// Half way to white: (c + 255) / 2.
constexpr std::uint8_t lighten(std::uint8_t c) { return static_cast<std::uint8_t>((c + 255) / 2); }

// Coverage of an image: its alpha values when it has an alpha channel (alpha not null),
// otherwise 0 for every pixel of the mask colour and 255 for every other pixel (255 for all
// when has_mask is false).
std::vector<std::uint8_t> coverage(const std::uint8_t* rgb, const std::uint8_t* alpha, std::size_t pixels,
                                   bool has_mask, std::uint8_t mask_r, std::uint8_t mask_g, std::uint8_t mask_b);

// Greys every pixel (all three channels become grey(R, G, B)).
void grey_all(std::uint8_t* rgb, std::size_t pixels);

// The variant of an icon: every covered pixel is greyed (grey) or lightened (every channel);
// uncovered pixels are left alone.
void make_variant(std::uint8_t* rgb, const std::uint8_t* cover, std::size_t pixels, bool grey);

// Draws the overlay (over_rgb, over_cover) over the base (base_rgb, base_cover), pixel by
// pixel: with s = base coverage + overlay coverage, a pixel where s is 0 is left alone;
// otherwise A = min(s, 255), each channel becomes (Pb (A - ao) + Po ao) / A and the base
// coverage becomes A. With grey the base is greyed first (every pixel).
void overlay(std::uint8_t* base_rgb, std::uint8_t* base_cover, const std::uint8_t* over_rgb,
             const std::uint8_t* over_cover, std::size_t pixels, bool grey);

} // namespace gui::image_math
