// The "SIP Username" row of the IP panel pages: the name split into its fixed part and the
// five digits typed after it, the five-digit rule, the check against the other IP panels'
// names, and the panels on an IP block, whose names the page leaves alone.
#include <string>

#include <gtest/gtest.h>

#include "ip_page_fixture.hpp"

namespace {

using ippage_test::ippage_fixture_t;
using ippage_test::ippage_ip_key;

constexpr wchar_t sip_row_name[] = L"00000112345";

struct sip_row_test : ::testing::Test, ippage_fixture_t {
    gui::headless::fake_edit_t& prefix() { return window().edit_after(L"SIP Username"); }
    gui::headless::fake_edit_t& suffix() { return window().edit_at(index_of_suffix()); }

private:
    std::size_t index_of_suffix()
    {
        const auto edits = window().widgets_of(gui::headless::widget_kind_e::edit_e);
        for (std::size_t n = 0; n + 1 < edits.size(); ++n)
            if (edits[n] == &prefix())
                return n + 1;
        throw std::runtime_error("no suffix edit");
    }
};

TEST_F(sip_row_test, name_splits_into_a_fixed_part_and_the_typed_digits)
{
    const auto panel = add_panel(ippage_ip_key, sip_row_name);
    open(panel);
    EXPECT_EQ(prefix().get_text(), L"000001");
    EXPECT_FALSE(prefix().enabled());
    EXPECT_EQ(suffix().get_text(), L"12345");
    EXPECT_TRUE(shown(L"SIP Username"));

    EXPECT_EQ(apply(), L"");
    EXPECT_EQ(undo_steps(), 0u);
    EXPECT_EQ(node(panel).account_, sip_row_name);

    suffix().set_text(L"00042");
    EXPECT_EQ(apply(), L"");
    EXPECT_EQ(node(panel).account_, L"00000100042");
    EXPECT_EQ(undo_steps(), 1u);
    EXPECT_TRUE(messages().empty());
}

TEST_F(sip_row_test, typed_part_must_be_exactly_five_digits)
{
    const auto panel = add_panel(ippage_ip_key, sip_row_name);
    open(panel);
    for (const wchar_t* typed : {L"1234", L"123456", L"12a45", L" 2345", L""}) {
        suffix().set_text(typed);
        window().edit_after(L"Ring time (s)").set_text(L"45");
        EXPECT_EQ(apply(), L"SIP Username field must have *exactly* five digits") << "typed '" << typed << "'";
        EXPECT_EQ(node(panel).account_, sip_row_name);
        EXPECT_EQ(node(panel).ring_time_, 30u) << "nothing of the page is committed";
    }
    EXPECT_EQ(undo_steps(), 0u);
}

TEST_F(sip_row_test, another_panels_name_is_refused_and_the_rest_commits)
{
    add_panel(ippage_ip_key, L"00000100042");
    const auto panel = add_panel(ippage_ip_key, sip_row_name);
    open(panel);
    suffix().set_text(L"00042");
    window().edit_after(L"Ring time (s)").set_text(L"45");
    EXPECT_EQ(apply(), L"");
    EXPECT_EQ(messages(), std::vector<std::wstring>{L"SIP Username Duplicate value: 00000100042"});
    EXPECT_EQ(node(panel).account_, sip_row_name);
    EXPECT_EQ(node(panel).ring_time_, 45u);
}

TEST_F(sip_row_test, loose_panels_and_the_panel_itself_hold_no_name)
{
    add_panel(ippage_ip_key, L"00000100042", false);
    const auto panel = add_panel(ippage_ip_key, sip_row_name);
    open(panel);
    suffix().set_text(L"00042");
    EXPECT_EQ(apply(), L"");
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(node(panel).account_, L"00000100042");

    // Applying the stored name again meets only the panel's own name.
    open(panel);
    suffix().set_text(L"00042");
    EXPECT_EQ(apply(), L"");
    EXPECT_TRUE(messages().empty());
}

TEST_F(sip_row_test, panel_on_an_ip_block_keeps_its_name)
{
    const auto panel = add_panel(ippage_ip_key, sip_row_name, false);
    plant().add_edge(pad(root, plant::block_ip_e, 4), panel, 0, plant::attach_color_e);
    open(panel);
    suffix().set_text(L"12a");
    EXPECT_EQ(apply(), L"");
    EXPECT_EQ(node(panel).account_, sip_row_name);
    EXPECT_TRUE(messages().empty());
}

TEST_F(sip_row_test, short_name_fills_only_the_fixed_part)
{
    const auto panel = add_panel(ippage_ip_key, L"ABC");
    open(panel);
    EXPECT_EQ(prefix().get_text(), L"ABC");
    EXPECT_EQ(suffix().get_text(), L"");
    EXPECT_EQ(apply(), L"SIP Username field must have *exactly* five digits");
    suffix().set_text(L"12345");
    EXPECT_EQ(apply(), L"");
    EXPECT_EQ(node(panel).account_, L"ABC12345");
}

TEST(sip_row, row_is_shown_for_every_type_but_the_external_gateway)
{
    plant::node_named_t gateway(L"Gateway", ippage_test::ippage_type(L"sip_gw_ext"));
    plant::node_named_t panel(L"Panel", ippage_test::ippage_type(ippage_ip_key));
    EXPECT_FALSE(plant::properties_account_aspect_t::is_account_shown(gateway));
    EXPECT_TRUE(plant::properties_account_aspect_t::is_account_shown(panel));
}

} // namespace
