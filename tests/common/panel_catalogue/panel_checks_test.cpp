// The checks of what is written into an entrance panel: the values a Plim or Vrel panel
// refused, the short-code duplicate check and the display-text check.
#include "panel_catalogue/panel_checks.hpp"

#include "core/commands.hpp"
#include "devtypes/programming_helper.hpp"
#include "programming/fake_helper.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace panel_checks_test {

// A reply item naming a refused item id.
net::prog_value_t refusal(std::uint16_t reply_id, std::uint16_t refused)
{
    const std::uint8_t bytes[] = {static_cast<std::uint8_t>(refused & 0xFF), static_cast<std::uint8_t>(refused >> 8)};
    return net::prog_value_t(reply_id, bytes, sizeof bytes);
}

// What a check raised: "error: <text>", "warning: <text>" or "".
template <class Check>
std::wstring raised_by(Check check)
{
    try {
        check();
    } catch (const net::programming_warning_t& warning) {
        return L"warning: " + warning.message();
    } catch (const doc::document_exception_simple_t& error) {
        return L"error: " + from_utf8(error.what());
    }
    return L"";
}

// A case: the device's refusals, what the panel's own check raises and which refused items it
// leaves to the programming engine (which fails the panel naming them).
struct refusal_case_t {
    const char* name;
    std::vector<std::pair<std::uint16_t, std::uint16_t>> replies; // (reply id, refused id)
    std::uint32_t notify;
    const wchar_t* raised;
    std::vector<std::uint16_t> left; // the engine's
};

// The device's refusals as the pool sender notes them from its replies.
net::refusals_t noted_refusals(const std::vector<std::pair<std::uint16_t, std::uint16_t>>& replies)
{
    net::refusals_t refusals;
    for (const auto& [id, refused] : replies)
        refusals.note(refusal(id, refused));
    return refusals;
}

const wchar_t* const fastel_warning = L"warning: Warning: FASTEL message and language setting are not supported.";
const wchar_t* const door_error = L"error: Door open notification disabling is not supported.";

TEST(panel_checks_refusals, plim_panel)
{
    const refusal_case_t cases[] = {
        {"nothing_refused", {}, 0, L"", {}},
        {"fastel_language_and_message_one_warning", {{1, 74}, {1, 75}}, 0, fastel_warning, {}},
        {"message_then_door_open_gives_the_error_only", {{1, 75}, {1, 76}}, 0, door_error, {}},
        {"door_open_then_language", {{1, 76}, {1, 74}}, 0, door_error, {}},
        {"door_open_with_notification_on", {{1, 76}}, 1, L"", {}},
        {"door_open_with_notification_on_and_fastel", {{1, 76}, {1, 74}}, 1, fastel_warning, {}},
        // Any refusal no rule names leaves the panel without that value: the engine fails it.
        {"another_refused_item", {{1, 6}}, 0, L"", {6}},
        {"other_refused_items_once_each", {{1, 42}, {1, 0x4010}, {1, 42}}, 0, L"", {42, 0x4010}},
        {"door_open_then_another", {{1, 6}, {1, 76}}, 0, door_error, {6}},
        {"another_with_notification_on_and_fastel", {{1, 76}, {1, 74}, {1, 6}}, 1, fastel_warning, {6}},
        // An error reply is a refusal too; the Plim panel's texts are for id-1 refusals.
        {"error_replies_are_left_to_the_engine", {{45, 76}, {45, 74}}, 0, L"", {76, 74}},
        {"acknowledgement_items", {{76, 0}, {74, 0}}, 0, L"", {}},
    };
    for (const refusal_case_t& c : cases) {
        SCOPED_TRACE(c.name);
        plant::node_plate_plim_t panel;
        panel.notify_ = c.notify;
        net::refusals_t refusals = noted_refusals(c.replies);
        EXPECT_EQ(raised_by([&] { plant::check_refused_plim_values(panel, refusals); }), c.raised);
        EXPECT_EQ(refusals.unreported(), c.left);
    }
}

