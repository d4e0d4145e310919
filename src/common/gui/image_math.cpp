#include "gui/image_math.hpp"

#include <algorithm>

namespace gui::image_math {

std::vector<std::uint8_t> coverage(const std::uint8_t* rgb, const std::uint8_t* alpha, std::size_t pixels,
                                   bool has_mask, std::uint8_t mask_r, std::uint8_t mask_g, std::uint8_t mask_b)
{
    if (alpha)
        return std::vector<std::uint8_t>(alpha, alpha + pixels);
    std::vector<std::uint8_t> result(pixels, 255);
    if (!has_mask)
        return result;
    for (std::size_t i = 0; i < pixels; ++i) {
        const std::uint8_t* p = rgb + 3 * i;
        if (p[0] == mask_r && p[1] == mask_g && p[2] == mask_b)
            result[i] = 0;
    }
    return result;
}

void grey_all(std::uint8_t* rgb, std::size_t pixels)
{
    for (std::size_t i = 0; i < pixels; ++i) {
        std::uint8_t* p = rgb + 3 * i;
        p[0] = p[1] = p[2] = image_math::grey(p[0], p[1], p[2]);
    }
}

void make_variant(std::uint8_t* rgb, const std::uint8_t* cover, std::size_t pixels, bool grey)
{
    for (std::size_t i = 0; i < pixels; ++i) {
        if (cover[i] == 0)
            continue;
        std::uint8_t* p = rgb + 3 * i;
        if (grey) {
            p[0] = p[1] = p[2] = image_math::grey(p[0], p[1], p[2]);
        } else {
            for (int c = 0; c < 3; ++c)
                p[c] = lighten(p[c]);
        }
    }
}

void overlay(std::uint8_t* base_rgb, std::uint8_t* base_cover, const std::uint8_t* over_rgb,
             const std::uint8_t* over_cover, std::size_t pixels, bool grey)
{
    if (grey)
        grey_all(base_rgb, pixels);
    for (std::size_t i = 0; i < pixels; ++i) {
        const unsigned ab = base_cover[i];
        const unsigned ao = over_cover[i];
        const unsigned s = ab + ao;
        if (s == 0)
            continue;
        const unsigned a = std::min(s, 255u);
        std::uint8_t* pb = base_rgb + 3 * i;
        const std::uint8_t* po = over_rgb + 3 * i;
        for (int c = 0; c < 3; ++c)
            pb[c] = static_cast<std::uint8_t>((pb[c] * (a - ao) + po[c] * ao) / a);
        base_cover[i] = static_cast<std::uint8_t>(a);
    }
}

} // namespace gui::image_math
