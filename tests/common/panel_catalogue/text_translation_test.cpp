// The text translation of a panel found up the tree, as Tarn job words and as programming
// values (plain, or handed to the display module of a modular panel).
#include "panel_catalogue/text_translation.hpp"

#include "common/core/plant_fixture.hpp"
#include "core/categories.hpp"
#include "devtypes/prog_value.hpp"
#include "panels/translation_node.hpp"
#include "programming/tarn_transfer.hpp"
#include "support/keyed_type.hpp"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr wchar_t translation_test_modzefra_key[] = L"plate-modzefra-a";
constexpr wchar_t translation_test_tarn_key[] = L"plate_tarn_a";

std::string translation_words_text(const std::vector<net::tarn_parameter_t>& words)
{
    std::string out;
    char buffer[32];
    for (const auto& w : words) {
        std::snprintf(buffer, sizeof buffer, "%s%u:%04x", out.empty() ? "" : " ", w.code, w.value);
        out += buffer;
    }
    return out;
}

std::string translation_values_text(const net::prog_pool_t& pool)
{
    std::string out;
    char buffer[8];
    for (const auto& value : pool.values_) {
        std::snprintf(buffer, sizeof buffer, "%s%u:", out.empty() ? "" : " | ", value.id());
        out += buffer;
        for (const auto byte : value) {
            std::snprintf(buffer, sizeof buffer, "%02x", byte);
            out += buffer;
        }
    }
    return out;
}

// A panel (of a given type) inside a block; a translation node on the block's pad 68 or on
// the panel's.
struct text_translation_plant : ::testing::Test {
    text_translation_plant()
    {
        block = build.node(L"Block");
        panel = build.node(L"Panel", test::keyed_type<translation_test_tarn_key>());
        build.attach(panel, build.pad(block, plant::tarnplant_e));
        module = build.node(L"Module");
        build.attach(module, build.pad(panel, plant::module_combo_e));
    }
    void add_translation(plant::vertex_handle_t owner, std::vector<std::wstring> lines)
    {
        auto node = boost::make_shared<plant::node_translation_t>(L"Text", nullptr);
        node->translation_ = std::move(lines);
        build.attach(build.plant.add_vertex(node), build.pad(owner, plant::fastel_transl_e));
    }

    test::plant_builder_t build;
    plant::vertex_handle_t block = nullptr, panel = nullptr, module = nullptr;
};

TEST_F(text_translation_plant, words_carry_each_line_with_its_index_and_an_even_length)
{
    net::tarn_programming_data_t none;
    plant::program_text_translation(build.plant, module, none);
    EXPECT_TRUE(none.words.empty()) << "no translation anywhere up the tree";

    add_translation(block, {L"ab", L"abc", L""});
    net::tarn_programming_data_t job;
    plant::program_text_translation(build.plant, module, job);
    EXPECT_EQ(translation_words_text(job.words),
              "84:0000 77:6162 77:2000 84:0001 77:6162 77:6300 84:0002 77:2000");
    for (const auto& word : job.words)
        EXPECT_EQ(word.subaddr, 127);

    // The nearest translation wins.
    add_translation(panel, {L"\u00e9"});
    net::tarn_programming_data_t nearer;
    plant::program_text_translation(build.plant, module, nearer);
    EXPECT_EQ(translation_words_text(nearer.words), "84:0000 77:c3a9 77:2000");
}

TEST_F(text_translation_plant, values_are_plain_or_wrapped_for_the_display_module)
{
    add_translation(block, {L"ab", L"ABCDEFGHIJKLMNOPQRSTUVWXYZ"});
    net::prog_pool_t plain;
    plant::program_text_translation_pool(build.plant, module, plain);
    EXPECT_EQ(translation_values_text(plain),
              "16462: | 78:006162 | 78:014142434445464748494a4b4c4d4e4f5051525354555657");

    // Below a modular panel the display module takes them.
    const auto modular = build.node(L"Modular", test::keyed_type<translation_test_modzefra_key>());
    const auto display = build.node(L"Display");
    build.attach(display, build.pad(modular, plant::module_dy_e));
    build.attach(modular, build.pad(block, plant::tarnplant_e));
    net::prog_pool_t wrapped;
    plant::program_text_translation_pool(build.plant, display, wrapped);
    EXPECT_EQ(translation_values_text(wrapped), "77:064e4000 | 77:064e0003006162 | "
                                                "77:064e0018014142434445464748494a4b4c4d4e4f5051525354555657");
}

} // namespace