TEST(panel_checks_refusals, vrel_panel)
{
    const refusal_case_t cases[] = {
        {"languages_in_one_text",
         {{45, 42}, {45, 43}},
         0,
         L"error: Language English is not present on Hall.English audio messages are not present on Hall.",
         {}},
        {"unrecognized_language", {{1, 42}}, 1, L"error: Language English is not present on Hall.", {}},
        {"door_open_alone", {{45, 76}}, 0, door_error, {}},
        {"door_open_with_notification_on", {{45, 76}}, 1, L"", {}},
        {"door_open_after_a_language", {{45, 43}, {1, 76}}, 0, L"error: English audio messages are not present on Hall.", {}},
        {"door_open_before_a_language",
         {{1, 76}, {45, 42}},
         0,
         L"error: Door open notification disabling is not supported.Language English is not present on Hall.",
         {}},
        {"fastel_items_are_no_vrel_refusals", {{1, 74}, {1, 75}}, 0, L"", {}},
        {"another_refused_item", {{45, 6}}, 0, L"", {6}},
        {"a_language_and_another", {{1, 9}, {45, 42}}, 0, L"error: Language English is not present on Hall.", {9}},
    };
    for (const refusal_case_t& c : cases) {
        SCOPED_TRACE(c.name);
        plant::node_plate_vrel_t panel;
        panel.name_ = L"Hall";
        panel.text_lang_ = L"en";
        panel.vocal_lang_ = L"en";
        panel.notify_ = c.notify;
        net::refusals_t refusals = noted_refusals(c.replies);
        EXPECT_EQ(raised_by([&] { plant::check_refused_vrel_values(panel, refusals); }), c.raised);
        EXPECT_EQ(refusals.unreported(), c.left);
    }
}

TEST(panel_checks_refusals, vrel_languages_by_their_display_names)
{
    plant::node_plate_vrel_t panel;
    panel.name_ = L"Hall";
    panel.text_lang_ = L"it";
    panel.vocal_lang_ = L"";
    net::refusals_t refusals = noted_refusals({{45, 42}, {45, 43}});
    EXPECT_EQ(raised_by([&] { plant::check_refused_vrel_values(panel, refusals); }),
              L"error: Language Italian is not present on Hall.Unknown audio messages are not present on Hall.");
}

TEST(panel_checks_refusals, the_panels_check_the_refusals_of_their_device)
{
    test::fake_helper_t helper;
    net::prog_pool_t pool;
    helper.refusals().note(refusal(45, 42));

    plant::node_plate_vrel_t vrel;
    vrel.name_ = L"Hall";
    vrel.text_lang_ = L"en";
    plant::node_plate_plim_t& as_plim = vrel;
    EXPECT_EQ(raised_by([&] { as_plim.check_unsupported_settings(helper, nullptr, pool); }),
              L"error: Language English is not present on Hall.")
        << "the Vrel panel's own check";

    plant::node_plate_plim_t plim;
    test::fake_helper_t plim_helper;
    EXPECT_EQ(raised_by([&] { plim.check_unsupported_settings(plim_helper, nullptr, pool); }), L"");
    plim_helper.refusals().note(refusal(1, 75));
    EXPECT_EQ(raised_by([&] { plim.check_unsupported_settings(plim_helper, nullptr, pool); }), fastel_warning);
}

TEST(panel_checks_refusals, a_short_reply_names_no_item)
{
    EXPECT_EQ(plant::refused_item_id(net::prog_value_t(1)), 0);
    const std::uint8_t one[] = {76};
    EXPECT_EQ(plant::refused_item_id(net::prog_value_t(1, one, 1)), 0);
    EXPECT_EQ(plant::refused_item_id(refusal(1, 0x4024)), 0x4024);
}

// ---- short codes ----------------------------------------------------------------------------

using plant::short_code_t;

TEST(panel_checks_short_codes, suffix_entries)
{
    const short_code_t entry(7, 0x000105, L"Flat 1", L"12345678");
    const struct {
        std::uint32_t n;
        const wchar_t* code;
    } cases[] = {{4, L"5678"}, {8, L"12345678"}, {10, L"12345678"}, {0, L""}, {1, L"8"}};
    for (const auto& c : cases) {
        std::vector<short_code_t> list;
        plant::add_short_code_suffix_entry(entry, list, c.n);
        EXPECT_EQ(list, (std::vector<short_code_t>{{5, 0x000105, L"", c.code}})) << c.n;
    }
}

struct duplicate_case_t {
    const char* name;
    std::vector<short_code_t> entries;
    std::uint32_t n;
    const wchar_t* clash;                             // empty: none
    std::optional<std::vector<short_code_t>> result; // the list afterwards; nullopt: unchanged
};

