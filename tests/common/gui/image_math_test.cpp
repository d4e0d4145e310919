#include <gtest/gtest.h>

#include <vector>

#include "gui/image_math.hpp"

namespace im = gui::image_math;

TEST(image_math, grey_and_lighten_formulas)
{
    struct case_t {
        std::uint8_t r, g, b, grey;
    };
    // (3R + 6G + B) / 10, truncated.
    for (const case_t& c : {case_t{255, 255, 255, 255}, case_t{0, 0, 0, 0}, case_t{255, 0, 0, 76},
                            case_t{0, 255, 0, 153}, case_t{0, 0, 255, 25}, case_t{10, 20, 29, 17}}) {
        EXPECT_EQ(im::grey(c.r, c.g, c.b), c.grey) << int(c.r) << "," << int(c.g) << "," << int(c.b);
    }
    EXPECT_EQ(im::lighten(0), 127);
    EXPECT_EQ(im::lighten(1), 128);
    EXPECT_EQ(im::lighten(255), 255);
    EXPECT_EQ(im::lighten(100), 177);
}

TEST(image_math, coverage_from_alpha_or_mask)
{
    const std::vector<std::uint8_t> rgb = {1, 2, 3, 9, 9, 9, 1, 2, 3};
    const std::vector<std::uint8_t> alpha = {0, 128, 255};
    EXPECT_EQ(im::coverage(rgb.data(), alpha.data(), 3, true, 1, 2, 3), alpha);
    EXPECT_EQ(im::coverage(rgb.data(), nullptr, 3, true, 1, 2, 3), (std::vector<std::uint8_t>{0, 255, 0}));
    EXPECT_EQ(im::coverage(rgb.data(), nullptr, 3, false, 1, 2, 3), (std::vector<std::uint8_t>{255, 255, 255}));
}

TEST(image_math, variants_leave_uncovered_pixels_alone)
{
    // Full, no and the faintest coverage: only the uncovered pixel is left alone.
    std::vector<std::uint8_t> grey = {255, 0, 0, 255, 0, 0, 255, 0, 0};
    std::vector<std::uint8_t> light = grey;
    const std::vector<std::uint8_t> cover = {255, 0, 1};
    im::make_variant(grey.data(), cover.data(), 3, true);
    EXPECT_EQ(grey, (std::vector<std::uint8_t>{76, 76, 76, 255, 0, 0, 76, 76, 76}));
    im::make_variant(light.data(), cover.data(), 3, false);
    EXPECT_EQ(light, (std::vector<std::uint8_t>{255, 127, 127, 255, 0, 0, 255, 127, 127}));
}

TEST(image_math, overlay_blends_by_coverage)
{
    // Pixels: both empty; base only; overlay only; both opaque; half-covered overlay on an
    // opaque base; half over half.
    std::vector<std::uint8_t> base = {10, 10, 10, 100, 100, 100, 7, 7, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    std::vector<std::uint8_t> base_cover = {0, 255, 0, 255, 255, 128};
    const std::vector<std::uint8_t> over = {50, 50, 50, 50, 50, 50, 200, 100, 0, 200, 200, 200, 200, 200, 200,
                                            100, 100, 100};
    const std::vector<std::uint8_t> over_cover = {0, 0, 255, 255, 128, 128};
    im::overlay(base.data(), base_cover.data(), over.data(), over_cover.data(), 6, false);
    EXPECT_EQ(base, (std::vector<std::uint8_t>{10, 10, 10,      // left alone
                                               100, 100, 100,   // base kept
                                               200, 100, 0,     // overlay taken
                                               200, 200, 200,   // overlay wins (A - ao = 0)
                                               100, 100, 100,   // 200 * 128 / 255
                                               50, 50, 50}));   // (0 * 127 + 100 * 128) / 255
    EXPECT_EQ(base_cover, (std::vector<std::uint8_t>{0, 255, 255, 255, 255, 255}));

    // Greyed base first: the uncovered overlay keeps the grey base.
    std::vector<std::uint8_t> red = {255, 0, 0};
    std::vector<std::uint8_t> red_cover = {255};
    const std::vector<std::uint8_t> none = {0, 0, 0};
    const std::vector<std::uint8_t> none_cover = {0};
    im::overlay(red.data(), red_cover.data(), none.data(), none_cover.data(), 1, true);
    EXPECT_EQ(red, (std::vector<std::uint8_t>{76, 76, 76}));
}
