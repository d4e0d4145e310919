// The pages of the IP, Kelvane and modular IP panels through the headless widget factory:
// the master and slave rows, the range and address checks, the addressing mode, the
// language row and lists, the input rows of each class, the LED rows, and what one apply
// commits.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shell/options.hpp"
#include "support/restore.hpp"
#include "ip_page_fixture.hpp"

namespace {

using namespace ippage_test;

struct ip_page_test : ::testing::Test, ippage_fixture_t {
    gui::headless::fake_edit_t& edit(const std::wstring& label) { return window().edit_after(label); }
    gui::headless::fake_combo_t& combo(const std::wstring& label) { return window().combo_after(label); }
    bool box_shown(const std::wstring& caption) { return window().checkbox(caption).visible(); }
    bool label_shown(const std::wstring& text)
    {
        for (auto* w : window().widgets_of(gui::headless::widget_kind_e::label_e))
            if (w->text() == text)
                return w->visible();
        return false;
    }
};

const std::wstring ip_page_master_note_start = L"The \u201cRing time\u201d is the max ringing time";
const std::wstring ip_page_slave_note_start = L"The \u201cRing time\u201d  is the max timeout";

bool ip_page_has_visible_label_starting(const gui::headless::window_t& window, const std::wstring& start)
{
    for (auto* w : window.widgets_of(gui::headless::widget_kind_e::label_e))
        if (w->visible() && w->text().rfind(start, 0) == 0)
            return true;
    return false;
}

TEST_F(ip_page_test, slave_page_hides_the_master_rows_and_still_commits_the_forward_time)
{
    const auto panel = add_panel(ippage_ip_key, L"00000112345");
    node(panel).make_backup_ = false;
    open(panel);
    EXPECT_EQ(window().label_at(0).text(), L"plate_ip_a unit properties");
    EXPECT_TRUE(ip_page_has_visible_label_starting(window(), ip_page_slave_note_start));
    EXPECT_FALSE(ip_page_has_visible_label_starting(window(), ip_page_master_note_start));
    EXPECT_FALSE(label_shown(L"Ring time on forw. (s)"));
    EXPECT_FALSE(box_shown(L"Save plant backup"));

    edit(L"Ring time on forw. (s)").set_text(L"40");
    window().checkbox(L"Save plant backup").set_checked(true);
    EXPECT_EQ(apply(), L"");
    EXPECT_EQ(node(panel).forw_time_, 40);
    EXPECT_FALSE(node(panel).make_backup_);
}

TEST_F(ip_page_test, master_page_is_headed_as_master_and_edits_the_backup)
{
    const auto panel = add_panel(ippage_ip_key, L"00000112345");
    node(panel).master_ = 1;
    open(panel);
    EXPECT_EQ(window().label_at(0).text(), L"plate_ip_a unit (Master) properties");
    EXPECT_TRUE(ip_page_has_visible_label_starting(window(), ip_page_master_note_start));
    EXPECT_FALSE(ip_page_has_visible_label_starting(window(), ip_page_slave_note_start));
    EXPECT_TRUE(label_shown(L"Ring time on forw. (s)"));
    ASSERT_TRUE(box_shown(L"Save plant backup"));
    EXPECT_TRUE(window().checkbox(L"Save plant backup").is_checked());

    window().checkbox(L"Save plant backup").set_checked(false);
    EXPECT_EQ(apply(), L"");
    EXPECT_FALSE(node(panel).make_backup_);
    EXPECT_EQ(node(panel).master_, 1u);
}

struct ip_page_time_case_t {
    const wchar_t* label;
    const wchar_t* typed;
    bool no_limit;
    const wchar_t* message; // empty: stored
};

const ip_page_time_case_t ip_page_time_cases[] = {
    {L"Conversation time (s)", L"15", false, L""},
    {L"Conversation time (s)", L"180", false, L""},
    {L"Conversation time (s)", L"14", false, L"Conversation time (s) Value below minimum 15"},
    {L"Conversation time (s)", L"181", false, L"Conversation time (s) Value above maximum 180"},
    {L"Conversation time (s)", L"65535", true, L""},
    {L"Conversation time (s)", L"65536", true, L"Conversation time (s) Value above maximum 65535"},
    {L"Conversation time (s)", L"", false, L"Conversation time (s) Value is empty"},
    {L"Ring time (s)", L"5", false, L""},
    {L"Ring time (s)", L"180", false, L""},
    {L"Ring time (s)", L"4", false, L"Ring time (s) Value below minimum 5"},
    {L"Ring time (s)", L"181", false, L"Ring time (s) Value above maximum 180"},
    {L"Ring time on forw. (s)", L"5", false, L""},
    {L"Ring time on forw. (s)", L"180", false, L""},
    {L"Ring time on forw. (s)", L"4", false, L"Ring time on forw. (s) Value below minimum 5"},
    {L"Ring time on forw. (s)", L"181", false, L"Ring time on forw. (s) Value above maximum 180"},
};

long ip_page_time_field(const plant::node_plate_ip_t& panel, const std::wstring& label)
{
    if (label == L"Conversation time (s)")
        return panel.call_time_;
    if (label == L"Ring time (s)")
        return panel.ring_time_;
    return panel.forw_time_;
}

TEST_F(ip_page_test, time_rows_take_their_ranges)
{
    const auto panel = add_panel(ippage_ip_key, L"00000112345");
    node(panel).master_ = 1;
    for (const ip_page_time_case_t& c : ip_page_time_cases) {
        test::restore_t option(opt::no_limit_conv.value, c.no_limit);
        node(panel).call_time_ = 60;
        node(panel).ring_time_ = 30;
        node(panel).forw_time_ = 20;
        env.clear_messages();
        open(panel);
        const long before = ip_page_time_field(node(panel), c.label);
        edit(c.label).set_text(c.typed);
        EXPECT_EQ(apply(), L"");
        const std::wstring message = c.message;
        if (message.empty()) {
            EXPECT_TRUE(messages().empty()) << c.label << " " << c.typed;
            EXPECT_EQ(ip_page_time_field(node(panel), c.label), std::stol(c.typed)) << c.label;
        } else {
            EXPECT_EQ(messages(), std::vector<std::wstring>{message}) << c.label << " " << c.typed;
            EXPECT_EQ(ip_page_time_field(node(panel), c.label), before) << c.label;
        }
    }
}

TEST_F(ip_page_test, ip_address_is_checked_and_a_refused_one_kept)
{
    const auto panel = add_panel(ippage_ip_key, L"00000112345");
    node(panel).ip_ = L"10.0.0.9";
    const std::pair<const wchar_t*, const wchar_t*> refused[] = {
        {L"192.168.1.256", L"IP address IP address elements must lie between 0 and 255"},
        {L"10.0.0", L"IP address Too little elements, they should be 4"},
        {L"10.0.0.1.2", L"IP address Too many elements, they should be 4"},
        {L"10.0.a.1", L"IP address Non digits characters in IP address"}};
    for (const auto& [typed, message] : refused) {
        env.clear_messages();
        open(panel);
        edit(L"IP address").set_text(typed);
        window().edit_after(L"Ring time (s)").set_text(L"44");
        EXPECT_EQ(apply(), L"");
        EXPECT_EQ(messages(), std::vector<std::wstring>{message});
        EXPECT_EQ(node(panel).ip_, L"10.0.0.9");
        EXPECT_EQ(node(panel).ring_time_, 44u) << "the other rows still apply";
        node(panel).ring_time_ = 30;
    }
    env.clear_messages();
    open(panel);
    edit(L"IP address").set_text(L"");
    EXPECT_EQ(apply(), L"");
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(node(panel).ip_, L"");
}

TEST_F(ip_page_test, dhcp_hides_the_address_row_on_show_and_on_choice)
{
    const auto panel = add_panel(ippage_ip_key, L"00000112345");
    node(panel).ip_mode_ = 1;
    node(panel).ip_ = L"10.0.0.9";
    open(panel);
    EXPECT_FALSE(label_shown(L"IP address"));
    EXPECT_FALSE(edit(L"IP address").visible());

    ASSERT_TRUE(combo(L"Addressing mode").pick(L"Static"));
    EXPECT_TRUE(label_shown(L"IP address"));
    EXPECT_TRUE(edit(L"IP address").visible());
    ASSERT_TRUE(combo(L"Addressing mode").pick(L"DHCP"));
    EXPECT_FALSE(label_shown(L"IP address"));

    EXPECT_EQ(apply(), L"");
    EXPECT_EQ(node(panel).ip_mode_, 1u);
    EXPECT_EQ(node(panel).ip_, L"10.0.0.9");
    EXPECT_EQ(undo_steps(), 0u);
}

TEST_F(ip_page_test, language_row_follows_the_class_and_the_modules_hung_directly)
{
    const auto plain = add_panel(ippage_ip_key, L"00000100001");
    open(plain);
    EXPECT_FALSE(label_shown(L"Language"));

    const auto with_module = add_panel<plant::node_plate_modular_ip_t>(ippage_modip_key, L"00000100002");
    const auto keypad = add_module(with_module, ippage_other_module_key);
    add_module(keypad, ippage_display_key); // further down: does not count
    open(with_module);
    EXPECT_FALSE(label_shown(L"Language"));
    add_module(with_module, ippage_buttons_key);
    open(with_module);
    EXPECT_TRUE(label_shown(L"Language"));

    const auto kelvane = add_panel<plant::node_plate_kelvane_t>(ippage_kelvane_key, L"00000100003");
    open(kelvane);
    EXPECT_TRUE(label_shown(L"Language"));
}

TEST_F(ip_page_test, language_lists_differ_between_kelvane_and_ip)
{
    auto has = [](const std::vector<std::wstring>& texts, const wchar_t* text) {
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    };
    const auto kelvane = add_panel<plant::node_plate_kelvane_t>(ippage_kelvane_key, L"00000100003");
    open(kelvane);
    const auto kelvane_list = combo(L"Language").entry_texts();
    EXPECT_EQ(kelvane_list.size(), 14u);
    EXPECT_TRUE(has(kelvane_list, L"Slovenian"));
    EXPECT_FALSE(has(kelvane_list, L"Vadiv"));
    ASSERT_TRUE(combo(L"Language").pick(L"Slovenian"));
    EXPECT_EQ(apply(), L"");
    EXPECT_EQ(node(kelvane).language_, 36);

    const auto ip = add_panel(ippage_ip_key, L"00000100004");
    add_module(ip, ippage_display_key);
    open(ip);
    const auto ip_list = combo(L"Language").entry_texts();
    EXPECT_EQ(ip_list.size(), 19u);
    EXPECT_FALSE(has(ip_list, L"Slovenian"));
    ASSERT_TRUE(combo(L"Language").pick(L"Vadiv"));
    EXPECT_EQ(apply(), L"");
    EXPECT_EQ(node(ip).language_, 170);

    // A stored language the class's list lacks leaves the list without a choice, and the
    // list is read even while its row is hidden.
    const auto hidden = add_panel(ippage_ip_key, L"00000100005");
    node(hidden).language_ = 36;
    open(hidden);
    EXPECT_FALSE(label_shown(L"Language"));
    EXPECT_EQ(apply(), L"Select one item from the drop-down menu");
    node(ip).language_ = 36;
    open(ip);
    EXPECT_EQ(apply(), L"Select one item from the drop-down menu");
}

TEST_F(ip_page_test, input_rows_follow_the_class)
{
    const auto kelvane = add_panel<plant::node_plate_kelvane_t>(ippage_kelvane_key, L"00000100003");
    open(kelvane);
    EXPECT_TRUE(label_shown(L"Open door"));
    EXPECT_TRUE(box_shown(L"Pulsation in Stand-by"));
    EXPECT_FALSE(box_shown(L"Customize feedback tone use"));
    EXPECT_EQ(combo(L"Door status").entry_texts(),
              (std::vector<std::wstring>{L"Door status (default)", L"Call", L"Programmable output"}));
    ASSERT_TRUE(combo(L"Open door").pick(L"Call"));
    window().checkbox(L"Pulsation in Stand-by").set_checked(true);
    EXPECT_EQ(apply(), L"");
    EXPECT_EQ(node(kelvane).open_door_, 1);
    EXPECT_TRUE(node(kelvane).standby_);

    const auto ip = add_panel(ippage_ip_key, L"00000100004");
    node(ip).open_door_ = 1;
    node(ip).standby_ = true;
    open(ip);
    EXPECT_FALSE(label_shown(L"Open door"));
    EXPECT_FALSE(box_shown(L"Pulsation in Stand-by"));
    EXPECT_TRUE(box_shown(L"Customize feedback tone use"));
    EXPECT_TRUE(label_shown(L"Plate active"));
    EXPECT_EQ(combo(L"Plate active").entry_texts(),
              (std::vector<std::wstring>{L"Plate active (default)", L"Call button 2", L"Programmable output"}));
    window().checkbox(L"Pulsation in Stand-by").set_checked(false);
    EXPECT_EQ(apply(), L"");
    EXPECT_EQ(node(ip).open_door_, 1);
    EXPECT_TRUE(node(ip).standby_);
}

TEST_F(ip_page_test, led_rows_only_on_the_modular_panel)
{
    const auto modular = add_panel<plant::node_plate_modular_ip_t>(ippage_modip_key, L"00000100002");
    open(modular);
    ASSERT_TRUE(combo(L"LED Color").pick(L"Blue"));
    ASSERT_TRUE(combo(L"LED Intensity").pick(L"Maximum"));
    node(modular).color_ = 0;
    EXPECT_EQ(apply(), L"");
    EXPECT_EQ(node(modular).color_, 1u);
    EXPECT_EQ(node(modular).intensity_, 4u);

    for (const auto& [panel, key] : {std::pair{add_panel(ippage_ip_key, L"00000100004"), ippage_ip_key},
                                     std::pair{add_panel<plant::node_plate_kelvane_t>(ippage_kelvane_key,
                                                                                     L"00000100005"),
                                               ippage_kelvane_key}}) {
        node(panel).color_ = 0;
        node(panel).intensity_ = 3;
        open(panel);
        EXPECT_THROW(window().label(L"LED Color"), gui::headless::not_found_t) << key;
        EXPECT_EQ(apply(), L"");
        EXPECT_EQ(node(panel).color_, 0u) << key;
        EXPECT_EQ(node(panel).intensity_, 3u) << key;
    }
}

TEST_F(ip_page_test, one_apply_is_one_undo_step_and_the_master_flag_counts)
{
    const auto panel = add_panel(ippage_ip_key, L"00000112345");
    open(panel);
    EXPECT_EQ(apply(), L"");
    EXPECT_EQ(undo_steps(), 0u);

    edit(L"Conversation time (s)").set_text(L"90");
    edit(L"IP address").set_text(L"192.168.0.20");
    EXPECT_EQ(apply(), L"");
    EXPECT_EQ(undo_steps(), 1u);
    EXPECT_EQ(node(panel).call_time_, 90u);
    document.undo(document);
    EXPECT_EQ(node(panel).call_time_, 60u);
    EXPECT_EQ(node(panel).ip_, L"");

    // Two panels that differ in the master flag alone are not equal.
    const auto& stored = node(panel);
    std::unique_ptr<plant::node_plate_ip_t> copy(dynamic_cast<plant::node_plate_ip_t*>(stored.clone()));
    EXPECT_TRUE(*copy == stored);
    copy->master_ = 1;
    EXPECT_FALSE(*copy == stored);
}

} // namespace