TEST(panel_checks_short_codes, duplicates)
{
    const short_code_t flat1(7, 1, L"Flat 1", L"1234");
    const short_code_t flat2(7, 2, L"Flat 2", L"5234");
    const short_code_t flat3(7, 3, L"Flat 3", L"99");
    const duplicate_case_t cases[] = {
        {"suffixes_clash", {flat1, flat2}, 3, L"Flat 1 and Flat 2 have both 234 as short code", std::nullopt},
        {"order_of_the_list_names_the_first", {flat2, flat1}, 3, L"Flat 2 and Flat 1 have both 234 as short code",
         std::nullopt},
        {"size_0_checks_nothing", {flat1, flat2, flat2}, 0, L"", std::nullopt},
        {"size_8_checks_nothing", {flat1, flat2, flat2}, 8, L"", std::nullopt},
        {"short_identifiers_clash_without_suffixes",
         {{7, 1, L"A", L"12"}, {7, 2, L"B", L"12"}},
         3,
         L"A and B have both 12 as short code",
         std::nullopt},
        {"empty_identifiers_never_clash",
         {{7, 1, L"A", L""}, {7, 2, L"B", L""}},
         3,
         L"",
         std::vector<short_code_t>{{7, 1, L"A", L""}, {7, 2, L"B", L""}}},
        {"extended_and_sorted_without_clash",
         {flat1, flat3},
         3,
         L"",
         std::vector<short_code_t>{flat1, {5, 1, L"", L"234"}, flat3}},
        {"a_short_form_clashing_with_a_code",
         {{7, 4, L"Flat 4", L"2323"}, {7, 5, L"Flat 5", L"323"}},
         3,
         L"Flat 4 and Flat 5 have both 323 as short code",
         std::nullopt},
        {"a_single_entry", {flat3}, 3, L"", std::nullopt},
        {"no_entries", {}, 3, L"", std::nullopt},
    };
    for (const duplicate_case_t& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<short_code_t> list = c.entries;
        std::wstring out = L"not written";
        plant::find_duplicate_short_codes(out, list, c.n);
        EXPECT_EQ(out, c.clash);
        EXPECT_EQ(list, c.result.value_or(c.entries));
    }
}

TEST(panel_checks_short_codes, names_by_address)
{
    const std::vector<short_code_t> entries = {{7, 1, L"Flat 1", L"1"}, {5, 2, L"", L"2"}, {7, 2, L"Flat 2", L"3"}};
    EXPECT_EQ(plant::short_code_entry_name(entries, 1), L"Flat 1");
    EXPECT_EQ(plant::short_code_entry_name(entries, 2), L"") << "the first entry with the address";
    EXPECT_EQ(plant::short_code_entry_name(entries, 9), L"Unknown");
    EXPECT_TRUE(plant::short_codes_clash(entries[0], {5, 8, L"", L"1"}));
    EXPECT_FALSE(plant::short_codes_clash({5, 8, L"", L""}, {5, 9, L"", L""}));
    EXPECT_FALSE(plant::short_codes_clash(entries[0], entries[1]));
}

// ---- display texts --------------------------------------------------------------------------

std::wstring panel_text_lines(int count, std::size_t length)
{
    std::wstring text;
    for (int i = 0; i < count; ++i)
        text += (i ? L"\n" : L"") + std::wstring(length, wchar_t(L'a' + i));
    return text;
}

TEST(panel_checks_text_lines, what_a_panel_display_takes)
{
    const struct {
        const char* name;
        std::wstring text;
        const wchar_t* raised;
    } cases[] = {
        {"sixteen_lines_of_twenty", panel_text_lines(16, 20), L""},
        {"empty_text", L"", L""},
        {"a_line_of_twenty_one", L"ok\n" + std::wstring(21, L'x') + L"\nok",
         L"error: Line [xxxxxxxxxxxxxxxxxxxxx] is too long for device.\nIt has 21 chars while maximum is 20"},
        {"seventeen_short_lines", panel_text_lines(17, 1), L"error: Too many lines (17) for the device\n. Maximum is 16"},
        {"empty_lines_count", std::wstring(16, L'\n'), L"error: Too many lines (17) for the device\n. Maximum is 16"},
        {"a_final_line_feed_counts", panel_text_lines(16, 3) + L"\n",
         L"error: Too many lines (17) for the device\n. Maximum is 16"},
        {"a_long_line_before_the_count", panel_text_lines(17, 1) + L"\n" + std::wstring(22, L'y'),
         L"error: Line [yyyyyyyyyyyyyyyyyyyyyy] is too long for device.\nIt has 22 chars while maximum is 20"},
        {"characters_outside_the_basic_plane", std::wstring(20, L'\U0001F600'), L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(raised_by([&] { doc::check_text_lines(c.text); }), c.raised);
    }
}

TEST(panel_checks_text_lines, every_piece_is_a_line)
{
    using lines_t = std::vector<std::wstring>;
    EXPECT_EQ(doc::split_text_lines(L""), lines_t{});
    EXPECT_EQ(doc::split_text_lines(L"ab"), lines_t{L"ab"});
    EXPECT_EQ(doc::split_text_lines(L"ab\n"), (lines_t{L"ab", L""}));
    EXPECT_EQ(doc::split_text_lines(L"\n\nc"), (lines_t{L"", L"", L"c"}));
    EXPECT_EQ(doc::split_text_lines(L"ab\n\ncd"), (lines_t{L"ab", L"", L"cd"}));
}

} // namespace panel_checks_test
