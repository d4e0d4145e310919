#include <string>

#include <gtest/gtest.h>

#include "gui/headless_factory.hpp"
#include "panel_catalogue/panel_ip_validation.hpp"

namespace {

struct ip_check_case_t {
    const wchar_t* text;
    const wchar_t* reason; // empty: accepted
};

const ip_check_case_t ip_check_cases[] = {
    {L"", L""},
    {L"192.168.1.1", L""},
    {L"0.0.0.0", L""},
    {L"255.255.255.255", L""},
    {L"10.0.0.1:80", L""},                  // a port after the fourth element
    {L"10.0.0.1:255", L""},
    {L"000255.0.0.1", L""},                 // leading zeros count for nothing
    {L"192.168.1.256", L"IP address elements must lie between 0 and 255"},
    {L"1000.0.0.1", L"IP address elements must lie between 0 and 255"},
    {L"4294967296.0.0.1", L"IP address elements must lie between 0 and 255"}, // would wrap to 0
    {L"10.0.0.1:256", L"IP address elements must lie between 0 and 255"},     // the port counts as the fourth
    {L"10.0.0", L"Too little elements, they should be 4"},
    {L"10.0.0:80", L""},                    // a ":" before the fourth element separates one
    {L"10.0.0.1.2", L"Too many elements, they should be 4"},
    {L"1.2.3.4.", L"Too many elements, they should be 4"},                    // an empty fifth element
    {L"10.0.a.1", L"Non digits characters in IP address"},
    {L" 10.0.0.1", L"Non digits characters in IP address"},
    {L"10.0.0.-1", L"Non digits characters in IP address"},
    {L"10.0.0.1.x", L"Non digits characters in IP address"},                  // characters win over the count
};

TEST(ip_validation, address_rule_table)
{
    for (const ip_check_case_t& entry : ip_check_cases)
        EXPECT_EQ(doc::validate_ip_address(entry.text), entry.reason) << "text '" << entry.text << "'";
}

struct ip_binding_fixture_t : ::testing::Test {
    gui::headless::environment_t env;
    gui::headless::window_t window{gui::headless::window_kind_e::frame_e};
    gui::label_t* label = window.make_label(L"IP address");
    gui::edit_t* edit = window.make_edit(false);
};

TEST_F(ip_binding_fixture_t, refused_text_is_reported_and_the_field_kept)
{
    std::wstring ip = L"10.0.0.1";
    const auto binding = doc::make_ip_address_binding(&ip, label);
    doc::show_text_field(binding, edit);
    EXPECT_EQ(edit->get_text(), L"10.0.0.1");

    edit->set_text(L"10.0.0");
    EXPECT_FALSE(doc::commit_text_field(binding, edit));
    EXPECT_EQ(ip, L"10.0.0.1");
    ASSERT_EQ(env.messages().size(), 1u);
    EXPECT_EQ(env.messages()[0].text, L"IP address Too little elements, they should be 4");

    env.clear_messages();
    for (const wchar_t* accepted : {L"192.168.0.7", L""}) {
        edit->set_text(accepted);
        EXPECT_TRUE(doc::commit_text_field(binding, edit));
        EXPECT_EQ(ip, accepted);
    }
    EXPECT_TRUE(env.messages().empty());
}

} // namespace
