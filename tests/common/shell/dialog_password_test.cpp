// The password dialog: the start-up check, checking a stored password and entering a new one.
#include <gtest/gtest.h>

#include "dialog_test_support.hpp"
#include "shell/dialog_password.hpp"
#include "shell/encryption.hpp"

namespace {

using gui::headless::window_t;

class dialog_password_test : public shell_test::dialog_fixture {};

// The user types each text and presses Ok, in order, then Cancel when `cancel_at_end`.
std::function<void(window_t&)> type_and_ok(std::vector<std::wstring> entries, bool cancel_at_end = false) {
    return [entries, cancel_at_end](window_t& w) {
        for (const auto& entry : entries) {
            EXPECT_TRUE(w.edit_at(0).is_password());
            w.edit_at(0).type(entry);
            w.button(L"Ok").click();
        }
        if (cancel_at_end && !w.is_ended())
            w.button(L"Cancel").click();
    };
}

TEST_F(dialog_password_test, start_up_check_by_entry) {
    const std::wstring password = L"Tür\U0001F51042";
    struct case_t {
        const char* name;
        std::vector<std::wstring> entries;
        bool cancel;
        bool close_window;
        bool expected;
        std::size_t failures;
    } cases[] = {
        {"right", {password}, false, false, true, 0},
        {"wrong, then right", {L"tür\U0001F51042", password}, false, false, true, 1},
        {"wrong, then cancelled", {L"nope", L""}, true, false, false, 2},
        {"cancelled", {}, true, false, false, 0},
        {"window closed", {}, false, true, false, 0},
    };
    prepare_config([&](cfg::config_data_t& c) { c.password = vfs::encrypt_text(password); });
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.name);
        env_->clear_messages();
        env_->on_modal([&](window_t& w) {
            EXPECT_NO_THROW(w.label(L"Enter password"));
            type_and_ok(c.entries, c.cancel)(w);
            if (c.close_window)
                w.request_close();
        });
        EXPECT_EQ(gui::check_startup_password(), c.expected);
        EXPECT_EQ(message_texts(), std::vector<std::wstring>(c.failures, L"Password check failed!"));
    }
}

TEST_F(dialog_password_test, wrong_entry_stays_in_the_open_dialog) {
    env_->on_modal([](window_t& w) {
        w.edit_at(0).type(L"guess");
        w.button(L"Ok").click();
        EXPECT_FALSE(w.is_ended());
        EXPECT_EQ(w.edit_at(0).text(), L"guess");
        w.button(L"Cancel").click();
    });
    EXPECT_FALSE(gui::check_password(vfs::encrypt_text(L"stored"), L"Plant password"));
}

TEST_F(dialog_password_test, no_stored_password_shows_no_dialog) {
    EXPECT_TRUE(gui::check_startup_password());
    EXPECT_TRUE(env_->windows().empty());
}

TEST_F(dialog_password_test, ask_with_confirmation_repeats_until_both_entries_match) {
    std::wstring out = L"untouched";
    env_->on_modal([this](window_t& w) {
        w.edit_at(0).type(L"first");
        w.button(L"Ok").click();
        EXPECT_FALSE(w.is_ended());
        EXPECT_NO_THROW(w.label(L"Enter confirmation"));
        EXPECT_EQ(w.edit_at(0).text(), L"");
        EXPECT_EQ(w.focused(), &w.edit_at(0));
        w.edit_at(0).type(L"second");
        w.button(L"Ok").click();
        EXPECT_EQ(message_texts(), std::vector<std::wstring>{L"Password check failed!"});
        EXPECT_FALSE(w.is_ended());
        w.edit_at(0).type(L"first");
        w.button(L"Ok").click();
    });
    EXPECT_TRUE(gui::ask_password(out, L"New password", true));
    EXPECT_EQ(out, vfs::encrypt_text(L"first"));
}

TEST_F(dialog_password_test, ask_results) {
    std::wstring out = L"untouched";
    env_->on_modal(type_and_ok({L""}));
    EXPECT_TRUE(gui::ask_password(out, L"Password", false));
    EXPECT_EQ(out, L"") << "an empty entry is the empty stored form";

    out = L"untouched";
    env_->on_modal(type_and_ok({}, true));
    EXPECT_FALSE(gui::ask_password(out, L"Password", false));
    EXPECT_EQ(out, L"untouched");
}

} // namespace
